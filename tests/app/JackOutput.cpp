// The JACK output through the device manager, against a real JACK server with the dummy
// backend: what reaches the server's playback ports is recorded by a second client of
// the test, connected to the same ports of ours.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/ASIOHost.h"
#include "app/AudioDeviceManager.h"
#include "platform/JackClient.h"
#include "platform/MessageBox.h"
#include "tests/app/JackRecorder.h"
#include "tests/app/JackRenderReference.h"
#include "tests/app/NumberedAudio.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/AlsaTestConfig.h"
#include "tests/support/BusyCores.h"
#include "tests/support/JackTestServer.h"
#include "tests/support/OpenWhenLetIn.h"
#include "tests/support/WaitUntil.h"

VORL_COUNT_GLOBAL_ALLOCATIONS();

namespace {

constexpr int kServerRate = 48000;
constexpr int kServerFrames = 256;

constexpr auto kPatience = std::chrono::seconds(30);

// Both ports are heard from the same cycle on before anything but silence plays. A
// connection holds from the server's next cycle on: two whole cycles recorded after both
// were made, both ports are heard.
bool ListenToBothPorts(Recorder& recorder) {
    if (!recorder.Listen()) return false;
    const size_t listening = recorder.Count();
    return WaitUntil(
        [&] {
            return recorder.Count() >=
                   listening + 3 * static_cast<size_t>(std::max(recorder.LastCycleFrames(), 1));
        },
        kPatience);
}

class JackOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        AlsaTestConfig::Install();
        server_ = JackTestServer::Use();
        if (!server_) GTEST_SKIP() << "no JACK server could be started";
        previous_ =
            platform::SetMessageBoxSink([this](const std::string& title, const std::string& text) {
                messages_.push_back(title + ": " + text);
            });
    }
    void TearDown() override {
        if (server_) platform::SetMessageBoxSink(previous_);
    }

    static std::pair<std::string, std::string> Selection(const AudioDeviceManager& m) {
        PString api;
        PString device;
        m.GetCurrentSelection(api, device);
        return {api.String(), device.String()};
    }

    // What one run of PlayAndCount heard.
    struct Played {
        int in_order = 0;  // frames of the stream at full level, in order
        // Frames that did not play, beyond those the output played as silence because
        // their block came late (and the fades beside them): 0 unless frames went missing.
        int64_t unexplained = 0;
    };

    // Renders numbered frames into the open output until the recorder has heard `frames`
    // frames of the stream, then stops. The numbering goes on from the last run: frames of
    // that run may still wait in the FIFO. Nothing here depends on how much processor the
    // machine gives: the render thread may come late as often as it likes, as long as
    // every frame that did not play is one the output counted as late.
    Played Play(AudioDeviceManager& m, Recorder& recorder, size_t frames) {
        EXPECT_TRUE(ListenToBothPorts(recorder));
        RenderProbe& probe = probe_;
        probe.manager = &m;
        // As on a machine busy with other work.
        BusyCores load;
        EXPECT_EQ(m.StartRenderThread(NumberedRenderLoop, &probe), 0);
        EXPECT_EQ(m.Start(), 0);
        const size_t sounding = recorder.Sounding();
        EXPECT_TRUE(WaitUntil([&] { return recorder.Sounding() > sounding; }, kPatience));
        // The frames judged are those recorded between two marks, and the late frames
        // those the FIFO counted between them: a block missed while the output started (or
        // stopped) is silence outside what is judged, and must not excuse one inside it.
        // Each count is read before the recorder's mark at the start and after it at the
        // end, so a late cycle at either mark is counted, never a recorded one left out.
        const int64_t late = m.GetFIFO().CountLateFrames();
        const size_t first = recorder.Count();
        EXPECT_TRUE(WaitUntil([&] { return recorder.Sounding() >= sounding + frames; }, kPatience));
        const size_t last = recorder.Count();
        const int64_t late_frames = m.GetFIFO().CountLateFrames() - late;
        m.Stop();
        m.StopRenderThread();
        std::vector<double> left;
        std::vector<double> right;
        recorder.Levels(&left, &right);
        for (std::vector<double>* levels : {&left, &right}) {
            levels->resize(std::min(last, levels->size()));
            levels->erase(levels->begin(),
                          levels->begin() + static_cast<long>(std::min(first, levels->size())));
        }
        Played played;
        played.in_order = CountFramesInOrder(left, right);
        played.unexplained = UnexplainedSilence(left, late_frames, m.GetJoinFade());
        return played;
    }

    // Play, and every frame that did not play was late: returns the frames in order.
    int PlayAndCount(AudioDeviceManager& m, Recorder& recorder, size_t frames) {
        const Played played = Play(m, recorder, frames);
        EXPECT_LE(played.unexplained, 0) << "frames missing that did not come late";
        return played.in_order;
    }

    const JackTestServer* server_ = nullptr;
    RenderProbe probe_;
    std::vector<std::string> messages_;
    platform::MessageBoxSink previous_;
};

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

