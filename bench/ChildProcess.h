#pragma once
// A program a benchmark runs beside itself (a JACK server, a JACK client to compare with):
// started with the benchmark's environment and its output going nowhere, and ended with
// the object, or with the benchmark when that dies first.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

class ChildProcess {
public:
    explicit ChildProcess(std::vector<std::string> args) {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execvp(argv[0], argv.data());
            _exit(127);
        }
    }
    ~ChildProcess() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Whether it still runs (a program that failed to start has exited).
    bool Runs() const {
        // Once reaped, its number may go to another process: it is not signalled then.
        if (pid_ > 0 && !exited_ && waitpid(pid_, nullptr, WNOHANG) != 0) exited_ = true;
        return pid_ > 0 && !exited_;
    }
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    mutable bool exited_ = false;
};
