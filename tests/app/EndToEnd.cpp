// The standalone application run as the program runs it: the application looper with the
// real handler, the real render and output threads through the ALSA library (over a test
// configuration that writes the output to a raw file), and MIDI words handed in where the
// sequencer thread delivers them.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/ApplicationHandler.h"
#include "app/AudioDeviceManager.h"
#include "app/MIDIDeviceManager.h"
#include "app/OrvexApp.h"
#include "base/chunks/PBuffer.h"
#include "base/messaging/PApplication.h"
#include "base/messaging/PMessage.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/render/RenderWorkers.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "platform/DebugOutput.h"
#include "platform/MessageBox.h"
#include "tests/app/JackRecorder.h"
#include "tests/app/RunningApp.h"
#include "tests/support/AlsaTestConfig.h"
#include "tests/support/FilePermissions.h"
#include "tests/support/JackTestServer.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WaitUntil.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Generous: a loaded CI machine with two cores under the sanitizers may be slow.
constexpr auto kPatience = std::chrono::seconds(60);

constexpr uint32_t kNoteOnA4 = 0x90 | (69 << 8) | (100 << 16);
// Velocity 0: the device layer turns it into a note off.
constexpr uint32_t kNoteOffA4 = 0x90 | (69 << 8);
constexpr double kA4 = 440.0;

// ---- the output file ----

struct Partial {
    double frequency = 0.0;
    double amplitude = 0.0;  // of full scale
};

// The strongest partial between 20 Hz and 5 kHz of a window of samples whose length is a
// tenth of the rate, so that every bin is 10 Hz wide and 440 Hz falls on a bin.
Partial StrongestPartial(const std::vector<float>& samples, int rate) {
    const int n = static_cast<int>(samples.size());
    std::vector<std::complex<double>> twiddle(static_cast<size_t>(n));
    for (int m = 0; m < n; ++m)
        twiddle[static_cast<size_t>(m)] = std::polar(1.0, -2.0 * M_PI * m / n);
    Partial best;
    const double binWidth = static_cast<double>(rate) / n;
    for (int k = static_cast<int>(20 / binWidth); k * binWidth <= 5000.0; ++k) {
        std::complex<double> sum = 0.0;
        for (int i = 0; i < n; ++i) {
            sum += static_cast<double>(samples[static_cast<size_t>(i)]) *
                   twiddle[static_cast<size_t>((static_cast<int64_t>(k) * i) % n)];
        }
        double amplitude = 2.0 * std::abs(sum) / n;
        if (amplitude > best.amplitude) best = {k * binWidth, amplitude};
    }
    return best;
}

// The left channel of the last `frames` frames of a raw 16-bit stereo file; empty while
// the file is shorter.
std::vector<float> TailOfRawFile(const std::string& path, int frames) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const std::streamoff bytes = static_cast<std::streamoff>(frames) * 4;
    std::streamoff size = in.tellg();
    if (size < bytes) return {};
    // Whole frames only: the writer may be in the middle of one.
    std::streamoff start = (size / 4) * 4 - bytes;
    in.seekg(start);
    std::vector<int16_t> raw(static_cast<size_t>(frames) * 2);
    in.read(reinterpret_cast<char*>(raw.data()), bytes);
    if (in.gcount() != bytes) return {};
    std::vector<float> left(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        left[static_cast<size_t>(i)] = raw[2 * static_cast<size_t>(i)] / 32767.0f;
    return left;
}

// The level at which the engine plays A4 with the default sound, rendered here directly.
double ReferenceLevel(int rate) {
    SoundManager engine;
    engine.CreateDefaultSound();
    engine.SetSampleRate(rate);
    engine.HandleMIDIMessage(kNoteOnA4);
    const int block = rate / 100;
    std::vector<float> out(2 * static_cast<size_t>(block));
    std::vector<float> left;
    uint64_t position = 0;
    for (int b = 0; b < 50; ++b, position += static_cast<uint64_t>(block)) {
        engine.RenderBlock(position, block, out.data());
        for (int i = 0; i < block; ++i) left.push_back(out[2 * static_cast<size_t>(i)]);
    }
    left.erase(left.begin(), left.end() - rate / 10);
    Partial partial = StrongestPartial(left, rate);
    EXPECT_NEAR(partial.frequency, kA4, 1.0);
    return partial.amplitude;
}

// ---- the application ----

struct Box {
    std::string title;
    std::string text;
};

class EndToEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        alsa_ = &AlsaTestConfig::Install();
        // A JACK server of the machine would be the first output of a fresh start.
        JackTestServer::UseAbsentServer();
    }

    void SetUp() override {
        documents_ = folder_.Path();
        setenv("VORL_DOCUMENTS_DIR", documents_.c_str(), 1);
        for (const char* name :
             {"VORL_START_SAFE", "VORL_START_NO_AUDIO", "VORL_START_SOFTWARE_RENDERER",
              "VORL_MIDI_INPUT", "VORL_AUDIO_API", "VORL_AUDIO_DEVICE"}) {
            unsetenv(name);
        }
        previousSink_ =
            platform::SetMessageBoxSink([this](const std::string& title, const std::string& text) {
                std::lock_guard<std::mutex> hold(boxesLock_);
                boxes_.push_back({title, text});
            });
    }

    void TearDown() override {
        platform::SetMessageBoxSink(previousSink_);
        for (const char* name : {"VORL_START_SAFE", "VORL_START_NO_AUDIO"}) unsetenv(name);
    }

    std::vector<Box> TakeBoxes() {
        std::lock_guard<std::mutex> hold(boxesLock_);
        return std::exchange(boxes_, {});
    }

    std::string LastStatePath() const { return documents_ + "/Vorl/Settings/laststate"; }

    std::string ReadFile(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    void WriteFile(const std::string& path, const std::string& bytes) const {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Waits until the tail of the output holds A4 at the engine's level (or, when
    // `level` is 0, until it is silent). The last measurement goes into `seen`.
    bool WaitForOutput(int rate, double level, Partial* seen) {
        const std::string path = alsa_->OutputFile("default");
        return WaitUntil(
            [&] {
                std::vector<float> tail = TailOfRawFile(path, rate / 10);
                if (tail.empty()) return false;
                *seen = StrongestPartial(tail, rate);
                if (level == 0.0) return seen->amplitude < 1e-3;
                return std::fabs(seen->frequency - kA4) < 1.0 &&
                       std::fabs(20 * std::log10(seen->amplitude / level)) < 1.0;
            },
            kPatience);
    }

    static const AlsaTestConfig* alsa_;
    TestFolder folder_;
    std::string documents_;
    std::mutex boxesLock_;
    std::vector<Box> boxes_;
    platform::MessageBoxSink previousSink_;
};

const AlsaTestConfig* EndToEndTest::alsa_ = nullptr;

void InjectMIDI(uint32_t word) {
    MIDIDeviceManager::InputCallback(MIDIDeviceManager::Instance(), word);
}

bool Contains(const std::vector<Box>& boxes, const std::string& text) {
    for (const Box& box : boxes) {
        if (box.text.find(text) != std::string::npos) return true;
    }
    return false;
}

TEST_F(EndToEndTest, PlaysTheDefaultSoundFromMIDIAndRestoresTheLastState) {
    int rate = 0;
    {
        RunningApp run;
        ASSERT_NE(run.Object(), nullptr);
        EXPECT_STREQ(run.Object()->HostApi().String(), "ALSA Shared Mode");
        EXPECT_STREQ(run.Object()->AudioDevice().String(), "default");
        ASSERT_TRUE(run.Object()->Audio()->IsOpen());
        rate = run.Object()->Audio()->GetSampleRate();
        EXPECT_EQ(run.Engine()->sampleRate.load(), rate);
        EXPECT_TRUE(run.Engine()->renderingEnabled.load());
        EXPECT_TRUE(TakeBoxes().empty());

        const double level = ReferenceLevel(rate);
        ASSERT_GT(level, 0.01);
        Partial seen;
        InjectMIDI(kNoteOnA4);
        EXPECT_TRUE(WaitForOutput(rate, level, &seen))
            << "strongest partial " << seen.frequency << " Hz at " << seen.amplitude
            << ", expected 440 Hz at " << level;
        InjectMIDI(kNoteOffA4);
        EXPECT_TRUE(WaitForOutput(rate, 0.0, &seen)) << "still " << seen.amplitude;

        // What the editor would change, so that the restored state can be told apart.
        run.Engine()->SetVolume(0.25f);
        run.Engine()->SetTempo(93.0f);
        run.Quit();
        EXPECT_STREQ(run.Settings().GetString("hostapi"), "ALSA Shared Mode");
        EXPECT_STREQ(run.Settings().GetString("audiodevice"), "default");
    }
    EXPECT_EQ(CurrentOrvexApp(), nullptr);
    std::string state = ReadFile(LastStatePath());
    ASSERT_GE(state.size(), 8u);
    EXPECT_EQ(state.substr(0, 4), "rgMS");

    RunningApp again;
    ASSERT_NE(again.Object(), nullptr);
    EXPECT_FLOAT_EQ(again.Engine()->GetVolume(), 0.25f);
    EXPECT_FLOAT_EQ(again.Engine()->GetTempo(), 93.0f);
    EXPECT_STREQ(again.Object()->AudioDevice().String(), "default");
    EXPECT_TRUE(TakeBoxes().empty());
}

// The Audio tab's test tone replaces what the engine rendered; the level meters read the
// engine's holds, so the tone must raise them as the render does.
TEST_F(EndToEndTest, TheTestToneRaisesTheLevelHolds) {
    RunningApp run;
    ASSERT_NE(run.Object(), nullptr);
    ASSERT_TRUE(run.Object()->Audio()->IsOpen());
    SoundManager* engine = run.Engine();
    engine->ResetPeakHolds();
    run.Object()->testTone = true;
    EXPECT_TRUE(WaitUntil([engine] { return engine->GetPeakHold(0) > 0.2f; }, kPatience))
        << engine->GetPeakHold(0);
    EXPECT_LE(engine->GetPeakHold(1), 0.2501f) << "the tone is at a quarter of full scale";
    EXPECT_FALSE(engine->HasClipped());
    run.Object()->testTone = false;
    run.Quit();
}

TEST_F(EndToEndTest, SafeStartSkipsTheLastStateAndReplacesIt) {
    {
        RunningApp run;
        run.Engine()->SetVolume(0.25f);
    }
    ASSERT_FALSE(ReadFile(LastStatePath()).empty());
    TakeBoxes();

    SoundManager fresh;
    fresh.CreateDefaultSound();
    const float defaultVolume = fresh.GetVolume();
    ASSERT_NE(defaultVolume, 0.25f);

    setenv("VORL_START_SAFE", "1", 1);
    {
        RunningApp safe;
        EXPECT_FLOAT_EQ(safe.Engine()->GetVolume(), defaultVolume);
        EXPECT_STREQ(safe.Object()->StartupMessages().String(),
                     "VORL_START_SAFE set, skipped loading last edited preset\n");
        std::vector<Box> boxes = TakeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "VORL_START_SAFE set, skipped loading last edited preset\n");
    }
    unsetenv("VORL_START_SAFE");

    RunningApp after;
    EXPECT_FLOAT_EQ(after.Engine()->GetVolume(), defaultVolume);
}

