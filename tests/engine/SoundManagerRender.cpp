// Block rendering of the sound manager: sub-blocks, the rendering flag, output gain,
// clipping and peak holds, and the stereo delay on the right channel.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundSettings.h"
#include "tests/engine/SoundManagerTesting.h"

namespace {

constexpr int32_t kRate = 48000;

std::vector<std::pair<uint64_t, int32_t>> RenderedIntervals(const RecordingSource* recorder) {
    std::vector<std::pair<uint64_t, int32_t>> out;
    for (const auto& e : recorder->Of('R')) {
        if (e.value > 0) out.emplace_back(e.time, e.value);
    }
    return out;
}

// A manager playing A4 with the default sound.
struct Playing {
    Playing() {
        manager.CreateDefaultSound();
        manager.SetSampleRate(kRate);
        manager.HandleMIDIMessage(Word(0x90, 69, 100));
    }
    SoundManager manager;
};

TEST(SoundManagerRender, DeviceBlocksAreCutIntoSubBlocks) {
    struct Case {
        int32_t subBlock;
        int32_t frames;
        std::vector<std::pair<uint64_t, int32_t>> intervals;  // (end, frames)
    };
    const Case cases[] = {
        {100, 250, {{1100, 100}, {1200, 100}, {1250, 50}}},
        {100, 100, {{1100, 100}}},
        {480, 250, {{1250, 250}}},
        {0, 3, {{1001, 1}, {1002, 1}, {1003, 1}}},  // never below one frame
        {-5, 2, {{1001, 1}, {1002, 1}}},
    };
    for (const Case& c : cases) {
        SoundManager manager;
        manager.SetSampleRate(kRate);
        RecordingSource* first = AddRecordingChannel(manager, 0);
        RecordingSource* audition = AddRecordingChannel(manager, 16);
        manager.HandleMIDIMessage(Word(0x90, 60, 100));
        manager.NoteOn(0, 16, 45, 1.0f);
        manager.subBlockSize = c.subBlock;
        std::vector<float> out(static_cast<size_t>(c.frames), 1.0f);
        manager.RenderMono(1000, c.frames, out.data());
        EXPECT_EQ(RenderedIntervals(first), c.intervals) << c.subBlock << " " << c.frames;
        EXPECT_EQ(RenderedIntervals(audition), c.intervals) << c.subBlock << " " << c.frames;
        EXPECT_EQ(manager.samplePosition.load(), 1000u);
        // The recorders produce nothing, so the cleared buffer stays silent.
        for (float v : out) ASSERT_EQ(v, 0.0f);
    }
}

TEST(SoundManagerRender, ClearedRenderingFlagGivesSilenceAndStillMovesTheClock) {
    SoundManager manager;
    RecordingSource* recorder = AddRecordingChannel(manager, 0);
    manager.HandleMIDIMessage(Word(0x90, 60, 100));
    manager.renderingEnabled = false;
    std::vector<float> out(200, 0.5f);
    manager.RenderMono(5000, 200, out.data());
    EXPECT_EQ(manager.samplePosition.load(), 5000u);
    EXPECT_TRUE(recorder->Of('R').empty());
    for (float v : out) ASSERT_EQ(v, 0.0f);
}

// Two jobs pause the engine and end in either order: rendering resumes only after the
// last pause, and a flag the user cleared stays cleared.
TEST(SoundManagerRender, RenderingResumesAfterTheLastOfOverlappingPauses) {
    SoundManager manager;
    RecordingSource* recorder = AddRecordingChannel(manager, 0);
    manager.HandleMIDIMessage(Word(0x90, 60, 100));
    std::vector<float> out(200);
    uint64_t position = 0;
    const auto rendered = [&] {
        recorder->events.clear();
        manager.RenderMono(position, 200, out.data());
        position += 200;
        return !recorder->Of('R').empty();
    };
    auto first = std::make_unique<RenderingPause>(&manager);
    auto second = std::make_unique<RenderingPause>(&manager);
    EXPECT_FALSE(rendered());
    first.reset();
    EXPECT_FALSE(rendered()) << "the second pause still holds";
    second.reset();
    EXPECT_TRUE(rendered());

    manager.renderingEnabled = false;
    { const RenderingPause pause(&manager); }
    EXPECT_FALSE(rendered()) << "a pause's end leaves the cleared flag alone";
}

TEST(SoundManagerRender, ClearedRenderingFlagLetsTheDelayLineRunOut) {
    Playing playing;
    SoundManager& manager = playing.manager;
    manager.stereoDelayAmount = 0.5f;  // 720 frames
    std::vector<float> out(2 * 480);
    std::vector<float> heard;  // left channel, frames 0 .. 959
    for (int32_t b = 0; b < 2; ++b) {
        manager.RenderBlock(static_cast<uint64_t>(b) * 480, 480, out.data());
        for (int32_t i = 0; i < 480; ++i) heard.push_back(out[2 * i]);
    }

    manager.renderingEnabled = false;
    manager.RenderBlock(960, 480, out.data());
    // Left silent; the right channel plays frames 240 .. 719 of what was heard.
    bool anySound = false;
    for (int32_t i = 0; i < 480; ++i) {
        ASSERT_EQ(out[2 * i], 0.0f);
        ASSERT_EQ(out[2 * i + 1], heard[i + 240]) << i;
        anySound = anySound || out[2 * i + 1] != 0.0f;
    }
    EXPECT_TRUE(anySound);
    // Then frames 720 .. 959, then the silence the line took in meanwhile.
    manager.RenderBlock(1440, 480, out.data());
    for (int32_t i = 0; i < 240; ++i) ASSERT_EQ(out[2 * i + 1], heard[i + 720]) << i;
    for (int32_t i = 240; i < 480; ++i) ASSERT_EQ(out[2 * i + 1], 0.0f) << i;
}

TEST(SoundManagerRender, OutputIsGainTimesVolumeClippedWithPeakHoldsAndClipFlag) {
    Playing reference;
    Playing played;
    SoundManager& manager = played.manager;
    manager.stereoDelayAmount = 0.0f;
    const float volume = manager.GetVolume();
    std::vector<float> mono(480);
    std::vector<float> out(2 * 480);

    // A quiet block: nothing clips and every hold follows the largest magnitude, whichever
    // its sign.
    reference.manager.RenderMono(0, 480, mono.data());
    manager.gain = 0.25f;
    manager.RenderBlock(0, 480, out.data());
    float g = manager.gain.load() * volume;
    float quietPeak = 0.0f;
    for (int32_t i = 0; i < 480; ++i) {
        ASSERT_EQ(out[2 * i], g * mono[i]);
        ASSERT_EQ(out[2 * i + 1], g * mono[i]);
        quietPeak = std::max(quietPeak, std::fabs(g * mono[i]));
    }
    ASSERT_GT(quietPeak, 0.0f);
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(manager.GetPeakHold(k), quietPeak);
    EXPECT_FALSE(manager.HasClipped());

    // A block whose loudest frame comes to 1.5 after gain and volume.
    reference.manager.RenderMono(480, 480, mono.data());
    float loudest = 0.0f;
    for (float v : mono) loudest = std::max(loudest, std::fabs(v));
    manager.gain = 1.5f / (loudest * volume);
    manager.RenderBlock(480, 480, out.data());
    g = manager.gain.load() * volume;
    float peak = 0.0f;
    for (int32_t i = 0; i < 480; ++i) {
        float v = std::clamp(g * mono[i], -1.0f, 1.0f);
        ASSERT_EQ(out[2 * i], v);
        ASSERT_EQ(out[2 * i + 1], v);
        peak = std::max(peak, std::fabs(g * mono[i]));
    }
    EXPECT_NEAR(peak, 1.5f, 1e-5f);
    float loudestOut = 0.0f;
    for (float v : out) loudestOut = std::max(loudestOut, std::fabs(v));
    EXPECT_EQ(loudestOut, 1.0f);
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(manager.GetPeakHold(k), peak);
    EXPECT_TRUE(manager.HasClipped());

    // The manager never lowers the holds or clears the flag; the owner does.
    manager.gain = 0.01f;
    manager.RenderBlock(960, 480, out.data());
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(manager.GetPeakHold(k), peak);
    EXPECT_TRUE(manager.HasClipped());
    manager.ResetPeakHolds();
    manager.ClearClipFlag();
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(manager.GetPeakHold(k), 0.0f);
    EXPECT_FALSE(manager.HasClipped());
}

// A level meter decays the holds it drew; a peak the renderer raised after the meter read
// the hold must survive the decay, or the meter would never show it.
TEST(SoundManagerRender, AHoldDecaysFromTheValueSeenAndAFresherPeakStays) {
    Playing played;
    SoundManager& manager = played.manager;
    std::vector<float> out(2 * 480);
    manager.gain = 0.25f;
    manager.RenderBlock(0, 480, out.data());
    const float seen = manager.GetPeakHold(0);
    ASSERT_GT(seen, 0.0f);
    EXPECT_TRUE(manager.DecayPeakHold(0, seen, 0.85f));
    EXPECT_FLOAT_EQ(manager.GetPeakHold(0), seen * 0.85f);
    EXPECT_EQ(manager.GetPeakHold(2), seen) << "the other holds are left alone";

    // The meter reads the hold and draws it; the renderer raises it before the decay.
    const float drawn = manager.GetPeakHold(1);
    manager.gain = 2.0f;
    manager.RenderBlock(480, 480, out.data());
    const float fresh = manager.GetPeakHold(1);
    ASSERT_GT(fresh, drawn);
    EXPECT_FALSE(manager.DecayPeakHold(1, drawn, 0.85f));
    EXPECT_EQ(manager.GetPeakHold(1), fresh);

    for (int32_t index : {-1, 4}) EXPECT_FALSE(manager.DecayPeakHold(index, 0.0f, 0.85f));

    // A hold that would become subnormal becomes 0: decays alone would stop short of it.
    manager.peakHolds[3] = 1.3e-38f;
    EXPECT_TRUE(manager.DecayPeakHold(3, 1.3e-38f, 0.85f));
    EXPECT_EQ(manager.GetPeakHold(3), 0.0f);
}

// Sound that leaves besides the rendered blocks (a test tone over the output) raises the
// holds by its magnitudes, per side; a raise never lowers a hold nor undoes a meter's
// decay, and only a magnitude above full scale sets the clip flag.
TEST(SoundManagerRender, SoundBesidesTheRenderRaisesTheHoldsByMagnitude) {
    SoundManager manager;
    struct Case {
        std::vector<float> frames;  // interleaved stereo
        float left, right;          // the holds after it
        bool clipped;
    };
    const Case cases[] = {
        {{0.25f, -0.5f, -0.25f, 0.125f}, 0.25f, 0.5f, false},
        {{0.1f, 0.1f}, 0.25f, 0.5f, false},
        {{-0.75f, 0.0f}, 0.75f, 0.5f, false},
        {{0.0f, -1.5f}, 0.75f, 1.5f, true},
    };
    for (const Case& c : cases) {
        manager.RaisePeakHolds(c.frames.data(), static_cast<int32_t>(c.frames.size() / 2));
        EXPECT_EQ(manager.GetPeakHold(0), c.left);
        EXPECT_EQ(manager.GetPeakHold(2), c.left);
        EXPECT_EQ(manager.GetPeakHold(1), c.right);
        EXPECT_EQ(manager.GetPeakHold(3), c.right);
        EXPECT_EQ(manager.HasClipped(), c.clipped);
    }
    // A block below what a meter lowered the hold to leaves the lowered hold; the rendered
    // output's stage keeps the same rule.
    ASSERT_TRUE(manager.DecayPeakHold(0, 0.75f, 0.5f));
    manager.RaisePeakHolds(0.25f, 0.0f, false);
    EXPECT_EQ(manager.GetPeakHold(0), 0.375f);

    Playing played;
    SoundManager& rendering = played.manager;
    std::vector<float> out(2 * 480);
    rendering.RenderBlock(0, 480, out.data());
    const float seen = rendering.GetPeakHold(0);
    ASSERT_GT(seen, 0.0f);
    rendering.gain = 0.01f;
    ASSERT_TRUE(rendering.DecayPeakHold(0, seen, 0.5f));
    rendering.RenderBlock(480, 480, out.data());
    EXPECT_EQ(rendering.GetPeakHold(0), seen * 0.5f) << "the quieter block undid the decay";
}

TEST(SoundManagerRender, RightChannelIsTheLeftDelayedAcrossBlocks) {
    Playing playing;
    SoundManager& manager = playing.manager;
    manager.stereoDelayAmount = 0.5f;
    std::vector<float> left;
    std::vector<float> right;
    std::vector<float> out(2 * 480);
    for (int32_t b = 0; b < 6; ++b) {
        manager.RenderBlock(static_cast<uint64_t>(b) * 480, 480, out.data());
        for (int32_t i = 0; i < 480; ++i) {
            left.push_back(out[2 * i]);
            right.push_back(out[2 * i + 1]);
        }
    }
    EXPECT_EQ(manager.stereoDelay.CurrentLength(), 720);
    for (size_t i = 0; i < 720; ++i) ASSERT_EQ(right[i], 0.0f);
    for (size_t i = 720; i < left.size(); ++i) ASSERT_EQ(right[i], left[i - 720]) << i;
    EXPECT_GT(*std::max_element(left.begin(), left.end()), 0.0f);
}

TEST(SoundManagerRender, DelayAmountChangeGlidesOneStepPerBlock) {
    Playing playing;
    SoundManager& manager = playing.manager;
    std::vector<float> out(2 * 64);
    manager.RenderBlock(0, 64, out.data());
    EXPECT_EQ(manager.stereoDelay.CurrentLength(), 720);
    manager.stereoDelayAmount = 1.0f;
    for (int32_t expected : {752, 784, 816}) {
        manager.RenderBlock(64, 64, out.data());
        EXPECT_EQ(manager.stereoDelay.CurrentLength(), expected);
    }
    // Bypassed at 0: the delay state waits untouched.
    manager.stereoDelayAmount = 0.0f;
    manager.RenderBlock(128, 64, out.data());
    EXPECT_EQ(manager.stereoDelay.CurrentLength(), 816);
    for (int32_t i = 0; i < 64; ++i) ASSERT_EQ(out[2 * i], out[2 * i + 1]);
}

// A panel changes the sound's settings, and reads them back without a lock, while the render
// thread and its workers play notes that MIDI keeps changing. Each change takes the sound's
// mutex, so it falls between two sub-blocks; ThreadSanitizer fails this on any field that
// is written or read outside of that.
TEST(SoundManagerRender, SettingsChangeWhileSeveralThreadsRender) {
    SoundManager manager(4);
    Sound* sound = manager.CreateBasicSound();
    manager.SetSampleRate(kRate);
    constexpr int32_t kChanges = 150;
    auto settingsOf = [](int32_t i) {
        SoundSettings s;
        s.playMode = i % 3;
        s.pitchBendRange = i % 49;
        s.portamento = i % 2;
        s.portamentoTime = 1 + i;
        s.portamentoShape = i % 4;
        s.portamentoCurve = static_cast<float>(i % 101);
        s.centsPerOctave = 1200.0f - static_cast<float>(i);
        s.voiceCount = i % 5 == 4 ? 24 : 32;
        return s;
    };
    std::atomic<bool> editing{true};
    int32_t mismatches = 0;
    std::thread panel([&] {
        for (int32_t i = 0; i < kChanges; ++i) {
            sound->SetSettings(settingsOf(i));
            if (sound->GetPitchBendRange() != i % 49 || sound->GetPortamentoTime() != 1 + i) {
                ++mismatches;
            }
            std::this_thread::yield();
        }
        editing.store(false);
    });
    std::vector<float> out(2 * 256);
    uint64_t position = 0;
    for (uint32_t b = 0; editing.load(); ++b, position += 256) {
        manager.HandleMIDIMessage(Word(0x90, 48 + b % 24, 100));
        manager.HandleMIDIMessage(Word(0x80, 48 + (b + 12) % 24, 0));
        manager.RenderBlock(position, 256, out.data());
    }
    panel.join();
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(sound->GetSettings(), settingsOf(kChanges - 1));
    manager.RenderBlock(position, 256, out.data());
}

// With no voice sounding a block is silence, and a voice that starts later renders as it
// would have: one manager skips its silent blocks, the other renders every block in full
// because a held voice of an auxiliary channel (adding nothing) keeps it busy. A phrase
// (a chord; in mono mode, glides between held notes), its release, a silence long enough
// for the delay line to play out and the skip to begin, and the phrase again come out the
// same to the bit on 1, 2, 3 and 8 render threads.
TEST(SoundManagerRender, SkippedSilenceLeavesTheOutputWithVoicesAsItWas) {
    constexpr int32_t kBlock = 256;
    // A word and the blocks rendered after it; kUntilSkipping renders until no voice
    // sounds and the silent blocks are skipped.
    struct Step {
        uint32_t word;
        int32_t blocks;
    };
    constexpr int32_t kUntilSkipping = -1;
    struct Case {
        const char* name;
        bool mono;
        std::vector<Step> phrase;
    };
    const Case cases[] = {
        {"chord",
         false,
         {{Word(0x90, 60, 100), 0},
          {Word(0x90, 64, 100), 0},
          {Word(0x90, 67, 100), 40},
          {Word(0x80, 60, 0), 0},
          {Word(0x80, 64, 0), 0},
          {Word(0x80, 67, 0), kUntilSkipping}}},
        {"glide",
         true,
         {{Word(0x90, 60, 100), 20},
          {Word(0x90, 72, 100), 20},
          {Word(0x80, 72, 0), 5},
          {Word(0x80, 60, 0), kUntilSkipping}}},
    };
    for (const Case& c : cases) {
        for (int32_t threads : {1, 2, 3, 8}) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << threads << " threads");
            SoundManager skipping(threads), full(threads);
            for (SoundManager* manager : {&skipping, &full}) {
                Sound* sound = manager->CreateDefaultSound();
                manager->SetSampleRate(kRate);
                manager->stereoDelayAmount = 0.5f;
                if (c.mono) {
                    sound->SetPlayMode(kPlayModeMono);
                    sound->SetPortamento(1);
                    sound->SetPortamentoTime(2000);
                }
            }
            AddRecordingChannel(full, 16);
            full.NoteOn(0, 16, 45, 1.0f);
            const Sound* sound = skipping.FindChannel(0)->sound;
            std::vector<float> a(2 * kBlock), b(2 * kBlock);
            uint64_t position = 0;
            int32_t blocks = 0;
            auto render = [&] {
                skipping.RenderBlock(position, kBlock, a.data());
                full.RenderBlock(position, kBlock, b.data());
                position += kBlock;
                ++blocks;
                EXPECT_EQ(a, b) << "block " << blocks;
                return a == b;
            };
            auto skipped = [&] {
                return skipping.CountActiveVoices() == 0 && !sound->NeedsRendering() &&
                       skipping.stereoDelay.IsSettledAndSilent(0.5f);
            };
            for (int32_t round = 0; round < 2; ++round) {
                for (const Step& step : c.phrase) {
                    skipping.HandleMIDIMessage(step.word);
                    full.HandleMIDIMessage(step.word);
                    for (int32_t k = 0; k < step.blocks; ++k) ASSERT_TRUE(render());
                    if (step.blocks != kUntilSkipping) continue;
                    for (int32_t k = 0; k < 3000 && !skipped(); ++k) ASSERT_TRUE(render());
                    ASSERT_TRUE(skipped());
                    for (int32_t k = 0; k < 20; ++k) ASSERT_TRUE(render());
                }
            }
            for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(skipping.GetPeakHold(k), full.GetPeakHold(k));
        }
    }
}

