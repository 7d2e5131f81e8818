/*
 * Draws a bar for a target element and turns presses, drags and wheel turns into new data
 * positions for it. Scrolling rests on a pair of methods: ReadSpan gives the target's range,
 * visible part and position, and MoveTarget writes a new position and asks for a redraw. Geometry
 * lays out the strip and arrow squares and ThumbRect the thumb; both leave their results in
 * members that hit tests and drawing read, so they must run first. Presses are handled in loops
 * that poll the mouse inside MouseDown, while wheel movement runs step by step through scroller_.
 */
#include "ui/widgets/UIScrollbar.h"

#include <algorithm>
#include <cmath>

#include "base/chunks/FourCC.h"
#include "base/chunks/PBufferWindow.h"
#include "ui/core/draw/ColorFunctions.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/ScrollbarIcons.h"
#include "ui/widgets/WidgetColors.h"
#include "ui/widgets/WidgetWindow.h"

namespace {

constexpr uint32_t kBarFlags = UI_REQUIRES_MOUSE_MOVED_EVENTS | UI_REQUIRES_MOUSE_DOWN_EVENTS |
                               UI_WILL_DRAW | UI_STOP_MOUSE_DOWN_SEARCH;
constexpr uint32_t kBackgroundToken = 0x800000, kKnobToken = 0x810000, kKnobHoverToken = 0x820000,
                   kKnobDragToken = 0x830000, kWidthToken = 0x840000, kBevelToken = 0x850000,
                   kArrowToken = 0x860000, kSelectionToken = 0xf10000;
constexpr int32_t kSecondaryButton = 2;
constexpr int64_t kArrowRepeat = 50000;
constexpr int64_t kRepeatPoll = 10000;

}  // namespace

// The icons are made at the first call and kept, so that call's thickness and theme colours serve
// every bar from then on. Slots 0 and 1 hold the arrows for a vertical bar, 2 and 3 those for a
// horizontal one, the order DrawArrows counts on.
const ScrollbarIcons& ScrollbarIconSet(float thickness) {
    static const ScrollbarIcons icons = [thickness] {
        ScrollbarIcons made;
        const uint32_t codes[4] = {FourCC("arr^"), FourCC("arrv"), FourCC("arr<"), FourCC("arr>")};
        const auto size = static_cast<int32_t>(thickness);
        const uint32_t plain = ResolveWidgetColor(kArrowToken, 0xffb0b0b0);
        const uint32_t held = ResolveWidgetColor(kSelectionToken, 0xff089efd);
        for (int i = 0; i < 4; ++i) {
            made.plain[i] = GetIcon(codes[i], plain, size, size);
            made.held[i] = GetIcon(codes[i], held, size, size);
        }
        made.zoom = GetIcon(FourCC("zoom"), plain, size, size);
        return made;
    }();
    return icons;
}

namespace {

// A theme value of 0 derives the thickness from the font size; 2 to 60 are taken as they stand,
// and anything else, such as 1 or 61, gives 16.
float ThemeThickness() {
    const uint32_t t = ResolveWidgetColor(kWidthToken, 0);
    if (t == 0) return std::floor(PFontEngine::ScaledSize(1) * 1.2f);
    if (t < 2 || t > 60) return 16;
    return static_cast<float>(t);
}

void DrawCentred(PBufferWindow* buffer, const PBufferWindow* icon, PRect square) {
    if (icon == nullptr) return;
    const auto w = static_cast<float>(icon->Width()), h = static_cast<float>(icon->Height());
    // Keeps the icon on whole pixels relative to the square: 11 wide in a square of 16 starts at
    // floor(2.5) = 2.
    const float x = square.left + std::floor((square.Width() - w) / 2);
    const float y = square.top + std::floor((square.Height() - h) / 2);
    buffer->DrawBitmap(icon, PRect(x, y, x + w, y + h), 1);
}

}  // namespace

float UIScrollbar::Span::Last() const {
    // The last position that still fills the view: a range of 0 to 1000 with 200 visible gives
    // 800. Content shorter than the view, say 0 to 100, would give -100 and so stays at the start.
    return std::max(end - visible, start);
}

