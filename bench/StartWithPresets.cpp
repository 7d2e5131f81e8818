// The program's start with preset folders a user may have or be sent, each in a data folder
// of its own: none (the baseline); eight module presets of Waveforms, each a preset of a few
// hundred bytes followed by a sparse tail of zeros to one byte under the module preset's
// limit; six of the largest states the save allows; 24 banks of some 32 KB, each one preset
// whose sound is 31 MiB of zeros; one bank of 20,781 small presets.
// Each start runs in a child process of its own, with its window on the X display in
// DISPLAY, and reports the seconds until the main editor is built and laid out in its
// window (its first frame follows), the process's peak resident memory then (VmHWM) and
// what it holds (VmRSS), and
// the seconds it takes to quit. A store of its own, read from the same folders, gives what
// was listed, what the preset store counts its presets to hold ("held_MiB") and the
// message of what was left out; another, in a child of its own, what reading the store
// alone adds to the peak ("store_only_MiB"), without the browser's rows.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "app/CommandLine.h"
#include "app/OrvexApp.h"
#include "app/ProgramEntry.h"
#include "base/messaging/PApplication.h"
#include "editor/context/presets/PresetDB.h"
#include "editor/context/presets/ProcessorPresetDB.h"
#include "program/ProgramEditor.h"
#include "program/ProgramWindow.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/window/UIWindowBase.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kPatience = std::chrono::seconds(120);

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// ---- the folders ----

void SaveModulePresets(const std::string& modules, const char* type, int count,
                       int64_t stateBytes) {
    ProcessorPresetDB store(modules.c_str());
    PBuffer state;
    state.Reserve(static_cast<int32_t>(stateBytes), 0);
    // Bytes that do not pack, as a timeline's floats do not.
    uint32_t word = 0x9E3779B9u;
    for (int64_t i = 0; i < stateBytes / 4; ++i) {
        word = word * 1664525u + 1013904223u;
        state.WriteUInt32(word);
    }
    for (int i = 0; i < count; ++i) {
        const PString name = PString::Format("Preset %d", i + 1);
        store.SaveProcessorPreset(type, name, "Ann", state);
    }
}

// Eight presets of a few hundred bytes, each then made 128 MiB - 1 long by a sparse tail.
void WriteSparseModulePresets(const std::string& modules) {
    SaveModulePresets(modules, "Waveforms", 8, 256);
    for (const auto& entry : fs::directory_iterator(modules + "/Waveforms"))
        fs::resize_file(entry.path(), (uintmax_t{128} << 20) - 1);
}

// Six of the largest states the save takes.
void WriteLargestModulePresets(const std::string& modules) {
    SaveModulePresets(modules, "Partial Editor", 6,
                      ProcessorPresetDB::kMaxFileBytes - (int64_t{64} << 10));
}

SynthPreset* NewPreset(PresetDB& writer, const std::string& name) {
    auto* preset = new SynthPreset;
    preset->name = name.c_str();
    preset->author = "Ann";
    preset->id = writer.NewPresetId();
    preset->flags = kPresetUser;
    return preset;
}

void WriteBank(const std::string& path, const PBuffer& records) {
    fs::create_directories(fs::path(path).parent_path());
    PBuffer bank;
    records.Compress(bank, PresetDB::kBankContainerTag);
    bank.SaveToFile(path.c_str());
}

// Banks of one preset each whose sound is 31 MiB of zeros.
void WriteBanksOfZeros(const std::string& folder) {
    PresetDB writer("");
    for (int b = 0; b < 24; ++b) {
        SynthPreset* preset = NewPreset(writer, "Zeros " + std::to_string(b + 1));
        const int32_t bytes = 31 << 20;
        preset->soundData.Reserve(bytes, 0);
        std::memset(preset->soundData.data, 0, static_cast<size_t>(bytes));
        preset->soundData.position = bytes;
        PBuffer records;
        writer.WriteRecord(preset, records, false);
        delete preset;
        WriteBank(folder + "/Zeros " + std::to_string(b + 1) + ".vorl", records);
    }
}

// One bank of 20,781 presets of a name and a few bytes of sound each.
void WriteBankOfSmallPresets(const std::string& folder) {
    PresetDB writer("");
    PBuffer records;
    for (int i = 0; i < 20781; ++i) {
        SynthPreset* preset = NewPreset(writer, "Small " + std::to_string(i + 1));
        preset->soundData.WriteInt32(i);
        writer.WriteRecord(preset, records, false);
        delete preset;
    }
    WriteBank(folder + "/Small.vorl", records);
}

struct Case {
    const char* name;
    std::function<void(const std::string& data)> write;
};

const Case kCases[] = {
    {"baseline", [](const std::string&) {}},
    {"sparse module presets",
     [](const std::string& data) { WriteSparseModulePresets(data + "/Modules"); }},
    {"largest module presets",
     [](const std::string& data) { WriteLargestModulePresets(data + "/Modules"); }},
    {"banks of zeros",
     [](const std::string& data) { WriteBanksOfZeros(data + "/Presets/Local Presets"); }},
    {"bank of small presets",
     [](const std::string& data) { WriteBankOfSmallPresets(data + "/Presets/Local Presets"); }},
};

// ---- the start ----

bool EditorShown() {
    if (PApplication::Current() == nullptr || CurrentOrvexApp() == nullptr) return false;
    UIWindowBase* window = ProgramWindowOnceMade(nullptr);
    if (window == nullptr || !window->LockWindow()) return false;
    UIElement* root = window->RootElement();
    const bool shown =
        root != nullptr && root->FindChildByName("statusline") != nullptr && window->LaidOut();
    window->UnlockWindow();
    return shown;
}

long StatusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(in, line)) {
        if (line.compare(0, length, field) == 0) return std::atol(line.c_str() + length);
    }
    return -1;
}

