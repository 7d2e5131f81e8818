/*
 * Builds small WAV and AIFF files in memory, writes them to temporary paths and loads them into an
 * AudioSample to check sample conversion, channel splitting and the refusal of bad files. The
 * later tests skip files and make samples from computed sines, whose peaks and levels are known
 * beforehand. These go through AnalyzeTimeframes, which gives a peak list for each window
 * position, and ExtractEnvelope, which gives one level for each step. Expected counts follow from
 * the sample rate, window length and step, so a change to any of those rules shows up as a
 * different count.
 */
#include "synth/analysis/AudioSample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "base/attributes/DataItem.h"
#include "base/containers/TObjectList.h"
#include "synth/analysis/AnalysisStatus.h"
#include "synth/analysis/PeakList.h"
#include "tests/synth/AnalysisSignals.h"
#include "tests/synth/AudioTestFiles.h"

using namespace analysistest;
using audiotest::Bytes;

namespace {

// The claimed size goes to the data chunk alone, so a test can make its header promise more bytes
// than follow; the default of -1 stands for no claim.
Bytes WavBytes(uint32_t tag, uint32_t channels, uint32_t bits, const Bytes& data,
               int64_t claimedSize = -1) {
    using namespace audiotest;
    return RiffContainer("RIFF", "WAVE",
                         RiffChunk("fmt ", WavFormatData(tag, channels, 44100, bits)) +
                             RiffChunk("data", data, claimedSize));
}

Bytes AiffBytes(uint32_t channels, uint32_t bits, const Bytes& data) {
    using namespace audiotest;
    // Bits are rounded up to whole bytes: mono 24-bit takes 3 bytes, so 6 bytes of data are 2
    // frames. Channels and bits must not be zero, as the frame count is divided by this.
    const uint32_t frameBytes = channels * ((bits + 7) / 8);
    Bytes sound = {0, 0, 0, 0, 0, 0, 0, 0};  // offset and block size
    Append(sound, data);
    return IffContainer(
        "FORM", "AIFF",
        IffChunk("COMM", CommonData(channels, static_cast<uint32_t>(data.size()) / frameBytes, bits,
                                    kRate44100)) +
            IffChunk("SSND", sound));
}

// AIFF-C with a compression type ("sowt" stores its samples low byte first).
Bytes AifcBytes(const char* type, const Bytes& data) {
    using namespace audiotest;
    // This helper is fixed to mono 16-bit, hence two bytes for each frame.
    Bytes common = CommonData(1, static_cast<uint32_t>(data.size() / 2), 16, kRate44100);
    Append(common, type);
    // An empty compression name follows the four-character type: a zero length byte and a pad byte
    // that keeps the chunk's length even.
    common.push_back(0);
    common.push_back(0);
    Bytes sound(8, 0);
    Append(sound, data);
    return IffContainer("FORM", "AIFC", IffChunk("COMM", common) + IffChunk("SSND", sound));
}

// Goes through a real file because LoadFile takes a path. A name used again overwrites the earlier
// file, and its ending must suit the bytes.
int32_t Load(AudioSample& sample, const std::string& name, const Bytes& bytes) {
    std::string path = TempPath(name);
    audiotest::WriteBytes(path, bytes);
    return sample.LoadFile(path);
}

std::vector<float> Times(const TObjectList<PeakList*>& lists) {
    std::vector<float> times;
    for (PeakList* list : lists) times.push_back(list->time);
    return times;
}

}  // namespace

