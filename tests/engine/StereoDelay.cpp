#include "engine/sound/StereoDelay.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace {

// Renders one block of n frames whose mono samples continue a running ramp (1, 2, 3 ...),
// so every sample names the frame it came from.
std::vector<float> Block(StereoDelay& delay, int32_t n, float amount, int32_t rate, float* next) {
    std::vector<float> out(2 * static_cast<size_t>(n), -999.0f);
    for (int32_t i = 0; i < n; ++i) out[i] = (*next)++;
    delay.Process(out.data(), n, amount, rate);
    return out;
}

TEST(StereoDelay, LengthIsAShareOfThirtyMillisecondsCappedAtTheLine) {
    StereoDelay delay;
    EXPECT_EQ(delay.LengthFor(0.5f, 48000), 720);
    EXPECT_EQ(delay.LengthFor(1.0f, 48000), 1440);
    EXPECT_EQ(delay.LengthFor(1.0f, 384000), StereoDelay::kMaxLength);
    EXPECT_EQ(delay.LengthFor(0.5f, 0), 0);
    EXPECT_EQ(delay.LengthFor(1e30f, 48000), StereoDelay::kMaxLength);
    EXPECT_EQ(delay.LengthFor(-1.0f, 48000), 0);
}

TEST(StereoDelay, FirstUseTakesTheLengthAtOnceAndTheRightChannelIsTheLeftDelayed) {
    StereoDelay delay;
    float next = 1.0f;
    std::vector<std::vector<float>> blocks;
    for (int32_t b = 0; b < 20; ++b) blocks.push_back(Block(delay, 100, 0.5f, 48000, &next));
    EXPECT_EQ(delay.CurrentLength(), 720);
    EXPECT_EQ(delay.TargetLength(), 720);
    int32_t frame = 0;
    for (const auto& out : blocks) {
        for (int32_t i = 0; i < 100; ++i, ++frame) {
            ASSERT_EQ(out[2 * i], static_cast<float>(frame + 1));
            // The line starts silent; afterwards frame f carries frame f - 720 on the right.
            float expected = frame < 720 ? 0.0f : static_cast<float>(frame - 720 + 1);
            ASSERT_EQ(out[2 * i + 1], expected) << "frame " << frame;
        }
    }
}

TEST(StereoDelay, BlocksLongerThanTheDelayTakeTheirTailFromThemselves) {
    StereoDelay delay;
    float next = 1.0f;
    // At 8000 Hz and amount 0.5 the delay is 120 frames; the block has 500.
    for (int32_t b = 0; b < 3; ++b) {
        auto out = Block(delay, 500, 0.5f, 8000, &next);
        ASSERT_EQ(delay.CurrentLength(), 120);
        for (int32_t i = 0; i < 500; ++i) {
            float left = out[2 * i];
            float expected = left - 120.0f < 1.0f ? 0.0f : left - 120.0f;
            ASSERT_EQ(out[2 * i + 1], expected) << "block " << b << " frame " << i;
        }
    }
}

TEST(StereoDelay, ShortBlockTakesTheRightChannelEntirelyFromTheLine) {
    StereoDelay delay;
    float next = 1.0f;
    for (int32_t b = 0; b < 15; ++b) Block(delay, 64, 0.5f, 48000, &next);  // 960 frames
    std::vector<float> expected;
    for (int32_t k = 0; k < 64; ++k) expected.push_back(delay.RingValue(k));
    auto out = Block(delay, 64, 0.5f, 48000, &next);
    for (int32_t i = 0; i < 64; ++i) {
        EXPECT_EQ(out[2 * i + 1], expected[i]);
        EXPECT_EQ(out[2 * i + 1], out[2 * i] - 720.0f);
    }
}

TEST(StereoDelay, ChangedAmountGlidesThirtyTwoFramesPerBlock) {
    StereoDelay delay;
    float next = 1.0f;
    Block(delay, 480, 0.5f, 48000, &next);
    ASSERT_EQ(delay.CurrentLength(), 720);
    std::vector<int32_t> lengths;
    for (int32_t b = 0; b < 30; ++b) {
        Block(delay, 480, 1.0f, 48000, &next);
        lengths.push_back(delay.CurrentLength());
    }
    EXPECT_EQ(delay.TargetLength(), 1440);
    EXPECT_EQ(lengths[0], 752);
    EXPECT_EQ(lengths[1], 784);
    EXPECT_EQ(lengths[21], 1424);
    EXPECT_EQ(lengths[22], 1440);
    EXPECT_EQ(lengths.back(), 1440);

    // And back down: 1440, 1408, ... 720.
    for (int32_t b = 0; b < 23; ++b) Block(delay, 480, 0.5f, 48000, &next);
    EXPECT_EQ(delay.CurrentLength(), 720);
}