UIScrollbar::UIScrollbar(PRect frame, const char* name, int32_t orientation, UIElement* target,
                         float minZoomThumb)
    : UIElement(frame, name, kBarFlags, 1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0),
      target_(target),
      orientation_(orientation),
      thickness_(ThemeThickness()),
      minZoomThumb_(minZoomThumb) {
    ScrollbarIconSet(thickness_);
}

UIScrollbar::~UIScrollbar() {
    // The step callback given to scroller_ in MouseWheel holds a pointer to this bar, so it is
    // stopped before the bar is gone.
    scroller_.Stop();
}

void UIScrollbar::SetThickness(float thickness) {
    thickness_ = thickness;
    Invalidate(false);
}

float UIScrollbar::EffectiveThickness() const {
    // thickness_ itself is left alone while collapsed, as UpdateCollapse needs it to widen the bar
    // again.
    return (styleFlags_ & kStyleCollapse) != 0 && collapsed_ ? 1 : thickness_;
}

void UIScrollbar::SetScrollSteps(float a, float b, float c) {
    scrollSteps_[0] = a, scrollSteps_[1] = b, scrollSteps_[2] = c;
}

void UIScrollbar::GetScrollSteps(float* a, float* b, float* c) const {
    if (a != nullptr) *a = scrollSteps_[0];
    if (b != nullptr) *b = scrollSteps_[1];
    if (c != nullptr) *c = scrollSteps_[2];
}

void UIScrollbar::SetRepeatTimes(int32_t dragPoll, int32_t pageRepeat, int32_t pageDelay) {
    dragPoll_ = dragPoll, pageRepeat_ = pageRepeat, pageDelay_ = pageDelay;
}

void UIScrollbar::GetRepeatTimes(int32_t* dragPoll, int32_t* pageRepeat, int32_t* pageDelay) const {
    if (dragPoll != nullptr) *dragPoll = dragPoll_;
    if (pageRepeat != nullptr) *pageRepeat = pageRepeat_;
    if (pageDelay != nullptr) *pageDelay = pageDelay_;
}

UIScrollbar::Span UIScrollbar::ReadSpan() {
    Span s;
    if (target_ == nullptr) return s;
    // In offset mode the roles are turned round: the target's frame is the whole range, starting
    // at 0, and its data rectangle is the visible part.
    if (offsetMode_) {
        PRect data;
        target_->DataRect(&data);
        s.start = 0;
        s.end = AlongExtent(target_->Frame());
        s.visible = AlongExtent(data);
        s.position = Along(target_->DataPosition());
        return s;
    }
    PRect total, visible;
    target_->DataRect(&total);
    target_->VisibleDataRect(&visible);
    s.start = AlongStart(total);
    s.end = s.start + AlongExtent(total);
    s.visible = AlongExtent(visible);
    s.position = AlongStart(visible);
    return s;
}

void UIScrollbar::ScrollFraction(float* fraction, float* proportion) {
    // With a range of 0 to 1000, 200 visible and position 400, the proportion is 0.2 and the
    // fraction 400 / 800 = 0.5. When everything is visible there is nothing to travel, so the
    // fraction is 0 and no division by zero takes place.
    const Span s = ReadSpan();
    const float total = s.end - s.start;
    // An empty or missing extent shows everything.
    float q = total > 0 ? s.visible / total : 1;
    float f = total > s.visible && total > 0 ? (s.position - s.start) / (total - s.visible) : 0;
    if (!std::isfinite(q)) q = 1;
    if (!std::isfinite(f)) f = 0;
    if (fraction != nullptr) *fraction = std::clamp(f, 0.0f, 1.0f);
    if (proportion != nullptr) *proportion = std::clamp(q, 0.0f, 1.0f);
}

bool UIScrollbar::ContentFits() {
    const Span s = ReadSpan();
    const float total = s.end - s.start;
    return total <= 0 || s.visible / total >= 1;
}

// Counts on the arrow rectangles, so Geometry must have run for the current frame.
float UIScrollbar::TrackLength() const {
    return AlongExtent(Frame()) - AlongExtent(arrow1Rect_) - AlongExtent(arrow2Rect_);
}

