// The multimedia output over SDL's audio output, with SDL's "disk" driver, which writes
// what the device plays to a file: the ring of buffers, the buffer sizes it accepts and
// refuses, and the whole path through the device manager.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/AudioDeviceManager.h"
#include "app/CSoundOut.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "tests/app/NumberedAudio.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/AlsaTestConfig.h"
#include "tests/support/BusyCores.h"
#include "tests/support/JackTestServer.h"
#include "tests/support/WaitUntil.h"

VORL_COUNT_GLOBAL_ALLOCATIONS();

namespace {

namespace fs = std::filesystem;

const char* const kDiskDevice = "System audio output device";

constexpr auto kPatience = std::chrono::seconds(30);

std::atomic<int> gFillCalls{0};

void CountingFill(int16_t* buffer, int frames) {
    gFillCalls.fetch_add(1);
    std::fill(buffer, buffer + 2 * frames, int16_t{0});
}

class SdlAudioTest : public ::testing::Test {
public:
    static std::string PlayedFile() { return (folder_ / "played.raw").string(); }

    static std::vector<char> PlayedBytes() {
        std::ifstream in(PlayedFile(), std::ios::binary);
        return std::vector<char>((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
    }

protected:
    static void SetUpTestSuite() {
        folder_ = fs::path(platform::TempFolder()) / ("sdl-audio-" + std::to_string(getpid()));
        fs::create_directories(folder_);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", PlayedFile().c_str(), 1);
        JackTestServer::UseAbsentServer();
        AlsaTestConfig::Install();
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    void SetUp() override {
        previous_ =
            platform::SetMessageBoxSink([this](const std::string& title, const std::string& text) {
                messages_.push_back(title + ": " + text);
            });
    }
    void TearDown() override { platform::SetMessageBoxSink(previous_); }

    static std::pair<std::string, std::string> Selection(const AudioDeviceManager& m) {
        PString api;
        PString device;
        m.GetCurrentSelection(api, device);
        return {api.String(), device.String()};
    }

    // Frames of a numbered stream the device has played so far at full level. Reads only
    // what was written since the last call, so that a long run costs no more to follow
    // than a short one. The file starts again when a device opens: the count does too
    // once the file is shorter than what was read (frames the new file holds before that
    // point are not counted, which only makes a wait longer).
    static int64_t FramesHeard() {
        static size_t read = 0;
        static int64_t heard = 0;
        std::ifstream in(PlayedFile(), std::ios::binary | std::ios::ate);
        const auto size = static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0));
        if (size < read) {
            read = 0;
            heard = 0;
        }
        std::vector<char> bytes((size - read) / 4 * 4);
        in.seekg(static_cast<std::streamoff>(read));
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        read += static_cast<size_t>(in.gcount()) / 4 * 4;
        bytes.resize(static_cast<size_t>(in.gcount()) / 4 * 4);
        std::vector<double> left;
        std::vector<double> right;
        ReadInt16Levels(bytes, &left, &right);
        for (double level : left) {
            heard += level > 0.0 && IsFrame(level, static_cast<int>(std::floor(level))) ? 1 : 0;
        }
        return heard;
    }

    // Waits until the device has played `frames` more frames of the stream at full level
    // than it had when called, however seldom the machine lets the threads run.
    static bool WaitToHear(int64_t frames) {
        const int64_t heard = FramesHeard();
        return WaitUntil([&] { return FramesHeard() >= heard + frames; }, kPatience,
                         std::chrono::milliseconds(50));
    }

    // Frames the output played as silence because they came late: those the FIFO had no
    // block for, and those the device had no buffer for.
    static int64_t LateFrames(AudioDeviceManager& m) {
        return m.GetFIFO().CountLateFrames() + m.GetSoundOut().CountLateFrames();
    }

    // A point in a run from which on the silence heard is checked against the frames the
    // output counted late: the count then, and the first frame of the recording that was
    // surely played after it. The device writes to the file through a buffer of the C
    // library, and a buffer of its own before that, so the recording is read as ending
    // that much later than the file did.
    struct Mark {
        int64_t late = 0;
        size_t from = 0;
    };
    static constexpr int64_t kWriteLag = 8192;
    static Mark MarkNow(AudioDeviceManager& m) {
        Mark mark;
        mark.late = LateFrames(m);
        std::error_code ignored;
        const auto bytes = static_cast<int64_t>(fs::file_size(PlayedFile(), ignored));
        mark.from = static_cast<size_t>(std::max<int64_t>(bytes, 0) / 4 + kWriteLag +
                                        2 * int64_t{m.GetBlockSize()});
        return mark;
    }
    // Frames of the recording from the mark on that did not play at full level, beyond
    // those the output counted late since and the fades beside them: 0 unless frames went
    // missing.
    static int64_t UnexplainedSince(const Mark& mark, AudioDeviceManager& m,
                                    const std::vector<double>& left) {
        const std::vector<double> after(
            left.begin() + static_cast<long>(std::min(mark.from, left.size())), left.end());
        return UnexplainedSilence(after, LateFrames(m) - mark.late, m.GetJoinFade());
    }

    // What one run of Play heard.
    struct Played {
        int in_order = 0;  // frames of the stream at full level, in order
        // Frames that did not play, beyond those the output played as silence because
        // they came late (and the fades beside them): 0 unless frames went missing.
        int64_t unexplained = 0;
    };

    // Renders numbered frames into the open output until the device has played `frames`
    // frames of the stream past a mark set once the stream plays, then stops. The probe's
    // numbering goes on from the last run, as frames of that run may still wait in the
    // FIFO (the device plays them as soon as it opens). The render and buffer threads may
    // come late as often as the machine makes them: every frame past the mark that did not
    // play must be one the output counted as late.
    static Played Play(AudioDeviceManager& m, RenderProbe& probe, int64_t frames) {
        probe.manager = &m;
        probe.blocks.store(0);
        Mark mark;
        {
            // As on a machine busy with other work.
            BusyCores load;
            EXPECT_EQ(m.StartRenderThread(NumberedRenderLoop, &probe), 0);
            EXPECT_EQ(m.Start(), 0);
            EXPECT_TRUE(WaitToHear(m.GetBlockSize())) << FramesHeard() << " frames heard";
            mark = MarkNow(m);
            EXPECT_TRUE(WaitToHear(kWriteLag + 2 * int64_t{m.GetBlockSize()} + frames))
                << FramesHeard() << " frames heard";
            m.Stop();
            m.StopRenderThread();
        }
        std::vector<double> left;
        std::vector<double> right;
        ReadInt16Levels(PlayedBytes(), &left, &right);
        Played played;
        played.in_order = CountFramesInOrder(left, right);
        played.unexplained = UnexplainedSince(mark, m, left);
        return played;
    }

    // Play, and every frame that did not play was late: returns the frames in order.
    static int PlayAndCount(AudioDeviceManager& m, RenderProbe& probe, int64_t frames) {
        const Played played = Play(m, probe, frames);
        EXPECT_LE(played.unexplained, 0) << "frames missing that did not come late";
        return played.in_order;
    }

    static fs::path folder_;
    std::vector<std::string> messages_;
    platform::MessageBoxSink previous_;
};

fs::path SdlAudioTest::folder_;

}  // namespace

TEST_F(SdlAudioTest, BuffersAreSizedForTheRequestOrRefused) {
    struct Case {
        int rate;
        int latency_ms;
        int buffers;
        int result;
        int opened_rate;
        int frames;
    };
    const Case cases[] = {
        {48000, 0, 3, 0, 48000, 2560},  // 50 ms, rounded up to 256 frames
        {44100, 10, 3, 0, 44100, 512},
        {0, 0, 3, 0, 48000, 2560},        // SDL takes every rate: the first of the list
        {96000, 100, 3, 0, 96000, 9728},  // larger than a fixed slot of 6000 frames
        {96000, 100, 4, 0, 96000, 9728},
        {192000, 200, 3, -1, 0, 0},  // 38400 frames: more than a block may hold
        {500000, 10, 3, -1, 0, 0},
        {48000, 10, 1, -1, 0, 0},  // a ring needs two buffers
        {48000, 10, 5, -1, 0, 0},  // and has at most four
    };
    for (const Case& c : cases) {
        CSoundOut out(16);
        gFillCalls.store(0);
        EXPECT_EQ(out.Open("", c.rate, c.latency_ms, CountingFill, c.buffers), c.result)
            << c.rate << " Hz, " << c.latency_ms << " ms, " << c.buffers << " buffers";
        if (c.result != 0) {
            EXPECT_FALSE(out.IsOpen());
            EXPECT_STREQ(out.GetOpenedDeviceName(), "");
            continue;
        }
        EXPECT_EQ(out.GetOpenedRate(), c.opened_rate);
        EXPECT_EQ(out.GetFramesPerBuffer(), c.frames);
        EXPECT_STREQ(out.GetOpenedDeviceName(), kDiskDevice);
        // Every buffer was filled before the device started.
        EXPECT_GE(gFillCalls.load(), c.buffers);
        out.Reset();
        out.Close();
    }
}

TEST_F(SdlAudioTest, DevicesAreKnownByName) {
    ASSERT_GE(CSoundOut::GetDeviceCount(), 1);
    CSoundOut out(16);
    EXPECT_STREQ(out.GetDeviceName(0), kDiskDevice);
    EXPECT_STREQ(out.GetDeviceName(99), "(Device Error)");
    EXPECT_STREQ(out.GetDeviceName(-1), "(Device Error)");
    EXPECT_EQ(out.Open("Headphones", 48000, 10, CountingFill, 3), -1);
    EXPECT_STREQ(out.GetOpenedDeviceName(), "");
    EXPECT_FALSE(out.IsOpen());
}

TEST_F(SdlAudioTest, ManagerPlaysStopsAndReopens) {
    AudioDeviceManager m;
    m.InitASIO(nullptr);
    ASSERT_STREQ(m.GetApiName(2), "SDL Audio");
    ASSERT_GE(m.GetDeviceCount(2), 1);
    EXPECT_STREQ(m.GetDeviceName(2, 0), kDiskDevice);
    struct Case {
        const char* api;
        int rate;
        int latency_ms;
        int block;
    };
    // The name the Windows build stored selects the same output; 96000 Hz at 70 ms needs
    // buffers larger than a fixed slot.
    const Case cases[] = {{"SDL Audio", 48000, 0, 2560},
                          {"Windows MME", 44100, 20, 1024},
                          {"SDL Audio", 96000, 70, 6912}};
    RenderProbe probe;
    for (const Case& c : cases) {
        ASSERT_EQ(m.SelectDevice(c.api, "", c.rate, c.latency_ms, 0, false), 0) << c.api;
        EXPECT_TRUE(m.IsOpen());
        EXPECT_EQ(m.GetApiCode(), kAudioApiMME);
        EXPECT_EQ(Selection(m), std::make_pair(std::string("SDL Audio"), std::string(kDiskDevice)));
        EXPECT_EQ(m.GetSampleRate(), c.rate);
        EXPECT_EQ(m.GetBlockSize(), c.block);
        // Rendered blocks are played whole and in order; a buffer filled before the
        // renderer ran is silence, never a repeat. The first blocks answer callbacks
        // that came while the device settled: they are dropped, as the device played
        // silence for them, and so are blocks that come late on a busy machine, but
        // every frame heard is one of the stream, in order.
        const int64_t heard = 3 * int64_t{c.block};
        EXPECT_GE(PlayAndCount(m, probe, heard), heard) << c.api << " " << c.rate;
    }
    EXPECT_TRUE(messages_.empty());
}

TEST_F(SdlAudioTest, DeviceThatCannotOpenIsReported) {
    AudioDeviceManager m;
    ASSERT_EQ(m.SelectDevice("SDL Audio", "", 48000, 10, 0, false), 0);
    EXPECT_EQ(m.SelectDevice("SDL Audio", "Unplugged Headset", 48000, 10, 0, false), -1);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "SDL Audio Error: Failed to initialize 'Unplugged Headset'");
    EXPECT_FALSE(m.IsOpen());
    EXPECT_EQ(m.GetBlockSize(), 0);
    EXPECT_EQ(m.GetSampleRate(), 48000);
    EXPECT_EQ(m.Start(), -1);
    // And open again.
    ASSERT_EQ(m.SelectDevice("SDL Audio", kDiskDevice, 48000, 10, 0, false), 0);
    EXPECT_TRUE(m.IsOpen());
}

