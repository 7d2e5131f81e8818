// The MIDI input port of the program's JACK client, against a real JACK server with the
// dummy backend: a MIDI client of the test sends messages at frames of the server's clock
// into the port, and a second client records what the program's outputs play. Where the
// program played a block late, a render reference on the same server tells whether the
// machine held its neighbours back too.

#include "app/JackMIDIInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/ASIOHost.h"
#include "app/AudioDeviceManager.h"
#include "app/MIDIDeviceManager.h"
#include "app/OrvexApp.h"
#include "engine/sound/SoundManager.h"
#include "platform/DebugOutput.h"
#include "platform/MessageBox.h"
#include "tests/app/JackRecorder.h"
#include "tests/app/JackRenderReference.h"
#include "tests/app/JackRunHealth.h"
#include "tests/app/RunningApp.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/AlsaTestConfig.h"
#include "tests/support/JackMidiSender.h"
#include "tests/support/JackTestServer.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WaitUntil.h"

VORL_COUNT_GLOBAL_ALLOCATIONS();

namespace {

constexpr auto kPatience = std::chrono::seconds(30);
constexpr uint32_t kNoteOnA4 = 0x90 | (69 << 8) | (100 << 16);
constexpr uint32_t kNoteOffA4 = 0x80 | (69 << 8);

std::string MidiPortName() {
    char name[kASIOPortNameLength] = {};
    return ASIOHostCommand(kASIOMidiPortName, 0, name) == 0 ? std::string(name) : std::string();
}

std::vector<std::string> InputNames(MIDIDeviceManager* midi) {
    TObjectList<MIDIDevice*> devices(true);
    midi->ListInputs(devices);
    std::vector<std::string> names;
    for (int32_t i = 0; i < devices.CountItems(); ++i) {
        names.push_back(devices.ItemAt(i)->name.String());
    }
    return names;
}

class JackMIDIInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        AlsaTestConfig::Install();
        server_ = JackTestServer::Use();
        if (!server_) GTEST_SKIP() << "no JACK server could be started";
        setenv("VORL_DOCUMENTS_DIR", folder_.Path().c_str(), 1);
        for (const char* name : {"VORL_START_SAFE", "VORL_START_NO_AUDIO", "VORL_MIDI_INPUT",
                                 "VORL_AUDIO_API", "VORL_AUDIO_DEVICE"}) {
            unsetenv(name);
        }
        previous_ =
            platform::SetMessageBoxSink([this](const std::string& title, const std::string& text) {
                std::lock_guard<std::mutex> hold(lock_);
                boxes_.push_back(title + ": " + text);
            });
    }
    void TearDown() override {
        if (!server_) return;
        platform::SetMessageBoxSink(previous_);
        unsetenv("VORL_MIDI_INPUT");
    }

    const JackTestServer* server_ = nullptr;
    TestFolder folder_;
    std::mutex lock_;
    std::vector<std::string> boxes_;
    platform::MessageBoxSink previous_;
};

// Messages the input delivered, with the thread's allocations around each receive on the
// server's thread.
struct Delivered {
    std::mutex lock;
    std::vector<uint32_t> words;
    std::vector<uint64_t> times;
    // Taken for sounded: each message is followed with what the sound function answered.
    static bool Sound(void*, uint32_t, uint64_t) { return true; }
    static void Follow(void* context, uint32_t word, uint64_t time, bool sounded) {
        auto* self = static_cast<Delivered*>(context);
        std::lock_guard<std::mutex> hold(self->lock);
        self->words.push_back(word);
        self->times.push_back(time);
        self->sounded += sounded ? 1 : 0;
    }
    int sounded = 0;
    size_t Count() {
        std::lock_guard<std::mutex> hold(lock);
        return words.size();
    }
};

std::atomic<int64_t> gReceiveAllocations{0};
std::atomic<int> gReceived{0};

void CountingReceive(void* input, const uint8_t* bytes, size_t size, int frame) {
    const int64_t before = ThreadAllocationCount();
    JackMIDIInput::Receive(input, bytes, size, frame);
    gReceiveAllocations.fetch_add(ThreadAllocationCount() - before);
    gReceived.fetch_add(1);
}

}  // namespace

