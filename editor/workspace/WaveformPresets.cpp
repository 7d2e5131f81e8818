// The waveform presets: the table and its dispatch to the generators of Partials.

#include "editor/workspace/WaveformPresets.h"

#include "base/chunks/FourCC.h"
#include "synth/partials/Partials.h"

// Pairs each menu label with a code, and turns such a code back into one generator call on the
// caller's set. The codes alone join the two halves: a row without a matching case would be listed
// yet make the call answer false. The header's count fixes the array size, so a ninth row needs
// that count raised first.
const WaveformPreset kWaveformPresets[kWaveformPresetCount] = {
    {"Sine", FourCC("sine")},
    {"Triangle", FourCC("tria")},
    {"Sawtooth", FourCC("sawt")},
    {"Sawtooth Inverse", FourCC("sawi")},
    {"Square", FourCC("squa")},
    {"Semicircle", FourCC("semi")},
    {"Asymmetric Triangle", FourCC("atri")},
    {"Asymmetric Square", FourCC("sqdu")},
};

bool MakeWaveformPreset(Partials& set, uint32_t code, int32_t n, float m, float duty) {
    switch (code) {
        case FourCC("sine"):
            set.MakeSine(n);
            return true;
        case FourCC("tria"):
            set.MakeAlternatingTriangle(n);
            return true;
        case FourCC("sawt"):
            set.MakeSawUp(n);
            return true;
        case FourCC("sawi"):
            set.MakeSawDown(n);
            return true;
        case FourCC("squa"):
            set.MakeSquare(n);
            return true;
        case FourCC("semi"):
            set.MakeSemicircle(n);
            return true;
        // Only this case reads m and only 'sqdu' reads duty; both pass on unchecked, as n does.
        case FourCC("atri"):
            set.MakeAsymmetricTriangle(n, m);
            return true;
        case FourCC("sqdu"):
            set.MakeAsymmetricSquare(n, duty);
            return true;
        default:
            return false;
    }
}
