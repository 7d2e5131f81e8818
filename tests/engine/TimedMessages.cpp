// Messages inside a sub-block: which voices and passes each kind re-targets, notes that
// start at their own frames however close to another message, a flood of messages whose
// work stays within what it applies, and renders with messages that give the same samples
// on one render thread and on eight.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/control/MIDIControllerSources.h"
#include "engine/control/MIDIEventQueue.h"
#include "engine/control/MIDIParameter.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/model/VoiceContext.h"
#include "engine/processors/effects/Detune.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "tests/engine/SoundManagerTesting.h"

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kSubBlock = SoundManager::kDefaultSubBlockSize;

// Counts each voice's re-target passes; reads nothing itself.
class PassCounter : public PartialProcessor {
public:
    void Process(const VoiceContext& context, int32_t voice, uint64_t, uint64_t frames,
                 PartialList* in, PartialList** out) override {
        if (out != nullptr) *out = in;
        if (context.pass == PassKind::kRetarget) {
            EXPECT_EQ(frames, 0u);
            ++retargets[static_cast<size_t>(voice)];
        }
        if (context.pass == PassKind::kTime) {
            EXPECT_GT(frames, 0u);
        }
    }
    void ControllerChange(const VoiceContext&, int32_t, uint64_t time, int32_t, float) override {
        controllerTimes.push_back(time);
    }
    int32_t Total() const {
        int32_t n = 0;
        for (int32_t r : retargets) n += r;
        return n;
    }
    std::vector<int32_t> retargets = std::vector<int32_t>(32, 0);
    std::vector<uint64_t> controllerTimes;
};

// The basic sound with a pass counter behind its source, notes 60 on MIDI channel 1 and
// 64 on channel 2 sounding.
struct CountingRig {
    CountingRig() {
        manager.SetSampleRate(kRate);
        sound = manager.CreateBasicSound();
        counter = new PassCounter();
        ProcessorQueue* queue = sound->GetQueues().FirstItem();
        sound->InsertProcessorBetween(counter, queue->processors.ItemAt(0),
                                      queue->processors.ItemAt(1));
        sound->ForEachProcessorPrivate([this](PartialProcessor* p) {
            if (auto* d = dynamic_cast<Detune*>(p)) detune = d;
        });
        manager.HandleMIDIMessage(Word(0x91, 60, 100), 0);
        manager.HandleMIDIMessage(Word(0x92, 64, 100), 0);
        Render();
        Render();
    }
    void Render() {
        manager.RenderMono(position, kSubBlock, out.data());
        position += kSubBlock;
    }
    // The re-target passes per voice that the message causes at frame 40 of a sub-block.
    std::vector<int32_t> RetargetsOf(uint32_t word) {
        std::fill(counter->retargets.begin(), counter->retargets.end(), 0);
        manager.HandleMIDIMessage(word, position + 40);
        Render();
        return {counter->retargets[0], counter->retargets[1]};
    }
    // The parts after messages that the message at frame 40 of a sub-block cuts it into.
    uint64_t PartsOf(uint32_t word) {
        const uint64_t before = manager.CountPartsAfterMessages();
        manager.HandleMIDIMessage(word, position + 40);
        Render();
        return manager.CountPartsAfterMessages() - before;
    }
    SoundManager manager{1};
    Sound* sound = nullptr;
    PassCounter* counter = nullptr;
    Detune* detune = nullptr;
    uint64_t position = 0;
    std::vector<float> out = std::vector<float>(kSubBlock);
};

// What play(threads) renders is heard, and the same sample for sample on one thread and
// on eight.
template <typename Play>
void ExpectSameAtOneAndEightThreads(Play play, const std::string& what) {
    const std::vector<float> one = play(1);
    const std::vector<float> eight = play(8);
    float peak = 0.0f;
    for (float x : one) peak = std::max(peak, std::abs(x));
    EXPECT_GT(peak, 0.01f) << what;
    EXPECT_EQ(one, eight) << what;
}

}  // namespace