long PeakKiB() {
    return StatusKiB("VmHWM:");
}

struct Start {
    double shownSeconds = -1;
    long peakKiB = -1;
    // What it holds then (VmRSS): the store's count is of what stays.
    long residentKiB = -1;
    double quitSeconds = -1;
};

// Runs the program in a child and reports its start there, then quits it.
Start StartProgram(const std::string& home) {
    int fds[2];
    Start start;
    if (pipe(fds) != 0) return start;
    malloc_trim(0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        setenv("HOME", home.c_str(), 1);
        setenv("VORL_DOCUMENTS_DIR", (home + "/Documents").c_str(), 1);
        const auto begun = Clock::now();
        std::thread watcher([&] {
            Start seen;
            const auto end = Clock::now() + kPatience;
            while (!EditorShown() && Clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (Clock::now() < end) seen.shownSeconds = SecondsSince(begun);
            // What the first frames and the message take is counted too.
            std::this_thread::sleep_for(std::chrono::seconds(2));
            seen.peakKiB = PeakKiB();
            seen.residentKiB = StatusKiB("VmRSS:");
            if (write(fds[1], &seen, sizeof seen) != sizeof seen) _exit(3);
            if (PApplication* app = PApplication::Current()) app->PostMessage(kWhatQuitProgram);
        });
        const char* words[] = {"Vorl"};
        SetAppEditorHooks(ProgramEditorHooks());
        RunProgram(CommandLineFromWords(1, words), ProgramWindow());
        watcher.join();
        _exit(0);
    }
    close(fds[1]);
    if (pid < 0 || read(fds[0], &start, sizeof start) != sizeof start) start = Start{};
    const auto quitting = Clock::now();
    close(fds[0]);
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    start.quitSeconds = SecondsSince(quitting);
    return start;
}

// The peak of a child that only reads the store, without the program around it.
long StorePeakKiB(const std::string& root) {
    int fds[2];
    long peak = -1;
    if (pipe(fds) != 0) return peak;
    // Memory this process freed but kept would be reused by the child unseen.
    malloc_trim(0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const long before = PeakKiB();
        PresetDB store(root.c_str());
        const long grown = PeakKiB() - before;
        if (write(fds[1], &grown, sizeof grown) != sizeof grown) _exit(3);
        _exit(0);
    }
    close(fds[1]);
    if (pid < 0 || read(fds[0], &peak, sizeof peak) != sizeof peak) peak = -1;
    close(fds[0]);
    if (pid > 0) waitpid(pid, nullptr, 0);
    return peak;
}

int64_t FolderBytes(const std::string& path) {
    int64_t bytes = 0;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(path, error)) {
        if (entry.is_regular_file(error)) bytes += static_cast<int64_t>(entry.file_size(error));
    }
    return bytes;
}

void BM_StartWithPresets(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        state.SkipWithError("no X display in DISPLAY");
        return;
    }
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    setenv("VORL_AUDIO_API", "Audio Disabled", 1);
    const Case& each = kCases[state.range(0)];
    const std::string home = (fs::temp_directory_path() / "vorl-start-presets").string();
    const std::string data = home + "/Documents/Vorl";
    Start start;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(home);
        fs::create_directories(data);
        // A child writes them: the largest states are not kept in this process.
        const pid_t writer = fork();
        if (writer == 0) {
            each.write(data);
            _exit(0);
        }
        waitpid(writer, nullptr, 0);
        state.ResumeTiming();
        start = StartProgram(home);
    }
    if (start.peakKiB < 0) {
        state.SkipWithError("the program's editor did not come up");
        return;
    }
    // Before this process reads the store itself, which the child would inherit.
    const long storePeak = StorePeakKiB(data + "/Presets");
    state.counters["store_only_MiB"] = static_cast<double>(storePeak) / 1024.0;
    PresetDB store((data + "/Presets").c_str());
    ProcessorPresetDB modules((data + "/Modules").c_str());
    int32_t modulePresets = 0;
    for (const char* type : {"Waveforms", "Partial Editor"})
        modulePresets += modules.CountProcessorPresets(type);
    const double filesMiB = static_cast<double>(FolderBytes(data)) / (1 << 20);
    state.counters["files_MiB"] = filesMiB;
    state.counters["shown_s"] = start.shownSeconds;
    state.counters["peak_MiB"] = static_cast<double>(start.peakKiB) / 1024.0;
    state.counters["resident_MiB"] = static_cast<double>(start.residentKiB) / 1024.0;
    state.counters["quit_s"] = start.quitSeconds;
    state.counters["presets"] = store.Presets().CountItems();
    state.counters["module_presets"] = modulePresets;
    state.counters["held_MiB"] = static_cast<double>(store.HeldBytes()) / (1 << 20);
    std::printf(
        "  %s: %.1f MiB of files, editor shown after %.2f s, peak %.1f MiB, quit in %.2f s; "
        "%d presets (held %.1f MiB), %d module presets\n",
        each.name, filesMiB, start.shownSeconds, start.peakKiB / 1024.0, start.quitSeconds,
        store.Presets().CountItems(), static_cast<double>(store.HeldBytes()) / (1 << 20),
        modulePresets);
    const PString message = store.RefusalMessage();
    if (!message.IsEmpty()) std::printf("  message:\n%s\n", message.String());
    for (const char* type : {"Waveforms", "Partial Editor"}) {
        for (const auto& skipped : modules.SkippedFiles(type))
            std::printf("  module menu of %s: %s (%s)\n", type, skipped.path.String(),
                        skipped.why.String());
    }
    std::fflush(stdout);
    fs::remove_all(home);
}

BENCHMARK(BM_StartWithPresets)
    ->ArgName("case")
    ->DenseRange(0, 4)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
