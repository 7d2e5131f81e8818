#pragma once
// A module of one type playing in a sound, its generated panel in a headless window, and
// the panel's controls in table order. The sound can render on its own thread while the
// test edits (RenderingSoundRig), or render offline so that a test measures its level.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "editor/workspace/ModulePanels.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "editor/workspace/midi/UIMIDISlider.h"
#include "engine/control/MIDIParameter.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/model/ProcessorTypes.h"
#include "tests/editor/curves/RenderingSoundRig.h"
#include "tests/editor/workspace/HeldLevel.h"
#include "tests/engine/SoundRig.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UILabelGroup.h"

// The registered types a panel can be made for.
inline std::vector<int32_t> RegisteredTypes() {
    std::vector<int32_t> ids;
    for (int32_t id = 1; id <= kHighestProcessorType; ++id)
        if (PartialProcessor::CanCreateType(id)) ids.push_back(id);
    return ids;
}

// What a user does to a MIDI slider shown in a headless window: a press at a position
// along it (0 its left end, 1 its right end) whose drag then follows the path (positions
// along, with the modifiers held at each step), a wheel turn, and a typed value (a
// double-click, the text, then Enter or Escape).
struct SliderStep {
    float position;
    int modifiers = 0;
};

// The pointer at a position along the slider, as the slider maps it.
inline PPoint SliderPoint(const UIMIDISlider& slider, float position) {
    const PRect f = slider.Frame();
    return PPoint(f.left + 1 + position * (f.Width() - 2), f.top + f.Height() / 2);
}

inline void PressSlider(UIMIDISlider& slider, float position, int buttons = 1, int clicks = 1,
                        int modifiers = 0, std::deque<SliderStep> path = {}) {
    auto* window = static_cast<HeadlessWindow*>(slider.Window());
    ASSERT_NE(window, nullptr) << "the slider is shown";
    window->SetSleepFunction([window, &slider, &path](int64_t) {
        if (path.empty()) {
            window->SetButtons(0);
            return;
        }
        window->SetPointer(SliderPoint(slider, path.front().position));
        window->SetModifiers(path.front().modifiers);
        path.pop_front();
    });
    const PPoint start = SliderPoint(slider, position);
    window->SetPointer(start);
    window->SetButtons(path.empty() ? 0 : buttons);
    window->SetModifiers(modifiers);
    ASSERT_TRUE(window->LockWindow());
    slider.MouseDown(start, buttons, clicks, modifiers);
    window->UnlockWindow();
    window->SetModifiers(0);
    window->SetSleepFunction({});
}

inline void TurnSlider(UIMIDISlider& slider, float delta, int modifiers = 0) {
    ASSERT_NE(slider.Window(), nullptr) << "the slider is shown";
    ASSERT_TRUE(slider.Window()->LockWindow());
    slider.MouseWheel(slider.Frame().Center(), delta, modifiers);
    slider.Window()->UnlockWindow();
}

inline void TypeInSlider(UIMIDISlider& slider, const char* text, bool accept = true) {
    PressSlider(slider, 0.5f, 1, 2);
    auto* window = static_cast<HeadlessWindow*>(slider.Window());
    ASSERT_TRUE(window->IsTextEditing());
    // The entry starts with the whole value selected: typing replaces it.
    window->TypeText(text);
    window->EndTextEditing(accept);
}

struct PanelRig {
    // A source heads its own queue; any other module follows a waveform source. An
    // envelope ends the queue, so that notes sound and end as in a real sound. Generated:
    // the panel generated from the module's table even where the type has a panel of its
    // own (for the tests of the generated controls).
    explicit PanelRig(int32_t type, bool generated = false) {
        module = PartialProcessor::CreateByType(type);
        auto* queue = new ProcessorQueue();
        if (module->processorClass != kProcessorSource)
            queue->InsertProcessor(new SimpleWaveforms(), nullptr);
        queue->InsertProcessor(module, nullptr);
        if ((module->flags & kProcessorIsEnvelope) == 0) {
            auto* envelope = new ADSREnvelopeProcessor();
            // Held at full level, so that a level measured later differs only by the panel.
            envelope->attackTime.SetValue(1.0f);
            envelope->sustainLevel.SetValue(1.0f);
            queue->InsertProcessor(envelope, nullptr);
        }
        sound.sound->AddQueue(queue);
        if (generated) {
            panel = new UIPartialProcessor(module, nullptr);
            panel->AddGeneratedControls();
        } else {
            panel = CreateModulePanel(module, nullptr);
        }
    }

