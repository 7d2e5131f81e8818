// The block's last step: gain and volume, the level display's peaks, the clip.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/sound/SoundManager.h"
#include "plugin/PluginOutputStage.h"

namespace {

// A NaN compares unequal even to itself, so it can stand only among the inputs; the expected
// output for it is 0.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

TEST(PluginOutputStage, ScalesClipsAndHoldsMagnitudes) {
    struct Case {
        const char* what;
        std::vector<float> mono;
        float gain;
        std::vector<float> out;
        // Also expected for non-finite samples, even where the peak stays in range: NaN times gain
        // 0 is still NaN.
        bool clip;
        // Taken before the clip: 0.6 * 0.5 * 4 holds 1.2 while the output stops at 1.0. Samples
        // silenced as non-finite add nothing.
        float peak;
    };
    // The engine's preset volume is 0.5 throughout.
    const Case cases[] = {
        {"within range", {0.2f, -0.4f}, 1.0f, {0.1f, -0.2f}, false, 0.2f},
        {"the negative half shows in the peaks", {0.1f, -1.6f}, 1.0f, {0.05f, -0.8f}, false, 0.8f},
        {"gain 4 up to the clip", {0.2f, 0.6f, -0.6f}, 4.0f, {0.4f, 1.0f, -1.0f}, true, 1.2f},
        // A broken sound's non-number is silence, and the display shows the fault.
        {"not a number", {0.2f, kNaN, -0.2f}, 1.0f, {0.1f, 0.0f, -0.1f}, true, 0.1f},
        {"infinities", {kInfinity, 0.4f, -kInfinity}, 1.0f, {0.0f, 0.2f, 0.0f}, true, 0.2f},
        {"a gain that overflows", {3e38f, -3e38f}, 4.0f, {0.0f, 0.0f}, true, 0.0f},
        {"gain 0", {0.7f, kNaN}, 0.0f, {0.0f, 0.0f}, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine per case, since holds and the clip flag would carry over.
        SoundManager engine(1);
        engine.SetVolume(0.5f);
        const int32_t n = static_cast<int32_t>(c.mono.size());
        // The left buffer is both input and output, so the stage must work in place; 99 in the
        // right one exposes any sample left unwritten.
        std::vector<float> left(c.mono), right(n, 99.0f);
        FinishPluginBlock(engine, c.gain, left.data(), left.data(), right.data(), n);
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_FLOAT_EQ(left[i], c.out[i]) << i;
            EXPECT_EQ(right[i], left[i]) << i;
        }
        EXPECT_EQ(engine.HasClipped(), c.clip);
        for (int32_t k = 0; k < SoundManager::kPeakHoldCount; ++k)
            EXPECT_FLOAT_EQ(engine.GetPeakHold(k), c.peak) << k;
    }
}

TEST(PluginOutputStage, HoldsOnlyRise) {
    SoundManager engine(1);
    engine.SetVolume(1.0f);
    std::vector<float> loud{0.9f}, quiet{-0.3f}, out(1);
    // At volume and gain 1 the hold is the sample's own magnitude; the quieter block's 0.3 must
    // then leave 0.9 standing.
    FinishPluginBlock(engine, 1.0f, loud.data(), out.data(), out.data(), 1);
    FinishPluginBlock(engine, 1.0f, quiet.data(), out.data(), out.data(), 1);
    EXPECT_FLOAT_EQ(engine.GetPeakHold(0), 0.9f);
    EXPECT_FALSE(engine.HasClipped());
}

}  // namespace
