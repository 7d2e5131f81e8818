#pragma once
// UIPlatformWindow: what a window asks of the operating system's window that shows it:
// geometry, visibility, focus, the bitmap it draws into, message boxes, menus, drags and
// running work on the UI thread. A window holds one platform and forwards its operations
// of the same names to it; the platform classes (the SDL window, the headless test
// window) are windows that install themselves as their own platform.
//
// A window without a platform (before one is installed and from the start of its
// destruction on) talks to the detached platform, whose answers are neutral: empty
// rectangles, no bitmap, false, null, -1 for message boxes; functions for the UI
// thread are dropped. So the window's own teardown never reaches a platform class whose
// part of the object is already gone.
//
// A class that is both a window and its platform inherits the operations' names from
// both; where it keeps one of the defaults below it names the window's with a
// using-declaration, so that calls through the class are not ambiguous.

#include <functional>
#include <string>
#include <vector>

#include "base/geometry/PRect.h"

class PBufferWindow;
class PMessage;
class UIMenuItem;
class UIPopUp;

class UIPlatformWindow {
public:
    virtual PPoint ConvertToScreen(PPoint where) = 0;
    virtual PPoint ConvertFromScreen(PPoint where) = 0;
    // (0, 0, content width, content height) in pixels.
    virtual PRect Bounds() = 0;
    // The window's screen rectangle, logical.
    virtual PRect Frame() = 0;
    // Where a window made at this frame opens where this one stands: where a window
    // manager puts the decoration's corner, with the content's size. Without decorations
    // it is the frame.
    virtual PRect PlacementFrame() { return Frame(); }
    virtual void MoveTo(PPoint screenPosition) = 0;
    // Content size, logical; false when the size is unchanged.
    virtual bool ResizeTo(float width, float height) = 0;
    // Logical; -1 = no limit. Window classes keep them with the window's StoreSizeLimits.
    virtual void SetSizeLimits(float minWidth, float maxWidth, float minHeight,
                               float maxHeight) = 0;
    virtual void GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight,
                               float* maxHeight) = 0;
    virtual const char* Title() = 0;
    virtual void SetTitle(const char* title) = 0;
    virtual void Raise() = 0;
    virtual void SetAlwaysOnTop(bool onTop) = 0;
    virtual void ShowWindow() = 0;
    // Ends a running native text edit first.
    virtual void HideWindow() = 0;
    virtual bool IsHidden() = 0;
    virtual bool IsMinimized() = 0;
    virtual void Restore() = 0;
    // Has the input focus (always for a window inside a host window).
    virtual bool IsActive() = 0;
    virtual bool HasKeyboardFocus() = 0;
    // Calls the window's FocusChanged.
    virtual void SetKeyboardFocus(bool focused, bool post) = 0;
    // Shows pending drawing at once where the platform can.
    virtual void Flush() = 0;
    // The window bitmap becomes at least width x height logical units (times the scale).
    virtual void AllocateBitmap(int width, int height) = 0;
    // The bitmap that rendering draws into.
    virtual PBufferWindow* Bitmap() = 0;
    // The dirty rectangle grew by this; the platform shows it later.
    virtual void FlushRect(PRect rect) = 0;
    // This rectangle was just drawn outside the platform's own cycle.
    virtual void ShowRect(PRect rect) = 0;
    // Whether an invalidation that asks for it may render at once; yes by default.
    virtual bool CanUpdateImmediately(PRect rect);
    // Something the platform's event loop acts on changed: a layout was scheduled or the
    // help timer restarted (a grown dirty rectangle tells FlushRect). A platform whose loop
    // sleeps until it is woken wakes it. Any thread; nothing by default.
    virtual void WakePlatformLoop();
    // Returns when the platform window is gone.
    virtual void DestroyPlatformWindow() = 0;
    // Pointer in window pixels; buttons 1 left, 2 right, 4 middle.
    virtual void GetMouse(PPoint* where, int* buttons) = 0;
    virtual void DragMessage(PMessage* message, PBufferWindow* image, PPoint hotspot,
                             PBufferWindow* copyImage, PBufferWindow* linkImage) = 0;
    // Modal system boxes: the index of the pressed button, -1 when no box can be shown.
    virtual int AlertOKCancel(const char* title, const char* text) = 0;
    virtual int AlertYesNo(const char* title, const char* text) = 0;
    virtual int AlertYesNoCancel(const char* title, const char* text) = 0;
    virtual void ShowAlert(const char* title, const char* text, bool error) = 0;
    // The chosen item or null.
    virtual UIMenuItem* PopUpMenu(PPoint where, UIPopUp* menu) = 0;
    // Queues a synthetic left-button press.
    virtual void PostMouseClick(PPoint where) = 0;
    // The system's context menu for these files (UTF-8 paths).
    virtual void ShowShellMenu(PPoint where, std::vector<std::string> files) = 0;
    virtual void* NativeHandle() = 0;
    // The host's window, null for a top-level window.
    virtual void* ParentHandle() = 0;
    // Told by the native text entry before an edit ends; nothing by default.
    virtual void TextEditingEnding(bool accept);
    // False by default.
    virtual bool HasPlatformWindow();
    // The window's size follows the pointer until the button is released.
    virtual void PlatformSmoothResize() = 0;
    // Whether PlatformSmoothResize does the resizing; false by default, and widgets then
    // resize the window with loops of their own.
    virtual bool HasPlatformSmoothResize();
    // Runs the function on the UI thread.
    virtual void RunOnMainThread(std::function<void()> function) = 0;
    virtual void SetTransparency(float opacity) = 0;

    // The platform of a window that has none.
    static UIPlatformWindow& Detached();

protected:
    // Never deleted through the interface: the window class owns the object.
    ~UIPlatformWindow() = default;
};
