// The block's events at their frames, as a host hands them: notes start and end at the
// frame the host gave, whatever the size of the blocks it runs, with or without a
// time:Position in the same block; velocity reaches the engine with the note.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "engine/sound/SoundManager.h"
#include "plugin/PluginStateChunk.h"
#include "tests/plugin/Lv2TestHost.h"

namespace {

constexpr uint32_t kBlockSizes[] = {64, 256, 1024, 4096};

// One event of a rendering: MIDI bytes (a tempo when empty) at a frame of the stream.
struct TimedEvent {
    int64_t frame;
    std::vector<uint8_t> bytes;
};

// Renders frames of the left output in blocks of the given size, each event handed in the
// block it falls into at its frame there; a position with a tempo goes into every block
// that holds a note when positions is set (as a host that sends one per block).
std::vector<float> Render(Lv2TestInstance& instance, const std::vector<TimedEvent>& events,
                          int64_t frames, uint32_t block, bool positions) {
    std::vector<float> out(static_cast<size_t>(frames));
    std::vector<float> right(block);
    std::vector<float> left(block);
    size_t next = 0;
    for (int64_t start = 0; start < frames; start += block) {
        const uint32_t n = static_cast<uint32_t>(std::min<int64_t>(block, frames - start));
        bool positioned = false;
        for (; next < events.size() && events[next].frame < start + n; ++next) {
            const TimedEvent& event = events[next];
            if (positions && !positioned) {
                instance.Tempo(120.0f, 0);
                positioned = true;
            }
            instance.Midi(event.bytes.data(), event.bytes.size(), event.frame - start);
        }
        instance.Run(n, left.data(), right.data());
        std::copy(left.begin(), left.begin() + n, out.begin() + start);
    }
    return out;
}

// The first frame from `from` on that is not silent, -1 when none is.
int64_t FirstSound(const std::vector<float>& out, int64_t from) {
    for (auto i = static_cast<size_t>(from); i < out.size(); ++i)
        if (out[i] != 0.0f) return static_cast<int64_t>(i);
    return -1;
}

// The last frame before `to` that is not silent, -1 when none is.
int64_t LastSound(const std::vector<float>& out, int64_t to) {
    for (int64_t i = to - 1; i >= 0; --i)
        if (out[static_cast<size_t>(i)] != 0.0f) return i;
    return -1;
}

float Peak(const std::vector<float>& out, int64_t from, int64_t to) {
    float peak = 0;
    for (int64_t i = from; i < to; ++i)
        peak = std::fmax(peak, std::fabs(out[static_cast<size_t>(i)]));
    return peak;
}

// A rendering's notes: where each starts and where its note-off (or the pedal's release
// that ends it) falls.
struct NoteSpan {
    int64_t on;
    int64_t off;
};

struct TimingCase {
    const char* what;
    std::vector<TimedEvent> events;
    std::vector<NoteSpan> notes;
};

// Where a note ends: its release fades within this many frames of its end.
constexpr int64_t kReleaseFrames = 600;
// The engine's sub-block: a voice's envelope moves at its borders, so a release ends on
// one, whose place depends on where the host's blocks begin.
constexpr int64_t kSubBlock = SoundManager::kDefaultSubBlockSize;

std::vector<TimingCase> TimingCases() {
    return {
        // Notes that fall on a block's first frame, inside it and on its last frame.
        {"notes and note-offs",
         {{1000, {0x90, 60, 100}},
          {5000, {0x80, 60, 0}},
          {12288, {0x90, 64, 100}},
          {16383, {0x80, 64, 0}},
          {24001, {0x90, 67, 100}},
          {28000, {0x80, 67, 0}}},
         {{1000, 5000}, {12288, 16383}, {24001, 28000}}},
        // A controller at its frame: all notes off ends the held note there (its note-off
        // comes later and finds it released).
        {"all notes off",
         {{1500, {0x90, 62, 100}},
          {7300, {0xB0, 123, 0}},
          {9000, {0x80, 62, 0}},
          {14000, {0x90, 65, 100}},
          {15000, {0x80, 65, 0}}},
         {{1500, 7300}, {14000, 15000}}},
    };
}

TEST(PluginEventTiming, NotesStartAndEndAtTheirFramesForEveryBlockSize) {
    const int64_t frames = 32768;
    for (const TimingCase& c : TimingCases()) {
        SCOPED_TRACE(c.what);
        std::vector<float> reference;
        for (const uint32_t block : kBlockSizes) {
            std::vector<float> withoutPositions;
            for (const bool positions : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << "blocks of " << block << (positions ? ", with positions" : ""));
                Lv2TestInstance instance;
                ASSERT_TRUE(instance.Valid());
                const std::vector<float> out = Render(instance, c.events, frames, block, positions);
                if (reference.empty()) reference = out;
                // A position in the note's block changes nothing.
                if (positions) {
                    EXPECT_EQ(out, withoutPositions);
                }
                withoutPositions = out;
                int64_t silentFrom = 0;
                for (const NoteSpan& note : c.notes) {
                    SCOPED_TRACE(testing::Message() << "note at " << note.on);
                    // Silence up to the note's frame; its first sample there is the sine's
                    // zero, the next one sounds.
                    EXPECT_EQ(FirstSound(out, silentFrom), note.on + 1);
                    // The same note whatever the blocks, to within the sub-blocks' ramps: the
                    // sub-blocks start with each block, so where one cuts the corner at the
                    // end of the attack depends on the block size (up to 1.8 % of the peak).
                    const float peak = Peak(reference, note.on, note.off);
                    for (int64_t i = note.on; i < note.off; ++i) {
                        const auto at = static_cast<size_t>(i);
                        ASSERT_NEAR(out[at], reference[at], 0.02f * peak) << "frame " << i;
                    }
                    // Held at its level until its end, then faded within the sub-block the
                    // reference's fade ends in.
                    EXPECT_GT(Peak(out, note.off - kSubBlock, note.off), 0.5f * peak);
                    const int64_t last = LastSound(out, note.off + kReleaseFrames);
                    EXPECT_GT(last, note.off);
                    EXPECT_NEAR(
                        static_cast<double>(last),
                        static_cast<double>(LastSound(reference, note.off + kReleaseFrames)),
                        static_cast<double>(kSubBlock));
                    EXPECT_EQ(
                        Peak(out, note.off + kReleaseFrames - kSubBlock, note.off + kReleaseFrames),
                        0.0f);
                    silentFrom = last + 1;
                }
            }
        }
    }
}

