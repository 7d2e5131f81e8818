/*
 * Checks AudioSpectrum from the transform up to the measures taken from its bins. Computed sines
 * or noise go in as raw samples or as a window of an AudioSample, and the resulting bins feed
 * FindPeaks, whose PeakList in turn feeds FindFundamental and the time frame version. Other tests
 * skip the transform and fill the bins by hand, so that picking rules, levels, conversion to
 * Partials and energy measures can be worked out on paper. The two transform paths differ in
 * scale: the FFT path gives a sine's amplitude, while the direct one gives unscaled sums.
 */
#include "synth/analysis/AudioSpectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "synth/analysis/PeakList.h"
#include "synth/partials/Partials.h"
#include "tests/synth/AnalysisSignals.h"

using namespace analysistest;

namespace {

constexpr float kRate = 48000.0f;

// A spectrum of the given amplitudes at 100 Hz, 200 Hz, ... with levels set.
AudioSpectrum Bins(const std::vector<float>& amplitudes) {
    AudioSpectrum s;
    for (size_t i = 0; i < amplitudes.size(); ++i)
        s.bins.AddItem({100.0f * (i + 1), amplitudes[i], 0.0f, 0.0f});
    // With false the amplitudes stay as given and the levels are filled in; with true the largest
    // amplitude would become 1. Tests that expect the given numbers, such as the energy of {3, 4},
    // depend on this.
    s.NormalizeAmplitudes(false);
    return s;
}

TArray<freq_ampl> Values(const std::vector<float>& frequencies) {
    TArray<freq_ampl> values;
    // Equal amplitudes leave the frequencies as the only difference between the entries.
    for (float f : frequencies) values.AddItem({f, 1.0f, 0.0f, 0.0f});
    return values;
}

}  // namespace

