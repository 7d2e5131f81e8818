/*
 * Turns the tab stops into cells and fits one child into each. Layout carries x from the first
 * stop along the children, ending each cell at the next stop, or at the group's width once the
 * stops run out. The limits take their width from the last stop and the child that stands there,
 * and their height from the sums over the children. Both passes only read the stops.
 */
#include "ui/widgets/groups/UITabulatorGroup.h"

#include <algorithm>
#include <cmath>

UITabulatorGroup::UITabulatorGroup()
    : UIElement(PRect(0, 0, 1, 1), nullptr, 0, 1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0) {
    SetGroupType(kGroupType);
}

bool UITabulatorGroup::LayoutChildren(float, float h) {
    float left = 0, top = 0, right = 0, bottom = 0;
    GetMargins(&left, &top, &right, &bottom);
    const float room = std::max(h - bottom - top, 0.0f);
    // Done ahead of the early return below, so the marks are cleared even in a group without
    // stops.
    if ((Flags() & UI_CHECK_CHILDREN_FOR_EXCLUDING_FROM_LAYOUT) != 0)
        for (UIElement* c : Children())
            c->SetFlags(c->Flags() & ~static_cast<uint32_t>(UI_TEMPORARILY_EXCLUDED_FROM_LAYOUT));
    // Without stops there are no cells.
    if (GroupType() != kGroupType || stops_.empty()) return false;
    const PRect f = Frame();
    auto x = static_cast<float>(stops_[0]);
    for (size_t i = 1; i <= Children().size(); ++i) {
        UIElement* c = Children()[i - 1];
        // x stays where it is, so the next child's cell also covers the skipped one's.
        if ((c->Flags() & UI_EXCLUDE_FROM_LAYOUT_WHEN_HIDDEN) != 0 && c->IsHiddenWithin(this))
            continue;
        // With stops 0, 100 and 220, spacing 10 and a width of 400, the cells are 0 to 90, 100 to
        // 210 and 220 to 400.
        const float end = i < stops_.size() ? static_cast<float>(stops_[i]) - Spacing() : f.Width();
        const float cell = end - x;
        const float ch = c->Weight() == UI_NO_RESIZE
                             ? c->PrefH()
                             : std::max(c->MinH(), std::min(c->MaxH(), room));
        // Ortho() shares out the spare height: with room 100 and a child 40 high, 0 puts it at the
        // top, 0.5 moves it down 30 and 1 moves it down 60.
        const float y = std::floor((room - ch) * c->Ortho() + f.top) + top;
        const PRect r(std::floor(f.left + x), y, std::floor(f.left + x + cell), std::floor(y + ch));
        // The frame has to be in place before the nested layout, because a child group may
        // position its own children from Frame(), as UISelectorGroup does.
        c->SetFrame(r);
        if (c->GroupType() != UI_NOT_GROUP && c->LayoutChildren(cell, ch)) return true;
        c->ResizeTo(cell, ch, false);
        c->MoveTo(PPoint(r.left, r.top), false);
        x += cell + Spacing();
    }
    return false;
}

void UITabulatorGroup::ComputeLimits() {
    ChildSums sums;
    AggregateChildLimits(PrefW() < 0, sums);
    float left = 0, top = 0, right = 0, bottom = 0;
    GetMargins(&left, &top, &right, &bottom);
    const float down = top + bottom;
    const float minH = sums.largestMinH + down;
    // The smallest maximum may lie below the largest minimum, so it is raised to minH.
    const float maxH = (Flags() & UI_MAXIMUM_HEIGHT_IS_MINIMUM_OF_MAXHS) != 0
                           ? std::max(sums.smallestMaxH + down, minH)
                           : sums.largestMaxH + down;
    const float last = stops_.empty() ? 0 : static_cast<float>(stops_.back());
    float minW = last, maxW = UI_UNBOUNDED, prefW = last + 200;
    // With three stops, the last at 220, and a third child preferring 80, prefW is 300; spacing 10
    // between three children makes it 320 below. With fewer children than stops the defaults above
    // remain.
    if (!stops_.empty() && Children().size() >= stops_.size()) {
        const UIElement* atLast = Children()[stops_.size() - 1];
        maxW = last + atLast->MaxW();
        prefW = last + atLast->PrefW();
    }
    const int laidOut = CountLayoutChildren();
    if (laidOut > 1) {
        const float spacing = static_cast<float>(laidOut - 1) * Spacing();
        minW += spacing;
        maxW += spacing;
        prefW += spacing;
    }
    SetCurrentLimits(minW, maxW, minH, maxH);
    SetPreferredSize(prefW, sums.largestPrefH + down);
    ApplyLayoutRules();
}