TEST_F(JackOutputTest, ServerIsListedFirstAndPlaysAtItsRateAndBlockSize) {
    AudioDeviceManager m;
    ASSERT_EQ(m.InitASIO(nullptr), 1);
    ASSERT_EQ(m.GetApiCount(), 4);
    EXPECT_STREQ(m.GetApiName(0), "JACK");
    ASSERT_EQ(m.GetDeviceCount(0), 1);
    EXPECT_EQ(std::string(m.GetDeviceName(0, 0)), server_->Name());
    EXPECT_EQ(m.GetDeviceName(0, 1), nullptr);

    ASSERT_EQ(m.SelectDevice("JACK", "", 44100, 10, 0, false), 0);
    EXPECT_TRUE(m.IsOpen());
    EXPECT_EQ(m.GetApiCode(), kAudioApiASIO);
    EXPECT_EQ(Selection(m), std::make_pair(std::string("JACK"), server_->Name()));
    // The server's rate and cycle, whatever was asked for.
    EXPECT_EQ(m.GetSampleRate(), kServerRate);
    EXPECT_EQ(m.GetBlockSize(), kServerFrames);

    Recorder recorder;
    ASSERT_TRUE(recorder.IsOpen());
    EXPECT_GT(PlayAndCount(m, recorder, 4 * kServerRate / 10), 0);
    EXPECT_EQ(recorder.LastCycleFrames(), kServerFrames);
    EXPECT_TRUE(messages_.empty());
}

// The bound of every run above holds only for an output that plays all it should: a rig
// whose blocks are lost on their way (every fourth one written as silence) fails it on
// any machine, busy or not.
TEST_F(JackOutputTest, ARigThatLosesBlocksFailsTheRunsBound) {
    AudioDeviceManager m;
    ASSERT_EQ(m.InitASIO(nullptr), 1);
    ASSERT_EQ(m.SelectDevice("JACK", "", 0, 0, 0, false), 0);
    Recorder recorder;
    ASSERT_TRUE(recorder.IsOpen());
    probe_.silence_every = 4;
    const Played played = Play(m, recorder, kServerRate / 4);
    EXPECT_GT(played.unexplained, 0);
    // Numbered on as if played: what is heard is still in order.
    EXPECT_GT(played.in_order, 0);
}

TEST_F(JackOutputTest, PlaysAgainAfterStopAndReopen) {
    AudioDeviceManager m;
    ASSERT_EQ(m.InitASIO(nullptr), 1);
    Recorder recorder;
    ASSERT_TRUE(recorder.IsOpen());
    // The name stored by the Windows build selects the same output.
    for (const char* api : {"JACK", "ASIO"}) {
        ASSERT_EQ(m.SelectDevice(api, server_->Name().c_str(), 0, 0, 0, false), 0) << api;
        EXPECT_EQ(Selection(m).first, "JACK");
        EXPECT_GT(PlayAndCount(m, recorder, kServerRate / 4), 0) << api;
    }
    // Audio off and on again.
    ASSERT_EQ(m.SelectDevice("None", "", 0, 0, 0, false), 0);
    EXPECT_TRUE(recorder.Feeding("system:playback_1").empty());
    ASSERT_EQ(m.SelectDevice("JACK", "", 0, 0, 0, true), 0);
    EXPECT_EQ(recorder.Feeding("system:playback_1").size(), 1u);
}

