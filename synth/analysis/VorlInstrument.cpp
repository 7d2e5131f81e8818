/*
 * Stores, loads, searches and prints instruments made of notes, each with a timeline of peak
 * lists. Saving flattens the instrument into a record in memory, compresses it and writes the
 * result; loading runs the same steps backwards. Flatten and Unflatten must agree field by field,
 * and the byte sizes below must follow any change in that layout. The counting methods feed the
 * summary and the dumps.
 */
#include "synth/analysis/VorlInstrument.h"

#include <memory>

#include "base/chunks/PBuffer.h"
#include "synth/analysis/AnalysisStatus.h"

namespace {

// Bytes a record needs at least per note, per breakpoint and per peak.
constexpr int32_t kNoteBytes = 3 + 4 + 4 + 2 + 2 + 4;
constexpr int32_t kBreakpointBytes = 4 + 4 + 1;
// The size without a phase; a peak stored with one takes 4 bytes more.
constexpr int32_t kPeakBytes = 4 + 4;

// True when a claimed count of items of itemBytes each fits in what is left to read.
bool Fits(const PBuffer& buffer, int32_t count, int32_t itemBytes) {
    // The product is taken in 64 bits because a damaged count could overflow 32: 600,000,000 peaks
    // of 8 bytes make 4,800,000,000.
    return count >= 0 && static_cast<int64_t>(count) * itemBytes <= buffer.Remaining();
}

}  // namespace

// Peaks are counted anew in each breakpoint, so 3 breakpoints of 40 peaks give 120.
int32_t VorlNoteProperties::CountPeaks() const {
    int32_t peaks = 0;
    for (PeakList* list : breakpoints) peaks += list->peaks.Count();
    return peaks;
}

void VorlInstrument::Flatten(PBuffer& buffer) const {
    buffer.WriteUInt32(kTag).WriteUInt8(kVersion).WritePString(name);
    buffer.WriteInt32(notes.CountItems());
    for (const VorlNoteProperties* note : notes) {
        buffer.WriteUInt8(note->midi).WriteUInt8(note->velo).WriteUInt8(note->flags);
        buffer.WriteFloat(note->releaseD).WriteFloat(note->endD);
        buffer.WriteInt16(note->loop_start).WriteInt16(note->loop_end);
        buffer.WriteInt32(note->breakpoints.CountItems());
        // Starts over for each note, so the first breakpoint of every note is written with phases,
        // at 12 bytes a peak, and the later ones at 8. The flag byte tells the reader which size
        // follows. The level is not stored.
        bool first = true;
        for (const PeakList* list : note->breakpoints) {
            buffer.WriteFloat(list->time).WriteInt32(list->peaks.Count());
            // Only the attack keeps its phases.
            buffer.WriteUInt8(first ? 1 : 0);
            for (const freq_ampl& p : list->peaks) {
                buffer.WriteFloat(p.frequency).WriteFloat(p.amplitude);
                if (first) buffer.WriteFloat(p.phase);
            }
            first = false;
        }
    }
}

int32_t VorlInstrument::Unflatten(PBuffer& buffer) {
    uint32_t tag = 0;
    uint8_t version = 0;
    // Four bytes of tag and one of version.
    if (buffer.Remaining() < 5) return kAnalysisFailed;
    buffer.ReadUInt32(tag);
    if (tag != kTag) return kAnalysisFailed;
    buffer.ReadUInt8(version);
    if (version != kVersion) return kAnalysisFailed;
    PString readName;
    buffer.ReadPString(readName);
    int32_t noteCount = 0;
    if (!Fits(buffer, 1, 4)) return kAnalysisDamaged;
    buffer.ReadInt32(noteCount);
    if (!Fits(buffer, noteCount, kNoteBytes)) return kAnalysisDamaged;
    // Notes gather here first, so a refusal halfway through leaves the instrument's own name and
    // notes untouched.
    TObjectList<VorlNoteProperties*> readNotes;
    for (int32_t n = 0; n < noteCount; ++n) {
        // The check before the loop counted only the minimum for every note; breakpoints of
        // earlier notes may since have used up those bytes.
        if (!Fits(buffer, 1, kNoteBytes)) return kAnalysisDamaged;
        auto note = std::make_unique<VorlNoteProperties>();
        int32_t breakpointCount = 0;
        buffer.ReadUInt8(note->midi).ReadUInt8(note->velo).ReadUInt8(note->flags);
        buffer.ReadFloat(note->releaseD).ReadFloat(note->endD);
        buffer.ReadInt16(note->loop_start).ReadInt16(note->loop_end);
        buffer.ReadInt32(breakpointCount);
        if (!Fits(buffer, breakpointCount, kBreakpointBytes)) return kAnalysisDamaged;
        for (int32_t b = 0; b < breakpointCount; ++b) {
            if (!Fits(buffer, 1, kBreakpointBytes)) return kAnalysisDamaged;
            auto list = std::make_unique<PeakList>();
            int32_t peakCount = 0;
            uint8_t withPhases = 0;
            buffer.ReadFloat(list->time).ReadInt32(peakCount).ReadUInt8(withPhases);
            const int32_t peakBytes = withPhases != 0 ? kPeakBytes + 4 : kPeakBytes;
            // Must come before SetCount, so that a damaged count is refused instead of asking for
            // a huge array.
            if (!Fits(buffer, peakCount, peakBytes)) return kAnalysisDamaged;
            list->peaks.SetCount(peakCount);
            for (freq_ampl& p : list->peaks) {
                buffer.ReadFloat(p.frequency).ReadFloat(p.amplitude);
                p.level = 0.0f;
                // Breakpoints stored without phases start in phase.
                p.phase = 0.0f;
                if (withPhases != 0) buffer.ReadFloat(p.phase);
            }
            note->breakpoints.AddItem(list.release());
        }
        readNotes.AddItem(note.release());
    }
    // Nothing can be refused from here on, so the old contents may go. The notes are then handed
    // over by pointer, and readNotes must give up ownership or it would delete them on return.
    name = readName;
    notes.MakeEmpty();
    for (VorlNoteProperties* note : readNotes) notes.AddItem(note);
    readNotes.SetOwning(false);
    return kAnalysisOk;
}

