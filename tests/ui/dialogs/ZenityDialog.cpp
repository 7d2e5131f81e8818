// The desktop file dialog for real: zenity opens its window on an X display and is closed
// from outside, which the panel takes as a cancel. The dialog gets an X server of its own,
// so that its window cannot disturb window tests running at the same time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include "ui/dialogs/UIDesktopFileDialog.h"
#include "ui/dialogs/UISpawnedProgram.h"

extern char** environ;

namespace {

// Xvfb on a free display, which it names on the pipe once it takes connections.
class PrivateXServer {
public:
    explicit PrivateXServer(const std::string& xvfb) {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // Without -noreset the server refuses connections while it resets after its last
        // client leaves.
        std::string args[] = {xvfb,         "-displayfd", "3",   "-screen", "0",
                              "800x600x24", "-nolisten",  "tcp", "-noreset"};
        char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(),
                        args[4].data(), args[5].data(), args[6].data(), args[7].data(),
                        args[8].data(), nullptr};
        const bool started = posix_spawn(&pid_, argv[0], &actions, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        char c = 0;
        while (started && read(fds[0], &c, 1) == 1 && c != '\n') display_ += c;
        close(fds[0]);
        if (!started) pid_ = 0;
    }
    ~PrivateXServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    // ":N", or empty when the server did not start.
    std::string Display() const { return display_.empty() ? std::string() : ":" + display_; }

private:
    pid_t pid_ = 0;
    std::string display_;
};

TEST(ZenityDialog, OpensOnTheDisplayAndClosingItCancels) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    std::string zenity = FindOnPath("zenity"), xdotool = FindOnPath("xdotool"),
                timeout = FindOnPath("timeout"), xvfb = FindOnPath("Xvfb");
    if (zenity.empty() || xdotool.empty() || timeout.empty() || xvfb.empty())
        GTEST_SKIP() << "zenity, xdotool, timeout or Xvfb missing";
    PrivateXServer server(xvfb);
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    setenv("DISPLAY", server.Display().c_str(), 1);

    std::promise<pid_t> started;
    UIDesktopFileDialog dialog;
    dialog.SetStartedHandler([&](pid_t pid) { started.set_value(pid); });
    UIFileDialogRequest request;
    request.title = "vorl dialog test " + std::to_string(getpid());
    request.filters = ParseFileTypes("Theme Files (*.Theme):*.Theme:All Files:*.*");
    UIFileDialogAnswer answer;
    std::thread runner([&] { answer = dialog.Run(request); });

    pid_t pid = started.get_future().get();
    // Waits (bounded) until the dialog's window exists on the display.
    UIProgramOutcome found =
        RunProgram({timeout, "60", xdotool, "search", "--sync", "--name", request.title});
    EXPECT_EQ(found.exitCode, 0) << "no window titled " << request.title;
    EXPECT_FALSE(found.output.empty());
    kill(pid, SIGTERM);
    runner.join();
    EXPECT_EQ(answer.status, UIFileDialogStatus::Cancelled) << answer.error;
    EXPECT_TRUE(answer.paths.empty());
}

}  // namespace
