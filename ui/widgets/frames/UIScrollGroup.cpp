/*
 * Arranges a content element, two scroll bars and an optional border inside one frame, and keeps
 * the content under its viewport as it scrolls. LayoutChildren, SetBarPlacement and Render all go
 * through PlaceChildren, which peels off the border, gives offset-mode content its size and
 * viewport, then has PlaceBarsAndContent split the rest. Scrolling in offset mode takes effect in
 * Render, which compares the content's data position with the one last placed and lays out again
 * when they differ. ComputeLimits runs the same sums outwards, adding bar strips and border insets
 * to the content's limits.
 */
#include "ui/widgets/frames/UIScrollGroup.h"

#include <algorithm>

#include "base/chunks/PBufferWindow.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIScrollbar.h"
#include "ui/widgets/WidgetColors.h"
#include "ui/widgets/frames/UIBorder.h"
#include "ui/widgets/frames/UIWindowResizer.h"
#include "ui/widgets/frames/WindowPointerLoops.h"

namespace {

// "Window background", darkened, on the sides a default border draws.
constexpr uint32_t kDefaultBorderColour = 0xF00D28;

// The border the flags ask for when none is passed, or null.
UIBorder* DefaultBorder(uint32_t flags) {
    // The tests run in order and the first match wins, so combined flags do not add up: 0x30
    // (bottom and all) yields a bottom line only.
    const uint32_t c = kDefaultBorderColour;
    if (flags & UIScrollGroup::kBorderLeftTopBottom) return new UIBorder(1, c, c, 0, c);
    if (flags & UIScrollGroup::kBorderLeftTopRight) return new UIBorder(1, c, c, c, 0);
    if (flags & UIScrollGroup::kBorderLeftTop) return new UIBorder(1, c, c, 0, 0);
    if (flags & UIScrollGroup::kBorderBottom) return new UIBorder(1, 0, 0, 0, c);
    if (flags & UIScrollGroup::kBorderAll) return new UIBorder(1, c, c, c, c);
    return nullptr;
}

bool Unplaced(const UIElement* e) {
    return e != nullptr && e->Parent() == nullptr && e->Window() == nullptr;
}

// Sized without redrawing; a group is laid out again at its new size.
void SizeTo(UIElement* e, float w, float h) {
    // A viewport smaller than its bars gives negative sizes: 10 wide less a 16 pixel bar is -6,
    // which becomes 0.
    w = std::max(w, 0.0f);
    h = std::max(h, 0.0f);
    e->ResizeTo(w, h, false);
    if (e->GroupType() != UI_NOT_GROUP) e->LayoutChildren(w, h);
}

// Laid out at its preferred size and sized to it.
void SizeToPreferred(UIElement* e, bool invalidate) {
    // A negative preferred size marks an element not measured yet, as in ComputeLimits; it keeps
    // its present size.
    if (e->PrefW() < 0 || e->PrefH() < 0) return;
    e->LayoutChildren(e->PrefW(), e->PrefH());
    e->ResizeTo(e->PrefW(), e->PrefH(), invalidate);
}

}  // namespace

UIScrollGroup::UIScrollGroup(uint32_t groupFlags, const char* name, int32_t hPlacement,
                             int32_t vPlacement, UIElement* content, UIBorder* border)
    : UIElement(PRect(0, 0, 1, 1), name, UI_WILL_DRAW | UI_RESTRICT_CHILDREN_CLIPPING_RECT, 1,
                UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0),
      hPlacement_(hPlacement),
      vPlacement_(vPlacement),
      groupFlags_(groupFlags),
      border_(border),
      content_(content) {
    SetGroupType(kGroupType);
    // 0x3E is the union of the five border flags, so DefaultBorder finds a match whenever this
    // test passes.
    if (border_ == nullptr && (groupFlags & 0x3E) != 0) border_ = DefaultBorder(groupFlags);
    if (border_ != nullptr) {
        border_->SetFlags(border_->Flags() | UI_SCROLLGROUP_BORDER_SPECIAL_HANDLING);
        // A border that already has a parent or window stays there, but this group still moves and
        // sizes it.
        if (Unplaced(border_)) AddChild(border_);
    }
    hBar_ = new UIScrollbar(Frame(), "hscrollbar", 0, content_, 16);
    vBar_ = new UIScrollbar(Frame(), "vscrollbar", 1, content_, 16);
    AddChild(hBar_);
    AddChild(vBar_);
    if (Unplaced(content_)) AddChild(content_);
    if (hPlacement_ == 0) hBar_->Hide();
    if (vPlacement_ == 0) vBar_->Hide();
    if (groupFlags & kOffsetMode) SwitchToOffsetMode();
    LinkBars();
}