TEST(TimedMessages, AMessageRetargetsOnlyTheVoicesItReachesWhereSomethingReadsIt) {
    CountingRig rig;
    ASSERT_NE(rig.detune, nullptr);
    ASSERT_EQ(rig.sound->CountActiveVoices(), 2);
    using Retargets = std::vector<int32_t>;
    // Nothing of the basic sound reads a controller or the pressure; its waveforms follow
    // the bend.
    EXPECT_EQ(rig.RetargetsOf(Word(0xB1, 1, 64)), (Retargets{0, 0})) << "an unused controller";
    EXPECT_EQ(rig.RetargetsOf(Word(0xD1, 90, 0)), (Retargets{0, 0})) << "unread channel pressure";
    EXPECT_EQ(rig.RetargetsOf(Word(0xE1, 0, 0x50)), (Retargets{1, 0})) << "a bend of channel 1";
    EXPECT_EQ(rig.RetargetsOf(Word(0xE0, 0, 0x30)), (Retargets{1, 1})) << "a bend of channel 0";

    // The detune's depth follows CC 7 and the pressure: now they reach what renders.
    rig.detune->detune.AddController(7, 0);
    rig.detune->detune.AddController(kSourceChannelAftertouch, 0);
    rig.detune->detune.PublishControllers();
    EXPECT_EQ(rig.RetargetsOf(Word(0xB2, 7, 30)), (Retargets{0, 1})) << "CC 7 on channel 2";
    EXPECT_EQ(rig.RetargetsOf(Word(0xB2, 1, 30)), (Retargets{0, 0})) << "CC 1 still unread";
    EXPECT_EQ(rig.RetargetsOf(Word(0xD1, 90, 0)), (Retargets{1, 0})) << "pressure on channel 1";
    // The least significant half of a 14-bit pair moves the value of its most significant.
    EXPECT_EQ(rig.RetargetsOf(Word(0xB2, 39, 30)), (Retargets{0, 1})) << "CC 39, 7's partner";
    // A disabled assignment reads nothing.
    rig.detune->detune.ControllerAt(0)->disabled = 1;
    rig.detune->detune.PublishControllers();
    EXPECT_EQ(rig.RetargetsOf(Word(0xB2, 7, 31)), (Retargets{0, 0})) << "CC 7 disabled";
}

TEST(TimedMessages, AMessageThatReachesNoVoiceLeavesTheSubBlockWhole) {
    CountingRig rig;
    ASSERT_NE(rig.detune, nullptr);
    struct Case {
        const char* what;
        uint32_t word;
        bool cuts;
    };
    const Case before[] = {
        {"an unused controller", Word(0xB1, 1, 64), false},
        {"unread channel pressure", Word(0xD1, 90, 0), false},
        {"a bend the waveforms follow", Word(0xE1, 0, 0x50), true},
        {"a note-on", Word(0x93, 70, 100), true},
        {"a note-off", Word(0x83, 70, 0), true},
    };
    for (const Case& c : before) EXPECT_EQ(rig.PartsOf(c.word) > 0, c.cuts) << c.what;

    // The detune's depth follows CC 7: it cuts now, CC 1 still does not.
    rig.detune->detune.AddController(7, 0);
    rig.detune->detune.PublishControllers();
    EXPECT_GT(rig.PartsOf(Word(0xB2, 7, 30)), 0u) << "CC 7, read";
    EXPECT_EQ(rig.PartsOf(Word(0xB2, 1, 30)), 0u) << "CC 1, unread";

    // Without a part of its own the message still reaches the processors at its frame.
    rig.counter->controllerTimes.clear();
    const uint64_t frame = rig.position + 40;
    EXPECT_EQ(rig.PartsOf(Word(0xB1, 1, 99)), 0u);
    EXPECT_EQ(rig.counter->controllerTimes, std::vector<uint64_t>(1, frame)) << "channel 1's voice";
}

