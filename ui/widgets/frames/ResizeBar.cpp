/*
 * Moves the boundary between two neighbouring elements by writing their frames and preferred sizes
 * directly. MouseDown records both neighbours and their sizes through StartDrag, then passes each
 * tracked pointer position to DragTo, which works on widths or heights. Every step starts from the
 * sizes at the press, not from the step before, so errors do not add up and the bar meets the
 * pointer again after it ran past a limit. The previous neighbour can be pinned at each step, the
 * next one only after the loop, in FixNextSize. The neighbour pointers are dropped when the drag
 * ends.
 */
#include "ui/widgets/frames/ResizeBar.h"

#include <algorithm>
#include <cmath>

#include "base/chunks/PBufferWindow.h"
#include "base/pixels/ColorBlend.h"
#include "ui/core/input/UICursorKinds.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowCursor.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/WidgetColors.h"

namespace {

constexpr uint32_t kSelection = 0xf10000;
constexpr uint32_t kWindowBackground = 0xf00000;
constexpr uint16_t kFixedWidthRule = 0x0D00;
constexpr uint16_t kFixedHeightRule = 0x3200;
constexpr uint16_t kPreferredHeightRule = 0x0200;
// SetLimits leaves the weight alone below this.
constexpr float kKeepWeight = -10;

// Rounds to whole pixels but not below 4: base size 12 gives floor(3.5) = 3, raised to 4, and 18
// gives floor(5.0) = 5. Without a font engine 12 is assumed.
int32_t BarThickness() {
    const int32_t base = PFontEngine::HasInstance() ? PFontEngine::Instance()->BaseFontSize() : 12;
    return std::max(4, static_cast<int32_t>(std::floor(0.25 * base + 0.5)));
}

// d kept so that start + d stays within [low, high] (nothing for a missing neighbour).
float Bound(float d, const UIElement* neighbour, float start, float low, float high, bool grows) {
    if (neighbour == nullptr) return d;
    // The growing side ends at start + d, so start 100 with limits 40 to 250 keeps d within -60 to
    // 150. The std::max keeps the bounds of std::clamp in order when the maximum is below the
    // minimum; the minimum then wins.
    if (grows) return std::clamp(d, low - start, std::max(low, high) - start);
    // The shrinking side ends at start - d, which swaps the bounds: start 200 with limits 50 to
    // 300 keeps d within -100 to 150.
    return std::clamp(d, start - std::max(low, high), start - low);
}

}  // namespace

ResizeBar::ResizeBar(int32_t options)
    : UIElement(PRect(0, 0, 100, 100), nullptr,
                UI_WILL_DRAW | UI_REQUIRES_MOUSE_DOWN_EVENTS | UI_REQUIRES_MOUSE_MOVED_EVENTS |
                    UI_EXCLUDE_FROM_LAYOUT_WHEN_HIDDEN,
                0, UI_UNBOUNDED, 0, UI_UNBOUNDED, 0, 0),
      options_(options),
      thickness_(BarThickness()) {}

int32_t ResizeBar::ResizeCursor() const {
    return (options_ & kResizeHeights) != 0 ? UI_CURSOR_RESIZE_VERTICAL
                                            : UI_CURSOR_RESIZE_HORIZONTAL;
}

void ResizeBar::ComputeOwnSize() {
    const auto t = static_cast<float>(thickness_);
    if ((options_ & kResizeHeights) != 0) {
        SetCurrentLimits(1, UI_UNBOUNDED, t, t);
        SetPreferredSize(100, t);
    } else if ((options_ & kResizeWidths) != 0) {
        SetCurrentLimits(t, t, 1, UI_UNBOUNDED);
        SetPreferredSize(t, 100);
    }
}

void ResizeBar::Render(PBufferWindow* buffer) {
    const uint32_t selection = ResolveWidgetColor(kSelection, 0xff4a90d9);
    uint32_t colour;
    if (dragging_) {
        colour = selection;
    } else {
        const uint32_t background = ResolveWidgetColor(kWindowBackground, 0xff303030);
        // Hovering uses the selection colour with its alpha replaced by about one half; at rest it
        // is white at about one eighth.
        colour = BlendColor(background, hover_ ? (selection & 0xffffff) | 0x80000000 : 0x20ffffff);
    }
    buffer->FillRect(Frame(), 0, colour);
}

