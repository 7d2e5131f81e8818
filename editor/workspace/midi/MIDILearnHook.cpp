// MIDI learning for a parameter's row: while the learning layer is open, the row's hook on
// the sound manager's MIDI input counts what arrives (LearnState decides), a waiting job
// closes the layer once a source is recognised, and the layer's close handler takes the
// hook off and adds the learned assignment, or lets the job go when the user gave up.
//
// Whatever ends first (a recognised source, the user closing the layer, the window closing
// or the row going) the hook comes off before the row can go, and the job is released:
// the learn state is shared with the job, and the job reaches the window only through its
// watcher and the layer only by its id.

#include <memory>

#include "editor/context/AsyncJob.h"
#include "editor/context/MIDILearnListener.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "engine/control/MIDIParameter.h"
#include "engine/sound/SoundManager.h"
#include "ui/core/window/UILayerStack.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"

namespace {

constexpr int32_t kAsyncPriority = 10;
// A MIDI source's assignment names no automation.
constexpr uint32_t kNoController = static_cast<uint32_t>(-1);
// What the layer asks of the user while the hook listens.
constexpr const char* kLearnPrompt = "Move a physical MIDI controller...";

// Waits for the learning's end, then closes the layer unless it is closed already.
void WaitAndCloseLayer(const std::shared_ptr<LearnState>& state,
                       const UIWindowWatcher& windowWatcher, layer_id layer) {
    state->Wait();
    windowWatcher.Visit([layer](UIWindowBase* window) {
        if (!window->LockWindow()) return;
        if (window->HasLayer(layer)) window->CloseLayer(layer, true, true);
        window->UnlockWindow();
    });
}

}  // namespace

int32_t UIMIDIParameter::LearnHook(void* row, uint32_t message) {
    return static_cast<UIMIDIParameter*>(row)->learnState_->Hear(message);
}

bool UIMIDIParameter::StopLearning() {
    if (learnManager_ == nullptr) return false;
    // Under the manager's hook lock: a dispatch that runs the hook ends first, and none
    // starts it afterwards.
    learnManager_->RemoveMIDIInputHook(&UIMIDIParameter::LearnHook, this);
    learnManager_ = nullptr;
    return true;
}

void UIMIDIParameter::StartLearning(UIElement* container, UIButton* assignButton,
                                    UIButton* learnButton) {
    UIWindowBase* window = container != nullptr ? container->Window() : nullptr;
    SoundManager* manager = parameter_->GetSoundManager();
    if (window == nullptr || manager == nullptr || learnButton == nullptr || IsLearning()) return;

    layer_id layer = 0;
    {
        // The layer is the learn button's: closing the pop-up closes it too.
        const UILayerOpener opener(learnButton);
        layer = window->OpenStandardModalLayer(learnButton->Frame(), UI_SIDE_BELOW,
                                               UIString::UIStringPlain(kLearnPrompt, true), nullptr,
                                               UIWindowBase::kModalNoButtons, 0, nullptr, true,
                                               false, false, false, -1, -1, nullptr, nullptr);
    }
    if (layer == 0) return;

    // A fresh state each time: a job of an earlier learning that has not run yet takes no
    // count meant for this one.
    auto state = std::make_shared<LearnState>();
    const UIElementWatcher rowWatcher(this);
    const UIElementWatcher containerWatcher(container);
    const UIElementWatcher assignWatcher(assignButton);
    window->SetLayerCloseHandler(
        layer, [window, state, rowWatcher, containerWatcher, assignWatcher](layer_id) {
            // The thread that closes the layer holds the window lock or takes it here, so the
            // row and the pop-up are whole or gone for good while the handler looks at them.
            const bool locked = window->LockWindow();
            auto* row = static_cast<UIMIDIParameter*>(rowWatcher.Get());
            if (row != nullptr) row->StopLearning();
            if (state->done.load()) {
                // Learned for a row that is still in the window: its assignment.
                if (row != nullptr && window->ContainsElement(row)) {
                    row->parameter_->AddController(static_cast<uint8_t>(state->result.load()),
                                                   kNoController);
                    auto* assign = static_cast<UIButton*>(assignWatcher.Get());
                    UIElement* content = containerWatcher.Get();
                    if (assign != nullptr && window->ContainsElement(assign)) assign->SetState(1);
                    if (content != nullptr && window->ContainsElement(content))
                        row->RebuildAssignmentsLater(content, assign);
                }
            } else {
                // The user gave up: the waiting job ends.
                state->Release();
            }
            if (locked) window->UnlockWindow();
        });

    learnState_ = state;
    learnManager_ = manager;
    manager->AddMIDIInputHook(&UIMIDIParameter::LearnHook, this);

    const UIWindowWatcher windowWatcher(window);
    if (!StartAsyncJob(
            [state, windowWatcher, layer] { WaitAndCloseLayer(state, windowWatcher, layer); },
            kAsyncPriority)) {
        // Nothing would close the layer on a recognised source: learning ends here.
        window->CloseLayer(layer, true, true);
    }
}