// 16-bit samples are scaled by about 1/32767, so the top value gives 1 and the bottom one falls
// just below -1. The 24-bit ones are divided by 2^23: 0x7FFFFF gives 8388607 / 8388608 =
// 0.99999988, and the bottom value is exactly -1.
TEST(AudioSample, ConvertsEachEncodingAndDepth) {
    struct Case {
        const char* name;
        int kind;      // 0 WAV, 1 AIFF, 2 AIFF-C "sowt", 3 AIFF-C "twos"
        uint32_t tag;  // WAV format tag
        uint32_t bits;
        Bytes sample;
        float value;
    };
    const Case cases[] = {
        {"16-bit top", 0, 1, 16, {0xFF, 0x7F}, 32767 * 3.051851e-05f},
        {"16-bit bottom", 0, 1, 16, {0x00, 0x80}, -32768 * 3.051851e-05f},
        {"24-bit bottom", 0, 1, 24, {0x00, 0x00, 0x80}, -1.0f},
        {"24-bit top", 0, 1, 24, {0xFF, 0xFF, 0x7F}, 0.99999988f},
        {"32-bit bottom", 0, 1, 32, {0, 0, 0, 0x80}, -1.0f},
        {"float", 0, 3, 32, {0x00, 0x00, 0x80, 0x3E}, 0.25f},
        {"double", 0, 3, 64, {0, 0, 0, 0, 0, 0, 0xE0, 0x3F}, 0.5f},
        {"8-bit stays silent", 0, 1, 8, {0xFF, 0xFF}, 0.0f},
        {"AIFF 16-bit is big-endian", 1, 1, 16, {0x40, 0x00}, 16384 * 3.051851e-05f},
        {"AIFF 24-bit", 1, 1, 24, {0x80, 0x00, 0x00}, -1.0f},
        {"AIFF-C sowt is little-endian", 2, 1, 16, {0x00, 0x40}, 16384 * 3.051851e-05f},
        {"AIFF-C twos", 3, 1, 16, {0x40, 0x00}, 16384 * 3.051851e-05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioSample sample;
        Bytes data = c.sample;
        audiotest::Append(data, c.sample);  // two frames
        // The format tag matters for WAV alone; the AIFF builders take no tag, and the AIFF-C one
        // also fixes the depth at 16 bits.
        const Bytes bytes = c.kind == 0   ? WavBytes(c.tag, 1, c.bits, data)
                            : c.kind == 1 ? AiffBytes(1, c.bits, data)
                                          : AifcBytes(c.kind == 2 ? "sowt" : "twos", data);
        int32_t status = Load(sample, c.kind == 0 ? "s.wav" : "s.aif", bytes);
        ASSERT_EQ(status, kAnalysisOk);
        ASSERT_EQ(sample.ChannelCount(), 1);
        // The 8-bit case has two bytes in its sample and so four frames once doubled, while the
        // others have two. A lower bound fits them all.
        ASSERT_GE(sample.FrameCount(), 1);
        EXPECT_FLOAT_EQ(sample.channels[0][0], c.value);
        EXPECT_EQ(sample.sampleRate, 44100.0f);
    }
}

TEST(AudioSample, SplitsChannelsAndKeepsItsName) {
    AudioSample sample;
    // Frames (left, right): (0x4000, -0x4000), (0, 0x7FFF).
    Bytes data = {0x00, 0x40, 0x00, 0xC0, 0x00, 0x00, 0xFF, 0x7F};
    ASSERT_EQ(Load(sample, "stereo.WAV", WavBytes(1, 2, 16, data)), kAnalysisOk);
    ASSERT_EQ(sample.ChannelCount(), 2);
    ASSERT_EQ(sample.FrameCount(), 2);
    // 0x4000 is 16384, and 16384 / 32767 = 0.50002, hence the tolerance.
    EXPECT_NEAR(sample.channels[0][0], 0.5f, 1e-4f);
    EXPECT_NEAR(sample.channels[1][0], -0.5f, 1e-4f);
    EXPECT_NEAR(sample.channels[1][1], 1.0f, 1e-4f);
    EXPECT_TRUE(sample.name.EndsWith("stereo.WAV"));
    // Any spelling of the ending is read as WAV, as the folder listing matches it.
    ASSERT_EQ(Load(sample, "mixed.Wav", WavBytes(1, 1, 16, {0x00, 0x40})), kAnalysisOk);
    // The same object held two channels before this load, so a count of 1 shows that a load
    // replaces the old channels.
    EXPECT_EQ(sample.ChannelCount(), 1);
}

TEST(AudioSample, HostileFilesAreRefusedOrBounded) {
    AudioSample sample;
    // This one frame of about 0.5 is the marker that must survive each refused load below.
    ASSERT_EQ(Load(sample, "good.wav", WavBytes(1, 1, 16, {0x00, 0x40})), kAnalysisOk);

    struct Case {
        const char* name;
        Bytes bytes;
    };
    Bytes truncated = WavBytes(1, 1, 16, {0x00, 0x40});
    // 30 bytes end inside the format data: 12 for the container header, 8 for the chunk header and
    // 10 of the format itself.
    truncated.resize(30);
    const Case refused[] = {
        {"empty file", {}},
        {"no data frames", WavBytes(1, 1, 16, {})},
        {"truncated header", truncated},
        {"not audio", Bytes(100, 'x')},
        {"zero channels", WavBytes(1, 0, 16, {0, 0})},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Load(sample, "bad.wav", c.bytes), kAnalysisFailed);
        // The sample is left as it was.
        ASSERT_EQ(sample.FrameCount(), 1);
        EXPECT_NEAR(sample.channels[0][0], 0.5f, 1e-4f);
    }
    EXPECT_EQ(sample.LoadFile(TempPath("missing.wav")), kAnalysisFailed);

    // A data chunk that claims two gigabytes holds what the file has.
    ASSERT_EQ(Load(sample, "claims.wav", WavBytes(1, 1, 16, {0x00, 0x20, 0x00, 0x10}, 0x7FFFFFF0)),
              kAnalysisOk);
    // Four bytes of mono 16-bit data are two frames, whatever the header claims.
    EXPECT_EQ(sample.FrameCount(), 2);
}

