// The preset generator: the layouts it builds, the modules it picks, what it refuses, the
// volume it measures, the options it keeps, and the panel of the status line's dice.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "editor/context/presets/GenerationOptions.h"
#include "editor/main/PresetProperties.h"
#include "editor/main/StatusLine.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/UIWorkspace.h"
#include "engine/control/MIDIInputState.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/processors/effects/Detune.h"
#include "tests/editor/main/GenerationKit.h"
#include "tests/support/ui/SavePicture.h"
#include "ui/controls/sliders/UISliderControl.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"
#include "ui/widgets/fields/UICheckBox.h"
#include "ui/widgets/fields/UIMenuField.h"

namespace {

constexpr uint32_t kAllowed = 1u << 31, kPreset = 1u << 30, kRandomize = 1u << 29,
                   kCanRandomize = 1u << 28;
constexpr int kCtrl = 2;

// The graph as the layout menu's table spells it: S a source, A the ADSR envelope, E an
// effect; two-source layouts as [first]+[second] -> sum.
std::string Spell(const Sound& sound) {
    std::vector<std::string> queues;
    for (ProcessorQueue* queue : sound.GetQueues()) {
        std::string text;
        for (PartialProcessor* p : queue->processors) {
            if (!text.empty()) text += "->";
            if (p->typeId == kAdderType)
                text += "Adder";
            else if (p->typeId == 4)
                text += "A";
            else
                text += p->processorClass == kProcessorSource ? "S" : "E";
        }
        queues.push_back(text);
    }
    if (queues.size() == 3) return "[" + queues[0] + "]+[" + queues[1] + "] -> " + queues[2];
    return queues.size() == 1 ? queues[0] : "?";
}

std::vector<int32_t> TypesOf(const std::vector<PartialProcessor*>& processors, int32_t cls) {
    std::vector<int32_t> types;
    for (PartialProcessor* p : processors)
        if (p->processorClass == cls && p->typeId != 4 && p->typeId != kAdderType)
            types.push_back(p->typeId);
    return types;
}

// A played note's loudest sample through the engine, as the audio thread renders it.
float PlayedPeak(SoundManager& engine) {
    engine.HandleMIDIMessage(0x90 | (60 << 8) | (100 << 16));
    std::vector<float> block(2 * 256);
    float peak = 0;
    for (int i = 0; i < 40; ++i) {
        engine.RenderBlock(static_cast<uint64_t>(i) * 256, 256, block.data());
        for (float s : block) {
            if (!std::isfinite(s)) return -1;
            peak = std::max(peak, std::fabs(s));
        }
    }
    engine.HandleMIDIMessage(0x80 | (60 << 8));
    return peak;
}

}  // namespace

class PresetGeneration : public GenerationTest {};

