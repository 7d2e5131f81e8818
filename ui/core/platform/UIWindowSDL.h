#pragma once
// UIWindowSDL: the toolkit's window on an SDL window. One SDL window, renderer and
// streaming texture per window; the element tree renders into the window bitmap, whose
// pixels are an SDL surface, and each present copies the changed part of the bitmap into
// the texture and shows it.
//
// Only the main thread M (the one running the SDL event loop) creates, changes or destroys
// SDL windows, renderers and textures. Other threads push main-thread requests (SDL user
// events) and, where they need the result, wait on a semaphore that M releases.

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/geometry/PRect.h"
#include "base/messaging/PMessage.h"
#include "base/strings/PString.h"
#include "ui/core/dragdrop/UIDropReceiver.h"
#include "ui/core/input/InputState.h"
#include "ui/core/platform/SDLWindowSurface.h"
#include "ui/core/window/UIWindowBase.h"

class PApplication;
class PSemaphore;
class SDLWaitTimeout;
class UIKeyInput;
class UIMenuShowerSDL;

// Posted to a window when files or texts were dropped on it.
constexpr uint32_t kWhatDropped = FourCC("_DRP");

// The window is its own platform.
class UIWindowSDL : public UIWindowBase, public UIPlatformWindow {
public:
    // The platform default it keeps.
    using UIWindowBase::TextEditingEnding;

    // Returns with the SDL window made (or its creation failed: HasSDLWindow is false).
    // The main thread routes events to the window once this constructor has set it up;
    // built on another thread, a subclass's own constructor is then still running, so
    // such a window is built plain (CreateUIWindow) or on the main thread.
    UIWindowSDL(PRect frame, const char* name, const char* title, int look, int flags,
                void* parentHandle, PApplication* app);
    ~UIWindowSDL() override;

    // The platform window operations.
    PPoint ConvertToScreen(PPoint p) override;
    PPoint ConvertFromScreen(PPoint p) override;
    PRect Bounds() override;
    PRect Frame() override;
    // The top-left of the decoration a window manager puts around it (title bar and
    // borders; none without one) and the size of its content, in screen units. Frame() is
    // the content's.
    PRect PlacementFrame() override;
    void MoveTo(PPoint where) override;
    bool ResizeTo(float width, float height) override;
    void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight) override;
    void GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight,
                       float* maxHeight) override;
    const char* Title() override;
    void SetTitle(const char* title) override;
    void Raise() override;
    void SetAlwaysOnTop(bool onTop) override;
    void ShowWindow() override;
    void HideWindow() override;
    bool IsHidden() override;
    bool IsMinimized() override;
    void Restore() override;
    bool IsActive() override;
    bool HasKeyboardFocus() override;
    void SetKeyboardFocus(bool focused, bool post) override;
    void Flush() override {}
    void AllocateBitmap(int width, int height) override;
    PBufferWindow* Bitmap() override { return &surface_.Bitmap(); }
    // The dirty rectangle grew: the loop presents on its next pass.
    void FlushRect(PRect) override { WakePlatformLoop(); }
    void ShowRect(PRect) override {}
    bool CanUpdateImmediately(PRect) override { return false; }
    void DestroyPlatformWindow() override;
    void GetMouse(PPoint* where, int* buttons) override;
    // Drags the message between the program's windows until the buttons are released
    // (other programs cannot take it); blocks the calling thread, never the UI thread.
    void DragMessage(PMessage* message, PBufferWindow* image, PPoint hotspot,
                     PBufferWindow* copyImage, PBufferWindow* linkImage) override;
    int AlertOKCancel(const char* title, const char* text) override;
    int AlertYesNo(const char* title, const char* text) override;
    int AlertYesNoCancel(const char* title, const char* text) override;
    void ShowAlert(const char* title, const char* text, bool error) override;
    UIMenuItem* PopUpMenu(PPoint where, UIPopUp* menu) override;
    void PostMouseClick(PPoint where) override;
    void ShowShellMenu(PPoint where, std::vector<std::string> files) override;
    void* NativeHandle() override { return window_; }
    void* ParentHandle() override { return parentHandle_; }
    bool HasPlatformWindow() override { return true; }
    // The name of the SDL render driver that draws the window, "" without one.
    const char* RendererName() const;
    void PlatformSmoothResize() override;
    bool HasPlatformSmoothResize() override { return true; }
    void RunOnMainThread(std::function<void()> fn) override;
    void SetTransparency(float opacity) override;
    // Any thread: pushes a wake-up request unless one is already on its way since the
    // loop's last RearmWake.
    void WakePlatformLoop() override;

    // Further services.
    void StartMouseFollow(bool endOnRelease, std::function<void(UIWindowSDL*, PPoint)> move,
                          std::function<void(UIWindowSDL*)> end);
    void StopMouseFollow();
    bool IsFollowingMouse() const { return following_; }
    // On M: the picture the desktop shows for the window (its title bar, the task list);
    // a null or empty picture leaves the one it has.
    void SetIcon(const PBufferWindow* picture);
    void SetSizeCallback(std::function<void(int32_t, int32_t)> callback) {
        sizeCallback_ = std::move(callback);
    }

    bool HasSDLWindow() const { return window_ != nullptr && renderer_ != nullptr; }
    uint32_t SDLWindowID() const { return sdlWindowId_; }
    SDL_Window* SDLWindow() const { return window_; }
    SDL_Renderer* SDLRenderer() const { return renderer_; }
    int8_t PreciseScrollMode() const { return preciseScrollMode_; }
    // The window's menu shower; it sees every event first while it shows a menu.
    UIMenuShowerSDL* MenuShower() const { return menuShower_.get(); }

    // On M, from the event loop's presenting pass: renders what is dirty and shows it.
    // True when something was presented.
    bool Present(bool fullUpload);
    // On M, from the event loop's pass before it presents: whatever changes from now on
    // pushes a wake-up request again.
    void RearmWake() { wakePending_.store(false); }
    // On M, from the event loop before it waits: the window's due times (the next
    // animation frame, the help timer).
    void AddDueTimes(SDLWaitTimeout& wait);
    // On M, from the event loop's pass: the 'help' timer. When it ran out while the window
    // is active and no mouse loop runs, asks for the help check (a main-thread request).
    void HelpTimerTick();
    // On M: the handler of every SDL event that belongs to this window.
    void OnSDLEvent(const SDL_Event& event);
    // On M: creates the window from a creation request (the event's data1).
    static void CreateFromRequest(const SDL_UserEvent& request);

    // How failures are reported (a message box by default); tests and headless runs replace it.
    using FailureReporter = void (*)(const char* title, const char* text);
    static void SetFailureReporter(FailureReporter reporter);
    static void ReportFailure(const char* title, const char* text);

    // The text of a failed creation's report, with the list of render drivers.
    static std::string RenderDriverListing();

    // Holds the window's creation arguments until M has made it.
    struct CreationRecord;