namespace {

// Fill calls made on the buffer thread, and the allocations that thread made between the
// first of them and the latest.
std::atomic<int> gThreadFills{0};
std::atomic<int64_t> gFirstThreadCount{0};
std::atomic<int64_t> gThreadAllocations{0};
std::thread::id gOpeningThread;

void ThreadCountingFill(int16_t* buffer, int frames) {
    std::fill(buffer, buffer + 2 * frames, int16_t{0});
    if (std::this_thread::get_id() == gOpeningThread) return;
    const int64_t now = ThreadAllocationCount();
    if (gThreadFills.fetch_add(1) == 0) gFirstThreadCount.store(now);
    gThreadAllocations.store(now - gFirstThreadCount.load());
}

}  // namespace

TEST_F(SdlAudioTest, BufferThreadDoesNotAllocate) {
    gOpeningThread = std::this_thread::get_id();
    CSoundOut out(16);
    ASSERT_EQ(out.Open("", 48000, 10, ThreadCountingFill, 3), 0);
    EXPECT_TRUE(WaitUntil([] { return gThreadFills.load() >= 30; }, kPatience));
    out.Reset();
    out.Close();
    EXPECT_GE(gThreadFills.load(), 30);
    EXPECT_EQ(gThreadAllocations.load(), 0);
}

