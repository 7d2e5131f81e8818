#pragma once
// The controller keys of the Controllers page: one number per source an assignment can
// follow (a MIDI source below 256, a virtual controller 256 + its id), their names and the
// menu that offers them. The menu is 16 bits wide: virtual controllers whose key would not
// fit are left out of it (ids come one by one from 1, so none reaches that in practice).

#include <cstdint>

#include "base/strings/PString.h"

class VirtualControllerRoster;
struct MIDIControllerInfo;
template <typename T>
class UIUniversalMenu;

// Above this no key fits the menu's value.
inline constexpr uint32_t kMaxMenuControllerKey = 0xFFFF;

uint32_t ControllerKeyOf(const MIDIControllerInfo& assignment);
// The header text of a key: the source's name, or the virtual controller's (roster may be
// null: "Automation").
PString ControllerKeyName(uint32_t key, VirtualControllerRoster* roster);
// Appends, in order: the roster's virtual controllers, a separator after them, the six
// note and channel sources, a separator and the named MIDI controllers.
void AddControllerMenuEntries(UIUniversalMenu<unsigned short>& menu,
                              VirtualControllerRoster* roster);
// A new menu (the editors' standard flags) with those entries, showing the key.
UIUniversalMenu<unsigned short>* CreateControllerMenu(VirtualControllerRoster* roster,
                                                      uint32_t key);
