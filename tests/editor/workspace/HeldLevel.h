#pragma once
// The level of a note held from the first call on, rendered offline: the RMS of eight
// blocks after eight that let the last change settle. `time` is the caller's clock (0
// before the first call, which strikes the note).

#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/engine/SoundRig.h"

inline float HeldLevel(SoundRig& rig, uint64_t& time) {
    if (time == 0) {
        rig.Strike(60, 100);
        rig.sound->NoteOn(0, 60, 1.0f, 0);
    }
    double sum = 0;
    int64_t count = 0;
    for (int32_t block = 0; block < 16; ++block) {
        std::vector<float> out = rig.Render(time, 256);
        time += 256;
        if (block < 8) continue;
        for (float s : out) sum += static_cast<double>(s) * s;
        count += static_cast<int64_t>(out.size());
    }
    return static_cast<float>(std::sqrt(sum / static_cast<double>(count)));
}