TEST(AudioSpectrum, FullScaleSineOnTheFFTAndTheDirectPath) {
    const int32_t k = 10;
    // Bin 10 lies at 468.75 Hz, which makes ten whole cycles in 1024 samples, so nothing leaks
    // into the neighbouring bins.
    std::vector<float> x = Sines({{k * kRate / 1024.0, 1.0}}, 1024, kRate);
    AudioSpectrum fft;
    EXPECT_NEAR(fft.AnalyzeSamples(x.data(), 1024, kRate, 1024, nullptr), 1.0f, 1e-3f);
    ASSERT_EQ(fft.bins.Count(), 512);
    // There is no bin for 0 Hz: index k - 1 holds k * rate / size. That is why 1024 samples give
    // 512 bins and bins[k] below is already the next one up.
    EXPECT_FLOAT_EQ(fft.bins[k - 1].frequency, k * kRate / 1024.0f);
    EXPECT_NEAR(fft.bins[k - 1].amplitude, 1.0f, 1e-4f);
    EXPECT_NEAR(fft.bins[k - 1].level, 0.0f, 1e-3f);
    EXPECT_NEAR(fft.bins[k].amplitude, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(fft.binSpacing, kRate / 1024.0f);
    EXPECT_EQ(fft.transformSize, 1024);
    EXPECT_EQ(fft.windowLength, 1024);

    AudioSpectrum direct;
    direct.AnalyzeSamples(x.data(), 1000, kRate, 1000, nullptr);
    ASSERT_EQ(direct.bins.Count(), 500);
    float strongest = 0.0f;
    for (const freq_ampl& b : direct.bins) strongest = std::max(strongest, b.amplitude);
    // An unscaled full-scale sine reaches N / 2 = 500 when it falls on a bin. Here it falls at 10
    // * 1000 / 1024 = 9.77, about a quarter bin off, so the strongest bin is nearer 456, and the
    // tolerance has to cover that.
    EXPECT_NEAR(strongest, 500.0f, 50.0f);
}

// Every size that is no power of two: the bins are the direct sums over the reversed
// samples, unscaled, whether the size is summed one by one or by convolution (above 256),
// checked against the sums made here from a table of the N roots.
TEST(AudioSpectrum, TheDirectPathGivesTheSumsOfEverySize) {
    // 256 and 257 lie on either side of the switch from summing to convolution. 256 is a power of
    // two, but calling TransformDFT by name keeps it on the direct path.
    for (int32_t size : {255, 256, 257, 1000, 4097, 6000}) {
        SCOPED_TRACE(size);
        std::vector<float> x(static_cast<size_t>(size));
        uint32_t seed = 12345;
        for (float& v : x) {
            // A fixed seed gives the same noise on each run. The upper 24 bits fit a float exactly
            // and are mapped to the range from -1 up to, but not including, 1.
            seed = seed * 1664525u + 1013904223u;
            v = static_cast<float>(seed >> 8) / 16777216.0f * 2.0f - 1.0f;
        }
        AudioSpectrum spectrum;
        spectrum.TransformDFT(x.data(), size, 48000);
        ASSERT_EQ(spectrum.bins.Count(), size / 2);
        std::vector<double> cosines(static_cast<size_t>(size));
        std::vector<double> sines(static_cast<size_t>(size));
        for (int32_t i = 0; i < size; ++i) {
            cosines[size_t(i)] = std::cos(2 * M_PI * i / size);
            sines[size_t(i)] = std::sin(2 * M_PI * i / size);
        }
        double worst = 0.0;
        for (int32_t k = 1; k <= size / 2; ++k) {
            double re = 0.0;
            double im = 0.0;
            for (int32_t n = 0; n < size; ++n) {
                const double v = x[size_t(size - 1 - n)];
                // The roots repeat after N steps, so the product is reduced to a table index: for
                // size 1000, k = 3 and n = 500 give 1500 and so entry 500. This avoids the
                // rounding error of taking the sine of a large angle.
                const auto at = static_cast<size_t>(int64_t{k} * n % size);
                re += v * cosines[at];
                im -= v * sines[at];
            }
            const freq_ampl& bin = spectrum.bins[k - 1];
            const double magnitude = std::sqrt(re * re + im * im);
            worst = std::max(worst, std::fabs(bin.amplitude - magnitude));
            EXPECT_FLOAT_EQ(bin.frequency, static_cast<float>(48000.0 * k / size));
            // The phase of a bin near zero is mostly rounding noise, so it is compared only where
            // the magnitude is large enough to fix it.
            if (magnitude > 1.0) {
                // The real part comes first, so the phase is counted from a sine and not from a
                // cosine. It is then moved into 0 to 2 pi, the range that the bins are compared
                // in.
                double phase = std::atan2(re, im);
                if (phase < 0) phase += 2 * M_PI;
                double off = std::fabs(bin.phase - phase);
                // Measures the distance the short way round the circle; otherwise 0.00001 and
                // 6.28318 would look far apart although they are almost the same phase.
                off = std::min(off, 2 * M_PI - off);
                EXPECT_LT(off, 1e-4) << "bin " << k;
            }
        }
        EXPECT_LT(worst, 1e-4 * std::sqrt(size)) << "amplitudes of about sqrt(N)";
    }
}

TEST(AudioSpectrum, SumOfSinesGivesItsPeaksWithinABin) {
    // Off-bin frequencies through the analysis window: peaks within a bin, amplitudes
    // within 5 % once the Blackman-Harris window's gain of 0.35875 and the zero padding
    // (4096 samples in a transform of 16384, scaled by 2 / 16384) are taken out.
    const std::vector<Sine> sines = {{261.7, 0.5}, {523.1, 0.25}, {1187.9, 0.125}};
    std::vector<float> x = Sines(sines, 8192, kRate);
    AudioSample sample = MakeSample({x}, kRate);
    TArray<float> window;
    MakeBlackmanHarrisWindow(window, 4096);
    AudioSpectrum s;
    float loudest = s.AnalyzeWindow(sample, 0, 1000, 4096, 16384, &window);
    EXPECT_GT(loudest, 0.5f);
    // The loudest sample cannot exceed the sum of the three amplitudes, 0.5 + 0.25 + 0.125.
    EXPECT_LE(loudest, 0.875f);
    PeakList peaks;
    float strongest = 0.0f;
    s.FindPeaks(peaks, &strongest, -60.0f, 30.0f, 2000.0f, true, true);
    ASSERT_EQ(peaks.peaks.Count(), 3);
    const float bin = kRate / 16384.0f;
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(peaks.peaks[i].frequency, sines[i].frequency, bin) << i;
        // 0.25 is 4096 / 16384, the share of the transform that holds samples. A sine of 0.5 thus
        // shows up as 0.5 * 0.35875 * 0.25 = 0.045 and is scaled back here.
        EXPECT_NEAR(peaks.peaks[i].amplitude / (0.35875f * 0.25f), sines[i].amplitude,
                    0.05 * sines[i].amplitude)
            << i;
    }
    // The value handed back is the strongest peak's frequency, not its amplitude.
    EXPECT_NEAR(strongest, 261.7f, bin);
}