TEST(StereoDelay, OneResamplingStepDoublesOrDropsSingleEntries) {
    // From a line holding a plain ramp, one glide step doubles (growing) or drops
    // (shrinking) single entries spread over the line: the ramp then moves by 0 or 1
    // (growing) or by 1 or 2 (shrinking) from entry to entry, never more.
    struct Case {
        float to;
        float smallStep;
        float bigStep;
        float changedStep;
    };
    for (const Case& c : {Case{1.0f, 0.0f, 1.0f, 0.0f}, Case{0.25f, 1.0f, 2.0f, 2.0f}}) {
        StereoDelay delay;
        float next = 1.0f;
        for (int32_t b = 0; b < 4; ++b) Block(delay, 480, 0.5f, 48000, &next);
        Block(delay, 16, c.to, 48000, &next);
        ASSERT_EQ(delay.CurrentLength(), c.to > 0.5f ? 752 : 688);
        int32_t changed = 0;
        for (int32_t k = 1; k < delay.CurrentLength(); ++k) {
            float step = delay.RingValue(k) - delay.RingValue(k - 1);
            ASSERT_TRUE(step == c.smallStep || step == c.bigStep) << "to " << c.to << " k " << k;
            if (step == c.changedStep) ++changed;
        }
        // 32 entries were doubled or dropped; the block may have overwritten a few.
        EXPECT_GT(changed, 24) << "to " << c.to;
        EXPECT_LE(changed, 32) << "to " << c.to;
    }
}

TEST(StereoDelay, GrowingAnEmptyLineFillsItWithSilence) {
    StereoDelay delay;
    float next = 1.0f;
    Block(delay, 100, 0.0001f, 48000, &next);  // 0 frames
    ASSERT_EQ(delay.CurrentLength(), 0);
    Block(delay, 100, 1.0f, 48000, &next);
    ASSERT_EQ(delay.CurrentLength(), 32);
    // Written by the block after the resize: the last 32 frames of that block.
    for (int32_t k = 0; k < 32; ++k) EXPECT_EQ(delay.RingValue(k), 101.0f + 68 + k);
}

// A delay told that its blocks are silent plays exactly what one fed zeros plays: the tail
// of a ramp, the glide of an amount changed during the silence, the ramp that follows, and
// blocks of every length around the line's. Once the line is silent and settled it says so.
TEST(StereoDelay, SilentBlocksPlayAsBlocksOfZeros) {
    struct Step {
        int32_t frames;
        float amount;
        bool silent;
    };
    const Step script[] = {
        {300, 0.5f, false}, {100, 0.5f, true},   {700, 0.5f, true},  {64, 0.5f, true},
        {256, 0.5f, true},  {64, 0.75f, true},   {64, 0.75f, true},  {2000, 0.75f, true},
        {50, 0.75f, false}, {1500, 0.75f, true}, {10, 0.75f, true},  {480, 0.25f, true},
        {480, 0.25f, true}, {100, 0.25f, false}, {300, 0.25f, true},
    };
    StereoDelay told, fed;
    float next = 1.0f;
    int32_t steps = 0;
    auto play = [&](const Step& step) {
        std::vector<float> a(2 * static_cast<size_t>(step.frames), -999.0f);
        std::vector<float> b(2 * static_cast<size_t>(step.frames), 0.0f);
        if (step.silent) {
            told.ProcessSilence(a.data(), step.frames, step.amount, 48000);
        } else {
            for (int32_t i = 0; i < step.frames; ++i) a[i] = b[i] = next++;
            told.Process(a.data(), step.frames, step.amount, 48000);
        }
        fed.Process(b.data(), step.frames, step.amount, 48000);
        EXPECT_EQ(a, b) << "step " << steps;
        EXPECT_EQ(told.CurrentLength(), fed.CurrentLength()) << "step " << steps;
        ++steps;
    };
    for (const Step& step : script) play(step);
    // The glide to the last amount ends, and a line's length of silence follows it.
    for (int32_t k = 0; k < 40; ++k) play({64, 0.25f, true});
    // The last sound went by more than a line ago, and the length has settled.
    EXPECT_TRUE(told.IsSettledAndSilent(0.25f));
    EXPECT_FALSE(told.IsSettledAndSilent(0.5f)) << "another amount glides first";
    EXPECT_FALSE(fed.IsSettledAndSilent(0.25f)) << "blocks not known to be silent count as sound";
}

}  // namespace
