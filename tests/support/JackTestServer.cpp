#include "tests/support/JackTestServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/JackClient.h"

namespace {

bool WaitForServer() {
    for (int i = 0; i < 200; ++i) {
        if (platform::JackServerRuns()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace

JackTestServer::~JackTestServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

void JackTestServer::UseAbsentServer() {
    setenv("JACK_DEFAULT_SERVER", ("vorl-absent-" + std::to_string(getpid())).c_str(), 1);
}

const JackTestServer* JackTestServer::Use() {
    static JackTestServer server;
    static bool ok = false;
    static std::once_flag once;
    std::call_once(once, [] {
        const char* given = std::getenv("VORL_JACK_SERVER");
        if (given && *given) {
            server.name_ = given;
            setenv("JACK_DEFAULT_SERVER", given, 1);
            ok = WaitForServer();
            return;
        }
        server.name_ = "vorl-test-" + std::to_string(getpid());
        // Synchronous: each cycle ends when every client has run, so a recording client
        // hears exactly what our ports held in that cycle, also when it was late itself
        // (in the default mode a late recorder reads our ports while the next cycle
        // rewrites them).
        std::vector<std::string> args = {"jackd", "-n", server.name_, "-S", "-d", "dummy", "-r",
                                         "48000", "-p", "256",        "-C", "2",  "-P"};
        args.emplace_back("4");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t parent = getpid();
        const pid_t pid = fork();
        if (pid < 0) return;
        if (pid == 0) {
            // The server ends with the test, also when the test dies.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(1);
            int null = open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, 1);
                dup2(null, 2);
            }
            execvp("jackd", argv.data());
            _exit(127);
        }
        server.pid_ = pid;
        setenv("JACK_DEFAULT_SERVER", server.name_.c_str(), 1);
        ok = WaitForServer();
    });
    return ok ? &server : nullptr;
}
