#pragma once
// UIScrollbar: a strip with an arrow button at each end and a thumb between them that shows
// and moves the scroll position of one target element. The bar never owns its target; it
// reads and writes the target's scroll record. In data mode (the default) the target's data
// rectangle is the whole extent; in offset mode the target's frame is, and its data
// rectangle the visible window onto it. Wheel steps and arrow presses glide through a
// smooth scroller; the thumb drags; the strip pages while the button is held.

#include <cstdint>

#include "ui/core/element/UIElement.h"
#include "ui/widgets/UISmoothScroller.h"

// Told of a zoom: (visible extent, start as a fraction of the track, user data, what: 0 the
// end handle was dragged, 1 the start handle, 2 the zoom toggle).
using UIScrollZoomCallback = void (*)(float extent, float start, void* userData, int32_t what);

class UIScrollbar : public UIElement {
public:
    static constexpr uint32_t kStyleDoubleClickJumps = 0x1;
    // The thumb's end squares become handles that change the visible extent.
    static constexpr uint32_t kStyleZoomHandles = 0x2;
    static constexpr uint32_t kStyleCollapse = 0x8;
    static constexpr uint32_t kStyleInvalidateWindow = 0x10;

    UIScrollbar(PRect frame, const char* name, int32_t orientation, UIElement* target,
                float minZoomThumb);
    ~UIScrollbar() override;

    void SetTarget(UIElement* target) { target_ = target; }
    UIElement* Target() const { return target_; }
    void SetCompanion(UIElement* companion) { companion_ = companion; }
    UIElement* Companion() const { return companion_; }
    bool IsVertical() const { return orientation_ == 1; }
    void SetOffsetMode(bool on) { offsetMode_ = on; }
    bool OffsetMode() const { return offsetMode_; }

    void SetThickness(float thickness);
    float Thickness() const { return thickness_; }
    // 1 while collapsed to a line, else the thickness.
    float EffectiveThickness() const;
    bool IsCollapsed() const { return collapsed_; }
    void SetScrollSteps(float a, float b, float c);
    void GetScrollSteps(float* a, float* b, float* c) const;
    void SetRepeatTimes(int32_t dragPoll, int32_t pageRepeat, int32_t pageDelay);
    void GetRepeatTimes(int32_t* dragPoll, int32_t* pageRepeat, int32_t* pageDelay) const;
    void SetStyleFlags(uint32_t flags) { styleFlags_ = flags; }
    uint32_t StyleFlags() const { return styleFlags_; }

    // The visible part's start as a fraction of the room it can move in, and the visible
    // part's share of the whole; both 0..1.
    void ScrollFraction(float* fraction, float* proportion);
    bool ContentFits();
    PRect ThumbRect();
    PRect Arrow1Rect() const { return arrow1Rect_; }
    PRect Arrow2Rect() const { return arrow2Rect_; }
    bool IsThumbHovered() const { return thumbHovered_; }
    const UISmoothScroller& Scroller() const { return scroller_; }

    // The zoom handles and the zoom toggle report here; nothing is installed by default.
    void SetZoomCallback(UIScrollZoomCallback callback, void* userData);
    // Remember and put back the target's data rectangle and position (the zoom toggle).
    void SaveZoomState();
    void RestoreZoomState();

    void HandleArrowHold(float direction, int32_t modifiers);
    bool SmoothScrollStep();

    void Render(PBufferWindow* buffer) override;
    void ComputeOwnSize() override;
    void MouseDown(PPoint point, int buttons, int clicks, int modifiers) override;
    void MouseMoved(PPoint point, UITransitMode transit, PMessage* dragMessage) override;
    void MouseWheel(PPoint point, float delta, int modifiers) override;
    void PreciseScroll(PPoint point, float dx, float dy, int modifiers) override;

private:
    // The scrolled extent along the bar's axis.
    struct Span {
        float start = 0, end = 0;  // the whole extent
        float visible = 0;         // the visible extent
        float position = 0;        // the visible part's start
        float Last() const;        // the largest position
    };
    Span ReadSpan();
    float Along(PPoint p) const { return IsVertical() ? p.y : p.x; }
    float AlongStart(PRect r) const { return IsVertical() ? r.top : r.left; }
    float AlongExtent(PRect r) const { return IsVertical() ? r.Height() : r.Width(); }
    void Geometry();
    float TrackLength() const;
    void MoveTarget(float position);
    void InvalidateMoved();
    bool UpdateCollapse();
    void DragThumb(PPoint press, int32_t buttons);
    void PageTowards(PPoint press, int32_t buttons);
    void JumpToEnd(bool toEnd);
    void DrawArrows(PBufferWindow* buffer, uint32_t background, uint32_t dark, uint32_t light);
    void DrawZoomHandles(PBufferWindow* buffer);
    // 0 the end handle, 1 the start handle, -1 neither.
    int32_t ZoomHandleAt(PPoint point) const;
    // Resize arrows along the bar over a zoom handle, the arrow elsewhere.
    void ShowZoomHandleCursor(PPoint point, bool inside);
    void DragZoomHandle(PPoint press, int32_t buttons, int32_t handle);
    void ToggleZoom();

    UIElement* target_;
    UIElement* companion_ = nullptr;
    int32_t orientation_;
    float thickness_ = 14;
    float scrollSteps_[3] = {0.1f, 0.1f, 0};
    float minZoomThumb_;
    int32_t dragPoll_ = 50000;
    int32_t pageRepeat_ = 100000;
    int32_t pageDelay_ = 200000;
    bool inMouseDown_ = false;
    uint32_t styleFlags_ = kStyleDoubleClickJumps;
    PRect arrow1Rect_{0, 0, 0, 0}, arrow2Rect_{0, 0, 0, 0}, thumbRect_{0, 0, 0, 0},
        stripRect_{0, 0, 0, 0};
    bool arrow1Pressed_ = false, arrow2Pressed_ = false;
    bool offsetMode_ = false;
    bool thumbHovered_ = false;
    bool thumbPressed_ = false;
    bool collapsed_ = false;
    bool zoomDragActive_ = false;
    UIScrollZoomCallback zoomCallback_ = nullptr;
    void* zoomUserData_ = nullptr;
    PRect savedDataRect_{0, 0, -1, -1};
    PPoint savedPosition_;
    UISmoothScroller scroller_;
};
