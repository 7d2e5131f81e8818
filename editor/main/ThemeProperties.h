#pragma once
// The theme's shape properties that the User Interface panel offers as menus: which colour
// manager entries (token codes ending in 0xFFFF, holding a small integer) get a menu, the
// menu's items in value order and its help. A menu item carries a 'MC!!' message; handling
// it stores the item's position in the property and redraws the window, since every
// element drawn with the property changes with it.

#include <cstdint>
#include <vector>

#include "base/chunks/FourCC.h"
#include "base/strings/PString.h"

class PMessage;
class UIWindowBase;

struct ThemePropertyMenu {
    enum Items : int32_t { kRadius16, kRadius8, kBorder, kShading, kSeparator, kWidth, kBevel };
    uint32_t code;
    Items items;
    const char* help;
};

// Fields "token" (the property's full code), "value" (the item's position) and "window".
constexpr uint32_t kWhatThemeProperty = FourCC("MC!!");

// The menu for an entry's full code; null for every entry the panel shows no menu for.
const ThemePropertyMenu* FindThemePropertyMenu(uint32_t code);
// The menu's item labels, position = value.
std::vector<PString> ThemePropertyItems(const ThemePropertyMenu& menu);
// The element name of the edge-style and shading menus; null for the others.
const char* ThemePropertyMenuName(const ThemePropertyMenu& menu);
// The position of the item a stored value ticks: values outside the items tick the
// nearest end.
int32_t ThemePropertyTick(uint32_t value, int32_t count);
// The code that reads a property's value from the colour manager: its index, 0 below.
constexpr uint32_t ThemePropertyReadCode(uint32_t code) {
    return code & 0xFF0000u;
}

// The message a menu item carries.
PMessage ThemePropertyMessage(uint32_t code, int32_t value, UIWindowBase* window);
// Stores the message's value in its property and redraws its window; true when the message
// was one of these (it is then handled, whatever its fields hold).
bool HandleThemePropertyMessage(const PMessage* message);