int32_t VorlInstrument::SaveToFile(const PString& path) const {
    PBuffer record;
    Flatten(record);
    PBuffer container;
    if (record.Compress(container) != 0) return kAnalysisWriteFailed;
    return container.SaveToFile(path) == 0 ? kAnalysisOk : kAnalysisWriteFailed;
}

int32_t VorlInstrument::LoadFromFile(const PString& path) {
    PBuffer file;
    if (file.LoadFromFile(path) != 0) return kAnalysisFailed;
    PBuffer record;
    // The receiver is the output here, while in Compress it is the input.
    if (record.Uncompress(file) != 0) return kAnalysisFailed;
    return Unflatten(record);
}

// Takes the first match in list order and ignores velocity; null when no note has that number.
VorlNoteProperties* VorlInstrument::FindNote(int32_t midi) const {
    for (VorlNoteProperties* note : notes) {
        if (note->midi == midi) return note;
    }
    return nullptr;
}

void VorlInstrument::CountBreakpointsAndPeaks(int32_t* breakpoints, int32_t* peaks) const {
    int32_t b = 0;
    int32_t p = 0;
    for (const VorlNoteProperties* note : notes) {
        b += note->breakpoints.CountItems();
        p += note->CountPeaks();
    }
    if (breakpoints != nullptr) *breakpoints = b;
    if (peaks != nullptr) *peaks = p;
}

// Covers only the note FindNote returns, and reports 0 for both counts when there is none.
void VorlInstrument::CountNoteBreakpointsAndPeaks(int32_t midi, int32_t* breakpoints,
                                                  int32_t* peaks) const {
    const VorlNoteProperties* note = FindNote(midi);
    if (breakpoints != nullptr) *breakpoints = note ? note->breakpoints.CountItems() : 0;
    if (peaks != nullptr) *peaks = note ? note->CountPeaks() : 0;
}

void VorlInstrument::Summary(PString& out) const {
    int32_t breakpoints = 0;
    int32_t peaks = 0;
    CountBreakpointsAndPeaks(&breakpoints, &peaks);
    out = name;
    out += PString::Format(": %d notes, ", notes.CountItems());
    out += PString::Format(" %d breakpoints, ", breakpoints);
    out += PString::Format(" %d partials ", peaks);
}

// Appends to out, so the caller must set the heading first. The index must be valid, since the
// note is used without a check. The text ends with a new line and an indent, ready for the
// breakpoints.
void VorlInstrument::DumpNoteLine(PString& out, int32_t i) const {
    const VorlNoteProperties* note = notes.ItemAt(i);
    // The last breakpoint's time serves as the duration, which holds only while breakpoints stay
    // in time order.
    const PeakList* last = note->breakpoints.LastItem();
    // A note without breakpoints lasts no time.
    const double duration = last != nullptr ? last->time : 0.0;
    // The temporary string from MIDINoteName lives until this statement ends, long enough for
    // Format to read its characters.
    out += PString::Format(
        "note[%d]: midi=%d (%s)  velo=%d  allpeaks=%d  duration=%.3f sec | flags=%d  "
        "releaseD=%.4f  endD=%.4f  loop_start=%d, loop_end=%d  breakpoints=%d\n      ",
        i, note->midi, MIDINoteName(note->midi).String(), note->velo, note->CountPeaks(), duration,
        note->flags, static_cast<double>(note->releaseD), static_cast<double>(note->endD),
        note->loop_start, note->loop_end, note->breakpoints.CountItems());
}

void VorlInstrument::Dump(PString& out) const {
    out = PString::Format("VorlInstrument '%s': %d notes\n", name.String(), notes.CountItems());
    for (int32_t i = 0; i < notes.CountItems(); ++i) {
        DumpNoteLine(out, i);
        PString label;
        for (const PeakList* list : notes.ItemAt(i)->breakpoints) {
            // Label overwrites its argument, so one string serves all breakpoints; the labels run
            // on in a single line.
            list->Label(label);
            out += label;
        }
        out += "\n";
    }
}

void VorlInstrument::DumpTimes(PString& out) const {
    out = PString::Format("VorlInstrument '%s': %d notes\n", name.String(), notes.CountItems());
    for (int32_t i = 0; i < notes.CountItems(); ++i) {
        DumpNoteLine(out, i);
        PString label;
        for (const PeakList* list : notes.ItemAt(i)->breakpoints) {
            // Unlike Dump, this gives each breakpoint a line of its own, with the time but no peak
            // count.
            FormatSeconds(list->time, label);
            out += label;
            out += "\n";
        }
        out += "\n";
    }
}
