/*
 * Folds an assignment's source and controller id into a single key, and turns such keys back into
 * names and menu entries. The key space is split at kKeyBase: smaller keys are MIDI sources, the
 * rest are virtual controller ids shifted up by it. Menu values are these same keys, so a chosen
 * value can be split again the same way. Only the listing of virtual controllers takes the
 * roster's mutex here.
 */
#include "editor/main/ControllerMenu.h"

#include <mutex>
#include <utility>
#include <vector>

#include "engine/control/MIDIControllerInfo.h"
#include "engine/control/MIDIControllerNames.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/control/MIDIParameterRoster.h"
#include "engine/control/VirtualControllerInstance.h"
#include "engine/control/VirtualControllerRoster.h"
#include "ui/controls/selectors/UIUniversalMenu.h"

namespace {

constexpr uint32_t kKeyBase = MIDIParameterRoster::kVirtualControllerKeyBase;
// The sources before the controllers, in menu order.
constexpr unsigned short kPseudoSources[] = {kSourcePitchBend,         kSourceNoteNumber,
                                             kSourceNoteOnVelocity,    kSourceNoteOffVelocity,
                                             kSourceChannelAftertouch, kSourceKeyPressure};

}  // namespace

// The controller id counts only for automation: with a base of 256, id 3 gives key 259, while any
// other source is its own key.
uint32_t ControllerKeyOf(const MIDIControllerInfo& assignment) {
    return assignment.source == kSourceAutomation ? assignment.controllerId + kKeyBase
                                                  : assignment.source;
}

PString ControllerKeyName(uint32_t key, VirtualControllerRoster* roster) {
    if (key >= kKeyBase)
        return roster != nullptr ? roster->GetControllerName(key - kKeyBase)
                                 : PString(GetMIDIControllerName(kSourceAutomation));
    const char* name = GetMIDIControllerName(static_cast<int32_t>(key));
    // The table's mark of a controller the menus leave out is no part of its name.
    return PString(name[0] == '#' ? name + 1 : name);
}

void AddControllerMenuEntries(UIUniversalMenu<unsigned short>& menu,
                              VirtualControllerRoster* roster) {
    if (roster != nullptr) {
        std::vector<uint32_t> ids;
        {
            std::lock_guard<std::mutex> hold(roster->Mutex());
            // The limit keeps the later 16-bit cast exact: id 65279 gives 65535 and is listed,
            // while 65280 would wrap to 0.
            for (const VirtualControllerInstance* instance : roster->instances)
                if (instance->id + kKeyBase <= kMaxMenuControllerKey) ids.push_back(instance->id);
        }
        // Named outside the roster's mutex, which the name lookup takes itself.
        for (uint32_t id : ids)
            menu.AddItem(static_cast<unsigned short>(id + kKeyBase),
                         roster->GetControllerName(id).String());
        if (!ids.empty()) menu.AddItem(0, "--");
    }
    for (unsigned short source : kPseudoSources)
        menu.AddItem(source, GetMIDIControllerName(source));
    menu.AddItem(0, "--");
    // The table index is the controller number, so skipping a marked name leaves the values of the
    // later entries unchanged.
    for (int32_t n = 0; n < 128; ++n) {
        const char* name = MIDIControllerNameTable[n];
        if (name[0] != '#') menu.AddItem(static_cast<unsigned short>(n), name);
    }
}

UIUniversalMenu<unsigned short>* CreateControllerMenu(VirtualControllerRoster* roster,
                                                      uint32_t key) {
    auto* menu = new UIUniversalMenu<unsigned short>(kUniversalMenuStandard);
    AddControllerMenuEntries(*menu, roster);
    // A key too wide for the menu falls back to 0, since a bare cast would show an unrelated
    // entry: 0x10005 would become 5.
    menu->SetValue(static_cast<unsigned short>(key <= kMaxMenuControllerKey ? key : 0));
    return menu;
}
