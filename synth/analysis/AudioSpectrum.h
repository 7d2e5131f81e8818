#pragma once
// AudioSpectrum: the magnitude and phase spectrum of one stretch of sampled sound, with
// peak picking, fundamental estimation and conversion to and from sets of partials.
//
// The bins hold one value per transform index k = 1 .. N/2 (the zero-frequency bin is left
// out). Spectra filled from partials or files hold arbitrary frequencies in the same array.
// Analyses copy their samples into a work buffer of the calling thread, so analyses on
// different threads do not disturb each other.

#include <cstdint>
#include <vector>

#include "base/containers/TArray.h"
#include "base/strings/PString.h"
#include "synth/partials/PeakRecords.h"

class AudioSample;
class Partials;
struct PeakList;

// A working record of the fundamental estimate: spacings close to a reference spacing.
struct diffbin {
    float reference;
    float sum;
    int32_t count;
};

class AudioSpectrum {
public:
    static constexpr int32_t kMaxTransformSize = 65536;
    static constexpr int32_t kMaxPartials = 4096;
    static constexpr float kFloorDB = -100.0f;
    // Above this size the direct transform sums by FFT convolution.
    static constexpr int32_t kLargestDirectSum = 256;

    AudioSpectrum() { bins.SetGrowStep(128); }

    // Fills the spectrum from length samples of one channel (a negative channel reads
    // channel 0), windowed by the table when one is given (an index past its end uses its
    // last entry) and padded with zeros to the transform size (0 = length). A window longer
    // than the transform or the channel takes only what fits. Returns the largest absolute
    // sample of the window before windowing; 0, with the spectrum untouched, for a missing
    // channel, an empty window or a transform size above kMaxTransformSize.
    float AnalyzeWindow(const AudioSample& sample, int32_t channel, int32_t start, int32_t length,
                        int32_t size, const TArray<float>* window);
    // The same on a caller's samples; a transform size above the limit is cut to it.
    float AnalyzeSamples(const float* samples, int32_t count, float rate, int32_t size,
                         const TArray<float>* window);
    // FFT for a power of two of at least 64, otherwise the direct transform. samples must
    // hold size values.
    void Transform(const float* samples, int32_t size, int32_t rate);
    void TransformFFT(const float* samples, int32_t size, int32_t rate);
    // Any size, unscaled, over the samples in reverse order; in a time of N log N.
    void TransformDFT(const float* samples, int32_t size, int32_t rate);
    void TruncatePeaks(int32_t n);

    // Interpolated peaks between minFrequency and maxFrequency (both excluded) above
    // minLevel; the first bin and the last two are never peaks. strongest (may be null)
    // gets the frequency of the largest peak, 0 when there is none.
    void FindPeaks(PeakList& out, float* strongest, float minLevel, float minFrequency,
                   float maxFrequency, bool logarithmic, bool strict) const;
    // The spacing shared by most neighbouring and next-but-one values decides; the value
    // nearest to it is the fundamental. One value is its own fundamental; none gives 0.
    float FindFundamental();
    // index (may be null) gets the chosen entry, -1 when the list is empty.
    static float FindFundamental(const TArray<freq_ampl>& values, int32_t* index);

    // Conversions.
    void ToPartials(Partials* partials, float fundamentalHz);
    void FromPartials(const Partials* partials);
    void NormalizeAmplitudes(bool scale);
    void NormalizeLevels(bool shift);
    void UpdateLevels();

    // Measures.
    float Energy() const;
    float MaxAmplitude() const;
    float Flatness() const;
    float PeakEnergyRatio() const;
    float Harmonicity() const;
    bool IsNoiseLike(float* flatness, float* nonPeakEnergy) const;
    // Plain local maxima only (no interpolated amplitude); false when there is none.
    bool StrongestPeakFrequency(float* frequency, float minLevel, float maxFrequency) const;
    bool ListPeaks(AudioSpectrum& out, float* frequency, float minLevel, float maxFrequency) const;
    // Offset of the parabola's top from bin i, in bins; curvature (may be null) gets
    // (a - 2b + c) / 2.
    float InterpolateBinLinear(int32_t i, float* curvature) const;
    float InterpolateBinLog(int32_t i) const;

    // "Frequency,dB[,Phase(Radian)]" then one line per bin: 0, or kAnalysisWriteFailed.
    int32_t ExportCSV(const PString& path, bool phases) const;
    // Appends the bins of a two-column text spectrum (frequency, level in dB) after its
    // first line: 0, or kAnalysisFailed when the file cannot be read.
    int32_t ImportText(const PString& path);

    float binSpacing = 0.0f;
    float sampleRate = 0.0f;
    int32_t transformSize = 0;
    int32_t windowLength = 0;
    float fundamental = 0.0f;
    TArray<freq_ampl> bins;

private:
    float Analyze(const float* samples, int32_t count, float rate, int32_t size,
                  const TArray<float>* window);
    // The direct transform's bins from the reversed samples: summed one by one, or by
    // convolution.
    void DirectSums(const std::vector<double>& x, int32_t size, int32_t rate);
    void ChirpSums(const std::vector<double>& x, int32_t size, int32_t rate);
    // Bin spacing and levels after a transform.
    void FinishBins();
    // Spacing of the bins as the peak interpolation uses it.
    float PeakSpacing() const;
    bool IsPlainMaximum(int32_t i, float minLevel, float maxFrequency) const;
};

// Window tables of n values (index i, M = n - 1); the cosines are taken in single
// precision of a double angle.
void MakeBlackmanHarrisWindow(TArray<float>& table, int32_t n);
void MakeBlackmanWindow(TArray<float>& table, int32_t n);
void MakeHammingWindow(TArray<float>& table, int32_t n);
void MakeHannWindow(TArray<float>& table, int32_t n);
void MakeTriangularWindow(TArray<float>& table, int32_t n);
void MakeRectangularWindow(TArray<float>& table, int32_t n);