// Each layout builds its graph: the sources' queues first, then the sum's, the Adder fed by
// the tails of the queues before it; the sound is the engine's only one, plays, and its
// volume lies between -40 and +12 dB.
TEST_F(PresetGeneration, EachLayoutBuildsItsGraphAndPlays) {
    const char* const expected[generation::kLayoutCount] = {
        "S->A->E",
        "S->A->E->E",
        "S->A->E->E->E",
        "S->A->E->E->E->E",
        "[S->E]+[S->E] -> Adder->A->E",
        "[S->E]+[S->E] -> Adder->A->E->E",
        "[S->E]+[S->E] -> Adder->A->E->E->E",
        "[S->E->E]+[S->E->E] -> Adder->A",
        "[S->E->E]+[S->E->E] -> Adder->A->E",
        "[S->A]+[S->A] -> Adder->E",
        "[S->A]+[S->A] -> Adder->E->E",
        "[S->A]+[S->A] -> Adder->E->E->E",
        "[S->A]+[S->A] -> Adder->E->E->E->E",
        "[S->A->E]+[S->A->E] -> Adder->E",
        "[S->A->E]+[S->A->E] -> Adder->E->E",
        "[S->A->E]+[S->A->E] -> Adder->E->E->E",
        "[S->A->E->E]+[S->A->E->E] -> Adder",
    };
    Build();
    for (int bit = 0; bit < generation::kLayoutCount; ++bit) {
        SCOPED_TRACE(bit);
        editor->Settings().generationLayout = 1 << bit;
        editor->GenerateRandomPreset();
        ASSERT_EQ(engine->channels.CountItems(), 1);
        Sound* generated = sound();
        ASSERT_NE(generated, nullptr);
        EXPECT_EQ(Spell(*generated), expected[bit]);
        EXPECT_EQ(generated->GetVoiceCount(), 32);
        const TObjectList<ProcessorQueue*>& queues = generated->GetQueues();
        if (queues.CountItems() == 3) {
            PartialProcessor* adder = queues.ItemAt(2)->Head();
            ASSERT_EQ(adder->inputQueues.CountItems(), 2);
            EXPECT_EQ(adder->inputQueues.ItemAt(0), queues.ItemAt(0));
            EXPECT_EQ(adder->inputQueues.ItemAt(1), queues.ItemAt(1));
        }
        EXPECT_STREQ(editor->CurrentPreset().name.String(), "Generated");
        EXPECT_EQ(editor->SelectedPreset(), nullptr);
        EXPECT_TRUE(engine->renderingEnabled.load());
        EXPECT_GE(engine->GetVolume(), 0.01f * 0.999f);
        EXPECT_LE(engine->GetVolume(), 3.9811f);
        EXPECT_GT(PlayedPeak(*engine), 0.0f);
        EXPECT_FALSE(LayersShow("?")) << "no refusal";
    }
}

// A generated sound opens at the zoom the workspace had, the default one and a zoomed-out
// one, for the longest chains too (fitted into the workspace, one opened at the narrowest
// width, its boxes' names cut): centred, every box as wide as the zoom.
TEST_F(PresetGeneration, AGeneratedSoundKeepsTheZoom) {
    Build();
    UIWorkspace* workspace = editor->Workspace();
    ASSERT_NE(workspace, nullptr);
    auto settle = [this] {
        for (int step = 0; window().CountAnimations() > 0 && step < 500; ++step) {
            Advance(UIWindowBase::kAnimationPeriod);
            window().LockWindow();
            window().RunAnimations();
            window().UnlockWindow();
        }
    };
    const float zoom1 = workspace->DefaultModuleWidth();
    for (const int notches : {0, 2}) {
        SCOPED_TRACE(notches);
        for (int i = 0; i < notches; ++i) {
            workspace->MouseWheel(PPoint(10, 10), -1, 0);
            settle();
        }
        const float width = workspace->ModuleWidth();
        EXPECT_LT(width, notches == 0 ? zoom1 + 1 : zoom1);
        for (const int bit : {3, 16}) {
            SCOPED_TRACE(bit);
            editor->Settings().generationLayout = 1 << bit;
            editor->GenerateRandomPreset();
            settle();
            EXPECT_FLOAT_EQ(workspace->ModuleWidth(), width);
            for (UIPartialProcessor* box : workspace->Modules()) {
                if (box->iconImage == nullptr) {
                    EXPECT_FLOAT_EQ(box->Frame().Width(), width);
                }
            }
            const float centred =
                std::floor((workspace->Frame().Width() - workspace->Root()->width) / 2);
            EXPECT_NEAR(workspace->ScrollOffset().x, centred, 0.5f);
        }
    }
}