// A silent block takes no sound's lock: an editor holding a sound that has nothing to
// play does not hold up the device's block.
TEST(SoundManagerRender, ASilentBlockWaitsForNoSound) {
    SoundManager manager;
    manager.CreateDefaultSound();
    manager.SetSampleRate(kRate);
    std::vector<float> out(2 * 256, 1.0f);
    // A fresh sound looks once and finds no voice.
    manager.RenderBlock(0, 256, out.data());
    Sound* sound = manager.FindChannel(0)->sound;
    ASSERT_FALSE(sound->NeedsRendering());
    std::unique_lock<std::mutex> editing(sound->Mutex());
    auto block = std::async(std::launch::async, [&] { manager.RenderBlock(256, 256, out.data()); });
    const bool done = block.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    editing.unlock();
    block.wait();
    EXPECT_TRUE(done);
    for (float v : out) ASSERT_EQ(v, 0.0f);
}

// A note after a long silence sounds with the block that follows it, as the first note of
// a fresh manager does.
TEST(SoundManagerRender, ANoteAfterALongSilenceSoundsAtOnce) {
    constexpr int32_t kBlock = 256;
    SoundManager waited, fresh;
    for (SoundManager* manager : {&waited, &fresh}) {
        manager->CreateDefaultSound();
        manager->SetSampleRate(kRate);
    }
    std::vector<float> a(2 * kBlock), b(2 * kBlock);
    uint64_t position = 0;
    // A minute of silence.
    for (; position < 60 * kRate; position += kBlock)
        waited.RenderBlock(position, kBlock, a.data());
    waited.HandleMIDIMessage(Word(0x90, 69, 100));
    fresh.HandleMIDIMessage(Word(0x90, 69, 100));
    waited.RenderBlock(position, kBlock, a.data());
    fresh.RenderBlock(0, kBlock, b.data());
    EXPECT_EQ(a, b);
    EXPECT_GT(*std::max_element(a.begin(), a.begin() + 2 * 100), 0.0f)
        << "audible within the first sub-block";
}

}  // namespace
