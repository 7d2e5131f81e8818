/*
 * Finds programs and runs them with posix_spawn, blocking the caller until the program has ended.
 * posix_spawn does not search PATH, so a bare name has to go through FindOnPath before RunProgram
 * gets it. The output is read to its end before the wait, because a child stuck on a full pipe
 * would never exit.
 */
#include "ui/dialogs/UISpawnedProgram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

std::string FindOnPath(const std::string& name) {
    if (name.empty()) return {};
    // Folders can carry the execute permission too, so the regular-file test is needed to reject
    // them.
    auto executable = [](const std::string& path) {
        struct stat info {};
        return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
               access(path.c_str(), X_OK) == 0;
    };
    if (name.find('/') != std::string::npos) return executable(name) ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The <= lets an empty last entry count: for "/bin:" start reaches 5, the length, and the
    // current folder is tried.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        if (folder.empty()) folder = ".";
        std::string candidate = folder + "/" + name;
        if (executable(candidate)) return candidate;
        start = end + 1;
    }
    return {};
}

UIProgramOutcome RunProgram(const std::vector<std::string>& argv, void (*started)(pid_t, void*),
                            void* userData) {
    UIProgramOutcome outcome;
    if (argv.empty()) {
        outcome.error = "no program given";
        return outcome;
    }
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the new program; the copy made on descriptor 1
    // does not inherit that flag.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        outcome.error = std::string("no pipe: ") + std::strerror(errno);
        return outcome;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed, or the read loop would never see the end of the
    // output.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        outcome.error = argv[0] + ": " + std::strerror(rc);
        return outcome;
    }
    outcome.started = true;
    if (started) started(pid, userData);
    char chunk[4096];
    for (;;) {
        ssize_t n = read(fds[0], chunk, sizeof chunk);
        // An interrupted read is repeated; another error ends the loop with the output gathered so
        // far.
        if (n > 0)
            outcome.output.append(chunk, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        outcome.exited = true;
        outcome.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
    }
    return outcome;
}
