/*
 * Loads a whole sound file into memory as floats and turns a channel into a timeline of spectral
 * peaks. LoadFile reads the interleaved frames in one go and splits them into channels, with the
 * helpers above it decoding one sample at a time. AnalyzeTimeframes then needs only channels and
 * sampleRate: it moves a window along one channel, lets a single AudioSpectrum find the peaks and
 * asks NextPosition where to go next. It leaves the sample itself unchanged.
 */
#include "synth/analysis/AudioSample.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "base/files/PFile.h"
#include "synth/analysis/AnalysisStatus.h"
#include "synth/analysis/AudioSpectrum.h"
#include "synth/analysis/PeakList.h"
#include "synth/audiofiles/AudioFile.h"
#include "synth/dsp/SynthMath.h"

namespace {

// The n-byte sample at p as a signed integer in the top bits of 32.
int32_t RawInteger(const uint8_t* p, int32_t n, bool littleEndian) {
    // The bytes 34 12 in little-endian order give 0x1234 and then 0x12340000. With the sign bit at
    // the top, the caller's right shift restores negative values. n must be 1 to 4.
    uint32_t value = 0;
    for (int32_t i = 0; i < n; ++i) {
        uint8_t byte = littleEndian ? p[n - 1 - i] : p[i];
        value = (value << 8) | byte;
    }
    return static_cast<int32_t>(value << (8 * (4 - n)));
}

// Builds the value from the highest byte down, so the result does not depend on the processor's
// own byte order.
uint64_t RawBits(const uint8_t* p, int32_t n, bool littleEndian) {
    uint64_t value = 0;
    for (int32_t i = 0; i < n; ++i) value = (value << 8) | (littleEndian ? p[n - 1 - i] : p[i]);
    return value;
}

// The sample's value, or 0 for encodings and depths the analysis does not read.
float SampleValue(const uint8_t* p, const AudioFormat& format, bool littleEndian) {
    const bool pcm = format.encoding == kEncodingPCM || format.encoding == kEncodingPCMAifc;
    switch (format.bitsPerSample) {
        case 16:
            // The factors of the three PCM depths are 1 divided by the largest positive value,
            // here 32767. That value gives about 1.0, and -32768 lands just below -1.
            return pcm ? (RawInteger(p, 2, littleEndian) >> 16) * 3.051851e-05f : 0.0f;
        case 24:
            return pcm ? (RawInteger(p, 3, littleEndian) >> 8) * 1.192093e-07f : 0.0f;
        case 32:
            if (pcm) return RawInteger(p, 4, littleEndian) * 4.656613e-10f;
            if (format.encoding == kEncodingFloat) {
                uint32_t bits = static_cast<uint32_t>(RawBits(p, 4, littleEndian));
                float value;
                // Copying the bits is the defined way to see them as a float; a pointer cast would
                // break the aliasing rules.
                std::memcpy(&value, &bits, sizeof value);
                return value;
            }
            return 0.0f;
        case 64:
            if (format.encoding == kEncodingFloat) {
                uint64_t bits = RawBits(p, 8, littleEndian);
                double value;
                std::memcpy(&value, &bits, sizeof value);
                return static_cast<float>(value);
            }
            return 0.0f;
        default:
            return 0.0f;
    }
}

}  // namespace

// The result of LoadFile is dropped, so after a failure the object simply has no channels.
AudioSample::AudioSample(const PString& path) {
    channels.SetGrowStep(128);
    LoadFile(path);
}