// The strip hugs the right or bottom edge of the frame, so in a frame broader than thickness_ the
// rest is left unpainted.
void UIScrollbar::Geometry() {
    const PRect f = Frame();
    const float t = thickness_;
    if (IsVertical()) {
        stripRect_ = PRect(f.right - t, f.top, f.right, f.bottom);
        arrow1Rect_ = PRect(stripRect_.left, f.top, f.right, f.top + t);
        arrow2Rect_ = PRect(stripRect_.left, f.bottom - t, f.right, f.bottom);
    } else {
        stripRect_ = PRect(f.left, f.bottom - t, f.right, f.bottom);
        arrow1Rect_ = PRect(f.left, stripRect_.top, f.left + t, f.bottom);
        arrow2Rect_ = PRect(f.right - t, stripRect_.top, f.right, f.bottom);
    }
}

PRect UIScrollbar::ThumbRect() {
    Geometry();
    float f = 0, q = 1;
    ScrollFraction(&f, &q);
    const float track = TrackLength();
    // At least as long as the bar is thick, so that it can still be grabbed. The offset uses the
    // length after this limit: a track of 300 with proportion 0.2 and fraction 0.5 gives length 60
    // and offset floor(240 * 0.5 + 0.499) = 120.
    const float length = std::max(track * q, thickness_);
    const float offset = std::floor((track - length) * f + 0.499f);
    const float start = AlongStart(Frame()) + AlongExtent(arrow1Rect_) + offset;
    const float end = start + std::floor(length + 0.499f);
    thumbRect_ = IsVertical() ? PRect(stripRect_.left, start, stripRect_.right, end)
                              : PRect(start, stripRect_.top, end, stripRect_.bottom);
    return thumbRect_;
}

void UIScrollbar::MoveTarget(float position) {
    if (target_ == nullptr) return;
    // Starts from the target's present point, because only the coordinate along the bar is
    // replaced and the other must keep its value.
    PPoint p = offsetMode_ ? target_->DataPosition() : target_->PreciseDataPosition();
    (IsVertical() ? p.y : p.x) = position;
    if (offsetMode_)
        target_->StoreDataPosition(p, true);
    else
        target_->SetDataPosition(p, true);
    Invalidate(false);
    target_->Invalidate(false);
    if (companion_ != nullptr) {
        // The companion follows the target sideways only: it takes the x the target reports after
        // the move and keeps its own y.
        const PPoint c(target_->DataPosition().x, companion_->DataPosition().y);
        if (offsetMode_)
            companion_->StoreDataPosition(c, true);
        else
            companion_->SetDataPosition(c, true);
        companion_->Invalidate(false);
    }
}

void UIScrollbar::InvalidateMoved() {
    UIWindowBase* window = Window();
    if (window == nullptr) return;
    if ((styleFlags_ & kStyleInvalidateWindow) != 0) {
        window->Invalidate(window->Bounds(), 0, this);
        return;
    }
    window->Invalidate(Frame(), 0, this);
    if (target_ != nullptr) window->Invalidate(target_->Frame(), 0, this);
}

void UIScrollbar::MouseWheel(PPoint, float delta, int) {
    scroller_.AddImpulse(delta, Window(), [this](int64_t) { return SmoothScrollStep(); });
}

// Returns true while the motion goes on and false once it has run out or hit an end. A refused
// window lock also returns true, leaving the target alone for this step.
bool UIScrollbar::SmoothScrollStep() {
    if (!scroller_.Step()) return false;
    UIWindowBase* window = Window();
    if (window != nullptr && !window->LockWindow()) return true;
    const Span s = ReadSpan();
    const float unmoved = s.position + scroller_.remainder;
    float position = s.position + scroller_.velocity + scroller_.remainder;
    bool stop = false;
    if (position < s.start) {
        stop = true;
        if (unmoved != s.start) MoveTarget(s.start);
    } else if (position > s.Last()) {
        stop = true;
        MoveTarget(s.Last());
    } else {
        // The target moves to whole positions and the rest is carried over: position 100, velocity
        // 2.75 and remainder 0.5 give 103.25, so it goes to 103 with 0.25 kept. Without the carry,
        // slow motion would round to nothing.
        const float rounded = std::floor(position + 0.5f);
        scroller_.remainder = position - rounded;
        MoveTarget(rounded);
    }
    if (window != nullptr) window->UnlockWindow();
    if (stop) {
        scroller_.Reset();
        return false;
    }
    return true;
}

