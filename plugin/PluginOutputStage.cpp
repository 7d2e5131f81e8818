#include "plugin/PluginOutputStage.h"

#include <algorithm>
#include <cmath>

#include "engine/sound/SoundManager.h"

void FinishPluginBlock(SoundManager& engine, float gain, const float* mono, float* left,
                       float* right, int32_t n) {
    if (n <= 0) return;
    const float g = gain * engine.GetVolume();
    // The block's largest magnitude raises the holds once, as many frames would.
    float peak = 0.0f;
    bool clip = false;
    for (int32_t i = 0; i < n; ++i) {
        float x = g * mono[i];
        // Not a number or an infinity: a broken sound, whose full-scale level would stay in
        // the output and in the peak holds.
        if (!std::isfinite(x)) {
            x = 0.0f;
            clip = true;
        }
        const float magnitude = std::fabs(x);
        if (magnitude > peak) peak = magnitude;
        if (magnitude > 1.0f) {
            x = std::clamp(x, -1.0f, 1.0f);
            clip = true;
        }
        left[i] = x;
        right[i] = x;
    }
    engine.RaisePeakHolds(peak, peak, clip);
}
