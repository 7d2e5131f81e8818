#include "app/AudioDeviceManager.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/EngineIdleWatch.h"
#include "app/WASAPIDeviceList.h"
#include "engine/sound/SoundManager.h"
#include "platform/DebugOutput.h"
#include "platform/MessageBox.h"
#include "tests/app/NumberedAudio.h"
#include "tests/support/AlsaTestConfig.h"
#include "tests/support/BusyCores.h"
#include "tests/support/JackTestServer.h"

namespace {

struct Message {
    std::string title;
    std::string text;
};

// Message boxes are collected instead of shown.
class AudioDeviceManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        AlsaTestConfig::Install();
        // A JACK server of the machine would head the list of outputs.
        JackTestServer::UseAbsentServer();
        previous_ =
            platform::SetMessageBoxSink([this](const std::string& title, const std::string& text) {
                messages_.push_back({title, text});
            });
    }
    void TearDown() override { platform::SetMessageBoxSink(previous_); }

    // The test configuration reached the library when its hinted device is listed.
    static bool ConfigLoaded(AudioDeviceManager& m) {
        for (int i = 0; i < m.GetDeviceCount(0); ++i) {
            if (PString("vorltest") == m.GetDeviceName(0, i)) return true;
        }
        return false;
    }

    static std::pair<std::string, std::string> Selection(const AudioDeviceManager& m) {
        PString api;
        PString device;
        m.GetCurrentSelection(api, device);
        return {api.String(), device.String()};
    }

    std::vector<Message> messages_;
    platform::MessageBoxSink previous_;
};

#define SKIP_WITHOUT_TEST_CONFIG(manager)                                       \
    if (!ConfigLoaded(manager)) {                                               \
        GTEST_SKIP() << "the ALSA library did not load the test configuration"; \
    }

std::vector<float> NumberedFrames(int first, int count) {
    std::vector<float> frames;
    for (int k = first; k < first + count; ++k) {
        frames.push_back(NumberedSample(k));
        frames.push_back(-NumberedSample(k));
    }
    return frames;
}

void Fill(AudioDeviceManager& m, int first, int count) {
    std::vector<float> frames = NumberedFrames(first, count);
    ASSERT_EQ(m.GetFIFO().Write(frames.data(), count), 0);
}

// Left samples of one interleaved callback, as frame numbers (0 for silence).
std::vector<int> InterleavedCall(int frames) {
    std::vector<int16_t> buffer(2 * static_cast<size_t>(frames), 1234);
    AudioDeviceManager::InterleavedCallback(buffer.data(), frames);
    std::vector<int> left;
    for (int i = 0; i < frames; ++i) {
        EXPECT_EQ(buffer[2 * i + 1], -buffer[2 * i]);
        left.push_back(buffer[2 * i]);
    }
    return left;
}

std::vector<int> Numbers(int first, int count) {
    std::vector<int> v;
    for (int k = first; k < first + count; ++k) v.push_back(k);
    return v;
}

// Runs WaitForBlock n times on another thread. A missing unit would block for good, so the
// manager's stop is used to free the thread before failing.
bool UnitsAvailable(AudioDeviceManager& m, int n) {
    auto done = std::async(std::launch::async, [&] {
        for (int i = 0; i < n; ++i) m.WaitForBlock(nullptr, nullptr);
    });
    if (done.wait_for(std::chrono::seconds(20)) == std::future_status::ready) return true;
    m.StopRenderThread();
    done.wait();
    return false;
}

}  // namespace

TEST_F(AudioDeviceManagerTest, OffersTheOutputsThatExist) {
    AudioDeviceManager m;
    EXPECT_EQ(AudioDeviceManager::Current(), &m);
    EXPECT_EQ(m.InitASIO(nullptr), 0);
    ASSERT_EQ(m.GetApiCount(), 3);
    EXPECT_STREQ(m.GetApiName(0), "ALSA Shared Mode");
    EXPECT_STREQ(m.GetApiName(1), "ALSA Exclusive Mode");
    EXPECT_STREQ(m.GetApiName(2), "SDL Audio");
    EXPECT_EQ(m.GetApiName(3), nullptr);
    EXPECT_EQ(m.GetApiName(-1), nullptr);
    ASSERT_GE(m.GetDeviceCount(0), 1);
    EXPECT_STREQ(m.GetDeviceName(0, 0), "default");
    EXPECT_TRUE(m.IsDeviceUsable(0, 0));
    EXPECT_FALSE(m.IsDeviceUsable(0, m.GetDeviceCount(0)));
    EXPECT_EQ(m.GetDeviceName(0, m.GetDeviceCount(0)), nullptr);
    EXPECT_EQ(m.GetDeviceCount(5), 0);
    EXPECT_EQ(m.GetDeviceName(5, 0), nullptr);
    EXPECT_EQ(m.GetApiCode(), kAudioApiNone);
    EXPECT_EQ(Selection(m),
              std::make_pair(std::string("Default API"), std::string("Default Device")));
    EXPECT_EQ(m.GetSampleRate(), 48000);
    EXPECT_EQ(m.GetBlockSize(), 480);
    EXPECT_EQ(m.Start(), -1);
}