void UIScrollbar::PreciseScroll(PPoint, float dx, float dy, int) {
    const float d = IsVertical() ? dy : dx;
    if (d == 0 || !std::isfinite(d) || target_ == nullptr) return;
    const Span s = ReadSpan();
    const float exact =
        Along(offsetMode_ ? target_->DataPosition() : target_->PreciseDataPosition());
    float position = exact + d;
    // Only the end being moved towards limits the position. With a start of 0, a target at -20 and
    // a step of 5 pass on -15 instead of jumping to 0. Nothing is rounded here, unlike in
    // SmoothScrollStep.
    position = d > 0 ? std::min(position, s.Last()) : std::max(position, s.start);
    MoveTarget(position);
}

void UIScrollbar::MouseMoved(PPoint point, UITransitMode transit, PMessage* dragMessage) {
    if ((styleFlags_ & kStyleZoomHandles) != 0 && dragMessage == nullptr)
        ShowZoomHandleCursor(point, transit != UI_TRANSIT_EXITED);
    // The thumb is worked out afresh, since the target may have changed after the last drawing; a
    // redraw follows only when the hover state flips.
    const bool over = transit != UI_TRANSIT_EXITED && ThumbRect().Contains(point);
    if (over == thumbHovered_) return;
    thumbHovered_ = over;
    Invalidate(false);
}

void UIScrollbar::ComputeOwnSize() {
    const float e = EffectiveThickness();
    const float along = target_ != nullptr ? AlongExtent(target_->Frame()) : 64;
    const float alongMax =
        target_ != nullptr ? (IsVertical() ? target_->MaxH() : target_->MaxW()) : UI_UNBOUNDED;
    float minW = MinW(), maxW = MaxW(), minH = MinH(), maxH = MaxH();
    // The references let one set of rules serve both directions: writing minAlong changes minH on
    // a vertical bar and minW on a horizontal one.
    float& minAlong = IsVertical() ? minH : minW;
    float& minAcross = IsVertical() ? minW : minH;
    float& maxAlong = IsVertical() ? maxH : maxW;
    float& maxAcross = IsVertical() ? maxW : maxH;
    const uint32_t flags = Flags();
    // Room for two arrow squares and the shortest thumb, each as long as the bar is thick.
    if ((flags & (IsVertical() ? UI_ADJUST_MINIMUM_HEIGHT : UI_ADJUST_MINIMUM_WIDTH)) != 0)
        minAlong = 3 * e;
    if ((flags & (IsVertical() ? UI_ADJUST_MINIMUM_WIDTH : UI_ADJUST_MINIMUM_HEIGHT)) != 0)
        minAcross = e;
    if ((flags & (IsVertical() ? UI_ADJUST_MAXIMUM_HEIGHT : UI_ADJUST_MAXIMUM_WIDTH)) != 0)
        maxAlong = alongMax;
    if ((flags & (IsVertical() ? UI_ADJUST_MAXIMUM_WIDTH : UI_ADJUST_MAXIMUM_HEIGHT)) != 0)
        maxAcross = e;
    SetCurrentLimits(minW, maxW, minH, maxH);
    if (IsVertical())
        SetPreferredSize(e, along);
    else
        SetPreferredSize(along, e);
    ApplyLayoutRules();
}

// While everything is visible a collapsing bar gives all but one pixel of its thickness to
// the content beside it (the target, when it shares the bar's parent) and draws nothing.
bool UIScrollbar::UpdateCollapse() {
    if ((styleFlags_ & kStyleCollapse) == 0) return false;
    const bool fits = ContentFits();
    // Frame and target change only when the state flips; otherwise each drawing would shift them
    // again. At thickness 16 a vertical bar moves its left edge by 15 and the target grows by 15,
    // and both go back once the content no longer fits.
    if (fits == collapsed_) return collapsed_;
    const float give = (fits ? 1.0f : -1.0f) * (thickness_ - 1);
    PRect f = Frame();
    (IsVertical() ? f.left : f.top) += give;
    SetFrame(f);
    if (target_ != nullptr && target_->Parent() == Parent()) {
        const PRect c = target_->Frame();
        target_->ResizeTo(IsVertical() ? c.Width() + give : c.Width(),
                          IsVertical() ? c.Height() : c.Height() + give, true);
    }
    collapsed_ = fits;
    return collapsed_;
}

