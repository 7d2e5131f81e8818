/*
 * Builds and tears down the SDL window, renderer and menu shower behind a UIWindowBase. On the
 * main thread these steps run directly; a constructor or destructor on another thread pushes a
 * request and waits on a semaphore until the main thread has done it. Creation sets window_,
 * sdlWindowId_ and renderer_, after which the constructor allocates the bitmap and registers the
 * window for events. Failures go to a replaceable reporter, and construction carries on with the
 * pointer concerned left null.
 */
#include "ui/core/platform/UIWindowSDL.h"

#include <cstdio>

#include "base/messaging/PApplication.h"
#include "base/threads/PSemaphore.h"
#include "platform/SdlVideo.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/dragdrop/UIDragSession.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/platform/SDLForeignParent.h"
#include "ui/core/platform/SDLMainThread.h"
#include "ui/core/platform/SDLTextServices.h"
#include "ui/core/platform/SDLWindowRules.h"
#include "ui/core/platform/UIKeyInput.h"
#include "ui/core/platform/UIMenuShowerSDL.h"
#include "ui/core/platform/UIMouseCursor.h"
#include "ui/core/platform/UIWindowKeys.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/UIBackground.h"

namespace {

constexpr uint32_t kWindowBackgroundToken = 0xF00000;
constexpr uint32_t kOpaqueBlack = 0xFF000000;

void ShowFailureBox(const char* title, const char* text) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr);
}

// Never null, since SetFailureReporter stores the message box in place of null; ReportFailure can
// call it unchecked.
std::atomic<UIWindowSDL::FailureReporter> gReporter{&ShowFailureBox};

// Finds a render driver by its exact name. The -1 for an empty or unknown name is also what
// SDL_CreateRenderer takes to mean the first driver that fits the flags.
int DriverIndex(const std::string& name) {
    if (name.empty()) return -1;
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && name == info.name) return i;
    }
    return -1;
}

}  // namespace

// What the main thread needs to make the window. It lives on the constructor's stack, so it is
// valid only until creator is released; creator stays null when no thread waits.
struct UIWindowSDL::CreationRecord {
    UIWindowSDL* window = nullptr;
    void* parentHandle = nullptr;
    int32_t look = 0;
    PRect frame;
    std::string title;
    PSemaphore* creator = nullptr;
    uint32_t flags = 0;
};

UIWindowSDL::UIWindowSDL(PRect frame, const char* name, const char* title, int look, int flags,
                         void* parentHandle, PApplication* app)
    : UIWindowBase(frame, name, title, look, static_cast<uint32_t>(flags)),
      parentHandle_(parentHandle),
      initialTitle_(title != nullptr ? title : ""),
      app_(app) {
    SetPlatform(this);
    StoreSizeLimits(-1, -1, -1, -1);
    keys_ = std::make_unique<UIKeyInput>(WindowKeyHandlers(this));
    SDLRequestEventType();
    // Cursors are made and set on M only; other threads hand them to it.
    SetCursorThreadCheck(&IsSDLMainThread);
    InstallSDLCursorDisplay();
    InstallSDLTextServices();
    CreationRecord record;
    record.window = this;
    record.parentHandle = parentHandle;
    record.look = look;
    record.frame = RequestedFrame();
    record.title = initialTitle_;
    record.flags = static_cast<uint32_t>(flags);
    if (IsOnSDLMainThread(app)) {
        CreateOnMainThread(record);
    } else {
        PSemaphore done;
        record.creator = &done;
        // The main thread may need a window this thread holds before it gets to the request.
        UIWindowUnlockedWait unlocked;
        // Waits only if the request was queued. Otherwise nobody would release the semaphore, and
        // the window goes on without an SDL window.
        if (PushSDLRequest(kNoWindowId, kRequestCreate, &record)) done.Acquire();
    }
    const PRect& f = record.frame;
    AllocateBitmap(static_cast<int>(f.Width()), static_cast<int>(f.Height()));
    // Updates stay off while the root and its size are put in place.
    SetUpdatesEnabled(false, true);
    SetRoot(new UIBackground(kOpaqueBlack, 0));
    PRect pixels = Bounds();
    SetSize(pixels.Width(), pixels.Height());
    SetUpdatesEnabled(true, true);
    SetShown(!IsHidden());
    // Only now does the main thread route events to the window and draw it: a window built
    // on another thread is set up first (what reaches it before is dropped).
    AddSDLWindow(this);
    RegisterDragWindow(this);
}

UIWindowSDL::~UIWindowSDL() {
    // Ends the outside routes to this object first, drags and presses, while its members and SDL
    // window still exist.
    UnregisterDragWindow(this);
    // No press may run on into this window's members.
    EndMouseInput();
    if (!HasQuit()) Quit();
    // Needs app_ and the SDL handles, so it runs in this destructor's body, before the members are
    // destroyed.
    DestroyPlatformWindow();
    SetPlatform(nullptr);
    delete dragMessage_;
}

