#pragma once
// UIWindowBase: the part of a window that its element tree relies on: the window lock with
// its owner-thread rule, invalidation requests, update holds, scheduled layouts, default
// child margins and the elements the pointer tracks. The window lock is recursive; only
// the registered owner thread (any thread while none is registered) may take it, and no
// thread may once the window has quit.
//
// Which thread runs what, and the order of the window's locks: UIWindowLock.h.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/chunks/PBufferWindow.h"
#include "base/geometry/PRect.h"
#include "base/messaging/PLooper.h"
#include "base/strings/PString.h"
#include "ui/core/element/UIElementHost.h"
#include "ui/core/element/UIElementWatcher.h"
#include "ui/core/window/UIFeedbackList.h"
#include "ui/core/window/UILayerStack.h"
#include "ui/core/window/UIMouseRouter.h"
#include "ui/core/window/UIPlatformWindow.h"
#include "ui/core/window/UIRedrawState.h"
#include "ui/core/window/UIWindowAnimator.h"
#include "ui/core/window/UIWindowAttachments.h"
#include "ui/core/window/UIWindowLock.h"
#include "ui/core/window/UIWindowTypes.h"

class Context;
class HelpBubble;
class PBufferWindow;
class PFont;
class PMessage;
class TimerManager;
class UIAnchoredBubble;
class UIBubbleLayer;
class UIElement;
class UIFlyingTextControl;
class UIHelpController;
class UIMenuItem;
class UIPopUp;
class UIProgressBar;
class UIRoundedBackground;
class UIString;
class UITextEditSession;
struct UIMouseEventQueue;

// WindowMutex(): the window lock for std::unique_lock with std::try_to_lock.
using UIWindowMutex = UIWindowLock;

class UIWindowBase;
// Tells whether a window still exists: it ends when the window's destruction begins (in
// EndMouseInput, which derived windows call first).
using UIWindowWatcher = UIWatcher<UIWindowBase>;

// A window: a looper that owns a tree of elements, the layers above it (UILayerStack), its
// animations (UIWindowAnimator) and what must be laid out and redrawn (UIRedrawState).
// Everything that touches the operating system goes to the window's platform
// (UIPlatformWindow), which the platform class installs; sizes called logical are pixels
// divided by the display scale.
class UIWindowBase : public PLooper, public UIElementHost {
    // What its elements ask of the window; UIWindowElementHost.cpp passes each to the
    // window's own operation.
    UIWindowBase* HostWindow() override;
    bool HostLock() override;
    void HostUnlock() override;
    void HostAssertLocked() const override;
    void HostInvalidate(const PRect& rect, int mode, UIElement* source) override;
    void HostFlush() override;
    void HostDisableUpdates() override;
    void HostEnableUpdates() override;
    int HostScheduleLayout(UIElement* element, int mode, PPoint size) override;
    bool HostRelayoutPending() const override;
    bool HostIsShown() const override;
    void HostDefaultMargins(float* margins) const override;
    void HostForgetElement(UIElement* element) override;
    void HostClearTrackedBelow(UIElement* ancestor) override;
    Context* HostDefaultContext() const override;
    int64_t HostNow() const override;

public:
    // The frame gets right > left and bottom > top; the name is the looper's. The title is
    // the platform class's business.
    UIWindowBase(PRect frame = PRect(0, 0, 1, 1), const char* name = nullptr,
                 const char* title = nullptr, int look = 0, uint32_t flags = 0);
    // A running window is ended by Quit (which deletes it); one that never ran by its owner.
    ~UIWindowBase() override;
    UIWindowBase(const UIWindowBase&) = delete;
    UIWindowBase& operator=(const UIWindowBase&) = delete;
    // What UIWindowWatcher holds.
    std::shared_ptr<UILifeRecord<UIWindowBase>> LifeRecord() const { return life_; }

    // ---- the looper side ----
    // Closes the layers, stops the animations, empties the root, destroys the platform window
    // and waits for any thread inside the window lock; then, when the looper thread runs,
    // ends it, which deletes the window.
    void Quit() override;
    // Lays the root out once and starts the looper thread; 0 when it already runs.
    uint32_t Run() override;
    // Gives the window lock and the looper lock this owner thread (0: any thread).
    void SetLockOwner(uint32_t threadId) override;
    // A close request of a window with UI_WINDOW_HIDE_ON_CLOSE hides it and keeps it running.
    bool MessageReceived(PMessage* message) override;
    // Run, then ShowWindow.
    virtual void Show();

