/*
 * Computes note frequencies from one table that is read in two ways: as cents per pitch class, or
 * as Hz per note when perNoteTable is set. Reset, preset loading and Unflatten all replace the
 * table through SetTable, with the flag cleared first, while the single-entry setters write in
 * place through BoundEntry. Flatten and Unflatten carry the same state to and from a chunk.
 */
#include "engine/tuning/Tuning.h"

#include <algorithm>
#include <cmath>

#include "base/chunks/ChunkHeader.h"
#include "base/chunks/PBuffer.h"
#include "engine/tuning/TuningDef.h"

namespace {

// Relaxed access keeps each value whole but orders nothing between values; a consistent table swap
// rests on the engine mutex that callers take.
constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr int32_t kVersion1 = 1;

// An entry as the table may hold it: Hz per note, or cents per pitch class.
float BoundEntry(float value, bool perNote) {
    if (perNote) return std::clamp(value, 0.0f, Tuning::kMaxHz);
    return std::clamp(value, -Tuning::kMaxCents, Tuning::kMaxCents);
}

}  // namespace

Tuning::Tuning() : name("Equal Temperament") {
    // Room for the largest table is reserved up front, so later changes of the count need no new
    // storage.
    offsets.Reserve(kMaxEntries);
    offsets.SetCount(kPitchClasses);
    for (float& entry : offsets) entry = 0.0f;
}

void Tuning::SetTable(const float* values, int32_t count) {
    count = std::clamp(count, 0, kMaxEntries);
    // Shrink first so that a reader never sees entries that are not written yet.
    if (count < offsets.Count()) offsets.SetCount(count);
    float* data = offsets.Data();
    // Null values write zeros, which is how the reset gets its flat offsets. Growing entries are
    // filled in before the count below takes them in.
    for (int32_t i = 0; i < count; ++i) data[i] = values != nullptr ? values[i] : 0.0f;
    offsets.SetCount(count);
}

// Class 14 gives entry 2, but -3 gives entry 0, not 9. A short table repeats its last entry. An
// empty one would give -1, so callers test for that first.
int32_t Tuning::PitchClassIndex(int64_t i) const {
    int64_t index = i % kPitchClasses;
    if (index < 0) index = 0;
    return static_cast<int32_t>(std::min<int64_t>(index, offsets.Count() - 1));
}

float Tuning::GetNoteFrequency(int32_t note, float centsPerOctave) const {
    int32_t count = offsets.Count();
    const float* data = offsets.Data();
    float a = a4.load(kRelaxed);
    if (perNoteTable.load(kRelaxed)) {
        if (count <= 0) return a;
        float hz = data[std::clamp(note, 0, count - 1)];
        // Presets are stored without bounds, so the value is limited here on reading; a negative
        // or NaN entry gives 0.
        return hz >= 0.0f ? std::min(hz, kMaxHz) : 0.0f;
    }
    if (centsPerOctave <= 0.0f) return a;
    // The dividend keeps its sign; a negative class takes entry 0.
    int64_t i = (int64_t{note} - baseNote.load(kRelaxed) + kPitchClasses) % kPitchClasses;
    if (i < 0) i = 0;
    // Cents divided by 100 are semitones, and at 1200 cents per octave the factor is a twelfth of
    // an octave per semitone. With zero offsets and A4 at 440, note 60 lies 9 semitones below note
    // 69, so it gets 440 * 2^-0.75, about 261.63 Hz.
    double cents = count > 0 ? data[std::min<int64_t>(i, count - 1)] : 0.0;
    double hz = a * std::exp2((cents / 100.0 + note - 69) * centsPerOctave / 14400.0);
    if (!(hz >= 0.0)) return 0.0f;  // NaN from a stretch that is not a number
    return static_cast<float>(std::min(hz, double{kMaxHz}));
}

void Tuning::SetA4(float hz) {
    // NaN is tested first because clamp would let it through.
    a4.store(std::isnan(hz) ? 440.0f : std::clamp(hz, kMinReferenceHz, kMaxHz), kRelaxed);
}

float Tuning::GetPitchClassOffset(int32_t i) const {
    if (perNoteTable.load(kRelaxed) || offsets.Count() == 0) return 0.0f;
    return offsets.Data()[PitchClassIndex(i)];
}

