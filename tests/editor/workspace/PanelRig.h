#pragma once
// A module of one type playing in a sound, its generated panel in a headless window, and
// the panel's controls in table order. The sound can render on its own thread while the
// test edits (RenderingSoundRig), or render offline so that a test measures its level.

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "editor/workspace/ModulePanels.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/model/ProcessorTypes.h"
#include "tests/editor/curves/RenderingSoundRig.h"
#include "tests/editor/workspace/HeldLevel.h"
#include "tests/engine/SoundRig.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UILabelGroup.h"

// The registered types a panel can be made for.
inline std::vector<int32_t> RegisteredTypes() {
    std::vector<int32_t> ids;
    for (int32_t id = 1; id <= kHighestProcessorType; ++id)
        if (PartialProcessor::CanCreateType(id)) ids.push_back(id);
    return ids;
}

struct PanelRig {
    // A source heads its own queue; any other module follows a waveform source. An
    // envelope ends the queue, so that notes sound and end as in a real sound.
    explicit PanelRig(int32_t type) {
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
        panel = CreateModulePanel(module, nullptr);
    }

    PanelRig(const PanelRig&) = delete;
    PanelRig& operator=(const PanelRig&) = delete;
    // A panel no window took is the rig's.
    ~PanelRig() {
        rendering.reset();
        if (panel->Parent() == nullptr) delete panel;
    }

    // The generated controls in the order the panel placed them: a labelled row stands
    // for the control it labels.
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

    void StartRendering() { rendering = std::make_unique<RenderingSoundRig>(sound); }
    void StopRendering() { rendering.reset(); }

    // The level of a note held from the first call on, offline (HeldLevel.h).
    float HeldLevel() { return ::HeldLevel(sound, time_); }

    SoundRig sound;
    PartialProcessor* module = nullptr;
    UIPartialProcessor* panel = nullptr;  // the window's once placed, else the rig's
    std::unique_ptr<RenderingSoundRig> rendering;

private:
    uint64_t time_ = 0;
};
