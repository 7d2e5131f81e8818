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
#include "ui/core/input/UIMenuShower.h"
#include "ui/widgets/UIMenuPanel.h"

class UIPopUp;

class UIMenuTracker : public UIShownMenu {
public:
    // Opens the menu with its top-left corner at the point, moved inside the area.
    UIMenuTracker(UIPopUp* menu, PPoint where, PRect area);

    void PointerMoved(PPoint p) override;
    void Pressed(PPoint p) override;
    void Released(PPoint p) override;
    void Key(UIMenuKey key) override;
    // Ends the menu without a choice (the shower lost its window, the owner closed).
    void Dismiss() override { Finish(0); }

    bool IsDone() const override { return done_; }
    // The chosen id; 0 for none.
    int32_t Result() const { return result_; }

    int CountLevels() const override { return static_cast<int>(levels_.size()); }
    UIMenuPanel* Level(int index) const { return levels_[static_cast<size_t>(index)].get(); }
    PRect LevelFrame(int level) const override { return Level(level)->Frame(); }
    void DrawLevel(int level, PBufferWindow* bitmap) override { Level(level)->Draw(bitmap); }
    uint32_t Generation() const override { return generation_; }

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
