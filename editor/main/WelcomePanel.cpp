#include "editor/main/WelcomePanel.h"

#include <algorithm>

#include "base/pixels/ColorBlend.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/window/UILayerStack.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIRoundedBackground.h"
#include "ui/widgets/UIString.h"

namespace {

constexpr const char* kTitle = "Welcome to [f:Xolonium]Vorl[/f]!";
constexpr const char* kIntroduction =
    "[f:Xolonium]Vorl[/f] is a modular additive synthesizer.\n"
    "It renders tens of thousands of partials per processor core, and every partial\n"
    "can be shaped on its own: amplitude, frequency and phase.\n"
    "Modules connect into a graph; their parameters are functions of frequency\n"
    "and of time, drawn as curves and envelopes.\n"
    "\n"
    "[i]Click anywhere to close this window and start to discover "
    "[f:Xolonium]Vorl[/f]...[/i]";
constexpr uint32_t kTextColour = 0xffffffff;

UIString* Text(const char* text, float size) {
    PFont* font = PFontEngine::Instance()->GetFont("Roboto", 0, size);
    auto* string = new UIString(text, font, kTextColour, true);
    // The label keeps its own reference.
    if (font != nullptr) PFontEngine::Instance()->ReleaseFont(font);
    return string;
}

// The panel, not yet opened; the caller owns it until a layer takes it.
UIElement* BuildWelcomePanel() {
    auto* panel = new UIRoundedBackground(BlendColor(0xff0074ff, 0x40000000), 0);
    panel->cornerRadius = 24;
    panel->edgeColour = 0xff888888;
    panel->edgeStyle = 1;
    panel->edgeWidth = 3;
    panel->SetGroupType(UI_VERTICAL);
    panel->SetMargins(20, 20, 20, 20);
    panel->AddChild(Text(kTitle, 32));
    panel->AddChild(UIElement::UIElementLimits(0, 1, UI_UNBOUNDED, 16, 16, 0, 0));
    panel->AddChild(Text(kIntroduction, 16));
    return panel;
}

}  // namespace

void WelcomePanel::Greet() {
    pending_.store(true);
    OpenWhenClear();
}

void WelcomePanel::OpenWhenClear() {
    UIWindowBase* window = Window();
    if (!pending_.load() || window == nullptr || !window->LockWindow()) return;
    // The start-up messages (an audio output that did not open, say) are panels of their
    // own in the middle of the window, where the welcome panel goes: it would cover them,
    // half see-through, as they would cover it. It waits until they have faded out.
    if (window->CountLayers() != 0 || !pending_.exchange(false)) {
        window->UnlockWindow();
        return;
    }
    UIElement* panel = BuildWelcomePanel();
    panel->ComputeLimits();
    const PRect bounds = window->Root() != nullptr ? window->Root()->Frame() : PRect();
    const float width = bounds.Width() > 0 ? bounds.Width() : window->InitialFrame().Width();
    const float height = bounds.Height() > 0 ? bounds.Height() : window->InitialFrame().Height();
    const PPoint where(std::max(0.0f, (width - panel->PrefW()) / 2),
                       std::max(0.0f, (height - panel->PrefH()) / 2));
    // "Click anywhere": only a modal layer sees the presses outside it, which close it and
    // go no further.
    const layer_id id = window->AddLayer(
        panel, where, 0.9f,
        LAYER_MODAL | LAYER_CLOSE_ON_PRESS_INSIDE | LAYER_CLOSE_ON_PRESS_OUTSIDE, 0, true, 0, 0);
    if (id == 0) {
        delete panel;
    } else {
        // Closing it is where the workspace shows its hints; the bubble waits a moment,
        // not on a window thread.
        window->SetLayerCloseHandler(id, [this](layer_id) {
            editor_.StartEditorJob([this](EditorContext&) { closed_(); }, 10);
        });
    }
    window->UnlockWindow();
}
