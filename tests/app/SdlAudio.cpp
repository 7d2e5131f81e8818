// The multimedia output over SDL's audio output, with SDL's "disk" driver, which writes
// what the device plays to a file: the ring of buffers, the buffer sizes it accepts and
// refuses, and the whole path through the device manager.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

VORL_COUNT_GLOBAL_ALLOCATIONS();

namespace {

namespace fs = std::filesystem;

const char* const kDiskDevice = "System audio output device";

std::atomic<int> gFillCalls{0};

void CountingFill(int16_t* buffer, int frames) {
    gFillCalls.fetch_add(1);
    std::fill(buffer, buffer + 2 * frames, int16_t{0});
}

class SdlAudioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = fs::path(platform::TempFolder()) / ("sdl-audio-" + std::to_string(getpid()));
        fs::create_directories(folder_);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", Played().c_str(), 1);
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

    static std::string Played() { return (folder_ / "played.raw").string(); }

    static std::vector<char> PlayedBytes() {
        std::ifstream in(Played(), std::ios::binary);
        return std::vector<char>((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
    }

    static std::pair<std::string, std::string> Selection(const AudioDeviceManager& m) {
        PString api;
        PString device;
        m.GetCurrentSelection(api, device);
        return {api.String(), device.String()};
    }

    // Renders numbered frames into the open output for `blocks` device blocks, stops,
    // and returns how many played frames arrived in order. The probe's numbering goes on
    // from the last run, as frames of that run may still wait in the FIFO.
    static int PlayAndCount(AudioDeviceManager& m, RenderProbe& probe, int blocks) {
        probe.manager = &m;
        probe.blocks.store(0);
        // As on a machine busy with other work.
        BusyCores load;
        EXPECT_EQ(m.StartRenderThread(NumberedRenderLoop, &probe), 0);
        EXPECT_EQ(m.Start(), 0);
        for (int i = 0; i < 3000 && probe.blocks.load() < blocks; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_GE(probe.blocks.load(), blocks);
        m.Stop();
        m.StopRenderThread();
        std::vector<double> left;
        std::vector<double> right;
        ReadInt16Levels(PlayedBytes(), &left, &right);
        return CountFramesInOrder(left, right);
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
        // that came while the device settled (they are dropped, as the device played
        // silence for them), so more are rendered than that backlog.
        EXPECT_GT(PlayAndCount(m, probe, 40), 2 * c.block) << c.api << " " << c.rate;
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
    for (int i = 0; i < 1000 && gThreadFills.load() < 30; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    out.Reset();
    out.Close();
    EXPECT_GE(gThreadFills.load(), 30);
    EXPECT_EQ(gThreadAllocations.load(), 0);
}

namespace {

// Numbered frames straight from the fill; one chosen call first sleeps, as a buffer
// thread held by a busy machine would.
std::atomic<int> gNumberedCalls{0};
std::atomic<int> gSleepingCall{-1};
int gNextFrame = 1;

void NumberedFill(int16_t* buffer, int frames) {
    if (gNumberedCalls.fetch_add(1) == gSleepingCall.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
    }
    for (int i = 0; i < frames; ++i) {
        buffer[2 * i] = static_cast<int16_t>(gNextFrame);
        buffer[2 * i + 1] = static_cast<int16_t>(-gNextFrame);
        gNextFrame = gNextFrame % kNumberCycle + 1;
    }
}

}  // namespace

// The device plays silence while the buffer thread is late; the late buffer then leaves
// out as many frames, so the frame that was due follows the silence.
TEST_F(SdlAudioTest, ALateBufferCostsOnlyTheSilencePlayedForIt) {
    CSoundOut out(16);
    gNumberedCalls.store(0);
    gNextFrame = 1;
    gSleepingCall.store(30);
    ASSERT_EQ(out.Open("", 48000, 20, NumberedFill, 3), 0);
    const int frames = out.GetFramesPerBuffer();
    for (int i = 0; i < 1000 && gNumberedCalls.load() < 50; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    out.Reset();
    out.Close();
    std::vector<int> left;
    std::vector<int> right;
    ReadInt16Frames(PlayedBytes(), &left, &right);
    const StreamCheck check = CheckWholeSilences(left, right);
    EXPECT_TRUE(check.faults.empty()) << Faults(check);
    EXPECT_EQ(check.silences, 1);
    EXPECT_GE(check.longest_silence, frames / 2);
    EXPECT_GT(check.played, 40 * frames);
}

// The whole path on a busy machine, with the render thread held back once: whole runs of
// silence, faded out before and in after, each followed by the frame that was due, and
// nothing out of order or cut.
TEST_F(SdlAudioTest, AHeldRenderThreadCostsOnlyItsSilenceOnABusyMachine) {
    AudioDeviceManager m;
    ASSERT_EQ(m.SelectDevice("SDL Audio", "", 48000, 20, 0, false), 0);
    const int block = m.GetBlockSize();
    RenderProbe probe;
    probe.manager = &m;
    {
        BusyCores load;
        ASSERT_EQ(m.StartRenderThread(NumberedRenderLoop, &probe), 0);
        ASSERT_EQ(m.Start(), 0);
        for (int i = 0; i < 2000 && probe.blocks.load() < 30; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Longer than the two queued buffers and the cushion that play while it is held.
        m.DelayNextBlock((int64_t{5} * block + m.GetCushionFrames()) * 1000000 / 48000);
        for (int i = 0; i < 2000 && probe.blocks.load() < 70; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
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
}
