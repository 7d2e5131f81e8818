// The standalone program as a process: it starts without a display, runs until it is
// interrupted, and then leaves through the quit path that stores its state.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/AlsaTestConfig.h"
#include "tests/support/TestFolder.h"

#ifndef VORL_PROGRAM
#error "VORL_PROGRAM names the program under test"
#endif
// VORL_PROGRAM_LAUNCHER, when defined, is the emulator that runs a cross-built program.

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kPatience = std::chrono::seconds(60);

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        alsa_ = &AlsaTestConfig::Install();
        documents_ = folder_.Path();
    }

    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    void Start(const char* videoDriver) {
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            setenv("VORL_DOCUMENTS_DIR", documents_.c_str(), 1);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            if (videoDriver != nullptr) {
                setenv("SDL_VIDEODRIVER", videoDriver, 1);
            } else {
                unsetenv("SDL_VIDEODRIVER");
            }
#if defined(VORL_PROGRAM_LAUNCHER)
            execl(VORL_PROGRAM_LAUNCHER, VORL_PROGRAM_LAUNCHER, VORL_PROGRAM,
                  static_cast<char*>(nullptr));
#else
            execl(VORL_PROGRAM, VORL_PROGRAM, static_cast<char*>(nullptr));
#endif
            _exit(127);
        }
    }

    // The exit status, or -1 when the program did not end in time.
    int WaitForExit() {
        const auto end = Clock::now() + kPatience;
        while (Clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    // True once the program's audio output has written this much past its start.
    bool WaitForOutput(uintmax_t bytes) {
        const std::string path = alsa_->OutputFile("default");
        const auto end = Clock::now() + kPatience;
        while (Clock::now() < end) {
            std::error_code error;
            uintmax_t size = fs::file_size(path, error);
            if (!error && size >= bytes) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    const AlsaTestConfig* alsa_ = nullptr;
    TestFolder folder_;
    std::string documents_;
    pid_t pid_ = -1;
};

TEST_F(ProgramTest, AnInterruptEndsTheProgramThroughItsQuitPath) {
    for (int signal : {SIGINT, SIGTERM}) {
        std::error_code ignored;
        fs::remove(alsa_->OutputFile("default"), ignored);
        fs::remove_all(documents_ + "/Vorl", ignored);
        Start(nullptr);
        // A second of output: the program is up and playing.
        ASSERT_TRUE(WaitForOutput(48000 * 4)) << "signal " << signal;
        kill(pid_, signal);
        EXPECT_EQ(WaitForExit(), 0) << "signal " << signal;
        EXPECT_TRUE(fs::exists(documents_ + "/Vorl/Settings/laststate")) << "signal " << signal;
        EXPECT_TRUE(fs::exists(documents_ + "/Vorl/Settings/settings")) << "signal " << signal;
    }
}

TEST_F(ProgramTest, EndsWithItsOwnCodeWhenVideoCannotStart) {
    Start("no-such-video-driver");
    EXPECT_EQ(WaitForExit(), 0x13);
    EXPECT_FALSE(fs::exists(documents_ + "/Vorl"));
}

}  // namespace
