// What the idle program costs: the program's application object started as its entry
// starts it, with its window (on the X display in DISPLAY, else on an Xvfb server started
// here) and the main editor in it, left alone with no note sounding. The processor time
// of every thread of the process (/proc/self/task/*/stat) is read once the program has
// settled and again VORL_IDLE_SECONDS (default 30) later, with each thread's exact time on
// a processor (schedstat) beside the ticks; the benchmark reports percent of one core, in
// all and per thread name (with the context switches a second, about the thread's
// wake-ups), and the machine's one-minute load average before and after.
//
// Two set-ups: no audio output, and the JACK output on a dummy server of its own (48 kHz,
// 256 frames a cycle, synchronous) with a minimal JACK synth beside it on the same server:
// Debian's jack_midisine, which writes silence every cycle while no note sounds. Its
// processor time is read from /proc over the same seconds as the program's, and the
// benchmark reports the program's cost as a multiple of it (idle_ratio).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "app/AudioDeviceManager.h"
#include "app/CommandLine.h"
#include "app/ProgramEntry.h"
#include "base/messaging/PApplication.h"
#include "bench/ChildProcess.h"
#include "bench/JackDummyServer.h"
#include "bench/ThreadTimes.h"
#include "program/ProgramEditor.h"
#include "program/ProgramWindow.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kPatience = std::chrono::seconds(60);
// After the window is up: the editor builds its pages and the first frames are drawn.
constexpr auto kSettle = std::chrono::seconds(5);

int Seconds() {
    const char* text = std::getenv("VORL_IDLE_SECONDS");
    const int seconds = text ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : 30;
}

double LoadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = -1.0;
    in >> load;
    return load;
}

// ---- the display ----

