/*
 * Keeps a set of partials in blocks of 64 floats, eight fields of eight lanes each, with a
 * parallel array of records for processor state and flags. Editing methods append, sort, merge and
 * remove partials, copy and exchange methods pass them to another set in full or in part, and the
 * rendering side derives table increments and an output gain. Partial i sits in block i >> 3 at
 * lane i & 7. Block loops also touch the lanes behind the last partial, so ClearUnusedTail zeroes
 * these. With a noise mode set, the partials are made anew from the noise segments.
 */
#include "synth/partials/Partials.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Copies count and elements without giving up storage that is already large enough.
template <typename T>
void CopyArray(TArray<T>& destination, const TArray<T>& source) {
    if (&destination == &source) return;
    int32_t n = source.Count();
    if (destination.Capacity() < n) destination.Reserve(n);
    destination.SetCount(n);
    // A raw byte copy, so T has to be trivially copyable.
    if (n > 0) std::memcpy(static_cast<void*>(destination.Data()), source.Data(), sizeof(T) * n);
}

// n records with every slot and flag zero.
void ResetRecords(TArray<PartialRecord>& records, int32_t n) {
    records.SetCount(n);
    if (n > 0) std::memset(static_cast<void*>(records.Data()), 0, sizeof(PartialRecord) * n);
}

// Noise partials a single segment may ask for: a corrupt partial count must not make a set
// of billions of partials.
constexpr int32_t kMaxNoisePartialsPerSegment = 16384;

}  // namespace

Partials::Partials() {
    Clear();
    MakeSine(100);
}

Partials::~Partials() = default;

// Takes scalars only. The partial count, the phase unit and fixedScale do not come along, so a
// caller that also replaces the blocks has to set count itself.
void Partials::CopyHeaderFrom(const Partials& source) {
    frequencyScale = source.frequencyScale;
    outputGain = source.outputGain;
    incrementFactor = source.incrementFactor;
    secondsPerSample = source.secondsPerSample;
    generator = source.generator;
    harmonicMode = source.harmonicMode;
    isBreakpoint = source.isBreakpoint;
    noiseMode = source.noiseMode;
    density = source.density;
    highestEditFrequency = source.highestEditFrequency;
}

// Zeroes the whole store, not just new storage, and leaves count to the caller.
void Partials::ResetBlocks(int32_t n) {
    int32_t floats = BlocksFor(n > 0 ? n : 0) * kBlockFloats;
    if (blocks.Capacity() < floats) blocks.Reserve(floats);
    blocks.SetCount(floats);
    if (floats > 0) std::memset(blocks.Data(), 0, sizeof(float) * floats);
}

void Partials::EnsureBlockFor(int32_t i) {
    // Partial 8 opens the second block: (8 >> 3) + 1 = 2 blocks, 128 floats.
    int32_t needed = ((i >> 3) + 1) * kBlockFloats;
    int32_t length = blocks.Count();
    if (length >= needed) return;
    int32_t grown = length;
    while (grown < needed) grown += kBlockGrowFloats;
    blocks.Reserve(grown);
    blocks.SetCount(grown);
    // Only the added floats are zeroed. The older ones hold live partials, and block loops read
    // the new lanes before a partial fills them.
    std::memset(blocks.Data() + length, 0, sizeof(float) * (grown - length));
}

void Partials::Clear() {
    frequencyScale = 1.0f;
    count = 0;
    records.SetCount(0);
    clearedCount = 0;
    fixedScale = false;
    outputGain = 0.0f;
    phasesInTableUnits = false;
    // The store is zeroed but keeps its length, so partials added later fit without growing it.
    if (blocks.Count() > 0) std::memset(blocks.Data(), 0, sizeof(float) * blocks.Count());
    noiseSegments.MakeEmpty();
    slotRegistrations.SetCount(0);
}

// Spares the noise segments and the scale settings, because GenerateNoisePartials calls this just
// before it reads the segments.
void Partials::ClearPartialsOnly() {
    count = 0;
    records.SetCount(0);
    clearedCount = 0;
    if (blocks.Count() > 0) std::memset(blocks.Data(), 0, sizeof(float) * blocks.Count());
    slotRegistrations.SetCount(0);
}