TEST(AudioSpectrum, SilenceAndAClick) {
    std::vector<float> silence(2048, 0.0f);
    AudioSpectrum quiet;
    EXPECT_EQ(quiet.AnalyzeSamples(silence.data(), 2048, kRate, 0, nullptr), 0.0f);
    PeakList none;
    // Starts at a value that cannot be the answer, so the 0 below must have been written by
    // FindPeaks.
    float strongest = 5.0f;
    quiet.FindPeaks(none, &strongest, -100.0f, 0.0f, 24000.0f, true, false);
    EXPECT_EQ(none.peaks.Count(), 0);
    EXPECT_EQ(strongest, 0.0f);
    EXPECT_EQ(quiet.FindFundamental(), quiet.bins[0].frequency);  // no crash, a defined answer

    // A click has a flat spectrum: no peaks, noise-like.
    std::vector<float> click(2048, 0.0f);
    click[0] = 1.0f;
    AudioSpectrum flat;
    EXPECT_EQ(flat.AnalyzeSamples(click.data(), 2048, kRate, 0, nullptr), 1.0f);
    PeakList clickPeaks;
    flat.FindPeaks(clickPeaks, nullptr, -100.0f, 0.0f, 24000.0f, true, false);
    EXPECT_EQ(clickPeaks.peaks.Count(), 0);
    EXPECT_NEAR(flat.Flatness(), 1.0f, 1e-3f);
    float flatness = 0.0f;
    float rest = 0.0f;
    EXPECT_TRUE(flat.IsNoiseLike(&flatness, &rest));
    EXPECT_NEAR(rest, 1.0f, 1e-6f);
}

// A NaN or an infinity in the samples counts as silence, and samples near the float limit
// give bins held at it: on both transforms, every bin is a number.
TEST(AudioSpectrum, NonFiniteAndHugeSamplesGiveFiniteBins) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float huge = std::numeric_limits<float>::max();
    const struct {
        const char* what;
        float value;
        float peak;
    } cases[] = {{"NaN", nan, 0.0f},
                 {"infinity", inf, 0.0f},
                 {"-infinity", -inf, 0.0f},
                 {"the largest float", huge, huge}};
    for (const auto& c : cases) {
        // 2048 takes the FFT and 1000 the direct path, so each value is tried on both.
        for (int32_t size : {2048, 1000}) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(size));
            // For the largest float the whole buffer is filled with it, so that the sums pass the
            // float range. The other cases put one bad sample among zeros, which must then give a
            // peak of 0.
            std::vector<float> x(size_t(size), c.value == huge ? huge : 0.0f);
            x[3] = c.value;
            AudioSpectrum spectrum;
            EXPECT_EQ(spectrum.AnalyzeSamples(x.data(), size, kRate, 0, nullptr), c.peak);
            ASSERT_GT(spectrum.bins.Count(), 0);
            for (const freq_ampl& b : spectrum.bins) {
                ASSERT_TRUE(std::isfinite(b.amplitude));
                ASSERT_TRUE(std::isfinite(b.phase));
                ASSERT_TRUE(std::isfinite(b.level));
            }
        }
    }
}

