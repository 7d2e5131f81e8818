#pragma once
// ControllersPage: the Controllers page, every controller and automation assignment of the
// sound being edited in one list, grouped by module ("controller_list_sort_by" 0) or by
// controller (1), with a slider per parameter. The list keeps no state of its own: it is
// built afresh from the engine's assignments.

#include <cstdint>
#include <memory>

#include "base/containers/TList.h"
#include "editor/main/EditorScreen.h"

class MIDIParameter;
class UIElement;
class UIList;
class UIUniversalController;
class UIURLString;
struct MIDICCAndParameter;
struct MIDIControllerInfo;

// What one rebuild shares between its rows (ControllersPage.cpp).
struct ControllerRows;

class ControllersPage : public EditorScreen {
public:
    explicit ControllersPage(EditorContext& editor) : EditorScreen(editor) {}

    // Builds the page into its element once, then fills the list.
    void Setup(UIElement* page);
    // Empties and refills the list, under the window lock.
    void Update();
    // Empties the list (before the sound it shows goes).
    void Clear();
    // Null before Setup.
    UIList* List() const { return list_; }
    UIUniversalController* Grouping() const { return grouping_; }

    // The steps of a rebuild. The module view, and one item of the controller view.
    void AddControllerParameterRows(const TList<MIDIParameter*>& parameters, ControllerRows& rows);
    void AddControllerCCRow(const MIDICCAndParameter& item, ControllerRows& rows);
    // The module view's row of one assignment: enable, remove, transfer function, source.
    void AddControllerRow(UIElement* container, MIDIParameter& parameter,
                          const MIDIControllerInfo& assignment);
    void RemoveControllerAssignment(MIDIParameter& parameter, uint32_t key);
    // The controller view header's pop-up (ControllerReplace.cpp).
    void OpenReplaceControllerMenu(UIURLString* header, std::shared_ptr<uint16_t> key);

private:
    UIList* list_ = nullptr;
    UIUniversalController* grouping_ = nullptr;
};