// Copies the set, then optionally converts phases from cycles to table units and drops everything
// from the first partial at or above the cut. That expects ascending frequencies: 100, 9000, 200
// with a cut of 5000 leaves only 100. A cut of zero or less drops nothing. When d is this set,
// only the conversion and the cut take place. The records keep their full number, so they can
// outnumber the partials afterwards.
void Partials::CopyTo(Partials& d, int32_t cutFrequency, float baseFrequency,
                      bool convertPhases) const {
    if (&d != this) {
        d.CopyHeaderFrom(*this);
        CopyArray(d.records, records);
        d.phasesInTableUnits = phasesInTableUnits;
        CopyArray(d.blocks, blocks);
        d.blocks.SetGrowStep(blocks.GrowStep());
        d.count = count;
        // The records' slots hold the state of the processors registered with this set;
        // the copy carries on from it, so a processor that ran on this set finds its state
        // in the copy as well.
        CopyArray(d.slotRegistrations, slotRegistrations);
    }
    // A cut leaves old values in the lanes behind the new count. Resetting this makes the next
    // unforced ClearUnusedTail do its work.
    d.clearedCount = 0;

    const float cut = static_cast<float>(cutFrequency);
    auto hertz = [&](int32_t i) {
        float f = d.FieldOf(i, kFrequency);
        // In harmonic mode a frequency is a multiple of the base: 3 at a base of 110 compares as
        // 330.
        return d.harmonicMode != 0 ? f * baseFrequency : f;
    };
    if (cutFrequency <= 0) {
        if (convertPhases && !d.phasesInTableUnits) {
            for (int32_t i = 0; i < d.count; ++i) d.FieldOf(i, kPhase) *= kTableLength;
            d.phasesInTableUnits = true;
        }
        return;
    }
    if (!convertPhases || d.phasesInTableUnits) {
        for (int32_t i = 0; i < d.count; ++i) {
            if (hertz(i) >= cut) {
                d.count = i;
                break;
            }
        }
        return;
    }
    for (int32_t i = 0; i < d.count; ++i) {
        // Conversion shares the walk with the cut and stops there, so partials further on keep
        // phases in cycles. They lie outside count.
        d.FieldOf(i, kPhase) *= kTableLength;
        if (hertz(i) >= cut) {
            d.count = i;
            break;
        }
    }
    d.phasesInTableUnits = true;
}

// With equal record counts d keeps its phases and its current amplitudes and frequencies, and
// takes only increments, steps and targets, so a sounding set moves on from where it is. With
// different counts its data is replaced as a whole.
void Partials::CopyDataTo(Partials& d) const {
    if (&d == this) return;
    if (d.records.Count() == records.Count()) {
        d.CopyHeaderFrom(*this);
        // Bounded by the blocks d uses and by what both stores hold, so neither pointer leaves its
        // storage.
        int32_t n = std::min(d.BlockCount(), std::min(d.blocks.Count(), blocks.Count()) / 64);
        for (int32_t b = 0; b < n; ++b) {
            const float* from = blocks.Data() + b * kBlockFloats;
            float* to = d.blocks.Data() + b * kBlockFloats;
            for (int32_t f :
                 {kIncrement, kAmplitudeStep, kFrequencyStep, kTargetAmplitude, kTargetFrequency}) {
                std::memcpy(to + f * kLanes, from + f * kLanes, sizeof(float) * kLanes);
            }
        }
        return;
    }
    // A block store grows in large steps, far beyond its partials: only the blocks in use
    // are copied, and a longer destination store keeps its length (zero past them), so
    // that copying into a set sized beforehand never allocates while rendering.
    const int32_t used = std::min(blocks.Count(), BlocksFor(records.Count()) * kBlockFloats);
    // Ten records use 2 blocks, 128 floats. If the destination store is 640 floats long it stays
    // so, with the last 512 zeroed.
    ReplaceDataOf(d, used, std::max(used, d.blocks.Count()));
}