void Tuning::SetPitchClassOffset(int32_t i, float cents) {
    if (perNoteTable.load(kRelaxed) || offsets.Count() == 0) return;
    if (std::isnan(cents)) return;
    offsets.Data()[PitchClassIndex(i)] = BoundEntry(cents, false);
}

void Tuning::SetNoteValue(int32_t note, float hz) {
    int32_t count = offsets.Count();
    if (!perNoteTable.load(kRelaxed) || count == 0) return;
    if (std::isnan(hz)) return;
    offsets.Data()[std::clamp(note, 0, count - 1)] = BoundEntry(hz, true);
}

void Tuning::ResetToEqualTemperament() {
    a4.store(440.0f, kRelaxed);
    baseNote.store(0, kRelaxed);
    name = "Equal Temperament";
    // Cleared before the zeros go in, since per-note mode would read them as 0 Hz.
    perNoteTable.store(false, kRelaxed);
    SetTable(nullptr, kPitchClasses);
}

void Tuning::SetFromPreset(const TuningDef* preset) {
    if (preset == nullptr) {
        ResetToEqualTemperament();
        return;
    }
    name = preset->name;
    // The flag follows the table so that no reader takes old offsets for frequencies.
    perNoteTable.store(false, kRelaxed);
    SetTable(preset->table.Data(), preset->table.Count());
    perNoteTable.store(preset->perNoteTable != 0, kRelaxed);
}

// The order and widths of the fields must match what Unflatten reads for kVersion.
void Tuning::Flatten(PBuffer& buffer) const {
    buffer.WriteInt32(static_cast<int32_t>(kTag));
    buffer.WriteInt32(kVersion);
    buffer.WriteInt32(baseNote.load(kRelaxed));
    buffer.WriteFloat(a4.load(kRelaxed));
    buffer.WritePString(name);
    buffer.WriteInt8(perNoteTable.load(kRelaxed) ? 1 : 0);
    int32_t count = offsets.Count();
    buffer.WriteInt32(count);
    for (int32_t i = 0; i < count; ++i) buffer.WriteFloat(offsets.Data()[i]);
}

int32_t Tuning::Unflatten(PBuffer& buffer) {
    if (buffer.Remaining() < 8) return -1;
    int32_t version = 0;
    if (!FetchChunkTag(buffer, kTag, version) || (version != kVersion1 && version != kVersion))
        return -1;

    // Fields past the end read as 0 or empty, as older writers left them out.
    int32_t storedBase = 0;
    float storedA4 = 0.0f;
    PString storedName;
    buffer.ReadInt32(storedBase);
    buffer.ReadFloat(storedA4);
    buffer.ReadPString(storedName);
    // Written as a negated range so that NaN fails too, as does an A4 that was missing and read as
    // 0.
    if (!(storedA4 >= kMinReferenceHz && storedA4 <= kMaxHz)) return -1;

    // Entries are parsed into a local table, so a chunk refused halfway leaves the tuning as it
    // was.
    float table[kMaxEntries] = {};
    int32_t count = 0;
    bool perNote = false;
    if (version == kVersion1) {
        // Version 1 has no flag or count: twelve 16-bit cent values follow, always as pitch
        // classes.
        count = kPitchClasses;
        for (int32_t i = 0; i < kPitchClasses; ++i) {
            int16_t cents = 0;
            buffer.ReadInt16(cents);
            table[i] = BoundEntry(cents, false);
        }
    } else {
        int8_t flag = 0;
        buffer.ReadInt8(flag);
        perNote = flag != 0;
        // A missing count leaves an empty table; a stored one must fit the data.
        if (buffer.Remaining() >= 4) {
            buffer.ReadInt32(count);
            // Dividing what remains by 4 avoids the overflow that multiplying a corrupt count
            // could cause.
            if (count < 0 || count > kMaxEntries || count > buffer.Remaining() / 4) return -1;
            for (int32_t i = 0; i < count; ++i) {
                buffer.ReadFloat(table[i]);
                if (!std::isfinite(table[i])) return -1;
                if (perNote && table[i] < 0.0f) return -1;
                table[i] = BoundEntry(table[i], perNote);
            }
        }
    }

    // Every check has passed by here, so the members can change.
    baseNote.store(storedBase, kRelaxed);
    a4.store(storedA4, kRelaxed);
    name = storedName;
    perNoteTable.store(false, kRelaxed);
    SetTable(table, count);
    perNoteTable.store(perNote, kRelaxed);
    return 0;
}
