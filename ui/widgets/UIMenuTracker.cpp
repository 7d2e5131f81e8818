/*
 * Turns pointer and key input into changes on a stack of open menu panels, and in the end into one
 * result. The constructor opens the first level, which stays open; each further level shows the
 * sub-menu of an entry one level below. Pointer input goes to the deepest level under the point,
 * keys to the deepest open level. Opening, closing and highlight changes raise the generation
 * counter, and once the menu is done, pointer and key input is ignored.
 */
#include "ui/widgets/UIMenuTracker.h"

#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"

namespace {

// Places the measured panel at the point, moved inside the area where it can.
void PlaceInside(UIMenuPanel* panel, PPoint at, PPoint size, PRect area) {
    const PRect frame = PRect(at.x, at.y, at.x + size.x, at.y + size.y).MoveInside(area);
    panel->PlaceAt(frame.LeftTop(), size);
}

}  // namespace

UIMenuTracker::UIMenuTracker(UIPopUp* menu, PPoint where, PRect area) : area_(area) {
    auto panel = std::make_unique<UIMenuPanel>(menu);
    PlaceInside(panel.get(), where, panel->Measure(), area);
    levels_.push_back(std::move(panel));
}

// Searches from the deepest level because a sub-menu overlaps its parent and must win where both
// contain the point.
int UIMenuTracker::LevelAt(PPoint p) const {
    for (int i = CountLevels() - 1; i >= 0; --i)
        if (Level(i)->Frame().Contains(p)) return i;
    return -1;
}

// Destroys the panels above the level, so pointers to them must not be used afterwards. The
// counter stays put when there was nothing to close.
void UIMenuTracker::CloseAbove(int level) {
    if (CountLevels() > level + 1) {
        levels_.resize(static_cast<size_t>(level + 1));
        ++generation_;
    }
}

void UIMenuTracker::SetHighlight(int level, int row) {
    UIMenuPanel* panel = Level(level);
    if (panel->Highlight() == row) return;
    panel->SetHighlight(row);
    ++generation_;
}

void UIMenuTracker::OpenSubmenu(int level, int row) {
    UIMenuItem* item = Level(level)->Menu()->ItemAt(row);
    if (item == nullptr || item->Submenu() == nullptr || !Level(level)->IsSelectable(row)) return;
    // The sub-menu is already open: keeping its panel preserves the highlight and deeper levels
    // while the pointer moves along the parent row.
    if (CountLevels() > level + 1 && Level(level + 1)->Menu() == item->Submenu()) return;
    CloseAbove(level);
    const PRect parent = Level(level)->Frame();
    const PRect rowFrame = Level(level)->RowFrame(row);
    auto panel = std::make_unique<UIMenuPanel>(item->Submenu());
    const PPoint size = panel->Measure();
    // To the right of the parent; to its left when the right side has no room.
    PPoint at(parent.right - 2, rowFrame.top - 1);
    // With a parent from 200 to 300, a width of 150 and an area from 0 to 400, the right side
    // would end at 448, so the panel goes to 52 and overlaps the parent by 2. If neither side has
    // room it stays on the right and PlaceInside shifts it.
    if (at.x + size.x > area_.right && parent.left - size.x + 2 >= area_.left)
        at.x = parent.left - size.x + 2;
    PlaceInside(panel.get(), at, size, area_);
    levels_.push_back(std::move(panel));
    ++generation_;
}

void UIMenuTracker::PointerMoved(PPoint p) {
    if (done_) return;
    const int level = LevelAt(p);
    if (level < 0) {
        // Off every panel: only the deepest level forgets its highlight, so that an open
        // sub-menu stays while the pointer travels towards it.
        SetHighlight(CountLevels() - 1, -1);
        return;
    }
    const int row = Level(level)->RowAt(p);
    const bool selectable = row >= 0 && Level(level)->IsSelectable(row);
    SetHighlight(level, selectable ? row : -1);
    // Over a separator, disabled entry or border, the open sub-menu stays; just the highlight of
    // this level goes.
    if (!selectable) return;
    UIMenuItem* item = Level(level)->Menu()->ItemAt(row);
    if (item->Submenu() != nullptr)
        OpenSubmenu(level, row);
    else
        CloseAbove(level);
}

// A press inside a panel does nothing yet, as the choice is made on release.
void UIMenuTracker::Pressed(PPoint p) {
    if (done_) return;
    if (LevelAt(p) < 0) Finish(0);
}

void UIMenuTracker::Released(PPoint p) {
    if (done_) return;
    const int level = LevelAt(p);
    if (level < 0) return;
    const int row = Level(level)->RowAt(p);
    if (row >= 0) Activate(level, row);
}

void UIMenuTracker::Activate(int level, int row) {
    UIPopUp* menu = Level(level)->Menu();
    if (!Level(level)->IsSelectable(row)) return;
    UIMenuItem* item = menu->ItemAt(row);
    if (item->Submenu() != nullptr) {
        OpenSubmenu(level, row);
        return;
    }
    Finish(item->Id());
}

void UIMenuTracker::MoveHighlight(int step) {
    const int level = CountLevels() - 1;
    UIMenuPanel* panel = Level(level);
    const int count = panel->Menu()->CountItems();
    if (count == 0) return;
    int row = panel->Highlight();
    // Starts just outside the rows, so that the first step down lands on row 0 and the first step
    // up on the last row.
    if (row < 0) row = step > 0 ? -1 : count;
    for (int tries = 0; tries < count; ++tries) {
        // Adding count before the second remainder keeps the row from going negative: from row 0
        // of 5, a step of -1 gives 4. After count tries without a selectable row, the highlight
        // stays as it was.
        row = ((row + step) % count + count) % count;
        if (panel->IsSelectable(row)) {
            SetHighlight(level, row);
            return;
        }
    }
}

void UIMenuTracker::Key(UIMenuKey key) {
    if (done_) return;
    const int level = CountLevels() - 1;
    UIMenuPanel* panel = Level(level);
    const int row = panel->Highlight();
    switch (key) {
        case UIMenuKey::kUp:
            MoveHighlight(-1);
            break;
        case UIMenuKey::kDown:
            MoveHighlight(1);
            break;
        case UIMenuKey::kRight:
            if (row >= 0 && panel->Menu()->ItemAt(row)->Submenu() != nullptr) {
                OpenSubmenu(level, row);
                // A disabled entry opens nothing, hence the check. Once a level has opened it is
                // the deepest, so this highlights its first selectable row.
                if (CountLevels() > level + 1) MoveHighlight(1);
            }
            break;
        case UIMenuKey::kLeft:
            if (level > 0) CloseAbove(level - 1);
            break;
        case UIMenuKey::kEnter:
            if (row < 0) break;
            Activate(level, row);
            // True only when Activate opened a sub-menu; a chosen entry ends the menu and leaves
            // the levels as they are.
            if (CountLevels() > level + 1) MoveHighlight(1);
            break;
        case UIMenuKey::kEscape:
            if (level > 0)
                CloseAbove(level - 1);
            else
                Finish(0);
            break;
    }
}

// The panels stay in place, so levels can still be drawn after the end.
void UIMenuTracker::Finish(int32_t id) {
    done_ = true;
    result_ = id;
    ++generation_;
}