void UIScrollGroup::SwitchToOffsetMode() {
    hBar_->SetOffsetMode(true);
    vBar_->SetOffsetMode(true);
    if (content_ != nullptr)
        content_->SetFlags(content_->Flags() | UI_KEEP_DATA_POSITION_ON_RESIZE);
}

void UIScrollGroup::LinkBars() {
    // An unplaced bar is linked as null, so this must run again whenever a placement changes
    // between 0 and another value.
    if (content_ != nullptr)
        content_->LinkScrollbars(Placed(0) ? hBar_ : nullptr, Placed(1) ? vBar_ : nullptr);
}

void UIScrollGroup::SetBarPlacement(int vertical, int32_t placement) {
    int32_t& current = vertical ? vPlacement_ : hPlacement_;
    if (current == placement) return;
    const int32_t old = current;
    current = placement;
    UIScrollbar* bar = Scrollbar(vertical);
    if (old == 0) bar->Show();
    if (placement == 0) bar->Hide();
    LinkBars();
    PlaceChildren(Frame());
    Invalidate(false);
}

void UIScrollGroup::SetGroupFlags(uint32_t flags) {
    groupFlags_ = flags;
    if (flags & kOffsetMode) SwitchToOffsetMode();
}

void UIScrollGroup::EnableResizeGrip() {
    gripEnabled_ = true;
    SetFlags(Flags() | UI_REQUIRES_MOUSE_DOWN_EVENTS);
    // In data mode there is no corner element: Render draws the grip and MouseDown takes presses
    // on the group itself. Testing resizer_ keeps a second call from adding another.
    if (vBar_->OffsetMode() && resizer_ == nullptr) {
        resizer_ = new UIWindowResizer(this);
        AddChild(resizer_);
    }
}

void UIScrollGroup::SetStripWidgets(UIElement* first, UIElement* second, UIElement* third) {
    UIElement* widgets[3] = {first, second, third};
    for (int i = 0; i < 3; ++i) {
        stripWidgets_[i] = widgets[i];
        if (Unplaced(widgets[i])) AddChild(widgets[i]);
    }
}

void UIScrollGroup::SetBarCompanion(UIElement* companion, int vertical) {
    Scrollbar(vertical)->SetCompanion(companion);
}

UIElement* UIScrollGroup::BarCompanion(int vertical) const {
    return Scrollbar(vertical)->Companion();
}

float UIScrollGroup::Thickness(int vertical) const {
    return Scrollbar(vertical)->EffectiveThickness();
}

PRect UIScrollGroup::Insets() const {
    return border_ != nullptr ? border_->Insets() : PRect(0, 0, 0, 0);
}

PRect UIScrollGroup::ContentRect() const {
    const PRect f = Frame(), in = Insets();
    // With a 200 by 100 frame at the origin, a 1 pixel border and 16 pixel bars on the right and
    // bottom, this gives (1, 1, 183, 83). PlaceChildren works out its viewport the same way, so
    // the two must change together or the clip set in Render would not match the layout.
    PRect r(f.left + in.left, f.top + in.top, f.right - in.right, f.bottom - in.bottom);
    if (hPlacement_ == 1) r.top += Thickness(0);
    if (hPlacement_ == 2) r.bottom -= Thickness(0);
    if (vPlacement_ == 1) r.left += Thickness(1);
    if (vPlacement_ == 2) r.right -= Thickness(1);
    return r;
}

PRect UIScrollGroup::CornerRect() const {
    const PRect f = Frame();
    const float hT = Thickness(0), vT = Thickness(1);
    const bool right = vPlacement_ != 1, bottom = hPlacement_ != 1;
    // The bottom-right square reaches 2 pixels further in, under the bars' edges.
    if (right && bottom) return PRect(f.right - vT - 2, f.bottom - hT - 2, f.right, f.bottom);
    const float x = right ? f.right - vT : f.left, y = bottom ? f.bottom - hT : f.top;
    return PRect(x, y, x + vT, y + hT);
}

