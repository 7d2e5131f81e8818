/*
 * Lists the theme entries that are edited as a choice among fixed shapes, and carries a choice
 * from menu to theme. A code is looked up in one table, and the row found decides the labels and
 * the element name. An item's position is the very number stored, so label order is part of the
 * saved data. Choosing an item sends a message whose handler looks the code up in the same table
 * again before it stores and redraws.
 */
#include "editor/main/ThemeProperties.h"

#include <algorithm>

#include "base/messaging/PMessage.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/window/UIWindowBase.h"

namespace {

constexpr const char* kSelectedRounding = "Specify 'selected' button corner rounding";
constexpr const char* kSelectedEdge = "Specify 'selected' button edge style.";
constexpr const char* kSelectedShading = "Specify 'selected' button shading.";

using M = ThemePropertyMenu;
// The lookup takes the first row with a matching code, so each code may stand here only once. The
// second column fixes how many values the property has: kRadius8, for instance, gives nine items,
// 0 to 8.
const ThemePropertyMenu kMenus[] = {
    {0x39FFFF, M::kRadius16, "Specify corner rounding for inspectors and browsers"},
    {0x3CFFFF, M::kBorder, "Specify modal pop-up edge width."},
    {0x3DFFFF, M::kRadius16, "Specify corner rounding for modal pop-ups"},
    {0x53FFFF, M::kRadius8, kSelectedRounding},
    {0x55FFFF, M::kBorder, kSelectedEdge},
    {0x56FFFF, M::kShading, kSelectedShading},
    {0x5BFFFF, M::kRadius8, kSelectedRounding},
    {0x5DFFFF, M::kBorder, kSelectedEdge},
    {0x5EFFFF, M::kShading, kSelectedShading},
    {0x5FFFFF, M::kSeparator, "Specify line width for separating tracks."},
    {0x84FFFF, M::kWidth,
     "Specify scrollbar width. Touch this only when you know what you are doing."},
    {0x85FFFF, M::kBevel, "Specify scrollbar bevel strength"},
    {0xB3FFFF, M::kRadius8, "Specify button corner rounding"},
    {0xB5FFFF, M::kBorder, "Specify button edge style."},
    {0xB6FFFF, M::kShading, "Specify button shading."},
    {0xC3FFFF, M::kRadius8, kSelectedRounding},
    {0xC5FFFF, M::kBorder, kSelectedEdge},
    {0xC6FFFF, M::kShading, kSelectedShading},
};

// "Light Shading " keeps the blank it has always had: saved themes and help texts name it so.
constexpr const char* kShadings[] = {"No Shading",     "Light Shading ", "Medium Shading",
                                     "Strong Shading", "Glassy Light",   "Glassy Medium",
                                     "Glassy Dark"};

// first, then "1<unit>" .. "<last><unit>".
std::vector<PString> Counted(const char* first, int32_t last, const char* unit) {
    // With a first item, position and number agree: "No Border" is 0 and "4-Pixel Border" is 4.
    // Without one, the labels run one ahead of the positions.
    std::vector<PString> items;
    if (first != nullptr) items.emplace_back(first);
    for (int32_t n = 1; n <= last; ++n) items.push_back(PString::Format("%d%s", n, unit));
    return items;
}

}  // namespace

const ThemePropertyMenu* FindThemePropertyMenu(uint32_t code) {
    for (const ThemePropertyMenu& menu : kMenus)
        if (menu.code == code) return &menu;
    return nullptr;
}

std::vector<PString> ThemePropertyItems(const ThemePropertyMenu& menu) {
    switch (menu.items) {
        case M::kRadius16:
            return Counted("None", 16, "-Pixel Radius");
        case M::kRadius8:
            return Counted("None", 8, "-Pixel Radius");
        case M::kBorder:
            return Counted("No Border", 4, "-Pixel Border");
        case M::kShading:
            return std::vector<PString>(std::begin(kShadings), std::end(kShadings));
        case M::kSeparator:
            // No item for zero here, so a stored 0 reads "1-Pixel Separator" and a stored 2 reads
            // "3-Pixel Separator".
            return Counted(nullptr, 3, "-Pixel Separator");
        case M::kWidth:
            return Counted("None", 20, "-Pixel Width");
        case M::kBevel: {
            // The stored value is the position, not the percentage: "30 %" is stored as 3, and
            // "100 %" as 10.
            std::vector<PString> items{PString("None")};
            for (int32_t percent = 10; percent <= 100; percent += 10)
                items.push_back(PString::Format("%d %%", percent));
            return items;
        }
    }
    return {};
}

// The name follows the kind of menu, so all edge-style menus share one name; it does not tell
// which property a menu belongs to.
const char* ThemePropertyMenuName(const ThemePropertyMenu& menu) {
    if (menu.items == M::kBorder) return "UIPREFEdgestyle";
    if (menu.items == M::kShading) return "UIPREFShadestyle";
    return nullptr;
}

int32_t ThemePropertyTick(uint32_t value, int32_t count) {
    // The stored integer is a signed one that went through the colour table's 32 bits.
    const auto signedValue = static_cast<int32_t>(value);
    // With 9 items a stored 12 ticks 8, and 0xFFFFFFFF, read as -1, ticks 0. The inner max keeps
    // the upper bound at 0 for an empty menu, since clamp needs bounds in order.
    return std::clamp(signedValue, 0, std::max(count - 1, 0));
}

PMessage ThemePropertyMessage(uint32_t code, int32_t value, UIWindowBase* window) {
    PMessage message(kWhatThemeProperty);
    message.AddInt32("token", static_cast<int32_t>(code));
    message.AddInt32("value", value);
    message.AddPointer("window", window);
    return message;
}

bool HandleThemePropertyMessage(const PMessage* message) {
    // False leaves the message to other handlers. From here on every path returns true, even those
    // that store nothing.
    if (message == nullptr || message->what != kWhatThemeProperty) return false;
    int32_t token = 0, value = 0;
    void* window = nullptr;
    if (message->FindInt32("token", &token) != 0 || message->FindInt32("value", &value) != 0)
        return true;
    // Only the properties the panel offers: a message cannot turn a colour into a number.
    if (FindThemePropertyMenu(static_cast<uint32_t>(token)) == nullptr) return true;
    UIColorManager::Instance()->SetColor(static_cast<uint32_t>(token),
                                         static_cast<uint32_t>(value));
    // The window is optional: without one the value is stored all the same, and only the redraw is
    // left out.
    if (message->FindPointer("window", &window) == 0 && window != nullptr)
        static_cast<UIWindowBase*>(window)->RedrawAll();
    return true;
}
