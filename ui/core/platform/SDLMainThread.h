#pragma once
// What every SDL window shares: the main thread M that alone touches SDL windows, the
// one user event type of main-thread requests, and the list of live windows under one
// recursive mutex (handlers that run under it may create or close windows).

#include <cstdint>
#include <functional>
#include <mutex>

class UIWindowSDL;
class PApplication;

// Request codes: what M does for a window when the request event arrives.
enum SDLRequestCode : int32_t {
    kRequestRunCalls = 0,
    kRequestCreate = 1,
    kRequestDestroy = 2,
    kRequestHide = 3,
    kRequestShow = 4,
    kRequestMove = 5,
    kRequestResize = 6,
    kRequestWake = 10,
    kRequestCursor = 11,
    kRequestSizeLimits = 12,
    kRequestKeyboardFocus = 14,
    kRequestHelp = 20,
    kRequestPopUpMenu = 21,
    kRequestShellMenu = 22,
};

// Window id of a request for no window yet, and of one for every window.
constexpr uint32_t kNoWindowId = 0;
constexpr uint32_t kAllWindowsId = 0xFFFFFFFF;

// The request type, registered with SDL on first use (shared with the application's wake-up
// events when those already have an SDL type); 0 when SDL has no types left.
uint32_t SDLRequestEventType();
// Pushes a request; false when SDL refuses it (its queue is full or video is not running).
bool PushSDLRequest(uint32_t windowId, int32_t code, void* data1 = nullptr, void* data2 = nullptr);

// The thread that runs the event loop; the loop stores it when it starts. Before that the
// application's main thread counts, and without either any thread does.
void SetSDLMainThread();
bool IsOnSDLMainThread(const PApplication* app);
// The same without an application: the cursor code's test of the calling thread.
bool IsSDLMainThread();

// The live windows.
std::recursive_mutex& SDLWindowListMutex();
void AddSDLWindow(UIWindowSDL* window);
void RemoveSDLWindow(UIWindowSDL* window);
UIWindowSDL* FindSDLWindow(uint32_t windowId);
bool IsLiveSDLWindow(const UIWindowSDL* window);
int32_t CountSDLWindows();
// Calls fn for each window in list order with the list mutex held.
void ForEachSDLWindow(const std::function<void(UIWindowSDL*)>& fn);