TEST(AudioSpectrum, AnalyzeWindowRefusalsAndShortChannels) {
    std::vector<float> x = Sines({{1000.0, 0.5}}, 300, kRate);
    AudioSample sample = MakeSample({x}, kRate);
    AudioSpectrum s;
    // A marker bin: the three refused calls must return 0 and leave it in place.
    s.bins.AddItem({1.0f, 2.0f, 3.0f, 4.0f});
    EXPECT_EQ(s.AnalyzeWindow(sample, 1, 0, 256, 0, nullptr), 0.0f);       // no channel
    EXPECT_EQ(s.AnalyzeWindow(sample, 0, 0, 256, 131072, nullptr), 0.0f);  // too large
    EXPECT_EQ(s.AnalyzeWindow(sample, 0, 0, 0, 0, nullptr), 0.0f);         // empty window
    ASSERT_EQ(s.bins.Count(), 1);
    EXPECT_EQ(s.bins[0].amplitude, 2.0f);

    // A window longer than the channel takes the whole channel and pads with zeros.
    EXPECT_NEAR(s.AnalyzeWindow(sample, 0, 0, 4096, 0, nullptr), 0.5f, 1e-3f);
    EXPECT_EQ(s.windowLength, 300);
    // A transform size of 0 lets the requested window decide, so it is 4096 although the channel
    // has just 300 samples to give.
    EXPECT_EQ(s.transformSize, 4096);
    // A negative channel reads channel 0; a start past the end moves back.
    EXPECT_GT(s.AnalyzeWindow(sample, -3, 100000, 128, 128, nullptr), 0.4f);
    EXPECT_EQ(s.windowLength, 128);
    // A window longer than the transform takes what the transform holds.
    EXPECT_GT(s.AnalyzeWindow(sample, 0, 0, 256, 64, nullptr), 0.4f);
    EXPECT_EQ(s.windowLength, 64);
    // The transform holds 64 samples, which gives 64 / 2 bins.
    EXPECT_EQ(s.bins.Count(), 32);
    // A sample rate that is no number gives bins at 0 Hz rather than undefined ones.
    EXPECT_GT(s.AnalyzeSamples(x.data(), 128, NAN, 128, nullptr), 0.4f);
    EXPECT_EQ(s.bins[3].frequency, 0.0f);
    // A short window table repeats its last entry.
    TArray<float> half = {0.5f};
    // The table halves the samples to about 0.25, yet the result is above 0.4: the returned peak
    // is that of the samples before the window is applied.
    EXPECT_GT(s.AnalyzeWindow(sample, 0, 0, 256, 256, &half), 0.4f);
}