// Narrower than CopyDataTo: increments and steps of d stay as well. Different record counts fall
// back to CopyDataTo, which then replaces everything.
void Partials::CopyTargetsTo(Partials& d) const {
    if (&d == this) return;
    if (d.records.Count() != records.Count()) {
        CopyDataTo(d);
        return;
    }
    d.CopyHeaderFrom(*this);
    int32_t n = std::min(d.BlockCount(), std::min(d.blocks.Count(), blocks.Count()) / 64);
    for (int32_t b = 0; b < n; ++b) {
        const float* from = blocks.Data() + b * kBlockFloats;
        float* to = d.blocks.Data() + b * kBlockFloats;
        // The two target fields lie side by side.
        static_assert(kTargetFrequency == kTargetAmplitude + 1);
        std::memcpy(to + kTargetAmplitude * kLanes, from + kTargetAmplitude * kLanes,
                    sizeof(float) * 2 * kLanes);
    }
}

// Changes capacity only. The extra eight partials leave room to add a few without another
// allocation: 16 asks for 24.
void Partials::ReserveFor(int32_t n, bool exactly) {
    n += kLanes;
    records.Reserve(n, exactly);
    blocks.Reserve(BlocksFor(n) * kBlockFloats, exactly);
}

// Needs floats to be no more than length and no more than this store holds. The part of d between
// the two is zeroed, since it may hold partials of its earlier content.
void Partials::ReplaceDataOf(Partials& d, int32_t floats, int32_t length) const {
    d.CopyHeaderFrom(*this);
    d.blocks.SetCount(length);
    if (floats > 0) std::memcpy(d.blocks.Data(), blocks.Data(), sizeof(float) * floats);
    if (length > floats) {
        std::memset(d.blocks.Data() + floats, 0, sizeof(float) * (length - floats));
    }
    d.count = count;
    CopyArray(d.records, records);
    // The slots come with the registrations they belong to: zeroed slots under the
    // destination's old registrations would be read as state nobody set.
    CopyArray(d.slotRegistrations, slotRegistrations);
    d.clearedCount = 0;
}

// For a set that is sounding: its phases run on while everything else is replaced. If the record
// counts differ there is no lane to lane match, and a full copy with phases in table units is
// made.
void Partials::CopyDataExceptPhasesTo(Partials& d) const {
    if (&d == this) return;
    if (d.records.Count() != records.Count()) {
        CopyTo(d, 0, 0.0f, true);
        return;
    }
    d.CopyHeaderFrom(*this);
    int32_t n = std::min(d.BlockCount(), std::min(d.blocks.Count(), blocks.Count()) / 64);
    for (int32_t b = 0; b < n; ++b) {
        // The phases are the first eight floats of a block, so the copy starts behind them and
        // takes floats 8 to 63.
        std::memcpy(d.blocks.Data() + b * kBlockFloats + kLanes,
                    blocks.Data() + b * kBlockFloats + kLanes, sizeof(float) * 7 * kLanes);
    }
}

// Gives n silent partials under the source's header. A negative n counts as zero, and the source
// may be this set, which then keeps its own header.
void Partials::InitFrom(const Partials& source, int32_t n) {
    if (n < 0) n = 0;
    if (&source != this) CopyHeaderFrom(source);
    ResetBlocks(n);
    count = n;
    ResetRecords(records, n);
    // Fresh records hold no processor's state.
    slotRegistrations.SetCount(0);
    clearedCount = 0;
    ClearUnusedTail(true);
}

// Swaps the storage instead of copying elements. The header goes one way only: this set takes the
// other's, and the other keeps its own. Noise segments stay where they are.
void Partials::ExchangeDataWith(Partials& other) {
    if (&other == this) return;
    CopyHeaderFrom(other);
    std::swap(records, other.records);
    std::swap(blocks, other.blocks);
    std::swap(count, other.count);
    std::swap(phasesInTableUnits, other.phasesInTableUnits);
    // The records changed sides, so an old registration would point a processor at slots filled
    // for the other set. Both sides start without any.
    slotRegistrations.SetCount(0);
    other.slotRegistrations.SetCount(0);
    clearedCount = 0;
    other.clearedCount = 0;
}

void Partials::ExchangeAnalysisWith(Partials& other) {
    std::swap(interpolationData, other.interpolationData);
    std::swap(interpolationPhases, other.interpolationPhases);
    std::swap(segmentIdCount, other.segmentIdCount);
    std::swap(births, other.births);
    std::swap(deaths, other.deaths);
}

