/*
 * Overwrites interleaved stereo blocks with a 440 Hz sine, fading in on the first block and out on
 * one extra block after switch-off; the state carries phase and the last flag between calls.
 */
#include "app/TestTone.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPiTimes440 = 2764.601535159018;
constexpr double kLevel = 0.25;
constexpr int kFadeFrames = 128;

void Scale(float* frames, int i, float g) {
    frames[2 * i] *= g;
    frames[2 * i + 1] *= g;
}

}  // namespace

TestToneState& ProcessTestToneState() {
    static TestToneState state;
    return state;
}

bool ApplyTestTone(TestToneState& state, bool tone, float* frames, int n, int sample_rate) {
    const bool was = state.was;
    state.was = tone;
    // The first block after switch-off passes, since it holds the fade-out; false leaves frames
    // untouched.
    if ((!tone && !was) || n <= 0) return false;

    // Radians per frame: 2764.6 / 48000 is about 0.0576.
    const double increment = kTwoPiTimes440 / (sample_rate > 0 ? sample_rate : 48000);
    for (int i = 0; i < n; ++i) {
        float sample = static_cast<float>(std::sin(state.phase) * kLevel);
        frames[2 * i] = sample;
        frames[2 * i + 1] = sample;
        state.phase += increment;
    }

    // A block of 64 frames fades over all 64, in steps of 1/64.
    const int fade = std::min(n, kFadeFrames);
    const float step = 1.0f / static_cast<float>(fade);
    if (tone && !was) {
        float g = 0.0f;
        for (int i = 0; i < fade; ++i) {
            Scale(frames, i, g);
            g = std::min(g + step, 1.0f);
        }
    } else if (was && !tone) {
        float g = 1.0f;
        for (int i = 0; i < fade; ++i) {
            Scale(frames, i, g);
            g = std::max(g - step, 0.0f);
        }
        // Past the fade the sine is still at full level, so it is silenced.
        std::fill(frames + 2 * fade, frames + 2 * n, 0.0f);
    }
    return true;
}