    PanelRig(const PanelRig&) = delete;
    PanelRig& operator=(const PanelRig&) = delete;
    // A panel no window took is the rig's.
    // A panel a window took goes from it here: its rows leave the sound's roster before
    // the sound goes.
    ~PanelRig() {
        rendering.reset();
        UIElement* parent = panel->Parent();
        UIWindowBase* window = panel->Window();
        if (window != nullptr && !window->LockWindow()) window = nullptr;
        if (parent != nullptr)
            parent->RemoveChild(panel, false);  // and deletes it
        else
            delete panel;
        if (window != nullptr) window->UnlockWindow();
    }

    // The generated controls in the order the panel placed them: a labelled row stands
    // for the control it labels; a parameter's row is the row.
    std::vector<UIElement*> Controls() const {
        std::vector<UIElement*> controls;
        // The Adder and the Splitter are an icon without a body.
        if (panel->body == nullptr) return controls;
        for (UIElement* child : panel->body->Children()) {
            auto* row = dynamic_cast<UILabelGroup*>(child);
            controls.push_back(row != nullptr && !row->Children().empty() ? row->Children()[0]
                                                                          : child);
        }
        return controls;
    }

    // The row of the parameter of that name, wherever the panel placed it (a panel of its
    // own groups its rows); null when the panel shows none.
    UIMIDIParameter* Row(const char* name) const {
        return panel->body != nullptr ? FindRow(panel->body, name) : nullptr;
    }
    static UIMIDIParameter* FindRow(UIElement* element, const char* name) {
        for (UIElement* child : element->Children()) {
            auto* row = dynamic_cast<UIMIDIParameter*>(child);
            if (row != nullptr && row->Parameter().name == name) return row;
            if (row == nullptr)
                if (UIMIDIParameter* found = FindRow(child, name)) return found;
        }
        return nullptr;
    }
    UIMIDISlider* Slider(const char* name) const {
        UIMIDIParameter* row = Row(name);
        return row != nullptr ? row->Slider() : nullptr;
    }

    // What a user does to the slider of a parameter found by its name (SliderHand below).
    void Press(const char* name, float position, int buttons = 1, int clicks = 1,
               int modifiers = 0) {
        ASSERT_NE(Slider(name), nullptr) << name;
        PressSlider(*Slider(name), position, buttons, clicks, modifiers);
    }
    void Drag(const char* name, float from, std::deque<SliderStep> path, int modifiers = 0) {
        ASSERT_NE(Slider(name), nullptr) << name;
        PressSlider(*Slider(name), from, 1, 1, modifiers, std::move(path));
    }
    void Turn(const char* name, float delta, int modifiers = 0) {
        ASSERT_NE(Slider(name), nullptr) << name;
        TurnSlider(*Slider(name), delta, modifiers);
    }
    void Type(const char* name, const char* text, bool accept = true) {
        ASSERT_NE(Slider(name), nullptr) << name;
        TypeInSlider(*Slider(name), text, accept);
    }

    // What a module preset does: the module's own data read into a new module of its type
    // that takes its place in the sound (the old one is freed), and the panel shown on it,
    // all under the window lock as the preset load holds it. False when nothing changed.
    // between runs after the old module is freed and before the panel hears of the new one
    // (a busy machine's delay).
    bool LoadPreset(const std::function<void()>& between = {}) {
        PBuffer state;
        module->FlattenSpecific(state);
        UIWindowLockGuard guard(panel->Window(), true);
        panel->ProcessorLeaving();
        PartialProcessor* replacement = sound.sound->LoadProcessorSpecific(module, state);
        if (replacement == nullptr) {
            panel->UpdateFromProcessor();
            return false;
        }
        if (between) between();
        module = replacement;
        panel->ProcessorReplaced(replacement);
        return true;
    }

    void StartRendering() { rendering = std::make_unique<RenderingSoundRig>(sound); }
    void StopRendering() { rendering.reset(); }

    // The level of a note held from the first call on, offline (HeldLevel.h).
    float HeldLevel() { return ::HeldLevel(sound, time_); }
    // The level and the crossings of the same note (HeldLevel.h).
    HeldSoundMeasure HeldSound() { return ::HeldSound(sound, time_); }
    // The same for the note struck anew in a fresh voice, for what applies only when a
    // note is pressed (an octave offset, random phases).
    HeldSoundMeasure RestruckSound() {
        if (time_ == 0) return HeldSound();
        sound.sound->StopAllVoices();
        sound.Strike(60, 100);
        sound.sound->NoteOn(time_, 60, 1.0f, 0);
        return HeldSound();
    }
    // The same note let go and struck again (HeldLevel.h).
    void StrikeAgain() { ::StrikeAgain(sound, time_); }

    SoundRig sound;
    PartialProcessor* module = nullptr;
    UIPartialProcessor* panel = nullptr;  // the rig's, shown in a window or not
    std::unique_ptr<RenderingSoundRig> rendering;

private:
    uint64_t time_ = 0;
};