// Nothing to choose from says why and leaves the sound and the preset alone.
TEST_F(PresetGeneration, NothingToChooseFromKeepsTheSound) {
    struct Case {
        const char* what;
        int32_t layouts;
        std::vector<int32_t> allowed;
        uint32_t bits;
        const char* message;
    };
    const Case cases[] = {
        {"no layout", 0, {21, 19}, kPreset | kRandomize, "No valid configurations?"},
        {"only bits of no layout",
         1 << 20,
         {21, 19},
         kPreset | kRandomize,
         "No valid configurations?"},
        {"no source", 14, {19, 5}, kPreset | kRandomize, "No sources to choose from?"},
        {"no effect", 14, {21, 35}, kPreset | kRandomize, "No modules to choose from?"},
        // Allowed, but with neither a preset nor random parameters to give.
        {"neither way", 14, {21, 19}, 0, "No sources to choose from?"},
        {"the envelope is no effect",
         14,
         {21, 4},
         kPreset | kRandomize,
         "No modules to choose from?"},
    };
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sound* before = sound();
        const std::string name = editor->CurrentPreset().name.String();
        editor->Settings().generationLayout = c.layouts;
        AllowOnly(c.allowed, c.bits);
        editor->GenerateRandomPreset();
        EXPECT_TRUE(LayersShow(c.message));
        EXPECT_EQ(sound(), before);
        EXPECT_EQ(editor->CurrentPreset().name.String(), name);
        CloseLayers();
    }
}

// Picks are made with replacement: with one type of each allowed, every slot holds it.
TEST_F(PresetGeneration, OneAllowedTypeFillsEverySlotOfItsKind) {
    Build();
    AllowOnly({35, 20}, kPreset | kRandomize);
    for (int bit : {6, 15}) {
        editor->Settings().generationLayout = 1 << bit;
        editor->GenerateRandomPreset();
        const std::vector<PartialProcessor*> all = Processors();
        EXPECT_EQ(TypesOf(all, kProcessorSource), (std::vector<int32_t>{35, 35})) << bit;
        EXPECT_EQ(TypesOf(all, kProcessorEffect), std::vector<int32_t>(5, 20)) << bit;
    }
}

// The ADSR envelope is never optional: whatever its word says, each layout gets its one
// or two; a word with neither a preset nor randomising still draws its parameters.
TEST_F(PresetGeneration, EveryLayoutGetsItsEnvelopesWhateverTheirWord) {
    Build();
    for (uint32_t envelopeBits : {0u, kPreset}) {
        SetWord(4, envelopeBits);
        for (auto [bit, envelopes] : {std::pair{0, 1}, std::pair{8, 1}, std::pair{9, 2}}) {
            editor->Settings().generationLayout = 1 << bit;
            editor->GenerateRandomPreset();
            const std::vector<PartialProcessor*> all = Processors();
            EXPECT_EQ(std::count_if(all.begin(), all.end(),
                                    [](PartialProcessor* p) { return p->typeId == 4; }),
                      envelopes)
                << envelopeBits << " " << bit;
        }
    }
}

// The volume brings the test chord's peak to 0.85 within -40 and +12 dB: a silent sound
// gets the top, one that the chord drives far above 1 the bottom.
TEST_F(PresetGeneration, TheVolumeStaysBetweenMinus40AndPlus12Decibels) {
    Build();
    editor->Settings().generationLayout = 1 << 3;
    // Four gains at -60 dB, as their one module preset has it: the chord is silence.
    AllowOnly({21, 20}, kPreset);
    Volume gain;
    gain.Parameter(0)->SetValue(-60.0f);
    StorePreset(gain, "Mute");
    editor->GenerateRandomPreset();
    EXPECT_NEAR(engine->GetVolume(), std::pow(10.0f, 0.6f), 1e-4f);
    EXPECT_FLOAT_EQ(sound()->GetPresetVolume(), engine->GetVolume());

    // Four gains at +36 dB: the chord peaks far above 1.
    modules.DeleteProcessorPreset("Gain", "Mute");
    gain.Parameter(0)->SetValue(36.0f);
    StorePreset(gain, "Loud");
    editor->GenerateRandomPreset();
    for (PartialProcessor* p : Processors()) {
        if (p->typeId == 20) {
            EXPECT_EQ(p->Parameter(0)->GetValue(), 36.0f);
        }
    }
    EXPECT_NEAR(engine->GetVolume(), 0.01f, 1e-6f);

    // Without the audio thread's rendering it stays off; without a rate nothing is measured
    // and the new sound plays at 0 dB.
    engine->renderingEnabled.store(false);
    editor->GenerateRandomPreset();
    EXPECT_FALSE(engine->renderingEnabled.load());
    engine->renderingEnabled.store(true);
    engine->SetVolume(0.5f);
    engine->SetSampleRate(0);
    editor->GenerateRandomPreset();
    EXPECT_EQ(engine->GetVolume(), 1.0f);
    EXPECT_STREQ(editor->CurrentPreset().name.String(), "Generated");

    // The limits as such, and peaks no measure should give.
    for (auto [peak, volume] :
         {std::pair{0.0f, 3.98107f}, std::pair{0.85f, 1.0f}, std::pair{8.5f, 0.1f},
          std::pair{1e9f, 0.01f}, std::pair{NAN, 3.98107f}, std::pair{INFINITY, 0.01f}}) {
        EXPECT_NEAR(generation::VolumeForPeak(peak), volume, 1e-5f) << peak;
    }
}

