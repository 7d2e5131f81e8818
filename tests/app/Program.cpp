// The standalone program as a process: it starts without a display, runs until it is
// interrupted, and then leaves through the quit path that stores its state. With a display
// (scripts/test starts Xvfb) it opens its window and quits when the window is closed.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#if defined(VORL_PROGRAM_WINDOW)
#include <X11/Xlib.h>
#endif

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

    // Without a display unless one is given.
    void Start(const char* videoDriver, const char* display = nullptr) {
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            setenv("VORL_DOCUMENTS_DIR", documents_.c_str(), 1);
            if (display != nullptr) {
                setenv("DISPLAY", display, 1);
                // No GPU under the test server: SDL's software renderer.
                setenv("SDL_RENDER_DRIVER", "software", 1);
                setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
            } else {
                unsetenv("DISPLAY");
            }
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

#if defined(VORL_PROGRAM_WINDOW)
// The first window of the process whose title starts with the text, found with xdotool;
// 0 when none appeared in time.
unsigned long WaitForWindowOf(pid_t pid, const char* title) {
    const std::string command =
        "xdotool search --onlyvisible --pid " + std::to_string(pid) + " --name '^" + title + "' 2>/dev/null";
    const auto end = Clock::now() + kPatience;
    while (Clock::now() < end) {
        if (FILE* out = popen(command.c_str(), "r")) {
            unsigned long window = 0;
            int found = fscanf(out, "%lu", &window);
            pclose(out);
            if (found == 1 && window != 0) return window;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
}

// What a window manager sends when the window's close button is pressed.
void RequestClose(const char* displayName, unsigned long window) {
    Display* display = XOpenDisplay(displayName);
    ASSERT_NE(display, nullptr);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
}

TEST_F(ProgramTest, OpensItsWindowOnADisplayAndQuitsWhenItIsClosed) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == 0) GTEST_SKIP() << "DISPLAY is not set: no X server for the window test";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
    Start(nullptr, display);
    unsigned long window = WaitForWindowOf(pid_, "Vorl v");
    ASSERT_NE(window, 0u) << "no window of the program appeared";
    RequestClose(display, window);
    EXPECT_EQ(WaitForExit(), 0);
    EXPECT_TRUE(fs::exists(documents_ + "/Vorl/Settings/laststate"));
}
#endif

}  // namespace