void UIScrollGroup::PlaceChildren(PRect r) {
    UIWindowBase* window = Window();
    // If the lock is refused nothing is placed and nothing needs unlocking; past this point no
    // path may return before UnlockWindow. Without a window the children are placed unlocked.
    if (window != nullptr && !window->LockWindow()) return;
    if (border_ != nullptr) {
        border_->MoveTo(r.LeftTop(), false);
        border_->ResizeTo(r.Width(), r.Height(), false);
        const PRect in = border_->Insets();
        r = PRect(r.left + in.left, r.top + in.top, r.right - in.right, r.bottom - in.bottom);
    }
    const float hT = Thickness(0), vT = Thickness(1);
    PRect viewport = r;
    if (hPlacement_ == 1) viewport.top += hT;
    if (hPlacement_ == 2) viewport.bottom -= hT;
    if (vPlacement_ == 1) viewport.left += vT;
    if (vPlacement_ == 2) viewport.right -= vT;
    if ((groupFlags_ & kOffsetMode) && content_ != nullptr) {
        if (groupFlags_ & kFollowWidth)
            SizeTo(content_, viewport.Width(), content_->Frame().Height());
        const float w = content_->Frame().Width();
        // With a viewport 300 high, kAtLeastViewportHeight gives content with MinH 200 a height of
        // 300 and content with MinH 500 its 500; kFollowHeight wins when both are set.
        if (groupFlags_ & kFollowHeight)
            SizeTo(content_, w, viewport.Height());
        else if (groupFlags_ & kAtLeastViewportHeight)
            SizeTo(content_, w, std::max(viewport.Height(), content_->MinH()));
        else
            SizeToPreferred(content_, true);
        // The viewport goes to the content before PlaceBarsAndContent reads its data position to
        // place it.
        content_->SetOwnDataRect(viewport, 1, 1);
    }
    PlaceBarsAndContent(r);
    if (hPlacement_ == 2) PlaceStripWidgets(r);
    if (resizer_ != nullptr) {
        resizer_->MoveTo(PPoint(r.right - vT, r.bottom - vT), false);
        resizer_->ResizeTo(vT, vT, false);
    }
    if (window != nullptr) window->UnlockWindow();
}

void UIScrollGroup::PlaceBarsAndContent(PRect r) {
    const float hT = Thickness(0), vT = Thickness(1);
    const bool room = (groupFlags_ & kCornerRoom) != 0;
    // The indent keeps the start of a bottom bar free.
    const float indent = hPlacement_ == 2 ? hBarIndent_ : 0;
    const bool both = hPlacement_ != 0 && vPlacement_ != 0;
    PPoint corner = r.LeftTop(), hAt, vAt;
    float contentW = r.Width(), contentH = r.Height(), hLength = 0, vLength = 0;
    if (vPlacement_ == 1) corner.x += vT;
    if (hPlacement_ == 1) corner.y += hT;
    if (vPlacement_ != 0) {
        contentW -= vT;
        vAt =
            PPoint(vPlacement_ == 1 ? r.left : r.right - vT, hPlacement_ == 1 ? r.top + hT : r.top);
        // For r 200 by 100 with bars 20 (right) and 16 (bottom), the vertical bar is 84 long, or
        // 80 with kCornerRoom; the horizontal one is 180 either way.
        if (both)
            vLength = r.Height() - (room && vT > hT ? vT : hT);
        else
            vLength = r.Height() - (room && vPlacement_ == 2 ? vT : 0);
    }
    if (hPlacement_ != 0) {
        contentH -= hT;
        // An indent of 50 moves the bar's start right by 50 and, below, takes 50 off its length,
        // so its far end stays put.
        hAt = PPoint((vPlacement_ == 1 ? r.left + vT : r.left) + indent,
                     hPlacement_ == 1 ? r.top : r.bottom - hT);
        if (both)
            hLength = r.Width() - (room ? std::max(vT, hT) : vT) - indent;
        else
            hLength = r.Width() - indent - (room && hPlacement_ == 2 ? hT : 0);
    }
    if (hPlacement_ != 0) {
        hBar_->MoveTo(hAt, false);
        hBar_->ResizeTo(std::max(hLength, 0.0f), hT, false);
    }
    if (vPlacement_ != 0) {
        vBar_->MoveTo(vAt, false);
        vBar_->ResizeTo(vT, std::max(vLength, 0.0f), false);
    }
    if (content_ == nullptr) return;
    if (!(groupFlags_ & kOffsetMode)) {
        content_->MoveTo(corner, false);
        SizeTo(content_, contentW, contentH);
        return;
    }
    // Offset mode moves the content by its data position with a bar on the right only, or
    // on the right and the bottom; elsewhere it stays at the corner.
    const bool rightOnly = hPlacement_ == 0 && vPlacement_ == 2;
    if (rightOnly || (hPlacement_ == 2 && vPlacement_ == 2)) {
        // Content scrolls by moving the opposite way: corner (1, 1) and data position (0, 120)
        // place it at (1, -119), and the clip from Render hides what lies outside the viewport.
        content_->MoveTo(corner - content_->DataPosition(), false);
        if (!rightOnly) return;
        if (groupFlags_ & kFollowWidth)
            SizeTo(content_, r.Width() - vT, content_->Frame().Height());
        else
            SizeToPreferred(content_, false);
        return;
    }
    content_->MoveTo(corner, false);
    if (!both) SizeTo(content_, contentW, contentH);
}

