// Preset mutation: the choices kept per processor of the current sound, the mutation that
// applies them, and the "Mutation Options" list.

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "editor/main/StatusLine.h"
#include "engine/processors/effects/Detune.h"
#include "engine/processors/envelopes/ADSREnvelopeProcessor.h"
#include "tests/editor/main/GenerationKit.h"
#include "tests/support/ui/SavePicture.h"
#include "ui/widgets/fields/UICheckBox.h"

namespace {

std::string Bytes(Sound& sound) {
    PBuffer flat;
    sound.Flatten(flat);
    return std::string(flat.data, flat.data + flat.position);
}

}  // namespace

// The basic sound (Waveforms, Detune, ADSR Envelope), whose envelope's one stored preset
// has an attack of 123 ms.
class PresetMutation : public GenerationTest {
protected:
    void SetUp() override {
        GenerationTest::SetUp();
        Build();
        const std::vector<PartialProcessor*> all = Processors();
        ASSERT_EQ(all.size(), 3u);
        waveforms = all[0];
        detune = dynamic_cast<Detune*>(all[1]);
        envelope = dynamic_cast<ADSREnvelopeProcessor*>(all[2]);
        ASSERT_NE(detune, nullptr);
        ASSERT_NE(envelope, nullptr);
        const float attack = envelope->attackTime.GetValue();
        envelope->attackTime.SetValue(123.0f);
        StorePreset(*envelope, "Slow");
        envelope->attackTime.SetValue(attack);
    }
    MutationChoice* ChoiceOf(PartialProcessor* processor) {
        for (MutationChoice* choice : editor->Generation().State().mutationChoices)
            if (choice->processor == processor) return choice;
        return nullptr;
    }

    PartialProcessor* waveforms = nullptr;
    Detune* detune = nullptr;
    ADSREnvelopeProcessor* envelope = nullptr;
};

// Presets are off by default: mutations move parameters and never load the stored one.
TEST_F(PresetMutation, TheDefaultsChangeParametersOnly) {
    editor->Generation().UpdateMutationOptions();
    ASSERT_EQ(editor->Generation().State().mutationChoices.CountItems(), 3);
    for (MutationChoice* choice : editor->Generation().State().mutationChoices) {
        EXPECT_TRUE(choice->enabled);
        EXPECT_FALSE(choice->allowPresetSelection);
        EXPECT_TRUE(choice->allowParameterChanges);
    }
    EXPECT_EQ(ChoiceOf(detune)->label, "Detune");
    for (int i = 0; i < 2; ++i) {
        const std::string before = Bytes(*sound());
        editor->Generation().MutatePreset(editor->Generation().State().mutationAmount);
        EXPECT_NE(Bytes(*sound()), before) << i;
        EXPECT_NE(envelope->attackTime.GetValue(), 123.0f) << i;
    }
}

// With presets and parameter changes both allowed and a preset stored, each mutation takes
// one of the two ways at even odds.
TEST_F(PresetMutation, BothWaysAreTakenAtEvenOdds) {
    editor->Generation().UpdateMutationOptions();
    for (MutationChoice* choice : editor->Generation().State().mutationChoices)
        choice->enabled = choice->processor == envelope;
    ChoiceOf(envelope)->allowPresetSelection = true;
    int presets = 0;
    constexpr int kRuns = 300;
    for (int i = 0; i < kRuns; ++i) {
        envelope->attackTime.SetValue(10.0f);
        editor->Generation().MutatePreset(1.0f);
        if (envelope->attackTime.GetValue() == 123.0f) ++presets;
    }
    EXPECT_GT(presets, kRuns * 2 / 5);
    EXPECT_LT(presets, kRuns * 3 / 5);
}

// Presets only, for types that have none: nothing changes; amounts outside 1% to 100% act
// as their nearest end.
TEST_F(PresetMutation, PresetsOnlyWithoutPresetsChangesNothing) {
    modules.DeleteProcessorPreset("ADSR Envelope", "Slow");
    editor->Generation().UpdateMutationOptions();
    for (MutationChoice* choice : editor->Generation().State().mutationChoices) {
        choice->allowPresetSelection = true;
        choice->allowParameterChanges = false;
    }
    const std::string before = Bytes(*sound());
    for (float amount : {0.1f, 1.0f, 40.0f, -3.0f}) editor->Generation().MutatePreset(amount);
    EXPECT_EQ(Bytes(*sound()), before);
}

