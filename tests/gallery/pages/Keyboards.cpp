// The piano keyboard as its owners make it: the quick preview's (C0 to C9, one note, C4
// chosen), the sound preview's (C1 to C7, a chord), and disabled.

#include <cstdint>

#include "tests/gallery/GalleryPage.h"
#include "ui/controls/selectors/UIKeyboard.h"
#include "ui/core/text/PFontEngine.h"

namespace {

// Two lines high, with the Cs named.
UIKeyboard* Keyboard(int32_t lowest, int32_t highest, int32_t mode) {
    auto* k = new UIKeyboard(lowest, highest, 2 * PFontEngine::Instance()->LineHeight(), mode);
    k->ShowNoteNames();
    return k;
}

void BuildKeyboardsPage(UIElement* root) {
    GalleryCaption(root, "quick preview note", 16, 20);
    UIKeyboard* preview = Keyboard(12, 120, UIKeyboard::kSingle);
    preview->SetKeyMark(60, true);
    GalleryPlace(root, preview, 16, 44);

    GalleryCaption(root, "sound preview chord", 16, 150);
    UIKeyboard* chord = Keyboard(24, 108, UIKeyboard::kToggle);
    uint8_t notes[128] = {};
    notes[48] = notes[52] = notes[55] = notes[58] = 1;
    chord->SetSelection(notes);
    GalleryPlace(root, chord, 16, 174);

    GalleryCaption(root, "disabled", 16, 280);
    UIKeyboard* disabled = Keyboard(24, 108, UIKeyboard::kToggle);
    disabled->SetSelection(notes);
    disabled->SetEnabled(false);
    GalleryPlace(root, disabled, 16, 304);
}

const GalleryPageRegistration kKeyboards("keyboards", 95, BuildKeyboardsPage);

}  // namespace
