// The button lists page: button lists with and without "+" buttons (an entry current, a
// "+" armed), element hiders open and closed over the element they control, and the menu
// with text entry showing a listed value (entry hidden) and another value (entry shown).
#include "base/chunks/FourCC.h"
#include "base/containers/TArray.h"
#include "base/messaging/PMessage.h"
#include "tests/gallery/GalleryPage.h"
#include "ui/controls/UIMenuWithTextEntry.h"
#include "ui/controls/sliders/UISliderControl.h"
#include "ui/core/element/UIElement.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/fields/UIButtonList2.h"
#include "ui/widgets/fields/UIElementHider.h"

namespace {

constexpr float kMargin = 16;
constexpr uint32_t kNoteColour = 0xff909090;

void Heading(UIElement* root, const char* text, float y) {
    GalleryPlace(root, UIString::UIStringPlain(text, true), kMargin, y);
}

// A note above a sample; returns the y below it.
float Note(UIElement* root, const char* text, float x, float y) {
    UIElement* note = GalleryPlace(root, new UIString(text, nullptr, kNoteColour, true), x, y);
    return y + note->Frame().Height() + 2;
}

const char* kChords[] = {"C", "Dm", "Em", "F", "G7", "Am", "Bdim"};

// A list of the chords, width wide: placed once to learn its width, then measured again
// at that width as a second layout pass would.
UIButtonList2* ChordList(UIElement* root, bool insertButtons, int count, float x, float y,
                         float width) {
    auto* list = new UIButtonList2(insertButtons, false, false, false, 56, 22, nullptr, nullptr, 4);
    for (int i = 0; i < count; ++i) list->AppendEntry(kChords[i], nullptr, i, false);
    GalleryPlace(root, list, x, y, width);
    list->ComputeLimits();
    list->Relayout(width, list->PrefH());
    return list;
}

// What a press on the button would deliver to the list.
void Deliver(UIButtonList2* list, uint32_t what, UIButton* button) {
    PMessage message(what);
    message.AddPointer("button", button);
    message.AddBool("mousedown", true);
    UIButtonList2::HandleButtonMessage(list, &message);
    list->PlaceButtons();
}

void ButtonLists(UIElement* root) {
    Heading(root, "Button lists", kMargin);
    float y = Note(root, "without \"+\", Dm current", kMargin, 48);
    UIButtonList2* plain = ChordList(root, false, 7, kMargin, y, 300);
    Deliver(plain, FourCC("Butt"), plain->Entry(1)->button);

    y = Note(root, "with \"+\", nothing current", 350, 48);
    ChordList(root, true, 4, 350, y, 300);

    y = Note(root, "with \"+\", armed before Em", 680, 48);
    UIButtonList2* armed = ChordList(root, true, 5, 680, y, 320);
    armed->Entry(2)->insertButton->SetState(1);
    Deliver(armed, FourCC("Insr"), armed->Entry(2)->insertButton);
}

// A hider with its caption, and under it the slider it controls.
void Hider(UIElement* root, const char* note, bool open, float x) {
    float y = Note(root, note, x, 220);
    auto* slider =
        new UISliderControl(200, "Attack", "%.0f ms", 0, 500, nullptr, nullptr, nullptr, 0);
    slider->SetValue(120, 3);
    auto* hider = new UIElementHider(slider, true, nullptr, nullptr);
    GalleryPlace(root, hider, x, y + 2);
    GalleryPlace(root, UIString::UIStringPlain("Envelope", false), x + hider->Frame().Width() + 6,
                 y);
    GalleryPlace(root, slider, x, y + 24);
    if (!open) hider->SetShown(false);
}

void MenuEntries(UIElement* root) {
    Heading(root, "Menu with text entry", 300);
    const char* rates[] = {"44100", "48000", "96000"};
    auto menu = [&](const char* value) {
        TArray<const char*> choices;
        for (const char* rate : rates) choices.AddItem(rate);
        return UIMenuWithTextEntry::UIMenuWithTextEntryFromCStrings(choices, value, "48000", "");
    };
    float y = Note(root, "a listed value: the entry hidden", kMargin, 332);
    GalleryPlace(root, menu("48000"), kMargin, y);
    y = Note(root, "another value under \"Other...\": the entry shown", 350, 332);
    GalleryPlace(root, menu("22050"), 350, y);
}

GalleryPageRegistration registration("button-lists", 135, [](UIElement* root) {
    ButtonLists(root);
    Heading(root, "Element hiders", 190);
    Hider(root, "open", true, kMargin);
    Hider(root, "closed", false, 350);
    MenuEntries(root);
});

}  // namespace