TEST_F(AudioDeviceManagerTest, AnEmptyDeviceNameTriesTheModesFirstDevice) {
    AudioDeviceManager m;
    SKIP_WITHOUT_TEST_CONFIG(m);
    // The test configuration defines no hardware device, so exclusive mode has none.
    ASSERT_EQ(m.GetDeviceCount(1), 0);
    const struct {
        const char* api;
        const char* device;
        const char* tried;
    } cases[] = {
        {"ALSA Shared Mode", "", "default"},          {"WASAPI Shared Mode", "", "default"},
        {"ALSA Shared Mode", "vorltest", "vorltest"}, {"ALSA Exclusive Mode", "", ""},
        {"ALSA Exclusive Mode", "hw:9,0", "hw:9,0"},  {"None", "", ""},
        {"ASIO", "Some Driver", "Some Driver"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(m.TriedDeviceName(c.api, c.device).String(), c.tried)
            << c.api << " '" << c.device << "'";
    }
}

TEST_F(AudioDeviceManagerTest, NoneDisablesAudio) {
    for (const char* name : {"None", "Audio Disabled"}) {
        AudioDeviceManager m;
        EXPECT_EQ(m.SelectDevice(name, "", 44100, 10, 0, false), 0);
        EXPECT_EQ(m.GetApiCode(), kAudioApiDisabled);
        EXPECT_FALSE(m.IsOpen());
        EXPECT_EQ(m.GetSampleRate(), 48000);
        EXPECT_EQ(m.GetBlockSize(), 480);
        EXPECT_EQ(Selection(m),
                  std::make_pair(std::string("Audio Disabled"), std::string("Audio Disabled")));
        EXPECT_EQ(m.Start(), -1);
    }
    EXPECT_TRUE(messages_.empty());
}

TEST_F(AudioDeviceManagerTest, OpensANamedDeviceAndAcceptsTheWindowsNames) {
    struct Case {
        const char* api;
        const char* device;
        const char* opened;
    };
    const Case cases[] = {{"ALSA Shared Mode", "vorltest", "vorltest"},
                          {"WASAPI Shared Mode", "vorltest", "vorltest"},
                          {"ALSA Shared Mode", "", "default"}};
    for (const Case& c : cases) {
        AudioDeviceManager m;
        SKIP_WITHOUT_TEST_CONFIG(m);
        ASSERT_EQ(m.SelectDevice(c.api, c.device, 44100, 0, 0, false), 0) << c.api;
        EXPECT_TRUE(m.IsOpen());
        EXPECT_EQ(m.GetApiCode(), kAudioApiShared);
        EXPECT_EQ(Selection(m),
                  std::make_pair(std::string("ALSA Shared Mode"), std::string(c.opened)));
        EXPECT_EQ(m.GetSampleRate(), 44100);
        // Shared mode runs at the default period of 10 ms whatever latency was asked.
        EXPECT_EQ(m.GetBlockSize(), 441);
        EXPECT_EQ(m.Start(), 0);
        m.Stop();
        EXPECT_TRUE(m.IsOpen());
    }
    EXPECT_TRUE(messages_.empty());
}

TEST_F(AudioDeviceManagerTest, MissingApiAtStartFallsBackToTheFirstOutput) {
    // Without a JACK server "ASIO" (the stored name of the JACK output) is missing too.
    for (const char* api : {"DirectSound", "ASIO", "Something Else"}) {
        AudioDeviceManager m;
        SKIP_WITHOUT_TEST_CONFIG(m);
        EXPECT_EQ(m.SelectDevice(api, "Speakers", 0, 0, 0, false), -1) << api;
        EXPECT_TRUE(m.IsOpen()) << api;
        EXPECT_EQ(Selection(m),
                  std::make_pair(std::string("ALSA Shared Mode"), std::string("default")));
        EXPECT_EQ(m.GetSampleRate(), 48000);
        EXPECT_EQ(m.GetBlockSize(), 480);
    }
    // A missing API is not an error the user is shown here; the caller reports it.
    EXPECT_TRUE(messages_.empty());
}

TEST_F(AudioDeviceManagerTest, MissingDeviceAtStartIsReportedThenFallsBack) {
    AudioDeviceManager m;
    SKIP_WITHOUT_TEST_CONFIG(m);
    EXPECT_EQ(m.SelectDevice("ALSA Shared Mode", "Unplugged Headset", 0, 0, 0, false), -1);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].title, "ALSA Error");
    EXPECT_EQ(messages_[0].text, "ALSA device initialization failed.\n");
    EXPECT_TRUE(m.IsOpen());
    EXPECT_EQ(Selection(m),
              std::make_pair(std::string("ALSA Shared Mode"), std::string("default")));
    // Why the device asked for did not open, not what the fallback met.
    EXPECT_STREQ(m.SelectionFailure().String(), "no such device");
}

TEST_F(AudioDeviceManagerTest, MissingEverythingEndsWithAudioDisabled) {
    AudioDeviceManager m;
    // An exclusive device that does not exist; the fallback's shared "default" then opens
    // when the test configuration loaded, and audio is disabled when it did not.
    EXPECT_EQ(m.SelectDevice("ALSA Exclusive Mode", "hw:CARD=Gone,DEV=0", 0, 0, 0, false), -1);
    ASSERT_EQ(messages_.size(), 1u);
    if (ConfigLoaded(m)) {
        EXPECT_EQ(m.GetApiCode(), kAudioApiShared);
    } else {
        EXPECT_EQ(m.GetApiCode(), kAudioApiDisabled);
        EXPECT_EQ(Selection(m),
                  std::make_pair(std::string("Audio Disabled"), std::string("Audio Disabled")));
    }
}

TEST_F(AudioDeviceManagerTest, FailedOpenIsAFailureAndLeavesNothingOpen) {
    AudioDeviceManager m;
    SKIP_WITHOUT_TEST_CONFIG(m);
    ASSERT_EQ(m.SelectDevice("ALSA Shared Mode", "vorltest", 0, 0, 0, false), 0);
    EXPECT_STREQ(m.SelectionFailure().String(), "");
    // Listed, but its sound card is missing: the device is found and does not open, and
    // the manager says why in the words of the call that failed.
    EXPECT_EQ(m.SelectDevice("ALSA Shared Mode", "vorlbroken", 0, 0, 0, false), -1);
    EXPECT_STREQ(m.SelectionFailure().String(), "snd_pcm_open: No such file or directory");
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, "ALSA device initialization failed.\n");
    EXPECT_FALSE(m.IsOpen());
    EXPECT_EQ(m.GetApiCode(), kAudioApiShared);
    EXPECT_EQ(m.GetWASAPIDevices().GetRenderer(), nullptr);
    EXPECT_EQ(m.GetSampleRate(), 48000);
    EXPECT_EQ(m.GetBlockSize(), 0);
    EXPECT_EQ(m.Start(), -1);
    // Not the first selection: no fallback replaces the user's choice.
    EXPECT_EQ(m.SelectDevice("ALSA Exclusive Mode", "", 0, 0, 0, false), -1);
    EXPECT_EQ(m.GetApiCode(), kAudioApiExclusive);
    EXPECT_FALSE(m.IsOpen());
}

TEST_F(AudioDeviceManagerTest, UnknownApiLaterChangesNothing) {
    AudioDeviceManager m;
    SKIP_WITHOUT_TEST_CONFIG(m);
    ASSERT_EQ(m.SelectDevice("ALSA Shared Mode", "vorltest", 0, 0, 0, false), 0);
    EXPECT_EQ(m.SelectDevice("ASIO", "", 0, 0, 0, true), -1);
    EXPECT_EQ(m.SelectDevice("alsa shared mode", "vorltest", 0, 0, 0, false), -1);
    EXPECT_TRUE(m.IsOpen());
    EXPECT_NE(m.GetWASAPIDevices().GetRenderer(), nullptr);
    EXPECT_EQ(Selection(m),
              std::make_pair(std::string("ALSA Shared Mode"), std::string("vorltest")));
    EXPECT_TRUE(messages_.empty());
}