TEST_F(EndToEndTest, KeepsThePresetRecordBehindTheEngineChunk) {
    SoundManager source;
    source.CreateDefaultSound();
    source.SetTempo(101.0f);
    PBuffer chunk;
    source.Flatten(chunk);
    const std::string record("TSRP\x08\x00\x00\x00\x00\x00\x00\x00metadata", 20);
    WriteFile(LastStatePath(),
              std::string(reinterpret_cast<const char*>(chunk.data), chunk.position) + record);
    {
        RunningApp run;
        EXPECT_FLOAT_EQ(run.Engine()->GetTempo(), 101.0f);
        EXPECT_TRUE(TakeBoxes().empty());
    }
    std::string state = ReadFile(LastStatePath());
    ASSERT_GT(state.size(), record.size());
    EXPECT_EQ(state.substr(state.size() - record.size()), record);
}

TEST_F(EndToEndTest, AnUnreadableLastStateGivesTheDefaultSound) {
    SoundManager fresh;
    fresh.CreateDefaultSound();
    const struct {
        std::string bytes;
        bool complains;
    } cases[] = {
        {"", false},                                              // 0 bytes: unreadable, silent
        {std::string("XXXX\x02\x00\x00\x00", 8), true},           // not an 'SMgr' chunk
        {std::string("rgMS\x02\x00\x00\x00\x00\x00", 10), true},  // cut short
    };
    for (const auto& c : cases) {
        WriteFile(LastStatePath(), c.bytes);
        {
            RunningApp run;
            ASSERT_NE(run.Object(), nullptr);
            EXPECT_FLOAT_EQ(run.Engine()->GetVolume(), fresh.GetVolume());
            EXPECT_EQ(run.Engine()->channels.CountItems(), 1);
        }
        std::vector<Box> boxes = TakeBoxes();
        if (c.complains) {
            ASSERT_EQ(boxes.size(), 1u) << c.bytes.size() << " bytes";
            EXPECT_EQ(boxes[0].title, "Error");
            EXPECT_EQ(boxes[0].text,
                      "Error when loading previous preset!\nThe last state was kept as " +
                          LastStatePath() + ".bad.");
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        EXPECT_EQ(ReadFile(LastStatePath()).substr(0, 4), "rgMS");
    }
}

// A last state that is there but cannot be used is the user's sound: it is reported and
// kept beside the state written at quit, never written over.
TEST_F(EndToEndTest, ALastStateThatCannotBeUsedIsKeptBesideTheNewOne) {
    const std::string kept = LastStatePath() + ".bad";
    const std::string damaged("rgMS\x02\x00\x00\x00\x00\x00", 10);
    const struct {
        const char* what;
        int kind;  // 0 damaged bytes, 1 a folder, 2 a file too large to read
        const char* message;
    } cases[] = {
        {"damaged", 0, "Error when loading previous preset!"},
        {"folder", 1, "could not be read"},
        {"too large", 2, "could not be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(LastStatePath());
        fs::remove_all(kept);
        if (c.kind == 0) WriteFile(LastStatePath(), damaged);
        if (c.kind == 1) fs::create_directories(LastStatePath() + "/inside");
        if (c.kind == 2) {
            WriteFile(LastStatePath(), "x");
            fs::resize_file(LastStatePath(), uintmax_t{3} << 30);
        }
        {
            RunningApp run;
            ASSERT_NE(run.Object(), nullptr);
            EXPECT_EQ(run.Engine()->channels.CountItems(), 1);
        }
        std::vector<Box> boxes = TakeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Error");
        EXPECT_NE(boxes[0].text.find(c.message), std::string::npos) << boxes[0].text;
        if (c.kind == 0) {
            EXPECT_EQ(ReadFile(kept), damaged);
        } else if (c.kind == 1) {
            EXPECT_TRUE(fs::is_directory(kept + "/inside"));
        } else {
            EXPECT_EQ(fs::file_size(kept), uintmax_t{3} << 30);
        }
        EXPECT_EQ(ReadFile(LastStatePath()).substr(0, 4), "rgMS");
    }
    fs::remove_all(kept);
}

// Each last state that cannot be used is kept, the newest under "laststate.bad" and the
// ones before under numbers that grow with their age; beyond five the oldest goes.
TEST_F(EndToEndTest, EveryDamagedLastStateIsKeptUpToTheFiveNewest) {
    const std::string kept = LastStatePath() + ".bad";
    auto older = [&kept](int n) { return kept + "." + std::to_string(n); };
    auto damaged = [](int i) { return std::string("XXXX\x02\x00\x00\x00", 8) + std::to_string(i); };
    for (int i = 1; i <= 7; ++i) {
        SCOPED_TRACE(i);
        // The third is a folder: it cannot be read, and is kept all the same.
        if (i == 3) {
            fs::remove(LastStatePath());
            fs::create_directories(LastStatePath() + "/inside");
        } else {
            WriteFile(LastStatePath(), damaged(i));
        }
        { RunningApp run; }
        std::vector<Box> boxes = TakeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text,
                  i == 3 ? "The last state\n" + LastStatePath() +
                               "\ncould not be read; it was kept as " + kept + "."
                         : "Error when loading previous preset!\nThe last state was kept as " +
                               kept + ".");
        EXPECT_EQ(ReadFile(LastStatePath()).substr(0, 4), "rgMS");
    }
    // Newest first: 7, 6, 5, 4 and the folder of the third.
    EXPECT_EQ(ReadFile(kept), damaged(7));
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(ReadFile(older(n)), damaged(7 - n)) << n;
    EXPECT_TRUE(fs::is_directory(older(4) + "/inside"));
    EXPECT_FALSE(fs::exists(older(5)));
    int copies = 0;
    for (const auto& entry : fs::directory_iterator(documents_ + "/Vorl/Settings"))
        copies += entry.path().filename().string().rfind("laststate.bad", 0) == 0;
    EXPECT_EQ(copies, 5);
}

// In a read-only folder a damaged last state cannot be moved aside: the message says it
// stays where it is, and quitting does not write over it.
TEST_F(EndToEndTest, ADamagedLastStateThatCannotBeMovedIsLeftWhereItIs) {
    const std::string damaged("XXXX\x02\x00\x00\x00", 8);
    WriteFile(LastStatePath(), damaged);
    const std::string folder = documents_ + "/Vorl/Settings";
    fs::permissions(folder, static_cast<fs::perms>(0555));
    std::vector<Box> boxes;
    {
        FilePermissionsBind bind;
        ASSERT_TRUE(bind.Binding());
        RunningApp run;
        ASSERT_NE(run.Object(), nullptr);
        boxes = TakeBoxes();
    }
    fs::permissions(folder, fs::perms::owner_all);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].text, "Error when loading previous preset!\nThe last state\n" +
                                 LastStatePath() +
                                 "\nwas left as it is and will not be written over.");
    EXPECT_EQ(ReadFile(LastStatePath()), damaged);
    EXPECT_FALSE(fs::exists(LastStatePath() + ".bad"));
}