// Renders two 1024-frame blocks, the first with these notes at these frames.
std::vector<float> RenderNotes(std::initializer_list<std::pair<uint8_t, int64_t>> notes) {
    Lv2TestInstance instance;
    EXPECT_TRUE(instance.Valid());
    for (const auto& [note, frame] : notes) instance.Midi({0x90, note, 100}, frame);
    std::vector<float> left(1024), right(1024);
    instance.Run(1024, left.data(), right.data());
    std::vector<float> out = left;
    instance.Run(1024, left.data(), right.data());
    out.insert(out.end(), left.begin(), left.end());
    return out;
}

int64_t FirstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) return static_cast<int64_t>(i);
    return -1;
}

// Events whose times a careless host got wrong: out of order, before the block, past its
// end. Each takes effect at the nearest frame still to come; nothing is lost.
TEST(PluginEventTiming, EventsOutOfOrderOrOutsideTheBlockTakeTheNearestFrame) {
    struct Case {
        const char* what;
        int64_t first, second;
        // The frames at which the notes take effect.
        int64_t firstAt, secondAt;
    };
    for (const Case c :
         {Case{"in order", 100, 300, 100, 300}, Case{"out of order", 300, 100, 300, 300},
          Case{"before the block", -50, 100, 0, 100},
          Case{"before the last one", 100, -50, 100, 100},
          Case{"past the block's end", 100, 5000, 100, 1024}}) {
        SCOPED_TRACE(c.what);
        const std::vector<float> both = RenderNotes({{60, c.first}, {72, c.second}});
        EXPECT_EQ(FirstSound(both, 0), c.firstAt + 1);
        // The second note sounds from its frame on: the first alone differs from there.
        EXPECT_EQ(FirstDifference(both, RenderNotes({{60, c.firstAt}})), c.secondAt + 1);
    }
}