void ResizeBar::MouseMoved(PPoint, UITransitMode transit, PMessage*) {
    if ((options_ & (kCursorOnHover | kHighlightOnHover)) == 0) return;
    if (transit == UI_TRANSIT_ENTERED) {
        if ((options_ & kHighlightOnHover) != 0) {
            hover_ = true;
            Invalidate(false);
        }
        if ((options_ & kCursorOnHover) != 0) SetMouseCursor(ResizeCursor(), Window());
    } else if (transit == UI_TRANSIT_EXITED) {
        hover_ = false;
        if ((options_ & kCursorOnHover) != 0) SetMouseCursor(UI_CURSOR_ARROW, Window());
        Invalidate(false);
    }
}

void ResizeBar::StartDrag(PPoint point) {
    UIElement* parent = Parent();
    const int at = parent != nullptr ? parent->IndexOfChild(this) : -1;
    // A bar at index 0 has no previous neighbour, and a bar without a parent has neither. The drag
    // code checks both pointers and moves just the side that exists.
    previous_ = at > 0 ? parent->ChildAt(at - 1) : nullptr;
    next_ = at >= 0 ? parent->ChildAt(at + 1) : nullptr;
    auto size = [this](const UIElement* e) {
        return e == nullptr ? 0 : Widths() ? e->Frame().Width() : e->Frame().Height();
    };
    previousStart_ = size(previous_);
    nextStart_ = size(next_);
    press_ = point;
    moved_ = false;
}

void ResizeBar::MouseDown(PPoint point, int, int, int) {
    UIWindowBase* window = Window();
    if (window == nullptr) return;
    dragging_ = true;
    Invalidate(false);
    if ((options_ & kCursorOnHover) == 0) SetMouseCursor(ResizeCursor(), window);
    StartDrag(point);
    // Code run during the loop, such as the size callbacks, may delete the bar, so each move and
    // everything after the loop depends on this watcher.
    const UIElementWatcher self(this);
    window->TrackMouse(
        [&](PPoint p) {
            if (self.Alive()) DragTo(p);
        },
        true);
    if (!self.Alive()) return;
    FixNextSize();
    if ((options_ & kCursorOnHover) == 0) SetMouseCursor(UI_CURSOR_ARROW, window);
    dragging_ = false;
    previous_ = next_ = nullptr;
    Invalidate(false);
}

void ResizeBar::FixNextSize() {
    // finalSize_ is not reset at the press, so without the moved_ test a plain click would pin the
    // neighbour to the size left by an earlier drag.
    if ((options_ & kFixNext) == 0 || !moved_ || next_ == nullptr) return;
    const float s = finalSize_;
    if (Widths()) {
        next_->SetLimits(s, s, -1, -1, kKeepWeight, next_->Ortho());
        if (next_->LayoutRuleCode(0) == kFixedWidthRule) next_->SetLayoutRuleValue(0, s);
    } else {
        next_->SetLimits(-1, -1, s, s, kKeepWeight, next_->Ortho());
        if (next_->LayoutRuleCode(0) == kFixedHeightRule) next_->SetLayoutRuleValue(0, s);
    }
}

void ResizeBar::LayOut(UIElement* neighbour, float w, float h) {
    UIWindowLockGuard hold(Window(), true);
    neighbour->LayoutChildren(w, h);
}

void ResizeBar::DragTo(PPoint pointer) {
    // The frames change what rendering reads; the window redraws once the step is done.
    UIWindowLockGuard hold(Window(), true);
    if (Widths())
        DragWidths(pointer.x - press_.x);
    else
        DragHeights(pointer.y - press_.y);
}

