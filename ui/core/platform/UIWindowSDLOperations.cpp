// The window operations of UIWindowSDL: geometry, title, visibility, focus, message boxes
// and the main-thread call queue.
#include <algorithm>
#include <optional>

#include "base/chunks/PBufferWindow.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/platform/SDLMainThread.h"
#include "ui/core/platform/SDLWindowPlace.h"
#include "ui/core/platform/SDLWindowRules.h"
#include "ui/core/platform/UIMouseCursor.h"
#include "ui/core/platform/UIWindowSDL.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/UIMenuRunner.h"
#include "ui/widgets/UIShellMenu.h"

void UIWindowSDL::PostRequest(int32_t code, void* data1, void* data2) {
    PushSDLRequest(sdlWindowId_, code, data1, data2);
}

PPoint UIWindowSDL::ConvertToScreen(PPoint p) {
    int x = 0, y = 0;
    if (window_ != nullptr) SDL_GetWindowPosition(window_, &x, &y);
    return PPoint(p.x + static_cast<float>(x), p.y + static_cast<float>(y));
}

PPoint UIWindowSDL::ConvertFromScreen(PPoint p) {
    int x = 0, y = 0;
    if (window_ != nullptr) SDL_GetWindowPosition(window_, &x, &y);
    return PPoint(p.x - static_cast<float>(x), p.y - static_cast<float>(y));
}

PRect UIWindowSDL::Bounds() {
    int w = 0, h = 0;
    if (window_ != nullptr) {
        SDL_GetWindowSize(window_, &w, &h);
    } else {
        w = static_cast<int>(RequestedFrame().Width());
        h = static_cast<int>(RequestedFrame().Height());
    }
    return PRect(0, 0, static_cast<float>(w * Scale()), static_cast<float>(h * Scale()));
}

PRect UIWindowSDL::Frame() {
    PRect bounds = Bounds();
    const float s = DisplayScale();
    PPoint origin = ConvertToScreen(PPoint(0, 0));
    return PRect(origin.x, origin.y, origin.x + bounds.Width() / s, origin.y + bounds.Height() / s);
}

PRect UIWindowSDL::PlacementFrame() {
    PRect frame = Frame();
    int top = 0, left = 0;
    // Made at a point, a window's decoration starts there and its content below and right.
    if (window_ != nullptr && SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) == 0)
        frame.OffsetBy(static_cast<float>(-left), static_cast<float>(-top));
    return frame;
}

void UIWindowSDL::MoveTo(PPoint where) {
    pendingPosition_ = where;
    PostRequest(kRequestMove);
}

namespace {

int64_t PackedSize(int width, int height) {
    return (static_cast<int64_t>(width) << 32) | static_cast<uint32_t>(height);
}

}  // namespace

bool UIWindowSDL::ResizeTo(float width, float height) {
    const int64_t onItsWay = sizeOnItsWay_.load();
    if (onItsWay >= 0) {
        // The window is about to have that size, whatever SDL and the tree have now.
        if (onItsWay == PackedSize(static_cast<int>(width), static_cast<int>(height))) return false;
    } else {
        int w = 0, h = 0;
        if (window_ != nullptr) SDL_GetWindowSize(window_, &w, &h);
        if (static_cast<float>(w) == width && static_cast<float>(h) == height) return false;
        // The size the tree already has asks for no change: SDL's may be one the user has
        // just given the window, which the tree takes once SDL's event reaches it.
        if (width == static_cast<float>(takenWidth_.load()) &&
            height == static_cast<float>(takenHeight_.load()))
            return false;
    }
    pendingWidth_ = width;
    pendingHeight_ = height;
    sizeOnItsWay_.store(PackedSize(static_cast<int>(width), static_cast<int>(height)));
    if (IsOnSDLMainThread(app_))
        ApplyPendingSize();
    else
        PostRequest(kRequestResize);
    return true;
}

void UIWindowSDL::ApplyPendingSize() {
    if (window_ == nullptr) return;
    const float s = DisplayScale();
    const int width = static_cast<int>(pendingWidth_), height = static_cast<int>(pendingHeight_);
    // The window may not grow past what its tree can fill, nor shrink below its needs.
    SDLWindowSizeLimits limits;
    UIElement* root = Root();
    if (root != nullptr) {
        limits.minWidth = static_cast<int>(root->MinW() / s);
        limits.minHeight = static_cast<int>(root->MinH() / s);
        limits.maxWidth = static_cast<int>(root->MaxW() / s);
        limits.maxHeight = static_cast<int>(root->MaxH() / s);
    }
    // The window manager carries the size out while nothing holds the server; what follows
    // then finds it done and holds the server only while it sends.
    const bool done = SDLWindowSizeAhead(window_, width, height, limits);
    {
        // The user may have moved the window a moment ago: the new size and limits keep it
        // there. A size the window manager has not carried out would be waited for again,
        // so that change goes out without holding the server.
        std::optional<SDLWindowPlaceGuard> keepPlace;
        if (done) keepPlace.emplace(window_);
        if (root != nullptr) {
            SDL_SetWindowMaximumSize(window_, limits.maxWidth, limits.maxHeight);
            SDL_SetWindowMinimumSize(window_, limits.minWidth, limits.minHeight);
        }
        SDL_SetWindowSize(window_, width, height);
    }
    TakeSize(width, height);
    // A newer size asked meanwhile stays on its way.
    int64_t carriedOut = PackedSize(width, height);
    sizeOnItsWay_.compare_exchange_strong(carriedOut, -1);
}

