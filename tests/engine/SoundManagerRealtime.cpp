// The audio thread's entry allocates nothing: device blocks are rendered while notes,
// controllers, pitch bend and virtual controllers change between them.

#include <gtest/gtest.h>

#include <vector>

#include "engine/control/MIDIInputState.h"
#include "engine/control/MIDIParameter.h"
#include "engine/control/VirtualControllerInstance.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/processors/sources/SimpleWaveforms.h"
#include "engine/sound/SoundManager.h"
#include "tests/engine/SoundManagerTesting.h"
#include "tests/support/AllocationCounter.h"

// Checks that rendering a block, and queueing a MIDI message for the sounds, do no heap
// allocation. An AllocationCounter is built right before each measured call and read right after
// it, so setup and earlier sends stay out of the count. The first test changes an input between
// blocks and sums the counts over the whole run. The second feeds the same messages to two
// managers, one through the whole entry and one through its two halves, and compares their output
// and input state after every block.
VORL_COUNT_GLOBAL_ALLOCATIONS();

namespace {

constexpr int32_t kFrames = 480;

TEST(SoundManagerRealtime, RenderingBlocksAllocatesNothingWhileMIDIMoves) {
    for (bool basic : {false, true}) {
        SoundManager manager;
        Sound* sound = basic ? manager.CreateBasicSound() : manager.CreateDefaultSound();
        manager.SetSampleRate(48000);

        // Parameters of the waveform source follow a controller, an LFO and a macro.
        auto* waveforms = dynamic_cast<SimpleWaveforms*>(sound->GetQueues().ItemAt(0)->Head());
        // In both sounds the first queue must begin with the waveform source, because the three
        // parameters bound below belong to it.
        ASSERT_NE(waveforms, nullptr);
        VirtualControllerRoster* roster = manager.GetVirtualControllerRoster();
        VirtualControllerInstance* lfo = nullptr;
        int32_t lfoId = roster->CreateVirtualController(kVirtualControllerLFO, &lfo);
        ASSERT_GT(lfoId, 0);
        VirtualControllerInstance* macro = nullptr;
        int32_t macroId = roster->CreateMacro(0, &macro);
        // Controller 1 is the one the loop sends. With 254 the second argument is a virtual
        // controller's id, so the LFO and the macro drive the other two parameters.
        waveforms->sine.AddController(1, 0);
        waveforms->saw.AddController(254, static_cast<uint32_t>(lfoId));
        if (macroId > 0) waveforms->square.AddController(254, static_cast<uint32_t>(macroId));

        std::vector<float> out(2 * kFrames);
        int64_t allocations = 0;
        for (int32_t block = 0; block < 400; ++block) {
            uint32_t note = 40 + static_cast<uint32_t>(block % 40);
            // The inputs take turns in a cycle of eight blocks, so the 400 blocks go through it 50
            // times.
            switch (block % 8) {
                case 0:
                    manager.HandleMIDIMessage(Word(0x90, note, 100));
                    break;
                case 1:
                    manager.HandleMIDIMessage(Word(0xB0, 1, block % 128));
                    break;
                case 2:
                    manager.HandleMIDIMessage(Word(0xE0, 0, block % 128));
                    break;
                case 3:
                    roster->SetMacroValue(0, static_cast<float>(block % 10) / 10.0f);
                    break;
                case 4:
                    manager.HandleMIDIMessage(Word(0xD0, block % 128, 0));
                    break;
                case 5:
                    manager.HandleMIDIMessage(Word(0x80, note - 24, 0));
                    break;
                case 6:
                    manager.HandleMIDIMessage(Word(0x90, note + 1, 90));
                    break;
                default:
                    // Both conditions must hold, block % 8 == 7 and block % 100 == 7, which
                    // happens at blocks 7 and 207 only. Notes struck after block 207 are therefore
                    // not cut by a channel release.
                    if (block % 100 == 7) manager.HandleMIDIMessage(Word(0xB0, 123, 0));
                    break;
            }
            // Built after the switch, so only what RenderBlock allocates is counted, not what the
            // senders do.
            AllocationCounter counter;
            manager.RenderBlock(static_cast<uint64_t>(block) * kFrames, kFrames, out.data());
            allocations += counter.CountAllThreads();  // the render workers too
        }
        EXPECT_EQ(allocations, 0) << (basic ? "basic sound" : "default sound");
        // Keeps the zero above from being an empty result: voices must still be playing at the
        // end.
        EXPECT_GT(manager.CountActiveVoices(), 0);
    }
}

}  // namespace