// Makes the current amplitudes and frequencies of this set the targets of d, whose own current
// values and phases stay. Counts are not compared: the loop covers the blocks of d as far as both
// stores reach.
void Partials::CopyAsTargetsTo(Partials& d) const {
    int32_t n = std::min(d.BlockCount(), std::min(d.blocks.Count(), blocks.Count()) / 64);
    for (int32_t b = 0; b < n; ++b) {
        const float* from = blocks.Data() + b * kBlockFloats;
        float* to = d.blocks.Data() + b * kBlockFloats;
        std::memcpy(to + kTargetAmplitude * kLanes, from + kAmplitude * kLanes,
                    sizeof(float) * kLanes);
        std::memcpy(to + kTargetFrequency * kLanes, from + kFrequency * kLanes,
                    sizeof(float) * kLanes);
    }
    d.outputGain = outputGain;
    // Whole blocks were copied, so with 5 partials in d and 8 here, lanes 5 to 7 now hold targets
    // that belong to no partial of d.
    d.ClearUnusedTail(true);
}

void Partials::CopyNoiseSegmentsTo(Partials& d) const {
    if (&d == this) return;
    d.noiseSegments.MakeEmpty();
    for (NoiseSegment* segment : noiseSegments) {
        // Copies the objects, so that neither list holds a segment of the other. Null entries are
        // skipped, which can shift indices.
        if (segment != nullptr) d.noiseSegments.AddItem(new NoiseSegment(*segment));
    }
}

void Partials::ApplyTargets() {
    float* data = blocks.Data();
    for (int32_t b = 0; b < BlockCount(); ++b) {
        float* block = data + b * kBlockFloats;
        for (int32_t l = 0; l < kLanes; ++l) {
            block[kAmplitude * kLanes + l] = block[kTargetAmplitude * kLanes + l];
            block[kFrequency * kLanes + l] = block[kTargetFrequency * kLanes + l];
        }
    }
}

void Partials::SetBaseFrequency(float baseFrequency, float sampleRate, bool fromCurrent) {
    // UpdatePhaseIncrements has fixed the pitch, so the increments it computed must stay.
    if (fixedScale) return;
    float perSample = 1.0f / sampleRate;
    secondsPerSample = perSample;
    incrementFactor = perSample * kTableLength;
    if (harmonicMode != 0) frequencyScale = baseFrequency;
    int32_t source = fromCurrent ? kFrequency : kTargetFrequency;
    const float scale = frequencyScale;
    // A block at a time through local lanes: vector code, the same products.
    for (int32_t b = 0; b < BlockCount(); ++b) {
        float* block = blocks.Data() + b * kBlockFloats;
        float increments[kLanes];
        for (int32_t l = 0; l < kLanes; ++l) {
            // Table positions per sample: at a scale of 1, 441 Hz at 44100 Hz advances by a
            // hundredth of the table.
            increments[l] = block[source * kLanes + l] * scale * kTableLength * perSample;
        }
        for (int32_t l = 0; l < kLanes; ++l) {
            // A partial too fast for the table gets increment 0 and stands still. One exactly at
            // the limit still runs.
            block[kIncrement * kLanes + l] = increments[l] > kMaxIncrement ? 0.0f : increments[l];
        }
    }
}

// Only harmonic sets get their increments here. The others get scale and factors, and
// SetBaseFrequency computes their increments from these. With fixed set, the base frequency is
// worked in and later SetBaseFrequency calls change nothing.
void Partials::UpdatePhaseIncrements(bool fixed, float baseFrequency, float sampleRate) {
    if (harmonicMode != 0) {
        fixedScale = fixed;
        frequencyScale = fixed ? baseFrequency : 1.0f;
        // Has to precede the loop, as the partials it adds come with increment 0.
        GenerateNoisePartials();
        for (int32_t i = 0; i < BlockCount() * kLanes; ++i) {
            float increment = FieldOf(i, kFrequency) * frequencyScale * kTableLength / sampleRate;
            FieldOf(i, kIncrement) = increment > kMaxIncrement ? 0.0f : increment;
        }
    } else {
        frequencyScale = 1.0f;
        secondsPerSample = 1.0f / sampleRate;
        incrementFactor = kTableLength / sampleRate;
        GenerateNoisePartials();
    }
    ClearUnusedTail(true);
    // Comes last because noise generation may have replaced the amplitudes it sums.
    UpdateGain();
}