// A last state that cannot be written at quit is reported with the settings in one
// message, and the state stored before stays as it was.
TEST_F(EndToEndTest, ALastStateThatCannotBeSavedIsReportedAndTheStoredOneKept) {
    {
        RunningApp run;
        run.Engine()->SetVolume(0.25f);
    }
    const std::string stored = ReadFile(LastStatePath());
    ASSERT_EQ(stored.substr(0, 4), "rgMS");
    const std::string settingsFolder = documents_ + "/Vorl/Settings";
    const std::string settingsPath = settingsFolder + "/settings";
    TakeBoxes();
    const struct {
        const char* what;
        bool readOnlyFolder;  // else a folder where the temporary file would be written
        bool settingsFail;
    } cases[] = {
        {"the temporary file cannot be made", false, false},
        {"read-only settings folder", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string blocker = LastStatePath() + ".saving";
        if (!c.readOnlyFolder) fs::create_directories(blocker + "/inside");
        if (c.readOnlyFolder) fs::permissions(settingsFolder, static_cast<fs::perms>(0555));
        {
            FilePermissionsBind bind;
            ASSERT_TRUE(bind.Binding());
            RunningApp run;
            ASSERT_NE(run.Object(), nullptr);
            EXPECT_FLOAT_EQ(run.Engine()->GetVolume(), 0.25f);
            EXPECT_TRUE(TakeBoxes().empty());
            run.Engine()->SetVolume(0.5f);
            run.Quit();
        }
        fs::permissions(settingsFolder, fs::perms::owner_all);
        fs::remove_all(blocker);
        std::vector<Box> boxes = TakeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "File Write Error");
        EXPECT_NE(boxes[0].text.find("Cannot save last state into\n" + LastStatePath()),
                  std::string::npos)
            << boxes[0].text;
        EXPECT_EQ(boxes[0].text.find("Cannot save settings file into\n" + settingsPath) !=
                      std::string::npos,
                  c.settingsFail)
            << boxes[0].text;
        EXPECT_EQ(ReadFile(LastStatePath()), stored);
    }
}