// Choices follow their processors: a processor that stays keeps the user's, one that goes
// loses them, and a new processor gets the defaults, even one made where a freed one was.
TEST_F(PresetMutation, ANewProcessorGetsDefaultsEvenAtAFreedOnesAddress) {
    editor->Generation().UpdateMutationOptions();
    MutationChoice* kept = ChoiceOf(envelope);
    kept->allowPresetSelection = true;
    ChoiceOf(detune)->enabled = false;
    ChoiceOf(detune)->allowPresetSelection = true;
    editor->Generation().UpdateMutationOptions();
    EXPECT_EQ(ChoiceOf(envelope), kept);
    EXPECT_TRUE(kept->allowPresetSelection);
    EXPECT_FALSE(ChoiceOf(detune)->enabled);

    // The Detune freed and another one made in its storage, then put in its place; the
    // module boxes, which show its parameters, go first as a removal in the workspace has
    // them go.
    editor->ClearWorkspace();
    sound()->RemoveProcessor(detune);
    editor->Generation().UpdateMutationOptions();
    EXPECT_EQ(editor->Generation().State().mutationChoices.CountItems(), 2);
    EXPECT_EQ(ChoiceOf(detune), nullptr);
    ChoiceOf(envelope)->enabled = false;
    editor->Generation().UpdateMutationOptions();
    // Back, at the very address its choice had.
    Detune* storage = detune;
    storage->~Detune();
    Detune* again = new (storage) Detune();
    ASSERT_TRUE(sound()->InsertProcessorBetween(again, waveforms, envelope));
    // A choice made while it was away is gone; so is the old one's, at the same address.
    editor->Generation().UpdateMutationOptions();
    MutationChoice* fresh = ChoiceOf(again);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->enabled);
    EXPECT_FALSE(fresh->allowPresetSelection);
    EXPECT_GT(fresh->parameters.CountItems(), 0);

    // A generated sound replaces every processor: all choices start again, and a mutation
    // that follows at once reaches none of the freed ones.
    editor->GenerateRandomPreset();
    editor->Generation().MutatePreset(0.5f);
    for (MutationChoice* choice : editor->Generation().State().mutationChoices) {
        EXPECT_TRUE(choice->enabled);
        EXPECT_FALSE(choice->allowPresetSelection);
    }
}

// The panel's mutation, and the options list: one block per processor with presets; the processor's
// box enables its two boxes and, with parameter changes allowed, its parameters' boxes.
TEST_F(PresetMutation, TheOptionsListEnablesByTheChoices) {
    editor->OpenPresetGenerationPanel(editor->Status().Parts().generate);
    // The panel's button mutates by the amount shown beside it.
    const std::string before = Bytes(*sound());
    Press(Labelled<UIButton>(TopLayer(), "Mutate Preset By"));
    EXPECT_NE(Bytes(*sound()), before);
    Press(Labelled<UIButton>(TopLayer(), "Mutation Options..."));
    ASSERT_EQ(window().CountLayers(), 2);
    UIElement* list = TopLayer();
    EXPECT_TRUE(LayersShow("Mutation Options"));
    for (const char* label : {"Waveforms", "Detune", "ADSR Envelope"})
        EXPECT_NE(Labelled<UICheckBox>(list, label), nullptr) << label;
    ASSERT_TRUE(window().Draw());
    EXPECT_TRUE(SavePicture(*window().Bitmap(), "MutationOptions"));

    MutationChoice* choice = ChoiceOf(detune);
    ASSERT_NE(choice, nullptr);
    ASSERT_GT(choice->parameters.CountItems(), 0);
    // The Detune's block: its box, its two boxes, its parameters' boxes, in list order.
    std::vector<UICheckBox*> boxes = ElementsOfType<UICheckBox>(list);
    auto at = std::find(boxes.begin(), boxes.end(), Labelled<UICheckBox>(list, "Detune"));
    ASSERT_NE(at, boxes.end());
    UICheckBox* enabled = *at;
    UICheckBox* presets = *(at + 1);
    UICheckBox* changes = *(at + 2);
    UICheckBox* first = *(at + 3);
    EXPECT_STREQ(presets->GetLabel(), "Allow Preset Selection");
    EXPECT_STREQ(changes->GetLabel(), "Allow Parameter Changes");
    EXPECT_STREQ(first->GetLabel(), choice->parameters.ItemAt(0)->name.String());

    Press(first);
    EXPECT_FALSE(choice->parameters.ItemAt(0)->selected);
    Press(changes);
    EXPECT_FALSE(choice->allowParameterChanges);
    EXPECT_FALSE(first->IsEnabled());
    Press(enabled);
    EXPECT_FALSE(choice->enabled);
    EXPECT_FALSE(presets->IsEnabled());
    EXPECT_FALSE(changes->IsEnabled());
    ASSERT_TRUE(window().Draw());
    EXPECT_TRUE(SavePicture(*window().Bitmap(), "MutationOptionsDisabled"));
    Press(enabled);
    EXPECT_TRUE(choice->enabled);
    EXPECT_FALSE(first->IsEnabled()) << "parameter changes are still off";
    Press(presets);
    EXPECT_TRUE(choice->allowPresetSelection);
}
