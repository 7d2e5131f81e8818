/*
 * Checks a sine tone that takes the place of interleaved stereo blocks, comparing it frame by
 * frame with a sine worked out here. The tests pass a TestToneState from one ApplyTestTone call to
 * the next, and it carries the phase and whether the tone was on. Setting `was` by hand starts a
 * test with the tone already on, which skips the fade in.
 */
#include "app/TestTone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Radians per frame at 48000 Hz, about 0.0576.
constexpr double kIncrement48k = 2764.601535159018 / 48000.0;

std::vector<float> Block(int frames, float value) {
    return std::vector<float>(2 * static_cast<size_t>(frames), value);
}

float Sine(double phase) {
    return static_cast<float>(std::sin(phase) * 0.25);
}

TEST(TestToneTest, SwitchingOnFadesInOver128Frames) {
    TestToneState state;
    // The 0.9 must vanish: if the tone were mixed in, it would show in every frame.
    std::vector<float> block = Block(256, 0.9f);
    EXPECT_TRUE(ApplyTestTone(state, true, block.data(), 256, 48000));
    // The gain is used before it is raised, so frame 0 is silent, frame 127 has 127/128 and frame
    // 128 is the first at full level.
    float gain = 0.0f;
    for (int i = 0; i < 256; ++i) {
        float expected = Sine(i * kIncrement48k) * (i < 128 ? gain : 1.0f);
        if (i < 128) gain = std::min(gain + 1.0f / 128.0f, 1.0f);
        ASSERT_NEAR(block[2 * i], expected, 1e-6f) << "frame " << i;
        ASSERT_EQ(block[2 * i], block[2 * i + 1]) << "frame " << i;
    }
    EXPECT_TRUE(state.was);
}

TEST(TestToneTest, AShortBlockFadesOverItsOwnLength) {
    TestToneState state;
    std::vector<float> block = Block(64, 0.0f);
    ApplyTestTone(state, true, block.data(), 64, 48000);
    EXPECT_EQ(block[0], 0.0f);
    // The last frame of the fade has gain 63/64.
    EXPECT_NEAR(block[2 * 63], Sine(63 * kIncrement48k) * (63.0f / 64.0f), 1e-6f);
    // Full level from its first frame: the fade ended with the short block and does not run on to
    // 128 frames.
    std::vector<float> next = Block(64, 0.0f);
    ApplyTestTone(state, true, next.data(), 64, 48000);
    EXPECT_NEAR(next[0], Sine(64 * kIncrement48k), 1e-6f);
}

TEST(TestToneTest, BlocksJoinWithoutAJumpAndKeepTheLevel) {
    TestToneState state;
    state.was = true;  // on in the block before: no fade
    std::vector<float> first = Block(480, 0.0f);
    std::vector<float> second = Block(480, 0.0f);
    ApplyTestTone(state, true, first.data(), 480, 48000);
    ApplyTestTone(state, true, second.data(), 480, 48000);
    EXPECT_NEAR(first[0], 0.0f, 1e-7f);
    EXPECT_NEAR(second[0], Sine(480 * kIncrement48k), 1e-6f);
    // 480 frames span about 27.6 radians, over four cycles, so some frame falls close enough to a
    // crest.
    float peak = 0.0f;
    for (float v : first) peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, 0.25f, 1e-3f);
    // About 55.3 radians: the phase is not wrapped at a full turn here.
    EXPECT_NEAR(state.phase, 960 * kIncrement48k, 1e-9);
}

TEST(TestToneTest, SwitchingOffFadesOutThenHandsBackTheEngine) {
    TestToneState state;
    state.was = true;
    std::vector<float> block = Block(256, 0.5f);
    EXPECT_TRUE(ApplyTestTone(state, false, block.data(), 256, 48000)) << "the fade out";
    float gain = 1.0f;
    for (int i = 0; i < 128; ++i) {
        ASSERT_NEAR(block[2 * i], Sine(i * kIncrement48k) * gain, 1e-6f) << "frame " << i;
        gain = std::max(gain - 1.0f / 128.0f, 0.0f);
    }
    // The rest of the fade's block is silence; the engine's 0.5 returns only with the next block.
    for (int i = 128; i < 256; ++i) {
        ASSERT_EQ(block[2 * i], 0.0f) << "frame " << i;
        ASSERT_EQ(block[2 * i + 1], 0.0f) << "frame " << i;
    }
    EXPECT_FALSE(state.was);

    std::vector<float> engine = Block(256, 0.5f);
    EXPECT_FALSE(ApplyTestTone(state, false, engine.data(), 256, 48000)) << "nothing applied";
    EXPECT_EQ(engine, Block(256, 0.5f));
}

TEST(TestToneTest, FollowsTheSampleRate) {
    TestToneState state;
    state.was = true;
    std::vector<float> block = Block(2, 0.0f);
    ApplyTestTone(state, true, block.data(), 2, 44100);
    // Index 2 is frame 1, the first whose value depends on the rate.
    EXPECT_NEAR(block[2], Sine(2764.601535159018 / 44100.0), 1e-6f);
    // A rate of 0 would stop the phase for ever; it counts as 48000 Hz.
    TestToneState other;
    other.was = true;
    ApplyTestTone(other, true, block.data(), 2, 0);
    EXPECT_NEAR(other.phase, 2 * kIncrement48k, 1e-12);
}

TEST(TestToneTest, TheProcessStateOutlivesItsUsers) {
    TestToneState& state = ProcessTestToneState();
    state.phase = 1.5;
    EXPECT_EQ(ProcessTestToneState().phase, 1.5);
    // The state is shared by the process, so the 1.5 would otherwise reach later users.
    state = TestToneState();
}

}  // namespace
