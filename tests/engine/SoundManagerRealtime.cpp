// The audio thread's entry allocates nothing: device blocks are rendered while notes,
// controllers, pitch bend and virtual controllers change between them.

#include <gtest/gtest.h>

#include <vector>

#include "engine/control/MIDIParameter.h"
#include "engine/control/VirtualControllerInstance.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/processors/sources/SimpleWaveforms.h"
#include "engine/sound/SoundManager.h"
#include "tests/engine/SoundManagerTesting.h"
#include "tests/support/AllocationCounter.h"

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
        ASSERT_NE(waveforms, nullptr);
        VirtualControllerRoster* roster = manager.GetVirtualControllerRoster();
        VirtualControllerInstance* lfo = nullptr;
        int32_t lfoId = roster->CreateVirtualController(kVirtualControllerLFO, &lfo);
        ASSERT_GT(lfoId, 0);
        VirtualControllerInstance* macro = nullptr;
        int32_t macroId = roster->CreateMacro(0, &macro);
        waveforms->sine.AddController(1, 0);
        waveforms->saw.AddController(254, static_cast<uint32_t>(lfoId));
        if (macroId > 0) waveforms->square.AddController(254, static_cast<uint32_t>(macroId));

        std::vector<float> out(2 * kFrames);
        int64_t allocations = 0;
        for (int32_t block = 0; block < 400; ++block) {
            uint32_t note = 40 + static_cast<uint32_t>(block % 40);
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
                    if (block % 100 == 7) manager.HandleMIDIMessage(Word(0xB0, 123, 0));
                    break;
            }
            AllocationCounter counter;
            manager.RenderBlock(static_cast<uint64_t>(block) * kFrames, kFrames, out.data());
            allocations += counter.CountAllThreads();  // the render workers too
        }
        EXPECT_EQ(allocations, 0) << (basic ? "basic sound" : "default sound");
        EXPECT_GT(manager.CountActiveVoices(), 0);
    }
}

}  // namespace
