#pragma once
// The X server's view of the program's windows, through a connection of the test's own, as
// another program (a window manager, a user's tool) would see and handle them. Only with
// X11 (VORL_X11); included after the project's headers, since X11's macros (None, Status,
// CurrentTime) would rename their members.

#if defined(VORL_X11)

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/geometry/PRect.h"
#include "ui/core/platform/UIWindowSDL.h"

// The name the test's fixtures do not hide (their Window makes a window).
using XWindow = ::Window;

// A frame as a failure message gives it: "left, top width x height".
inline std::string Describe(PRect frame) {
    return std::to_string(static_cast<int>(frame.left)) + ", " +
           std::to_string(static_cast<int>(frame.top)) + " " +
           std::to_string(static_cast<int>(frame.Width())) + " x " +
           std::to_string(static_cast<int>(frame.Height()));
}

// The X server's view of a window, through a connection of the test's own, as another
// program (a window manager, a user's tool) would see and handle it.
class XServer {
public:
    explicit XServer(const char* name) : display_(XOpenDisplay(name)) {
        // A window gone meanwhile fails a query; Xlib's own handler would end the test.
        previous_ = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~XServer() {
        if (display_ != nullptr) XCloseDisplay(display_);
        XSetErrorHandler(previous_);
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool Connected() const { return display_ != nullptr; }
    PRect Screen() const {
        const int screen = DefaultScreen(display_);
        return PRect(0, 0, static_cast<float>(DisplayWidth(display_, screen)),
                     static_cast<float>(DisplayHeight(display_, screen)));
    }
    // The top-level windows, bottom to top.
    std::vector<XWindow> TopLevels() const {
        std::vector<XWindow> found;
        XWindow root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) !=
            0) {
            found.assign(children, children + count);
            if (children != nullptr) XFree(children);
        }
        return found;
    }
    bool Exists(XWindow window) const {
        for (XWindow w : TopLevels())
            if (w == window) return true;
        return false;
    }
    // On the screen, in screen coordinates; empty while it is not shown.
    PRect Frame(XWindow window) const {
        XWindowAttributes a;
        // Under a window manager the window is inside the manager's frame, not a top level.
        if (XGetWindowAttributes(display_, window, &a) == 0 || a.map_state != IsViewable)
            return PRect();
        int x = 0, y = 0;
        XWindow child = 0;
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
        return PRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + a.width),
                     static_cast<float>(y + a.height));
    }
    // A window manager runs on the server (it names itself on the root window).
    bool WindowManagerRuns() const {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool named =
            XGetWindowProperty(display_, DefaultRootWindow(display_),
                               XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False), 0, 1,
                               False, XA_WINDOW, &type, &format, &count, &after,
                               &data) == Success &&
            data != nullptr && count == 1;
        if (data != nullptr) XFree(data);
        return named;
    }
    // The window manager has taken the window into a frame of its own (title bar, borders).
    bool Framed(XWindow window) const {
        XWindow root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, window, &root, &parent, &children, &count) == 0) return false;
        if (children != nullptr) XFree(children);
        return parent != 0 && parent != root;
    }
    std::string Title(XWindow window) const {
        char* name = nullptr;
        std::string title;
        if (XFetchName(display_, window, &name) != 0 && name != nullptr) {
            title = name;
            XFree(name);
        }
        return title;
    }
    // The width and height of the first picture of the window's icon; 0 x 0 without one.
    PPoint IconSize(XWindow window) const {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        PPoint size;
        if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_ICON", False), 0, 2,
                               False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) == Success &&
            data != nullptr) {
            // Format 32 comes as longs.
            const auto* words = reinterpret_cast<const long*>(data);
            if (format == 32 && count == 2)
                size = PPoint(static_cast<float>(words[0]), static_cast<float>(words[1]));
            XFree(data);
        }
        return size;
    }
    // A small window of this connection's own, mapped: a window manager that names itself
    // may not yet take windows in, and one that has framed this one does.
    XWindow MapProbe() {
        const XWindow probe =
            XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 16, 16, 0, 0, 0);
        XMapWindow(display_, probe);
        XFlush(display_);
        return probe;
    }
    void Destroy(XWindow window) {
        XDestroyWindow(display_, window);
        XFlush(display_);
    }
    // As a user drags it (under a window manager, the manager moves its frame there).
    void Move(XWindow window, int x, int y) {
        XMoveWindow(display_, window, x, y);
        XFlush(display_);
    }
    // As a user drags its corner after moving it.
    void MoveResize(XWindow window, PRect frame) {
        XMoveResizeWindow(display_, window, static_cast<int>(frame.left),
                          static_cast<int>(frame.top), static_cast<unsigned>(frame.Width()),
                          static_cast<unsigned>(frame.Height()));
        XFlush(display_);
    }
    // The pixel (0xRRGGBB) at the point of the window as the server shows it; 0 when it
    // cannot be read.
    uint32_t PixelAt(XWindow window, int x, int y) const {
        XImage* image = XGetImage(display_, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) return 0;
        const auto pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0) & 0xffffff);
        XDestroyImage(image);
        return pixel;
    }
    // What a window manager sends when the window's close button is pressed.
    void PressCloseButton(XWindow window) {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] =
            static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, window, False, NoEventMask, &event);
        XFlush(display_);
    }

private:
    Display* display_ = nullptr;
    int (*previous_)(Display*, XErrorEvent*) = nullptr;
};

// The X window under a toolkit window made by SDL; 0 for any other window.
inline XWindow XWindowOf(UIWindowBase* window) {
    auto* sdl = dynamic_cast<UIWindowSDL*>(window);
    if (sdl == nullptr || sdl->SDLWindow() == nullptr) return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdl->SDLWindow(), &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
}

#endif
