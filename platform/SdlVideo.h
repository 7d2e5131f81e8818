#pragma once
// The SDL video layer under the program's windows: starting and stopping SDL video, the
// main thread's event wait, the wake-up events other threads push, and the renderer
// choices that a window's renderer is created with.
//
// Without a display (neither DISPLAY nor WAYLAND_DISPLAY set) SDL's offscreen driver is
// chosen, so the program also starts on a server or in CI. SDL turns SIGINT and SIGTERM
// into quit events, which WaitVideoEvent reports.

#include <cstdint>
#include <string>

namespace platform {

// True when a window system can be reached.
bool HasDisplay();

// Whether SDL may fall back to its offscreen driver when the display that DISPLAY or
// WAYLAND_DISPLAY names cannot be reached.
enum class DisplayFallback { kNone, kOffscreen };

// SDL_Init for video: 0, or a negative value with the reason in VideoError. By default a
// display that is named but cannot be reached is such a failure.
int InitVideo(DisplayFallback fallback = DisplayFallback::kNone);
std::string VideoError();
void QuitVideo();
bool IsVideoRunning();

// Registers the event type of wake-up events; 0 when SDL has none left.
uint32_t RegisterUserEventType();
// Queues a user event of the given type; false when SDL refuses it.
bool PushUserEvent(uint32_t type, int32_t code, uint32_t window_id, uint32_t timestamp);

enum class VideoEventKind { kNone, kQuit, kUser, kOther };
// Waits up to timeout_ms for one event on the thread that started video. A user event of
// user_type reports its code.
VideoEventKind WaitVideoEvent(int timeout_ms, uint32_t user_type, int32_t* code);

// Renderer choices, read when a window's renderer is created. An empty name lets SDL
// choose; the software renderer flag overrides the name.
void SetRenderDriverName(const std::string& name);
std::string RenderDriverName();
void SetSoftwareRenderer(bool software);
bool IsSoftwareRenderer();

}  // namespace platform