TEST(TimedMessages, ANoteCloseAfterAnotherOrACutStartsAtItsFrame) {
    // A note-on 1, 10 and 31 frames after another, after a controller that cuts the
    // sub-block, and a key struck again after its release: each at its own frame.
    for (const bool afterCut : {false, true}) {
        for (const uint64_t gap : {uint64_t{1}, uint64_t{10}, uint64_t{31}}) {
            SCOPED_TRACE(::testing::Message()
                         << gap << " frames after " << (afterCut ? "a controller" : "a note-on"));
            SoundManager manager(1);
            manager.SetSampleRate(kRate);
            RecordingSource* recorder = AddRecordingChannel(manager, 0);
            std::vector<float> out(256);
            manager.RenderMono(0, 256, out.data());
            const uint64_t first = 256 + 117;  // inside a sub-block
            manager.HandleMIDIMessage(afterCut ? Word(0xB0, 1, 20) : Word(0x90, 50, 100), first);
            manager.HandleMIDIMessage(Word(0x90, 60, 100), first + gap);
            // Struck, released and struck again one frame later.
            manager.HandleMIDIMessage(Word(0x80, 60, 0), first + gap + 3);
            manager.HandleMIDIMessage(Word(0x90, 60, 90), first + gap + 4);
            manager.RenderMono(256, 256, out.data());
            std::vector<uint64_t> starts;
            for (const RecordingSource::Event& e : recorder->Of('N')) {
                if (e.value == 60) starts.push_back(e.time);
            }
            ASSERT_EQ(starts.size(), 2u);
            EXPECT_EQ(starts[0], first + gap);
            EXPECT_EQ(starts[1], first + gap + 4);
            const std::vector<RecordingSource::Event> offs = recorder->Of('F');
            ASSERT_EQ(offs.size(), 1u);
            EXPECT_EQ(offs[0].time, first + gap + 3);
            // The voice's first rendered pass comes at the sub-block's end, after the start.
            bool rendered = false;
            for (const RecordingSource::Event& e : recorder->Of('R')) {
                if (e.voice == 0 && e.time > first + gap) rendered = true;
            }
            EXPECT_TRUE(rendered);
        }
    }
}

TEST(TimedMessages, AFloodCostsTheRenderThreadNoWalkPerMessage) {
    SoundManager manager(1);
    manager.SetSampleRate(kRate);
    RecordingSource* recorder = AddRecordingChannel(manager, 0);
    std::vector<float> out(256);
    uint64_t position = 0;
    auto render = [&] {
        manager.RenderMono(position, 256, out.data());
        position += 256;
    };
    Deliver(manager, Word(0x90, 60, 100));
    const uint64_t later = kRate * 8 / 10;
    // Note 61 waits for its frame in the pending list, behind controllers timed there too.
    manager.HandleMIDIMessage(Word(0x90, 61, 100), later);
    const uint32_t open = MIDIEventQueue::kCapacity - MIDIEventQueue::kReservedForReleases;
    uint64_t sent = 1;
    for (int32_t round = 0; round < 3; ++round) {
        for (uint32_t i = 0; i < open - 1; ++i, ++sent) {
            manager.HandleMIDIMessage(Word(0xB0, 1, i % 128), later);
        }
        render();
    }
    // Every key of every channel released: the queue's reserved room takes some, the rest
    // go the overflow way and wait for the pending list (61's own for its note-on).
    for (uint32_t channel = 0; channel < 16; ++channel) {
        for (uint32_t key = 0; key < 128; ++key, ++sent) {
            manager.HandleMIDIMessage(Word(0x80 | channel, key, 0));
        }
    }
    EXPECT_GT(manager.CountOverflowReleases(), 1000u);
    EXPECT_EQ(manager.CountDroppedMIDIEvents(), 0u);
    const uint64_t examinedBefore = manager.CountPendingEntriesExamined();
    while (position < later + 4 * 256) render();
    // Both notes end, 61 only after it started.
    std::vector<int32_t> ended;
    uint64_t started61 = 0, ended61 = 0;
    for (const RecordingSource::Event& e : recorder->events) {
        if (e.kind == 'N' && e.value == 61) started61 = e.time;
        if (e.kind == 'F') ended.push_back(e.value);
        if (e.kind == 'F' && e.value == 61) ended61 = e.time;
    }
    EXPECT_NE(std::find(ended.begin(), ended.end(), 60), ended.end());
    EXPECT_EQ(started61, later);
    EXPECT_GT(ended61, started61);
    // The blocks the flood stalled looked at no pending entry per overflowed note-off: at
    // most each pending message once, where the part that applies it was chosen.
    EXPECT_LE(manager.CountPendingEntriesExamined() - examinedBefore, sent);
}

