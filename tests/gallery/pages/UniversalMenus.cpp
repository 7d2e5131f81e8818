// The universal menu: the byte instance as a MIDI source menu with arrows, its arrows lit
// up and down, disabled, a value without item and an empty menu ("<Invalid>"), the
// menu-field look without arrows, the word instance as a controller menu, a short current
// label in the width of the longest, and a menu narrower than its label.

#include <utility>
#include <vector>

#include "tests/gallery/GalleryPage.h"
#include "ui/controls/selectors/UIUniversalMenu.h"

namespace {

using SourceMenu = UIUniversalMenu<unsigned char>;
using ControllerMenu = UIUniversalMenu<unsigned short>;

SourceMenu* Sources(uint32_t flags, unsigned char value) {
    auto* menu = new SourceMenu(flags);
    const std::pair<unsigned char, const char*> items[] = {
        {128, "Pitch Bend"},
        {129, "Note Number"},
        {130, "Note On Velocity"},
        {131, "Note Off Velocity"},
        {132, "Channel Aftertouch"},
        {133, "Key Pressure"},
        {0, "--"},
        {0, "--Controllers"},
        {1, "CC 1 Modulation Wheel"},
        {7, "CC 7 Volume"},
        {64, "CC 64 Sustain"},
    };
    for (const auto& [v, label] : items) menu->AddItem(v, label);
    menu->SetValue(value);
    return menu;
}

void BuildUniversalMenusPage(UIElement* root) {
    std::vector<std::pair<const char*, UIElement*>> rows;
    rows.emplace_back("source menu (flags 13)", Sources(kUniversalMenuStandard, 130));
    SourceMenu* up = Sources(kUniversalMenuStandard, 131);
    up->SetSpinHalf(1);
    rows.emplace_back("upper arrow lit", up);
    SourceMenu* down = Sources(kUniversalMenuStandard, 129);
    down->SetSpinHalf(2);
    rows.emplace_back("lower arrow lit", down);
    SourceMenu* off = Sources(kUniversalMenuStandard, 128);
    off->SetEnabled(false);
    rows.emplace_back("disabled", off);
    rows.emplace_back("value without item", Sources(kUniversalMenuStandard, 99));
    auto* empty = new SourceMenu(kUniversalMenuStandard);
    empty->SetValue(0);
    rows.emplace_back("empty menu", empty);
    rows.emplace_back("menu-field look", Sources(kUniversalMenuClickOpens, 7));
    rows.emplace_back("short label, longest width", Sources(kUniversalMenuStandard, 64));

    auto* controllers = new ControllerMenu(kUniversalMenuStandard | kUniversalMenuReversed);
    controllers->AddItem(0, "(none)")->AddItem(0, "--");
    controllers->AddItem(300, "Macro 1")->AddItem(301, "Macro 2")->AddItem(302, "LFO 1");
    controllers->SetValue(301);
    rows.emplace_back("word instance, reversed", controllers);

    float y = 16;
    for (const auto& [caption, menu] : rows) {
        GalleryCaption(root, caption, 16, y + 4);
        GalleryPlace(root, menu, 240, y);
        y += 40;
    }
    GalleryCaption(root, "110 wide, narrower than its label", 16, y + 4);
    SourceMenu* narrow = Sources(kUniversalMenuStandard, 132);
    narrow->SetFixedWidth(110);
    GalleryPlace(root, narrow, 240, y);
}

const GalleryPageRegistration kUniversalMenus("universal-menus", 141, BuildUniversalMenusPage);

}  // namespace
