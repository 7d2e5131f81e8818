#pragma once
// GenerationPanel: preset generation and mutation, and the "Preset Generation/Mutation"
// panel that the status line's dice opens with its options layers. It reaches the sound
// being edited, its record and the pages that show it through the editing context.

#include <cstdint>

#include "editor/main/EditorScreen.h"
#include "editor/main/PresetGeneration.h"

class EditingContext;
class PartialProcessor;
class UIButton;
class UIElement;

class GenerationPanel : public EditorScreen {
public:
    GenerationPanel(EditorContext& editor, EditingContext& editing)
        : EditorScreen(editor), editing_(editing) {}

    // The panel below the opener, which goes off when the panel closes.
    void Open(UIButton* opener);
    // A new sound in place of every channel's: a random layout of the allowed ones filled
    // with random allowed modules, each given a module preset or random parameters, at a
    // preset volume that brings a test chord to a fixed peak. A choice with nothing to
    // choose from shows why and changes nothing.
    void GenerateRandomPreset();
    // The "Generation Options" content: the layout menu and the module list.
    UIElement* PrepareGenerationOptions();
    UIElement* PrepareProcessorGenerationOptions();
    // The stored option words brought up to the default table.
    void UpdateGenerationOptions();
    // A new processor's set-up by its option word: a random module preset of its type or
    // random parameters.
    void ApplyGenerationOptions(PartialProcessor* processor, uint32_t word);
    // The mutation choices made to follow the current sound: kept for processors still in
    // it, defaults for new ones.
    void UpdateMutationOptions();
    // Every enabled processor of the current sound given a random module preset or
    // parameters moved by amount (0.01 to 1), as its choices allow.
    void MutatePreset(float amount);
    // The "Mutation Options" content.
    UIElement* PrepareMutationOptions();
    PresetGenerationState& State() { return state_; }

private:
    EditingContext& editing_;
    PresetGenerationState state_;
};
