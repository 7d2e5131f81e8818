#pragma once
// VorlInstrument: notes built from recorded samples, each a timeline of peak lists whose
// frequencies are ratios to the note's nominal pitch. Stored as an 'Snth' record inside
// the compressed container, in a ".snth" file.

#include <cstdint>

#include "base/chunks/FourCC.h"
#include "base/containers/TObjectList.h"
#include "base/strings/PString.h"
#include "synth/analysis/PeakList.h"

class PBuffer;

struct VorlNoteProperties {
    uint8_t midi = 0;
    uint8_t velo = 0;
    uint8_t flags = 0;
    float releaseD = 0.0f;
    float endD = 0.0f;
    int16_t loop_start = 0;
    int16_t loop_end = 0;
    TObjectList<PeakList*> breakpoints;  // in time order

    int32_t CountPeaks() const;
};

class VorlInstrument {
public:
    static constexpr uint32_t kTag = FourCC("Snth");
    static constexpr uint8_t kVersion = 1;

    // Appends the 'Snth' record.
    void Flatten(PBuffer& buffer) const;
    // Replaces name and notes by the record's: 0; kAnalysisFailed for a wrong tag or
    // version; kAnalysisDamaged for a record cut short or with counts its bytes cannot
    // hold. On failure the instrument is unchanged.
    int32_t Unflatten(PBuffer& buffer);
    // The record in the compressed container: 0, or kAnalysisWriteFailed.
    int32_t SaveToFile(const PString& path) const;
    // 0; kAnalysisFailed for a missing file or container; Unflatten's refusals.
    int32_t LoadFromFile(const PString& path);

    VorlNoteProperties* FindNote(int32_t midi) const;
    void CountBreakpointsAndPeaks(int32_t* breakpoints, int32_t* peaks) const;
    void CountNoteBreakpointsAndPeaks(int32_t midi, int32_t* breakpoints, int32_t* peaks) const;
    void Summary(PString& out) const;
    void Dump(PString& out) const;
    void DumpTimes(PString& out) const;

    PString name;
    TObjectList<VorlNoteProperties*> notes;

private:
    void DumpNoteLine(PString& out, int32_t i) const;
};

// Fills the instrument from the folder's ".wav" files named <note>_127.wav (decimal note
// number, velocity 127; other velocities are skipped, unreadable files dropped), sorted by
// note, and writes it as <folder>/<folder name>.snth. 0; AnalyzeTimeframes' refusal of
// the parameters (before anything is read); kAnalysisWriteFailed.
int32_t BuildInstrumentFromSamples(VorlInstrument& instrument, const PString& folder,
                                   float lowestFrequency, int32_t strategy, float threshold,
                                   float minLevel);