    // ---- the platform operations, forwarded to the platform (UIPlatformWindow.h) ----
    PPoint ConvertToScreen(PPoint where) { return Platform().ConvertToScreen(where); }
    PPoint ConvertFromScreen(PPoint where) { return Platform().ConvertFromScreen(where); }
    PRect Bounds() { return Platform().Bounds(); }
    PRect Frame() { return Platform().Frame(); }
    PRect PlacementFrame() { return Platform().PlacementFrame(); }
    PRect ScreenFrame() { return Frame(); }
    void MoveTo(PPoint screenPosition) { Platform().MoveTo(screenPosition); }
    bool ResizeTo(float width, float height) { return Platform().ResizeTo(width, height); }
    void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight) {
        Platform().SetSizeLimits(minWidth, maxWidth, minHeight, maxHeight);
    }
    void GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight) {
        Platform().GetSizeLimits(minWidth, maxWidth, minHeight, maxHeight);
    }
    const char* Title() { return Platform().Title(); }
    void SetTitle(const char* title) { Platform().SetTitle(title); }
    void Raise() { Platform().Raise(); }
    void SetAlwaysOnTop(bool onTop) { Platform().SetAlwaysOnTop(onTop); }
    void ShowWindow() { Platform().ShowWindow(); }
    void HideWindow() { Platform().HideWindow(); }
    bool IsHidden() { return Platform().IsHidden(); }
    bool IsMinimized() { return Platform().IsMinimized(); }
    void Restore() { Platform().Restore(); }
    bool IsActive() { return Platform().IsActive(); }
    bool HasKeyboardFocus() { return Platform().HasKeyboardFocus(); }
    void SetKeyboardFocus(bool focused, bool post) { Platform().SetKeyboardFocus(focused, post); }
    void Flush() { Platform().Flush(); }
    void AllocateBitmap(int width, int height) { Platform().AllocateBitmap(width, height); }
    PBufferWindow* Bitmap() { return Platform().Bitmap(); }
    void FlushRect(PRect rect) { Platform().FlushRect(rect); }
    void ShowRect(PRect rect) { Platform().ShowRect(rect); }
    bool CanUpdateImmediately(PRect rect) { return Platform().CanUpdateImmediately(rect); }
    void WakePlatformLoop() { Platform().WakePlatformLoop(); }
    void DestroyPlatformWindow() { Platform().DestroyPlatformWindow(); }
    void GetMouse(PPoint* where, int* buttons) { Platform().GetMouse(where, buttons); }
    void DragMessage(PMessage* message, PBufferWindow* image, PPoint hotspot,
                     PBufferWindow* copyImage, PBufferWindow* linkImage) {
        Platform().DragMessage(message, image, hotspot, copyImage, linkImage);
    }
    int AlertOKCancel(const char* title, const char* text) {
        return Platform().AlertOKCancel(title, text);
    }
    int AlertYesNo(const char* title, const char* text) {
        return Platform().AlertYesNo(title, text);
    }
    int AlertYesNoCancel(const char* title, const char* text) {
        return Platform().AlertYesNoCancel(title, text);
    }
    void ShowAlert(const char* title, const char* text, bool error) {
        Platform().ShowAlert(title, text, error);
    }
    UIMenuItem* PopUpMenu(PPoint where, UIPopUp* menu) { return Platform().PopUpMenu(where, menu); }
    void PostMouseClick(PPoint where) { Platform().PostMouseClick(where); }
    void ShowShellMenu(PPoint where, std::vector<std::string> files) {
        Platform().ShowShellMenu(where, std::move(files));
    }
    void* NativeHandle() { return Platform().NativeHandle(); }
    void* ParentHandle() { return Platform().ParentHandle(); }
    void TextEditingEnding(bool accept) { Platform().TextEditingEnding(accept); }
    bool HasPlatformWindow() { return Platform().HasPlatformWindow(); }
    void PlatformSmoothResize() { Platform().PlatformSmoothResize(); }
    bool HasPlatformSmoothResize() { return Platform().HasPlatformSmoothResize(); }
    void RunOnMainThread(std::function<void()> function) {
        Platform().RunOnMainThread(std::move(function));
    }
    void SetTransparency(float opacity) { Platform().SetTransparency(opacity); }

    // ---- window state ----
    int Look() const { return look_; }
    uint32_t Flags() const { return flags_; }
    // The construction frame with its sides in order.
    PRect RequestedFrame() const { return requestedFrame_; }
    // Pixels per logical unit; 1 until the platform class sets it.
    float DisplayScale() const { return displayScale_; }
    // Calls the focus handler with (window, focused) when one is set.
    void FocusChanged(bool focused);
    // Any thread may set them, also while the platform already delivers events.
    void SetFocusHandler(std::function<void(UIWindowBase*, bool)> handler);
    void SetQuitHandler(std::function<void(UIWindowBase*)> handler);

    // ---- feedback entries: forwards to UIFeedbackList, which documents them ----
    using FeedbackEntry = UIFeedbackEntry;
    void SetFeedbackHandler(std::function<void(UIWindowBase*)> handler);
    FeedbackEntry* AddFeedbackEntry(const char* text, bool hasProgress, bool flag, bool visible);
    void UpdateFeedbackEntry(FeedbackEntry* entry, const char* text, float progress);
    void RemoveFeedbackEntry(FeedbackEntry* entry);
    int CountFeedbackEntries() const;
    FeedbackEntry* FeedbackEntryAt(int index) const;
    // A bubble with a line per entry (and its progress bar), or null when no entry is
    // visible; the caller owns it (normally AddLayer takes it). The entries remember the
    // labels and bars made for them. The panel has rounder corners, wider margins and is
    // already laid out at its preferred size.
    UIBubbleLayer* BuildFeedbackBubble();
    UIBubbleLayer* BuildFeedbackPanel();

    // ---- root, start-up values and small services ----
    // Only while the window is open and its lock is granted. takeOverChildren moves the old
    // root's children over (they stay attached); otherwise the old tree is detached.
    void SetRootElement(UIElement* element, bool takeOverChildren, bool deleteOld,
                        bool sizeWindowToElement);
    UIElement* RootElement() const { return root_; }
    // Null out of range.
    UIElement* RootChildAt(int index) const;
    int RootChildCount() const;
    // In the root's tree or a layer's (top layer first); false for null, a closed window or a
    // refused lock.
    bool ContainsElement(const UIElement* element);
    // The element is the root or lies below it.
    static bool TreeContains(const UIElement* element, const UIElement* root) {
        return UILayerStack::TreeContains(element, root);
    }
    // Position = left-top; the size is scaled by the display scale.
    void SetInitialFrame(PRect frame);
    void SetInitialSize(float width, float height);
    PRect InitialFrame() const;
    // Run has laid the root out.
    bool LaidOut() const { return laidOut_; }
    uint64_t UserValue() const { return userValue_; }
    void SetUserValue(uint64_t value) { userValue_ = value; }
    // Switches the colour theme and redraws everything.
    void ApplyTheme(const char* themeName, bool onlyExisting);
    // The colour moved towards the disabled tint, at the disabled alpha.
    uint32_t DisabledColor(uint32_t argb) const;
    PRect RectToScreen(PRect rect);
    PRect RectFromScreen(PRect rect);
    // A debugging aid: a rectangle of the colour (green for 0) fades out over two seconds.
    // Defined with the widgets, whose background element it shows.
    void FlashRect(PRect rect, uint32_t argb);
    // General timers for the window's elements, on the window's clock; made on first use,
    // owned by the window.
    TimerManager* GetTimerManager();
    // Resizes the platform window's content (logical) on the program's behalf.
    bool ResizeWindow(float width, float height);
    // Set while the program itself resizes the platform window.
    bool ProgramResize() const { return programResize_; }
    void SetProgramResize(bool set) { programResize_ = set; }

    // The window lock (UIWindowLock.h): false (and nothing locked) after Quit or on a
    // thread other than the owner.
    static constexpr int64_t kLockRetryMicroseconds = UIWindowLock::kRetryMicroseconds;
    bool LockWindow() { return lock_.Lock(); }
    void UnlockWindow() { lock_.Unlock(); }
    bool IsLockedByCaller() const { return lock_.HeldByCaller(); }
    // Debug builds stop here unless the calling thread holds the window lock (or the window
    // has quit and draws no more): what changes the structure rendering walks calls it.
    void AssertLockedByCaller() const;
    // The window lock for scoped use under the same rules as LockWindow; it can be refused,
    // so it only offers try_lock: std::unique_lock<UIWindowMutex> lock(w->WindowMutex(),
    // std::try_to_lock), then check owns_lock().
    UIWindowMutex& WindowMutex() { return lock_; }
    void SetOwnerThread(std::thread::id owner) { lock_.SetOwner(owner); }
    bool HasQuit() const { return lock_.Closed(); }

    // The window takes the root and attaches its subtree; the old root is deleted.
    void SetRoot(UIElement* root);
    UIElement* Root() const { return root_; }

    // Adds the area (cut to the window) to the one dirty rectangle that the next render
    // draws, and tells the platform (FlushRect). Mode > 0 draws it at once where the platform
    // allows (CanUpdateImmediately). While updates are held the area is dropped: the end of
    // the hold redraws. Safe from any thread: the dirty rectangle has its own small lock.
    void Invalidate(const PRect& rect, int mode, UIElement* source);
    void RedrawAll();
    // The pending area: none or one rectangle.
    std::vector<PRect> DirtyRects() const { return redraw_.Pending(); }
    void ClearDirtyRects() { redraw_.Clear(); }

    // Update holds. The guards' kind counts only; the thread-aware kind (around a relayout)
    // redraws everything at its end only when another thread invalidated meanwhile.
    void SetUpdatesEnabled(bool enable, bool redraw);
    void DisableUpdates() { redraw_.Hold(); }
    void EnableUpdates();
    bool UpdatesHeld() const { return redraw_.Held(); }

    // A layout request: an element inside a layer's tree schedules that layer; anything
    // else the root, mode 0 at the window's size, 1 at its preferred size, 2 at the size
    // given (a pending 1 or 2 is not downgraded by a later 0).
    int ScheduleLayout(UIElement* element, int mode, PPoint size);
    void ScheduleLayerLayout(layer_id id, UIElement* element, bool atPreferredSize);
    bool RelayoutPending() const { return redraw_.AnyPending(); }
    bool RootLayoutPending() const { return redraw_.RootPending(); }
    // Lays out the root at the window's size when a layout was asked for.
    void PerformPendingLayouts();
    void SetSize(float width, float height);
    void SetShown(bool shown) { shown_ = shown; }
    bool IsShown() const { return shown_; }

    // Layers (UILayerStack.h), bottom to top: plain layers, then class 1, then class 2.
    // AddLayer returns 0 (the caller keeps the element) when the window is closed or its
    // lock is refused.
    layer_id AddLayer(UIElement* element, PPoint where, float opacity, uint32_t flags,
                      uint32_t hint, bool layoutFirst, uint32_t groupMask, layer_id linkedLayer);
    void SetLayerCloseHandler(layer_id id, std::function<void(layer_id)> handler);
    // Closes the layers whose opener (UILayerOpener) is the element or inside its tree: an
    // element about to change what its pop-ups' entries reach closes them first. Window lock.
    void CloseLayersOpenedWithin(const UIElement* tree);
    void CloseLayer(layer_id id, bool deleteElement, bool notify);
    void CloseLayerRecord(layer_info* layer, bool deleteElement, bool notify);
    void RemoveLayerRecord(layer_info* layer, bool deleteElement);
    void CloseTopLayer(bool deleteElement);
    void CloseAllLayers();
    // Every open layer laid out again at its content's preferred size, kept inside the
    // window (what it shows changed size). Window lock.
    void RelayoutLayers();
    bool CloseTopModalLayer();
    void HideLayer(layer_id id);
    void ShowLayer(layer_id id);
    // Moves the layer's tree, redrawing both places.
    void MoveLayerTo(layer_id id, PPoint where);
    void MoveLayerRecord(layer_info* layer, PPoint where);
    // Lays the layer out at the new size; a negative size keeps that dimension.
    void ResizeLayer(layer_id id, float width, float height);
    void ResizeLayerRecord(layer_info* layer, float width, float height);
    // Redraws the old frame and the element's present one.
    void InvalidateLayerChange(layer_info* layer, PRect oldFrame);
    // The layer's element is deleted; the new one is laid out at its preferred size in the
    // old one's place. Under the window lock, which they take; refused, nothing changes.
    void ReplaceLayerElement(layer_id id, UIElement* element);
    void SwapLayerElement(layer_info* layer, UIElement* element);
    // The element (null for an unknown id) and, where asked, its left-top, the opacity, the
    // layer's buffer and whether the layer is modal.
    UIElement* GetLayer(layer_id id, PPoint* where, float* opacity, PBufferWindow** buffer,
                        bool* modal);
    UIElement* GetLayer(layer_id id, PPoint* where, float* opacity, bool* modal);
    UIElement* GetLayerInfo(layer_info* layer, PPoint* where, float* opacity,
                            PBufferWindow** buffer, bool* modal);
    bool IsLayerListed(const layer_info* layer) const { return layers_.Contains(layer); }
    // The topmost layer whose tree holds the element, 0 when none does.
    layer_id LayerIdContaining(const UIElement* element);
    bool IsInAnyLayer(const UIElement* element) { return layers_.Holding(element) != nullptr; }
    void SetLayerFlags(layer_id id, uint32_t flags) { SetLayerRecordFlags(FindLayer(id), flags); }
    void SetLayerRecordFlags(layer_info* layer, uint32_t flags);
    // Nearly invisible or fading out; false for an unknown id.
    bool IsLayerFading(layer_id id) { return layers_.Fading(id); }
    layer_id TopLayerID();
    bool HasLayer(layer_id id) { return FindLayer(id) != nullptr; }
    layer_info* FindLayer(layer_id id) { return layers_.Find(id); }
    layer_info* LayerAt(int index) { return layers_.At(index); }
    int CountLayers() const { return layers_.Count(); }
    layer_id LayerIdOf(const UIElement* element) { return layers_.IdOf(element); }
    uint32_t GetLayerFlags(layer_id id);
    uint32_t LayerGroups() const { return layers_.Groups(); }
    void SetLayerGroups(uint32_t groups);

    // Lays out what is pending, then redraws the dirty rectangles into the bitmap (window
    // coordinates = bitmap pixels) under the window lock; false when the lock is refused.
    // Elements outside the dirty rectangles are not visited.
    bool Render(PBufferWindow& bitmap);
    // With the window lock held: draws the area together with the pending dirty rectangle
    // into Bitmap(); nothing when no root or nothing is pending.
    void RenderRect(PRect area);
    // Draws one layer's whole tree into the layer's own buffer when it meets the area.
    bool RenderLayerToBuffer(int index, PRect area);
    void RenderElementToBuffer(PBufferWindow* buffer, UIElement* element, PPoint offset);
    // Called by an element that restricts its children's clipping, from its Render: the
    // children (or only the one named) are drawn within this rectangle.
    void SetChildClipOverride(PRect clip, UIElement* child);
    // Every element of the root's tree hears of a new display scale, children first; the
    // whole window is redrawn.
    void NotifyScaleChanged();
    // The platform window's content became width x height logical units.
    void WindowResized(int width, int height, bool relayout);
    // Logical minimum sizes that replace the root's own when above 0.
    void SetMinimumWindowSize(float width, float height);
    // Where a window that must fit its display learns the display's bounds.
    void SetDisplayBoundsSource(std::function<PRect(UIWindowBase*)> source) {
        displayBounds_ = std::move(source);
    }
    // Elements whose Render ran during the last Render call.
    int32_t RenderedElements() const { return rendered_; }

    // How disabled elements are drawn: their colour blended towards the tint at this alpha.
    uint32_t DisabledTint() const { return disabledTint_; }
    int32_t DisabledAlpha() const { return disabledAlpha_; }
    void SetDisabledLook(uint32_t tint, int32_t alpha) {
        disabledTint_ = tint;
        disabledAlpha_ = alpha;
    }

    // Animations: forwarded to the animator (UIWindowAnimator.h, which documents them).
    // None is added once the window has quit.
    static constexpr bigtime_t kAnimationPeriod = UIWindowAnimator::kPeriod;
    void SetClock(std::function<bigtime_t()> clock) { animator_.SetClock(std::move(clock)); }
    bigtime_t Now() const { return animator_.Now(); }
    UIAnimation* AddAnimation(bigtime_t duration, std::function<bool(bigtime_t)> fn) {
        return AddAnimationAt(Now(), duration, std::move(fn));
    }
    UIAnimation* AddAnimationAt(bigtime_t start, bigtime_t duration,
                                std::function<bool(bigtime_t)> fn) {
        return animator_.Add(UIWindowAnimator::Make(std::move(fn), start, duration));
    }
    UIAnimation* AddAnimationCallback(UIAnimationCallback callback, bigtime_t duration,
                                      void* userData) {
        return AddAnimationCallbackAt(callback, Now(), duration, userData);
    }
    // A layer animation for a layer that one already animates updates that one instead.
    UIAnimation* AddAnimationCallbackAt(UIAnimationCallback callback, bigtime_t start,
                                        bigtime_t duration, void* userData);
    UIAnimation* AddAnimationCallbackIfIdle(UIAnimationCallback callback, bigtime_t duration,
                                            void* userData, UIAnimation** existing) {
        return animator_.AddIfIdle(UIWindowAnimator::Make(callback, userData, Now(), duration),
                                   existing);
    }
    void RemoveAnimation(UIAnimation* animation) { animator_.Remove(animation); }
    // Removes the animations of that layer with their records.
    void RemoveAnimationsFor(const layer_info* layer);
    void AnimateLayer(layer_id id, bigtime_t duration, bool fade, float fromOpacity,
                      float toOpacity, bool move, bool relayout, PRect from, PRect to,
                      bool closeAtEnd, bool deleteElement, bool easeOut);
    void AnimateLayerAt(layer_id id, bigtime_t start, bigtime_t duration, bool fade,
                        float fromOpacity, float toOpacity, bool move, bool relayout, PRect from,
                        PRect to, bool closeAtEnd, bool deleteElement, bool easeOut);
    static bool LayerAnimationStep(void* record, bigtime_t elapsed);
    bool IsLayerAnimating(const layer_info* layer) const { return layer && layer->animating; }
    bool HasAnimation(const UIAnimation* animation) { return animator_.Has(animation); }
    UIAnimation* FirstAnimation() { return animator_.First(); }
    size_t CountAnimations() { return animator_.Count(); }
    bool AnimationsRunning() { return animator_.Running(); }
    // The caller holds the window lock.
    void RunAnimations() { animator_.Step(); }
    void SetAnimationThreadEnabled(bool enabled) { animator_.SetThreadEnabled(enabled); }
    bool AnimationThreadStarted() const { return animator_.ThreadStarted(); }

    void SetDefaultMargins(float left, float top, float right, float bottom);
    void GetDefaultMargins(float* margins) const;

    // Null once the element is deleted.
    UIElement* HoverElement() const { return mouse_.Hover(); }
    UIElement* PressedElement() const { return mouse_.Pressed(); }
    void SetHoverElement(UIElement* e);
    void SetPressedElement(UIElement* e);
    // Clears the tracked elements that lie below the ancestor.
    void ClearTrackedBelow(UIElement* ancestor);
    // Forgets every reference the window keeps to the element.
    void ForgetElement(UIElement* element);

    // State that code above the window keeps with it (the dialogs' recent-file rows, for one).
    UIWindowAttachments& Attachments() { return attachments_; }

    // Where the messages of elements go that have no target of their own, nor an ancestor
    // with one; null until set.
    Context* DefaultContext() const { return defaultContext_; }
    void SetDefaultContext(Context* context) { defaultContext_ = context; }

    // The mouse cursor kind last set for this window (SetMouseCursor); 0 at first.
    int32_t CursorKind() const { return cursorKind_.load(); }
    void RecordCursorKind(int32_t kind) { cursorKind_.store(kind); }
    // Window drags that run (a panel moving the window with the pointer); while any runs,
    // the rest of the window knows the pointer belongs to the drag.
    void WindowDragStarted() { windowDrags_.fetch_add(1); }
    void WindowDragEnded() { windowDrags_.fetch_sub(1); }
    int32_t RunningWindowDrags() const { return windowDrags_.load(); }
    // Mouse input (UIWindowMouse.cpp; which thread runs what: UIWindowLock.h).
    int PostMouseDown(int x, int y, int modifiers, int clicks, int buttons);
    int PostMouseUp(int x, int y);
    void HandleMouseButton(mouse_down_info info);
    void MouseMovedAt(int x, int y, int buttons, PMessage* drag);
    // The pointer left the window: its help closes and does not come up again from the
    // position the platform last reported inside (no motion follows to tell it left).
    void PointerLeftWindow();
    // A motion that carries a dragged message to the elements even when the pointer rests
    // where the last motion left it (a drop from another program arrives without moving).
    void DragMovedAt(int x, int y, int buttons, PMessage* drag);
    // One motion pass at the last pointer position although it did not change (hover
    // feedback that depends on the modifier keys).
    void RefreshHover();
    // The element that got the wheel or scroll, or null.
    UIElement* MouseWheelAt(int x, int y, int modifiers, float delta);
    UIElement* PreciseScrollAt(int x, int y, int modifiers, float dx, float dy);
    // No press or release waits or runs.
    bool MouseEventsIdle();
    // Stops the mouse-event queue (waiting for a running press, unless the press itself is
    // destroying the window) and ends the window's life record (its watchers see it gone).
    // Derived windows call it first in their destructor, so that no press runs on into
    // their members.
    void EndMouseInput();

    UIElement* FindElementAt(PPoint where, bool hover, bool press);
    UIElement* LayerElementAt(PPoint where, bool hover, bool press, int* hitLayer, int* modalLayer);
    UIElement* ElementAtInLayer(int index, PPoint where, bool hover, bool press, bool* inside);
    UIElement* ElementAt(PPoint where, UIElement* root, int depth, int* depthOut, bool hover,
                         bool press, uint32_t typeCode);
    UIElement* DropTargetAt(PPoint where, uint32_t typeCode, bool* inLayer);
    UIElement* LayerDropTargetAt(PPoint where, uint32_t typeCode, bool* inLayer);
    UIElement* DropTargetAtInLayer(int index, PPoint where, uint32_t typeCode, bool* covers);
    void SetLayerResizeHandler(layer_id id, std::function<void(layer_id)> handler);

    void ClearTrackedElements();
    void EndHover(UIElement* element);
    void RegisterGlobalMouseListener(UIElement* element, bool press, bool motion, bool release);
    void UnregisterGlobalMouseListener(UIElement* element);

    // Modal mouse loops, for an element's MouseDown on the mouse-event worker. They read
    // the pointer themselves, pump the thread's pending messages at each poll (as the
    // widgets' own drag loops do) and end when the window quits.
    static constexpr bigtime_t kDragStartTimeout = 1200000;
    bool WaitForLongPress();
    bool WaitForDragStart();
    bigtime_t DragStartTimeout() const { return kDragStartTimeout; }
    void TrackMouse(std::function<void(PPoint)> fn, bool onlyWhenMoved);
    void TrackMouseRepeat(std::function<int(PPoint)> fn);
    void WaitForClick(PPoint* where);
    void WaitForClickUntracked(PPoint* where);
    void SetInModalLoop(bool inLoop) { mouse_.SetInModalLoop(inLoop); }
    bool InModalLoop() const { return mouse_.InModalLoop(); }
    int32_t TrackingDepth() const { return mouse_.TrackingDepth(); }
    // Around a widget's own loop that follows the held button, as TrackMouse brackets its
    // own: the window's pointer-move handling rests meanwhile.
    void BeginMouseTracking() { mouse_.BeginTracking(); }
    void EndMouseTracking() { mouse_.EndTracking(); }
    PPoint LastPressPoint() const { return mouse_.LastPress(); }

    // How the modal loops wait (microseconds); tests step a fake clock instead.
    void SetSleepFunction(std::function<void(bigtime_t)> sleep) {
        mouse_.SetSleepFunction(std::move(sleep));
    }

    // ---- modal panels (ui/dialogs) ----
    enum ModalButtons : uint32_t { kModalNoButtons = 0, kModalOK = 1, kModalCancel = 2 };
    // The content in a bubble beside the anchor, with an optional title and OK / Cancel
    // row, opened as a modal layer. Minimum sizes <= 0 are ignored; the out sizes receive
    // the panel's size after the user resized it.
    layer_id OpenStandardModalLayer(PRect anchor, int32_t side, UIElement* content,
                                    const char* title, uint32_t buttons, uint32_t edgeColour,
                                    std::function<void()> onOK, bool closeOnOutsideClick,
                                    bool noTitleSpacing, bool fitHeightBelow, bool resizable,
                                    float minWidth, float minHeight, float* outWidth,
                                    float* outHeight);
    layer_id OpenStandardModalLayer(PRect anchor, int32_t side, UIElement* content, bool resizable,
                                    float minWidth, float minHeight, float* outWidth,
                                    float* outHeight, const char* title, bool closeOnOutsideClick,
                                    bool noTitleSpacing, bool fitHeightBelow);
    // Centred over a fading shade; edge colour 1 makes the content itself the panel.
    layer_id OpenStandardModalLayer2(UIElement* content, const char* title, uint32_t buttons,
                                     uint32_t edgeColour, std::function<void()> onOK,
                                     bool closeOnOutsideClick, bool noTitleSpacing,
                                     bool fitHeightBelow, bool resizable, float minWidth,
                                     float minHeight, float* outWidth, float* outHeight);
    layer_id OpenStandardMovableLayer(PPoint where, UIElement* content, const char* title,
                                      bool closeButton, bool resizable, uint32_t fillColour,
                                      uint32_t secondColour, int32_t cornerRadius,
                                      uint32_t edgeColour, int32_t edgeWidth);
    // Builds, lays out and returns (without opening) a rounded panel with a title row.
    static UIRoundedBackground* PrepareBackgroundWithTitle(
        bool closeQuitsWindow, UIElement* content, const char* title, bool closeButton,
        bool resizable, bool windowResizeCorner, uint32_t fillColour, uint32_t secondColour,
        int32_t cornerRadius, uint32_t edgeColour, int32_t edgeWidth);

    // ---- bubbles, notifications and message panels (ui/dialogs) ----
    // A bubble whose arrow tip lies on the point; a press anywhere closes it.
    layer_id OpenBubble(PPoint point, int32_t side, const PString& text, UIElement* content,
                        uint32_t colour, PFont* font);
    // Kinds: 0 done, 1 warning, 2 plain, 3 large notice. Display time 0: by text length.
    layer_id ShowNotification(PPoint point, int32_t side, const PString& text, int32_t kind,
                              bool autoClose, int64_t displayTime);
    void SetBubbleText(layer_id id, const char* text);
    layer_id ShowMessagePanel(uint32_t colour, int32_t cornerRadius, int32_t margin,
                              const char* text, float textSize, uint32_t textColour,
                              const char* detail, float detailSize, uint32_t detailColour,
                              bool autoClose);
    static UIRoundedBackground* BuildMessagePanel(uint32_t colour, int32_t cornerRadius,
                                                  int32_t margin, const char* text, float textSize,
                                                  uint32_t textColour, const char* detail,
                                                  float detailSize, uint32_t detailColour,
                                                  int64_t* displayTime);
    static void ShowErrorMessage(UIWindowBase* window, const char* text);
    static void ShowErrorMessageString(UIWindowBase* window, const PString& text);
    static layer_id ShowInfoMessage(UIWindowBase* window, const char* title, const char* detail,
                                    bool autoClose);
    static layer_id ShowInfoMessageString(UIWindowBase* window, const PString& text,
                                          bool autoClose);
    void SetMessageText(layer_id id, const char* text);
    void SetMessageDetail(layer_id id, const char* text);
    void FadeOutMessage(layer_id id);
    // The message panels shown take the size their texts need in the fonts as they are now,
    // in the middle of the window: after the fonts were rescaled.
    void FitMessagePanels();
    // How long short feedback stays: 3 s, or 50 ms per byte when that is longer.
    static int64_t FeedbackDisplayTime(const char* text);

    // ---- recent files (ui/dialogs) ----
    // Rows from the message's indexed "info", "date", "info2", "info3" and "path" fields,
    // newest first, at most maxRows; the callbacks get the row's path.
    void OpenRecentsPanel(Context* context, PRect anchor, const PMessage* recents, int32_t maxRows,
                          const char* title, std::function<void(const char*)> open,
                          std::function<void(const char*)> remove);

    // ---- pop-up help: forwards to UIHelpController, which documents them ----
    void SetHelpMode(int32_t mode, uint64_t value, UIString* statusLabel);
    int32_t HelpMode() const;
    uint64_t HelpValue() const;
    void ShowHelpText(const char* text, PPoint where, UIElement* helpElement);
    void HideHelpBubble(bool immediately);
    bool IsHelpShowing() const;
    HelpBubble* OpenHelpBubble() const;
    void HoldHelp(bool release);
    void HelpCheck();
    void RestartHelpTimer();
    void StopHelpTimer();
    bool HelpTimerRunning() const;
    bigtime_t HelpTimerDue() const;
    bool PollHelpTimer();
    bool TakeDueHelpTimer();
    void HelpPointerMoved(PPoint where);
    void HelpHoverChanged(UIElement* element);
    UIElement* HelpElementAt(PPoint where);
    UIElement* LayerHelpElementAt(PPoint where, bool* insideLayer, bool* modalFound);
    UIElement* HelpElementAtInLayer(int index, PPoint where, bool* inside);
    UIElement* HelpElementInTree(PPoint where, UIElement* root, int depth);
    UIElement* HelpSourceElement() const;
    static void SetHelpDelay(int32_t kind);
    static int64_t HelpDelay();

    // ---- text entry: forwards to UITextEditSession, which documents them ----
    using TextEditDoneHandler = std::function<void(const PString& text, bool accepted)>;
    using TextEditChangedHandler = std::function<void(const PString& text, char code)>;
    // The style word is flags, plus 0x200 (all text selected) for a single-line field
    // (flags bit 0x1), plus 0x1000 when centred.
    void BeginTextEditing(PRect rect, const char* text, TextEditDoneHandler done,
                          TextEditChangedHandler changed, bool unused, PFont* font, bool centred,
                          int flags);
    void EndTextEditing(bool accept);
    void AbortTextEditing();
    void CurrentEditText(PString& out);
    bool IsTextEditing() const;
    PRect TextEditingRect();
    // Input from the platform's event handling; a key the field does not take (false) goes
    // on to the window, and so does a press outside the field.
    bool TextEditingKeyDown(int32_t key, uint32_t modifiers);
    bool TextEditingInput(const char* utf8);
    bool TextEditingComposition(const char* utf8, int32_t cursor, int32_t length);
    bool TextEditingPress(PPoint where, int clicks, int modifiers);
    // Over the field the pointer shows the text cursor.
    bool TextEditingPointer(PPoint where, int buttons);
    // Sets the window's mouse cursor when the kind differs from its current one, or always
    // when forced.
    void SetCursorKind(int kind, bool force);
    // A modal panel beside the anchor (the whole window when the anchor is not valid) with
    // one text field that starts editing at once; Enter or Escape close it, and however it
    // closes, the done function gets the field's text (typed text only when accepted).
    layer_id OpenStandardModalTextEditingLayer2(const char* title, const char* text,
                                                float fieldWidth, PRect anchor, int32_t side,
                                                std::function<void(PString)> done);

