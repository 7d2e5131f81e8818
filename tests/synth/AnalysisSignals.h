#pragma once
// Known signals for the analysis tests: sums of sines, silence, clicks, held in an
// AudioSample or written to WAV files.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "synth/analysis/AudioSample.h"
#include "synth/audiofiles/AudioFile.h"

namespace analysistest {

struct Sine {
    double frequency;
    double amplitude;
    double phase = 0.0;  // cycles
};

inline std::vector<float> Sines(const std::vector<Sine>& sines, int32_t frames, double rate) {
    std::vector<float> x(static_cast<size_t>(frames), 0.0f);
    for (int32_t i = 0; i < frames; ++i) {
        double v = 0.0;
        for (const Sine& s : sines)
            v += s.amplitude * std::sin(2.0 * M_PI * (s.frequency * i / rate + s.phase));
        x[i] = static_cast<float>(v);
    }
    return x;
}

// Harmonics 1 .. count of a fundamental, amplitude 1 / k.
inline std::vector<Sine> HarmonicSeries(double fundamental, int32_t count) {
    std::vector<Sine> sines;
    for (int32_t k = 1; k <= count; ++k) sines.push_back({fundamental * k, 1.0 / k});
    return sines;
}

inline AudioSample MakeSample(const std::vector<std::vector<float>>& channels, float rate) {
    AudioSample sample;
    sample.sampleRate = rate;
    sample.channels.SetCount(static_cast<int>(channels.size()));
    for (size_t c = 0; c < channels.size(); ++c) {
        TArray<float>& channel = sample.channels[static_cast<int>(c)];
        channel.SetCount(0);
        for (float v : channels[c]) channel.AddItem(v);
    }
    return sample;
}

inline std::string TempPath(const std::string& name) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return ::testing::TempDir() + "vorl_analysis_" + info->name() + "_" + name;
}

// A mono WAV file of the samples: 16-bit PCM (clipped to its range), or 32-bit float with
// the samples as they are (NaN and infinities too).
inline void WriteWav(const std::string& path, const std::vector<float>& x, int32_t rate,
                     bool floats) {
    AudioFile file(path.c_str(), kAudioFileWav, kAudioCreate);
    ASSERT_EQ(file.Status(), kAudioOk);
    AudioFormat format;
    format.encoding = floats ? kEncodingFloat : kEncodingPCM;
    format.channels = 1;
    format.bitsPerSample = floats ? 32 : 16;
    format.sampleRate = rate;
    ASSERT_EQ(file.SetFormat(format), kAudioOk);
    std::vector<int16_t> samples(floats ? 0 : x.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        float v = std::fmax(-32768.0f, std::fmin(32767.0f, x[i] * 32767.0f));
        samples[i] = static_cast<int16_t>(v);
    }
    const void* frames = floats ? static_cast<const void*>(x.data()) : samples.data();
    if (!x.empty()) {
        ASSERT_EQ(file.WriteFrames(frames, static_cast<int32_t>(x.size())), kAudioOk);
    }
    ASSERT_EQ(file.Close(), kAudioOk);
}

inline void WriteWav16(const std::string& path, const std::vector<float>& x, int32_t rate) {
    WriteWav(path, x, rate, false);
}

inline void WriteWavFloat(const std::string& path, const std::vector<float>& x, int32_t rate) {
    WriteWav(path, x, rate, true);
}

}  // namespace analysistest