// A settings folder that cannot be read is not a first start: the user is told, and
// neither the settings nor the last state in it are written over at quit.
TEST_F(EndToEndTest, AnUnreadableSettingsFolderIsReportedAndNothingIsSavedOverIt) {
    {
        RunningApp run;
        run.Engine()->SetVolume(0.25f);
    }
    const std::string settingsFolder = documents_ + "/Vorl/Settings";
    const std::string settingsPath = settingsFolder + "/settings";
    const std::string storedSettings = ReadFile(settingsPath);
    const std::string storedState = ReadFile(LastStatePath());
    ASSERT_FALSE(storedSettings.empty());
    ASSERT_FALSE(storedState.empty());
    TakeBoxes();
    SoundManager fresh;
    fresh.CreateDefaultSound();

    fs::permissions(settingsFolder, fs::perms::none);
    std::vector<Box> atStart;
    std::vector<Box> atQuit;
    {
        FilePermissionsBind bind;
        ASSERT_TRUE(bind.Binding());
        RunningApp run;
        ASSERT_NE(run.Object(), nullptr);
        EXPECT_FLOAT_EQ(run.Engine()->GetVolume(), fresh.GetVolume());
        atStart = TakeBoxes();
        run.Engine()->SetVolume(0.5f);
        run.Quit();
        atQuit = TakeBoxes();
    }
    fs::permissions(settingsFolder, fs::perms::owner_all);

    ASSERT_EQ(atStart.size(), 2u);
    for (const std::string& path : {settingsPath, LastStatePath()}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(std::any_of(atStart.begin(), atStart.end(), [&](const Box& box) {
            return box.title == "Error" && box.text.find(path + "\n") != std::string::npos &&
                   box.text.find("could not be read") != std::string::npos;
        }));
    }
    EXPECT_TRUE(atQuit.empty());
    EXPECT_EQ(ReadFile(settingsPath), storedSettings);
    EXPECT_EQ(ReadFile(LastStatePath()), storedState);
    EXPECT_FALSE(fs::exists(LastStatePath() + ".bad"));
}

