/*
 * Plays a computed stereo signal through the ALSA library into a file and compares the file with
 * the signal sample by sample. AlsaTestConfig supplies the devices, and tests that need them are
 * skipped when the library did not load it. Producer::Fill runs on the output's writer thread and
 * shares its progress with the test through atomics. The order the output expects is Open,
 * Configure, Start, Stop, Close; calls out of that order are refused, while Stop and Close on an
 * output that was never opened do no harm.
 */
#include "platform/PcmOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "tests/support/AlsaTestConfig.h"

using platform::PcmOutput;
using platform::PcmOutputDevice;

namespace {

bool Lists(const std::vector<PcmOutputDevice>& list, const char* name) {
    return std::any_of(list.begin(), list.end(),
                       [&](const PcmOutputDevice& d) { return d.name == name; });
}

// The test configuration reached the library when its hinted device is listed.
bool TestConfigLoaded() {
    // Install comes before the listing, so that the library can find the test configuration when
    // it looks up its devices.
    AlsaTestConfig::Install();
    std::vector<PcmOutputDevice> shared;
    platform::ListPcmOutputs(&shared, nullptr);
    return Lists(shared, "vorltest");
}

// Waits for a condition the output thread brings about; a bound only against a hang.
template <typename Condition>
bool Eventually(Condition condition) {
    // At most 2000 waits of 5 ms, about 10 s, before the last look decides.
    for (int i = 0; i < 2000 && !condition(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

// Sample k of the stream: the left channel counts frames, the right one counts down.
int16_t Expected(int64_t sample) {
    // Samples alternate left and right, so sample 6 is frame 3 left, value 3, and sample 7 is
    // frame 3 right, value -3. The remainder by 30000 keeps both signs within 16 bits.
    int64_t frame = sample / 2;
    int16_t value = static_cast<int16_t>(frame % 30000);
    return sample % 2 == 0 ? value : static_cast<int16_t>(-value);
}

// The signal source handed to Start as its context. It must outlive the running output, since Fill
// writes to it from the writer thread.
struct Producer {
    std::atomic<int64_t> frames{0};
    std::atomic<int> calls{0};
    std::atomic<int> last_count{0};

    static void Fill(void* context, int16_t* samples, int count) {
        auto* self = static_cast<Producer*>(context);
        int64_t first = self->frames.load();
        // Count is in frames, each two samples wide. The signal goes on from the frames already
        // delivered, so a period lost, repeated or swapped shows up as a wrong value in the file.
        for (int64_t i = 0; i < 2 * int64_t{count}; ++i) samples[i] = Expected(2 * first + i);
        self->frames.store(first + count);
        self->last_count.store(count);
        // Calls goes up last, so a test that sees the new count also sees the frames and
        // last_count of that call.
        self->calls.fetch_add(1);
    }
};

// Joins byte pairs low byte first, whatever the byte order of the machine. An odd byte at the end
// is dropped, and a file that cannot be opened gives an empty list.
std::vector<int16_t> ReadSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                          (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    }
    return samples;
}

}  // namespace

// Only a name that starts with "hw:" counts as exclusive here; "plughw:" contains the same letters
// but is shared.
TEST(PcmOutput, NamesSortIntoSharedAndExclusiveKinds) {
    EXPECT_TRUE(platform::IsExclusivePcmName("hw:CARD=PCH,DEV=0"));
    EXPECT_TRUE(platform::IsExclusivePcmName("hw:0,0"));
    EXPECT_FALSE(platform::IsExclusivePcmName("plughw:CARD=PCH,DEV=0"));
    EXPECT_FALSE(platform::IsExclusivePcmName("default"));
    EXPECT_FALSE(platform::IsExclusivePcmName("pipewire"));
}

TEST(PcmOutput, ListsDefaultFirstAndTheHintedDevices) {
    if (!TestConfigLoaded()) GTEST_SKIP() << "the ALSA library did not load the test config";
    std::vector<PcmOutputDevice> shared;
    std::vector<PcmOutputDevice> exclusive;
    platform::ListPcmOutputs(&shared, &exclusive);
    ASSERT_FALSE(shared.empty());
    EXPECT_EQ(shared[0].name, "default");
    EXPECT_TRUE(Lists(shared, "vorlbroken"));
    // The library's "null" device is kept out of the list, while "vorlbroken" stays in although
    // opening it fails: listing does not try a device out.
    EXPECT_FALSE(Lists(shared, "null"));
    auto test = std::find_if(shared.begin(), shared.end(),
                             [](const PcmOutputDevice& d) { return d.name == "vorltest"; });
    ASSERT_NE(test, shared.end());
    EXPECT_EQ(test->description, "Vorl test output");
    // "default" stands first and must not turn up a second time among the hinted devices.
    EXPECT_EQ(std::count_if(shared.begin(), shared.end(),
                            [](const PcmOutputDevice& d) { return d.name == "default"; }),
              1);
    EXPECT_TRUE(exclusive.empty());
}

TEST(PcmOutput, RefusesWhatCannotOpenAndCallsOutOfOrder) {
    AlsaTestConfig::Install();
    PcmOutput output;
    EXPECT_EQ(output.Configure(48000, 480, 2), platform::kPcmOutputNotOpen);
    EXPECT_EQ(output.Start(Producer::Fill, nullptr), platform::kPcmOutputNotOpen);
    // Each failure says why, in the words of the call that failed.
    const struct {
        const char* name;
        const char* why;
    } refused[] = {
        {"no_such_device_here", "snd_pcm_open: No such file or directory"},
        {"", "no device name"},
        {nullptr, "no device name"},
        {"vorlbroken", "snd_pcm_open: No such file or directory"},
    };
    // The same output object is used throughout, so each failure text must replace the one before
    // it.
    for (const auto& r : refused) {
        EXPECT_EQ(output.Open(r.name, false), platform::kPcmOutputFailed) << r.why;
        EXPECT_EQ(output.Failure(), r.why) << (r.name != nullptr ? r.name : "(null)");
    }
    EXPECT_FALSE(output.IsOpen());
    EXPECT_FALSE(output.IsRunning());
    output.Stop();
    output.Close();
}

TEST(PcmOutput, WriterThreadPlaysWhatTheFillFunctionProduced) {
    if (!TestConfigLoaded()) GTEST_SKIP() << "the ALSA library did not load the test config";
    const AlsaTestConfig& config = AlsaTestConfig::Install();
    // Declared outside the block so that it outlives the output and its frame count can still be
    // read afterwards.
    Producer producer;
    {
        PcmOutput output;
        ASSERT_EQ(output.Open("vorltest", false), platform::kPcmOutputOk);
        // 441 frames at 44100 Hz make a period of 10 ms.
        ASSERT_EQ(output.Configure(44100, 441, 3), platform::kPcmOutputOk);
        EXPECT_EQ(output.Rate(), 44100);
        EXPECT_EQ(output.PeriodFrames(), 441);
        EXPECT_GE(output.BufferFrames(), output.PeriodFrames());
        ASSERT_EQ(output.Start(Producer::Fill, &producer), platform::kPcmOutputOk);
        EXPECT_EQ(output.Failure(), "") << "nothing failed";
        EXPECT_TRUE(Eventually([&] { return producer.calls.load() >= 40; }));
        EXPECT_TRUE(output.IsRunning());
        output.Stop();
        EXPECT_FALSE(output.IsRunning());
        // Nothing is asked for once Stop has returned.
        int calls = producer.calls.load();
        // Two periods' worth of time, enough for a writer thread that was still running to ask
        // again.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(producer.calls.load(), calls);
        EXPECT_EQ(producer.last_count.load(), 441);
    }
    // The output is already destroyed here, so the file is read after the device was closed.
    std::vector<int16_t> samples = ReadSamples(config.OutputFile("vorltest"));
    // At least three periods must have arrived, 2 * 441 * 3 = 2646 samples. The upper bound is
    // what Fill produced, as Stop may drop periods that were filled but not yet played.
    ASSERT_GE(samples.size(), 2u * 441 * 3);
    ASSERT_LE(samples.size(), 2 * static_cast<size_t>(producer.frames.load()));
    EXPECT_EQ(samples.size() % 2, 0u);
    for (size_t i = 0; i < samples.size(); ++i) {
        ASSERT_EQ(samples[i], Expected(static_cast<int64_t>(i))) << "sample " << i;
    }
}

TEST(PcmOutput, RestartsAfterStop) {
    if (!TestConfigLoaded()) GTEST_SKIP() << "the ALSA library did not load the test config";
    PcmOutput output;
    ASSERT_EQ(output.Open("default", false), platform::kPcmOutputOk);
    // Zero for rate and period leaves the choice to the output: 48000 Hz and 480 frames.
    ASSERT_EQ(output.Configure(0, 0, 2), platform::kPcmOutputOk);
    EXPECT_EQ(output.Rate(), 48000);
    EXPECT_EQ(output.PeriodFrames(), 480);
    for (int run = 0; run < 2; ++run) {
        // A new producer for each run starts again at frame 0. Stop ends the writer thread before
        // the producer goes out of scope.
        Producer producer;
        ASSERT_EQ(output.Start(Producer::Fill, &producer), platform::kPcmOutputOk);
        // A second Start is refused while the first run goes on, and the run must survive it, as
        // the wait below shows.
        EXPECT_EQ(output.Start(Producer::Fill, &producer), platform::kPcmOutputFailed);
        // Past its first second a sink without a clock is fed one period at a time.
        EXPECT_TRUE(Eventually([&] { return producer.frames.load() >= 48000 + 4800; }));
        output.Stop();
    }
    output.Close();
    EXPECT_FALSE(output.IsOpen());
}
