/*
 * Packs a flat run of items into rows and keeps the nested containers in step with the available
 * width. A layout gathers the items out of the present containers, packs them again and compares
 * the items per row with rowCounts_. Equal counts only give the existing tree its new size; other
 * counts go through Rebuild, which makes new containers, moves the items over and deletes the old
 * ones. Limits come from the top container once there is one, while the first computation takes
 * its preferred size from a trial packing at the configured width.
 */
#include "ui/widgets/groups/UIAutoGroup.h"

#include <algorithm>
#include <cstring>

#include "ui/widgets/UIBackground.h"

namespace {

// Matches by name alone, so padding spacers, which carry the same name, count as containers too.
// An element without a name is an item.
bool IsContainer(const UIElement* e) {
    return e->Name() != nullptr && std::strcmp(e->Name(), UIAutoGroup::kContainerName) == 0;
}

// What an item takes in a row: its preferred size when it does not resize, else its minimum.
float PackWidth(const UIElement* item) {
    return item->Weight() == UI_NO_RESIZE ? item->PrefW() : item->MinW();
}
float PackHeight(const UIElement* item) {
    return item->Weight() == UI_NO_RESIZE ? item->PrefH() : item->MinH();
}

}  // namespace

UIAutoGroup::UIAutoGroup(float configuredWidth, int32_t options)
    : UIElement(PRect(0, 0, 1, 1), nullptr,
                UI_ALLOW_H_RESIZE | UI_ALLOW_V_RESIZE | UI_ADJUST_MINIMUM_WIDTH |
                    UI_ADJUST_MINIMUM_HEIGHT,
                1, UI_UNBOUNDED, 1, 1024, 0, 0),
      configuredWidth_(configuredWidth),
      options_(options) {
    SetGroupType(kGroupType);
}

UIElement* UIAutoGroup::TopContainer() const {
    UIElement* first = ChildAt(0);
    return first != nullptr && IsContainer(first) ? first : nullptr;
}

// A container is listed after everything inside it, so inner ones come before outer ones. The tree
// is only read here; unlinking waits for Rebuild, when both lists are complete.
void UIAutoGroup::CollectItems(UIElement* container, std::vector<UIElement*>& items,
                               std::vector<UIElement*>& containers) {
    for (UIElement* child : container->Children()) {
        if (IsContainer(child)) {
            CollectItems(child, items, containers);
            containers.push_back(child);
        } else {
            items.push_back(child);
        }
    }
}

void UIAutoGroup::CollectOwn(std::vector<UIElement*>& items, std::vector<UIElement*>& containers) {
    CollectItems(this, items, containers);
}

// Greedy packing: with width 100, spacing 5 and item widths 40, 40 and 30, the second item fits (5
// + 40 + 40 = 85) and the third does not (5 + 85 + 30 = 120), so counts become {2, 1}.
void UIAutoGroup::BuildRows(const std::vector<UIElement*>& items, float width,
                            std::vector<int32_t>& counts, float& totalHeight) const {
    // Starting with one row of zero means that even a group without items gets a row, and so a top
    // container.
    counts.assign(1, 0);
    float rowHeight = 0, rowWidth = 0, finished = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const float w = PackWidth(items[i]), h = PackHeight(items[i]);
        // The first item is placed without a width test, so an item wider than the group does not
        // leave an empty row before it.
        if (i == 0) {
            counts.back() = 1;
            rowHeight = h;
            rowWidth = w;
        } else if (Spacing() + rowWidth + w <= width) {
            ++counts.back();
            rowHeight = std::max(rowHeight, h);
            rowWidth += Spacing() + w;
        } else {
            finished += rowHeight;
            counts.push_back(1);
            rowHeight = h;
            rowWidth = w;
        }
    }
    // The loop adds a row's height only when the next row starts, so the last row is still missing
    // from the sum.
    totalHeight = finished + rowHeight;
}

bool UIAutoGroup::LayoutChildren(float w, float h) {
    std::vector<UIElement*> items, containers;
    CollectOwn(items, containers);
    std::vector<int32_t> counts;
    float total = 0;
    BuildRows(items, w, counts, total);
    const PRect f = Frame();
    UIElement* top = TopContainer();
    // For the same items in the same order, equal counts mean the same rows, so the tree can stay.
    // Before the first layout rowCounts_ is empty and cannot match, as BuildRows gives at least
    // one entry.
    if (top != nullptr && counts == rowCounts_) {
        top->SetFrame(PRect(f.left, f.top, f.left + w, f.top + h));
        top->ComputeLimits();
        top->LayoutChildren(w, h);
        return false;
    }
    Rebuild(items, containers, std::move(counts), w, h);
    // True tells the caller that the structure changed during this pass.
    return true;
}

