// The probe that tells whether a JACK server runs, against a server of the test's own with
// the dummy backend: right after a client of the same server left, however it left, the
// server still runs and the probe says so.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/JackClient.h"
#include "tests/support/JackTestServer.h"

namespace {

constexpr int kRounds = 200;

// A client of that name that ran cycles and closed; what failed, in JACK's words where
// it gave some, else empty.
std::string RunClientAndClose(const char* name) {
    platform::JackClient client;
    if (const int32_t opened = client.Open(name, platform::JackCallbacks{});
        opened != platform::kJackOk) {
        return "open failed (" + std::to_string(opened) + "): " + client.OpenFailure();
    }
    if (client.RegisterPorts(0, 2) != platform::kJackOk) return "its ports were refused";
    if (client.Activate() != platform::kJackOk) return "its activation was refused";
    return "";
}

// Tells the parent through the pipe that a cycle runs, then never lets that cycle end.
void HoldCycle(void* context, float* const*, int, float* const*, int, int) {
    const int fd = static_cast<int>(reinterpret_cast<intptr_t>(context));
    const char byte = 'c';
    if (write(fd, &byte, 1) != 1) _exit(3);
    for (;;) pause();
}

// A process with a client of that name, killed while its client is in a cycle. False when
// the client never ran a cycle.
bool KillClientInItsCycle(const char* name) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        close(pipe_fds[0]);
        platform::JackClient client;
        platform::JackCallbacks callbacks;
        callbacks.process = HoldCycle;
        callbacks.context = reinterpret_cast<void*>(static_cast<intptr_t>(pipe_fds[1]));
        if (client.Open(name, callbacks) != platform::kJackOk ||
            client.RegisterPorts(0, 2) != platform::kJackOk ||
            client.Activate() != platform::kJackOk) {
            _exit(2);
        }
        for (;;) pause();
    }
    close(pipe_fds[1]);
    char byte = 0;
    const bool cycled = read(pipe_fds[0], &byte, 1) == 1;
    close(pipe_fds[0]);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return cycled;
}

class JackProbeTest : public ::testing::Test {
protected:
    // A server of the test's own at that client timeout, in place of the one before.
    bool StartServer(int client_timeout_ms) {
        server_.reset();
        server_ = std::make_unique<JackTestServer>(256, client_timeout_ms);
        return server_->Up();
    }
    std::unique_ptr<JackTestServer> server_;
};

// The test servers' usual client timeout. With the kills' short one, a server on a loaded
// machine was seen to refuse the activation of a client it had just let in.
constexpr int kUsualTimeoutMs = 10000;
// A short client timeout: while a killed client's cycle is overdue the server lets no
// client in, about ten times its timeout (jackd's).
constexpr int kKillTimeoutMs = 10;
// Each client killed leaves what it held in JACK's metadata store (a Berkeley DB of the
// user's under /dev/shm) behind, about nine of the store's locks; once its locks run out
// every client's library fails there and leaks. The store goes with the server, so the
// kills are spread over servers, each well within the store's room.
constexpr int kKillsPerServer = 50;

TEST_F(JackProbeTest, FindsTheServerRightAfterProbesAndClientsOfTheSameName) {
    if (!StartServer(kUsualTimeoutMs)) GTEST_SKIP() << "no JACK server could be started";
    for (int i = 0; i < kRounds; ++i) {
        ASSERT_TRUE(platform::JackServerRuns()) << "round " << i << ", right after a probe";
        ASSERT_EQ(RunClientAndClose("vorl-probe"), "") << "round " << i;
        ASSERT_TRUE(platform::JackServerRuns()) << "round " << i << ", right after a client";
    }
}

TEST_F(JackProbeTest, FindsTheServerRightAfterAClientWasKilledInItsCycle) {
    for (int i = 0; i < kRounds; ++i) {
        if (i % kKillsPerServer == 0 && !StartServer(kKillTimeoutMs)) {
            if (i == 0) GTEST_SKIP() << "no JACK server could be started";
            FAIL() << "no JACK server could be started again after round " << i;
        }
        ASSERT_TRUE(KillClientInItsCycle("vorl-probe")) << "round " << i;
        ASSERT_TRUE(platform::JackServerRuns()) << "round " << i;
    }
}

TEST(JackProbe, AbsentServerIsNoServer) {
    const char* previous = std::getenv("JACK_DEFAULT_SERVER");
    const std::string kept = previous ? previous : "";
    JackTestServer::UseAbsentServer();
    EXPECT_FALSE(platform::JackServerRuns());
    if (previous)
        setenv("JACK_DEFAULT_SERVER", kept.c_str(), 1);
    else
        unsetenv("JACK_DEFAULT_SERVER");
}

}  // namespace
