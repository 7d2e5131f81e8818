#pragma once
// UIMenuTracker: the user's way through a shown pop-up menu. It keeps the open levels (the
// menu and the sub-menus opened from it, each a UIMenuPanel placed inside the display
// area) and turns pointer and key input into a choice: an entry's id, or 0 when the menu
// was dismissed (Escape on the top level, a press outside every panel). Separators,
// disabled entries and entries that open sub-menus are never chosen.
// Everything runs on the thread that shows the menu; coordinates are the shower's.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/geometry/PRect.h"
#include "ui/widgets/UIMenuPanel.h"

class UIPopUp;

enum class UIMenuKey { kUp, kDown, kLeft, kRight, kEnter, kEscape };

class UIMenuTracker {
public:
    // Opens the menu with its top-left corner at the point, moved inside the area.
    UIMenuTracker(UIPopUp* menu, PPoint where, PRect area);

    void PointerMoved(PPoint p);
    void Pressed(PPoint p);
    void Released(PPoint p);
    void Key(UIMenuKey key);
    // Ends the menu without a choice (the shower lost its window, the owner closed).
    void Dismiss() { Finish(0); }

    bool IsDone() const { return done_; }
    // The chosen id; 0 for none.
    int32_t Result() const { return result_; }

    int CountLevels() const { return static_cast<int>(levels_.size()); }
    UIMenuPanel* Level(int index) const { return levels_[static_cast<size_t>(index)].get(); }
    // Counts changes of what is shown, so that a shower redraws only after one.
    uint32_t Generation() const { return generation_; }

private:
    int LevelAt(PPoint p) const;
    void OpenSubmenu(int level, int row);
    void CloseAbove(int level);
    void SetHighlight(int level, int row);
    void MoveHighlight(int step);
    void Activate(int level, int row);
    void Finish(int32_t id);

    PRect area_;
    std::vector<std::unique_ptr<UIMenuPanel>> levels_;
    bool done_ = false;
    int32_t result_ = 0;
    uint32_t generation_ = 0;
};
