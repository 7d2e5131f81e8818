#include "synth/analysis/AudioSpectrum.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "base/math/FFT.h"
#include "synth/analysis/AudioSample.h"
#include "synth/analysis/PeakList.h"
#include "synth/dsp/SynthMath.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The work buffers of the calling thread, allocated on first use.
struct AnalysisWork {
    std::vector<float> samples;
    std::vector<ComplexDouble> input;
    std::vector<ComplexDouble> output;
};

AnalysisWork& Work() {
    thread_local AnalysisWork work;
    if (work.samples.empty()) work.samples.resize(AudioSpectrum::kMaxTransformSize);
    return work;
}

// A bin of samples near the float limit can exceed it: held at the largest float, so that
// no bin, and no partial made from one, is infinite.
float Magnitude(double re, double im, double scale) {
    const double magnitude = std::sqrt(re * re + im * im) * scale;
    return static_cast<float>(std::min(magnitude, double{std::numeric_limits<float>::max()}));
}

float PhaseOf(double re, double im) {
    // The real part comes first: phases are measured from the sine, not the cosine.
    double phase = std::atan2(re, im);
    if (phase < 0.0) phase += kTwoPi;
    return static_cast<float>(phase);
}

// A neighbour of exactly 0 has no logarithm; the floor keeps the parabola's offset within
// half a bin instead of turning it into NaN.
float LogMagnitude(float amplitude) {
    return std::log(std::max(std::fabs(amplitude), 1e-30f));
}

}  // namespace

float AudioSpectrum::AnalyzeWindow(const AudioSample& sample, int32_t channel, int32_t start,
                                   int32_t length, int32_t size, const TArray<float>* window) {
    if (channel < 0) channel = 0;
    if (channel >= sample.ChannelCount() || length <= 0) return 0.0f;
    const int32_t transform = size > 0 ? size : length;
    if (transform > kMaxTransformSize) return 0.0f;
    const TArray<float>& data = sample.channels[channel];
    const int32_t available = data.Count();
    if (available == 0) return 0.0f;
    if (start > available - length) start = available - length;
    start = std::clamp(start, 0, available - 1);
    // A window longer than the channel or the transform takes what exists; the rest of the
    // transform input is zeros.
    const int32_t taken = std::min({length, available - start, transform});
    return Analyze(data.Data() + start, taken, sample.sampleRate, transform, window);
}

float AudioSpectrum::AnalyzeSamples(const float* samples, int32_t count, float rate, int32_t size,
                                    const TArray<float>* window) {
    if (samples == nullptr || count <= 0) return 0.0f;
    int32_t transform = size > 0 ? size : count;
    transform = std::min(transform, kMaxTransformSize);
    return Analyze(samples, std::min(count, transform), rate, transform, window);
}

float AudioSpectrum::Analyze(const float* samples, int32_t count, float rate, int32_t size,
                             const TArray<float>* window) {
    float* buffer = Work().samples.data();
    float peak = 0.0f;
    // A file's NaN or infinity counts as silence: one of them would make every bin, and
    // every partial made from the window, not a number.
    for (int32_t i = 0; i < count; ++i) {
        buffer[i] = std::isfinite(samples[i]) ? samples[i] : 0.0f;
        peak = std::max(peak, std::fabs(buffer[i]));
    }
    if (window != nullptr && window->Count() > 0) {
        const float* table = window->Data();
        const int32_t inside = std::min(count, window->Count());
        for (int32_t i = 0; i < inside; ++i) buffer[i] *= table[i];
        const float last = table[window->Count() - 1];
        for (int32_t i = inside; i < count; ++i) buffer[i] *= last;
    }
    std::fill(buffer + count, buffer + size, 0.0f);
    // Truncated to whole hertz; a rate that is no usable number counts as 0.
    const int32_t wholeRate = rate > 0.0f && rate < 2e9f ? static_cast<int32_t>(rate) : 0;
    Transform(buffer, size, wholeRate);
    windowLength = count;
    transformSize = size;
    sampleRate = rate;
    return peak;
}

void AudioSpectrum::Transform(const float* samples, int32_t size, int32_t rate) {
    if (size >= 64 && IsFFTSize(static_cast<uint32_t>(size)))
        TransformFFT(samples, size, rate);
    else
        TransformDFT(samples, size, rate);
}