TEST(AudioSpectrum, PeakPickingRules) {
    struct Case {
        const char* name;
        std::vector<float> amplitudes;
        bool strict;
        float minFrequency;
        float maxFrequency;
        std::vector<float> peakBins;  // bin frequencies of the expected peaks
    };
    // A peak must exceed both neighbours, so a plateau gives none, and it may not lie in the last
    // two bins. Both frequency limits are exclusive. The strict mode also looks one bin further
    // out: in 0.1, 0.5, 0.3, 1.0 the second bin to the left of 1.0 is higher than the first, so
    // 400 Hz is dropped, and 200 Hz falls for the same reason on its right.
    const Case cases[] = {
        {"three bins", {0.1f, 1.0f, 0.1f}, false, 0, 10000, {}},
        {"a plain peak", {0.1f, 0.2f, 1.0f, 0.2f, 0.1f, 0.05f}, false, 0, 10000, {300}},
        {"equal neighbours", {0.1f, 1.0f, 1.0f, 0.1f, 0.05f, 0.01f}, false, 0, 10000, {}},
        {"last two bins", {0.1f, 0.2f, 0.3f, 0.4f, 1.0f, 0.5f}, false, 0, 10000, {}},
        {"left shoulder rises, loose",
         {0.1f, 0.5f, 0.3f, 1.0f, 0.3f, 0.1f, 0.05f},
         false,
         0,
         10000,
         {200, 400}},
        {"left shoulder rises, strict",
         {0.1f, 0.5f, 0.3f, 1.0f, 0.3f, 0.1f, 0.05f},
         true,
         0,
         10000,
         {}},
        {"right shoulder rises, strict", {0.1f, 1.0f, 0.3f, 0.5f, 0.1f, 0.05f}, true, 0, 10000, {}},
        {"at the maximum frequency", {0.1f, 0.2f, 1.0f, 0.2f, 0.1f, 0.05f}, false, 0, 300, {}},
        {"at the minimum frequency", {0.1f, 0.2f, 1.0f, 0.2f, 0.1f, 0.05f}, false, 300, 10000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioSpectrum s = Bins(c.amplitudes);
        PeakList peaks;
        // Negative beforehand, so that the 0 expected when there is no peak must really be
        // written.
        float strongest = -1.0f;
        s.FindPeaks(peaks, &strongest, -100.0f, c.minFrequency, c.maxFrequency, false, c.strict);
        ASSERT_EQ(peaks.peaks.Count(), static_cast<int>(c.peakBins.size()));
        // Interpolation may shift a peak away from its bin, so half the spacing of 100 Hz is
        // allowed.
        for (size_t i = 0; i < c.peakBins.size(); ++i)
            EXPECT_NEAR(peaks.peaks[static_cast<int>(i)].frequency, c.peakBins[i], 50.0f);
        if (c.peakBins.empty()) {
            EXPECT_EQ(strongest, 0.0f);
        }
    }
}

TEST(AudioSpectrum, LogInterpolationNextToAZeroBinStaysFinite) {
    // The peak at 300 Hz has a zero bin on its left, and the logarithm of zero is minus infinity.
    // Interpolating with that unguarded would give a frequency or amplitude that is no number.
    AudioSpectrum s = Bins({0.0f, 0.0f, 1.0f, 0.5f, 0.0f, 0.0f});
    PeakList peaks;
    s.FindPeaks(peaks, nullptr, -100.0f, 0.0f, 10000.0f, true, false);
    ASSERT_EQ(peaks.peaks.Count(), 1);
    EXPECT_TRUE(std::isfinite(peaks.peaks[0].frequency));
    EXPECT_TRUE(std::isfinite(peaks.peaks[0].amplitude));
    EXPECT_NEAR(peaks.peaks[0].frequency, 300.0f, 50.0f);
}

TEST(AudioSpectrum, FundamentalFromSpacings) {
    struct Case {
        const char* name;
        std::vector<float> frequencies;
        float fundamental;
        int32_t index;
    };
    // The answer is one of the listed frequencies and not the spacing itself: from 300 to 800 Hz
    // the common spacing is 100, but 300 at index 0 is returned. In the third case the spacings
    // 105, 100 and 95 count as one group, and 105 is the listed value close to it. Equal values
    // have no spacing to offer, so the first one is the answer.
    const Case cases[] = {
        // Spacings of 100 Hz (9 members) outnumber those of 200 Hz (8).
        {"harmonic series", {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}, 100, 0},
        {"series from 300 Hz", {300, 400, 500, 600, 700, 800}, 300, 0},
        {"a spacing within 10 % joins", {0, 105, 205, 300}, 105, 1},
        {"a single value", {440}, 440, 0},
        {"no values", {}, 0, -1},
        {"repeated values", {200, 200, 200}, 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TArray<freq_ampl> values = Values(c.frequencies);
        // 99 is no valid answer, so an index left unwritten shows up, also for the empty list that
        // must give -1.
        int32_t index = 99;
        EXPECT_FLOAT_EQ(AudioSpectrum::FindFundamental(values, &index), c.fundamental);
        EXPECT_EQ(index, c.index);
        EXPECT_FLOAT_EQ(AudioSpectrum::FindFundamental(values, nullptr), c.fundamental);
    }
}

TEST(AudioSpectrum, FundamentalOfAnAnalysedHarmonicSeries) {
    std::vector<float> x = Sines(HarmonicSeries(100.0, 10), 8192, kRate);
    AudioSample sample = MakeSample({x}, kRate);
    TArray<float> window;
    MakeBlackmanHarrisWindow(window, 8192);
    AudioSpectrum s;
    // Bins are 48000 / 32768 = 1.46 Hz apart, so holding the fundamental to 0.5 Hz below depends
    // on the interpolation between bins.
    s.AnalyzeWindow(sample, 0, 0, 8192, 32768, &window);
    PeakList peaks;
    s.FindPeaks(peaks, nullptr, -60.0f, 30.0f, 2000.0f, true, true);
    ASSERT_EQ(peaks.peaks.Count(), 10);
    EXPECT_NEAR(AudioSpectrum::FindFundamental(peaks.peaks, nullptr), 100.0f, 0.5f);
    // The frame takes the peaks out of the list, so the call on peaks.peaks has to come before
    // this line.
    time_frame frame(0.0f, peaks.peaks);
    EXPECT_EQ(peaks.peaks.Count(), 0);  // taken over
    EXPECT_NEAR(GetTimeframeFundamental(frame, nullptr, nullptr), 100.0f, 0.5f);
}

// A candidate's score is the mean amplitude of the peaks that are its multiples. 200 Hz collects
// (0.5 + 1.0 + 0.25) / 3 = 0.583, less than the 1.0 of 400 Hz on its own but more than the 0.25 of
// 600 Hz. Places without a candidate hold 1.0, which a caller can divide by, unlike 0.
TEST(AudioSpectrum, TimeframeFundamentalCandidates) {
    struct Case {
        const char* name;
        std::vector<freq_ampl_phase> peaks;
        float best;
        float second;
        float third;
    };
    const Case cases[] = {
        {"empty frame", {}, 1.0f, 1.0f, 1.0f},
        // 400 Hz has only itself (mean 1.0), 200 Hz all three (0.583), 600 Hz itself.
        {"three peaks", {{200, 0.5f, 0}, {400, 1.0f, 0}, {600, 0.25f, 0}}, 400, 200, 600},
        {"one peak", {{300, 0.5f, 0}}, 300, 1.0f, 1.0f},
        {"all silent", {{200, 0.0f, 0}, {0, 0.0f, 0}}, 1.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        time_frame frame;
        for (const freq_ampl_phase& p : c.peaks) frame.peaks.AddItem(p);
        float second = 0.0f;
        float third = 0.0f;
        EXPECT_EQ(GetTimeframeFundamental(frame, &second, &third), c.best);
        EXPECT_EQ(second, c.second);
        EXPECT_EQ(third, c.third);
    }
}

TEST(AudioSpectrum, ToPartialsCutsAndScales) {
    AudioSpectrum big;
    for (int i = 0; i < 8192; ++i)
        big.bins.AddItem({100.0f * (i + 1), 1.0f / (i + 1), 0.0f, 3.14159265f});
    Partials partials;
    big.ToPartials(&partials, 0.0f);
    EXPECT_EQ(partials.GetCount(), 4096);
    // The source spectrum is cut as well, not just the partials made from it.
    EXPECT_EQ(big.bins.Count(), 4096);
    EXPECT_FLOAT_EQ(big.fundamental, 100.0f);
    EXPECT_FLOAT_EQ(partials.FieldOf(1, Partials::kFrequency), 2.0f);  // harmonic numbers
    // Phase is stored in turns: pi divided by 2 pi is 0.5.
    EXPECT_NEAR(partials.FieldOf(0, Partials::kPhase), 0.5f, 1e-6f);

    Partials hertz;
    hertz.harmonicMode = 0;
    big.ToPartials(&hertz, 50.0f);
    // With harmonicMode at 0 the fundamental of 50 Hz is not divided out, otherwise this would be
    // 4.
    EXPECT_FLOAT_EQ(hertz.FieldOf(1, Partials::kFrequency), 200.0f);

    // Without a positive fundamental there are no harmonic numbers: Hz stay Hz.
    AudioSpectrum zero;
    zero.bins.AddItem({0.0f, 1.0f, 0.0f, 0.0f});
    zero.bins.AddItem({0.0f, 0.5f, 0.0f, 0.0f});
    Partials kept;
    // Both bins lie at 0 Hz, so no positive fundamental can be found, and dividing by it would
    // give NaN.
    zero.ToPartials(&kept, 0.0f);
    ASSERT_EQ(kept.GetCount(), 2);
    EXPECT_EQ(kept.FieldOf(0, Partials::kFrequency), 0.0f);

    // Back again: amplitudes normalised, levels in dB.
    AudioSpectrum back;
    back.FromPartials(&partials);
    ASSERT_EQ(back.bins.Count(), 4096);
    EXPECT_FLOAT_EQ(back.bins[0].amplitude, 1.0f);
    // The second partial has half the amplitude of the first, and 20 * log10(0.5) = -6.02 dB.
    EXPECT_NEAR(back.bins[1].level, -6.02f, 0.01f);
}

TEST(AudioSpectrum, LevelsAndAmplitudes) {
    AudioSpectrum s = Bins({0.5f, 0.25f, 0.0f});
    s.NormalizeAmplitudes(true);
    EXPECT_FLOAT_EQ(s.bins[0].amplitude, 1.0f);
    EXPECT_NEAR(s.bins[1].level, -6.02f, 0.01f);
    // An amplitude of zero has no logarithm, so its level is held at -100 dB.
    EXPECT_EQ(s.bins[2].level, -100.0f);
    s.NormalizeLevels(true);
    EXPECT_NEAR(s.bins[1].amplitude, 0.5f, 1e-5f);
    // The way back treats -100 dB as silence and gives exactly 0, where the plain formula would
    // give 0.00001.
    EXPECT_EQ(s.bins[2].amplitude, 0.0f);

    AudioSpectrum silent = Bins({0.0f, 0.0f});
    silent.UpdateLevels();
    EXPECT_EQ(silent.bins[0].level, -100.0f);
    // The largest amplitude is 0 here, so scaling by it would divide by zero; the bins must stay
    // at 0.
    silent.NormalizeAmplitudes(true);
    EXPECT_EQ(silent.bins[0].amplitude, 0.0f);
}

TEST(AudioSpectrum, Measures) {
    AudioSpectrum s = Bins({3.0f, 4.0f});
    // Energy is the sum of squares, 9 + 16.
    EXPECT_FLOAT_EQ(s.Energy(), 25.0f);
    EXPECT_FLOAT_EQ(s.MaxAmplitude(), 4.0f);
    EXPECT_EQ(AudioSpectrum().Flatness(), 0.0f);
    EXPECT_EQ(AudioSpectrum().MaxAmplitude(), 0.0f);

    // Two strong harmonics among weak bins: harmonic, and most energy in the peaks.
    AudioSpectrum h = Bins({0.01f, 1.0f, 0.01f, 1.0f, 0.01f, 0.01f, 0.01f});
    // The two peaks hold 2.0 of the energy and the five weak bins 5 * 0.0001, a ratio of about
    // 0.9998.
    EXPECT_GT(h.PeakEnergyRatio(), 0.99f);
    EXPECT_FLOAT_EQ(h.Harmonicity(), 0.5f);  // 200 and 400 Hz: one pair, two peaks
    EXPECT_FALSE(h.IsNoiseLike(nullptr, nullptr));
    float f = 0.0f;
    EXPECT_TRUE(h.StrongestPeakFrequency(&f, -100.0f, 10000.0f));
    // 200 and 400 Hz are equally strong, and the lower one is the answer.
    EXPECT_FLOAT_EQ(f, 200.0f);
    AudioSpectrum listed;
    EXPECT_TRUE(h.ListPeaks(listed, &f, -100.0f, 300.0f));
    // The limit of 300 Hz leaves out the peak at 400 Hz.
    EXPECT_EQ(listed.bins.Count(), 1);
}

TEST(AudioSpectrum, WindowTables) {
    struct Case {
        const char* name;
        void (*make)(TArray<float>&, int32_t);
        float end;
        float middle;
    };
    const Case cases[] = {
        {"Blackman-Harris", MakeBlackmanHarrisWindow, 0.00006f, 1.0f},
        {"Blackman", MakeBlackmanWindow, 0.0f, 1.0f},
        {"Hamming", MakeHammingWindow, 0.08f, 1.0f},
        {"Hann", MakeHannWindow, 0.0f, 1.0f},
        {"triangular", MakeTriangularWindow, 0.0f, 1.0f},
        {"rectangular", MakeRectangularWindow, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TArray<float> table;
        // An odd size puts index 50 exactly in the middle, where the tapered windows reach 1, and
        // both ends must match because the tables are symmetric.
        c.make(table, 101);
        ASSERT_EQ(table.Count(), 101);
        EXPECT_NEAR(table[0], c.end, 1e-5f);
        EXPECT_NEAR(table[100], c.end, 1e-5f);
        EXPECT_NEAR(table[50], c.middle, 1e-5f);
        // The table still holds 101 entries from the call above, so the count of 0 shows that a
        // table is replaced and not added to.
        c.make(table, 0);
        EXPECT_EQ(table.Count(), 0);
        // With one entry, size - 1 is zero, and a position computed as i / (size - 1) would be
        // NaN; the entry must still be a number.
        c.make(table, 1);
        EXPECT_EQ(table.Count(), 1);
        EXPECT_TRUE(std::isfinite(table[0]));
    }
}