void UIScrollbar::Render(PBufferWindow* buffer) {
    // UpdateCollapse can change the frame, so it runs before Geometry reads it.
    if (target_ == nullptr || UpdateCollapse()) return;
    Geometry();
    uint32_t background = ResolveWidgetColor(kBackgroundToken, 0xff202020);
    if (!IsEnabled()) {
        UIWindowBase* window = Window();
        const uint32_t tint = window != nullptr ? window->DisabledTint() : 0;
        const auto alpha = static_cast<uint32_t>(window != nullptr ? window->DisabledAlpha() : 128);
        // The alpha is capped at 255 so that the shift keeps it within the top byte.
        background = BlendColor(background, (std::min(alpha, 255u) << 24) | (tint & 0xffffffu));
    }
    const uint32_t strength = std::min<uint32_t>(ResolveWidgetColor(kBevelToken, 2), 10);
    // A strength of 2 gives alpha 50, and the cap of 10 gives 250, the largest multiple of 25 that
    // fits the alpha byte.
    const uint32_t bevelAlpha = (strength * 25u) << 24;
    const uint32_t dark = BlendColor(background, bevelAlpha),
                   light = BlendColor(background, bevelAlpha | 0xffffffu);
    const PRect s = stripRect_;
    buffer->FillRect(s, 0, background);
    buffer->FillRect(PRect(s.left, s.top, s.right, s.top + 1), 1, dark);
    buffer->FillRect(PRect(s.left, s.bottom - 1, s.right, s.bottom), 1, dark);
    buffer->FillRect(PRect(s.left, s.top, s.left + 1, s.bottom), 1, dark);
    buffer->FillRect(PRect(s.right - 1, s.top, s.right, s.bottom), 1, dark);
    if (IsEnabled()) {
        // During a zoom drag the thumb is drawn from thumbRect_ as it stands, since ThumbRect
        // would overwrite it from the target's position.
        PRect thumb = zoomDragActive_ ? thumbRect_ : ThumbRect();
        if (IsVertical())
            thumb = PRect(thumb.left + 1, thumb.top + 1, thumb.right - 1, thumb.bottom - 1);
        else
            thumb = PRect(thumb.left - 1, thumb.top + 1, thumb.right + 1, thumb.bottom - 1);
        const uint32_t token = thumbPressed_   ? kKnobDragToken
                               : thumbHovered_ ? kKnobHoverToken
                                               : kKnobToken;
        buffer->FillRect(thumb, 1, ResolveWidgetColor(token, 0xff606060));
        if ((styleFlags_ & kStyleZoomHandles) != 0) DrawZoomHandles(buffer);
    }
    DrawArrows(buffer, background, dark, light);
}