void UIScrollGroup::PlaceStripWidgets(PRect r) {
    const float y = r.bottom - Thickness(0);
    auto width = [](UIElement* e) { return e != nullptr ? e->Frame().Width() : 0.0f; };
    const float w1 = width(stripWidgets_[0]), w2 = width(stripWidgets_[1]);
    // Each gap is 2 pixels: widths 30 and 40 put the widgets at 0, 32 and 74 from the left. A null
    // widget counts as width 0 but its gap remains.
    const float xs[3] = {r.left, r.left + w1 + 2, r.left + w1 + w2 + 4};
    for (int i = 0; i < 3; ++i)
        if (stripWidgets_[i] != nullptr) stripWidgets_[i]->MoveTo(PPoint(xs[i], y), true);
}

bool UIScrollGroup::LayoutChildren(float w, float h) {
    if (GroupType() != kGroupType) return false;
    const PRect f = Frame();
    PlaceChildren(PRect(f.left, f.top, f.left + w, f.top + h));
    return false;
}

void UIScrollGroup::ComputeLimits() {
    if (content_ == nullptr) return;
    UIElement* c = content_;
    // The content is measured first, since everything below builds on its limits. A plain element
    // that already has a preferred size takes its current frame size as the new one.
    if (c->GroupType() != UI_NOT_GROUP)
        c->ComputeLimits();
    else if (c->PrefW() < 0)
        c->ComputeOwnSize();
    else
        c->SetPreferredSize(c->Frame().Width(), c->Frame().Height());
    // std::clamp needs its lower bound at or below the upper one; if a minimum of 50 meets a
    // maximum of 40, both bounds become 50.
    c->SetPreferredSize(std::clamp(c->PrefW(), c->MinW(), std::max(c->MinW(), c->MaxW())),
                        std::clamp(c->PrefH(), c->MinH(), std::max(c->MinH(), c->MaxH())));
    if (GroupType() == kGroupType) {
        const PRect in = Insets();
        const float addW = (Placed(1) ? Thickness(1) : 0) + in.left + in.right;
        const float addH = (Placed(0) ? Thickness(0) : 0) + in.top + in.bottom;
        // Offset-mode content is moved under the viewport, so its minimum and maximum do not bind
        // the group; only the preferred size follows it. In data mode a content minimum width of
        // 100 with a 16 pixel bar and 1 pixel borders becomes 118.
        if (!(groupFlags_ & kOffsetMode))
            SetCurrentLimits(c->MinW() + addW, c->MaxW() + addW, c->MinH() + addH,
                             c->MaxH() + addH);
        SetPreferredSize(c->PrefW() + addW, c->PrefH() + addH);
    }
    ApplyLayoutRules();
}

void UIScrollGroup::Render(PBufferWindow* buffer) {
    const PRect f = Frame();
    const uint32_t corner = ResolveWidgetColor(cornerColor_, cornerColor_);
    if (cornerColor_ != 0 && Placed(0) && Placed(1)) buffer->FillRect(CornerRect(), 0, corner);
    if (gripEnabled_) DrawResizeGrip(buffer, f.RightBottom());
    if (cornerColor_ != 0 && Placed(0) && hBarIndent_ > 0) {
        const float hT = Thickness(0);
        const PRect indent =
            hPlacement_ == 1 ? PRect(f.left, f.top, f.left + hBarIndent_, f.top + hT)
                             : PRect(f.left, f.bottom - hT - 2, f.left + hBarIndent_ + 2, f.bottom);
        buffer->FillRect(indent, 0, corner);
    }
    UIWindowBase* window = Window();
    if (window != nullptr && content_ != nullptr)
        window->SetChildClipOverride(ContentRect(), content_);
    // A bar moved the content's data position: the content follows under the viewport.
    if ((groupFlags_ & kOffsetMode) && content_ != nullptr &&
        content_->DataPosition() != lastPlacedPosition_) {
        PlaceChildren(f);
        // Read after placing, so a position that changes during PlaceChildren is recorded too and
        // does not cause another layout at the next draw.
        lastPlacedPosition_ = content_->DataPosition();
    }
}

void UIScrollGroup::MouseDown(PPoint point, int, int, int) {
    UIWindowBase* window = Window();
    if (!gripEnabled_ || window == nullptr || !CornerRect().Contains(point)) return;
    if (window->HasPlatformSmoothResize())
        window->PlatformSmoothResize();
    else
        ResizeWindowWithPointer(window, point, kResizePollMicroseconds);
}

void UIScrollGroup::MouseWheel(PPoint point, float delta, int modifiers) {
    // A clear bit 0 gives 1, the vertical bar. The bar gets the wheel even when its placement is
    // 0.
    Scrollbar((modifiers & 0x1) == 0)->MouseWheel(point, delta, modifiers);
}