private:
    void CreateOnMainThread(CreationRecord& record);
    bool CreateRenderer();
    void DestroyOnMainThread();
    void ExecuteRequest(const SDL_UserEvent& request);
    void RunQueuedCalls();
    void ApplyPendingSize();
    void TakeSize(int32_t width, int32_t height);
    // The window's new size in pixels: a bitmap that covers it, the tree laid out anew.
    void SizeChanged(float width, float height);
    void OnWindowEvent(const SDL_WindowEvent& event);
    void OnWheel(const SDL_MouseWheelEvent& event);
    void OnDrop(const SDL_DropEvent& event);
    void PostRequest(int32_t code, void* data1 = nullptr, void* data2 = nullptr);
    void SmoothResizeMove(PPoint where);
    int32_t Scale() const { return static_cast<int32_t>(DisplayScale()); }
    PRect RenderDirty();
    int ShowButtons(uint32_t icon, const char* title, const char* text,
                    const SDL_MessageBoxButtonData* buttons, int count);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    void* parentHandle_ = nullptr;
    SDLWindowSurface surface_;
    SDL_Texture* texture_ = nullptr;
    PMessage* dragMessage_ = nullptr;
    uint32_t sdlWindowId_ = 0;
    std::string initialTitle_;
    PPoint pendingPosition_;
    float pendingWidth_ = 0;
    float pendingHeight_ = 0;
    // The size (window units) the window's tree last took: from SDL's size events, the
    // window's making and its own resizes. SDL may know of a size the user gave the window
    // before the tree has heard of it.
    std::atomic<int32_t> takenWidth_{0}, takenHeight_{0};
    // The size last asked of the window (width in the high half, height in the low one)
    // until the main thread has carried it out; -1 while none is on its way. SDL and the
    // tree still have the size before meanwhile.
    std::atomic<int64_t> sizeOnItsWay_{-1};
    float resizeStartWidth_ = -1;
    float resizeStartHeight_ = -1;
    int32_t resizeMinWidth_ = 0, resizeMaxWidth_ = -1, resizeMinHeight_ = 0, resizeMaxHeight_ = -1;
    PPoint resizeStartPoint_, resizeLastPoint_;
    bool following_ = false;
    bool endFollowOnRelease_ = false;
    std::function<void(UIWindowSDL*, PPoint)> followMove_;
    std::function<void(UIWindowSDL*)> followEnd_;
    UIDropReceiver drops_;
    std::atomic<bool> dragging_{false};
    std::atomic<bool> escapePressed_{false};
    bool resizing_ = false;
    std::function<void(int32_t, int32_t)> sizeCallback_;
    std::atomic<bool> forcedKeyboardFocus_{false};
    // A wake-up request is on its way to the loop (or the loop's pass is still to come).
    std::atomic<bool> wakePending_{false};
    int8_t preciseScrollMode_ = -1;
    std::recursive_mutex callQueueMutex_;
    std::vector<std::function<void()>> callQueue_;
    PApplication* app_ = nullptr;
    // What worker threads read instead of asking the X server.
    UIPointerState pointer_;
    std::unique_ptr<UIKeyInput> keys_;
    std::unique_ptr<UIMenuShowerSDL> menuShower_;
};

// A top-level window with no parent handle.
UIWindowSDL* CreateUIWindow(PRect frame, const char* name, const char* title, int look, int flags,
                            PApplication* app);
