#pragma once
// Showing pop-up menus on the main thread. The widget layer hands a shown menu (its open
// panels and the way input drives it) to the window's shower, which puts the panels on
// screen (borderless pop-up windows, or a bitmap in tests) and feeds the menu the pointer
// and key input; the thread that asked for the menu waits elsewhere. A platform window's
// PopUpMenu and ShowShellMenu hand their menus to the widget side (UIMenuRunner.h,
// UIShellMenu.h), which comes back here.

#include <cstdint>
#include <functional>
#include <memory>

#include "base/geometry/PRect.h"

class PBufferWindow;
class UIWindowBase;

enum class UIMenuKey { kUp, kDown, kLeft, kRight, kEnter, kEscape };

// A menu while it is shown: its open panels (the menu, then the sub-menus opened from it)
// in the window's coordinates, and its input. Everything runs on the showing thread.
class UIShownMenu {
public:
    virtual ~UIShownMenu() = default;
    virtual int CountLevels() const = 0;
    virtual PRect LevelFrame(int level) const = 0;
    // Draws the panel into a bitmap placed in the window's coordinates.
    virtual void DrawLevel(int level, PBufferWindow* bitmap) = 0;
    virtual void PointerMoved(PPoint p) = 0;
    virtual void Pressed(PPoint p) = 0;
    virtual void Released(PPoint p) = 0;
    virtual void Key(UIMenuKey key) = 0;
    virtual void Dismiss() = 0;
    virtual bool IsDone() const = 0;
    // Changes with every change of what is shown.
    virtual uint32_t Generation() const = 0;
};

class UIMenuShower {
public:
    virtual ~UIMenuShower() = default;
    // True on the thread that shows menus (the main thread).
    virtual bool IsShowingThread() const = 0;
    // Runs the work on the showing thread, soon; a shower that goes away before runs
    // dropped instead (on its own thread), so that exactly one of the two runs.
    virtual void Post(std::function<void()> work, std::function<void()> dropped) = 0;
    // Where panels may go, in the window's coordinates (the display the window is on).
    virtual PRect Area() = 0;
    // Starts showing (on the showing thread) and calls finished there once the menu is
    // done. A shower that goes away dismisses what it still shows, so no caller waits for
    // ever.
    virtual void Show(std::shared_ptr<UIShownMenu> menu, std::function<void()> finished) = 0;
};

// The shower of a window; null removes it. The shower must outlive its registration.
void SetMenuShower(UIWindowBase* window, UIMenuShower* shower);
UIMenuShower* MenuShowerFor(UIWindowBase* window);