void UIScrollbar::DrawArrows(PBufferWindow* buffer, uint32_t background, uint32_t dark,
                             uint32_t light) {
    const ScrollbarIcons& icons = ScrollbarIconSet(thickness_);
    auto line = [buffer](float l, float t, float r, float b, uint32_t c) {
        buffer->FillRect(PRect(l, t, r, b), 1, c);
    };
    // Each arrow square is inset by one pixel on the three sides away from the track.
    PRect a = arrow1Rect_, z = arrow2Rect_;
    if (IsVertical()) {
        a = PRect(a.left + 1, a.top + 1, a.right - 1, a.bottom);
        z = PRect(z.left + 1, z.top, z.right - 1, z.bottom - 1);
        // Dark lines on the right and bottom against light ones on the top and left make the
        // square look raised.
        line(a.left, a.bottom - 1, a.right, a.bottom, dark);
        line(a.left, a.bottom - 2, a.right, a.bottom - 1, dark);
        line(a.right - 1, a.top, a.right, a.bottom - 1, dark);
        line(a.left, a.top, a.right - 1, a.top + 1, light);
        line(a.left, a.top, a.left + 1, a.bottom - 1, light);
        buffer->FillRect(z, 0, background);
        line(z.left, z.top, z.right, z.top + 1, dark);
        line(z.right - 1, z.top, z.right, z.bottom, dark);
        line(z.left, z.bottom - 1, z.right, z.bottom, dark);
        line(z.left, z.top + 1, z.right - 1, z.top + 2, light);
        line(z.left, z.top + 1, z.left + 1, z.bottom - 1, light);
    } else {
        a = PRect(a.left + 1, a.top + 1, a.right, a.bottom - 1);
        z = PRect(z.left, z.top + 1, z.right - 1, z.bottom - 1);
        line(a.right - 1, a.top, a.right, a.bottom, dark);
        line(a.right - 2, a.top, a.right - 1, a.bottom, dark);
        line(a.left, a.bottom - 1, a.right, a.bottom, dark);
        line(a.left, a.top, a.right - 1, a.top + 1, light);
        line(a.left, a.top, a.left + 1, a.bottom, light);
        buffer->FillRect(z, 0, background);
        line(z.left, z.top, z.left + 1, z.bottom, dark);
        line(z.right - 1, z.top, z.right, z.bottom, dark);
        line(z.left, z.bottom - 1, z.right, z.bottom, dark);
        line(z.left + 1, z.top, z.left + 2, z.bottom - 1, light);
        line(z.left + 1, z.top, z.right - 1, z.top + 1, light);
    }
    const int first = IsVertical() ? 0 : 2, second = IsVertical() ? 1 : 3;
    DrawCentred(buffer, arrow1Pressed_ ? icons.held[first] : icons.plain[first], a);
    DrawCentred(buffer, arrow2Pressed_ ? icons.held[second] : icons.plain[second], z);
}

void UIScrollbar::DrawZoomHandles(PBufferWindow* buffer) {
    const PBufferWindow* icon = ScrollbarIconSet(thickness_).zoom;
    // The handles sit in squares at both ends of the full thumb, not of the adjusted rectangle
    // that Render fills.
    const PRect t = thumbRect_;
    const float side = IsVertical() ? t.Width() : t.Height();
    if (IsVertical()) {
        DrawCentred(buffer, icon, PRect(t.left, t.top, t.right, t.top + side));
        DrawCentred(buffer, icon, PRect(t.left, t.bottom - side, t.right, t.bottom));
    } else {
        DrawCentred(buffer, icon, PRect(t.left, t.top, t.left + side, t.bottom));
        DrawCentred(buffer, icon, PRect(t.right - side, t.top, t.right, t.bottom));
    }
}

void UIScrollbar::JumpToEnd(bool toEnd) {
    const Span s = ReadSpan();
    const float wanted = toEnd ? s.Last() : s.start;
    if (s.position == wanted) return;
    MoveTarget(wanted);
}

void UIScrollbar::MouseDown(PPoint point, int buttons, int clicks, int modifiers) {
    // The branches below can poll the mouse until it is released, and a press arriving in that
    // time is dropped.
    if (inMouseDown_ || target_ == nullptr) return;
    inMouseDown_ = true;
    const PRect thumb = ThumbRect();
    // Areas are tested from the most specific to the least: zoom handles lie on the thumb, and
    // arrows and thumb lie on the strip, so the strip may only answer last.
    const int32_t handle = (styleFlags_ & kStyleZoomHandles) != 0 ? ZoomHandleAt(point) : -1;
    if (handle >= 0) {
        DragZoomHandle(point, buttons, handle);
    } else if (arrow1Rect_.Contains(point) || arrow2Rect_.Contains(point)) {
        const bool second = arrow2Rect_.Contains(point);
        if (clicks == 2 && (styleFlags_ & kStyleDoubleClickJumps) != 0) {
            JumpToEnd(second);
        } else {
            (second ? arrow2Pressed_ : arrow1Pressed_) = true;
            Invalidate(false);
            HandleArrowHold(second ? 1.0f : -1.0f, modifiers);
            arrow1Pressed_ = arrow2Pressed_ = false;
            Invalidate(false);
        }
    } else if (thumb.Contains(point)) {
        if (clicks >= 2 && zoomCallback_ != nullptr)
            ToggleZoom();
        else
            DragThumb(point, buttons);
    } else if (stripRect_.Contains(point)) {
        PageTowards(point, buttons);
    }
    inMouseDown_ = false;
}

