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
    for (int32_t k = 0; k < SoundManager::kPeakHoldCount; ++k) {
        std::atomic<float>& hold = engine.peakHolds[k];
        float seen = hold.load(std::memory_order_relaxed);
        // The level display lowers the holds meanwhile; a raise must not be lost to it.
        while (peak > seen && !hold.compare_exchange_weak(seen, peak, std::memory_order_relaxed)) {
        }
    }
    if (clip) engine.clipped.store(true, std::memory_order_relaxed);
}