void AudioSpectrum::TransformFFT(const float* samples, int32_t size, int32_t rate) {
    AnalysisWork& work = Work();
    work.input.resize(static_cast<size_t>(size));
    work.output.resize(static_cast<size_t>(size));
    for (int32_t i = 0; i < size; ++i) work.input[i] = {samples[i], 0.0};
    FFTForward(work.input.data(), work.output.data(), static_cast<uint32_t>(size));
    const int32_t half = size / 2;
    const double scale = 1.0 / half;
    bins.SetCount(half);
    freq_ampl* out = bins.Data();
    for (int32_t k = 1; k <= half; ++k) {
        const ComplexDouble& x = work.output[k];
        out[k - 1].frequency = static_cast<float>(static_cast<double>(k) * rate / size);
        out[k - 1].amplitude = Magnitude(x.re, x.im, scale);
        out[k - 1].phase = PhaseOf(x.re, x.im);
    }
    FinishBins();
}

void AudioSpectrum::TransformDFT(const float* samples, int32_t size, int32_t rate) {
    const int32_t half = size / 2;
    bins.SetCount(std::max(half, 0));
    std::vector<double> reversed(samples, samples + std::max(size, 0));
    std::reverse(reversed.begin(), reversed.end());
    // The sums directly for a small size; a longer one would take a time growing with the
    // square of the size (a cycle of one second, 48,001 samples, half a minute), so its
    // sums come from a convolution by FFT, the same bins within rounding.
    if (size <= kLargestDirectSum) {
        DirectSums(reversed, size, rate);
    } else {
        ChirpSums(reversed, size, rate);
    }
    FinishBins();
}

void AudioSpectrum::DirectSums(const std::vector<double>& x, int32_t size, int32_t rate) {
    freq_ampl* out = bins.Data();
    for (int32_t k = 1; k <= size / 2; ++k) {
        const double w = kTwoPi * k / size;
        double re = 0.0;
        double im = 0.0;
        for (int32_t n = 0; n < size; ++n) {
            re += x[n] * std::cos(n * w);
            im -= x[n] * std::sin(n * w);
        }
        out[k - 1].frequency = static_cast<float>(static_cast<double>(rate) * k / size);
        out[k - 1].amplitude = Magnitude(re, im, 1.0);
        out[k - 1].phase = PhaseOf(re, im);
    }
}

// The sum of x[n] e^(-2 pi i k n / N) for every k, with k n = (k^2 + n^2 - (k - n)^2) / 2:
// x[n] times the chirp e^(-pi i n^2 / N), convolved with the conjugate chirp, and times
// the chirp again at k. The convolution is circular over a power of two of at least
// 2N - 1, so that no product wraps onto another.
void AudioSpectrum::ChirpSums(const std::vector<double>& x, int32_t size, int32_t rate) {
    const auto n = static_cast<size_t>(size);
    uint32_t length = 1;
    while (length < 2 * n - 1) length <<= 1;
    // The chirp's angle from n^2 modulo 2N, exact in integers, so that the large squares
    // lose no precision.
    std::vector<ComplexDouble> chirp(n);
    const uint64_t period = 2 * static_cast<uint64_t>(size);
    for (size_t i = 0; i < n; ++i) {
        const double angle = kTwoPi / 2 * static_cast<double>((uint64_t{i} * i) % period) / size;
        chirp[i] = {std::cos(angle), -std::sin(angle)};
    }
    std::vector<ComplexDouble> a(length, ComplexDouble{0.0, 0.0});
    std::vector<ComplexDouble> b(length, ComplexDouble{0.0, 0.0});
    for (size_t i = 0; i < n; ++i) a[i] = {x[i] * chirp[i].re, x[i] * chirp[i].im};
    b[0] = {chirp[0].re, -chirp[0].im};
    for (size_t i = 1; i < n; ++i) {
        b[i] = {chirp[i].re, -chirp[i].im};
        b[length - i] = b[i];
    }
    FFTForwardInPlace(a.data(), length);
    FFTForwardInPlace(b.data(), length);
    for (uint32_t i = 0; i < length; ++i) {
        const ComplexDouble p = a[i];
        const ComplexDouble q = b[i];
        a[i] = {p.re * q.re - p.im * q.im, p.re * q.im + p.im * q.re};
    }
    FFTInverseInPlace(a.data(), length, true);
    freq_ampl* out = bins.Data();
    for (int32_t k = 1; k <= size / 2; ++k) {
        const ComplexDouble& c = chirp[static_cast<size_t>(k)];
        const ComplexDouble& v = a[static_cast<size_t>(k)];
        const double re = v.re * c.re - v.im * c.im;
        const double im = v.re * c.im + v.im * c.re;
        out[k - 1].frequency = static_cast<float>(static_cast<double>(rate) * k / size);
        out[k - 1].amplitude = Magnitude(re, im, 1.0);
        out[k - 1].phase = PhaseOf(re, im);
    }
}