// Stored rates and block lengths that no output takes never reach the device or the
// engine: the device's own are used, and the start-up says so.
TEST_F(EndToEndTest, UnusableStoredRatesAndBlockLengthsFallBackToTheDevicesOwn) {
    int ownRate = 0;
    {
        RunningApp run;
        ASSERT_TRUE(run.Object()->Audio()->IsOpen());
        ownRate = run.Object()->Audio()->GetSampleRate();
        TakeBoxes();
    }
    const struct {
        int32_t rate;
        int32_t milliseconds;
        const char* message;
    } cases[] = {
        {1, 0, "Stored sample rate 1 Hz cannot be used"},
        {2147483647, 0, "Stored sample rate 2147483647 Hz cannot be used"},
        {0, -20, "Stored block length -20 ms cannot be used"},
        {0, 2147483647, "Stored block length 2147483647 ms cannot be used"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        fs::remove(documents_ + "/Vorl/Settings/settings");
        RunningApp run([&c](PMessage& settings) {
            settings.AddString("hostapi", "ALSA Shared Mode");
            settings.AddString("audiodevice", "default");
            settings.AddInt32("audiosamplerate", c.rate);
            settings.AddInt32("millisecs", c.milliseconds);
        });
        ASSERT_TRUE(run.Object()->Audio()->IsOpen());
        EXPECT_EQ(run.Object()->Audio()->GetSampleRate(), ownRate);
        EXPECT_EQ(run.Engine()->sampleRate.load(), ownRate);
        EXPECT_GT(run.Object()->Audio()->GetBlockSize(), 0);
        EXPECT_LE(run.Object()->Audio()->GetBlockSize(), ownRate);
        EXPECT_TRUE(Contains(TakeBoxes(), c.message));
    }
}

// More render threads than the machine has only take turns on its cores: the engine gets
// as many as there are, the start-up says so, and the stored value stays for the user to
// change.
TEST_F(EndToEndTest, RenderThreadsAreHeldToTheHardwareThreads) {
    const auto hardware = static_cast<int32_t>(std::thread::hardware_concurrency());
    ASSERT_GT(hardware, 0);
    const int32_t most = std::min(hardware, RenderWorkers::kMaxThreads);
    const std::string held = " is more than the " + std::to_string(hardware) +
                             " hardware threads, " + std::to_string(hardware) + " are used\n";
    const struct {
        int32_t stored;
        int32_t threads;
        bool reported;
    } cases[] = {
        {1000000000, most, true},
        {hardware + 1, most, true},
        {hardware, most, false},
        {1, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        std::error_code ignored;
        fs::remove(documents_ + "/Vorl/Settings/settings", ignored);
        RunningApp run([&c](PMessage& settings) { settings.AddInt32("render_threads", c.stored); });
        ASSERT_NE(run.Object(), nullptr);
        EXPECT_EQ(run.Engine()->GetRenderThreads(), c.threads);
        const std::string message = "Stored render_threads " + std::to_string(c.stored) + held;
        EXPECT_EQ(Contains(TakeBoxes(), message), c.reported);
        run.Quit();
        EXPECT_EQ(run.Settings().GetInt32("render_threads"), c.stored);
    }
}

TEST_F(EndToEndTest, AltStartsWithoutAudioUntilADeviceIsChosen) {
    setenv("VORL_START_NO_AUDIO", "1", 1);
    {
        RunningApp run;
        EXPECT_FALSE(run.Object()->Audio()->IsOpen());
        EXPECT_STREQ(run.Object()->HostApi().String(), "Audio Disabled");
        EXPECT_TRUE(Contains(TakeBoxes(), "Alt key pressed, audio engine was not started\n"));
        run.Quit();
        EXPECT_STREQ(run.Settings().GetString("hostapi"), "Audio Disabled");
    }
    unsetenv("VORL_START_NO_AUDIO");
    RunningApp later;
    EXPECT_FALSE(later.Object()->Audio()->IsOpen());
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(EndToEndTest, DevicesThatDoNotOpenAreReported) {
    RunningApp run([](PMessage& settings) {
        settings.AddString("hostapi", "ALSA Shared Mode");
        settings.AddString("audiodevice", "vorlbroken");
        settings.AddString("midiin", "No Such Keyboard");
    });
    std::vector<Box> boxes = TakeBoxes();
    EXPECT_TRUE(Contains(boxes, "Could not set 'ALSA Shared Mode' audio device 'vorlbroken'\n"));
    EXPECT_TRUE(Contains(boxes, "Could not set MIDI input device 'No Such Keyboard'\n"));
    // The output the device manager fell back to is the one kept.
    EXPECT_TRUE(run.Object()->Audio()->IsOpen());
    EXPECT_STREQ(run.Object()->AudioDevice().String(), "default");
    EXPECT_STREQ(run.Object()->MIDIInputName().String(), "No Such Keyboard");
}

// The lines of one start-up that contain the text.
std::vector<std::string> LinesWith(const std::string& output, const std::string& text) {
    std::vector<std::string> found;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(text) != std::string::npos) found.push_back(line);
    }
    return found;
}

TEST_F(EndToEndTest, StartUpNamesTheOutputTriedAndLogsTheLibrarysOwnMessages) {
    const std::string playing = "Audio output: ALSA Shared Mode 'default', ";
    const struct {
        const char* api;
        const char* device;
        const char* box;  // empty: no box at all
        std::string start;
        const char* report;
    } cases[] = {
        {"ALSA Shared Mode", "vorlbroken",
         "Could not set 'ALSA Shared Mode' audio device 'vorlbroken'\n", playing,
         "ALSA Shared Mode 'vorlbroken' did not open (snd_pcm_open: No such file or directory)"},
        // No device of the mode: the message says so rather than naming ''.
        {"ALSA Exclusive Mode", "",
         "Could not set 'ALSA Exclusive Mode' audio device: none found\n", playing,
         "ALSA Exclusive Mode has no device"},
        // Off on purpose: the line says where that is kept.
        {"Audio Disabled", "", "", "Audio output: off (Audio Disabled is stored in ",
         "/Vorl/Settings/settings)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.api);
        // The settings file of the case before would be read over the prepared settings.
        std::error_code ignored;
        fs::remove(documents_ + "/Vorl/Settings/settings", ignored);
        std::mutex outputLock;
        std::string output;
        platform::DebugOutputSink previous =
            platform::SetDebugOutputSink([&](const std::string& text) {
                std::lock_guard<std::mutex> hold(outputLock);
                output += text;
            });
        {
            RunningApp run([&c](PMessage& settings) {
                settings.AddString("hostapi", c.api);
                settings.AddString("audiodevice", c.device);
            });
        }
        platform::SetDebugOutputSink(previous);
        std::vector<Box> boxes = TakeBoxes();
        if (*c.box != 0) {
            EXPECT_TRUE(Contains(boxes, c.box));
        } else {
            EXPECT_TRUE(boxes.empty());
        }

        // One line for the output: the one playing, and the one tried that did not.
        std::vector<std::string> audio = LinesWith(output, "Audio output: ");
        ASSERT_EQ(audio.size(), 1u) << output;
        EXPECT_EQ(audio[0].rfind(c.start, 0), 0u) << audio[0];
        EXPECT_NE(audio[0].find(c.report), std::string::npos) << audio[0];
        // The library's own lines ("ALSA file.c:line (function) ...") stay off the output.
        for (const std::string& line : LinesWith(output, "ALSA ")) {
            EXPECT_EQ(line.find(".c:"), std::string::npos) << line;
        }
    }
    // The broken device made the library complain: into the log file, counted at start-up.
    const std::string log = ReadFile(documents_ + "/Vorl/LogFile.txt");
    EXPECT_NE(log.find(" ALSA "), std::string::npos) << log;
    EXPECT_NE(log.find(".c:"), std::string::npos) << log;
}

TEST_F(EndToEndTest, ASecondQuitIsIgnored) {
    // A file where the data folder should be: neither settings nor last state can be
    // written, and each failed settings save says so once.
    WriteFile(documents_ + "/Vorl", "not a folder");
    RunningApp run;
    ASSERT_NE(run.Object(), nullptr);
    TakeBoxes();
    run.Quit(2);
    std::vector<Box> boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "File Write Error");
    EXPECT_EQ(CurrentOrvexApp(), nullptr);
}

#if defined(__x86_64__) || defined(__i386__)
// Records the floating-point mode of the thread that renders.
class FloatModeProbe : public PartialProcessor {
public:
    void Process(const VoiceContext&, int32_t, uint64_t, uint64_t, PartialList* in,
                 PartialList** out) override {
        mode.store(_mm_getcsr() & (kFlushToZero | kDenormalsAreZero));
        calls.fetch_add(1);
        *out = in;
    }
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;
    std::atomic<unsigned> mode{0};
    std::atomic<int> calls{0};
};

TEST_F(EndToEndTest, TheRenderThreadFlushesDenormals) {
    setenv("VORL_START_SAFE", "1", 1);
    RunningApp run;
    SoundManager* engine = run.Engine();
    auto* probe = new FloatModeProbe;
    Sound* sound = engine->channels.ItemAt(0)->sound;
    {
        std::lock_guard<std::mutex> engineHold(engine->Mutex());
        std::lock_guard<std::mutex> soundHold(sound->Mutex());
        probe->SetVoiceCount(sound->GetVoiceCount());
        ProcessorQueue* queue = sound->GetQueues().ItemAt(0);
        queue->InsertProcessor(probe, queue->Tail());
        probe->queue = queue;
    }
    InjectMIDI(kNoteOnA4);
    EXPECT_TRUE(WaitUntil([probe] { return probe->calls.load() > 0; }, kPatience));
    EXPECT_EQ(probe->mode.load(), FloatModeProbe::kFlushToZero | FloatModeProbe::kDenormalsAreZero);
    InjectMIDI(kNoteOffA4);
    {
        std::lock_guard<std::mutex> engineHold(engine->Mutex());
        std::lock_guard<std::mutex> soundHold(sound->Mutex());
        sound->GetQueues().ItemAt(0)->RemoveProcessor(probe);
    }
    probe->Release();
    run.Quit();
}
#endif

}  // namespace