int32_t AudioSample::LoadFile(const PString& path) {
    int64_t fileSize = 0;
    {
        PFile file(path, PFile::kModeRead);
        if (file.InitCheck() != 0 || !file.IsFile()) return kAnalysisFailed;
        fileSize = file.GetSize();
    }
    if (fileSize <= 0) return kAnalysisFailed;
    // Any spelling of the ending: the folder listing matches "*.wav" without case too.
    const bool wav = path.EndsWith(PString(".wav"), false);
    AudioFile file(path.String(), wav ? kAudioFileWav : kAudioFileAiff, kAudioRead);
    if (file.Status() != kAudioOk) return kAnalysisFailed;
    const AudioFormat* claimed = file.GetFormat();
    if (claimed == nullptr) return kAnalysisFailed;
    // Copied because GetFormat returns a pointer whose target later calls on file might change.
    const AudioFormat format = *claimed;
    const int32_t frameSize = AudioFrameSize(format);
    if (frameSize <= 0 || format.channels <= 0) return kAnalysisFailed;
    // The data cannot be longer than the file, whatever its header claims.
    const int64_t fitting = fileSize / frameSize;
    int32_t frames = static_cast<int32_t>(std::min<int64_t>(fitting, kMaxFrames));
    if (frames < 1) return kAnalysisFailed;
    std::vector<uint8_t> raw(static_cast<size_t>(frames) * frameSize);
    if (file.ReadFrames(raw.data(), &frames) != kAudioOk || frames < 1) return kAnalysisFailed;

    // The members change only from here on, after the last check that can fail, so a failed load
    // keeps the old sound.
    name = path;
    sampleRate = static_cast<float>(format.sampleRate);
    channels.SetCount(0);
    channels.SetCount(format.channels);
    const bool littleEndian = file.DataIsLittleEndian();
    const int32_t bytes = AudioBytesPerSample(format);
    for (int32_t c = 0; c < format.channels; ++c) {
        TArray<float>& channel = channels[c];
        channel.SetCount(0);
        channel.SetCount(frames);
        float* out = channel.Data();
        // Channels are interleaved. In 16-bit stereo a frame has 4 bytes, so channel 1 is read at
        // bytes 2, 6, 10 and so on.
        const uint8_t* p = raw.data() + static_cast<size_t>(c) * bytes;
        for (int32_t f = 0; f < frames; ++f, p += frameSize)
            out[f] = SampleValue(p, format, littleEndian);
    }
    return kAnalysisOk;
}

namespace {

// The next analysis position of a listed strategy; -1 for one that is not listed.
int64_t NextPosition(int32_t strategy, int64_t position, int32_t hop, float rate) {
    // The widening strategies look at the time where the step begins, so a step that starts just
    // before 1 s still has the short length.
    const float t = position / rate;
    float step;
    switch (strategy) {
        case kSampleByHop:
            return position + hop;
        case kSampleEvery50ms:
            step = 0.05f;
            break;
        case kSampleEvery100ms:
            step = 0.1f;
            break;
        case kSampleEvery200ms:
            step = 0.2f;
            break;
        case kSampleEvery300ms:
            step = 0.3f;
            break;
        case kSampleEvery400ms:
            step = 0.4f;
            break;
        case kSampleEvery500ms:
            step = 0.5f;
            break;
        case kSample50Then100ms:
            step = t < 1.0f ? 0.05f : 0.1f;
            break;
        case kSample50Then100Then200ms:
            step = t < 1.0f ? 0.05f : t < 2.0f ? 0.1f : 0.2f;
            break;
        case kSample100Then200ms:
            step = t < 1.0f ? 0.1f : 0.2f;
            break;
        case kSample100Then200Then300ms:
            step = t < 1.0f ? 0.1f : t < 2.0f ? 0.2f : 0.3f;
            break;
        default:
            return -1;
    }
    // Cuts to a whole sample at each step: at 22050 Hz, 50 ms are 1102.5 samples, so the positions
    // run 0, 1102, 2204.
    return static_cast<int64_t>(static_cast<float>(position) + step * rate);
}

// The smallest step of a listed strategy, in seconds; 0 for one that is not listed.
float SmallestStep(int32_t strategy) {
    // Must list the same strategies as NextPosition. The hop strategy gives 0 as well, so
    // AnalyzeTimeframes tests for it separately.
    switch (strategy) {
        case kSampleEvery50ms:
        case kSample50Then100ms:
        case kSample50Then100Then200ms:
            return 0.05f;
        case kSampleEvery100ms:
        case kSample100Then200ms:
        case kSample100Then200Then300ms:
            return 0.1f;
        case kSampleEvery200ms:
            return 0.2f;
        case kSampleEvery300ms:
            return 0.3f;
        case kSampleEvery400ms:
            return 0.4f;
        case kSampleEvery500ms:
            return 0.5f;
        default:
            return 0.0f;
    }
}

}  // namespace