TEST(TimedMessages, RendersWithMessagesAreTheSameOnOneThreadAndOnEight) {
    auto play = [](int32_t threads) {
        SoundManager manager(threads);
        manager.SetSampleRate(kRate);
        manager.CreateBasicSound();
        for (uint32_t i = 0; i < 12; ++i) manager.HandleMIDIMessage(Word(0x90, 48 + 2 * i, 100), 0);
        constexpr int32_t kBlock = 480;
        std::vector<float> out(20 * kBlock);
        for (int32_t b = 0; b < 20; ++b) {
            const auto start = static_cast<uint64_t>(b * kBlock);
            // Bends every 8 frames, an unread controller, a note struck and one released.
            for (int32_t f = 3; f < kBlock; f += 8) {
                const auto value = static_cast<uint32_t>(64 + (b * kBlock + f) / 8 % 32);
                manager.HandleMIDIMessage(Word(0xE0, 0, value), start + static_cast<uint64_t>(f));
            }
            manager.HandleMIDIMessage(Word(0xB0, 1, 50), start + 101);
            manager.HandleMIDIMessage(Word(0x90, static_cast<uint32_t>(80 + b), 90), start + 211);
            manager.HandleMIDIMessage(Word(0x80, static_cast<uint32_t>(48 + b % 12 * 2), 0),
                                      start + 377);
            manager.RenderMono(start, kBlock, out.data() + start);
        }
        return out;
    };
    ExpectSameAtOneAndEightThreads(play, "");
}

// Sub-blocks whose bends and controllers the workers render in one batch, every voice
// through all of its parts on one thread, against the same on one thread, part by part:
// bends at several spacings, on the whole keyboard and on the voices' own channels, with
// a controller that a graph might read between them.
TEST(TimedMessages, BendsAndControllersRenderedInOneBatchAreThoseOfThePartsOneByOne) {
    struct Case {
        int32_t spacing;
        uint32_t bendStatus;  // 0xE0: the whole keyboard; 0xE1: the voices' own channel
        bool controller;
    };
    for (const Case& c : {Case{32, 0xE0, false}, Case{96, 0xE0, true}, Case{32, 0xE1, true},
                          Case{20, 0xE0, true}}) {
        auto play = [&c](int32_t threads) {
            SoundManager manager(threads);
            manager.SetSampleRate(kRate);
            manager.CreateBasicSound();
            for (uint32_t i = 0; i < 8; ++i) {
                manager.HandleMIDIMessage(Word(0x90 | (i % 2), 48 + 3 * i, 100), 0);
            }
            constexpr int32_t kBlock = 480;
            std::vector<float> out(12 * kBlock);
            for (int32_t b = 0; b < 12; ++b) {
                const auto start = static_cast<uint64_t>(b * kBlock);
                for (int32_t f = c.spacing / 2; f < kBlock; f += c.spacing) {
                    const auto value = static_cast<uint32_t>(40 + (b * kBlock + f) / 7 % 60);
                    manager.HandleMIDIMessage(Word(c.bendStatus, 0, value),
                                              start + static_cast<uint64_t>(f));
                    if (c.controller) {
                        manager.HandleMIDIMessage(Word(0xB0, 7, value),
                                                  start + static_cast<uint64_t>(f + 1));
                    }
                }
                manager.RenderMono(start, kBlock, out.data() + start);
            }
            return out;
        };
        ExpectSameAtOneAndEightThreads(play, "bends every " + std::to_string(c.spacing) +
                                                 " frames, status " + std::to_string(c.bendStatus));
    }
}