TEST_F(EndToEndTest, PlaysThroughJackAndReportsAMissingServer) {
    const JackTestServer* server = JackTestServer::Use();
    struct Absent {
        ~Absent() { JackTestServer::UseAbsentServer(); }
    } absent;
    if (!server) GTEST_SKIP() << "no JACK server could be started";
    {
        Recorder recorder;
        ASSERT_TRUE(recorder.IsOpen());
        // The name the Windows build stored for its low-latency output.
        RunningApp run([](PMessage& settings) { settings.AddString("hostapi", "ASIO"); });
        EXPECT_TRUE(TakeBoxes().empty());
        EXPECT_STREQ(run.Object()->HostApi().String(), "JACK");
        EXPECT_EQ(server->Name(), run.Object()->AudioDevice().String());
        ASSERT_TRUE(run.Object()->Audio()->IsOpen());
        const int rate = run.Object()->Audio()->GetSampleRate();
        EXPECT_EQ(rate, recorder.Client().Rate());
        EXPECT_EQ(run.Engine()->sampleRate.load(), rate);
        ASSERT_TRUE(recorder.Listen());

        const double level = ReferenceLevel(rate);
        Partial seen;
        InjectMIDI(kNoteOnA4);
        EXPECT_TRUE(WaitUntil(
            [&] {
                std::vector<float> tail = recorder.LeftTail(static_cast<size_t>(rate / 10));
                if (tail.empty()) return false;
                seen = StrongestPartial(tail, rate);
                return std::fabs(seen.frequency - kA4) < 1.0 &&
                       std::fabs(20 * std::log10(seen.amplitude / level)) < 1.0;
            },
            kPatience))
            << "strongest partial " << seen.frequency << " Hz at " << seen.amplitude
            << ", expected 440 Hz at " << level;
        InjectMIDI(kNoteOffA4);
        run.Quit();
        EXPECT_STREQ(run.Settings().GetString("hostapi"), "JACK");
    }
    // The server is gone at the next start, which asks for it through the environment
    // (the stored settings are gone): the start-up says so and the first output that
    // opens plays.
    ASSERT_TRUE(fs::remove(documents_ + "/Vorl/Settings/settings"));
    JackTestServer::UseAbsentServer();
    setenv("VORL_AUDIO_API", "JACK", 1);
    setenv("VORL_AUDIO_DEVICE", server->Name().c_str(), 1);
    RunningApp run;
    unsetenv("VORL_AUDIO_API");
    unsetenv("VORL_AUDIO_DEVICE");
    EXPECT_TRUE(
        Contains(TakeBoxes(), "Could not set 'JACK' audio device '" + server->Name() + "'\n"));
    EXPECT_TRUE(run.Object()->Audio()->IsOpen());
    EXPECT_STREQ(run.Object()->HostApi().String(), "ALSA Shared Mode");
}