protected:
    // For the platform class.
    void SetDisplayScale(float scale) { displayScale_ = scale; }
    void StoreSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);
    void StoredSizeLimits(float* minWidth, float* maxWidth, float* minHeight,
                          float* maxHeight) const;
    // The content size last given to SetSize.
    PRect ContentBounds() const { return PRect(0, 0, width_, height_); }
    // The platform class installs itself, normally in its constructor; null detaches it.
    // The base detaches the platform as its own destruction begins, so the platform class
    // quits the window in its destructor while its part of the object is still whole.
    void SetPlatform(UIPlatformWindow* platform);

private:
    UIPlatformWindow& Platform() const { return *platform_.load(std::memory_order_acquire); }
    // Quit's work on the window itself, without ending the looper; done once.
    void CloseWindow(bool destroyPlatform);
    void ForgetTrackedBelow(UIElement* element);
    void DisposeLayer(layer_info* layer, bool deleteElement);
    void PerformLayerLayouts();
    // Keeps an anchored bubble inside the window with its arrow tip on the anchor.
    void FitAnchoredBubble(layer_info* layer, UIAnchoredBubble* bubble, PRect oldFrame,
                           PPoint oldTip);
    void DrawArea(PRect area, PBufferWindow& bitmap);
    // The animation thread's step: the due animations under the window lock; false when
    // the lock is refused.
    bool AnimationStep();
    void FreeAnimations();
    void RenderElement(UIElement* element, const PRect& dirty, PBufferWindow& bitmap);

    // The window's parts.
    UILayerStack layers_;
    UIRedrawState redraw_;
    UIWindowAnimator animator_{[this] { return AnimationStep(); }};
    // Never null: the detached platform while no platform class is installed.
    std::atomic<UIPlatformWindow*> platform_{&UIPlatformWindow::Detached()};

    UIWindowLock lock_;
    int32_t rendered_ = 0;
    UIElement* root_ = nullptr;
    bool shown_ = false;
    float width_ = 1;
    float height_ = 1;
    uint32_t disabledTint_ = 0;
    int32_t disabledAlpha_ = 128;
    float defaultMargins_[4] = {0, 0, 0, 0};
    int look_ = 0;
    uint32_t flags_ = 0;
    PRect requestedFrame_;
    float sizeLimits_[4] = {-1, -1, -1, -1};
    float displayScale_ = 1;
    std::atomic<bool> closed_{false};
    PPoint initialPosition_{-1, -1};
    float initialSize_[2] = {0, 0};
    bool laidOut_ = false;
    uint64_t userValue_ = 0;
    bool programResize_ = false;
    std::mutex timerManagerLock_;
    TimerManager* timerManager_ = nullptr;
    float minimumSize_[2] = {0, 0};
    PRect childClip_;
    UIElement* childClipElement_ = nullptr;
    // The feedback entries, their lock and handler.
    UIFeedbackList feedback_{this};
    std::function<PRect(UIWindowBase*)> displayBounds_;
    // The focus and quit handlers are set and read under the handler lock and called
    // without it.
    mutable std::mutex handlerLock_;
    std::function<void(UIWindowBase*, bool)> focusHandler_;
    std::function<void(UIWindowBase*)> quitHandler_;
    // The mouse's routing state: its queue, tracked elements, listeners and modal loops.
    UIMouseRouter mouse_;
    std::shared_ptr<UILifeRecord<UIWindowBase>> life_ =
        std::make_shared<UILifeRecord<UIWindowBase>>(this);
    Context* defaultContext_ = nullptr;
    std::atomic<int32_t> cursorKind_{0};
    std::atomic<int32_t> windowDrags_{0};

    // Mouse input (UIWindowMouse.cpp).
    void MovedAt(int x, int y, PMessage* drag, bool force);
    void DragLayer(layer_info* layer);
    void MouseSleep(bigtime_t us);
    // Calls the listeners of the list that are still registered and enabled, without the
    // listener lock held; false when a listener ended the window.
    bool CallGlobalListeners(UIMouseRouter::ListenerList list,
                             const std::function<void(UIElement*)>& call);
    UIMouseEventQueue* MouseQueue();

    // Pop-up help: its state, timer and lock.
    std::unique_ptr<UIHelpController> help_;

    // Text entry: the running field, its handlers and its lock.
    class TextEditHost;
    std::unique_ptr<UITextEditSession> MakeTextEditSession();
    void RenderTextEditing(PBufferWindow& bitmap, const PRect& area);
    // A text cursor shown over the field goes with the field.
    void ForgetTextCursor();
    std::unique_ptr<UITextEditSession> textEdit_;
    UIWindowAttachments attachments_;
};

// a lies within a relative 0.0002 of b (within +-0.0002 of 0 when b is 0).
bool FloatNearlyEqual(float a, float b);
// Moves the value a fifth of the way towards the target.
void SmoothTowards(float* value, float target);
// The message's "name" text, or null.
const char* MessageName(PMessage* message);
