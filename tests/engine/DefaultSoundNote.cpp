// One note of the default sound rendered to a WAV file. Every build writes its render;
// given another build's file in VORL_REFERENCE_RENDER (scripts/test-arm64 hands the x86-64
// render to the ARM64 build), the two must agree within float tolerance: the only
// differences allowed are the last bits of the processors' arithmetic.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/sound/SoundManager.h"
#include "synth/audiofiles/WavFile.h"
#include "tests/engine/SoundManagerTesting.h"
#include "tests/support/TestFolder.h"

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kBlock = 256;
constexpr int32_t kHeldBlocks = 94;      // about half a second held
constexpr int32_t kReleasedBlocks = 94;  // and as long after the release

#if defined(__aarch64__)
const char* const kArchitecture = "arm64";
#elif defined(__x86_64__)
const char* const kArchitecture = "x86-64";
#else
const char* const kArchitecture = "other";
#endif

// Interleaved stereo: A4 at velocity 100, held, then released.
std::vector<float> RenderNote() {
    SoundManager manager;
    manager.CreateDefaultSound();
    manager.SetSampleRate(kRate);
    std::vector<float> out(static_cast<size_t>(kBlock) * 2 * (kHeldBlocks + kReleasedBlocks));
    uint64_t position = 0;
    float* block = out.data();
    manager.HandleMIDIMessage(Word(0x90, 69, 100));
    for (int32_t b = 0; b < kHeldBlocks + kReleasedBlocks; ++b) {
        if (b == kHeldBlocks) manager.HandleMIDIMessage(Word(0x80, 69, 0));
        manager.RenderBlock(position, kBlock, block);
        position += kBlock;
        block += 2 * kBlock;
    }
    return out;
}

AudioFormat StereoFloat() {
    AudioFormat format;
    format.encoding = kEncodingFloat;
    format.channels = 2;
    format.bitsPerSample = 32;
    format.sampleRate = kRate;
    return format;
}

void WriteRender(const std::string& path, const std::vector<float>& samples) {
    WavFile file(path.c_str(), kAudioCreate);
    ASSERT_EQ(file.Status(), kAudioOk) << path;
    ASSERT_EQ(file.SetFormat(StereoFloat()), kAudioOk);
    ASSERT_EQ(file.WriteFrames(samples.data(), static_cast<int32_t>(samples.size() / 2)), kAudioOk);
    ASSERT_EQ(file.Close(), kAudioOk);
}

// The samples of a stereo float file; empty when it is not one.
std::vector<float> ReadRender(const std::string& path) {
    WavFile file(path.c_str(), kAudioRead);
    if (file.Status() != kAudioOk) return {};
    const AudioFormat* format = file.GetFormat();
    if (format == nullptr || format->encoding != kEncodingFloat || format->channels != 2 ||
        format->bitsPerSample != 32 || format->sampleRate != kRate)
        return {};
    std::vector<float> samples(static_cast<size_t>(file.FrameCount()) * 2);
    int32_t frames = static_cast<int32_t>(file.FrameCount());
    if (file.ReadFrames(samples.data(), &frames) != kAudioOk) return {};
    samples.resize(static_cast<size_t>(frames) * 2);
    return samples;
}

float Peak(const std::vector<float>& samples) {
    float peak = 0.0f;
    for (float v : samples) peak = std::max(peak, std::fabs(v));
    return peak;
}

TEST(DefaultSoundNote, RenderIsWrittenReadBackAndMatchesTheOtherBuild) {
    const std::vector<float> render = RenderNote();
    const float peak = Peak(render);
    ASSERT_GT(peak, 0.01f) << "the note is silent";
    for (float v : render) ASSERT_TRUE(std::isfinite(v));

    // The build's own render, where scripts/test-arm64 can pick it up.
    const char* folder = std::getenv("VORL_RENDER_DIR");
    const std::string name = std::string("DefaultSoundNote-") + kArchitecture + ".wav";
    const std::string path = folder != nullptr && folder[0] != 0
                                 ? std::string(folder) + "/" + name
                                 : TestFolder::OfCurrentTest().File(name);
    WriteRender(path, render);
    EXPECT_EQ(ReadRender(path), render) << "the file does not give back the render";

    const char* reference = std::getenv("VORL_REFERENCE_RENDER");
    if (reference == nullptr || reference[0] == 0) return;
    const std::vector<float> other = ReadRender(reference);
    ASSERT_EQ(other.size(), render.size()) << reference;
    // Float tolerance relative to the loudness: a few units in the last place of the sums
    // of many partials.
    const float tolerance = 1e-5f * peak;
    float worst = 0.0f;
    size_t worstAt = 0;
    for (size_t i = 0; i < render.size(); ++i) {
        float difference = std::fabs(render[i] - other[i]);
        if (difference > worst) {
            worst = difference;
            worstAt = i;
        }
    }
    std::printf("peak %.6g, largest difference %.3g at sample %zu\n", peak, worst, worstAt);
    EXPECT_LE(worst, tolerance) << "sample " << worstAt << ": " << render[worstAt] << " against "
                                << other[worstAt] << " in " << reference;
}

}  // namespace