void AudioSpectrum::FinishBins() {
    binSpacing = bins.Count() > 1 ? bins[1].frequency - bins[0].frequency : 0.0f;
    for (freq_ampl& b : bins) b.level = AmplitudeToDB(b.amplitude, kFloorDB);
}

void AudioSpectrum::TruncatePeaks(int32_t n) {
    if (n >= 0 && bins.Count() > n) bins.SetCount(n);
}

float AudioSpectrum::PeakSpacing() const {
    if (sampleRate > 0.0f && transformSize > 0) return sampleRate / transformSize;
    return bins.Count() > 1 ? bins[1].frequency - bins[0].frequency : 0.0f;
}

float AudioSpectrum::InterpolateBinLinear(int32_t i, float* curvature) const {
    const float a = bins[i - 1].amplitude;
    const float b = bins[i].amplitude;
    const float c = bins[i + 1].amplitude;
    if (curvature != nullptr) *curvature = (a - 2.0f * b + c) / 2.0f;
    const float denominator = 2.0f * b - c - a;
    return denominator != 0.0f ? 0.5f * (c - a) / denominator : 0.0f;
}

float AudioSpectrum::InterpolateBinLog(int32_t i) const {
    const float la = LogMagnitude(bins[i - 1].amplitude);
    const float lb = LogMagnitude(bins[i].amplitude);
    const float lc = LogMagnitude(bins[i + 1].amplitude);
    const float denominator = la - 2.0f * lb + lc;
    return denominator != 0.0f ? 0.5f * (la - lc) / denominator : 0.0f;
}

void AudioSpectrum::FindPeaks(PeakList& out, float* strongest, float minLevel, float minFrequency,
                              float maxFrequency, bool logarithmic, bool strict) const {
    out.peaks.SetCount(0);
    if (strongest != nullptr) *strongest = 0.0f;
    const int32_t count = bins.Count();
    if (count < 4) return;
    const float d = PeakSpacing();
    const freq_ampl* v = bins.Data();
    float best = 0.0f;
    bool any = false;
    for (int32_t i = 1; i < count - 2; ++i) {
        const float b = v[i].amplitude;
        if (!(v[i - 1].amplitude < b && v[i + 1].amplitude < b)) continue;
        if (!(v[i].level > minLevel && v[i].frequency > minFrequency &&
              v[i].frequency < maxFrequency))
            continue;
        if (strict && ((i > 1 && v[i - 2].amplitude > v[i - 1].amplitude) ||
                       v[i + 2].amplitude > v[i + 1].amplitude))
            continue;
        freq_ampl peak;
        if (logarithmic) {
            const float p = InterpolateBinLog(i);
            const float la = LogMagnitude(v[i - 1].amplitude);
            const float lb = LogMagnitude(b);
            const float lc = LogMagnitude(v[i + 1].amplitude);
            peak.frequency = sampleRate > 0.0f && transformSize > 0
                                 ? (i + 1 + p) * sampleRate / transformSize
                                 : v[i].frequency + p * d;
            peak.amplitude = std::exp(lb + 0.25f * (la - lc) * p);
        } else {
            const float p = InterpolateBinLinear(i, nullptr);
            peak.frequency = v[i].frequency + p * d;
            peak.amplitude = b - 0.25f * (v[i - 1].amplitude - v[i + 1].amplitude) * p;
        }
        peak.level = v[i].level;
        peak.phase = static_cast<float>(v[i].phase / kTwoPi);
        out.peaks.AddItem(peak);
        if (!any || peak.amplitude > best) {
            best = peak.amplitude;
            any = true;
            if (strongest != nullptr) *strongest = peak.frequency;
        }
    }
}