TEST(JackMIDIInputPacking, ChannelMessagesArePackedAndTheRestRefused) {
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t word;
    } cases[] = {
        {"note on", {0x93, 60, 100}, 0x643C93},
        {"note off", {0x80, 60, 0}, 0x003C80},
        {"controller", {0xB1, 7, 127}, 0x7F07B1},
        {"program change has one data byte", {0xC2, 5}, 0x0005C2},
        {"channel pressure has one data byte", {0xD0, 90}, 0x005AD0},
        {"pitch bend", {0xE0, 0, 64}, 0x4000E0},
        {"a message cut short", {0x90, 60}, 0},
        {"running status (no status byte)", {60, 100}, 0},
        {"a data byte with its top bit", {0x90, 0x80, 1}, 0},
        {"clock", {0xF8}, 0},
        {"system exclusive", {0xF0, 1, 2, 0xF7}, 0},
        {"nothing", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(JackMIDIInput::PackEvent(c.bytes.data(), c.bytes.size()), c.word);
    }
}

TEST_F(JackMIDIInputTest, ThePortIsThereWhileTheOutputIsJackAndGoneWithIt) {
    JackMidiSender sender;
    ASSERT_TRUE(sender.IsOpen());
    MIDIDeviceManager* midi = MIDIDeviceManager::Instance();
    {
        AudioDeviceManager m;
        ASSERT_EQ(m.InitASIO(nullptr), 1);
        EXPECT_EQ(MidiPortName(), "");
        EXPECT_EQ(midi->OpenInput(JackMIDIInput::kName), -1) << "no port without the output";
        ASSERT_EQ(m.SelectDevice("JACK", "", 0, 0, 0, true), 0);
        const std::string port = MidiPortName();
        EXPECT_EQ(port.substr(port.find(':')), ":midi_in");
        EXPECT_TRUE(sender.PortExists(port));
        // After the sequencer's inputs.
        const std::vector<std::string> names = InputNames(midi);
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names.back(), JackMIDIInput::kName);
        EXPECT_EQ(midi->OpenInput(JackMIDIInput::kName), 0);
        EXPECT_TRUE(midi->IsInputOpen());
        EXPECT_EQ(midi->OpenInput(JackMIDIInput::kName), 0) << "chosen again, it stays open";

        ASSERT_EQ(m.SelectDevice("Audio Disabled", "", 0, 0, 0, true), 0);
        EXPECT_FALSE(sender.PortExists(port));
        EXPECT_EQ(MidiPortName(), "");
        for (const std::string& name : InputNames(midi)) EXPECT_NE(name, JackMIDIInput::kName);
        // The choice stays while the output is elsewhere.
        EXPECT_TRUE(midi->IsInputOpen());
        EXPECT_EQ(midi->OpenInput("None"), 0);
        EXPECT_FALSE(midi->IsInputOpen());
    }
    delete midi;
}

