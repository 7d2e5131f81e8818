#pragma once
// Tuning: turns MIDI note numbers into frequencies. Either twelve cent offsets, one per
// pitch class counted from the base note, or one frequency in Hz per MIDI note.
//
// No lock of its own: voices read it on the render thread while the editor changes it.
// Single values are atomics; the table's storage is made once for kMaxEntries entries and
// never moves, so a change of its size cannot free memory a reader is using. Callers that
// replace the whole table while the engine plays still take the engine mutex, so that no
// block sees half of an old and half of a new table.

#include <atomic>
#include <cstdint>

#include "base/chunks/FourCC.h"
#include "base/containers/TArray.h"
#include "base/strings/PString.h"

class PBuffer;
struct TuningDef;

class Tuning {
public:
    static constexpr uint32_t kTag = FourCC("Tuni");
    static constexpr int32_t kVersion = 2;
    // Every MIDI note once; larger stored tables are taken for corruption.
    static constexpr int32_t kMaxEntries = 128;
    static constexpr int32_t kPitchClasses = 12;
    // What a note may sound at: stored values beyond hearing are taken in to its edge, and
    // a reference (A4) outside it is refused as corrupt.
    static constexpr float kMinReferenceHz = 20.0f;
    static constexpr float kMaxHz = 20000.0f;
    static constexpr float kMaxCents = 12000.0f;

    Tuning();
    Tuning(const Tuning&) = delete;
    Tuning& operator=(const Tuning&) = delete;
    ~Tuning() = default;

    // Hz of the note; cents per octave scale every interval from A4 (1200: equal
    // temperament). Always finite, from 0 to kMaxHz.
    float GetNoteFrequency(int32_t note, float centsPerOctave) const;
    // Cents of pitch class i (0 in per-note mode or with an empty table).
    float GetPitchClassOffset(int32_t i) const;
    // Pitch-class mode only.
    void SetPitchClassOffset(int32_t i, float cents);
    // Per-note mode only; the note is clamped into the table.
    void SetNoteValue(int32_t note, float hz);
    void ResetToEqualTemperament();
    // Null resets to equal temperament; A4 and the base note are kept otherwise.
    void SetFromPreset(const TuningDef* preset);

    // Chunk 'Tuni'. Unflatten: 0, or -1 on a wrong tag or version, a count that is
    // negative, above kMaxEntries or longer than the data, an A4 outside kMinReferenceHz
    // to kMaxHz, or an entry that is not a finite number (or a negative frequency); on -1
    // nothing is changed. Entries beyond kMaxHz or kMaxCents are taken in to those.
    void Flatten(PBuffer& buffer) const;
    int32_t Unflatten(PBuffer& buffer);

    float GetA4() const { return a4.load(std::memory_order_relaxed); }
    // Taken into kMinReferenceHz to kMaxHz (NaN gives 440).
    void SetA4(float hz);
    int32_t GetBaseNote() const { return baseNote.load(std::memory_order_relaxed); }
    void SetBaseNote(int32_t note) { baseNote.store(note, std::memory_order_relaxed); }
    bool IsPerNoteTable() const { return perNoteTable.load(std::memory_order_relaxed); }
    int32_t CountEntries() const { return offsets.Count(); }
    float EntryAt(int32_t i) const { return offsets[i]; }

    std::atomic<float> a4{440.0f};
    // Cents per pitch class, or Hz per note in per-note mode.
    TArray<float> offsets;
    std::atomic<int32_t> baseNote{0};
    std::atomic<bool> perNoteTable{false};
    PString name;

private:
    // Replaces the table; count is at most kMaxEntries.
    void SetTable(const float* values, int32_t count);
    int32_t PitchClassIndex(int64_t i) const;
};
