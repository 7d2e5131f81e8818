// The menu selector in each mode: an item menu, an integer with a named value and a sign,
// a display-name format, a float, note names with both accidentals, key names, Roman
// numerals and a float list; with spin arrows, the upper or lower arrow lit, and disabled.

#include <utility>
#include <vector>

#include "tests/gallery/GalleryPage.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"
#include "ui/widgets/fields/UIMenuSelector.h"

namespace {

UIMenuSelector* Selector(const char* name, const char* displayName, UIPopUp* menu, uint32_t flags) {
    return new UIMenuSelector(name, displayName, menu, flags | UI_MENU_SELECTOR_SPIN_ARROWS,
                              nullptr);
}

void BuildMenuSelectorsPage(UIElement* root) {
    // Each selector is placed once its value is set, so that it is sized for its label.
    std::vector<std::pair<const char*, UIMenuSelector*>> rows;
    auto row = [&](const char* caption, UIMenuSelector* selector) {
        rows.emplace_back(caption, selector);
        return selector;
    };

    auto* menu = new UIPopUp();
    for (const char* label : {"Draft", "Normal", "High", "Best"})
        menu->AddItem(new UIMenuItem(label));
    row("items of a menu", Selector("Q", "Quality", menu, 0))->SelectItem(2);

    UIMenuSelector* octave = row("integer with sign", Selector("Octave", nullptr, nullptr, 0));
    octave->SetIntRange(-3, 3, 1, true);
    octave->SetIntValue(2);

    UIMenuSelector* named = row("integer, named 0", Selector("Delay", nullptr, nullptr, 0));
    named->SetIntRange(0, 16, 1, false);
    named->AddIntEntry("Off", 0);
    named->SetIntValue(0);

    UIMenuSelector* format = row("display-name format", Selector(nullptr, "%d% sat", nullptr,
                                                                 UI_MENU_SELECTOR_DISPLAY_FORMAT));
    format->SetIntRange(0, 100, 5, false);
    format->SetIntValue(50);

    UIMenuSelector* gain = row("float", Selector("Gain", nullptr, nullptr, 0));
    gain->SetFloatRange(-12, 12, 0.5f, "%.1f dB", false);
    gain->SetFloatValue(-4.5f);

    UIMenuSelector* note = row("note names, both", Selector("Note", nullptr, nullptr, 0));
    note->SetNoteNames(0, 127, 0);
    note->SetIntValue(61);

    UIMenuSelector* key = row("key names, flats", Selector("Key", nullptr, nullptr, 0));
    key->AddKeyNames(2);
    key->SetIntValue(10);

    UIMenuSelector* degree = row("Roman numeral pairs", Selector("Degree", nullptr, nullptr, 0));
    degree->AddRomanNumeralPairs(7);
    degree->SetIntValue(-104);

    UIMenuSelector* ratio = row("float list", Selector("Ratio", nullptr, nullptr, 0));
    const std::pair<const char*, float> ratios[] = {
        {"1:2", 0.5f}, {"1:1", 1}, {"3:2", 1.5f}, {"2:1", 2}};
    for (const auto& [label, r] : ratios) ratio->AddFloatListEntry(label, r);
    ratio->SetFloatValue(1.5f);

    UIMenuSelector* up = row("upper arrow lit", Selector("Voices", nullptr, nullptr, 0));
    up->SetIntRange(1, 32, 1, false);
    up->SetIntValue(8);
    up->SetSpinHalf(1);
    UIMenuSelector* down = row("lower arrow lit", Selector("Voices", nullptr, nullptr, 0));
    down->SetIntRange(1, 32, 1, false);
    down->SetIntValue(7);
    down->SetSpinHalf(2);
    UIMenuSelector* off = row("disabled", Selector("Voices", nullptr, nullptr, 0));
    off->SetIntRange(1, 32, 1, false);
    off->SetIntValue(8);
    off->SetEnabled(false);

    float y = 16;
    for (const auto& [caption, selector] : rows) {
        GalleryCaption(root, caption, 16, y + 4);
        GalleryPlace(root, selector, 220, y);
        y += 40;
    }
}

const GalleryPageRegistration kMenuSelectors("menu-selectors", 140, BuildMenuSelectorsPage);

}  // namespace
