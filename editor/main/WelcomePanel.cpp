#include "editor/main/WelcomePanel.h"

#include "base/pixels/ColorBlend.h"
#include "ui/core/text/PFontEngine.h"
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

}  // namespace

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
