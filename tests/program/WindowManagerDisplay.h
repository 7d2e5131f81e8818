#pragma once
// An X server of the test's own with a window manager on it, as a user's desktop has: Xvfb
// started as scripts/xvfb.sh starts the tests' server (it picks a free display and names
// it once it accepts clients), and openbox, a small window manager from Debian, on it.
// Ready() once the window manager runs; Missing() names a program that is not installed
// (the test then skips); Failure() says why a server that was installed did not come up.
// The destructor ends the two processes it started.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

class WindowManagerDisplay {
public:
    WindowManagerDisplay() {
        const std::string xvfb = Installed("Xvfb"), openbox = Installed("openbox");
        if (xvfb.empty()) missing_ = "Xvfb";
        if (openbox.empty()) missing_ = "openbox";
        if (!missing_.empty()) return;
        int named[2];
        if (pipe(named) != 0) {
            failure_ = "no pipe for the display's name";
            return;
        }
        // Xvfb writes the display's number to descriptor 3 once it accepts clients.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // In this order: the reading end may be descriptor 3 itself.
        posix_spawn_file_actions_addclose(&actions, named[0]);
        posix_spawn_file_actions_adddup2(&actions, named[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> words = {xvfb,           "-displayfd", "3",   "-screen", "0",
                                          "1280x1024x24", "-nolisten",  "tcp", "-noreset"};
        server_ = Spawn(words, &actions, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(named[1]);
        // Until Xvfb names its display, or ends without doing so.
        std::string number;
        char c = 0;
        while (read(named[0], &c, 1) == 1 && c != '\n') number += c;
        close(named[0]);
        if (server_ <= 0 || number.empty()) {
            failure_ = "Xvfb did not start";
            return;
        }
        name_ = ":" + number;

        std::vector<std::string> environment;
        for (char** v = environ; *v != nullptr; ++v)
            if (std::string(*v).rfind("DISPLAY=", 0) != 0) environment.emplace_back(*v);
        environment.push_back("DISPLAY=" + name_);
        std::vector<char*> envp;
        for (std::string& v : environment) envp.push_back(v.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        manager_ = Spawn({openbox, "--sm-disable"}, &actions, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (manager_ <= 0) failure_ = "openbox did not start";
    }
    ~WindowManagerDisplay() {
        End(manager_);
        End(server_);
    }
    WindowManagerDisplay(const WindowManagerDisplay&) = delete;
    WindowManagerDisplay& operator=(const WindowManagerDisplay&) = delete;

    const std::string& Missing() const { return missing_; }
    const std::string& Failure() const { return failure_; }
    // The display's name (":N") once the server accepts clients; empty before.
    const std::string& Name() const { return name_; }
    // The window manager is still running (it ends at once when it cannot manage).
    bool ManagerRuns() {
        if (manager_ > 0 && waitpid(manager_, nullptr, WNOHANG) != 0) manager_ = 0;
        return manager_ > 0;
    }

private:
    static std::string Installed(const char* program) {
        const char* path = std::getenv("PATH");
        std::string folders = path != nullptr ? path : "/usr/bin:/bin";
        size_t start = 0;
        while (start <= folders.size()) {
            const size_t end = folders.find(':', start);
            const std::string folder =
                folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
            const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return "";
    }
    static pid_t Spawn(std::vector<std::string> words, const posix_spawn_file_actions_t* actions,
                       char* const* envp) {
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], actions, nullptr, argv.data(), envp) != 0) return 0;
        return pid;
    }
    static void End(pid_t pid) {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }

    std::string missing_, failure_, name_;
    pid_t server_ = 0, manager_ = 0;
};