void UIScrollbar::HandleArrowHold(float direction, int32_t modifiers) {
    UIWindowBase* window = Window();
    int32_t held = 0;
    for (;;) {
        // The first impulse goes out before any waiting, so a short click still scrolls once. The
        // wait is split into five pauses of kRepeatPoll, so a release is noticed after one of them
        // and not after the whole kArrowRepeat.
        MouseWheel(PPoint(0, 0), -direction, modifiers);
        for (int64_t waited = 0; waited < kArrowRepeat; waited += kRepeatPoll) {
            WidgetLoopPause(window, kRepeatPoll);
            WidgetMouse(window, nullptr, &held);
            if (held == 0) return;
        }
    }
}

void UIScrollbar::DragThumb(PPoint press, int32_t buttons) {
    thumbPressed_ = true;
    Invalidate(false);
    const float track = TrackLength();
    const float length = AlongExtent(thumbRect_);
    // A thumb that fills its track has nowhere to go, and the fraction below would divide by
    // almost nothing.
    if (track - length >= 0.5f) {
        UIWindowBase* window = Window();
        const float grab = Along(press) - AlongStart(thumbRect_);
        const float base = AlongStart(Frame()) + AlongExtent(arrow1Rect_);
        PPoint pointer = press, last = press;
        int32_t held = buttons;
        while (held != 0) {
            if (pointer != last) {
                last = pointer;
                // The secondary button makes the drag finer: a pointer 60 away from the press
                // counts as 6.
                const float scale = (held & kSecondaryButton) != 0 ? 0.1f : 1.0f;
                const float along = Along(press) + (Along(pointer) - Along(press)) * scale;
                // Subtracting grab keeps the thumb under the same point of the pointer. With base
                // 16, the thumb at 136 and a press at 146, grab is 10; a pointer at 206 and 240 of
                // free track give (206 - 10 - 16) / 240 = 0.75, so with 800 to scroll from 0 the
                // position is 600.
                const float fraction = (along - grab - base) / (track - length);
                const Span s = ReadSpan();
                const float position =
                    std::max(std::min((s.end - s.start - s.visible) * fraction + s.start, s.Last()),
                             s.start);
                if (position != s.position) {
                    if (window != nullptr) window->DisableUpdates();
                    MoveTarget(position);
                    if (window != nullptr) window->EnableUpdates();
                    InvalidateMoved();
                }
            }
            WidgetLoopPause(window, dragPoll_);
            WidgetMouse(window, &pointer, &held);
        }
    }
    thumbPressed_ = false;
    Invalidate(false);
}

void UIScrollbar::PageTowards(PPoint press, int32_t buttons) {
    UIWindowBase* window = Window();
    // Kept as a running value across the passes, while the span is read again for each step so
    // that the limits follow a target whose content changes.
    float position = ReadSpan().position;
    PPoint pointer = press;
    int32_t held = buttons;
    bool first = true;
    while (held != 0) {
        const PRect thumb = ThumbRect();
        if (!thumb.Contains(pointer)) {
            const Span s = ReadSpan();
            // Pages go towards the pointer until the thumb lies under it. With 200 visible, a
            // press past the thumb goes from 400 to 600 and then 800, or by 100 at a time with the
            // secondary button.
            const float step = (held & kSecondaryButton) != 0 ? s.visible / 2 : s.visible;
            position += Along(pointer) < AlongStart(thumb) ? -step : step;
            position = std::max(std::min(position, s.Last()), s.start);
            MoveTarget(position);
            InvalidateMoved();
        }
        // The first step has been made by now; pageDelay_ separates it from the second, and
        // pageRepeat_ sets the pace after that.
        WidgetLoopPause(window, first ? pageDelay_ : pageRepeat_);
        first = false;
        WidgetMouse(window, &pointer, &held);
    }
}