// The test chord plays at full velocity whatever the last played notes left in the MIDI
// input state, which velocity-following parameters (the envelope's attack level) read:
// the same sound gets the same volume, and the input state is left as it was.
TEST_F(PresetGeneration, TheMeasureDoesNotFollowTheLastPlayedVelocity) {
    Build();
    editor->Settings().generationLayout = 1;
    MIDIInputState* input = engine->GetMIDIInputState();
    std::vector<float> volumes;
    for (uint8_t left : {0, 40, 127}) {
        for (int note : {60, 64, 67}) input->SetNoteOnVelocity(0, note, left);
        Reseed();
        editor->GenerateRandomPreset();
        volumes.push_back(engine->GetVolume());
        EXPECT_EQ(input->Channel(0).noteOnVelocities[64].load(), left);
    }
    EXPECT_LT(volumes[0], 3.98f) << "the chord was heard";
    EXPECT_FLOAT_EQ(volumes[0], volumes[1]);
    EXPECT_FLOAT_EQ(volumes[0], volumes[2]);
}

// A module with both ways open takes one at random; one that cannot randomise takes a
// preset; one with only its preset way and no preset keeps its defaults.
TEST_F(PresetGeneration, ApplyingTheOptionsChoosesPresetOrRandomParameters) {
    Build();
    Volume quiet;
    quiet.Parameter(0)->SetValue(-12.0f);
    StorePreset(quiet, "Quiet");
    int presets = 0, randomised = 0;
    for (int i = 0; i < 200; ++i) {
        Volume gain;
        editor->Generation().ApplyGenerationOptions(&gain, kAllowed | kPreset | kRandomize | 20);
        // Outside a sound nothing is loaded: a preset pick leaves the default.
        const float value = gain.Parameter(0)->GetValue();
        (value == 0.0f ? presets : randomised) += 1;
    }
    EXPECT_GT(presets, 60);
    EXPECT_GT(randomised, 60);

    // Its preset way only, and no preset stored: the defaults stay.
    Detune detune;
    PBuffer before, after;
    detune.FlattenSpecific(before);
    editor->Generation().ApplyGenerationOptions(&detune, kAllowed | kPreset | 19);
    detune.FlattenSpecific(after);
    EXPECT_EQ(before.position, after.position);
    EXPECT_EQ(std::string(before.data, before.data + before.position),
              std::string(after.data, after.data + after.position));
}

