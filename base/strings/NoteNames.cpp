#include "base/strings/NoteNames.h"

const char* const kSharpNoteNames[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                         "F#", "G",  "G#", "A",  "A#", "B"};

void NoteName(PString& out, int32_t note, bool withOctave) {
    // Floored, so that numbers below 0 keep the pattern instead of indexing outside.
    const int64_t n = note;
    const int64_t octave = n >= 0 ? n / 12 : -((11 - n) / 12);
    out = kSharpNoteNames[n - 12 * octave];
    if (withOctave) out += PString::Format("%lld", static_cast<long long>(octave - 1));
}