// The sequence's time unit: frames unless it says beats. Hosts that send frames write 0,
// or leave the field as it was (jalv), so any other value means frames too.
TEST(PluginEventTiming, TimesAreFramesUnlessTheSequenceSaysBeats) {
    struct Case {
        const char* what;
        LV2_URID unit;
        int64_t firstSound;
    };
    const LV2_URID beats = Lv2TestURIs::Shared().Map(LV2_ATOM__beatTime);
    for (const Case c : {Case{"no unit", 0, 301},
                         Case{"frames", Lv2TestURIs::Shared().Map(LV2_ATOM__frameTime), 301},
                         Case{"a unit left unset", 0xBEBEBEBEu, 301}, Case{"beats", beats, 1}}) {
        SCOPED_TRACE(c.what);
        Lv2TestInstance instance;
        ASSERT_TRUE(instance.Valid());
        instance.UseSequenceUnit(c.unit);
        instance.Midi({0x90, 60, 100}, 300);
        std::vector<float> left(1024), right(1024);
        instance.Run(1024, left.data(), right.data());
        EXPECT_EQ(FirstSound(left, 0), c.firstSound);
    }
}

// A pitch bend at its frame: the note bends from there, not from its block's start. Before
// it the note is the unbent one, to within the ramp of the sub-block the bend cuts short.
TEST(PluginEventTiming, PitchBendTakesEffectAtItsFrame) {
    const int64_t bend = 3333;
    const std::vector<TimedEvent> held = {{700, {0x90, 60, 100}}, {9000, {0x80, 60, 0}}};
    std::vector<TimedEvent> bent = held;
    bent.insert(bent.begin() + 1, TimedEvent{bend, {0xE0, 0, 0x60}});
    for (const uint32_t block : kBlockSizes) {
        SCOPED_TRACE(testing::Message() << "blocks of " << block);
        Lv2TestInstance plain, bending;
        ASSERT_TRUE(plain.Valid() && bending.Valid());
        const std::vector<float> a = Render(bending, bent, 8192, block, false);
        const std::vector<float> b = Render(plain, held, 8192, block, false);
        const float peak = Peak(b, 0, 8192);
        int64_t apart = -1;
        for (size_t i = 0; i < a.size() && apart < 0; ++i)
            if (std::fabs(a[i] - b[i]) > 0.05f * peak) apart = static_cast<int64_t>(i);
        EXPECT_GE(apart, bend);
        EXPECT_LT(apart, bend + kSubBlock);
    }
}

