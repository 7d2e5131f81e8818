#pragma once
// Partials: one sound at one moment, a set of sinusoidal partials (frequency, amplitude,
// phase) plus the noise segments that noise partials are generated from.
//
// Per-partial values are a structure of arrays in blocks of 8 partials: block b holds
// partials 8b to 8b + 7 as eight fields of eight floats (see Field). The block data always
// covers whole blocks and the lanes of the last block beyond the count are kept at 0, so
// vector kernels process whole blocks without masking.
//
// Frequencies are harmonic numbers in harmonic mode (Hz = value x frequency scale) and Hz
// otherwise. Phases are in cycles while a set is edited and in sine-table units (0 to
// 16384) in the copies that are rendered. A partial whose phase increment is above 8192
// (above half the sample rate) is silent.

#include <cstdint>

#include "base/chunks/FourCC.h"
#include "base/containers/TArray.h"
#include "base/containers/TObjectList.h"
#include "base/system/Random.h"
#include "synth/partials/NoiseSegment.h"
#include "synth/partials/PartialRecord.h"
#include "synth/partials/PeakRecords.h"

class PBuffer;
struct OscillatorBankJob;

class Partials {
public:
    static constexpr uint32_t kChunkTag = FourCC("Part");
    static constexpr int32_t kChunkVersion = 2;

    static constexpr int32_t kLanes = 8;
    static constexpr int32_t kBlockFloats = 64;
    // Block data grows by this many floats (128 blocks) at a time.
    static constexpr int32_t kBlockGrowFloats = 8192;
    static constexpr float kTableLength = 16384.0f;
    // Highest phase increment that sounds: the Nyquist frequency.
    static constexpr float kMaxIncrement = 8192.0f;

    enum Field : int32_t {
        kPhase = 0,
        kAmplitude = 1,
        kIncrement = 2,      // sine-table units per sample
        kAmplitudeStep = 3,  // per sample
        kFrequencyStep = 4,  // frequency units per sample
        kFrequency = 5,
        kTargetAmplitude = 6,  // to reach at the end of the current block
        kTargetFrequency = 7,
        kFieldCount = 8
    };

    // Float index of field f of partial i in the block data.
    static constexpr int32_t FieldIndex(int32_t i, int32_t f) {
        return (i >> 3) * kBlockFloats + f * kLanes + (i & 7);
    }
    static constexpr int32_t BlocksFor(int32_t n) { return (n + 7) >> 3; }

    // 100 harmonics, the first at amplitude 1, the others silent.
    Partials();
    ~Partials();
    Partials(const Partials&) = delete;
    Partials& operator=(const Partials&) = delete;

    // Construction and copying.
    void Clear();
    void ClearPartialsOnly();
    // The destination takes everything, the processor slots with their registrations too.
    void CopyTo(Partials& destination, int32_t cutFrequency, float baseFrequency,
                bool convertPhases) const;
    // Into a set of the same size only the moving fields; into another size the partials
    // and the blocks that hold them (with the slots and their registrations).
    void CopyDataTo(Partials& destination) const;
    // As CopyDataTo, but into a set of the same size only the targets: for a copy whose
    // increments are made again from its targets and whose ramp steps the renderer makes
    // before it reads them.
    void CopyTargetsTo(Partials& destination) const;
    // This set takes the other's partials (header, count, records and blocks) and the other
    // this set's records and blocks (keeping its own header), with nothing allocated or
    // freed: a set the render thread reads takes new partials in a short locked step, and
    // its old storage is freed with the other set, after the lock is let go. Processor
    // slots registered with this set are cleared, as a copy clears them.
    void ExchangeDataWith(Partials& other);
    // What a timeline's analysis left in this set (interpolation data, segment ids, births
    // and deaths) and what it left in the other, exchanged: for a copy of this set that
    // stands in the other's place in the same timeline. Nothing is allocated or freed, so
    // that a set the render thread reads can take a new analysis in a short locked step and
    // its old one is freed with this set, after the lock is let go.
    void ExchangeAnalysisWith(Partials& other);
    // Storage for n partials and their lane padding, so that copying a set of that size in
    // allocates nothing; exactly that much when `exactly`, else at least.
    void ReserveFor(int32_t n, bool exactly = false);
    void CopyDataExceptPhasesTo(Partials& destination) const;
    void InitFrom(const Partials& source, int32_t n);
    void CopyAsTargetsTo(Partials& destination) const;
    void CopyNoiseSegmentsTo(Partials& destination) const;
    void ApplyTargets();
    // Copies the header: frequency scale, output gain, increment factor, seconds per
    // sample, generator words, harmonic mode, breakpoint flag, noise mode, density.
    void CopyHeaderFrom(const Partials& source);

