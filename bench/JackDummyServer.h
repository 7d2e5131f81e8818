#pragma once
// A JACK server of a benchmark's own: jackd with the dummy backend (no sound card) at
// 48 kHz and 256 frames a cycle (unless asked for another), 2 capture and 4 playback ports, ended
// with the object. JACK_DEFAULT_SERVER names it, so every client of the process reaches it.

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/ChildProcess.h"
#include "platform/JackClient.h"

class JackDummyServer {
public:
    struct Options {
        // Without it the server runs without real-time scheduling (jackd -r).
        bool realtime = true;
        // Each cycle ends when every client has run (jackd -S).
        bool synchronous = false;
        // Frames a cycle.
        int period = 256;
    };

    explicit JackDummyServer(const Options& options) {
        name_ = "vorl-bench-" + std::to_string(getpid()) + "-" + std::to_string(++Count());
        std::vector<std::string> args = {"jackd", "-n", name_};
        if (!options.realtime) args.emplace_back("-r");
        if (options.synchronous) args.emplace_back("-S");
        const std::string period = std::to_string(options.period);
        for (const char* a :
             {"-d", "dummy", "-r", "48000", "-p", period.c_str(), "-C", "2", "-P", "4"}) {
            args.emplace_back(a);
        }
        process_ = std::make_unique<ChildProcess>(std::move(args));
        setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
        for (int i = 0; i < 100 && !up_; ++i) {
            up_ = platform::JackServerRuns();
            if (!up_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    JackDummyServer(const JackDummyServer&) = delete;
    JackDummyServer& operator=(const JackDummyServer&) = delete;

    bool Up() const { return up_; }
    const std::string& Name() const { return name_; }

private:
    static int& Count() {
        static int count = 0;
        return count;
    }

    std::string name_;
    std::unique_ptr<ChildProcess> process_;
    bool up_ = false;
};