// The window covers four periods of the lowest frequency, 4 * 44100 / 55 = 3207 samples, and the
// automatic hop is an eighth of that, 400. Raising the lowest frequency therefore shortens both.
TEST(AudioSample, TimelineWindowsAndHop) {
    // 44.1 kHz and a lowest frequency of 55 Hz: windows of 3207 samples, a hop of 400.
    std::vector<float> x = Sines({{440.0, 0.5}}, 44100, 44100.0);
    AudioSample sample = MakeSample({x}, 44100.0f);
    TObjectList<PeakList*> lists;
    ASSERT_EQ(sample.AnalyzeTimeframes(lists, 0, 0.0f, 55.0f, kSampleByHop, 1.0f, -40.0f, -100.0f),
              kAnalysisOk);
    // Positions 0, 400, ... below 44100 - 3207.
    ASSERT_EQ(lists.CountItems(), 103);
    EXPECT_FLOAT_EQ(lists.ItemAt(1)->time, 400.0f / 44100.0f);
    for (PeakList* list : lists) {
        ASSERT_GE(list->peaks.Count(), 1);
        // Sorting puts the loudest peak first; without it, peaks[0] could be a weaker one.
        list->SortByAmplitudes();
        EXPECT_NEAR(list->peaks[0].frequency, 440.0f, 1.0f);
    }

    // A given hop in seconds.
    TObjectList<PeakList*> hopped;
    ASSERT_EQ(
        sample.AnalyzeTimeframes(hopped, 0, 0.25f, 55.0f, kSampleByHop, 1.0f, -40.0f, -100.0f),
        kAnalysisOk);
    // 0.25 s is 11025 samples. The fourth start, 33075, still lies below 40893 and the next,
    // 44100, does not. The quotients are exact in float, so the lists can be compared for
    // equality.
    EXPECT_EQ(Times(hopped), (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f}));
}

TEST(AudioSample, StrategiesWidenTheirSteps) {
    AudioSample sample = MakeSample({Sines({{440.0, 0.5}}, 3 * 8000, 8000.0)}, 8000.0f);
    TObjectList<PeakList*> lists;
    ASSERT_EQ(sample.AnalyzeTimeframes(lists, 0, 0.0f, 100.0f, kSample50Then100Then200ms, 1.0f,
                                       -40.0f, -100.0f),
              kAnalysisOk);
    std::vector<float> expected;
    // The step depends on the time reached: 20 steps of 50 ms fill the first second, 10 of 100 ms
    // the second, and 200 ms applies from there on. The window is 4 / 100 Hz = 40 ms, so 2.8 s is
    // the last start below 2.96 s.
    for (int i = 0; i < 20; ++i) expected.push_back(0.05f * i);
    for (int i = 0; i < 10; ++i) expected.push_back(1.0f + 0.1f * i);
    for (int i = 0; i < 5; ++i) expected.push_back(2.0f + 0.2f * i);  // while below 3 s - 40 ms
    std::vector<float> times = Times(lists);
    ASSERT_EQ(times.size(), expected.size());
    for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], expected[i], 1e-3f) << i;
}

