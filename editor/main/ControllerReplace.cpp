// The Controllers page's replace pop-up: a click on a controller's header offers another
// controller for every assignment that follows it, chosen from the controller menu or
// learned from the controller the user moves.
//
// Learning: a MIDILearnListener hooks the engine's MIDI input while the "Move a physical
// MIDI controller..." layer is open; a job waits on the listener's semaphore and closes the
// layer once a source is learned. Closing the layer, whoever does it, takes the hook off
// first (no count comes after that), then either applies the learned source or, when the
// user gave up, releases the semaphore so that the job ends. The listener is shared by the
// job and the layer's handler and goes with the last of them, so neither order of their
// endings touches a listener that is gone.

#include <cstdint>
#include <memory>

#include "editor/context/AsyncJob.h"
#include "editor/context/MIDILearnListener.h"
#include "editor/main/ControllerMenu.h"
#include "editor/main/ControllersPage.h"
#include "engine/control/MIDIParameterRoster.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/sound/SoundManager.h"
#include "ui/controls/UIURLString.h"
#include "ui/controls/selectors/UIUniversalMenu.h"
#include "ui/core/window/UILayerStack.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"

namespace {

constexpr int32_t kAsyncPriority = 10;
constexpr const char* kLearnPrompt = "Move a physical MIDI controller...";

// What the pop-up's handlers share: the header they rename, its key, the pop-up's layer.
struct ReplaceScope {
    UIElementWatcher header;
    std::shared_ptr<uint16_t> key;
    layer_id popUp = 0;
    MIDIParameterRoster* parameters = nullptr;
    VirtualControllerRoster* controllers = nullptr;
};

// Every assignment with the header's key follows the new one; the header names it. On a
// window thread under the window lock.
void Replace(ReplaceScope& scope, uint16_t key) {
    scope.parameters->ReassignController(*scope.key, key);
    if (key >= MIDIParameterRoster::kVirtualControllerKeyBase && scope.controllers != nullptr)
        // The controller is no longer one parameter's own.
        scope.controllers->ShareController(key - MIDIParameterRoster::kVirtualControllerKeyBase,
                                           nullptr);
    *scope.key = key;
    if (auto* header = static_cast<UIURLString*>(scope.header.Get()))
        header->SetText(ControllerKeyName(key, scope.controllers).String());
}

void CloseIfOpen(UIWindowBase* window, layer_id layer) {
    if (layer != 0 && window->HasLayer(layer)) window->CloseLayer(layer, true, true);
}

void StartLearning(SoundManager* engine, const std::shared_ptr<ReplaceScope>& scope,
                   UIButton* button) {
    UIWindowBase* window = button->Window();
    if (window == nullptr || engine == nullptr) return;
    layer_id layer = 0;
    {
        // The learn button's layer: closing the pop-up closes it too.
        const UILayerOpener opener(button);
        layer = window->OpenStandardModalLayer(button->Frame(), UI_SIDE_BELOW,
                                               UIString::UIStringPlain(kLearnPrompt, true), nullptr,
                                               UIWindowBase::kModalNoButtons, 0, nullptr, true,
                                               false, false, false, -1, -1, nullptr, nullptr);
    }
    if (layer == 0) return;
    auto listener = std::make_shared<MIDILearnListener>(engine);
    window->SetLayerCloseHandler(layer, [window, listener, scope](layer_id) {
        const bool locked = window->LockWindow();
        // Waits for a dispatch that runs the hook: the result is final from here on.
        listener->RemoveHook();
        if (listener->Learned()) {
            Replace(*scope, static_cast<uint16_t>(listener->LearnedSource()));
            CloseIfOpen(window, scope->popUp);
        } else {
            // The user gave up: the waiting job ends.
            listener->state.Release();
        }
        if (locked) window->UnlockWindow();
    });
    const UIWindowWatcher windowWatcher(window);
    if (!StartAsyncJob(
            [listener, windowWatcher, layer] {
                listener->state.Wait();
                windowWatcher.Visit([layer](UIWindowBase* shown) {
                    if (!shown->LockWindow()) return;
                    CloseIfOpen(shown, layer);
                    shown->UnlockWindow();
                });
            },
            kAsyncPriority))
        // Nothing would close the layer on a learned source: learning ends here.
        window->CloseLayer(layer, true, true);
}

}  // namespace

void ControllersPage::OpenReplaceControllerMenu(UIURLString* header,
                                                std::shared_ptr<uint16_t> key) {
    UIWindowBase* window = header != nullptr ? header->Window() : nullptr;
    if (window == nullptr || Engine() == nullptr || Engine()->GetParameterRoster() == nullptr)
        return;
    UIWindowScopedLock lock(window);
    if (!lock.Held()) return;

    auto scope = std::make_shared<ReplaceScope>();
    scope->header.Reset(header);
    scope->key = std::move(key);
    scope->parameters = Engine()->GetParameterRoster();
    scope->controllers = Engine()->GetVirtualControllerRoster();

    UIElement* content = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    content->AddChild(UIString::UIStringPlain("Replace With ", true));
    UIUniversalMenu<unsigned short>* menu = CreateControllerMenu(scope->controllers, *scope->key);
    menu->AddChangeHandler([window, scope](UIUniversalMenu<unsigned short>* chosen) {
        Replace(*scope, chosen->GetValue());
        // Deletes the menu, which its handler list allows.
        CloseIfOpen(window, scope->popUp);
    });
    content->AddChild(menu);
    content->AddChild(UIString::UIStringPlain("or", true));
    SoundManager* engine = Engine();
    UIButton* learn = UIButton::UIButtonWithHandler(
        "MIDI Learn", [engine, scope](UIButton* button) { StartLearning(engine, scope, button); });
    learn->FixSizeToPreferred();
    content->AddChild(learn);

    const UILayerOpener opener(header);
    scope->popUp = window->OpenStandardModalLayer(header->Frame(), UI_SIDE_BELOW, content, nullptr,
                                                  UIWindowBase::kModalNoButtons, 0, nullptr, true,
                                                  false, false, false, -1, -1, nullptr, nullptr);
}