TEST_F(JackOutputTest, ChannelPairConnectsThePhysicalPortsOrIsRefused) {
    struct Case {
        int pair;
        int result;
        const char* left;  // physical port fed by our first output, null when refused
        const char* right;
    };
    // The dummy server has four playback ports: pairs past the last one play there.
    const Case cases[] = {
        {0, 0, "system:playback_1", "system:playback_2"},
        {1, 0, "system:playback_3", "system:playback_4"},
        {5, 0, "system:playback_3", "system:playback_4"},
        {15, 0, "system:playback_3", "system:playback_4"},
        {16, -1, nullptr, nullptr},
        {40, -1, nullptr, nullptr},
        {-1, -1, nullptr, nullptr},
    };
    Recorder recorder;
    ASSERT_TRUE(recorder.IsOpen());
    for (const Case& c : cases) {
        AudioDeviceManager m;
        ASSERT_EQ(m.InitASIO(nullptr), 1);
        ASSERT_EQ(m.SelectDevice("ALSA Shared Mode", "vorltest", 0, 0, 0, false), 0);
        EXPECT_EQ(m.SelectDevice("JACK", "", 0, 0, c.pair, true), c.result) << c.pair;
        if (!c.left) {
            // Refused before anything was stopped: the output in use stays.
            EXPECT_EQ(Selection(m).first, "ALSA Shared Mode") << c.pair;
            EXPECT_TRUE(m.IsOpen());
            continue;
        }
        std::vector<std::string> left = recorder.Feeding(c.left);
        std::vector<std::string> right = recorder.Feeding(c.right);
        ASSERT_EQ(left.size(), 1u) << c.pair;
        ASSERT_EQ(right.size(), 1u) << c.pair;
        EXPECT_TRUE(EndsWith(left[0], ":out_1")) << left[0];
        EXPECT_TRUE(EndsWith(right[0], ":out_2")) << right[0];
        // A new rate or buffer request restarts the client on the same pair.
        m.ReconfigureASIO(48000, 10);
        EXPECT_TRUE(m.IsOpen()) << c.pair;
        EXPECT_EQ(recorder.Feeding(c.left).size(), 1u) << c.pair << " after a reconfiguration";
        EXPECT_EQ(recorder.Feeding(c.right).size(), 1u) << c.pair << " after a reconfiguration";
    }
    EXPECT_TRUE(messages_.empty());
}

TEST_F(JackOutputTest, BlockSizeIsTheServerCycleEvenOutsideTheUsualRange) {
    Recorder recorder;
    ASSERT_TRUE(recorder.IsOpen());
    struct Restore {
        Recorder& r;
        ~Restore() { r.Client().RequestBufferFrames(kServerFrames); }
    } restore{recorder};
    // 16 frames lies below what a driver was trusted with: the block is still 16 frames.
    ASSERT_EQ(recorder.Client().RequestBufferFrames(16), platform::kJackOk);
    ASSERT_TRUE(WaitUntil([&] { return recorder.Client().BufferFrames() == 16; }, kPatience));
    AudioDeviceManager m;
    // Blocks asked for at 16 frames are rendered at the new size: the FIFO runs over and
    // discards. Here those are plain cuts, so that every frame heard is one of the
    // stream's (a crossfade across the numbering's wrap would blend 16000 into 1).
    m.SetJoinFade(0);
    ASSERT_EQ(m.InitASIO(nullptr), 1);
    ASSERT_EQ(m.SelectDevice("JACK", "", 0, 0, 0, false), 0);
    EXPECT_EQ(m.GetBlockSize(), 16);
    EXPECT_GT(PlayAndCount(m, recorder, kServerRate / 4), 0);
    EXPECT_EQ(recorder.LastCycleFrames(), 16);

    // The server changes its cycle while we play, on a busy machine: the blocks follow.
    BusyCores load;
    probe_.manager = &m;
    ASSERT_EQ(m.StartRenderThread(NumberedRenderLoop, &probe_), 0);
    ASSERT_EQ(m.Start(), 0);
    ASSERT_EQ(recorder.Client().RequestBufferFrames(1024), platform::kJackOk);
    EXPECT_TRUE(WaitUntil([&] { return m.GetBlockSize() == 1024; }, kPatience));
    // Until the recorder heard that many frames of the stream at the new size, however
    // late the busy machine makes the render thread. With no fades, each of them is a
    // frame of the stream at full level, in order, and every frame missing in between was
    // late. (The late count is read first, and checked from a cycle past the recorder's
    // place: a cycle of ours may be counted before the count is read and heard after the
    // place is.)
    const int64_t late = m.GetFIFO().CountLateFrames();
    const size_t heard = recorder.Count();
    const size_t sounding = recorder.Sounding();
    constexpr size_t kHeard = kServerRate / 4;
    EXPECT_TRUE(WaitUntil([&] { return recorder.Sounding() >= sounding + kHeard; }, kPatience));
    m.Stop();
    m.StopRenderThread();
    std::vector<double> left;
    std::vector<double> right;
    recorder.Levels(&left, &right);
    left.erase(left.begin(), left.begin() + static_cast<long>(std::min(heard, left.size())));
    right.erase(right.begin(), right.begin() + static_cast<long>(std::min(heard, right.size())));
    EXPECT_GE(CountFramesInOrder(left, right), static_cast<int>(kHeard));
    const std::vector<double> after(left.begin() + std::min<long>(1024, std::ssize(left)),
                                    left.end());
    EXPECT_LE(UnexplainedSilence(after, m.GetFIFO().CountLateFrames() - late, 0), 0)
        << "frames missing that did not come late";
    EXPECT_EQ(recorder.LastCycleFrames(), 1024);
}

