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

// jackd with the dummy backend under `name` at `period` frames, ended with the process
// that started it; a client timeout above 0 (milliseconds) replaces the server's own. Synchronous:
// each cycle ends when every client has run, so a recording client hears exactly what
// our ports held in that cycle, also when it was late itself (in the default mode a late
// recorder reads our ports while the next cycle rewrites them).
pid_t StartDummyServer(const std::string& name, int period, int client_timeout_ms) {
    std::vector<std::string> args = {"jackd", "-n", name, "-S"};
    if (client_timeout_ms > 0) args.insert(args.end(), {"-t", std::to_string(client_timeout_ms)});
    args.insert(args.end(),
                {"-d", "dummy", "-r", "48000", "-p", std::to_string(period), "-C", "2", "-P", "4"});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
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

}  // namespace

JackTestServer::JackTestServer(int period, int client_timeout_ms) {
    static int count = 0;
    name_ = "vorl-own-" + std::to_string(getpid()) + "-" + std::to_string(++count);
    const pid_t pid = StartDummyServer(name_, period, client_timeout_ms);
    if (pid < 0) return;
    pid_ = pid;
    setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    up_ = WaitForServer();
}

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
        const pid_t pid = StartDummyServer(server.name_, 256, 0);
        if (pid < 0) return;
        server.pid_ = pid;
        setenv("JACK_DEFAULT_SERVER", server.name_.c_str(), 1);
        ok = WaitForServer();
    });
    return ok ? &server : nullptr;
}