// An X server without a screen, started when no display is given.
class Xvfb {
public:
    Xvfb() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes the number and the line feed apart, and ends at once when the second
        // write finds the pipe closed: read up to the line feed, or the display is gone
        // before the program opens it.
        std::string number;
        char c = 0;
        while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// The display the program's window goes on; empty when none could be had.
std::string WindowDisplay() {
    static std::unique_ptr<Xvfb> server;
    const char* given = std::getenv("DISPLAY");
    if (given != nullptr && *given != '\0') return given;
    if (server == nullptr) server = std::make_unique<Xvfb>();
    if (!server->Display().empty()) setenv("DISPLAY", server->Display().c_str(), 1);
    return server->Display();
}

// ---- the program ----

// The settings, presets and last state of the program's runs, removed at exit.
class DocumentsFolder {
public:
    DocumentsFolder() {
        std::string pattern = (fs::temp_directory_path() / "vorl-idle-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~DocumentsFolder() {
        std::error_code error;
        if (!path_.empty()) fs::remove_all(path_, error);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

const std::string& Documents() {
    static DocumentsFolder folder;
    return folder.Path();
}

// What a measuring thread learnt while the program ran on the calling thread.
struct Run {
    std::string error;
    threadtimes::Usage usage;
    // The minimal client's over the same seconds, when one runs beside the program.
    threadtimes::Usage minimal;
    bool measuredMinimal = false;
    double loadBefore = -1.0;
    double loadAfter = -1.0;
    double seconds = 0.0;
};

// Waits until the program's window is made; false after the patience ran out.
bool WaitForWindow() {
    const auto end = Clock::now() + kPatience;
    while (Clock::now() < end) {
        if (PApplication::Current() != nullptr && ProgramWindowOnceMade(nullptr) != nullptr) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Starts the program on the calling (main) thread and quits it once `watch` returns,
// which runs on a thread of its own meanwhile.
template <typename Watch>
void RunProgramWhile(Watch watch) {
    std::thread watcher([&watch] {
        watch();
        if (PApplication* app = PApplication::Current()) app->PostMessage(kWhatQuitProgram);
    });
    const char* words[] = {"Vorl"};
    SetAppEditorHooks(ProgramEditorHooks());
    RunProgram(CommandLineFromWords(1, words), ProgramWindow());
    watcher.join();
}

// One measured run: the program idles with the output the environment selects, and the
// minimal client, when given, beside it.
Run MeasureIdleProgram(bool jack, const ChildProcess* minimal) {
    Run run;
    RunProgramWhile([&run, jack, minimal] {
        if (!WaitForWindow()) {
            run.error = "the program's window did not come up";
            return;
        }
        std::this_thread::sleep_for(kSettle);
        if (jack) {
            AudioDeviceManager* audio = AudioDeviceManager::Current();
            PString api, device;
            if (audio != nullptr) audio->GetCurrentSelection(api, device);
            if (audio == nullptr || !audio->IsOpen() || api != "JACK") {
                run.error = "the program did not open the JACK output";
                return;
            }
        }
        const int self = static_cast<int>(syscall(SYS_gettid));
        const int seconds = Seconds();
        run.loadBefore = LoadAverage();
        const std::string other = minimal != nullptr ? std::to_string(minimal->Pid()) : "";
        const auto before = threadtimes::ReadThreadTimes(self);
        const auto otherBefore = threadtimes::ReadThreadTimes(0, other);
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        const auto after = threadtimes::ReadThreadTimes(self);
        const auto otherAfter = threadtimes::ReadThreadTimes(0, other);
        run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        run.loadAfter = LoadAverage();
        run.usage = threadtimes::UsageBetween(before, after, run.seconds);
        if (minimal != nullptr) {
            run.measuredMinimal = minimal->Runs() && !otherAfter.empty();
            run.minimal = threadtimes::UsageBetween(otherBefore, otherAfter, run.seconds);
        }
    });
    return run;
}

// A first start shows its welcome panel; a user's idle program is a later start.
void StartOnce() {
    static bool started = false;
    if (started) return;
    started = true;
    RunProgramWhile([] {
        if (WaitForWindow()) std::this_thread::sleep_for(kSettle);
    });
}

void PrintThreads(benchmark::State& state, const std::string& prefix,
                  const threadtimes::Usage& usage) {
    const bool exact = usage.exact >= 0.0;
    std::printf("    %-16s %8s %8s %13s\n", "thread", "ticks", "time", "switches/s");
    for (const auto& [name, named] : usage.perName) {
        state.counters[prefix + name] = exact ? named.exact : named.percent;
        std::printf("    %-16s %7.3f%% %7.3f%% %13.1f  (%d thread%s)\n", name.c_str(),
                    named.percent, exact ? named.exact : -1.0, named.wakes, named.threads,
                    named.threads == 1 ? "" : "s");
    }
}

void Report(benchmark::State& state, const char* setUp, const Run& run) {
    const bool exact = run.usage.exact >= 0.0;
    state.counters["cpu_percent"] = run.usage.total;
    if (exact) state.counters["cpu_percent_exact"] = run.usage.exact;
    state.counters["load_before"] = run.loadBefore;
    state.counters["load_after"] = run.loadAfter;
    std::printf(
        "  %s over %.1f s (load average %.2f before, %.2f after): %.3f %% of a core "
        "by the ticks, %.3f %% by the time on a processor\n",
        setUp, run.seconds, run.loadBefore, run.loadAfter, run.usage.total, run.usage.exact);
    PrintThreads(state, "thread ", run.usage);
    if (run.measuredMinimal) {
        const bool minimalExact = run.minimal.exact > 0.0;
        const double program = exact ? run.usage.exact : run.usage.total;
        const double minimal = minimalExact ? run.minimal.exact : run.minimal.total;
        state.counters["minimal_cpu_percent"] = minimal;
        if (minimal > 0.0) state.counters["idle_ratio"] = program / minimal;
        std::printf(
            "  jack_midisine on the same server: %.3f %% of a core by the ticks, %.3f %% by "
            "the time on a processor; the program costs %.2f times as much\n",
            run.minimal.total, run.minimal.exact, minimal > 0.0 ? program / minimal : -1.0);
        PrintThreads(state, "jack_midisine ", run.minimal);
    }
    std::fflush(stdout);
}

void BM_IdleCost(benchmark::State& state) {
    const bool jack = state.range(0) != 0;
    if (WindowDisplay().empty()) {
        state.SkipWithError("no X display and no Xvfb");
        return;
    }
    if (Documents().empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    setenv("VORL_DOCUMENTS_DIR", Documents().c_str(), 1);
    // No GPU under a server without a screen: SDL's software renderer, as the tests use it.
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    unsetenv("VORL_START_NO_AUDIO");
    setenv("VORL_AUDIO_API", "Audio Disabled", 1);
    StartOnce();

    std::unique_ptr<JackDummyServer> server;
    std::unique_ptr<ChildProcess> minimal;
    if (jack) {
        // A server of our own, with nothing on it but the program and the minimal client.
        JackDummyServer::Options options;
        options.synchronous = true;
        server = std::make_unique<JackDummyServer>(options);
        if (!server->Up()) {
            state.SkipWithError("no JACK server could be started");
            return;
        }
        // No client of this process or of the minimal one starts a server of its own.
        setenv("JACK_NO_START_SERVER", "1", 1);
        minimal = std::make_unique<ChildProcess>(std::vector<std::string>{"jack_midisine"});
        setenv("VORL_AUDIO_API", "JACK", 1);
        setenv("VORL_AUDIO_DEVICE", "", 1);
    }
    Run run;
    for (auto _ : state) run = MeasureIdleProgram(jack, minimal.get());
    setenv("VORL_AUDIO_API", "Audio Disabled", 1);
    if (!run.error.empty()) {
        state.SkipWithError(run.error.c_str());
        return;
    }
    Report(state, jack ? "JACK output" : "no audio output", run);
}

BENCHMARK(BM_IdleCost)->ArgName("jack")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