    // Frequencies and sample rate.
    void SetBaseFrequency(float baseFrequency, float sampleRate, bool fromCurrent);
    void UpdatePhaseIncrements(bool fixed, float baseFrequency, float sampleRate);

    // Adding and reading partials.
    void AddPartial(float frequency, float amplitude, float phase, uint8_t generated = 0,
                    bool updateExisting = false, uint8_t selected = 0);
    void AddOrAccumulate(float frequency, float signedAmplitude, float phase);
    // The list's partials (frequencies divided by divisor), sorted, equal frequencies merged.
    void SetFromList(const TArray<freq_ampl_phase>& list, float divisor);
    void SetFromAnalysisPeaks(const TArray<freq_ampl>& peaks);
    void AddPartialList(const TArray<freq_ampl_phase>& list, uint8_t selected);
    void GetSelectedPartials(TArray<freq_ampl_phase>& out, bool deselect);
    int32_t FindPartialByFrequency(float frequency) const;
    void SetPartialCount(int32_t n);
    void RemoveNegativePartials();
    void ClearUnusedTail(bool force);
    // -amplitude when the phase is exactly half a cycle, +amplitude otherwise.
    float SignedAmplitude(int32_t i) const;

    // Noise segments.
    void AddNoiseSegment(NoiseSegment* segment, bool merge);
    void RemoveSelectedNoiseSegments();

    // Sorting, merging and noise partials. Neighbours of one frequency (not 0) become one
    // partial of their summed amplitude, held within the float range.
    void MergeDuplicateFrequencies();
    void SortByFrequency();
    // Sizes the sort's working storage for n partials, so that sorting a set of up to n
    // partials (as a generator on the audio thread does) allocates nothing.
    void ReserveSortStorage(int32_t n);
    void GenerateNoisePartials();
    void AddNoisePartialsFromSegment(const NoiseSegment& segment, RandomState* state,
                                     uint8_t generated, uint8_t selected);

    // Output gain = 1 / (sum of absolute amplitudes over all lanes), or 1 when that sum is
    // at most 1e-4. Unused lanes are cleared first.
    void UpdateGain();

    // The 'Part' chunk. Unflatten: 0, or -1 on a wrong tag or version, a noise segment
    // that fails to read, or data that ends before the frequency scale or is cut short.
    void Flatten(PBuffer& buffer) const;
    int32_t Unflatten(PBuffer& buffer);

    // Oscillator bank: adds n samples of the set to out (never clears it) and moves every
    // partial linearly towards its targets. Chooses the fastest kernel the processor has.
    void Render(int32_t n, float* out);
    void ComputeSteps(int32_t n);
    void PrepareNewPartials();

    // The kernels behind Render; each may be called directly only on a processor that has
    // its instruction set. The Glide variants also move frequencies and increments.
    void RenderPortable(int32_t n, float* out);
    void RenderPortableGlide(int32_t n, float* out);
#if defined(__x86_64__)
    void RenderSSE(int32_t n, float* out);
    void RenderSSEGlide(int32_t n, float* out);
    void RenderAVX(int32_t n, float* out);
    void RenderAVXGlide(int32_t n, float* out);
    void RenderAVX2(int32_t n, float* out);
    void RenderAVX2Glide(int32_t n, float* out);
    void RenderAVX512(int32_t n, float* out);
    void RenderAVX512Glide(int32_t n, float* out);
#endif
#if defined(__aarch64__)
    void RenderNEON(int32_t n, float* out);
    void RenderNEONGlide(int32_t n, float* out);
#endif

