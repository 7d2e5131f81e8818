// The plug-in as a host runs it: blocks with notes, the controls, the MIDI words the
// engine receives, the host's tempo, and instances side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/SdlVideo.h"
#include "tests/plugin/Lv2TestHost.h"

namespace {

// Runs blocks after a note-on and answers both outputs of every frame.
struct Played {
    std::vector<float> left, right;
};

Played PlayNote(Lv2TestInstance& instance, uint8_t velocity, int32_t blocks) {
    Played played;
    instance.Midi({0x90, 60, velocity});
    for (int32_t b = 0; b < blocks; ++b) {
        instance.Run();
        played.left.insert(played.left.end(), instance.left.begin(), instance.left.end());
        played.right.insert(played.right.end(), instance.right.begin(), instance.right.end());
    }
    return played;
}

float Peak(const std::vector<float>& samples) {
    float peak = 0;
    for (float x : samples) peak = std::fmax(peak, std::fabs(x));
    return peak;
}

TEST(PluginHostRun, ANoteSoundsTheSameOnBothOutputs) {
    Lv2TestInstance instance;
    ASSERT_TRUE(instance.Valid());
    ASSERT_TRUE(instance.Inspect().hasUnit(instance.Handle()));
    EXPECT_EQ(instance.RunPeak(4), 0.0f) << "silent before a note";
    const Played played = PlayNote(instance, 100, 16);
    EXPECT_GT(Peak(played.left), 1e-3f);
    EXPECT_EQ(played.left, played.right);
}

// The same notes into instances that differ only in "Gain": the output scales with it
// until it reaches the clip, and the clip flag tells.
TEST(PluginHostRun, GainScalesUpToTheClip) {
    struct Case {
        uint8_t velocity;
        float gain;
    };
    for (const Case c : {Case{40, 100}, Case{40, 400}, Case{127, 400}, Case{127, 0}}) {
        SCOPED_TRACE(testing::Message() << "velocity " << int(c.velocity) << ", gain " << c.gain);
        Lv2TestInstance reference;
        Lv2TestInstance scaled;
        ASSERT_TRUE(reference.Valid() && scaled.Valid());
        scaled.SetControl(kGainPort, c.gain);
        const Played one = PlayNote(reference, c.velocity, 12);
        const Played other = PlayNote(scaled, c.velocity, 12);
        ASSERT_GT(Peak(one.left), 1e-3f);
        const float factor = c.gain / 100.0f;
        bool beyond = false;
        for (size_t i = 0; i < one.left.size(); ++i) {
            const float expected = std::clamp(factor * one.left[i], -1.0f, 1.0f);
            beyond = beyond || std::fabs(factor * one.left[i]) > 1.0f;
            ASSERT_NEAR(other.left[i], expected, 1e-5f) << "frame " << i;
        }
        EXPECT_EQ(scaled.Inspect().clipped(scaled.Handle()), beyond);
        EXPECT_FALSE(reference.Inspect().clipped(reference.Handle()));
        // The level display holds the largest magnitude before the clip.
        EXPECT_NEAR(scaled.Inspect().peakHold(scaled.Handle(), 0), factor * Peak(one.left), 1e-5f);
    }
}

TEST(PluginHostRun, MIDIReachesTheEngineAsWords) {
    struct Case {
        std::vector<uint8_t> bytes;
        uint32_t word;
    };
    const Case cases[] = {
        {{0x90, 0x3C, 0x64}, 0x643C90},
        // A note-on of velocity 0 is the note's note-off at velocity 64.
        {{0x95, 0x3C, 0x00}, 0x403C85},
        {{0x85, 0x3C, 0x10}, 0x103C85},
        {{0xB2, 0x07, 0x50}, 0x5007B2},
        {{0xE0, 0x00, 0x40}, 0x4000E0},
        {{0xC3, 0x05}, 0x05C3},
    };
    Lv2TestInstance instance;
    ASSERT_TRUE(instance.Valid());
    instance.Inspect().watchMIDI(instance.Handle());
    for (const Case& c : cases) {
        instance.Midi(c.bytes);
        instance.Run();
        EXPECT_EQ(instance.Inspect().lastMIDIWord(instance.Handle()), c.word)
            << std::hex << int(c.bytes[0]);
    }
    // A system-exclusive message is no word: the last one stays.
    instance.Midi({0xF0, 0x7E, 0xF7});
    instance.Run();
    EXPECT_EQ(instance.Inspect().lastMIDIWord(instance.Handle()), 0x05C3u);
}

// jalv hands a sequence aligned to 4 bytes only: its events are read all the same.
TEST(PluginHostRun, EventsAlignedToFourBytesAreRead) {
    Lv2TestInstance instance(48000, 4);
    ASSERT_TRUE(instance.Valid());
    instance.Inspect().watchMIDI(instance.Handle());
    instance.Tempo(75.0f);
    instance.Midi({0x92, 0x40, 0x50});
    instance.Run();
    EXPECT_EQ(instance.Inspect().lastMIDIWord(instance.Handle()), 0x504092u);
    EXPECT_EQ(instance.Inspect().tempo(instance.Handle()), 75.0f);
}

// Sequences whose sizes do not add up: what lies inside them is read, nothing beyond.
TEST(PluginHostRun, MalformedSequencesAreReadWithinTheirBounds) {
    auto id = [](const char* uri) { return Lv2TestURIs::Shared().Map(uri); };
    auto u32 = [](std::vector<uint8_t>& bytes, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    // The sequence's header with the body size given, then events.
    auto sequence = [&](uint32_t bodySize) {
        std::vector<uint8_t> bytes;
        u32(bytes, bodySize);
        u32(bytes, id(LV2_ATOM__Sequence));
        u32(bytes, 0);
        u32(bytes, 0);
        return bytes;
    };
    auto event = [&](std::vector<uint8_t>& bytes, uint32_t size, uint32_t type) {
        u32(bytes, 0);
        u32(bytes, 0);
        u32(bytes, size);
        u32(bytes, type);
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t word;
        float tempo;
    };
    std::vector<Case> cases;
    {
        // The last event's padding reaches past the sequence's end.
        std::vector<uint8_t> bytes = sequence(8 + 16 + 3);
        event(bytes, 3, id(LV2_MIDI__MidiEvent));
        for (uint8_t b : {0x91, 0x30, 0x40}) bytes.push_back(b);
        cases.push_back({"unpadded end", bytes, 0x403091, 120.0f});
    }
    {
        std::vector<uint8_t> bytes = sequence(8 + 16 + 8);
        event(bytes, 0xFFFFFFF0u, id(LV2_MIDI__MidiEvent));
        for (uint8_t b : {0x92, 0x31, 0x41, 0, 0, 0, 0, 0}) bytes.push_back(b);
        cases.push_back({"an event larger than its sequence", bytes, 0, 120.0f});
    }
    {
        // A position whose tempo claims more bytes than the object has.
        std::vector<uint8_t> bytes = sequence(8 + 16 + 8 + 16 + 8);
        event(bytes, 8 + 16 + 8, id(LV2_ATOM__Object));
        u32(bytes, 0);
        u32(bytes, id(LV2_TIME__Position));
        u32(bytes, id(LV2_TIME__beatsPerMinute));
        u32(bytes, 0);
        u32(bytes, 0x7FFFFFF0u);
        u32(bytes, id(LV2_ATOM__Float));
        u32(bytes, 0x42B40000u);  // 90.0f
        u32(bytes, 0);
        cases.push_back({"a property larger than its object", bytes, 0, 120.0f});
    }
    {
        std::vector<uint8_t> bytes = sequence(2);
        cases.push_back({"a sequence shorter than its own header", bytes, 0, 120.0f});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lv2TestInstance instance;
        ASSERT_TRUE(instance.Valid());
        instance.Inspect().watchMIDI(instance.Handle());
        instance.RunRawSequence(c.bytes);
        EXPECT_EQ(instance.Inspect().lastMIDIWord(instance.Handle()), c.word);
        EXPECT_EQ(instance.Inspect().tempo(instance.Handle()), c.tempo);
    }
}

TEST(PluginHostRun, MacroPortsMoveTheRostersMacros) {
    Lv2TestInstance instance;
    ASSERT_TRUE(instance.Valid());
    instance.Run();
    for (int32_t k = 0; k < 10; ++k)
        EXPECT_EQ(instance.Inspect().macro(instance.Handle(), k), 0.0f);
    instance.SetControl(kFirstMacroPort + 2, 50.0f);
    instance.SetControl(kFirstMacroPort + 9, 100.0f);
    instance.Run();
    EXPECT_FLOAT_EQ(instance.Inspect().macro(instance.Handle(), 2), 0.5f);
    EXPECT_FLOAT_EQ(instance.Inspect().macro(instance.Handle(), 9), 1.0f);
    EXPECT_EQ(instance.Inspect().macro(instance.Handle(), 3), 0.0f);
    // Out of range is held at the range.
    instance.SetControl(kFirstMacroPort + 2, 250.0f);
    instance.Run();
    EXPECT_FLOAT_EQ(instance.Inspect().macro(instance.Handle(), 2), 1.0f);
}

TEST(PluginHostRun, TheHostsTempoReachesTheEngine) {
    Lv2TestInstance instance;
    ASSERT_TRUE(instance.Valid());
    instance.Run();
    EXPECT_EQ(instance.Inspect().tempo(instance.Handle()), 120.0f) << "until the host says";
    instance.Tempo(90.0f);
    instance.Run();
    EXPECT_EQ(instance.Inspect().tempo(instance.Handle()), 90.0f);
    // A position without a tempo, and a stopped transport's 0, keep it.
    instance.PositionOnly(3);
    instance.Run();
    instance.Tempo(0.0f);
    instance.Run();
    EXPECT_EQ(instance.Inspect().tempo(instance.Handle()), 90.0f);
}

// A host's tempo beyond what a float holds is held at the float's range, so that the
// state saved with it reads into another instance; one that is no number is ignored.
TEST(PluginHostRun, AHostTempoBeyondTheFloatRangeStillSavesAndRestores) {
    constexpr float kLargest = std::numeric_limits<float>::max();
    constexpr float kSmallest = std::numeric_limits<float>::min();
    const struct {
        double bpm;
        float tempo;
    } cases[] = {
        {1e39, kLargest},
        {1e300, kLargest},
        {-1e300, 90.0f},
        {1e-300, kSmallest},
        {std::numeric_limits<double>::infinity(), 90.0f},
        {std::numeric_limits<double>::quiet_NaN(), 90.0f},
        {140.5, 140.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bpm);
        Lv2TestInstance instance;
        ASSERT_TRUE(instance.Valid());
        instance.Tempo(90.0f);
        instance.Run();
        instance.TempoDouble(c.bpm);
        instance.Run();
        EXPECT_EQ(instance.Inspect().tempo(instance.Handle()), c.tempo);
        const std::string chunk = instance.SaveChunk();
        ASSERT_FALSE(chunk.empty());
        Lv2TestInstance second;
        ASSERT_TRUE(second.Valid());
        ASSERT_EQ(second.RestoreChunk(chunk), LV2_STATE_SUCCESS);
        EXPECT_EQ(second.Inspect().tempo(second.Handle()), c.tempo);
        EXPECT_EQ(second.SaveChunk(), chunk);
    }
}

// A host that stops and starts the instance sends no note-off for the notes it held:
// activation releases them, and they fade out.
TEST(PluginHostRun, ActivationReleasesHeldNotes) {
    Lv2TestInstance instance;
    ASSERT_TRUE(instance.Valid());
    instance.Midi({0x90, 60, 100});
    instance.Midi({0x91, 67, 100});
    ASSERT_GT(instance.RunPeak(8), 1e-3f);
    instance.Reactivate();
    instance.RunPeak(200);
    EXPECT_EQ(instance.RunPeak(4), 0.0f);
    // The next note plays.
    instance.Midi({0x90, 62, 100});
    EXPECT_GT(instance.RunPeak(8), 1e-3f);
}

// The host's signal handlers stay its own: the window system starts without its own.
TEST(PluginHostRun, TheHostKeepsItsSignalHandlers) {
    struct sigaction before[2] = {}, after[2] = {};
    const int signals[2] = {SIGINT, SIGTERM};
    for (int k = 0; k < 2; ++k) sigaction(signals[k], nullptr, &before[k]);
    {
        Lv2TestInstance instance;
        ASSERT_TRUE(instance.Valid());
        ASSERT_EQ(instance.Inspect().videoHolders(), 1);
        for (int k = 0; k < 2; ++k) {
            sigaction(signals[k], nullptr, &after[k]);
            EXPECT_EQ(after[k].sa_handler, before[k].sa_handler) << signals[k];
        }
    }
}

TEST(PluginHostRun, InstancesShareTheApplicationAndTheLastEndsSDL) {
    auto first = std::make_unique<Lv2TestInstance>();
    auto second = std::make_unique<Lv2TestInstance>();
    ASSERT_TRUE(first->Valid() && second->Valid());
    const VorlPluginInspection& inspect = second->Inspect();
    EXPECT_NE(inspect.application(first->Handle()), nullptr);
    EXPECT_EQ(inspect.application(first->Handle()), inspect.application(second->Handle()));
    EXPECT_EQ(inspect.applicationHolders(), 2);
    EXPECT_EQ(inspect.videoHolders(), 2);
    first.reset();
    EXPECT_EQ(inspect.applicationHolders(), 1);
    EXPECT_TRUE(platform::IsVideoRunning());
    EXPECT_GT(Peak(PlayNote(*second, 100, 12).left), 1e-3f) << "the second plays on";
    second.reset();
    EXPECT_FALSE(platform::IsVideoRunning());
    // A new instance starts everything again.
    Lv2TestInstance third;
    ASSERT_TRUE(third.Valid());
    EXPECT_TRUE(platform::IsVideoRunning());
    EXPECT_GT(Peak(PlayNote(third, 100, 12).left), 1e-3f);
}

}  // namespace
