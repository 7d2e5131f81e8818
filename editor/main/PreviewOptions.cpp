/*
 * Builds a keyboard and a chord or arpeggio choice over two buffers that the caller owns. Each
 * control is first set from its buffer, and its handler then writes changes straight back, so
 * there is no separate apply step. A null buffer leaves its control working but storing nothing.
 */
#include "editor/main/PreviewOptions.h"

#include <cstring>

#include "ui/controls/selectors/UIKeyboard.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/UILabelGroup.h"
#include "ui/widgets/UIString.h"

namespace {

// The keyboard offers notes 24 to 108, 85 keys, while the selection buffer still covers all 128
// notes.
constexpr int32_t kLowestNote = 24;
constexpr int32_t kHighestNote = 108;
constexpr uint32_t kLabelColour = 0xff0000;

}  // namespace

UIElement* CreatePreviewOptions(uint8_t* mode, uint8_t* selection) {
    PFontEngine* fonts = PFontEngine::Instance();
    UIElement* panel = UIElement::UIElementGroup(UI_VERTICAL, "previewoptions", 0, 0);
    panel->SetMargins(10, 10, 10, 10);
    panel->SetSpacing(6);

    PFont* bold = fonts->SystemBoldFont();
    panel->AddChild(new UIString("Sound Preview Options", bold, 0xf10000, true));
    // Gives back the reference SystemBoldFont handed out, after the title has been made with the
    // font.
    if (bold != nullptr) fonts->ReleaseFont(bold);

    auto* keyboard =
        new UIKeyboard(kLowestNote, kHighestNote, 2 * fonts->LineHeight(), UIKeyboard::kToggle);
    keyboard->ShowNoteNames();
    if (selection != nullptr) keyboard->SetSelection(selection);
    keyboard->SetNoteHandler([selection](UIKeyboard* k) {
        // The whole 128-byte selection is copied on each change, so notes switched off are cleared
        // too.
        if (selection != nullptr) std::memcpy(selection, k->Selection(), 128);
    });
    panel->AddChild(keyboard);

    auto* playAs = new UIUniversalController(kChoiceOneOf, kChoiceButtons | kChoiceMenuField);
    playAs->AddItem("Chord", 0)->AddItem("Arpeggio", 1);
    playAs->SetValue(mode != nullptr ? *mode : 0);
    playAs->SetHelpText(
        "Decide how the selected notes will play: simultaneously or with a small delay.");
    playAs->SetActionHandler([mode](UIUniversalControllerT<int32_t>* c, ui_action) {
        if (mode != nullptr) *mode = static_cast<uint8_t>(c->GetValue());
    });
    panel->AddChild(new UILabelGroup("Play as", -1, playAs, 0, nullptr, kLabelColour));
    return panel;
}