// Settings of an older program lack newer types: their default words are appended in
// table order; the capability bit always comes from the table; a stored word of a type the
// generator does not offer stays, but is never used.
TEST_F(PresetGeneration, OldOptionWordsGetTheMissingDefaults) {
    PBuffer stored;
    stored.WriteInt32(static_cast<int32_t>(kAllowed | 21));                   // lost bit 28
    stored.WriteInt32(static_cast<int32_t>(kCanRandomize | kRandomize | 1));  // bit 28 wrong
    stored.WriteInt32(static_cast<int32_t>(kAllowed | kPreset | kRandomize | 3));
    PMessage settings;
    settings.SetBuffer("GenID", stored);
    Build(settings);
    editor->Generation().UpdateGenerationOptions();
    const TArray<int32_t>& words = editor->Settings().generationOptions;
    ASSERT_EQ(words.Count(), 3 + 30);
    EXPECT_EQ(static_cast<uint32_t>(words[0]), kAllowed | kCanRandomize | 21);
    EXPECT_EQ(static_cast<uint32_t>(words[1]), kRandomize | 1);
    EXPECT_EQ(static_cast<uint32_t>(words[2]), kAllowed | kPreset | kRandomize | 3);
    std::vector<uint32_t> appended;
    for (uint32_t word : generation::kDefaultWords)
        if ((word & 0xFFFF) != 21 && (word & 0xFFFF) != 1) appended.push_back(word);
    for (size_t i = 0; i < appended.size(); ++i)
        EXPECT_EQ(static_cast<uint32_t>(words[static_cast<int32_t>(i) + 3]), appended[i]) << i;
    // A second merge changes nothing.
    editor->Generation().UpdateGenerationOptions();
    EXPECT_EQ(words.Count(), 33);

    // The Splitter word is allowed, but no generated sound holds one.
    AllowOnly({21, 3}, kPreset | kRandomize);
    editor->GenerateRandomPreset();
    EXPECT_TRUE(LayersShow("No modules to choose from?"));
}

// The dice opens the panel below it and goes off when it closes; with Ctrl it generates at
// once and opens nothing.
TEST_F(PresetGeneration, TheDiceOpensThePanelOrGeneratesWithCtrl) {
    Build();
    // A stored preset being edited: the generated sound is a new preset, which a save must
    // not write over the stored one.
    SynthPreset stored;
    stored.name = "Stored";
    editor->SetCurrentPreset(&stored, true);
    ASSERT_EQ(editor->SelectedPreset(), &stored);
    UIButton* dice = editor->Status().Parts().generate;
    Press(dice, kCtrl);
    EXPECT_EQ(editor->SelectedPreset(), nullptr);
    EXPECT_FALSE(editor->PresetPanel().CanOverwriteSelected());
    EXPECT_EQ(window().CountLayers(), 0);
    EXPECT_EQ(dice->GetState(), 0);
    EXPECT_STREQ(editor->CurrentPreset().name.String(), "Generated");

    Press(dice);
    ASSERT_EQ(window().CountLayers(), 1);
    EXPECT_TRUE(LayersShow("Preset Generation/Mutation"));
    UIElement* panel = TopLayer();
    for (const char* label : {"Generate New Preset!", "Generation Options...", "Mutate Preset By",
                              "Mutation Options..."})
        EXPECT_NE(Labelled<UIButton>(panel, label), nullptr) << label;
    auto sliders = ElementsOfType<UISliderControl>(panel);
    ASSERT_EQ(sliders.size(), 1u);
    EXPECT_FLOAT_EQ(sliders[0]->Min(), 0.01f);
    EXPECT_FLOAT_EQ(sliders[0]->Max(), 1.0f);
    ASSERT_TRUE(window().Draw());
    EXPECT_TRUE(SavePicture(*window().Bitmap(), "GenerationPanel"));

    // The panel's own button generates too.
    editor->Settings().generationLayout = 1 << 16;
    Press(Labelled<UIButton>(panel, "Generate New Preset!"));
    EXPECT_EQ(Spell(*sound()), "[S->A->E->E]+[S->A->E->E] -> Adder");
    CloseLayers();
    EXPECT_EQ(dice->GetState(), 0);
}