// One d serves both sides, so one gains what the other loses: sizes 100 and 200 at the press with
// d = 30 become 130 and 170. The next neighbour is bounded last, so its limits win when the two
// ranges do not overlap.
void ResizeBar::DragWidths(float d) {
    if (previous_ != nullptr)
        d = Bound(d, previous_, previousStart_, previous_->DeclaredMinW(),
                  previous_->DeclaredMaxW(), true);
    if (next_ != nullptr)
        d = Bound(d, next_, nextStart_, next_->DeclaredMinW(), next_->DeclaredMaxW(), false);
    if (previous_ != nullptr) {
        const PRect f = previous_->Frame();
        const float w = previousStart_ + d;
        previous_->SetFrame(PRect(f.left, f.top, f.left + w, f.bottom));
        previous_->SetPreferredSize(w, previous_->PrefH());
        if ((options_ & kFixPrevious) != 0) {
            previous_->SetLimits(w, w, -1, -1, kKeepWeight, previous_->Ortho());
            if (previous_->LayoutRuleCode(0) == kFixedWidthRule)
                previous_->SetLayoutRuleValue(0, w);
            if (previousSizeChanged) previousSizeChanged(w);
        }
        LayOut(previous_, previous_->PrefW(), previous_->Frame().Height());
        const PRect bar = Frame();
        // Read after LayOut, so the bar sits flush against the previous neighbour even if the
        // layout changed its frame.
        const float edge = previous_->Frame().right;
        SetFrame(PRect(edge, bar.top, edge + static_cast<float>(thickness_), bar.bottom));
    }
    if (next_ != nullptr) {
        const PRect f = next_->Frame();
        const float w = nextStart_ - d;
        // The right edge stays and the left one moves: a neighbour from 300 to 500 with d = 30 now
        // runs from 330 to 500.
        next_->SetFrame(PRect(f.right - w, f.top, f.right, f.bottom));
        next_->SetPreferredSize(w, next_->PrefH());
        if ((options_ & kFixNext) != 0) {
            moved_ = true;
            finalSize_ = w;
            if (nextSizeChanged) nextSizeChanged(w);
        }
        LayOut(next_, next_->PrefW(), next_->Frame().Height());
    }
}

void ResizeBar::DragHeights(float d) {
    if (previous_ != nullptr)
        d = Bound(d, previous_, previousStart_, previous_->DeclaredMinH(),
                  previous_->DeclaredMaxH(), true);
    if (next_ != nullptr)
        d = Bound(d, next_, nextStart_, next_->DeclaredMinH(), next_->DeclaredMaxH(), false);
    if (previous_ != nullptr) {
        const PRect f = previous_->Frame();
        const float h = previousStart_ + d;
        previous_->SetFrame(PRect(f.left, f.top, f.right, f.top + h));
        previous_->SetPreferredSize(previous_->PrefW(), h);
        if ((options_ & kFixPrevious) != 0) {
            previous_->SetLimits(-1, -1, h, h, kKeepWeight, previous_->Ortho());
            if (previous_->LayoutRuleCode(0) == kFixedHeightRule)
                previous_->SetLayoutRuleValue(0, h);
            // A preferred-height rule in slot 1 carries its own number, so it has to follow the
            // new height as the fixed one in slot 0 does.
            if (previous_->LayoutRuleCode(1) == kPreferredHeightRule)
                previous_->SetLayoutRuleValue(1, h);
            if (previousSizeChanged) previousSizeChanged(h);
        }
        LayOut(previous_, previous_->Frame().Width(), previous_->PrefH());
        const PRect bar = Frame();
        const float edge = previous_->Frame().bottom;
        SetFrame(PRect(bar.left, edge, bar.right, edge + static_cast<float>(thickness_)));
    }
    if (next_ != nullptr) {
        // A next neighbour whose slot 0 reads 0 first gets a fixed-height rule, holding its
        // preferred height from before this step. With kFixNext, FixNextSize finds that rule after
        // the drag and writes the final height into it.
        if (next_->LayoutRuleCode(0) == 0) next_->AddLayoutRule(kFixedHeightRule, next_->PrefH());
        const PRect f = next_->Frame();
        const float h = nextStart_ - d;
        next_->SetFrame(PRect(f.left, f.bottom - h, f.right, f.bottom));
        next_->SetPreferredSize(next_->PrefW(), h);
        if ((options_ & kFixNext) != 0) {
            moved_ = true;
            finalSize_ = h;
            if (nextSizeChanged) nextSizeChanged(h);
        }
        LayOut(next_, next_->Frame().Width(), next_->PrefH());
    }
}