void UIWindowSDL::TakeSize(int32_t width, int32_t height) {
    takenWidth_.store(width);
    takenHeight_.store(height);
}

void UIWindowSDL::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight) {
    float stored[4];
    StoredSizeLimits(&stored[0], &stored[1], &stored[2], &stored[3]);
    const float limits[4] = {minWidth, maxWidth, minHeight, maxHeight};
    if (std::equal(limits, limits + 4, stored)) return;
    StoreSizeLimits(minWidth, maxWidth, minHeight, maxHeight);
    PostRequest(kRequestSizeLimits,
                reinterpret_cast<void*>(static_cast<intptr_t>(PackSizePair(minWidth, minHeight))),
                reinterpret_cast<void*>(static_cast<intptr_t>(PackSizePair(maxWidth, maxHeight))));
}

void UIWindowSDL::GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight,
                                float* maxHeight) {
    StoredSizeLimits(minWidth, maxWidth, minHeight, maxHeight);
}

const char* UIWindowSDL::Title() {
    return window_ != nullptr ? SDL_GetWindowTitle(window_) : initialTitle_.c_str();
}

void UIWindowSDL::SetTitle(const char* title) {
    if (window_ != nullptr) SDL_SetWindowTitle(window_, title != nullptr ? title : "");
}

void UIWindowSDL::SetIcon(const PBufferWindow* picture) {
    if (window_ == nullptr || picture == nullptr || picture->Width() <= 0 ||
        picture->Height() <= 0 || picture->Pixels() == nullptr)
        return;
    // The bitmap's words are ARGB with straight alpha, as SDL's ARGB8888; SDL copies them.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(picture->Pixels(), picture->Width(), picture->Height(),
                                           32, picture->Width() * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
}

void UIWindowSDL::Raise() {
    if (window_ != nullptr) SDL_RaiseWindow(window_);
}

void UIWindowSDL::SetAlwaysOnTop(bool onTop) {
    if (window_ != nullptr) SDL_SetWindowAlwaysOnTop(window_, onTop ? SDL_TRUE : SDL_FALSE);
}

void UIWindowSDL::ShowWindow() {
    PostRequest(kRequestShow);
}

void UIWindowSDL::HideWindow() {
    EndTextEditing(false);
    PostRequest(kRequestHide);
}

bool UIWindowSDL::IsHidden() {
    return window_ == nullptr || (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) == 0;
}

bool UIWindowSDL::IsMinimized() {
    return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
}

void UIWindowSDL::Restore() {
    if (window_ != nullptr) SDL_RestoreWindow(window_);
}

bool UIWindowSDL::IsActive() {
    if (parentHandle_ != nullptr) return true;
    return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

bool UIWindowSDL::HasKeyboardFocus() {
    if (forcedKeyboardFocus_.load()) return true;
    return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void UIWindowSDL::SetKeyboardFocus(bool focused, bool post) {
    if (focused == forcedKeyboardFocus_.load()) return;
    if (post) {
        PostRequest(kRequestKeyboardFocus,
                    reinterpret_cast<void*>(static_cast<intptr_t>(focused ? 1 : 0)));
        return;
    }
    forcedKeyboardFocus_.store(focused);
    FocusChanged(focused);
}

void UIWindowSDL::GetMouse(PPoint* where, int* buttons) {
    // Any thread may ask; only the main thread talks to the X server, so this is what its
    // events last told.
    int32_t held = 0;
    pointer_.Get(where, &held);
    if (buttons != nullptr) *buttons = held;
}

UIMenuItem* UIWindowSDL::PopUpMenu(PPoint where, UIPopUp* menu) {
    return PopUpMenuAndWait(this, where, menu);
}

void UIWindowSDL::ShowShellMenu(PPoint where, std::vector<std::string> files) {
    ::ShowShellMenu(this, where, std::move(files));
}

int UIWindowSDL::ShowButtons(uint32_t icon, const char* title, const char* text,
                             const SDL_MessageBoxButtonData* buttons, int count) {
    SDL_MessageBoxData box = {};
    box.flags = icon;
    box.window = window_;
    box.title = title;
    box.message = text;
    box.numbuttons = count;
    box.buttons = buttons;
    int pressed = -1;
    // Modal: the window goes on drawing while the box waits for the user.
    UIWindowUnlockedWait unlocked;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) return -1;
    return pressed;
}

int UIWindowSDL::AlertOKCancel(const char* title, const char* text) {
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 0, "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "Cancel"}};
    return ShowButtons(SDL_MESSAGEBOX_INFORMATION, title, text, buttons, 2);
}

int UIWindowSDL::AlertYesNo(const char* title, const char* text) {
    const SDL_MessageBoxButtonData buttons[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 0, "Yes"},
                                                {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "No"}};
    return ShowButtons(SDL_MESSAGEBOX_WARNING, title, text, buttons, 2);
}