UIWindowSDL* CreateUIWindow(PRect frame, const char* name, const char* title, int look, int flags,
                            PApplication* app) {
    return new UIWindowSDL(frame, name, title, look, flags, nullptr, app);
}

// The main thread's end of a create request: data1 carries the constructor's record.
void UIWindowSDL::CreateFromRequest(const SDL_UserEvent& request) {
    auto* record = static_cast<CreationRecord*>(request.data1);
    if (record != nullptr && record->window != nullptr) record->window->CreateOnMainThread(*record);
}

void UIWindowSDL::CreateOnMainThread(CreationRecord& record) {
    SetDisplayScale(1);
    // Made hidden and shown once its renderer is there: making a renderer may make the
    // native window anew where SDL last saw the window, and under a window manager that is
    // where its content went, one title bar below the place asked for.
    const uint32_t asked = SDLWindowFlagsFor(record.look, record.flags);
    // A window meant for a foreign parent is not shown from here, whatever its look asks for.
    const bool show = (asked & SDL_WINDOW_SHOWN) != 0 && record.parentHandle == nullptr;
    const uint32_t sdlFlags =
        (asked & ~static_cast<uint32_t>(SDL_WINDOW_SHOWN)) | SDL_WINDOW_HIDDEN;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_EnableScreenSaver();
    const PRect& f = record.frame;
    auto create = [&] {
        if (record.parentHandle != nullptr)
            return CreateSDLWindowForForeignParent(record.title.c_str(),
                                                   static_cast<int>(f.Width()),
                                                   static_cast<int>(f.Height()), sdlFlags);
        return SDL_CreateWindow(record.title.c_str(), static_cast<int>(f.left),
                                static_cast<int>(f.top), static_cast<int>(f.Width()),
                                static_cast<int>(f.Height()), sdlFlags);
    };
    window_ = create();
    // One second attempt with the same arguments before the failure is reported.
    if (window_ == nullptr) window_ = create();
    if (window_ == nullptr) {
        std::string text =
            std::string("Initialization error: could not create window (") + SDL_GetError() + ")";
        ReportFailure("Initialization error", text.c_str());
    } else {
        sdlWindowId_ = SDL_GetWindowID(window_);
        int madeWidth = 0, madeHeight = 0;
        SDL_GetWindowSize(window_, &madeWidth, &madeHeight);
        // Takes the size SDL really gave the window, which may differ from the one asked for.
        TakeSize(madeWidth, madeHeight);
        SDL_SetWindowMinimumSize(window_, 128, 128);
        SDL_SetWindowMaximumSize(window_, 8192, 8192);
        if (CreateRenderer()) {
            int rendererWidth = 0, rendererHeight = 0, windowWidth = 0, windowHeight = 0;
            SDL_GetRendererOutputSize(renderer_, &rendererWidth, &rendererHeight);
            SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
            // Replaces the scale of 1 set at the start, now that the renderer's output width can
            // be compared with the window's.
            SetDisplayScale(static_cast<float>(DisplayScaleFor(rendererWidth, windowWidth,
                                                               parentHandle_ != nullptr,
                                                               platform::RenderDriverName())));
            // Made only with a renderer. The shower holds window_ as its owner, so it must be
            // destroyed before that window is.
            menuShower_ = std::make_unique<UIMenuShowerSDL>(
                window_, [this](std::function<void()> work) { RunOnMainThread(std::move(work)); },
                [this] { return IsOnSDLMainThread(app_); });
            SetMenuShower(this, menuShower_.get());
        }
        if (record.parentHandle != nullptr) EmbedInForeignParent(window_, record.parentHandle);
        if (show) SDL_ShowWindow(window_);
    }
    // Released on failure too, or the constructor would wait forever. From here on the record may
    // be gone with the constructor's stack, so the code below uses only the window's members.
    if (record.creator != nullptr) record.creator->Release(1);
    if (renderer_ != nullptr) {
        UIColorManager* colours = UIColorManager::Current();
        uint32_t c = colours != nullptr ? colours->GetColor(kWindowBackgroundToken) : kOpaqueBlack;
        // Splits the colour into channels: 0xFF3A74C4 gives red 0x3A, green 0x74 and blue 0xC4.
        // The colour's own alpha is ignored.
        SDL_SetRenderDrawColor(renderer_, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, 255);
        SDL_RenderClear(renderer_);
    }
}

// Gives an empty string, not null, when there is no renderer or SDL cannot describe it.
const char* UIWindowSDL::RendererName() const {
    SDL_RendererInfo info = {};
    if (renderer_ == nullptr || SDL_GetRendererInfo(renderer_, &info) != 0 || info.name == nullptr)
        return "";
    return info.name;
}