TEST_F(JackOutputTest, HostCommandsAnswerAsDocumented) {
    ASIOHostCommand(kASIOInit, 0, nullptr);
    ASSERT_EQ(ASIOHostCommand(kASIODriverCount, 0, nullptr), 1);
    char name[kASIODriverNameLength] = {};
    EXPECT_EQ(ASIOHostCommand(kASIODriverName, 5, name), -1);
    EXPECT_STREQ(name, "Out Of Range");
    EXPECT_EQ(ASIOHostCommand(kASIODriverName, 0, name), 0);
    EXPECT_EQ(server_->Name(), name);

    // Before a load: no channels, no control panel, sizes as set.
    int inputs = -1;
    int outputs = -1;
    EXPECT_EQ(ASIOHostCommand(kASIOChannelCounts, reinterpret_cast<intptr_t>(&inputs), &outputs),
              -1);
    EXPECT_EQ(inputs, 0);
    EXPECT_EQ(outputs, 0);
    char channel[kASIOChannelNameLength] = "x";
    ASIOHostCommand(kASIOOutputChannelName, 0, channel);
    EXPECT_STREQ(channel, "");
    EXPECT_EQ(ASIOHostCommand(kASIOBufferSize, 256, nullptr), 0);
    EXPECT_EQ(ASIOHostCommand(kASIOBufferSize, 0, reinterpret_cast<void*>(kASIOSizeCurrent)), 256);
    EXPECT_EQ(ASIOHostCommand(kASIOBufferSize, 0, reinterpret_cast<void*>(7)), 0);
    ASIOHostCommand(kASIOControlPanel, 0, nullptr);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "JACK Control Panel: Driver is not active");

    // Loaded: the server's ports, rate and size; the panel says there is none.
    ASIOHostCommand(kASIOChannelMasks, 0, reinterpret_cast<void*>(uintptr_t{3}));
    ASIOHostCommand(kASIOBufferSize, 4096, nullptr);
    ASIOHostCommand(kASIOSampleRate, 22050, nullptr);
    ASSERT_EQ(ASIOHostCommand(kASIOLoad, 0, nullptr), 0);
    EXPECT_EQ(ASIOHostCommand(kASIOChannelCounts, reinterpret_cast<intptr_t>(&inputs), &outputs),
              0);
    EXPECT_EQ(inputs, 2);
    EXPECT_EQ(outputs, 4);
    ASIOHostCommand(kASIOOutputChannelName, 3, channel);
    EXPECT_STREQ(channel, "system:playback_4");
    ASIOHostCommand(kASIOOutputChannelName, 9, channel);
    EXPECT_STREQ(channel, "system:playback_4");
    ASIOHostCommand(kASIOInputChannelName, 1, channel);
    EXPECT_STREQ(channel, "system:capture_2");
    EXPECT_EQ(ASIOHostCommand(kASIOBufferSize, 0, reinterpret_cast<void*>(kASIOSizeCurrent)),
              kServerFrames);
    ASIOHostCommand(kASIOSampleRate, 44100, nullptr);
    float rate = 0.0f;
    ASIOHostCommand(kASIOSampleRate, 0, &rate);
    EXPECT_EQ(rate, static_cast<float>(kServerRate));
    ASIOHostCommand(kASIOControlPanel, 0, nullptr);
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_NE(messages_[1].find("no control panel"), std::string::npos) << messages_[1];
    EXPECT_EQ(ASIOHostCommand(kASIOUnload, 0, nullptr), 0);
    EXPECT_EQ(ASIOHostCommand(kASIOChannelCounts, reinterpret_cast<intptr_t>(&inputs), &outputs),
              -1);
    // An index past the list loads nothing.
    EXPECT_EQ(ASIOHostCommand(kASIOLoad, 1, nullptr), -1);
    ASIOHostCommand(kASIOExit, 0, nullptr);
    EXPECT_EQ(ASIOHostCommand(kASIODriverCount, 0, nullptr), 0);
}

