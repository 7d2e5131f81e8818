#pragma once
// Showing a pop-up menu for a window. A shower puts the menu's panels on screen on the main
// thread (a borderless pop-up window, or a bitmap in tests) and feeds its tracker the input
// there; the thread that asked, which must not be the main thread, waits for the choice.

#include <cstdint>
#include <functional>
#include <memory>

#include "base/geometry/PRect.h"

class UIMenuTracker;
class UIPopUp;
class UIWindowBase;

class UIMenuShower {
public:
    virtual ~UIMenuShower() = default;
    // True on the thread that shows menus (the main thread).
    virtual bool IsShowingThread() const = 0;
    // Runs the work on the showing thread, soon.
    virtual void Post(std::function<void()> work) = 0;
    // Where panels may go, in the window's coordinates (the display the window is on).
    virtual PRect Area() = 0;
    // Starts showing the tracker (on the showing thread) and calls finished there once the
    // tracker is done. A shower that goes away dismisses what it still shows, so that no
    // caller waits for ever.
    virtual void Show(std::shared_ptr<UIMenuTracker> tracker, std::function<void()> finished) = 0;
};

// The shower of a window; null removes it. The shower must outlive its registration.
void SetMenuShower(UIWindowBase* window, UIMenuShower* shower);
UIMenuShower* MenuShowerFor(UIWindowBase* window);

// Shows the menu through the shower without waiting (the point truncated to whole pixels);
// done runs on the showing thread with the chosen id (0: nothing). The menu must live
// until then.
void ShowMenu(UIMenuShower* shower, UIPopUp* menu, PPoint where, std::function<void(int32_t)> done);

// Shows the menu at the point (window coordinates, truncated to whole pixels) and blocks
// until the user chose or dismissed it. The chosen id, or 0: nothing chosen, no shower for
// the window, or called on the showing thread (which would wait for itself).
int32_t RunPopUpMenu(UIWindowBase* window, PPoint where, UIPopUp* menu);
