#pragma once
// UIAutoGroup: lays its items out in as many rows as its width needs. Items keep their
// order and each row takes as many as fit; the group builds standard horizontal rows (and
// a vertical group around them when there is more than one) and lets the standard layout
// place the items in them, so items keep their own limits, weights and alignment. The
// structure is rebuilt only when a new width changes how many items each row holds.
//
// The generated containers are named "UIAutoGroup"; that name is how the group tells them
// from its items, so items must not carry it.

#include <cstdint>
#include <vector>

#include "ui/core/element/UIElement.h"

class UIAutoGroup : public UIElement {
public:
    static constexpr int32_t kGroupType = 102;
    static constexpr const char* kContainerName = "UIAutoGroup";
    enum Options : int32_t {
        // The group keeps its own width limits instead of taking the rows'.
        kKeepOwnWidthLimits = 0x1,
        // The last row is padded with spacers up to the item count of the row above.
        kPadLastRow = 0x2,
    };

    // Items are added as ordinary children (AddChild); the first layout moves them into
    // rows. The configured width is the preferred width of a first limit computation.
    UIAutoGroup(float configuredWidth, int32_t options);

    // Items per row of the current structure (empty before the first layout).
    const std::vector<int32_t>& RowCounts() const { return rowCounts_; }
    // The row group or the vertical group of rows; null before the first layout.
    UIElement* TopContainer() const;

    // The children of a container, in order, with generated containers walked in place.
    static void CollectItems(UIElement* container, std::vector<UIElement*>& items,
                             std::vector<UIElement*>& containers);
    // Packs the items for the available width: items per row, and the sum of the row
    // heights (without the spacing between rows).
    void BuildRows(const std::vector<UIElement*>& items, float width, std::vector<int32_t>& counts,
                   float& totalHeight) const;

    bool LayoutChildren(float w, float h) override;
    void ComputeLimits() override;

private:
    void CollectOwn(std::vector<UIElement*>& items, std::vector<UIElement*>& containers);
    void Rebuild(const std::vector<UIElement*>& items, std::vector<UIElement*>& containers,
                 std::vector<int32_t> counts, float w, float h);

    float configuredWidth_;
    int32_t options_;
    std::vector<int32_t> rowCounts_;
};
