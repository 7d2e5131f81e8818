#pragma once
// UITabulatorGroup: places its children at fixed horizontal tab stops, like the columns of
// a table row. Child i (from 1) takes the cell from stop i - 1 to stop i less the spacing;
// the last child without a stop of its own reaches the group's right edge. The owner fills
// the stops (x positions from the group's left edge, ascending) before the first layout.

#include <cstdint>
#include <vector>

#include "ui/core/element/UIElement.h"

class UITabulatorGroup : public UIElement {
public:
    static constexpr int32_t kGroupType = 4;

    UITabulatorGroup();

    std::vector<int32_t>& TabStops() { return stops_; }
    void AddTabStop(int32_t x) { stops_.push_back(x); }

    bool LayoutChildren(float w, float h) override;
    void ComputeLimits() override;

private:
    std::vector<int32_t> stops_;
};