void UIAutoGroup::Rebuild(const std::vector<UIElement*>& items, std::vector<UIElement*>& containers,
                          std::vector<int32_t> counts, float w, float h) {
    // All links are cut before anything new is built, so the items have no parent when they enter
    // their new rows and the old containers are empty when deleted at the end. The items vector is
    // what still holds the items in between.
    UnlinkAllChildren();
    for (UIElement* container : containers) container->UnlinkAllChildren();
    rowCounts_ = std::move(counts);

    UIElement* column = nullptr;
    // Counts of {3} make the row itself the top container; {3, 2} put two rows into a column.
    if (rowCounts_.size() > 1) column = UIElementGroup(UI_VERTICAL, kContainerName, 0, 0);
    UIElement* top = column;
    size_t next = 0;
    UIElement* rowAbove = nullptr;
    for (size_t r = 0; r < rowCounts_.size(); ++r) {
        UIElement* row = UIElementGroup(UI_HORIZONTAL, kContainerName, 0, 0);
        row->SetSpacing(Spacing());
        for (int32_t i = 0; i < rowCounts_[r] && next < items.size(); ++i)
            row->AddChild(items[next++]);
        const bool last = r + 1 == rowCounts_.size();
        if (last && (options_ & kPadLastRow) != 0 && rowAbove != nullptr && next > 0) {
            // Spacers the size of the last item line it up with the columns above. They
            // paint nothing (colour 0 blended), so what lies behind the group shows.
            const UIElement* model = items[next - 1];
            // With counts {4, 2} the last row gets two spacers. The row above is never padded
            // itself, so its child count is its item count.
            while (row->CountChildren() < rowAbove->CountChildren()) {
                auto* spacer = new UIBackground(0, 1);
                // The container name keeps CollectItems from returning the spacer as an item and
                // lets the next rebuild delete it.
                spacer->SetName(kContainerName);
                spacer->SetLimits(model->MinW(), model->MaxW(), model->MinH(), model->MaxH(),
                                  model->Weight(), model->Ortho());
                spacer->SetPreferredSize(model->PrefW(), model->PrefH());
                row->AddChild(spacer);
            }
        }
        if (column != nullptr)
            column->AddChildSimple(row, -1);
        else
            top = row;
        rowAbove = row;
    }
    AddChildSimple(top, -1);
    const PRect f = Frame();
    top->SetFrame(PRect(f.left, f.top, f.left + w, f.top + h));
    top->ComputeLimits();
    top->LayoutChildren(w, h);
    // Their children were taken out above; spacers of the old structure go with them.
    for (UIElement* container : containers) delete container;
}

void UIAutoGroup::ComputeLimits() {
    ChildSums sums;
    // A negative preferred width stands for "not computed yet"; SetPreferredSize below ends that
    // state.
    const bool first = PrefW() < 0;
    AggregateChildLimits(first, sums);
    UIElement* top = TopContainer();
    if (first) {
        std::vector<UIElement*> items, containers;
        CollectOwn(items, containers);
        std::vector<int32_t> counts;
        float total = 0;
        BuildRows(items, configuredWidth_, counts, total);
        SetPreferredSize(configuredWidth_, total);
    } else if (top != nullptr) {
        top->ComputeLimits();
        // The constructor's frame is 1 wide; the test keeps that placeholder from becoming the
        // preferred size before a real layout.
        if (Frame().Width() > 1) SetPreferredSize(Frame().Width(), Frame().Height());
    }
    if (top != nullptr) {
        const bool ownWidth = (options_ & kKeepOwnWidthLimits) != 0;
        SetCurrentLimits(ownWidth ? MinW() : top->MinW(), ownWidth ? MaxW() : top->MaxW(),
                         top->MinH(), top->MaxH());
        // Raised last, so that the preferred size does not fall below what the rows need at least.
        SetPreferredSize(std::max(PrefW(), top->MinW()), std::max(PrefH(), top->MinH()));
    }
    ApplyLayoutRules();
}