TEST_F(JackMIDIInputTest, MessagesKeepTheirFramesAndTheServersThreadAllocatesNothing) {
    JackMidiSender sender;
    ASSERT_TRUE(sender.IsOpen());
    AudioDeviceManager m;
    ASSERT_EQ(m.InitASIO(nullptr), 1);
    ASSERT_EQ(m.SelectDevice("JACK", "", 0, 0, 0, true), 0);
    ASSERT_EQ(m.Start(), 0);
    ASSERT_TRUE(sender.ConnectTo(MidiPortName()));
    // A run in which the server had an xrun or the sender missed a cycle may lose or repeat
    // a message on JACK's side (on a loaded machine, under a sanitizer): it is played again.
    constexpr int kAttempts = 4;
    constexpr uint32_t kMessages = 60;
    std::unique_ptr<Delivered> delivered;
    int late = 0;  // before the counted run
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        delivered = std::make_unique<Delivered>();
        gReceiveAllocations.store(0);
        gReceived.store(0);
        JackMIDIInput input;
        ASSERT_EQ(input.Start(Delivered::Sound, Delivered::Follow, delivered.get()), 0);
        ASSERT_TRUE(input.IsRunning());
        // The same receive, counted on the server's thread.
        ASIOHostCommand(kASIOMidiSink, reinterpret_cast<intptr_t>(&CountingReceive), &input);
        const int disturbed = sender.Disturbances();
        late = sender.Late();
        // Several to a cycle, at offsets that are no multiple of the cycle, over many cycles.
        const uint32_t start = sender.Now() + 4800;
        for (uint32_t i = 0; i < kMessages; ++i) {
            sender.SendAt(start + i * 97 + (i % 7) * 13, 0xB0 | (7 << 8) | ((i % 128) << 16));
        }
        // What a cycle sends reaches the input in that cycle, unless JACK lost it.
        const bool received = WaitUntil(
            [&] {
                return gReceived.load() >= static_cast<int>(kMessages) ||
                       sender.Disturbances() != disturbed;
            },
            kPatience);
        ASSERT_TRUE(received) << gReceived.load() << " received";
        ASSERT_TRUE(
            WaitUntil([&] { return delivered->Count() >= static_cast<size_t>(gReceived.load()); },
                      kPatience));
        // A cycle the sender missed after its last message is known once it runs again.
        const uint64_t cycles = sender.Cycles();
        ASSERT_TRUE(WaitUntil([&] { return sender.Cycles() >= cycles + 2; }, kPatience));
        input.Stop();
        EXPECT_FALSE(input.IsRunning());
        if (sender.Disturbances() == disturbed) break;
        std::printf("run %d not counted: the server had an xrun or the sender missed a cycle\n",
                    attempt + 1);
        ASSERT_LT(attempt + 1, kAttempts) << "no run without an xrun or a missed cycle";
        // What the sender still holds goes out before the next run's input listens.
        ASSERT_TRUE(WaitUntil([&] { return sender.AllSent(); }, kPatience));
        const uint64_t sent = sender.Cycles();
        ASSERT_TRUE(WaitUntil([&] { return sender.Cycles() >= sent + 2; }, kPatience));
    }
    m.Stop();
    EXPECT_EQ(sender.Late(), late);
    EXPECT_EQ(gReceiveAllocations.load(), 0);
    EXPECT_EQ(gReceived.load(), static_cast<int>(kMessages));
    std::lock_guard<std::mutex> hold(delivered->lock);
    ASSERT_EQ(delivered->words.size(), size_t{kMessages});
    EXPECT_EQ(delivered->sounded, static_cast<int>(kMessages));
    for (size_t i = 0; i < delivered->words.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(delivered->words[i], 0xB0u | (7u << 8) | ((i % 128) << 16));
        // The stream moves as the server's clock does: the spacing is the frames'.
        EXPECT_EQ(delivered->times[i] - delivered->times[0], uint64_t{97} * i + (i % 7) * 13);
    }
}

