#include "platform/SdlVideo.h"

#include <SDL.h>

#include <cstdlib>
#include <mutex>

#include "platform/SdlThreadState.h"

namespace platform {

namespace {

struct RendererChoice {
    std::mutex mutex;
    std::string driver;
    bool software = false;
};

RendererChoice& Choice() {
    static RendererChoice choice;
    return choice;
}

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != 0;
}

// Hints only matter before a renderer is made; they carry the choice to SDL.
// The software renderer draws straight into the window; without the framebuffer hint SDL
// would show its pixels through an OpenGL texture, loading the GL driver for nothing.
void ApplyRendererHint(const std::string& driver, bool software) {
    if (software) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    } else if (!driver.empty()) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver.c_str());
    } else {
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    }
    if (software || driver == "software") {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    } else {
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    }
}

}  // namespace

bool HasDisplay() {
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

int InitVideo(DisplayFallback fallback) {
    if (!HasDisplay() && !IsSet("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // With a display named, SDL would go on to its offscreen driver when the display cannot
    // be reached: a window nobody sees, and a main thread that polls every millisecond
    // because that driver cannot wait for events. Only the named window systems are tried
    // (in SDL's own order), so the failure is reported instead. A driver the user names
    // still wins: the environment overrides a hint of normal priority.
    std::string drivers;
    if (fallback == DisplayFallback::kNone && !IsSet("SDL_VIDEODRIVER")) {
        if (IsSet("DISPLAY")) drivers = "x11";
        if (IsSet("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
    }
    if (drivers.empty()) {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    } else {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    return SDL_Init(SDL_INIT_VIDEO);
}

std::string VideoError() {
    const char* text = SDL_GetError();
    return text != nullptr ? text : "";
}

void QuitVideo() {
    SDL_Quit();
}

bool IsVideoRunning() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

uint32_t RegisterUserEventType() {
    uint32_t type = SDL_RegisterEvents(1);
    return type == static_cast<uint32_t>(-1) ? 0 : type;
}

bool PushUserEvent(uint32_t type, int32_t code, uint32_t window_id, uint32_t timestamp) {
    if (!IsVideoRunning()) return false;
    ReleaseSdlThreadStateAtExit();
    SDL_Event event = {};
    event.user.type = type;
    event.user.code = code;
    event.user.windowID = window_id;
    event.user.timestamp = timestamp;
    return SDL_PushEvent(&event) == 1;
}

VideoEventKind WaitVideoEvent(int timeout_ms, uint32_t user_type, int32_t* code) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeout_ms) == 0) return VideoEventKind::kNone;
    if (event.type == SDL_QUIT) return VideoEventKind::kQuit;
    if (user_type != 0 && event.type == user_type) {
        if (code != nullptr) *code = event.user.code;
        return VideoEventKind::kUser;
    }
    return VideoEventKind::kOther;
}

void SetRenderDriverName(const std::string& name) {
    RendererChoice& choice = Choice();
    std::lock_guard<std::mutex> hold(choice.mutex);
    choice.driver = name;
    ApplyRendererHint(choice.driver, choice.software);
}

std::string RenderDriverName() {
    RendererChoice& choice = Choice();
    std::lock_guard<std::mutex> hold(choice.mutex);
    return choice.driver;
}

void SetSoftwareRenderer(bool software) {
    RendererChoice& choice = Choice();
    std::lock_guard<std::mutex> hold(choice.mutex);
    choice.software = software;
    ApplyRendererHint(choice.driver, choice.software);
}

bool IsSoftwareRenderer() {
    RendererChoice& choice = Choice();
    std::lock_guard<std::mutex> hold(choice.mutex);
    return choice.software;
}

}  // namespace platform
