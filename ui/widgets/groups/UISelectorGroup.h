#pragma once
// UISelectorGroup: shows exactly one of its children over its whole area and hides the
// others, like the pages of a tab group without the tabs. Its limits are those of the
// shown child; without children it paints the window background.

#include <cstdint>

#include "ui/core/element/UIElement.h"

class UISelectorGroup : public UIElement {
public:
    static constexpr int32_t kGroupType = 108;

    UISelectorGroup();

    // Shows that child and hides the others; nothing for a child the group does not hold.
    void SelectIndex(int32_t index);
    void SelectElement(UIElement* child);
    // -1 when none is shown.
    int32_t SelectedIndex() const;
    UIElement* SelectedElement() const { return shown_; }
    // Removes and deletes the child; removing the shown one leaves none shown.
    void RemoveAt(int32_t index);
    void RemoveElement(UIElement* child);

    void Render(PBufferWindow* buffer) override;
    bool LayoutChildren(float w, float h) override;
    void ComputeLimits() override;

private:
    UIElement* shown_ = nullptr;
};