void Partials::AddPartial(float frequency, float amplitude, float phase, uint8_t generated,
                          bool updateExisting, uint8_t selected) {
    if (phase < 0.0f) {
        double p = static_cast<double>(phase);
        // Wraps into one cycle: -0.25 minus its floor of -1 gives 0.75.
        phase = static_cast<float>(p - std::floor(p));
        if (phase >= 1.0f) phase = 0.0f;  // a tiny negative phase rounds up to a whole cycle
    }
    // Without updateExisting the partial is appended even if its frequency exists. Nothing is
    // sorted here, so callers that need order sort afterwards.
    int32_t i = updateExisting ? FindPartialByFrequency(frequency) : -1;
    const bool existing = i >= 0;
    if (!existing) {
        i = count;
        EnsureBlockFor(i);
    }
    FieldOf(i, kPhase) = phase;
    FieldOf(i, kAmplitude) = amplitude;
    FieldOf(i, kFrequency) = frequency;
    // The lane may still hold values of an earlier partial, and the increment is only known once a
    // sample rate is.
    FieldOf(i, kIncrement) = 0.0f;
    FieldOf(i, kAmplitudeStep) = 0.0f;
    FieldOf(i, kFrequencyStep) = 0.0f;
    if (existing) {
        if (i < records.Count()) {
            records.Data()[i].generated = generated;
            records.Data()[i].selected = selected;
        }
        return;
    }
    count = i + 1;
    PartialRecord record{};
    record.selected = selected;
    record.generated = generated;
    // Records past the count (kept by a cut copy) belong to no partial: the new partial's
    // record goes to its own index.
    if (records.Count() > i) {
        records.Data()[i] = record;
    } else {
        records.AddItem(record);
    }
}

// A phase of exactly half a cycle stands for a negative amplitude. This holds only while phases
// are in cycles, and any other phase counts as positive.
float Partials::SignedAmplitude(int32_t i) const {
    float amplitude = FieldOf(i, kAmplitude);
    return FieldOf(i, kPhase) == 0.5f ? -amplitude : amplitude;
}

void Partials::AddOrAccumulate(float frequency, float a, float c) {
    int32_t i = FindPartialByFrequency(frequency);
    if (i >= 0) {
        // Adding 0.5 at phase 0.5 to 0.3 at phase 0 gives -0.2, stored as amplitude 0.2 with phase
        // 0.5. Other phases of an existing partial are lost here.
        float s = SignedAmplitude(i) + (c != 0.5f ? a : -a);
        if (s >= 0.0f) {
            FieldOf(i, kAmplitude) = s;
            FieldOf(i, kPhase) = 0.0f;
        } else {
            FieldOf(i, kAmplitude) = -s;
            FieldOf(i, kPhase) = 0.5f;
        }
        return;
    }
    if (!(a >= 0.0f) && c == 0.0f) {
        a = -a;
        c = 0.5f;
    }
    AddPartial(frequency, a, c);
}

void Partials::SetFromList(const TArray<freq_ampl_phase>& list, float divisor) {
    Clear();
    for (const freq_ampl_phase& p : list) {
        // Turns hertz into multiples when the divisor is a base frequency: 330 / 110 = 3. The
        // divisor must not be zero.
        float frequency = divisor != 1.0f ? p.frequency / divisor : p.frequency;
        AddPartial(frequency, p.amplitude, p.phase);
    }
    SortByFrequency();
    // A list may name one frequency twice: merged as a stored set is merged when it is
    // read, so that the list sounds the same before a save and after the reload.
    MergeDuplicateFrequencies();
}

void Partials::SetFromAnalysisPeaks(const TArray<freq_ampl>& peaks) {
    Clear();
    for (const freq_ampl& p : peaks) AddPartial(p.frequency, p.amplitude, p.phase);
    // Unlike SetFromList, equal frequencies remain separate partials.
    SortByFrequency();
}