TEST_F(JackMIDIInputTest, NotesSoundAndStopAtTheirFramesAndTheChoiceIsKept) {
    JackMidiSender sender;
    ASSERT_TRUE(sender.IsOpen());
    Recorder recorder;
    ASSERT_TRUE(recorder.IsOpen());
    JackRenderReference reference;
    ASSERT_TRUE(reference.IsOpen());
    std::mutex outputLock;
    std::string output;
    platform::DebugOutputSink previous = platform::SetDebugOutputSink([&](const std::string& text) {
        std::lock_guard<std::mutex> hold(outputLock);
        output += text;
    });
    // Long enough to hear a note and its release, and the second note after silence.
    constexpr uint32_t kHeld = 9000 + 37;
    constexpr uint32_t kAgain = 48000 + 77;
    std::vector<float> left;
    uint32_t first = 0;
    uint32_t on = 0;
    RunHealth health;
    {
        RunningApp run([](PMessage& settings) {
            settings.AddString("hostapi", "JACK");
            settings.AddString("midiin", JackMIDIInput::kName);
        });
        ASSERT_NE(run.Object(), nullptr);
        EXPECT_STREQ(run.Object()->HostApi().String(), "JACK");
        ASSERT_TRUE(MIDIDeviceManager::Instance()->IsInputOpen());
        // Echoes would fill the silence between the notes.
        run.Engine()->stereoDelayAmount.store(0.0f);
        // A render held by a busy machine (or a sanitizer) for less than 40 ms costs
        // nothing: a cut in the recording would move where a note is heard to fall.
        run.Object()->Audio()->SetRenderCushion(2048);
        ASSERT_TRUE(recorder.Listen());
        ASSERT_TRUE(sender.ConnectTo(MidiPortName()));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const RunCounts counts(run.Object()->Audio()->GetFIFO(), recorder, sender, reference);
        on = sender.Now() + 12000;
        sender.SendAt(on, kNoteOnA4);
        sender.SendAt(on + kHeld, kNoteOffA4);
        sender.SendAt(on + kAgain, kNoteOnA4);
        sender.SendAt(on + kAgain + kHeld, kNoteOffA4);
        first = recorder.FirstFrame();
        const size_t needed = static_cast<size_t>(on - first) + kAgain + kHeld + 48000;
        ASSERT_TRUE(WaitUntil([&] { return recorder.Count() >= needed; }, kPatience));
        counts.AddTo(&health);
        std::vector<double> levels, right;
        recorder.Levels(&levels, &right);
        // Back from the recorder's 16-bit scale; silence stays exact zeros.
        for (double level : levels) left.push_back(static_cast<float>(level / 32768.0));
        run.Quit();
        EXPECT_STREQ(run.Settings().GetString("midiin"), JackMIDIInput::kName);
    }
    platform::SetDebugOutputSink(previous);
    EXPECT_NE(output.find("  'JACK MIDI' (open)"), std::string::npos) << output;

    // The frames are the program's to judge where it played none late, the recorder
    // missed no cycle and the sender sent every message at its frame. A block played late
    // (by more than the cushion) moves the notes rendered after it: that is the program's
    // fault unless the test's own clients on the server missed cycles in the same run.
    EXPECT_FALSE(health.lateFrames != 0 && health.MachineKeptUp())
        << "the program played " << health.lateFrames << " frames late while its neighbours "
        << "kept up (" << health.busyReads << " reads found the FIFO taken)";
    if (health.lateFrames != 0 || health.gaps != 0 || health.sentLate != 0) {
        std::printf(
            "frames not judged: the program played %lld frames late (%d recorder gaps, %d "
            "sender xruns or missed cycles, %d messages sent late, %d late blocks of the "
            "render reference)\n",
            static_cast<long long>(health.lateFrames), health.gaps, health.referenceMissed,
            health.sentLate, health.renderReferenceLate);
        return;
    }

    // Silence is exact zeros; each note's first frame after silence is where it starts.
    const auto soundFrom = [&](size_t from) {
        for (size_t i = from; i < left.size(); ++i) {
            if (left[i] != 0.0f) return i;
        }
        return left.size();
    };
    const auto silenceFrom = [&](size_t from) {
        for (size_t i = from; i + 1000 < left.size(); ++i) {
            bool quiet = true;
            for (size_t k = i; k < i + 1000 && quiet; ++k) quiet = left[k] == 0.0f;
            if (quiet) return i;
        }
        return left.size();
    };
    const size_t sent = on - first;
    const size_t onset = soundFrom(sent);
    ASSERT_LT(onset, left.size());
    EXPECT_LT(onset - sent, 4800u) << "within 100 ms";
    const size_t stop = silenceFrom(onset);
    const size_t again = soundFrom(stop);
    ASSERT_LT(again, left.size());
    // A note keeps its frame: the second starts exactly as far after the first as it was sent.
    EXPECT_EQ(again - onset, kAgain);
    // Each sounds at its level up to its note-off and falls in its release after it, which
    // starts in the sub-block of the note-off: the level (the loudest sample of a window
    // longer than a period) falls below a tenth of the held level as long after the note's
    // start for both notes.
    const auto loudest = [&](size_t from, size_t frames) {
        double level = 0.0;
        for (size_t i = from; i < from + frames && i < left.size(); ++i)
            level = std::max(level, std::fabs(static_cast<double>(left[i])));
        return level;
    };
    const auto falls = [&](size_t start) {
        const double held = loudest(start + kHeld - 2000, 2000);
        for (size_t i = start + kHeld - 2000; i < left.size(); i += 8) {
            if (loudest(i, 128) < 0.1 * held) return i - start;
        }
        return left.size();
    };
    const size_t fall = falls(onset);
    EXPECT_GE(fall, kHeld);
    EXPECT_LT(fall, kHeld + 24000u);
    EXPECT_LE(std::abs(static_cast<int64_t>(fall) - static_cast<int64_t>(falls(again))),
              2 * SoundManager::kDefaultSubBlockSize);
    EXPECT_GT(loudest(onset + kHeld - 256, 256), 0.01) << "still sounding up to the note-off";
}
