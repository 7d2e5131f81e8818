#pragma once
// UIScrollGroup: makes one content element scrollable. It holds the content, a horizontal
// and a vertical scroll bar ("hscrollbar", "vscrollbar"; both always exist, a bar placed
// at 0 is hidden), an optional border around everything, and optionally a corner resize
// grip, up to three small widgets in the horizontal bar's strip and a colour for the corner
// square. Its layout puts the bars along the chosen edges and the content in what is left;
// its limits are the content's grown by the bar strips and the border.
//
// The bars keep no copy of the scroll state: they are linked into the content's scroll
// record and read it whenever they draw. In data mode the content gets exactly the
// viewport and scrolls its own data; in offset mode (flag kOffsetMode) it keeps its full
// size and the group moves it under the viewport, which clips it.

#include <cstdint>

#include "ui/core/element/UIElement.h"

class UIBorder;
class UIScrollbar;
class UIWindowResizer;

class UIScrollGroup : public UIElement {
public:
    static constexpr int32_t kGroupType = 7;

    // Group flags.
    static constexpr uint32_t kOffsetMode = 0x1;
    // Made when no border is passed: the first of these that is set (in the order 0x2, 0x4,
    // 0x8, 0x20, 0x10) decides which sides of a one-pixel frame are drawn.
    static constexpr uint32_t kBorderLeftTopBottom = 0x2;
    static constexpr uint32_t kBorderLeftTopRight = 0x4;
    static constexpr uint32_t kBorderLeftTop = 0x8;
    static constexpr uint32_t kBorderAll = 0x10;
    static constexpr uint32_t kBorderBottom = 0x20;
    // The bars stop short of the corner by the larger thickness (a single bar short of its
    // far end by its own).
    static constexpr uint32_t kCornerRoom = 0x40;
    // Offset mode: the content's width follows the viewport's; its height follows it, or is
    // at least the viewport's.
    static constexpr uint32_t kFollowWidth = 0x80;
    static constexpr uint32_t kFollowHeight = 0x200;
    static constexpr uint32_t kAtLeastViewportHeight = 0x400;

    // Placements: 0 none, 1 along the top (left), 2 along the bottom (right). A border
    // passed is the caller's no longer; the content and border are added as children unless
    // they already hang somewhere.
    UIScrollGroup(uint32_t groupFlags, const char* name, int32_t hPlacement, int32_t vPlacement,
                  UIElement* content, UIBorder* border);

    UIScrollbar* Scrollbar(int vertical) const { return vertical ? vBar_ : hBar_; }
    int32_t BarPlacement(int vertical) const { return vertical ? vPlacement_ : hPlacement_; }
    void SetBarPlacement(int vertical, int32_t placement);
    uint32_t GroupFlags() const { return groupFlags_; }
    // Setting kOffsetMode switches the bars and the content to offset mode for good.
    void SetGroupFlags(uint32_t flags);
    UIElement* Content() const { return content_; }
    UIBorder* Border() const { return border_; }
    UIWindowResizer* Resizer() const { return resizer_; }
    // Room kept free at the start of a bottom bar, for the strip widgets.
    void SetHorizontalBarIndent(float pixels) { hBarIndent_ = pixels; }
    // Token or ARGB of the corner square and the indent area; 0 paints neither.
    void SetCornerColor(uint32_t colour) { cornerColor_ = colour; }
    uint32_t CornerColor() const { return cornerColor_; }
    // The corner resizes the window; in offset mode a corner element shows the grip.
    void EnableResizeGrip();
    bool ResizeGripEnabled() const { return gripEnabled_; }
    // Up to three elements shown left of a bottom bar, in this order (null for none).
    void SetStripWidgets(UIElement* first, UIElement* second, UIElement* third);
    void SetBarCompanion(UIElement* companion, int vertical);
    UIElement* BarCompanion(int vertical) const;
    // The frame inside the border, less the strips of the placed bars.
    PRect ContentRect() const;
    // Places the border, bars, content, strip widgets and corner element inside the
    // rectangle, under the window lock.
    void PlaceChildren(PRect r);

    void Render(PBufferWindow* buffer) override;
    // Only with the grip enabled: a press in the corner resizes the window.
    void MouseDown(PPoint point, int buttons, int clicks, int modifiers) override;
    // Shift turns the wheel to the horizontal bar.
    void MouseWheel(PPoint point, float delta, int modifiers) override;
    bool LayoutChildren(float w, float h) override;
    void ComputeLimits() override;

    // How often the group's own resize loop polls the pointer.
    static constexpr int64_t kResizePollMicroseconds = 50000;

private:
    bool Placed(int vertical) const { return BarPlacement(vertical) != 0; }
    float Thickness(int vertical) const;
    PRect Insets() const;
    // Where the bars meet (a missing bar counts as a bottom or right one).
    PRect CornerRect() const;
    void SwitchToOffsetMode();
    void LinkBars();
    void PlaceBarsAndContent(PRect r);
    void PlaceStripWidgets(PRect r);

    int32_t hPlacement_;
    int32_t vPlacement_;
    uint32_t groupFlags_;
    UIScrollbar* hBar_ = nullptr;
    UIScrollbar* vBar_ = nullptr;
    UIWindowResizer* resizer_ = nullptr;
    UIBorder* border_ = nullptr;
    UIElement* content_;
    bool gripEnabled_ = false;
    uint32_t cornerColor_ = 0;
    UIElement* stripWidgets_[3] = {nullptr, nullptr, nullptr};
    float hBarIndent_ = 0;
    PPoint lastPlacedPosition_{-1, -1};
};