void Partials::AddPartialList(const TArray<freq_ampl_phase>& list, uint8_t selected) {
    for (const freq_ampl_phase& p : list) {
        AddPartial(p.frequency, p.amplitude, p.phase, 0, false, selected);
    }
    SortByFrequency();
}

void Partials::GetSelectedPartials(TArray<freq_ampl_phase>& out, bool deselect) {
    // Either number can be the larger one: a cut copy keeps records beyond count.
    int32_t n = std::min(count, records.Count());
    for (int32_t i = 0; i < n; ++i) {
        PartialRecord& record = records.Data()[i];
        if (record.selected == 0) continue;
        // Appends, so what the caller already has in out remains.
        out.AddItem({FieldOf(i, kFrequency), FieldOf(i, kAmplitude), FieldOf(i, kPhase)});
        if (deselect) record.selected = 0;
    }
}

int32_t Partials::FindPartialByFrequency(float frequency) const {
    for (int32_t i = 0; i < count; ++i) {
        // Exact comparison, first match wins. A NaN frequency is never found.
        if (FieldOf(i, kFrequency) == frequency) return i;
    }
    return -1;
}

void Partials::SetPartialCount(int32_t n) {
    if (n < 0) n = 0;
    // Within the existing records only the count moves, so partials hidden by a lower count return
    // with a higher one. Beyond them the set starts over with n silent partials, and Clear drops
    // the noise segments too.
    if (n <= records.Count()) {
        count = n;
        return;
    }
    Clear();
    ResetBlocks(n);
    ResetRecords(records, n);
    count = n;
    clearedCount = 0;
    ClearUnusedTail(true);
}

void Partials::RemoveNegativePartials() {
    for (int32_t i = 0; i < count; ++i) {
        if (SignedAmplitude(i) < 0.0f) {
            // Silences the partial instead of removing it, so the indices of the others hold.
            FieldOf(i, kAmplitude) = 0.0f;
            FieldOf(i, kPhase) = 0.0f;
        }
    }
}

// With 13 partials, used is 5 and lanes 5 to 7 of the second block are zeroed in every field.
// Later blocks are not touched. The call is skipped if this count was cleared before; force is for
// lanes that may have been written since.
void Partials::ClearUnusedTail(bool force) {
    if (!force && count == clearedCount) return;
    int32_t used = count & 7;
    int32_t start = (count >> 3) * kBlockFloats;
    if (used != 0 && start + kBlockFloats <= blocks.Count()) {
        float* block = blocks.Data() + start;
        for (int32_t f = 0; f < kFieldCount; ++f) {
            for (int32_t l = used; l < kLanes; ++l) block[f * kLanes + l] = 0.0f;
        }
    }
    clearedCount = count;
}

void Partials::RemovePartialAt(int32_t i) {
    if (i < 0 || i >= count) return;
    // Moves each later partial down one lane, across block borders too, so the order holds. The
    // records shift alike to keep record i with partial i.
    for (int32_t j = i; j + 1 < count; ++j) {
        for (int32_t f = 0; f < kFieldCount; ++f) FieldOf(j, f) = FieldOf(j + 1, f);
    }
    for (int32_t f = 0; f < kFieldCount; ++f) FieldOf(count - 1, f) = 0.0f;
    int32_t n = records.Count();
    if (i < n) {
        std::memmove(static_cast<void*>(records.Data() + i), records.Data() + i + 1,
                     sizeof(PartialRecord) * (n - i - 1));
        records.SetCount(n - 1);
    }
    --count;
}

void Partials::SwapPartials(int32_t a, int32_t b) {
    for (int32_t f = 0; f < kFieldCount; ++f) std::swap(FieldOf(a, f), FieldOf(b, f));
    // An increment at or beyond a whole table is no increment at all.
    for (int32_t i : {a, b}) {
        if (FieldOf(i, kIncrement) >= kTableLength) FieldOf(i, kIncrement) = 0.0f;
    }
    if (a < records.Count() && b < records.Count()) {
        std::swap(records.Data()[a], records.Data()[b]);
    }
}