// Tries renderers from the most wanted to the least, each attempt only while renderer_ is still
// null. Returns false after reporting when none could be made.
bool UIWindowSDL::CreateRenderer() {
    const bool software = platform::IsSoftwareRenderer();
    const int configured = DriverIndex(platform::RenderDriverName());
    const int direct3d = DriverIndex("direct3d");
    constexpr uint32_t kAcceleratedVsync = SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC;
    // With no usable driver configured, direct3d is preferred over SDL's own choice where it
    // exists.
    if (!software && configured == -1 && direct3d != -1)
        renderer_ = SDL_CreateRenderer(window_, direct3d, kAcceleratedVsync);
    if (renderer_ == nullptr)
        renderer_ = SDL_CreateRenderer(
            window_, software ? -1 : configured,
            software ? static_cast<uint32_t>(SDL_RENDERER_SOFTWARE) : kAcceleratedVsync);
    // The fallbacks drop the configured driver and then one demand at a time: first vertical sync,
    // then acceleration. With flags 0, SDL may pick any driver.
    const uint32_t fallbacks[] = {kAcceleratedVsync, SDL_RENDERER_ACCELERATED, 0};
    for (uint32_t flags : fallbacks)
        if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, flags);
    if (renderer_ != nullptr) return true;
    std::string text = std::string("Initialization error: could not create renderer (") +
                       SDL_GetError() + ")\n" + RenderDriverListing();
    ReportFailure("Initialization error", text.c_str());
    return false;
}

// Lists the drivers for the failure message, one to a line, such as "[1] 'software':   SW TXTR
// formats={" followed by the formats in hex. A driver SDL cannot describe is skipped, but the
// others keep their SDL index.
std::string UIWindowSDL::RenderDriverListing() {
    const int count = SDL_GetNumRenderDrivers();
    char line[256];
    std::snprintf(line, sizeof line, "%d render drivers found:\n", count);
    std::string text = line;
    for (int i = 0; i < count; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) != 0) continue;
        std::snprintf(line, sizeof line, "[%d] '%s':   %s%s%s%s    formats={", i, info.name,
                      (info.flags & SDL_RENDERER_SOFTWARE) ? "SW " : "",
                      (info.flags & SDL_RENDERER_ACCELERATED) ? "ACC " : "",
                      (info.flags & SDL_RENDERER_PRESENTVSYNC) ? "VSYNC " : "",
                      (info.flags & SDL_RENDERER_TARGETTEXTURE) ? "TXTR " : "");
        text += line;
        for (uint32_t f = 0; f < info.num_texture_formats; ++f) {
            std::snprintf(line, sizeof line, "%s0x%X", f > 0 ? ", " : "", info.texture_formats[f]);
            text += line;
        }
        text += "}\n";
    }
    return text;
}

void UIWindowSDL::DestroyPlatformWindow() {
    // Makes a second call harmless: DestroyOnMainThread clears window_ and takes the window off
    // the live list.
    if (!IsLiveSDLWindow(this) && window_ == nullptr) return;
    if (IsOnSDLMainThread(app_)) {
        DestroyOnMainThread();
        return;
    }
    PSemaphore done;
    // DestroyOnMainThread takes the window lock on the main thread, so waiting here with that lock
    // held would block both threads.
    UIWindowUnlockedWait unlocked;
    if (PushSDLRequest(sdlWindowId_, kRequestDestroy, nullptr, &done))
        done.Acquire();
    else
        DestroyOnMainThread();  // No loop is left to ask: SDL has stopped.
}

void UIWindowSDL::DestroyOnMainThread() {
    // A menu still shown is dismissed; its caller is released.
    SetMenuShower(this, nullptr);
    menuShower_.reset();
    // Nothing may draw into the surface once it is freed, and other threads read the SDL
    // window under the window lock (its size, say): both go under it.
    const bool locked = LockWindow();
    surface_.Free();
    // The renderer goes before the window it draws to. SDL frees a renderer's textures along with
    // it, so texture_ is only cleared.
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    texture_ = nullptr;
    window_ = nullptr;
    if (locked) UnlockWindow();
    RemoveSDLWindow(this);
}

// Makes sure the surface covers the given size times Scale(): 400 x 300 at a scale of 2 needs 800
// x 600. A surface large enough both ways is kept, so shrinking a window allocates nothing, while
// 900 x 500 would grow that one for its width.
void UIWindowSDL::AllocateBitmap(int width, int height) {
    const int32_t w = width * Scale();
    const int32_t h = height * Scale();
    if (surface_.HasPixels() && surface_.Width() >= w && surface_.Height() >= h) return;
    // A failure is reported and the method returns normally, so callers are not told of it.
    if (!surface_.Grow(w, h))
        ReportFailure(
            "Fatal error",
            "Window surface allocation failed.\nThis may be a problem with the render driver.\n"
            "Select a different render driver under Settings / User Interface.");
}

// Null brings back the message box.
void UIWindowSDL::SetFailureReporter(FailureReporter reporter) {
    gReporter.store(reporter != nullptr ? reporter : &ShowFailureBox);
}

// Runs the reporter on the calling thread, which during creation is the main thread.
void UIWindowSDL::ReportFailure(const char* title, const char* text) {
    gReporter.load()(title, text);
}