// A message changes nothing before its frame: with it and without it, the block renders
// the same up to there, wherever in the block it falls, at any block size.
TEST(PluginEventTiming, NothingBeforeAMessagesFrameChanges) {
    struct Message {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Message messages[] = {{"note-off", {0x80, 60, 0}},
                                {"note-on", {0x90, 67, 100}},
                                {"pitch bend", {0xE0, 0, 0x60}},
                                {"all notes off", {0xB0, 123, 0}}};
    for (const uint32_t block : {64u, 256u, 1024u}) {
        // Notes held from the first frame; the message in the third block. (The held key
        // struck again changes nothing here once the default sound's attack is over; the
        // engine's own tests strike it again in a sound that follows velocity.)
        const std::vector<TimedEvent> held = {{0, {0x90, 60, 100}}, {0, {0x90, 64, 100}}};
        const int64_t frames = 6 * block;
        Lv2TestInstance plainInstance;
        ASSERT_TRUE(plainInstance.Valid());
        const std::vector<float> plain = Render(plainInstance, held, frames, block, false);
        for (const int64_t k : {int64_t{1}, int64_t{block / 2 + 5}, int64_t{block - 1}}) {
            for (const Message& message : messages) {
                const int64_t frame = 2 * block + k;
                SCOPED_TRACE(testing::Message() << "blocks of " << block << ", " << message.what
                                                << " at frame " << k << " of a block");
                std::vector<TimedEvent> events = held;
                events.push_back({frame, message.bytes});
                Lv2TestInstance instance;
                ASSERT_TRUE(instance.Valid());
                const std::vector<float> out = Render(instance, events, frames, block, false);
                const int64_t first = FirstDifference(out, plain);
                EXPECT_GE(first, frame);
                EXPECT_LE(first, frame + kSubBlock);
            }
        }
    }
}

// A key struck, released and struck again in one block, at one frame or a frame apart,
// sounds its second strike at every block size.
TEST(PluginEventTiming, AKeyStruckAgainInTheBlockOfItsReleaseSounds) {
    for (const uint32_t block : kBlockSizes) {
        for (const int64_t apart : {int64_t{0}, int64_t{1}}) {
            SCOPED_TRACE(testing::Message()
                         << "blocks of " << block << ", " << apart << " frame(s) apart");
            const int64_t k = block + 128;  // in the second block
            const std::vector<TimedEvent> events = {
                {k, {0x90, 60, 100}}, {k + apart, {0x80, 60, 0}}, {k + 2 * apart, {0x90, 60, 100}}};
            Lv2TestInstance instance;
            ASSERT_TRUE(instance.Valid());
            const int64_t frames = k + 8192;
            const std::vector<float> out =
                Render(instance, events, (frames + block - 1) / block * block, block, false);
            // Held from the second strike on: near the sine's full level after the attack.
            EXPECT_GT(Peak(out, k + 4096, k + 8192), 0.5f);
        }
    }
}

// A sound whose attack level follows note-on velocity (the basic sound's envelope): the
// host's soft and hard notes differ in the plug-in as in the engine itself.
TEST(PluginEventTiming, VelocityReachesTheEngine) {
    SoundManager engine(1);
    engine.SetSampleRate(48000);
    engine.CreateBasicSound();
    PBuffer state;
    engine.Flatten(state);
    PBuffer chunk;
    WritePluginStateChunk(state, chunk);
    const std::string stored(reinterpret_cast<const char*>(chunk.data),
                             static_cast<size_t>(chunk.position));
    constexpr int32_t kFrames = 4800;
    auto pluginPeak = [&stored](uint8_t velocity) {
        Lv2TestInstance instance;
        EXPECT_TRUE(instance.Valid());
        EXPECT_EQ(instance.RestoreChunk(stored), LV2_STATE_SUCCESS);
        const std::vector<float> out =
            Render(instance, {{200, {0x90, 60, velocity}}}, kFrames, 256, false);
        return Peak(out, 0, kFrames);
    };
    auto enginePeak = [](uint8_t velocity) {
        SoundManager alone(1);
        alone.SetSampleRate(48000);
        alone.CreateBasicSound();
        // The engine's own MIDI input, as the standalone's devices hand it a note.
        alone.HandleMIDIMessage(0x90u | 60u << 8 | static_cast<uint32_t>(velocity) << 16);
        std::vector<float> out(kFrames);
        for (int32_t at = 0; at < kFrames; at += 256)
            alone.RenderMono(static_cast<uint64_t>(at), std::min(256, kFrames - at),
                             out.data() + at);
        return Peak(out, 0, kFrames);
    };
    const float soft = pluginPeak(20), hard = pluginPeak(127);
    ASSERT_GT(soft, 1e-3f);
    const float ratio = enginePeak(20) / enginePeak(127);
    EXPECT_LT(ratio, 0.5f) << "the sound's level follows velocity";
    EXPECT_NEAR(soft / hard, ratio, 0.02f * ratio);
}

}  // namespace