// Compares neighbours only, so the set has to be sorted. The first partial keeps its phase and
// record, and partials at frequency 0 are left apart.
void Partials::MergeDuplicateFrequencies() {
    int32_t i = 1;
    while (i < count) {
        float f = FieldOf(i, kFrequency);
        if (f == FieldOf(i - 1, kFrequency) && f != 0.0f) {
            // Finite amplitudes may sum beyond the float range: held at its limit, so that
            // a set read with them also writes, and reads back the same.
            constexpr float kLargest = std::numeric_limits<float>::max();
            const float sum = FieldOf(i - 1, kAmplitude) + FieldOf(i, kAmplitude);
            FieldOf(i - 1, kAmplitude) = std::clamp(sum, -kLargest, kLargest);
            // The index stays put so that a third equal partial is merged as well: 0.1, 0.2 and
            // 0.3 end as one of 0.6.
            RemovePartialAt(i);
        } else {
            ++i;
        }
    }
}

// A selection sort (the first of equal minima is taken), with partials moving as a whole.
// Large sets are sorted faster with the same result: with distinct frequencies every sort
// gives the one order, so only sets with equal frequencies (or NaN) take the slow path.
void Partials::SortByFrequency() {
    bool ordered = true;
    for (int32_t i = 1; i < count && ordered; ++i) {
        // False for NaN, which sends such a set on to the sort.
        ordered = FieldOf(i - 1, kFrequency) <= FieldOf(i, kFrequency);
    }
    if (ordered) return;  // the selection sort would not move anything either
    if (count > 64 && records.Count() >= count && SortDistinctFrequencies()) return;
    for (int32_t i = 0; i + 1 < count; ++i) {
        int32_t lowest = i;
        float lowestFrequency = FieldOf(i, kFrequency);
        for (int32_t j = i + 1; j < count; ++j) {
            float f = FieldOf(j, kFrequency);
            if (f < lowestFrequency) {
                lowest = j;
                lowestFrequency = f;
            }
        }
        // A swap can reorder equals: 2a, 2b, 1 becomes 1, 2b, 2a. Another sort may order them
        // differently, which is why the fast path refuses duplicates.
        if (lowest != i) SwapPartials(i, lowest);
    }
}

// Called beforehand with the largest expected count, it keeps the fast sort from growing these
// arrays later.
void Partials::ReserveSortStorage(int32_t n) {
    if (sortOrder_.Capacity() < n) sortOrder_.Reserve(n);
    if (sortFields_.Capacity() < n * kFieldCount) sortFields_.Reserve(n * kFieldCount);
    if (sortRecords_.Capacity() < n) sortRecords_.Reserve(n);
}

// Both refusals come before the first write to the partials, so the caller can still run the
// selection sort on an unchanged set.
bool Partials::SortDistinctFrequencies() {
    ReserveSortStorage(count);
    sortOrder_.SetCount(count);
    int32_t* order = sortOrder_.Data();
    for (int32_t i = 0; i < count; ++i) {
        // NaN has no consistent place under <, which std::sort requires.
        if (std::isnan(FieldOf(i, kFrequency))) return false;
        order[i] = i;
    }
    std::sort(order, order + count, [this](int32_t a, int32_t b) {
        return FieldOf(a, kFrequency) < FieldOf(b, kFrequency);
    });
    for (int32_t i = 1; i < count; ++i) {
        if (FieldOf(order[i - 1], kFrequency) == FieldOf(order[i], kFrequency)) return false;
    }
    sortFields_.SetCount(count * kFieldCount);
    sortRecords_.SetCount(count);
    float* fields = sortFields_.Data();
    PartialRecord* moved = sortRecords_.Data();
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t f = 0; f < kFieldCount; ++f)
            fields[i * kFieldCount + f] = FieldOf(order[i], f);
        // order[i] is the old index of the partial that belongs at i. Everything is gathered aside
        // first, as writing in place would overwrite partials not yet read.
        moved[i] = records.Data()[order[i]];
    }
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t f = 0; f < kFieldCount; ++f) FieldOf(i, f) = fields[i * kFieldCount + f];
        // A partial the selection sort would have swapped is one that changed place.
        if (order[i] != i && FieldOf(i, kIncrement) >= kTableLength) FieldOf(i, kIncrement) = 0.0f;
        records.Data()[i] = moved[i];
    }
    return true;
}