// The options layer: the layouts ticked by the mask with their headings disabled, one row
// per module with the envelope's box fixed on, the dice only where the type can
// randomise, and the toggles usable while their module is allowed.
TEST_F(PresetGeneration, TheOptionsLayerShowsAndEditsTheWords) {
    Build();
    editor->Settings().generationLayout = (1 << 1) | (1 << 16);
    editor->OpenPresetGenerationPanel(editor->Status().Parts().generate);
    Press(Labelled<UIButton>(TopLayer(), "Generation Options..."));
    ASSERT_EQ(window().CountLayers(), 2);
    UIElement* options = TopLayer();
    EXPECT_TRUE(LayersShow("Generation Options"));
    EXPECT_TRUE(LayersShow("Select Usable Modules:"));

    auto fields = ElementsOfType<UIMenuField>(options);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_STREQ(fields[0]->GetLabel(), "Select");
    UIPopUp* menu = fields[0]->GetMenu();
    ASSERT_EQ(menu->CountItems(), 20);
    for (int i = 0; i < 20; ++i) {
        const UIMenuItem* item = menu->ItemAt(i);
        const bool heading = i == 0 || i == 5 || i == 11;
        EXPECT_EQ(item->IsEnabled(), !heading) << i;
        const int bit = i - (i > 11 ? 3 : i > 5 ? 2 : 1);
        EXPECT_EQ(item->IsMarked(), !heading && (bit == 1 || bit == 16)) << i;
    }
    EXPECT_STREQ(menu->ItemAt(19)->Label(), "  ((Src1-ADSR1-Proc1-Proc2)+(Src2-ADSR2-Proc3-Proc4)");
    // A ticked row's choice clears its bit, an unticked one's sets it.
    for (auto [row, mask] : {std::pair{2, 1 << 16}, std::pair{1, (1 << 0) | (1 << 16)}}) {
        window().ScriptMenuChoice(menu->ItemAt(row));
        Press(fields[0]);
        EXPECT_EQ(editor->Settings().generationLayout, mask) << row;
        EXPECT_EQ(menu->ItemAt(row)->IsMarked(), row == 1);
    }

    auto boxes = ElementsOfType<UICheckBox>(options);
    ASSERT_EQ(boxes.size(), 32u);
    UICheckBox* envelope = Labelled<UICheckBox>(options, "ADSR Envelope");
    ASSERT_NE(envelope, nullptr);
    EXPECT_EQ(envelope->GetState(), 1);
    EXPECT_FALSE(envelope->IsEnabled());
    // Filter cannot randomise: its row has the preset toggle only.
    UICheckBox* filter = Labelled<UICheckBox>(options, "Filter");
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->Parent()->Children().size(), 2u);
    UICheckBox* waveforms = Labelled<UICheckBox>(options, "Waveforms");
    ASSERT_EQ(waveforms->Parent()->Children().size(), 3u);
    auto* preset = static_cast<UIButton*>(waveforms->Parent()->Children()[1]);
    auto* dice = static_cast<UIButton*>(waveforms->Parent()->Children()[2]);
    ASSERT_TRUE(window().Draw());
    EXPECT_TRUE(SavePicture(*window().Bitmap(), "GenerationOptions"));

    auto wordOf = [this](int32_t type) {
        for (int32_t word : editor->Settings().generationOptions)
            if ((word & 0xFFFF) == type) return static_cast<uint32_t>(word);
        return 0u;
    };
    Press(dice);
    EXPECT_EQ(wordOf(21) & kRandomize, 0u);
    Press(waveforms);
    EXPECT_EQ(wordOf(21) & kAllowed, 0u);
    EXPECT_FALSE(preset->IsEnabled());
    EXPECT_FALSE(dice->IsEnabled());
    ASSERT_TRUE(window().Draw());
    EXPECT_TRUE(SavePicture(*window().Bitmap(), "GenerationOptionsEdited"));
    Press(waveforms);
    EXPECT_EQ(wordOf(21), kAllowed | kPreset | kCanRandomize | 21);
    EXPECT_TRUE(preset->IsEnabled());
}