namespace {

// Numbered frames straight from the fill; one chosen call first sleeps, as a buffer
// thread held by a busy machine would. A rig that plays less than it should writes every
// `gSilentEvery`-th buffer as silence (its frames still numbered), as a buffer lost on its
// way to the device would sound.
std::atomic<int> gNumberedCalls{0};
std::atomic<int> gSleepingCall{-1};
int gSilentEvery = 0;
int gNextFrame = 1;

void NumberedFill(int16_t* buffer, int frames) {
    const int call = gNumberedCalls.fetch_add(1);
    if (call == gSleepingCall.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
    }
    const bool lost = gSilentEvery > 0 && (call + 1) % gSilentEvery == 0;
    for (int i = 0; i < frames; ++i) {
        buffer[2 * i] = lost ? int16_t{0} : static_cast<int16_t>(gNextFrame);
        buffer[2 * i + 1] = lost ? int16_t{0} : static_cast<int16_t>(-gNextFrame);
        gNextFrame = gNextFrame % kNumberCycle + 1;
    }
}

// What a run of the numbered fill played, and the output's own counts beside it.
struct DirectRun {
    StreamCheck check;
    int frames = 0;  // per buffer
    // Frames of the stream the device has taken from its buffers (played, or left out
    // for the silence of a late buffer): every buffer handed back for a fill after the
    // first ones was played whole.
    int64_t taken = 0;
    int64_t late = 0;         // frames the output played as silence for late buffers
    int64_t unexplained = 0;  // silent frames of the stream that were not late
};

// Plays the numbered fill through its own output, with the fill's 31st call held back,
// until the fill was called 50 times.
DirectRun PlayNumberedFill(int silent_every) {
    CSoundOut out(16);
    gNumberedCalls.store(0);
    gNextFrame = 1;
    gSilentEvery = silent_every;
    gSleepingCall.store(30);
    DirectRun run;
    if (out.Open("", 48000, 20, NumberedFill, 3) != 0) {
        ADD_FAILURE() << "the output did not open";
        return run;
    }
    run.frames = out.GetFramesPerBuffer();
    EXPECT_TRUE(WaitUntil([] { return gNumberedCalls.load() >= 50; }, kPatience));
    out.Reset();
    out.Close();
    run.taken = int64_t{gNumberedCalls.load() - out.GetBufferCount()} * run.frames;
    run.late = out.CountLateFrames();
    std::vector<int> left;
    std::vector<int> right;
    ReadInt16Frames(SdlAudioTest::PlayedBytes(), &left, &right);
    run.check = CheckWholeSilences(left, right);
    std::vector<double> levels(left.begin(), left.end());
    for (double& level : levels) level = level == 0 ? 0.0 : level + 0.5;
    run.unexplained = UnexplainedSilence(levels, run.late, 0);
    return run;
}

}  // namespace