void Partials::AddNoiseSegment(NoiseSegment* segment, bool merge) {
    if (segment == nullptr) return;
    segment->Sort();
    if (merge) {
        int32_t i = 0;
        while (i < noiseSegments.CountItems()) {
            NoiseSegment* q = noiseSegments.ItemAt(i);
            if (q == nullptr || q == segment) {
                ++i;
                continue;
            }
            float a = q->GetFirstFrequency();
            float b = q->GetLastFrequency();
            float c = segment->GetFirstFrequency();
            float d = segment->GetLastFrequency();
            // Segments a to b and c to d have to share more than an end: 100 to 200 absorbs 150 to
            // 300 but not 200 to 300. A segment of a single frequency has no width, so it gets its
            // own tests, which include an end.
            bool overlaps =
                a == b ? (c <= a && a < d) : ((a < d && b > c) || (c == d && a <= c && c <= b));
            if (overlaps) {
                segment->Merge(*q);
                noiseSegments.RemoveItemAt(i);
            } else {
                ++i;
            }
        }
    }
    noiseSegments.AddItem(segment);
}

void Partials::RemoveSelectedNoiseSegments() {
    noiseSegments.RemoveIf([](NoiseSegment* s) { return s != nullptr && s->selected; });
}

void Partials::GenerateNoisePartials() {
    if (noiseMode == 0) return;
    ClearPartialsOnly();
    // Works on a copy, so generator does not advance and each regeneration draws the same noise.
    RandomState state = generator;
    for (NoiseSegment* segment : noiseSegments) {
        if (segment != nullptr) AddNoisePartialsFromSegment(*segment, &state, 1, 0);
    }
    // Segments may overlap or come in any order, so their partials can interleave.
    SortByFrequency();
}

void Partials::AddNoisePartialsFromSegment(const NoiseSegment& segment, RandomState* state,
                                           uint8_t generated, uint8_t selected) {
    if (segment.points.Count() == 0) return;
    const int32_t n = std::min(segment.partialCount, kMaxNoisePartialsPerSegment);
    if (n <= 0) return;
    const float first = segment.GetFirstFrequency();
    const float last = segment.GetLastFrequency();
    float span = last - first;
    // A segment of one frequency gets a nominal width. With 5 partials the step is 0.25, and the
    // second position already lies past the end, so one partial is made.
    if (!(span > 0.0f)) span = 1.0f;
    // A single partial has no neighbour to divide the span with.
    const float step = span / static_cast<float>(n > 1 ? n - 1 : 1);
    int32_t added = 0;
    // Starts above zero and allows a little past the end, because the repeated addition may round
    // the last position up.
    for (float f = std::max(first, 0.01f); added < n && f <= last + 1e-4f; f += step) {
        if (f > 0.0f) {
            float u1 = RandomUnitFloat(state);
            float u2 = RandomUnitFloat(state);
            // Shifts the partial by up to 0.9 of a step: from 100 to 500 with 5 partials, the
            // first lands between 100 and 190. The amplitude is read at the unshifted position.
            // Drawing u1 and u2 in another order would change the noise.
            AddPartial(f + u2 * 0.9f * step, segment.GetAmplitudeAt(f), u1, generated, false,
                       selected);
            ++added;
        }
    }
}

void Partials::UpdateGain() {
    // The sum runs over whole blocks, so leftovers behind the last partial would lower the gain.
    ClearUnusedTail(true);
    float sum = 0.0f;
    const float* data = blocks.Data();
    for (int32_t b = 0; b < BlockCount(); ++b) {
        for (int32_t l = 0; l < kLanes; ++l) {
            sum += std::fabs(data[b * kBlockFloats + kAmplitude * kLanes + l]);
        }
    }
    // The absolute amplitudes add up to the highest possible peak: 1, 0.5 and 0.5 give a gain of
    // 0.5. A nearly silent set keeps 1 instead of being blown up.
    outputGain = sum > 1e-4f ? 1.0f / sum : 1.0f;
}