TEST_F(AudioDeviceManagerTest, InterleavedCallbackReadsOneBlockAndFillsShortfallWithSilence) {
    AudioDeviceManager m;
    // Frames as the FIFO holds them: nothing held back, no fades.
    m.SetJoinFade(0);
    Fill(m, 1, 6);
    EXPECT_EQ(InterleavedCall(4), Numbers(1, 4));
    std::vector<int> expected = Numbers(5, 2);
    expected.resize(4, 0);
    EXPECT_EQ(InterleavedCall(4), expected);
    EXPECT_EQ(InterleavedCall(4), std::vector<int>(4, 0));
    // Each callback asked the render thread for one block of the callback's size.
    uint64_t position = 99;
    int frames = 0;
    ASSERT_TRUE(m.WaitForBlock(&position, &frames));
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(frames, 4);
    ASSERT_TRUE(m.WaitForBlock(&position, &frames));
    EXPECT_EQ(position, 4u);
    EXPECT_TRUE(UnitsAvailable(m, 1));
}

TEST_F(AudioDeviceManagerTest, BlockSizeFollowsTheDeviceButNeverExceedsTheRenderBuffer) {
    AudioDeviceManager m;
    InterleavedCall(441);
    EXPECT_EQ(m.GetBlockSize(), 441);
    int frames = 0;
    ASSERT_TRUE(m.WaitForBlock(nullptr, &frames));
    EXPECT_EQ(frames, 441);
    // A device period larger than the render buffer asks for several blocks instead.
    InterleavedCall(20000);
    EXPECT_EQ(m.GetBlockSize(), AudioDeviceManager::kMaxBlockFrames);
    EXPECT_TRUE(UnitsAvailable(m, 2));
}

TEST_F(AudioDeviceManagerTest, MutedCallbacksPlaySilenceAndLeaveTheFIFO) {
    AudioDeviceManager m;
    // Frames as the FIFO holds them: nothing held back, no fades.
    m.SetJoinFade(0);
    Fill(m, 1, 8);
    m.SetMuted(true);
    EXPECT_EQ(InterleavedCall(4), std::vector<int>(4, 0));
    float left[4] = {1, 1, 1, 1};
    float right[4] = {1, 1, 1, 1};
    float* outputs[2] = {left, right};
    AudioDeviceManager::ASIOCallback(nullptr, outputs, 0, 2, 4, 0);
    EXPECT_EQ(left[3], 0.0f);
    EXPECT_EQ(right[0], 0.0f);
    EXPECT_EQ(m.GetFIFO().GetFillFrames(), 8);
    m.SetMuted(false);
    EXPECT_EQ(InterleavedCall(4), Numbers(1, 4));
}

TEST_F(AudioDeviceManagerTest, OverfullFIFODropsWholeBlocks) {
    constexpr int kBlock = 4;
    // The rule's own levels: no cushion raises them here.
    {
        // At ten blocks or more every third callback discards one block (here without the
        // crossfade that joins it to the next, so that every frame is one of the FIFO's).
        AudioDeviceManager m;
        m.SetRenderCushion(0);
        m.SetJoinFade(0);
        Fill(m, 1, 40 * kBlock);
        EXPECT_EQ(InterleavedCall(kBlock), Numbers(1, kBlock));
        EXPECT_EQ(InterleavedCall(kBlock), Numbers(5, kBlock));
        EXPECT_EQ(InterleavedCall(kBlock), Numbers(13, kBlock));
        EXPECT_EQ(InterleavedCall(kBlock), Numbers(17, kBlock));
    }
    {
        // Between three and ten blocks, every 21st interleaved callback discards one.
        AudioDeviceManager m;
        m.SetRenderCushion(0);
        Fill(m, 1, 9 * kBlock);
        for (int i = 0; i < 20; ++i) {
            InterleavedCall(kBlock);
            Fill(m, 1, kBlock);  // back to nine blocks
        }
        EXPECT_EQ(m.GetFIFO().GetFillFrames(), 9 * kBlock);
        InterleavedCall(kBlock);
        EXPECT_EQ(m.GetFIFO().GetFillFrames(), 7 * kBlock);
    }
    {
        // ASIO's lower threshold is five blocks: at four nothing is dropped.
        AudioDeviceManager m;
        m.SetRenderCushion(0);
        float left[kBlock];
        float right[kBlock];
        float* outputs[2] = {left, right};
        Fill(m, 1, 4 * kBlock);
        for (int i = 0; i < 30; ++i) {
            AudioDeviceManager::ASIOCallback(nullptr, outputs, 0, 2, kBlock, 0);
            Fill(m, 1, kBlock);
        }
        EXPECT_EQ(m.GetFIFO().GetFillFrames(), 4 * kBlock);
        // At six blocks the 21st callback reads two.
        Fill(m, 1, 2 * kBlock);
        for (int i = 0; i < 20; ++i) {
            AudioDeviceManager::ASIOCallback(nullptr, outputs, 0, 2, kBlock, 0);
            Fill(m, 1, kBlock);
        }
        EXPECT_EQ(m.GetFIFO().GetFillFrames(), 6 * kBlock);
        AudioDeviceManager::ASIOCallback(nullptr, outputs, 0, 2, kBlock, 0);
        EXPECT_EQ(m.GetFIFO().GetFillFrames(), 4 * kBlock);
    }
}

TEST_F(AudioDeviceManagerTest, ASIOCallbackReadsPlanarAndZeroesTheShortfall) {
    AudioDeviceManager m;
    // Frames as the FIFO holds them: nothing held back, no fades.
    m.SetJoinFade(0);
    Fill(m, 1, 2);
    float left[4] = {9, 9, 9, 9};
    float right[4] = {9, 9, 9, 9};
    float* outputs[2] = {left, right};
    EXPECT_EQ(AudioDeviceManager::ASIOCallback(nullptr, outputs, 0, 2, 4, 0), 0);
    EXPECT_EQ(left[0], NumberedSample(1));
    EXPECT_EQ(right[1], -NumberedSample(2));
    EXPECT_EQ(left[2], 0.0f);
    EXPECT_EQ(right[3], 0.0f);
    // Fewer than two output arrays: nothing is touched.
    EXPECT_EQ(AudioDeviceManager::ASIOCallback(nullptr, outputs, 0, 1, 4, 0), 0);
    EXPECT_EQ(AudioDeviceManager::ASIOCallback(nullptr, nullptr, 0, 2, 4, 0), 0);
}

TEST_F(AudioDeviceManagerTest, RenderThreadRunsWithFlushToZeroAndStopsOnRequest) {
    AudioDeviceManager m;
    RenderProbe probe;
    probe.manager = &m;
    ASSERT_EQ(m.StartRenderThread(NumberedRenderLoop, &probe), 0);
    EXPECT_NE(m.StartRenderThread(NumberedRenderLoop, &probe), 0);
    InterleavedCall(16);
    m.StopRenderThread();
#if defined(__SSE__)
    EXPECT_TRUE(probe.flush_to_zero.load());
    EXPECT_TRUE(probe.denormals_are_zero.load());
#endif
    // After the stop, waiting returns at once.
    EXPECT_FALSE(m.WaitForBlock(nullptr, nullptr));
}

