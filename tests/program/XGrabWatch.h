#pragma once
// What one client asks of the X server while it holds it, through the server's RECORD
// extension on connections of the test's own: the client's grabs and the sizes it asks
// for its window, and the sizes the server gives the window, in the order the server
// handles them. A size the window does not have needs the window manager, which a grab
// keeps out; a client that asks for one while it holds the server makes every other
// client wait as long as it waits for that size. Only with X11 and the RECORD library
// (VORL_XRECORD); included after the project's headers, as XServerView.h is.

#if defined(VORL_XRECORD)

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>

class XGrabWatch {
public:
    // Watches the client that made `window`, which the server now has at width x height.
    XGrabWatch(const char* name, ::Window window, int width, int height)
        : control_(XOpenDisplay(name)),
          data_(XOpenDisplay(name)),
          window_(window),
          width_(width),
          height_(height) {
        int major = 0, minor = 0;
        if (control_ == nullptr || data_ == nullptr ||
            XRecordQueryVersion(control_, &major, &minor) == 0)
            return;
        XRecordRange* range = XRecordAllocRange();
        if (range == nullptr) return;
        range->core_requests.first = X_ConfigureWindow;
        range->core_requests.last = X_UngrabServer;
        range->delivered_events.first = ConfigureNotify;
        range->delivered_events.last = ConfigureNotify;
        // A resource of a client stands for that client.
        XRecordClientSpec client = window;
        context_ = XRecordCreateContext(control_, 0, &client, 1, &range, 1);
        XFree(range);
        if (context_ == 0) return;
        XSync(control_, False);
        thread_ = std::thread([this] {
            XRecordEnableContext(data_, context_, Intercept, reinterpret_cast<XPointer>(this));
        });
    }
    ~XGrabWatch() {
        if (thread_.joinable()) {
            XRecordDisableContext(control_, context_);
            XSync(control_, False);
            thread_.join();
        }
        if (context_ != 0) XRecordFreeContext(control_, context_);
        if (data_ != nullptr) XCloseDisplay(data_);
        if (control_ != nullptr) XCloseDisplay(control_);
    }
    XGrabWatch(const XGrabWatch&) = delete;
    XGrabWatch& operator=(const XGrabWatch&) = delete;

    // The server records the client from here on.
    bool Recording() const { return recording_.load(); }
    // Sizes the server gave the window (the events it sent of them, not the window
    // manager's own), and the times the client took the server.
    int SizesGiven() const { return given_.load(); }
    int Grabs() const { return grabs_.load(); }
    // Sizes the client asked for its window, while it held the server, that the window
    // did not have.
    int SizesAskedWhileHeld() const { return askedWhileHeld_.load(); }

private:
    static uint32_t Word(const unsigned char* at) {
        uint32_t value = 0;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    static uint16_t Half(const unsigned char* at) {
        uint16_t value = 0;
        std::memcpy(&value, at, sizeof value);
        return value;
    }

    static void Intercept(XPointer closure, XRecordInterceptData* data) {
        auto* self = reinterpret_cast<XGrabWatch*>(closure);
        if (data->category == XRecordStartOfData) self->recording_.store(true);
        const size_t bytes = size_t{data->data_len} * 4;
        if (data->category == XRecordFromClient && bytes >= 4) self->Request(data->data, bytes);
        if (data->category == XRecordFromServer && bytes >= sizeof(xEvent)) self->Event(data->data);
        XRecordFreeData(data);
    }

    void Request(const unsigned char* request, size_t bytes) {
        switch (request[0]) {
            case X_GrabServer:
                held_ = true;
                grabs_.fetch_add(1);
                break;
            case X_UngrabServer:
                held_ = false;
                break;
            case X_ConfigureWindow: {
                if (bytes < sz_xConfigureWindowReq || Word(request + 4) != window_) break;
                // The values follow in the order of the mask's bits: x, y, width, height.
                const uint16_t mask = Half(request + 8);
                size_t at = sz_xConfigureWindowReq;
                int width = width_, height = height_;
                for (uint16_t bit = 1; bit <= CWHeight; bit <<= 1) {
                    if ((mask & bit) == 0) continue;
                    if (at + 4 > bytes) return;
                    if (bit == CWWidth) width = static_cast<int>(Word(request + at));
                    if (bit == CWHeight) height = static_cast<int>(Word(request + at));
                    at += 4;
                }
                if (held_ && (width != width_ || height != height_)) askedWhileHeld_.fetch_add(1);
                break;
            }
            default:
                break;
        }
    }

    void Event(const unsigned char* event) {
        // A window manager's own event (sent with SendEvent) tells no size the server gave.
        if ((event[0] & 0x80) != 0 || (event[0] & 0x7F) != ConfigureNotify) return;
        xEvent configure;
        std::memcpy(&configure, event, sizeof configure);
        if (configure.u.configureNotify.window != window_) return;
        width_ = configure.u.configureNotify.width;
        height_ = configure.u.configureNotify.height;
        given_.fetch_add(1);
    }

    Display* control_ = nullptr;
    Display* data_ = nullptr;
    ::Window window_ = 0;
    XRecordContext context_ = 0;
    std::thread thread_;
    // The recording thread's own: the window's size as the server has it, and whether the
    // client holds the server.
    int width_ = 0, height_ = 0;
    bool held_ = false;
    std::atomic<bool> recording_{false};
    std::atomic<int> given_{0}, grabs_{0}, askedWhileHeld_{0};
};

#endif