TEST_F(JackOutputTest, MissingServerFallsBackAndLaterSelectionsFail) {
    struct ServerBack {
        std::string name;
        ~ServerBack() { setenv("JACK_DEFAULT_SERVER", name.c_str(), 1); }
    } back{server_->Name()};
    {
        // The server is listed, then gone before the output opens.
        AudioDeviceManager m;
        ASSERT_EQ(m.InitASIO(nullptr), 1);
        JackTestServer::UseAbsentServer();
        EXPECT_EQ(m.SelectDevice("JACK", "", 0, 0, 0, false), -1);
        // Why, in JACK's words.
        const std::string why = m.SelectionFailure().String();
        EXPECT_NE(why.find("Unable to connect to the JACK server"), std::string::npos) << why;
        // The first selection of a manager falls back to the first output that opens.
        EXPECT_TRUE(m.IsOpen());
        EXPECT_EQ(Selection(m).first, "ALSA Shared Mode");
    }
    {
        AudioDeviceManager m;
        EXPECT_EQ(m.InitASIO(nullptr), 0);
        // No server is no refusal: nothing to say when JACK is not asked for.
        EXPECT_TRUE(m.JackRefusal().IsEmpty());
        ASSERT_EQ(m.GetApiCount(), 3);
        EXPECT_STREQ(m.GetApiName(0), "ALSA Shared Mode");
        EXPECT_EQ(m.SelectDevice("JACK", "", 0, 0, 0, false), -1);
        const std::string why = m.SelectionFailure().String();
        EXPECT_NE(why.find("no JACK server 'vorl-absent-"), std::string::npos) << why;
        EXPECT_EQ(Selection(m).first, "ALSA Shared Mode");
        // Not the first selection: nothing changes.
        EXPECT_EQ(m.SelectDevice("JACK", "", 0, 0, 0, true), -1);
        EXPECT_EQ(Selection(m).first, "ALSA Shared Mode");
        EXPECT_TRUE(m.IsOpen());
    }
    // A missing server is not a message of its own: the application reports the failure.
    EXPECT_TRUE(messages_.empty());
}

