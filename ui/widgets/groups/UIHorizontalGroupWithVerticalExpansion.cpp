/*
 * Flows the children into lines in two matching walks. ComputeLimits measures them and wraps them
 * against a width to find the height, and LayoutChildren wraps them again to move and size them.
 * Limits have to be computed first, because layout places children at the preferred sizes found
 * there. Both walks drop the skipped children before pairing, so a hidden child shifts which
 * neighbours form a pair.
 */
#include "ui/widgets/groups/UIHorizontalGroupWithVerticalExpansion.h"

#include <algorithm>
#include <vector>

UIHorizontalGroupWithVerticalExpansion::UIHorizontalGroupWithVerticalExpansion(float preferredWidth,
                                                                               int32_t options)
    : UIElement(PRect(0, 0, 1, 1), nullptr, 0, 1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0),
      preferredWidth_(preferredWidth),
      options_(options) {
    SetGroupType(kGroupType);
}

bool UIHorizontalGroupWithVerticalExpansion::Skipped(const UIElement* child) const {
    return (child->Flags() & UI_EXCLUDE_FROM_LAYOUT_WHEN_HIDDEN) != 0 &&
           child->IsHiddenWithin(this);
}

bool UIHorizontalGroupWithVerticalExpansion::LayoutChildren(float, float h) {
    float left = 0, top = 0, right = 0, bottom = 0;
    GetMargins(&left, &top, &right, &bottom);
    const float room = std::max(h - top - bottom, 0.0f);
    const PRect f = Frame();
    const bool pairs = (options_ & kKeepPairs) != 0;
    std::vector<UIElement*> kids;
    for (UIElement* c : Children())
        if (!Skipped(c)) kids.push_back(c);
    float x = left, y = top, line = 0;
    for (size_t i = 0; i < kids.size(); ++i) {
        UIElement* p = kids[i];
        bool wrap;
        if (!pairs) {
            // x counts from the group's left edge while f.right is a screen-side coordinate of the
            // frame, hence the added f.left.
            wrap = x + f.left + p->Frame().Width() > f.right;
        } else if (i % 2 == 0) {
            // The first of a pair tests the room for both; a last child without a partner adds 0.
            const float next = i + 1 < kids.size() ? kids[i + 1]->Frame().Width() : 0;
            wrap = Spacing() + x + f.left + p->Frame().Width() + next > f.right;
        } else {
            wrap = false;
        }
        // The first child of a line never wraps.
        if (wrap && x > left) {
            y += Spacing() + line;
            if (y >= room) return true;
            line = 0;
            x = left;
        }
        // A child group that reports a change ends the pass at once. The children after it keep
        // their old places until the caller lays out again.
        if (p->GroupType() != UI_NOT_GROUP && p->LayoutChildren(p->PrefW(), p->PrefH()))
            return true;
        p->MoveTo(PPoint(f.left + x, f.top + y), true);
        p->ResizeTo(p->PrefW(), p->PrefH(), true);
        x += p->Frame().Width() + Spacing();
        line = std::max(line, p->Frame().Height());
    }
    // True when height is left over. Without margins, a height of 100 with lines ending at 80
    // gives true, and lines ending at 100 give false.
    return room > y + line;
}

void UIHorizontalGroupWithVerticalExpansion::ComputeLimits() {
    const bool first = PrefW() < 0;
    float left = 0, top = 0, right = 0, bottom = 0;
    GetMargins(&left, &top, &right, &bottom);
    const float width = Frame().Width() < 10 ? preferredWidth_ : Frame().Width();
    // Measured from the group's edge like x, which starts at the left margin: width 200 with
    // margins of 10 gives 180 + 10 = 190.
    const float rightLimit = std::max(width - left - right, 0.0f) + left;
    // A child's preferred size: from its limits (a group) or its own measure.
    auto measure = [first](UIElement* c) {
        // Groups are computed anew on each call, a plain child only the first time or while it has
        // no positive preferred width.
        if (c->GroupType() != UI_NOT_GROUP)
            c->ComputeLimits();
        else if (first || !(c->PrefW() > 0))
            c->ComputeOwnSize();
    };
    std::vector<UIElement*> kids;
    for (UIElement* c : Children())
        if (!Skipped(c)) kids.push_back(c);
    const bool pairs = (options_ & kKeepPairs) != 0;
    float x = left, y = top, line = 0;
    for (size_t i = 0; i < kids.size(); ++i) {
        UIElement* c = kids[i];
        measure(c);
        if (!pairs || i + 1 >= kids.size()) {
            // With limit 130, spacing 5 and three children 60 wide, the second ends at 125 and
            // stays, while the third would end at 190 and wraps. The x > left test keeps an
            // oversized child from leaving an empty line above it.
            if (rightLimit < x + c->PrefW() && x > left) {
                x = left;
                y += Spacing() + line;
                line = 0;
            }
            line = std::max(line, c->PrefH());
            x += Spacing() + c->PrefW();
            continue;
        }
        // Steps past the partner, so the loop advances by whole pairs.
        UIElement* second = kids[++i];
        float w2 = second->Frame().Width(), h2 = second->Frame().Height();
        // Later computations do not measure the partner again but take the size its frame has now.
        if (first) {
            measure(second);
            w2 = second->PrefW();
            h2 = second->PrefH();
        }
        if (rightLimit < Spacing() + x + c->PrefW() + w2 && x > left) {
            x = left;
            y += Spacing() + line;
            line = 0;
        }
        line = std::max({line, c->PrefH(), h2});
        x += Spacing() + w2 + Spacing() + c->PrefW();
    }
    const float height = y + line;
    // Minimum and maximum height are the same, so the group is exactly as high as its lines.
    SetCurrentLimits(MinW(), MaxW(), height, height);
    SetPreferredSize(first ? preferredWidth_ : Frame().Width(), height);
    ApplyLayoutRules();
}