    // Legacy and waveform generators the chunk reader and the constructor need.
    void MakeSine(int32_t n);
    void MakeSquare(int32_t n);
    void MakeAsymmetricSquare(int32_t n, float duty);
    void MakeSawUp(int32_t n);
    void MakeSawDown(int32_t n);
    void MakeAlternatingTriangle(int32_t n);
    void MakeAsymmetricTriangle(int32_t n, float asymmetry);
    void MakeSemicircle(int32_t n);
    void MakeCubicSeries(int32_t n);

    // Access to one partial's field; the index must be below the block data's reach.
    float& FieldOf(int32_t i, int32_t f) {
        return blocks.Data()[FieldIndex(i, f)];
    }
    float FieldOf(int32_t i, int32_t f) const {
        return blocks.Data()[FieldIndex(i, f)];
    }
    float* BlockData() {
        return blocks.Data();
    }
    const float* BlockData() const {
        return blocks.Data();
    }
    int32_t BlockCount() const {
        return BlocksFor(count);
    }
    int32_t GetCount() const {
        return count;
    }

    int32_t harmonicMode = 1;
    int32_t noiseMode = 0;
    float density = 100.0f;
    // The highest frequency the editor shows in Hz mode (its axis' right end). The partial
    // panel writes it; the 'Part' chunk has no field for it, so it lives in memory only.
    float highestEditFrequency = 100.0f;
    float frequencyScale = 1.0f;
    bool fixedScale = false;
    float outputGain = 1.0f;
    float incrementFactor = 0.0f;   // 16384 / sample rate
    float secondsPerSample = 0.0f;  // 1 / sample rate
    bool glide = false;
    bool phasesInTableUnits = false;
    RandomState generator{0x1969feb6969feb24ull, 0x000babe2001dec17ull};
    TArray<PartialRecord> records;
    TArray<ProcessorSlotRegistration> slotRegistrations;
    // The eight fields of all partials, whole blocks of 64 floats; its count is the number
    // of floats the blocks cover.
    TArray<float> blocks;
    int32_t count = 0;
    int32_t previousCount = 0;
    // The count for which the unused tail lanes were last cleared; 0 forces clearing.
    int32_t clearedCount = 0;
    // Maintained by the breakpoint timeline.
    int32_t creationFlag = 0;
    int32_t segmentIdCount = 0;
    TArray<float> interpolationData;
    TArray<float> interpolationPhases;
    TObjectList<NoiseSegment*> noiseSegments;
    float timelinePosition = 0.0f;
    bool isBreakpoint = false;
    int32_t currentSegment = -1;
    int32_t births = 0;
    int32_t deaths = 0;

private:
    // The large sort's working storage, kept between sorts.
    TArray<int32_t> sortOrder_;
    TArray<float> sortFields_;
    TArray<PartialRecord> sortRecords_;

    // The whole-set part of the data copies: header, count, records and the slot
    // registrations their slots belong to,
    // and `floats` floats of block data into a store of `length` floats, zero beyond them.
    void ReplaceDataOf(Partials& destination, int32_t floats, int32_t length) const;
    // Makes the block data cover whole blocks for n partials, all zero.
    void ResetBlocks(int32_t n);
    // Makes sure the block data reaches 64 floats past partial i's phase lane.
    void EnsureBlockFor(int32_t i);
    void RemovePartialAt(int32_t i);
    void SwapPartials(int32_t a, int32_t b);
    // The sort for sets whose frequencies are all different; false (nothing done) otherwise.
    bool SortDistinctFrequencies();
    // The steps every waveform generator ends with: clear the tail, recompute the gain.
    void FinishGenerated();
    void FlipNegativeAmplitudes();
    bool MakeRenderJob(int32_t n, float* out, OscillatorBankJob* job);
};
