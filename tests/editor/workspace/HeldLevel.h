#pragma once
// The level of a note held from the first call on, rendered offline: the RMS of eight
// blocks after eight that let the last change settle, and, for changes that move the
// spectrum rather than the level, the zero crossings over the same blocks. `time` is the
// caller's clock (0 before the first call, which strikes the note).

#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/engine/SoundRig.h"

struct HeldSoundMeasure {
    float level = 0;
    int32_t crossings = 0;

    // What a listener would notice: the level moved by more than 2 %, or the crossings
    // (where the spectrum lies) by more than 5 %.
    bool DiffersFrom(const HeldSoundMeasure& other) const {
        return std::fabs(level - other.level) > other.level * 0.02f ||
               std::abs(crossings - other.crossings) > other.crossings / 20 + 1;
    }
};

inline HeldSoundMeasure HeldSound(SoundRig& rig, uint64_t& time) {
    if (time == 0) {
        rig.Strike(60, 100);
        rig.sound->NoteOn(0, 60, 1.0f, 0);
    }
    double sum = 0;
    int64_t count = 0;
    HeldSoundMeasure measure;
    float last = 0;
    for (int32_t block = 0; block < 16; ++block) {
        std::vector<float> out = rig.Render(time, 256);
        time += 256;
        if (block < 8) continue;
        for (float s : out) {
            sum += static_cast<double>(s) * s;
            if ((s < 0) != (last < 0)) ++measure.crossings;
            last = s;
        }
        count += static_cast<int64_t>(out.size());
    }
    measure.level = static_cast<float>(std::sqrt(sum / static_cast<double>(count)));
    return measure;
}

// The note HeldSound holds let go until its voice has ended, then struck again as a new
// note, for what applies when a note starts.
inline void StrikeAgain(SoundRig& rig, uint64_t& time) {
    rig.sound->NoteOff(time, 60, 0.0f, 0);
    for (int32_t block = 0; block < 2000 && rig.sound->CountActiveVoices() > 0; ++block) {
        rig.Render(time, 256);
        time += 256;
    }
    rig.Strike(60, 100);
    rig.sound->NoteOn(time, 60, 1.0f, 0);
}

inline float HeldLevel(SoundRig& rig, uint64_t& time) {
    return HeldSound(rig, time).level;
}