// The JACK port's way in: the sounds' half on the server's thread takes no hook and
// allocates nothing, the other half runs the hooks, and the two together sound exactly as
// the whole entry does (nothing is queued twice).
namespace {

// Returning 0 leaves the message unconsumed, so counting it does not keep it from the sounds.
int32_t CountHook(void* calls, uint32_t) {
    ++*static_cast<int32_t*>(calls);
    return 0;
}

}  // namespace

TEST(SoundManagerRealtime, TheSoundsHalfOfTheMIDIEntryQueuesAloneAndTheHalvesPlayAsTheWhole) {
    SoundManager whole(1);
    SoundManager halves(1);
    int32_t wholeHooks = 0;
    int32_t halvesHooks = 0;
    for (SoundManager* m : {&whole, &halves}) {
        m->CreateDefaultSound();
        m->SetSampleRate(48000);
    }
    whole.AddMIDIInputHook(CountHook, &wholeHooks);
    halves.AddMIDIInputHook(CountHook, &halvesHooks);
    const struct {
        uint32_t word;
        // The result expected of QueueMIDIMessage; the program change is the one message here that
        // the sounds do not take.
        bool sounds;
    } messages[] = {
        {Word(0x90, 60, 100), true}, {Word(0x90, 64, 90), true},  {Word(0xB0, 1, 80), true},
        {Word(0xE0, 0, 90), true},   {Word(0xC0, 5, 0), false},   {Word(0x80, 60, 0), true},
        {Word(0x90, 64, 0), true},   {Word(0x90, 67, 100), true},
    };
    std::vector<float> a(2 * kFrames);
    std::vector<float> b(2 * kFrames);
    uint64_t position = 0;
    int32_t sent = 0;
    for (const auto& m : messages) {
        SCOPED_TRACE(m.word);
        // Each message falls 17 frames deeper into its block: the fourth is sent at position 1440
        // with time 1491. The last offset is 119, below kFrames, so each one takes effect in the
        // block rendered next.
        const uint64_t time = position + 17 * static_cast<uint64_t>(sent);
        whole.HandleMIDIMessage(m.word, time);
        AllocationCounter counter;
        // Must run before FollowMIDIMessage, since the hook count checked below still has to equal
        // the messages already followed.
        EXPECT_EQ(halves.QueueMIDIMessage(m.word, time), m.sounds);
        EXPECT_EQ(counter.CountAllThreads(), 0);
        EXPECT_EQ(halvesHooks, sent) << "no hook on the real-time half";
        halves.FollowMIDIMessage(m.word, time);
        ++sent;
        EXPECT_EQ(halvesHooks, sent);
        whole.RenderBlock(position, kFrames, a.data());
        halves.RenderBlock(position, kFrames, b.data());
        position += kFrames;
        // Compared to the bit: a note queued again by the follow-up half would change the sound of
        // this block.
        EXPECT_EQ(a, b);
        // What the sounds read of the input (velocities, controllers, bend) is kept the
        // same way, however late the follow-up half runs.
        const MIDIChannelState& w = whole.GetMIDIInputState()->channels[0];
        const MIDIChannelState& h = halves.GetMIDIInputState()->channels[0];
        for (int32_t k = 0; k < 128; ++k) {
            EXPECT_EQ(h.noteOnVelocities[k].load(), w.noteOnVelocities[k].load()) << k;
            EXPECT_EQ(h.controllers[k].load(), w.controllers[k].load()) << k;
        }
        EXPECT_EQ(h.pitchBend.load(), w.pitchBend.load());
    }
    // Fixed values show that the matching states above were really filled in. The bend message has
    // low byte 0 and high byte 90, which gives 90 * 128 = 11520.
    EXPECT_EQ(halves.GetMIDIInputState()->channels[0].noteOnVelocities[67].load(), 100);
    EXPECT_EQ(halves.GetMIDIInputState()->channels[0].pitchBend.load(), 90 * 128);
    EXPECT_EQ(wholeHooks, sent);
    EXPECT_EQ(halves.CountActiveVoices(), whole.CountActiveVoices());
    // Key 67 is struck last and never released, so equal counts of zero would not do.
    EXPECT_GT(halves.CountActiveVoices(), 0);
}