TEST(AudioSample, TimelineRefusesWhatWouldNeverAdvance) {
    AudioSample sample = MakeSample({Sines({{440.0, 0.5}}, 44100, 44100.0)}, 44100.0f);
    struct Case {
        const char* name;
        int32_t channel;
        float hop;
        float lowest;
        int32_t strategy;
        int32_t status;
    };
    // Each row spoils one argument. At 400000 Hz four periods are 0.44 samples, so there is no
    // window. At 30000 Hz the window is 5 samples and an eighth of it is less than one. A hop of
    // 1e-5 s is 0.44 samples. A hop that rounds to zero would keep the loop at the same position
    // for ever.
    const Case cases[] = {
        {"unlisted strategy", 0, 0.0f, 55.0f, 7, kAnalysisBadStrategy},
        {"negative strategy", 0, 0.0f, 55.0f, -1, kAnalysisBadStrategy},
        {"missing channel", 1, 0.0f, 55.0f, kSampleByHop, kAnalysisNoChannel},
        {"transform above the limit", 0, 0.0f, 5.0f, kSampleByHop, kAnalysisBadFrequency},
        {"no lowest frequency", 0, 0.0f, 0.0f, kSampleByHop, kAnalysisBadFrequency},
        {"window under one sample", 0, 0.0f, 400000.0f, kSampleByHop, kAnalysisBadFrequency},
        {"hop of half a sample", 0, 1e-5f, 55.0f, kSampleByHop, kAnalysisBadStep},
        {"automatic hop under a sample", 0, 0.0f, 30000.0f, kSampleByHop, kAnalysisBadStep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TObjectList<PeakList*> lists;
        EXPECT_EQ(sample.AnalyzeTimeframes(lists, c.channel, c.hop, c.lowest, c.strategy, 1.0f,
                                           -40.0f, -100.0f),
                  c.status);
        EXPECT_EQ(lists.CountItems(), 0);
    }
    // A strategy step under one sample at a very low rate.
    AudioSample slow = MakeSample({std::vector<float>(100, 0.5f)}, 10.0f);
    TObjectList<PeakList*> lists;
    EXPECT_EQ(slow.AnalyzeTimeframes(lists, 0, 0.0f, 1.0f, kSampleEvery50ms, 1.0f, -40.0f, -100.0f),
              kAnalysisBadStep);
}

TEST(AudioSample, TimelineStopsAtSilenceAndDividesFrequencies) {
    // A harmonic series at 220 Hz for 0.5 s, then silence.
    std::vector<float> x = Sines(HarmonicSeries(220.0, 4), 24000, 48000.0);
    x.resize(48000, 0.0f);
    AudioSample sample = MakeSample({x}, 48000.0f);
    TObjectList<PeakList*> lists;
    ASSERT_EQ(
        sample.AnalyzeTimeframes(lists, 0, 0.05f, 55.0f, kSampleByHop, 220.0f, -40.0f, -60.0f),
        kAnalysisOk);
    // Starts 0.05 s apart over 0.5 s of sound give about ten windows; the bound of 8 leaves room
    // for the last ones, which reach into the silence.
    ASSERT_GE(lists.CountItems(), 8);
    EXPECT_LE(lists.ItemAt(lists.CountItems() - 1)->time, 0.5f);
    PeakList* first = lists.ItemAt(0);
    first->SortByFrequencies();
    ASSERT_EQ(first->peaks.Count(), 4);
    // The call passed 220 Hz as the divisor, so the peaks come back as harmonic numbers: 220 gives
    // 1 and 880 gives 4.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(first->peaks[k].frequency, k + 1.0f, 0.01f) << k;

    // Silence from the start: no windows at all.
    AudioSample quiet = MakeSample({std::vector<float>(48000, 0.0f)}, 48000.0f);
    TObjectList<PeakList*> none;
    EXPECT_EQ(quiet.AnalyzeTimeframes(none, 0, 0.0f, 55.0f, kSampleByHop, 1.0f, -40.0f, -60.0f),
              kAnalysisOk);
    EXPECT_EQ(none.CountItems(), 0);
}

TEST(AudioSample, EnvelopeOfASineAndItsSilentTail) {
    std::vector<float> x = Sines({{1000.0, 0.8}}, 44100, 44100.0);
    AudioSample sample = MakeSample({x}, 44100.0f);
    TArray<float> envelope;
    ASSERT_EQ(sample.ExtractEnvelope(envelope, 0, 10.0f, false, 0), kAnalysisOk);
    // A step of 10 ms is 441 samples, and 44100 / 441 = 100. Each step holds ten whole cycles of
    // the 1000 Hz sine, so the levels are nearly equal.
    ASSERT_EQ(envelope.Count(), 100);
    float largest = 0.0f;
    for (float v : envelope) {
        EXPECT_NEAR(v, 1.0f, 0.01f);
        largest = std::max(largest, v);
    }
    // The levels are relative to the largest one, so a sine of 0.8 still reaches exactly 1.
    EXPECT_EQ(largest, 1.0f);

    x.resize(44100 + 22050, 0.0f);
    AudioSample tailed = MakeSample({x}, 44100.0f);
    ASSERT_EQ(tailed.ExtractEnvelope(envelope, -1, 10.0f, true, 0), kAnalysisOk);
    // 1.5 s would make 150 steps, so 101 shows that the silent tail is cut. With the flag set the
    // envelope also starts at 0, and the sound follows at index 1.
    ASSERT_EQ(envelope.Count(), 101);
    EXPECT_EQ(envelope[0], 0.0f);
    EXPECT_NEAR(envelope[1], 1.0f, 0.01f);
}

TEST(AudioSample, EnvelopeRefusals) {
    AudioSample sample = MakeSample({Sines({{1000.0, 0.8}}, 4410, 44100.0)}, 44100.0f);
    AudioSample silent = MakeSample({std::vector<float>(4410, 0.0f)}, 44100.0f);
    // Filled beforehand, so the zero count after the first refusal shows that a failed call clears
    // old values.
    TArray<float> envelope = {0.5f, 0.25f};
    EXPECT_EQ(sample.ExtractEnvelope(envelope, 1, 10.0f, false, 0), kAnalysisNoChannel);
    EXPECT_EQ(envelope.Count(), 0);
    EXPECT_EQ(sample.ExtractEnvelope(envelope, 0, 0.0f, false, 0), kAnalysisBadStep);
    // 0.01 ms is 0.44 samples at this rate, too short for a step.
    EXPECT_EQ(sample.ExtractEnvelope(envelope, 0, 0.01f, false, 0), kAnalysisBadStep);
    EXPECT_EQ(sample.ExtractEnvelope(envelope, 0, -5.0f, false, 0), kAnalysisBadStep);
    // A NaN makes each ordered comparison false, so a plain "less than one sample" test would let
    // it through.
    EXPECT_EQ(sample.ExtractEnvelope(envelope, 0, NAN, false, 0), kAnalysisBadStep);
    // A silent channel has no largest level to divide by, so it gets its own status and not an
    // envelope of zeros.
    EXPECT_EQ(silent.ExtractEnvelope(envelope, 0, 10.0f, true, 0), kAnalysisSilent);
    EXPECT_EQ(envelope.Count(), 0);
    // A start past the end finds nothing to measure.
    EXPECT_EQ(sample.ExtractEnvelope(envelope, 0, 10.0f, false, 1000000), kAnalysisSilent);
}

// The lone peak is still exactly 1 after smoothing and its zero neighbours stay at 0. An envelope
// of zeros must stay zero and not turn into NaN through a division by its largest value, and an
// empty one must be accepted.
TEST(AudioSample, SmoothingAndHalving) {
    TArray<float> envelope = {0.0f, 1.0f, 0.0f};
    SmoothEnvelope(envelope);
    EXPECT_EQ(envelope[0], 0.0f);
    EXPECT_EQ(envelope[1], 1.0f);
    EXPECT_EQ(envelope[2], 0.0f);

    TArray<float> zeros = {0.0f, 0.0f, 0.0f};
    SmoothEnvelope(zeros);
    EXPECT_EQ(zeros[1], 0.0f);
    TArray<float> empty;
    SmoothEnvelope(empty);

    for (int n : {20, 11}) {
        TArray<float> values;
        for (int i = 0; i < n; ++i) values.AddItem(1.0f - 0.01f * i);
        DataItem step(10.0f);
        HalveEnvelopeResolution(values, step);
        // Values are taken in pairs and an odd last one is kept: 20 become 10, and 11 become 6.
        // The step doubles with it, from 10 to 20, so the envelope still spans about the same
        // time.
        EXPECT_EQ(values.Count(), (n + 1) / 2);
        EXPECT_FLOAT_EQ(step.AsFloat(), 20.0f);
        EXPECT_FLOAT_EQ(values[0], 1.0f);
    }
}
