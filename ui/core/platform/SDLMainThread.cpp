/*
 * Turns requests from window threads into SDL user events and keeps the registry of live windows.
 * PushSDLRequest stamps each event with the type that SDLRequestEventType settles on first use,
 * and the thread checks compare the caller with the id SetSDLMainThread stored. The registry
 * functions share one recursive mutex, so code that already holds SDLWindowListMutex can call them
 * without blocking itself.
 */
#include "ui/core/platform/SDLMainThread.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "base/messaging/EventLoop.h"
#include "base/messaging/PApplication.h"
#include "base/threads/PThread.h"
#include "platform/SdlThreadState.h"
#include "ui/core/platform/UIWindowSDL.h"

namespace {

// The built-in loop's type is not an SDL type.
constexpr uint32_t kHeadlessEventType = 0x8000;

// In both of these, 0 means not set yet.
std::atomic<uint32_t> gRequestType{0};
std::atomic<SDL_threadID> gMainThread{0};

struct WindowList {
    std::recursive_mutex mutex;
    std::vector<UIWindowSDL*> windows;
};

WindowList& List() {
    static WindowList list;
    return list;
}

}  // namespace

uint32_t SDLRequestEventType() {
    uint32_t type = gRequestType.load();
    if (type != 0) return type;
    static std::mutex registering;
    std::lock_guard<std::mutex> hold(registering);
    // Asked again under the lock: a thread that waited here finds the winner's type and does not
    // register a second one.
    type = gRequestType.load();
    if (type != 0) return type;
    uint32_t shared = ToolkitUserEventType.load();
    // The headless type equals SDL_USEREVENT, so the range test alone would let it through.
    if (shared >= SDL_USEREVENT && shared < SDL_LASTEVENT && shared != kHeadlessEventType) {
        type = shared;
    } else {
        type = SDL_RegisterEvents(1);
        // SDL's sign that no types are left. Nothing is stored, so the next call tries again.
        if (type == static_cast<uint32_t>(-1)) return 0;
    }
    gRequestType.store(type);
    return type;
}

bool PushSDLRequest(uint32_t windowId, int32_t code, void* data1, void* data2) {
    uint32_t type = SDLRequestEventType();
    if (type == 0 || SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    // Requests come from every window's threads; a full queue leaves an error there.
    platform::ReleaseSdlThreadStateAtExit();
    SDL_Event event = {};
    event.user.type = type;
    event.user.timestamp = SDL_GetTicks();
    event.user.windowID = windowId;
    event.user.code = code;
    event.user.data1 = data1;
    event.user.data2 = data2;
    // SDL answers 1 only when the event was queued; 0 (filtered out) and negative values (an
    // error) both count as refused.
    return SDL_PushEvent(&event) == 1;
}

void SetSDLMainThread() {
    gMainThread.store(SDL_ThreadID());
}

bool IsOnSDLMainThread(const PApplication* app) {
    SDL_threadID main = gMainThread.load();
    if (main != 0) return main == SDL_ThreadID();
    if (app != nullptr && app->MainThreadId() != 0) return app->MainThreadId() == CurrentThreadId();
    return true;
}

bool IsSDLMainThread() {
    return IsOnSDLMainThread(nullptr);
}

std::recursive_mutex& SDLWindowListMutex() {
    return List().mutex;
}

void AddSDLWindow(UIWindowSDL* window) {
    std::lock_guard<std::recursive_mutex> hold(List().mutex);
    List().windows.push_back(window);
}

void RemoveSDLWindow(UIWindowSDL* window) {
    std::lock_guard<std::recursive_mutex> hold(List().mutex);
    auto& windows = List().windows;
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}

// The mutex is released on return, so the pointer stays guarded only while the caller itself holds
// SDLWindowListMutex around the call and the use.
UIWindowSDL* FindSDLWindow(uint32_t windowId) {
    std::lock_guard<std::recursive_mutex> hold(List().mutex);
    for (UIWindowSDL* window : List().windows)
        if (window->SDLWindowID() == windowId) return window;
    return nullptr;
}

// Compares addresses without dereferencing the argument, so it may be asked about a window that is
// already destroyed.
bool IsLiveSDLWindow(const UIWindowSDL* window) {
    std::lock_guard<std::recursive_mutex> hold(List().mutex);
    const auto& windows = List().windows;
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

int32_t CountSDLWindows() {
    std::lock_guard<std::recursive_mutex> hold(List().mutex);
    return static_cast<int32_t>(List().windows.size());
}

void ForEachSDLWindow(const std::function<void(UIWindowSDL*)>& fn) {
    std::lock_guard<std::recursive_mutex> hold(List().mutex);
    // A handler may close a window: walk a copy, skipping those gone meanwhile.
    std::vector<UIWindowSDL*> windows = List().windows;
    // Windows added by fn are not in the copy and are not visited in this walk.
    for (UIWindowSDL* window : windows)
        if (IsLiveSDLWindow(window)) fn(window);
}