TEST_F(JackOutputTest, ReconfiguringKeepsTheServerRateAndCycle) {
    AudioDeviceManager m;
    ASSERT_EQ(m.InitASIO(nullptr), 1);
    ASSERT_EQ(m.SelectDevice("JACK", "", 0, 0, 1, true), 0);
    // What the settings ask for cannot change the server: its rate and cycle stay, and
    // the chosen pair of outputs goes on playing (the settings still show it).
    EXPECT_EQ(m.ReconfigureASIO(44100, 10), 0);
    EXPECT_TRUE(m.IsOpen());
    EXPECT_EQ(m.GetSampleRate(), kServerRate);
    EXPECT_EQ(m.GetBlockSize(), kServerFrames);
    Recorder recorder;
    ASSERT_TRUE(recorder.IsOpen());
    EXPECT_EQ(recorder.Feeding("system:playback_3").size(), 1u);
    EXPECT_TRUE(recorder.Feeding("system:playback_1").empty());
    // The recorder listens to the first pair.
    ASSERT_EQ(m.SelectDevice("JACK", "", 0, 0, 0, true), 0);
    m.ReconfigureASIO(44100, 10);
    EXPECT_EQ(recorder.Feeding("system:playback_1").size(), 1u);
    EXPECT_GT(PlayAndCount(m, recorder, kServerRate / 4), 0);
    // Only an open JACK output is reconfigured.
    ASSERT_EQ(m.SelectDevice("None", "", 0, 0, 0, false), 0);
    EXPECT_EQ(m.ReconfigureASIO(44100, 10), 0);
    EXPECT_FALSE(m.IsOpen());
    EXPECT_TRUE(recorder.Feeding("system:playback_1").empty());
    m.ShowASIOControlPanel();
    EXPECT_TRUE(messages_.empty());
}

namespace {

// Cycles seen by the counting fill, and allocations their thread made between the second
// cycle and the latest (the first may set up what the thread keeps).
std::atomic<int> gCycles{0};
std::atomic<int64_t> gSecondCycleCount{0};
std::atomic<int64_t> gCycleAllocations{0};

int CountingFill(float** inputs, float** outputs, int input_count, int output_count, int frames,
                 int position) {
    const int cycle = gCycles.fetch_add(1) + 1;
    const int64_t now = ThreadAllocationCount();
    if (cycle == 2) gSecondCycleCount.store(now);
    if (cycle > 2) gCycleAllocations.store(now - gSecondCycleCount.load());
    return AudioDeviceManager::ASIOCallback(inputs, outputs, input_count, output_count, frames,
                                            position);
}

}  // namespace

TEST_F(JackOutputTest, CyclesDoNotAllocate) {
    AudioDeviceManager m;
    ASSERT_EQ(m.InitASIO(nullptr), 1);
    ASSERT_EQ(m.SelectDevice("JACK", "", 0, 0, 0, false), 0);
    // The same path with a fill in front that counts on the server's thread.
    ASIOHostCommand(kASIOInit, reinterpret_cast<intptr_t>(&CountingFill), nullptr);
    Recorder recorder;
    ASSERT_TRUE(recorder.IsOpen());
    EXPECT_GT(PlayAndCount(m, recorder, kServerRate / 2), 0);
    EXPECT_GT(gCycles.load(), 50);
    EXPECT_EQ(gCycleAllocations.load(), 0);
}

