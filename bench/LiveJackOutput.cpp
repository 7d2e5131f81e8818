// The JACK output as a user hears it on a busy machine: a JACK server of its own (dummy
// backend, 48 kHz, 256 frames a cycle), busy threads on every core at normal priority,
// notes and a numbered stream through the device manager, the render thread and the
// engine, watched in the JACK buffer (see bench/LiveOutput.h for what is measured).
//
// Two set-ups: without real-time rights (a user outside the audio group: the server runs
// without real-time scheduling and this process may not take it) and with them.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <string>

#include "app/ASIOHost.h"
#include "bench/LiveOutput.h"
#include "platform/JackClient.h"

namespace {

constexpr int kCycleFrames = 256;

// A JACK server with the dummy backend, ended with the measurement.
class Server {
public:
    explicit Server(bool realtime) {
        name_ = "vorl-live-" + std::to_string(getpid());
        std::vector<std::string> args = {"jackd", "-n", name_};
        if (!realtime) args.push_back("-r");
        for (const char* a : {"-d", "dummy", "-r", "48000", "-p", "256", "-C", "2", "-P", "4"}) {
            args.emplace_back(a);
        }
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execvp("jackd", argv.data());
            _exit(127);
        }
        setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
        for (int i = 0; i < 100 && !up_; ++i) {
            up_ = platform::JackServerRuns();
            if (!up_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~Server() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool Up() const { return up_; }

private:
    std::string name_;
    pid_t pid_ = -1;
    bool up_ = false;
};

live::Watch* gWatch = nullptr;

int WatchingFill(float** inputs, float** outputs, int input_count, int output_count, int frames,
                 int position) {
    const int r = AudioDeviceManager::ASIOCallback(inputs, outputs, input_count, output_count,
                                                   frames, position);
    if (output_count < 1 || !outputs[0]) return r;
    const float* left = outputs[0];
    gWatch->Callback(frames, [left](int i, int* number, double* level) {
        live::Watch::Float(left, i, number, level);
    });
    return r;
}

void BM_LiveJackOutput(benchmark::State& state) {
    std::unique_ptr<Server> server;
    live::Run(
        state, gWatch,
        [&](AudioDeviceManager& audio) -> const char* {
            server = std::make_unique<Server>(state.range(0) != 0);
            if (!server->Up()) return "no JACK server could be started";
            audio.InitASIO(nullptr);
            if (audio.SelectDevice("JACK", "", 0, 0, 0, false) != 0 ||
                audio.GetBlockSize() != kCycleFrames) {
                return "the JACK output did not open at 256 frames";
            }
            ASIOHostCommand(kASIOInit, reinterpret_cast<intptr_t>(&WatchingFill), nullptr);
            return nullptr;
        },
        [](AudioDeviceManager&) {
            ASIOHostCommand(kASIOInit,
                            reinterpret_cast<intptr_t>(&AudioDeviceManager::ASIOCallback), nullptr);
        });
}

BENCHMARK(BM_LiveJackOutput)
    ->ArgName("realtime")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
