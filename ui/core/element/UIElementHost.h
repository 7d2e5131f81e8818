#pragma once
// UIElementHost: what an element tree needs of the window it is attached to: the window
// lock, invalidation, update holds, scheduled layouts, default child margins, the
// elements the pointer tracks, the default message target and the window's clock. The
// window implements it; elements see their window only through it, so the element layer
// stands below the window. UIElement::Window() answers the window itself (HostWindow)
// for code above that wants the whole window.

#include <cstdint>

#include "base/geometry/PRect.h"

class Context;
class UIElement;
class UIWindowBase;

class UIElementHost {
public:
    // The window this host is.
    virtual UIWindowBase* HostWindow() = 0;
    // The window lock under the window's rules: false (nothing locked) when refused.
    virtual bool HostLock() = 0;
    virtual void HostUnlock() = 0;
    // Debug builds stop unless the calling thread holds the window lock (or the window has
    // quit): an attached tree changes only under it. A host without a lock checks nothing.
    virtual void HostAssertLocked() const {}
    // The area needs drawing (UIWindowBase::Invalidate); mode > 0 draws at once where allowed.
    virtual void HostInvalidate(const PRect& rect, int mode, UIElement* source) = 0;
    // Shows pending drawing at once where the platform can.
    virtual void HostFlush() = 0;
    virtual void HostDisableUpdates() = 0;
    virtual void HostEnableUpdates() = 0;
    // A layout request for the element's tree (UIWindowBase::ScheduleLayout).
    virtual int HostScheduleLayout(UIElement* element, int mode, PPoint size) = 0;
    virtual bool HostRelayoutPending() const = 0;
    virtual bool HostIsShown() const = 0;
    // Four margins (left, top, right, bottom) for a child added without any.
    virtual void HostDefaultMargins(float* margins) const = 0;
    // An element leaves the tree: the window forgets it, and stops tracking anything below
    // the ancestor.
    virtual void HostForgetElement(UIElement* element) = 0;
    virtual void HostClearTrackedBelow(UIElement* ancestor) = 0;
    // Where messages go when no element on the way has a target.
    virtual Context* HostDefaultContext() const = 0;
    // The window's clock in microseconds (a test's fake clock where one is set).
    virtual int64_t HostNow() const = 0;

protected:
    ~UIElementHost() = default;
};