namespace {

// The real-time priority of the server's thread that runs our cycles (0 without).
std::atomic<int> gCyclePriority{-1};

int PriorityRecordingFill(float** inputs, float** outputs, int input_count, int output_count,
                          int frames, int position) {
    gCyclePriority.store(RealtimePriority());
    return AudioDeviceManager::ASIOCallback(inputs, outputs, input_count, output_count, frames,
                                            position);
}

// One run of the held render thread below: the recording's check, the frames that played
// as silence beyond those of the hold (its whole cycles, one more where it ended inside a
// cycle, and a fade at each of its edges), and the cycles the render reference on the same
// server missed meanwhile: a machine that kept a minimal client's render thread from its
// block kept the program's from it as well, and each such cycle may cost the program one.
struct HeldRun {
    StreamCheck check;
    int64_t excessSilence = 0;
    int referenceLate = 0;
    int64_t Allowed() const { return int64_t{referenceLate} * kServerFrames; }
};

void PlayHeldRenderThread(RenderProbe* probe, HeldRun* out) {
    AudioDeviceManager m;
    ASSERT_EQ(m.InitASIO(nullptr), 1);
    ASSERT_EQ(m.SelectDevice("JACK", "", 0, 0, 0, false), 0);
    ASSERT_EQ(m.GetBlockSize(), kServerFrames);
    ASIOHostCommand(kASIOInit, reinterpret_cast<intptr_t>(&PriorityRecordingFill), nullptr);
    Recorder recorder;
    ASSERT_TRUE(recorder.IsOpen());
    ASSERT_TRUE(ListenToBothPorts(recorder));
    // A server busy with a client that just left may refuse a new one for a moment.
    const std::unique_ptr<JackRenderReference> reference =
        OpenWhenLetIn<JackRenderReference>(kPatience);
    ASSERT_TRUE(reference->IsOpen());
    BusyCores load;
    probe->manager = &m;
    // A rig that loses blocks loses them once the stream is heard: one whose first blocks
    // all came late would never catch up again, and never be heard.
    const int dropEvery = probe->drop_every.exchange(0);
    const int referenceLate = reference->Late();
    ASSERT_EQ(m.StartRenderThread(NumberedRenderLoop, probe), 0);
    ASSERT_EQ(m.Start(), 0);
    // A whole block of the stream is heard before the hold: on a busy machine the render
    // thread's first blocks may all come late, and a recording without a run of the stream
    // before the hold has nothing to judge.
    const size_t sounding = recorder.Sounding();
    ASSERT_TRUE(
        WaitUntil([&] { return recorder.Sounding() > sounding + kServerFrames; }, kPatience));
    probe->drop_every.store(dropEvery);
    const size_t start = recorder.Count();
    ASSERT_TRUE(WaitUntil([&] { return recorder.Count() >= start + kServerRate / 4; }, kPatience));
    constexpr int kHeldFrames = 3 * kServerFrames;
    // The cushion plays while the render thread is held, then the silence begins.
    const int64_t hold_frames = int64_t{m.GetCushionFrames()} + kHeldFrames;
    m.DelayNextBlock(hold_frames * 1000000 / kServerRate);
    const size_t held = recorder.Count();
    EXPECT_TRUE(WaitUntil([&] { return recorder.Count() >= held + kServerRate / 4; }, kPatience));
    // Every cycle recorded up to here was due a block of the stream.
    const size_t due = recorder.Count();
    out->referenceLate = reference->Late() - referenceLate;
    m.Stop();
    m.StopRenderThread();
    std::vector<double> left;
    std::vector<double> right;
    recorder.Levels(&left, &right);
    out->check = CheckFadedJoins(left, right, m.GetJoinFade());
    ASSERT_GE(out->check.first, 0);
    const int64_t silent = static_cast<int64_t>(due) - out->check.first - out->check.played;
    out->excessSilence = silent - (hold_frames + kServerFrames + 2 * m.GetJoinFade());
}

}  // namespace

// Every core busy with threads of normal priority, and the render thread held back once
// for about three cycles beyond its cushion: the recording has that gap, faded out before
// and in after it, after which the frame that was due plays, and no frame out of order,
// repeated or cut anywhere; every other frame that was due played.
// (Real-time threads of other programs can still hold up the server's cycles now and
// then: every other gap must be whole cycles followed by the frame that was due as well.)
TEST_F(JackOutputTest, AHeldRenderThreadCostsOnlyItsSilenceOnABusyMachine) {
    HeldRun run;
    PlayHeldRenderThread(&probe_, &run);
    if (HasFatalFailure()) return;
    const StreamCheck& check = run.check;
    EXPECT_TRUE(check.faults.empty()) << Faults(check);
    EXPECT_GE(check.silences, 1);
    // Whole cycles of silence: the held one and those that passed while it slept.
    EXPECT_GE(check.longest_silence, 3 * kServerFrames - kServerFrames);
    EXPECT_EQ(check.longest_silence % kServerFrames, 0) << check.longest_silence;
    EXPECT_LE(run.excessSilence, run.Allowed())
        << check.played << " frames played; the render reference missed " << run.referenceLate
        << " cycles";
    // Rendering never outranks the cycles it renders for.
    if (gCyclePriority.load() > 0 && probe_.realtime_priority.load() > 0) {
        EXPECT_LT(probe_.realtime_priority.load(), gCyclePriority.load());
    }
}

// The bound above sees a program that loses blocks: one that renders every 16th block and
// never writes it plays that much more silence than the hold.
TEST_F(JackOutputTest, TheHeldRenderThreadsBoundSeesLostBlocks) {
    probe_.drop_every = 16;
    HeldRun run;
    PlayHeldRenderThread(&probe_, &run);
    if (HasFatalFailure()) return;
    EXPECT_GT(run.excessSilence, run.Allowed())
        << run.check.played << " frames played; the render reference missed " << run.referenceLate
        << " cycles";
}