// All refusals come before the first list is appended. A sample too short for one window is no
// error: the result is kAnalysisOk with nothing added.
int32_t AudioSample::AnalyzeTimeframes(TList<PeakList*>& out, int32_t channel, float hop,
                                       float lowestFrequency, int32_t strategy, float divisor,
                                       float threshold, float minLevel) const {
    if (channel < 0) channel = 0;
    if (channel >= ChannelCount()) return kAnalysisNoChannel;
    if (strategy != kSampleByHop && SmallestStep(strategy) == 0.0f) return kAnalysisBadStrategy;
    const float rate = sampleRate;
    // Written as negated comparisons so that NaN is refused too.
    if (!(rate > 0.0f) || !(lowestFrequency > 0.0f)) return kAnalysisBadFrequency;
    const double periods = 4.0 * rate / lowestFrequency;
    // Checked while still a double, because a very low frequency would overflow the conversion to
    // int.
    if (periods < 1.0 || periods > AudioSpectrum::kMaxTransformSize) return kAnalysisBadFrequency;
    const int32_t length = static_cast<int32_t>(periods);
    // A power of two more than twice and at most four times the window. At 44100 Hz and 100 Hz the
    // window has 1764 samples, log2 rounds down to 10 and the size is 4096. It can pass the limit
    // although the window did not, hence the second check.
    const int32_t size = 1 << (static_cast<int32_t>(std::floor(std::log2(length))) + 2);
    if (size > AudioSpectrum::kMaxTransformSize) return kAnalysisBadFrequency;
    // At 44100 Hz a hop of 0.01 s gives 441 samples; hop 0 with 100 Hz gives 220.5, cut to 220.
    const double hopSamples = hop > 0.0f ? std::floor(static_cast<double>(hop) * rate)
                                         : std::floor(0.5 * rate / lowestFrequency);
    if (strategy == kSampleByHop ? hopSamples < 1.0 : SmallestStep(strategy) * rate < 1.0f)
        return kAnalysisBadStep;
    // The cap keeps a huge hop inside int32; such a hop just ends the loop after one window.
    const int32_t hopLength = static_cast<int32_t>(std::min(hopSamples, 1e9));

    TArray<float> window;
    MakeBlackmanHarrisWindow(window, length);
    const float minAmplitude = DBToAmplitude(minLevel, AudioSpectrum::kFloorDB);
    // A divisor of 0 counts as 1, which avoids dividing by zero.
    const float scale = divisor != 1.0f && divisor != 0.0f ? 1.0f / divisor : 1.0f;
    // Keeps each window inside the channel. If the window is as long as the channel, end is 0 and
    // none is analysed.
    const int64_t end = static_cast<int64_t>(channels[channel].Count()) - length;
    AudioSpectrum spectrum;
    for (int64_t position = 0; position < end;) {
        spectrum.bins.SetCount(0);
        float loudest = spectrum.AnalyzeWindow(*this, channel, static_cast<int32_t>(position),
                                               length, size, &window);
        // The rest of the sample has decayed.
        if (loudest < minAmplitude) break;
        spectrum.UpdateLevels();
        auto* list = new PeakList();
        // The time of the window's start, not of its middle.
        list->time = static_cast<float>(position / static_cast<double>(rate));
        spectrum.FindPeaks(*list, nullptr, threshold, 30.0f, 2000.0f, true, true);
        // Done after the search, so the limits of 30 and 2000 Hz apply to the frequencies as
        // recorded. With divisor 2 the list holds 15 to 1000 Hz.
        if (scale != 1.0f) {
            for (freq_ampl& p : list->peaks) p.frequency *= scale;
        }
        out.AddItem(list);
        int64_t next = NextPosition(strategy, position, hopLength, rate);
        // Single precision may stall far into a long sample; a step is at least one sample.
        position = std::max(next, position + 1);
    }
    return kAnalysisOk;
}