int UIWindowSDL::AlertYesNoCancel(const char* title, const char* text) {
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 0, "Yes"},
        {0, 1, "No"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, "Cancel"}};
    return ShowButtons(SDL_MESSAGEBOX_INFORMATION, title, text, buttons, 3);
}

void UIWindowSDL::ShowAlert(const char* title, const char* text, bool error) {
    UIWindowUnlockedWait unlocked;
    SDL_ShowSimpleMessageBox(error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION, title, text,
                             window_);
    SetMouseCursor(UI_CURSOR_ARROW, this);
}

void UIWindowSDL::PostMouseClick(PPoint where) {
    SDL_Event event = {};
    event.button.type = SDL_MOUSEBUTTONDOWN;
    event.button.timestamp = SDL_GetTicks();
    event.button.windowID = sdlWindowId_;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = SDL_PRESSED;
    event.button.clicks = 1;
    event.button.x = static_cast<int32_t>(where.x);
    event.button.y = static_cast<int32_t>(where.y);
    SDL_PushEvent(&event);
}

void UIWindowSDL::RunOnMainThread(std::function<void()> fn) {
    {
        std::lock_guard<std::recursive_mutex> hold(callQueueMutex_);
        callQueue_.push_back(std::move(fn));
    }
    PostRequest(kRequestRunCalls);
}

void UIWindowSDL::RunQueuedCalls() {
    std::lock_guard<std::recursive_mutex> hold(callQueueMutex_);
    // A call may queue further calls; they run in the same pass.
    for (size_t i = 0; i < callQueue_.size(); ++i) {
        std::function<void()> fn = std::move(callQueue_[i]);
        if (fn) fn();
    }
    callQueue_.clear();
}

void UIWindowSDL::SetTransparency(float opacity) {
    RunOnMainThread([this, opacity] {
        if (window_ != nullptr) SDL_SetWindowOpacity(window_, opacity);
    });
}

void UIWindowSDL::StartMouseFollow(bool endOnRelease,
                                   std::function<void(UIWindowSDL*, PPoint)> move,
                                   std::function<void(UIWindowSDL*)> end) {
    if (following_) return;
    followMove_ = std::move(move);
    followEnd_ = std::move(end);
    endFollowOnRelease_ = endOnRelease;
    following_ = true;
}

void UIWindowSDL::StopMouseFollow() {
    if (!following_) return;
    following_ = false;
    if (followEnd_) followEnd_(this);
}

void UIWindowSDL::PlatformSmoothResize() {
    // The follow state is the event loop's: a press handled on the mouse worker hands the
    // start over, and a button released meanwhile leaves nothing to follow.
    if (!IsSDLMainThread()) {
        RunOnMainThread([this] {
            int buttons = 0;
            GetMouse(nullptr, &buttons);
            if (buttons != 0) PlatformSmoothResize();
        });
        return;
    }
    resizeStartWidth_ = -1;
    resizeStartHeight_ = -1;
    StartMouseFollow(
        true, [](UIWindowSDL* w, PPoint p) { w->SmoothResizeMove(p); },
        [](UIWindowSDL* w) {
            SetMouseCursor(UI_CURSOR_ARROW, w);
            w->resizing_ = false;
            w->resizeStartWidth_ = -1;
        });
}

void UIWindowSDL::SmoothResizeMove(PPoint where) {
    if (window_ == nullptr) return;
    if (resizeStartWidth_ < 0) {
        resizing_ = true;
        resizeStartPoint_ = where;
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        resizeStartWidth_ = static_cast<float>(w);
        resizeStartHeight_ = static_cast<float>(h);
        SDL_GetWindowMinimumSize(window_, &resizeMinWidth_, &resizeMinHeight_);
        SDL_GetWindowMaximumSize(window_, &resizeMaxWidth_, &resizeMaxHeight_);
        SetMouseCursor(UI_CURSOR_MOVE, this);
    }
    resizeLastPoint_ = where;
    int32_t width =
        SmoothResizeExtent(static_cast<int32_t>(resizeStartWidth_), where.x - resizeStartPoint_.x,
                           resizeMinWidth_, resizeMaxWidth_);
    int32_t height =
        SmoothResizeExtent(static_cast<int32_t>(resizeStartHeight_), where.y - resizeStartPoint_.y,
                           resizeMinHeight_, resizeMaxHeight_);
    if (sizeCallback_) sizeCallback_(width, height);
    SDL_SetWindowSize(window_, width, height);
    TakeSize(width, height);
}