// The device plays silence while the buffer thread is late; the late buffer then leaves
// out as many frames, so the frame that was due follows the silence. Only late buffers
// leave silence: the held one, and any other the busy machine made late.
TEST_F(SdlAudioTest, ALateBufferCostsOnlyTheSilencePlayedForIt) {
    const DirectRun run = PlayNumberedFill(0);
    EXPECT_TRUE(run.check.faults.empty()) << Faults(run.check);
    EXPECT_GE(run.check.silences, 1);
    EXPECT_GE(run.check.longest_silence, run.frames / 2);
    EXPECT_LE(run.unexplained, 0) << "silence where no buffer came late";
    // Every frame the device took played, but those a late buffer left out.
    EXPECT_GE(run.check.played, run.taken - run.late);
}

// The whole path on a busy machine, with the render thread held back once: whole runs of
// silence, faded out before and in after, each followed by the frame that was due, and
// nothing out of order or cut; every frame that did not play was late.
TEST_F(SdlAudioTest, AHeldRenderThreadCostsOnlyItsSilenceOnABusyMachine) {
    AudioDeviceManager m;
    ASSERT_EQ(m.SelectDevice("SDL Audio", "", 48000, 20, 0, false), 0);
    const int block = m.GetBlockSize();
    RenderProbe probe;
    probe.manager = &m;
    // The check of the joins skips the first numbers (a first fade in may play them
    // lower) and begins with a run of frames: beyond those, eight blocks were heard.
    const int64_t heard = 8 * int64_t{block} + m.GetJoinFade() + 200;
    Mark mark;
    {
        BusyCores load;
        ASSERT_EQ(m.StartRenderThread(NumberedRenderLoop, &probe), 0);
        ASSERT_EQ(m.Start(), 0);
        EXPECT_TRUE(WaitToHear(heard / 2));
        mark = MarkNow(m);
        // Held until the output has played two blocks of silence for it, past the queued
        // buffers and the cushion: however seldom the machine runs the device's thread.
        const int64_t late = LateFrames(m);
        probe.hold.store(true);
        EXPECT_TRUE(
            WaitUntil([&] { return LateFrames(m) >= late + 2 * int64_t{block}; }, kPatience));
        probe.hold.store(false);
        EXPECT_TRUE(WaitToHear(heard - heard / 2 + kWriteLag + 2 * int64_t{block}));
        m.Stop();
        m.StopRenderThread();
    }
    std::vector<double> left;
    std::vector<double> right;
    ReadInt16Levels(PlayedBytes(), &left, &right);
    const StreamCheck check = CheckFadedJoins(left, right, m.GetJoinFade());
    EXPECT_TRUE(check.faults.empty()) << Faults(check);
    EXPECT_GE(check.silences, 1);
    EXPECT_GE(check.longest_silence, 2 * block) << check.silences << " silences";
    EXPECT_GT(check.played, 8 * block);
    EXPECT_LE(UnexplainedSince(mark, m, left), 0) << "frames missing that did not come late";
}

// The bounds above hold only for an output that plays all it should: rigs that lose
// blocks on their way (every fourth one written as silence, its frames still numbered)
// fail them on any machine, busy or not.
TEST_F(SdlAudioTest, RigsThatLoseBlocksFailTheBounds) {
    // Through the device manager: the silence of the lost blocks was never late.
    {
        AudioDeviceManager m;
        ASSERT_EQ(m.SelectDevice("SDL Audio", "", 48000, 20, 0, false), 0);
        RenderProbe probe;
        probe.silence_every = 4;
        const Played played = Play(m, probe, 12 * int64_t{m.GetBlockSize()});
        EXPECT_GT(played.unexplained, 0);
        // Numbered on as if played: what is heard is still in order.
        EXPECT_GT(played.in_order, 0);
    }
    // Straight from the output's fill: silence no late buffer accounts for, and fewer
    // frames played than the device took.
    const DirectRun run = PlayNumberedFill(4);
    EXPECT_TRUE(run.check.faults.empty()) << Faults(run.check);
    EXPECT_GT(run.unexplained, 0);
    EXPECT_LT(run.check.played, run.taken - run.late);
}
