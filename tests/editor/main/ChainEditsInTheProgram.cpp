// A chain built as a player builds it in the workspace plays as its parts do: Waveforms,
// Detune and Random Decay (the decay keeps each partial's level in the sets Detune copies
// again in the voice's first block) sound through the engine and keep their voice.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/UIWorkspace.h"
#include "engine/processors/envelopes/Decay.h"
#include "tests/editor/main/GenerationKit.h"

class ChainEditsInTheProgram : public GenerationTest {};

TEST_F(ChainEditsInTheProgram, WaveformsDetuneAndRandomDecaySound) {
    constexpr int32_t kRate = 48000;
    constexpr int32_t kBlock = 256;
    Build(PMessage(), kRate);
    const std::vector<PartialProcessor*> basic = Processors();  // Waveforms, Detune, ADSR
    ASSERT_EQ(basic.size(), 3u);
    UIWorkspace* workspace = editor->Workspace();
    ASSERT_NE(workspace, nullptr);
    // The decay goes in after Detune and the envelope comes out, as the module menu and
    // the delete button do it (under the window's lock, as its looper holds it).
    ASSERT_TRUE(window().LockWindow());
    ASSERT_NE(workspace->InsertProcessor(new RandomDecay(), basic[1], basic[2], nullptr), nullptr);
    workspace->RemoveModule(workspace->BoxOf(basic[2]));
    window().UnlockWindow();
    std::vector<int32_t> types;
    for (PartialProcessor* p : Processors()) types.push_back(p->typeId);
    ASSERT_EQ(types, (std::vector<int32_t>{21, 19, 26}));

    engine->HandleMIDIMessage(0x90 | (69 << 8) | (100 << 16));
    std::vector<float> out(2 * kBlock);
    float peak = 0.0f;
    int32_t voices = 0;
    for (int32_t b = 0; b < kRate / 4 / kBlock; ++b) {
        engine->RenderBlock(static_cast<uint64_t>(b) * kBlock, kBlock, out.data());
        for (float s : out) peak = std::max(peak, std::fabs(s));
        voices = sound()->CountActiveVoices();
    }
    EXPECT_GT(peak, 0.01f);
    EXPECT_EQ(voices, 1) << "the held note keeps its voice";
}