// The whole path: device thread -> fill callback -> render thread -> FIFO -> device file.
TEST_F(AudioDeviceManagerTest, RenderedFramesReachTheDeviceInOrder) {
    const AlsaTestConfig& config = AlsaTestConfig::Install();
    RenderProbe probe;
    {
        AudioDeviceManager m;
        SKIP_WITHOUT_TEST_CONFIG(m);
        probe.manager = &m;
        ASSERT_EQ(m.SelectDevice("ALSA Shared Mode", "vorltest", 48000, 0, 0, false), 0);
        // As on a machine busy with other work.
        BusyCores load;
        ASSERT_EQ(m.StartRenderThread(NumberedRenderLoop, &probe), 0);
        ASSERT_EQ(m.Start(), 0);
        // Past the first second, which a sink without a clock takes at once, blocks are
        // asked for in real time and the renderer keeps up.
        for (int i = 0; i < 4000 && probe.blocks.load() < 200; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        m.Stop();
        m.StopRenderThread();
    }
    ASSERT_GE(probe.blocks.load(), 200);
    std::ifstream in(config.OutputFile("vorltest"), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size() % 4, 0u);
    std::vector<double> left;
    std::vector<double> right;
    ReadInt16Levels(bytes, &left, &right);
    EXPECT_GT(CountFramesInOrder(left, right), 0);
}

namespace {

// Waits up to ten seconds for the render thread to bring the FIFO to a state.
bool RenderReaches(const std::function<bool()>& condition) {
    for (int i = 0; i < 10000 && !condition(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

}  // namespace

// The test is the device: it calls back one block at a time and waits for the render
// thread's answer, except while that thread is held.
TEST_F(AudioDeviceManagerTest, AHeldRenderThreadCostsOnlyTheBlocksItMissed) {
    constexpr int kBlock = 64;
    AudioDeviceManager m;
    // Frames as the FIFO holds them: nothing held back, no fades.
    m.SetJoinFade(0);
    // An output without a cushion: the FIFO holds the next block only.
    m.SetRenderCushion(0);
    RenderProbe probe;
    probe.manager = &m;
    ASSERT_EQ(m.StartRenderThread(NumberedRenderLoop, &probe), 0);
    SampleFIFO& fifo = m.GetFIFO();
    auto answered = [&] { return fifo.GetOwedFrames() == 0 && fifo.GetStaleFrames() == 0; };
    // The first callback finds nothing yet (the render thread is held so that it cannot
    // answer between the callback's release and its read): that silence is no late block,
    // and from then on the FIFO holds the block for the next callback.
    m.DelayNextBlock(20000);
    EXPECT_EQ(InterleavedCall(kBlock), std::vector<int>(kBlock, 0));
    EXPECT_EQ(fifo.GetStaleFrames(), 0);
    ASSERT_TRUE(RenderReaches(answered));
    int next = 1;
    for (int block = 0; block < 4; ++block, next += kBlock) {
        EXPECT_EQ(InterleavedCall(kBlock), Numbers(next, kBlock));
        ASSERT_TRUE(RenderReaches(answered));
        EXPECT_EQ(fifo.GetFillFrames(), kBlock);
    }
    // One block plays; the render thread takes the unit for the next and sleeps on it
    // while the device plays three callbacks of silence.
    m.DelayNextBlock(500000);
    EXPECT_EQ(InterleavedCall(kBlock), Numbers(next, kBlock));
    next += kBlock;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(InterleavedCall(kBlock), std::vector<int>(kBlock, 0)) << i;
    }
    EXPECT_EQ(fifo.GetStaleFrames(), 3 * kBlock);
    // The three blocks it renders late are dropped; the fourth is the one now due, and
    // the FIFO holds it alone, as before the hold: nothing to discard.
    ASSERT_TRUE(RenderReaches(answered));
    EXPECT_EQ(fifo.GetFillFrames(), kBlock);
    next += 3 * kBlock;
    for (int block = 0; block < 4; ++block, next += kBlock) {
        EXPECT_EQ(InterleavedCall(kBlock), Numbers(next, kBlock)) << block;
        ASSERT_TRUE(RenderReaches(answered));
        EXPECT_EQ(fifo.GetFillFrames(), kBlock);
    }
    m.StopRenderThread();
}

namespace {

// Left samples of one ASIO callback, as frame numbers (0 for silence).
std::vector<int> ASIOCall(int frames) {
    std::vector<float> left(static_cast<size_t>(frames), 9.0f);
    std::vector<float> right(static_cast<size_t>(frames), 9.0f);
    float* outputs[2] = {left.data(), right.data()};
    AudioDeviceManager::ASIOCallback(nullptr, outputs, 0, 2, frames, 0);
    std::vector<int> numbers;
    for (size_t i = 0; i < left.size(); ++i) {
        EXPECT_EQ(right[i], -left[i]);
        numbers.push_back(FrameNumber(left[i]));
    }
    return numbers;
}

}  // namespace

// The first callback of a block size asks for the cushion besides its own block, in whole
// blocks (the nearest count, at least one and at most eight), for every kind of output;
// later callbacks ask for their own block only.
TEST_F(AudioDeviceManagerTest, TheFirstCallbackAsksForTheCushionInWholeBlocks) {
    struct Case {
        const char* what;
        bool asio;
        int block;
        int cushion_frames;
        int cushion_blocks;
        int cushion_blocks_at_half;  // after a change to blocks of half the size
    };
    const Case cases[] = {
        {"ASIO, two blocks", true, 256, 512, 2, 4},
        {"ASIO, the nearest count of whole blocks", true, 512, 600, 1, 2},
        {"ASIO, at least one block", true, 1024, 300, 1, 1},
        {"ASIO, larger blocks", true, 1024, 512, 1, 1},
        {"ASIO, none", true, 256, 0, 0, 0},
        {"ASIO, at most eight blocks", true, 256, 100000, 8, 8},
        {"ASIO, one block that is two at half the size", true, 256, 256, 1, 2},
        {"interleaved, two blocks", false, 256, 512, 2, 4},
        {"interleaved, one of ALSA's periods", false, 480, 512, 1, 2},
        {"interleaved, one of SDL's buffers", false, 2560, 512, 1, 1},
    };
    for (const Case& c : cases) {
        AudioDeviceManager m;
        m.SetRenderCushion(c.cushion_frames);
        SampleFIFO& fifo = m.GetFIFO();
        auto call = [&](int frames) { return c.asio ? ASIOCall(frames) : InterleavedCall(frames); };
        EXPECT_EQ(call(c.block), std::vector<int>(c.block, 0)) << c.what;
        EXPECT_EQ(m.GetCushionFrames(), c.cushion_blocks * c.block) << c.what;
        EXPECT_EQ(fifo.GetOwedFrames(), (1 + c.cushion_blocks) * c.block) << c.what;
        // Nothing was due yet: the silence made no frame stale.
        EXPECT_EQ(fifo.GetStaleFrames(), 0) << c.what;
        call(c.block);
        EXPECT_EQ(fifo.GetOwedFrames(), (2 + c.cushion_blocks) * c.block) << c.what;
        // A new block size forgets the old requests and asks for the cushion anew.
        const int half = c.block / 2;
        call(half);
        EXPECT_EQ(m.GetCushionFrames(), c.cushion_blocks_at_half * half) << c.what;
        EXPECT_EQ(fifo.GetOwedFrames(), (1 + c.cushion_blocks_at_half) * half) << c.what;
        EXPECT_TRUE(UnitsAvailable(m, 3 + c.cushion_blocks + c.cushion_blocks_at_half)) << c.what;
    }
}

// The over-full rule counts from above the cushion: an interleaved output with a cushion of
// two blocks discards nothing at the fill that would make it discard without one.
TEST_F(AudioDeviceManagerTest, TheOverfullRuleCountsFromAboveTheCushion) {
    constexpr int kBlock = 4;
    AudioDeviceManager m;
    m.SetJoinFade(0);
    m.SetRenderCushion(2 * kBlock);
    InterleavedCall(kBlock);
    ASSERT_EQ(m.GetCushionFrames(), 2 * kBlock);
    // Four blocks at each callback: the cushion, this callback's block and one more.
    Fill(m, 1, 4 * kBlock);
    for (int i = 0; i < 30; ++i) {
        InterleavedCall(kBlock);
        Fill(m, 1, kBlock);
    }
    EXPECT_EQ(m.GetFIFO().GetFillFrames(), 4 * kBlock);
    // Five: three above the cushion, the interleaved lower threshold; the 21st discards.
    Fill(m, 1, kBlock);
    for (int i = 0; i < 20; ++i) {
        InterleavedCall(kBlock);
        Fill(m, 1, kBlock);
    }
    EXPECT_EQ(m.GetFIFO().GetFillFrames(), 5 * kBlock);
    InterleavedCall(kBlock);
    EXPECT_EQ(m.GetFIFO().GetFillFrames(), 3 * kBlock);
}

// The test is the device of a low-latency output with a cushion of two blocks, and calls
// back one block at a time: a render thread held while the device plays the cushion costs
// nothing; held for longer, each further callback plays silence, the blocks rendered for
// them late are dropped, and the cushion is whole again afterwards.
TEST_F(AudioDeviceManagerTest, TheCushionCoversARenderThreadHeldForLessThanIt) {
    constexpr int kBlock = 64;
    AudioDeviceManager m;
    // Frames as the FIFO holds them: nothing held back, no fades.
    m.SetJoinFade(0);
    m.SetRenderCushion(2 * kBlock);
    RenderProbe probe;
    probe.manager = &m;
    ASSERT_EQ(m.StartRenderThread(NumberedRenderLoop, &probe), 0);
    SampleFIFO& fifo = m.GetFIFO();
    auto answered = [&] { return fifo.GetOwedFrames() == 0 && fifo.GetStaleFrames() == 0; };
    m.DelayNextBlock(20000);
    EXPECT_EQ(ASIOCall(kBlock), std::vector<int>(kBlock, 0));
    ASSERT_TRUE(RenderReaches(answered));
    EXPECT_EQ(fifo.GetFillFrames(), 3 * kBlock);
    int next = 1;
    for (int block = 0; block < 4; ++block, next += kBlock) {
        EXPECT_EQ(ASIOCall(kBlock), Numbers(next, kBlock));
        ASSERT_TRUE(RenderReaches(answered));
        EXPECT_EQ(fifo.GetFillFrames(), 3 * kBlock);
    }
    // The render thread takes the unit of the first callback and sleeps on it through
    // this callback and two more: the three blocks in the FIFO play.
    m.DelayNextBlock(500000);
    for (int block = 0; block < 3; ++block, next += kBlock) {
        EXPECT_EQ(ASIOCall(kBlock), Numbers(next, kBlock)) << block;
    }
    EXPECT_EQ(fifo.GetStaleFrames(), 0);
    // Two callbacks more play silence.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(ASIOCall(kBlock), std::vector<int>(kBlock, 0)) << i;
    }
    EXPECT_EQ(fifo.GetStaleFrames(), 2 * kBlock);
    ASSERT_TRUE(RenderReaches(answered));
    EXPECT_EQ(fifo.GetFillFrames(), 3 * kBlock);
    next += 2 * kBlock;
    for (int block = 0; block < 4; ++block, next += kBlock) {
        EXPECT_EQ(ASIOCall(kBlock), Numbers(next, kBlock)) << block;
        ASSERT_TRUE(RenderReaches(answered));
        EXPECT_EQ(fifo.GetFillFrames(), 3 * kBlock);
    }
    m.StopRenderThread();
}

TEST_F(AudioDeviceManagerTest, ADiscardedBlockIsJoinedWithACrossfade) {
    constexpr int kBlock = 256;
    // The join fade: the frames held back, which delay the stream, and the crossfade.
    constexpr int kFade = AudioDeviceManager::kJoinFadeFrames;
    AudioDeviceManager m;
    Fill(m, 1, 40 * kBlock);
    std::vector<float> played;
    float left[kBlock];
    float right[kBlock];
    float* outputs[2] = {left, right};
    for (int call = 0; call < 4; ++call) {
        AudioDeviceManager::ASIOCallback(nullptr, outputs, 0, 2, kBlock, 0);
        played.insert(played.end(), left, left + kBlock);
    }
    auto number = [&](size_t i) { return played[i] * 32768.0f - 0.5f; };
    // The stream starts after the silence held back at first, fading in.
    EXPECT_EQ(played[kFade - 1], 0.0f);
    EXPECT_GT(played[kFade], 0.0f);
    EXPECT_LT(number(kFade), 1.0f);
    EXPECT_EQ(FrameNumber(played[2 * kFade]), kFade + 1);
    // The third callback discarded the block of frames 513..768: its first frames blend
    // from them into 769.. and after the fade the FIFO's frames play as they are.
    EXPECT_EQ(number(2 * kBlock - 1 + kFade), 512.0f);
    EXPECT_NEAR(number(2 * kBlock + kFade), 513.0f + static_cast<float>(kBlock) / (kFade + 1),
                0.01f);
    for (size_t i = 2 * kBlock + 2 * kFade; i < played.size(); ++i) {
        ASSERT_EQ(FrameNumber(played[i]), static_cast<int>(i - kFade) + kBlock + 1) << i;
    }
    // No step past the fade in is much larger than one frame's: without the crossfade
    // the join would jump by a whole block.
    float largest = 0.0f;
    for (size_t i = 2 * kFade + 1; i < played.size(); ++i) {
        largest = std::max(largest, number(i) - number(i - 1));
    }
    EXPECT_LT(largest, 1.0f + static_cast<float>(kBlock) / kFade);
    EXPECT_EQ(m.GetFIFO().GetFillFrames(), 35 * kBlock);
}

namespace {

// Takes from the calling thread (and the threads it starts) the right to real-time
// scheduling: a root user's way to be a user outside the audio group.
bool DropRealtimeRight() {
    rlimit none{0, 0};
    if (setrlimit(RLIMIT_RTPRIO, &none) != 0) return false;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    data[0].effective &= ~(1u << CAP_SYS_NICE);
    return syscall(SYS_capset, &header, data) == 0;
}

int QuitAtOnce(void*) {
    return 0;
}

}  // namespace

TEST_F(AudioDeviceManagerTest, RenderThreadRunsRealtimeWhereAllowedAndSaysOnceWhenRefused) {
    {
        AudioDeviceManager m;
        RenderProbe probe;
        probe.manager = &m;
        ASSERT_EQ(m.StartRenderThread(NumberedRenderLoop, &probe), 0);
        InterleavedCall(16);
        m.StopRenderThread();
        sched_param most{sched_get_priority_min(SCHED_FIFO)};
        const bool allowed = pthread_setschedparam(pthread_self(), SCHED_FIFO, &most) == 0;
        sched_param normal{0};
        pthread_setschedparam(pthread_self(), SCHED_OTHER, &normal);
        if (allowed) {
            EXPECT_GT(probe.realtime_priority.load(), 0);
        }
    }
    // Refused, in a process of its own: one line in the log, however many render threads
    // start. The child is forked, not started anew: under user-mode emulation (the ARM64
    // run) a test program cannot execute itself. The render thread above has ended.
    ::testing::FLAGS_gtest_death_test_style = "fast";
    EXPECT_EXIT(
        {
            std::string log;
            platform::SetDebugOutputSink([&log](const std::string& text) { log += text; });
            bool ok = DropRealtimeRight();
            for (int i = 0; i < 2 && ok; ++i) {
                AudioDeviceManager m;
                ok = m.StartRenderThread(QuitAtOnce, nullptr) == 0;
                m.StopRenderThread();
            }
            size_t lines = 0;
            for (size_t at = log.find("refused real-time"); at != std::string::npos;
                 at = log.find("refused real-time", at + 1)) {
                ++lines;
            }
            platform::SetDebugOutputSink(nullptr);
            _exit(ok && lines == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Every core busy with threads of normal priority, and the render thread held back once:
// the file holds whole runs of silence, each followed by the frame that was due, and no
// frame out of order, repeated or cut.
TEST_F(AudioDeviceManagerTest, AHeldRenderThreadCostsOnlyItsSilenceOnABusyMachine) {
    const AlsaTestConfig& config = AlsaTestConfig::Install();
    RenderProbe probe;
    // Longer than the bursts in which the sink without a clock asks for periods.
    constexpr int kHeldMicroseconds = 100000;
    {
        AudioDeviceManager m;
        SKIP_WITHOUT_TEST_CONFIG(m);
        probe.manager = &m;
        ASSERT_EQ(m.SelectDevice("ALSA Shared Mode", "vorltest", 48000, 0, 0, false), 0);
        BusyCores load;
        ASSERT_EQ(m.StartRenderThread(NumberedRenderLoop, &probe), 0);
        ASSERT_EQ(m.Start(), 0);
        // Past the first second, which the sink takes at once, blocks go out in real time.
        ASSERT_TRUE(RenderReaches([&] { return probe.blocks.load() >= 130; }));
        m.DelayNextBlock(kHeldMicroseconds);
        ASSERT_TRUE(RenderReaches([&] { return probe.blocks.load() >= 170; }));
        m.Stop();
        m.StopRenderThread();
    }
    std::ifstream in(config.OutputFile("vorltest"), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<double> left;
    std::vector<double> right;
    ReadInt16Levels(bytes, &left, &right);
    const StreamCheck check = CheckFadedJoins(left, right, AudioDeviceManager::kJoinFadeFrames);
    EXPECT_TRUE(check.faults.empty()) << Faults(check);
    EXPECT_GE(check.silences, 1);
    EXPECT_GE(check.longest_silence, 5 * 480) << check.silences << " silences";
    // Every frame the sink took from the stream's start on was due, and played but for
    // the hold's: its periods, one more where it ended inside one, and a fade at each of
    // its edges.
    ASSERT_GE(check.first, 0);
    const int64_t silent = static_cast<int64_t>(left.size()) - check.first - check.played;
    EXPECT_LE(silent, int64_t{kHeldMicroseconds} * 48000 / 1000000 + 480 +
                          2 * AudioDeviceManager::kJoinFadeFrames)
        << check.played << " of " << static_cast<int64_t>(left.size()) - check.first
        << " frames played";
}

namespace {

// Levels of one callback's left channel, as the test plays the device (see FloatLevel).
std::vector<double> CallLevels(bool asio, int frames) {
    std::vector<double> levels;
    if (asio) {
        std::vector<float> left(static_cast<size_t>(frames), 9.0f);
        std::vector<float> right(static_cast<size_t>(frames), 9.0f);
        float* outputs[2] = {left.data(), right.data()};
        AudioDeviceManager::ASIOCallback(nullptr, outputs, 0, 2, frames, 0);
        for (float v : left) levels.push_back(FloatLevel(v));
    } else {
        std::vector<int16_t> buffer(2 * static_cast<size_t>(frames), 1234);
        AudioDeviceManager::InterleavedCallback(buffer.data(), frames);
        for (int i = 0; i < frames; ++i) levels.push_back(Int16Level(buffer[2 * i]));
    }
    return levels;
}

}  // namespace

// The test is the device, one block per callback, and holds the render thread once for
// two blocks beyond its cushion. Whatever the cushion and the fade, the device plays the
// stream exactly the fade's length late, and the hold costs two blocks of silence whose
// edges are faded over the fade's length (with no fade they are cut).
TEST_F(AudioDeviceManagerTest, CushionAndFadeSettingsShapeTheGapOfAHeldRenderThread) {
    struct Case {
        const char* what;
        bool asio;
        int block;
        int cushion;
        int fade;
    };
    const Case cases[] = {
        {"JACK's cycle, cushion and fade", true, 256, 512, 64},
        {"no cushion", true, 256, 0, 64},
        {"a longer fade", true, 256, 512, 128},
        {"a fade longer than the block", true, 64, 128, 100},
        {"ALSA's period and cushion", false, 480, 480, 64},
        {"no fade: the gap is cut", false, 480, 480, 0},
    };
    for (const Case& c : cases) {
        AudioDeviceManager m;
        m.SetRenderCushion(c.cushion);
        m.SetJoinFade(c.fade);
        RenderProbe probe;
        probe.manager = &m;
        ASSERT_EQ(m.StartRenderThread(NumberedRenderLoop, &probe), 0);
        SampleFIFO& fifo = m.GetFIFO();
        auto answered = [&] { return fifo.GetOwedFrames() == 0 && fifo.GetStaleFrames() == 0; };
        std::vector<double> played;
        auto call = [&] {
            std::vector<double> levels = CallLevels(c.asio, c.block);
            played.insert(played.end(), levels.begin(), levels.end());
        };
        // The first callback finds nothing: the render thread is held so that it cannot
        // answer before the callback reads.
        m.DelayNextBlock(20000);
        call();
        for (int i = 0; i < 6; ++i) {
            ASSERT_TRUE(RenderReaches(answered)) << c.what;
            call();
        }
        const int cushion_blocks = m.GetCushionFrames() / c.block;
        ASSERT_TRUE(RenderReaches(answered)) << c.what;
        // Held through the cushion, the block after it and two more.
        m.DelayNextBlock(300000);
        for (int i = 0; i < cushion_blocks + 3; ++i) call();
        ASSERT_TRUE(RenderReaches(answered)) << c.what;
        for (int i = 0; i < 6; ++i) {
            call();
            ASSERT_TRUE(RenderReaches(answered)) << c.what;
        }
        m.StopRenderThread();

        // Frame 1 fades in after the first callback's silence and the frames held back.
        const size_t first = static_cast<size_t>(c.block + c.fade);
        ASSERT_GT(played.size(), first + c.fade) << c.what;
        EXPECT_EQ(played[first - 1], 0.0) << c.what;
        EXPECT_TRUE(IsFrame(played[first + c.fade], c.fade + 1)) << c.what;
        std::vector<double> right(played.size());
        for (size_t i = 0; i < played.size(); ++i) right[i] = -played[i];
        const StreamCheck check = CheckFadedJoins(played, right, c.fade);
        EXPECT_TRUE(check.faults.empty()) << c.what << "\n" << Faults(check);
        EXPECT_EQ(check.silences, 1) << c.what;
        EXPECT_EQ(check.longest_silence, 2 * c.block) << c.what;
        // Every frame from where the check began is the stream at full level but for the
        // gap and its two fades.
        EXPECT_EQ(check.played,
                  static_cast<int>(played.size()) - check.first - 2 * c.block - 2 * c.fade)
            << c.what;
    }
}

namespace {

struct EngineRender {
    AudioDeviceManager* manager = nullptr;
    SoundManager* engine = nullptr;
};

// The application's render loop: late frames are skipped, the rest rendered and written.
int EngineRenderLoop(void* argument) {
    auto* r = static_cast<EngineRender*>(argument);
    std::vector<float> buffer(2 * AudioDeviceManager::kMaxBlockFrames);
    uint64_t position = 0;
    int frames = 0;
    while (r->manager->WaitForBlock(&position, &frames)) {
        frames = r->manager->SkipLateFrames(&position, frames);
        if (frames <= 0) continue;
        // Reported as the application reports its blocks, for an output that may idle.
        const uint64_t activity = r->engine->CountActivity();
        const bool silent = r->engine->RenderBlock(position, frames, buffer.data());
        r->manager->GetFIFO().Write(buffer.data(), frames);
        r->manager->NoteBlockWritten(frames, silent, activity);
    }
    return 0;
}

constexpr uint32_t kNoteOn = 0x90u | (60u << 8) | (100u << 16);

// The note as it sounds when started at a block's first frame: one block, interleaved.
std::vector<float> NoteAtABlocksStart(int block, int rate) {
    std::vector<float> reference(2 * static_cast<size_t>(block));
    SoundManager engine;
    engine.CreateDefaultSound();
    engine.SetSampleRate(rate);
    engine.HandleMIDIMessage(kNoteOn);
    engine.RenderBlock(0, block, reference.data());
    return reference;
}

}  // namespace

// A note whose first block the render thread renders late, after the device has played
// three blocks of silence in its place: the note is heard from its attack, as a note
// started at that frame sounds, faded in over the join's fade; it does not start where
// the render had got to.
TEST_F(AudioDeviceManagerTest, ANoteWhoseFirstBlockIsLateStartsWithItsAttack) {
    constexpr int kBlock = 256;
    constexpr int kFade = AudioDeviceManager::kJoinFadeFrames;
    constexpr int kRate = 48000;
    const std::vector<float> reference = NoteAtABlocksStart(kBlock, kRate);
    float loudest = 0.0f;
    for (int i = 0; i < kBlock; ++i) loudest = std::max(loudest, std::fabs(reference[2 * i]));
    ASSERT_GT(loudest, 0.01f);

    SoundManager engine;
    engine.CreateDefaultSound();
    engine.SetSampleRate(kRate);
    AudioDeviceManager m;
    m.SetRenderCushion(0);
    EngineRender render{&m, &engine};
    ASSERT_EQ(m.StartRenderThread(EngineRenderLoop, &render), 0);
    SampleFIFO& fifo = m.GetFIFO();
    auto answered = [&] { return fifo.GetOwedFrames() == 0 && fifo.GetStaleFrames() == 0; };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ASIOCall(kBlock), std::vector<int>(kBlock, 0));
        ASSERT_TRUE(RenderReaches(answered));
    }
    // The note arrives, and the block that starts it is held while three callbacks play
    // silence in its place and in the place of the two after it.
    engine.HandleMIDIMessage(kNoteOn);
    m.DelayNextBlock(300000);
    std::vector<float> left(kBlock);
    std::vector<float> right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    for (int i = 0; i < 4; ++i) {
        AudioDeviceManager::ASIOCallback(nullptr, outputs, 0, 2, kBlock, 0);
        EXPECT_EQ(*std::max_element(left.begin(), left.end()), 0.0f) << i;
    }
    ASSERT_TRUE(RenderReaches(answered));
    AudioDeviceManager::ASIOCallback(nullptr, outputs, 0, 2, kBlock, 0);
    m.StopRenderThread();
    // The silence held back, then the note from its first frame, fading in.
    for (int i = 0; i < kFade; ++i) ASSERT_EQ(left[i], 0.0f) << i;
    for (int i = kFade; i < kBlock; ++i) {
        const int j = i - kFade;
        const float gain = j < kFade ? static_cast<float>(j + 1) / (kFade + 1) : 1.0f;
        ASSERT_NEAR(left[i], reference[2 * j] * gain, 1.0e-5f) << i;
        // Rising from zero within the fade.
        if (j < kFade) {
            ASSERT_LE(std::fabs(left[i]), loudest * gain + 1.0e-5f) << i;
        }
    }
}

namespace {

// A render loop as the application's, reporting each block to the idle output: numbered
// frames (by their position in the stream, so that the device's clock can be checked)
// while `sounding`, else silence. `activity` stands for the engine's stamp.
struct SwitchedRender {
    AudioDeviceManager* manager = nullptr;
    std::atomic<bool> sounding{true};
    std::atomic<uint64_t> activity{0};
    std::atomic<int> blocks{0};
};

int SwitchedRenderLoop(void* argument) {
    auto* r = static_cast<SwitchedRender*>(argument);
    std::vector<float> buffer(2 * AudioDeviceManager::kMaxBlockFrames);
    uint64_t position = 0;
    int frames = 0;
    while (r->manager->WaitForBlock(&position, &frames)) {
        frames = r->manager->SkipLateFrames(&position, frames);
        const uint64_t activity = r->activity.load();
        const bool sounding = r->sounding.load();
        for (int i = 0; i < frames; ++i) {
            const int number = static_cast<int>((position + static_cast<uint64_t>(i)) %
                                                static_cast<uint64_t>(kNumberCycle)) +
                               1;
            buffer[2 * i] = sounding ? NumberedSample(number) : 0.0f;
            buffer[2 * i + 1] = -buffer[2 * i];
        }
        r->manager->GetFIFO().Write(buffer.data(), frames);
        r->blocks.fetch_add(1);
        r->manager->NoteBlockWritten(frames, !sounding, activity);
    }
    return 0;
}

bool SwitchedWatch(void* render, uint64_t quiet, uint64_t) {
    return static_cast<SwitchedRender*>(render)->activity.load() != quiet;
}

}  // namespace

// The idle output: once the blocks were silence for as long as the FIFO holds, the JACK
// callback plays silence itself and asks for no block, so the render thread sleeps; the
// first callback after something moved starts the stream again. Numbered by their
// position, the frames played before and after the silence are all on one clock: after
// each run of silence comes the frame that was due when it began.
TEST_F(AudioDeviceManagerTest, AnIdleOutputSleepsAndKeepsTheStreamOnTheDevicesClock) {
    constexpr int kBlock = 256;
    AudioDeviceManager m;
    SwitchedRender render;
    render.manager = &m;
    m.SetIdleWatch(SwitchedWatch, &render);
    ASSERT_EQ(m.StartRenderThread(SwitchedRenderLoop, &render), 0);
    SampleFIFO& fifo = m.GetFIFO();
    auto answered = [&] { return fifo.GetOwedFrames() == 0 && fifo.GetStaleFrames() == 0; };
    std::vector<int> played;
    auto call = [&] {
        for (int n : ASIOCall(kBlock)) played.push_back(n);
        ASSERT_TRUE(RenderReaches(answered));
    };
    for (int i = 0; i < 20; ++i) call();
    EXPECT_FALSE(m.IsIdle()) << "a sounding stream never idles";
    // The stream's start fades in; the check begins after it.
    played.clear();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        render.sounding.store(false);
        render.activity.fetch_add(1);
        int cycles = 0;
        for (; cycles < 20 && !m.IsIdle(); ++cycles) call();
        ASSERT_TRUE(m.IsIdle());
        EXPECT_LE(cycles, 8) << "idle once the FIFO holds only silence";
        const int blocks = render.blocks.load();
        // Idle cycles: silence, and no block asked for.
        for (int i = 0; i < 30 + 7 * round; ++i) call();
        EXPECT_EQ(render.blocks.load(), blocks);
        EXPECT_TRUE(m.IsIdle());
        EXPECT_EQ(fifo.GetFillFrames(), 0);
        // Something moves: the next callback wakes the render thread.
        render.sounding.store(true);
        render.activity.fetch_add(1);
        call();
        EXPECT_FALSE(m.IsIdle());
        EXPECT_GT(render.blocks.load(), blocks);
        for (int i = 0; i < 10; ++i) call();
    }
    m.StopRenderThread();
    std::vector<int> right;
    for (int n : played) right.push_back(-n);
    const StreamCheck check = CheckWholeSilences(played, right);
    EXPECT_TRUE(check.faults.empty()) << Faults(check);
    EXPECT_EQ(check.silences, 3);
    EXPECT_GT(check.played, 30 * kBlock);
}

// The first note after an idle silence wakes the output and is heard from its attack: the
// frames held back (silence), then the note as it sounds when started at a block's first
// frame, at its full level with no fade.
TEST_F(AudioDeviceManagerTest, TheFirstNoteAfterAnIdleSilenceStartsWithItsAttack) {
    constexpr int kBlock = 256;
    constexpr int kFade = AudioDeviceManager::kJoinFadeFrames;
    constexpr int kRate = 48000;
    const std::vector<float> reference = NoteAtABlocksStart(kBlock, kRate);
    SoundManager engine;
    engine.CreateDefaultSound();
    engine.SetSampleRate(kRate);
    AudioDeviceManager m;
    EngineRender render{&m, &engine};
    m.SetIdleWatch(WatchEngineWhileIdle, &engine);
    ASSERT_EQ(m.StartRenderThread(EngineRenderLoop, &render), 0);
    SampleFIFO& fifo = m.GetFIFO();
    auto answered = [&] { return fifo.GetOwedFrames() == 0 && fifo.GetStaleFrames() == 0; };
    std::vector<float> left(kBlock);
    std::vector<float> right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    uint64_t calls = 0;
    auto call = [&] {
        AudioDeviceManager::ASIOCallback(nullptr, outputs, 0, 2, kBlock, 0);
        ++calls;
        ASSERT_TRUE(RenderReaches(answered));
    };
    for (int i = 0; i < 20 && !m.IsIdle(); ++i) call();
    ASSERT_TRUE(m.IsIdle());
    for (int i = 0; i < 10; ++i) call();
    // The engine's clock follows the idle output: where the next block would start.
    const uint64_t idleClock = engine.samplePosition.load();
    EXPECT_GE(idleClock, (calls - 1) * kBlock);
    EXPECT_LE(idleClock, calls * kBlock);

    engine.HandleMIDIMessage(kNoteOn);
    // The waking cycle and the blocks of the cushion before the note's: silence.
    call();
    EXPECT_FALSE(m.IsIdle());
    for (int i = 0; i < 3; ++i) {
        call();
        if (*std::max_element(left.begin(), left.end()) > 0.0f) break;
    }
    EXPECT_GE(engine.samplePosition.load(), idleClock) << "the clock never goes back";
    for (int i = 0; i < kFade; ++i) ASSERT_EQ(left[i], 0.0f) << i;
    for (int i = kFade; i < kBlock; ++i) {
        ASSERT_NEAR(left[i], reference[2 * (i - kFade)], 1.0e-5f) << i;
    }
    m.StopRenderThread();
}
