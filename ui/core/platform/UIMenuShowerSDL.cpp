/*
 * Turns a menu's state into SDL windows, and SDL events into calls on the menu. Show stores the
 * menu and its callback; from then on HandleEvent passes events on, Sync brings the windows in
 * line when the menu's generation has changed, and FinishIfDone ends a menu that is done. popUps_
 * is indexed by level, so windows are added and removed only at its end. Post shares its
 * bookkeeping with the posted calls through pending_ and its lock.
 */
#include "ui/core/platform/UIMenuShowerSDL.h"

#include "base/chunks/PBufferWindow.h"
#include "ui/core/platform/UIMouseCursor.h"

namespace {

// Returns false and leaves out unset for a key that has no menu meaning.
bool MenuKey(SDL_Keycode key, UIMenuKey* out) {
    switch (key) {
        case SDLK_UP:
            *out = UIMenuKey::kUp;
            return true;
        case SDLK_DOWN:
            *out = UIMenuKey::kDown;
            return true;
        case SDLK_LEFT:
            *out = UIMenuKey::kLeft;
            return true;
        case SDLK_RIGHT:
            *out = UIMenuKey::kRight;
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_SPACE:
            *out = UIMenuKey::kEnter;
            return true;
        case SDLK_ESCAPE:
            *out = UIMenuKey::kEscape;
            return true;
        default:
            return false;
    }
}

}  // namespace

UIMenuShowerSDL::UIMenuShowerSDL(SDL_Window* owner, std::function<void(std::function<void()>)> post,
                                 std::function<bool()> isMainThread)
    : owner_(owner), post_(std::move(post)), isMainThread_(std::move(isMainThread)) {}

UIMenuShowerSDL::~UIMenuShowerSDL() {
    // Goes through FinishIfDone so that the finished callback runs here too, once the menu reports
    // itself done.
    if (menu_ != nullptr) {
        menu_->Dismiss();
        FinishIfDone();
    }
    std::map<uint64_t, std::function<void()>> dropped;
    {
        // Taken out under the lock but called outside it: a posted call that runs later finds its
        // id gone and does nothing, and a callback that posts again can take the lock.
        std::lock_guard<std::mutex> hold(pending_->lock);
        dropped.swap(pending_->dropped);
    }
    for (auto& entry : dropped) entry.second();
}

void UIMenuShowerSDL::Post(std::function<void()> work, std::function<void()> dropped) {
    uint64_t id = 0;
    {
        // The entry goes in before post_ is called, because work whose id is missing is not run.
        std::lock_guard<std::mutex> hold(pending_->lock);
        id = pending_->next++;
        pending_->dropped[id] = std::move(dropped);
    }
    post_([weak = std::weak_ptr<Pending>(pending_), id, work = std::move(work)] {
        const std::shared_ptr<Pending> pending = weak.lock();
        if (pending == nullptr) return;
        {
            std::lock_guard<std::mutex> hold(pending->lock);
            // Erasing the id claims the work. The destructor claims ids by swapping the map out
            // under the same lock, so for one id either work or dropped runs, not both.
            if (pending->dropped.erase(id) == 0) return;
        }
        work();
    });
}

PPoint UIMenuShowerSDL::OwnerPosition() const {
    int x = 0, y = 0;
    if (owner_ != nullptr) SDL_GetWindowPosition(owner_, &x, &y);
    return PPoint(static_cast<float>(x), static_cast<float>(y));
}

PRect UIMenuShowerSDL::Area() {
    const int display = owner_ ? SDL_GetWindowDisplayIndex(owner_) : 0;
    SDL_Rect d{};
    if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &d) != 0) {
        // Asks for the first display instead, which yields a fixed rectangle if SDL fails again.
        const PRect fallback = GetDisplayBounds(nullptr);
        d = SDL_Rect{0, 0, static_cast<int>(fallback.Width()), static_cast<int>(fallback.Height())};
    }
    // Shifts the display by the owner's position: a display from x 1920 to 3840 with the owner at
    // x 2000 gives an area from -80 to 1840.
    const PPoint o = OwnerPosition();
    return PRect(static_cast<float>(d.x) - o.x, static_cast<float>(d.y) - o.y,
                 static_cast<float>(d.x + d.w) - o.x, static_cast<float>(d.y + d.h) - o.y);
}

void UIMenuShowerSDL::Show(std::shared_ptr<UIShownMenu> menu, std::function<void()> finished) {
    if (menu_ != nullptr) {
        // One menu at a time: the one shown gives way.
        menu_->Dismiss();
        FinishIfDone();
    }
    // The press that opened the menu may have captured the pointer for the owner.
    SDL_CaptureMouse(SDL_FALSE);
    menu_ = std::move(menu);
    finished_ = std::move(finished);
    // Deliberately differs from the current generation, so the Sync below opens the first windows.
    // At generation 0 the unsigned field wraps and still differs.
    shownGeneration_ = menu_->Generation() - 1;
    Sync();
    // Sync dismisses the menu when it cannot make a window, so the callback may run before Show
    // returns.
    FinishIfDone();
}

bool UIMenuShowerSDL::IsOurs(uint32_t windowId) const {
    for (const PopUpWindow& p : popUps_)
        if (SDL_GetWindowID(p.window) == windowId) return true;
    return false;
}

PPoint UIMenuShowerSDL::ToOwner(uint32_t windowId, int32_t x, int32_t y) const {
    // A pop-up's events count from its own corner: with its frame at left 50, an x of 10 becomes
    // 60.
    for (const PopUpWindow& p : popUps_)
        if (SDL_GetWindowID(p.window) == windowId) return PPoint(p.frame.left + x, p.frame.top + y);
    if (owner_ != nullptr && SDL_GetWindowID(owner_) == windowId)
        return PPoint(static_cast<float>(x), static_cast<float>(y));
    // For an event from another window, the pointer's desktop position less the owner's corner
    // stands in.
    int gx = 0, gy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    const PPoint o = OwnerPosition();
    return PPoint(static_cast<float>(gx) - o.x, static_cast<float>(gy) - o.y);
}

bool UIMenuShowerSDL::HandleEvent(const SDL_Event& e) {
    if (menu_ == nullptr) return false;
    bool taken = true;
    switch (e.type) {
        case SDL_MOUSEMOTION:
            menu_->PointerMoved(ToOwner(e.motion.windowID, e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
            menu_->Pressed(ToOwner(e.button.windowID, e.button.x, e.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            menu_->Released(ToOwner(e.button.windowID, e.button.x, e.button.y));
            break;
        // Taken without effect, so the owner's content does not scroll under an open menu.
        case SDL_MOUSEWHEEL:
            break;
        case SDL_KEYDOWN: {
            UIMenuKey key;
            if (MenuKey(e.key.keysym.sym, &key)) menu_->Key(key);
            break;
        }
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
            break;
        case SDL_WINDOWEVENT:
            // The owner's window events are not taken, even when they dismiss the menu: the owner
            // still has to handle its own focus loss or closing.
            taken = IsOurs(e.window.windowID);
            // The focus that went to the menu's own window (without a window manager a
            // window shown takes it) leaves the menu open.
            if (owner_ != nullptr && e.window.windowID == SDL_GetWindowID(owner_) &&
                ((e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && !PopUpHasFocus()) ||
                 e.window.event == SDL_WINDOWEVENT_CLOSE ||
                 e.window.event == SDL_WINDOWEVENT_HIDDEN))
                menu_->Dismiss();
            break;
        default:
            taken = false;
            break;
    }
    // The calls above may have changed the levels or ended the menu. Sync comes first because it
    // can itself dismiss the menu, which FinishIfDone then picks up.
    Sync();
    FinishIfDone();
    return taken;
}

bool UIMenuShowerSDL::PopUpHasFocus() const {
    for (const PopUpWindow& p : popUps_)
        if ((SDL_GetWindowFlags(p.window) & SDL_WINDOW_INPUT_FOCUS) != 0) return true;
    // Peeking leaves the events queued for the loop. At most 32 window events are looked at.
    SDL_Event waiting[32];
    const int count = SDL_PeepEvents(waiting, 32, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < count; ++i)
        if (waiting[i].window.event == SDL_WINDOWEVENT_FOCUS_GAINED &&
            IsOurs(waiting[i].window.windowID))
            return true;
    return false;
}

void UIMenuShowerSDL::CloseFrom(size_t level) {
    // The focus a pop-up took goes back to the owner, as a window manager would give it.
    if (level == 0 && owner_ != nullptr && PopUpHasFocus()) SDL_SetWindowInputFocus(owner_);
    // Closes the deepest level first: with three windows open, level 1 leaves just the first.
    while (popUps_.size() > level) {
        SDL_DestroyWindow(popUps_.back().window);
        popUps_.pop_back();
    }
}

void UIMenuShowerSDL::Sync() {
    if (menu_ == nullptr || menu_->Generation() == shownGeneration_) return;
    shownGeneration_ = menu_->Generation();
    if (menu_->IsDone()) {
        CloseFrom(0);
        return;
    }
    const int levels = menu_->CountLevels();
    // Submenus that have closed lose their windows before the remaining levels are compared.
    if (popUps_.size() > static_cast<size_t>(levels)) CloseFrom(static_cast<size_t>(levels));
    const PPoint o = OwnerPosition();
    for (int i = 0; i < levels; ++i) {
        const PRect f = menu_->LevelFrame(i);
        // Frames are in the owner's coordinates and SDL wants desktop ones: an owner at x 100 and
        // a frame at left 20 give 120.
        const int x = static_cast<int>(o.x + f.left), y = static_cast<int>(o.y + f.top);
        const int w = static_cast<int>(f.Width()), h = static_cast<int>(f.Height());
        // A changed frame also closes the deeper levels. If level 1 of three moves, windows 1 and
        // 2 go, and the loop makes both again as it reaches them.
        if (static_cast<size_t>(i) < popUps_.size() &&
            !(popUps_[static_cast<size_t>(i)].frame == f))
            CloseFrom(static_cast<size_t>(i));
        if (static_cast<size_t>(i) == popUps_.size()) {
            SDL_Window* window =
                SDL_CreateWindow("menu", x, y, w, h,
                                 SDL_WINDOW_BORDERLESS | SDL_WINDOW_POPUP_MENU |
                                     SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_ALWAYS_ON_TOP);
            if (window == nullptr) {
                // Without a window to show it in, the menu cannot be used.
                menu_->Dismiss();
                CloseFrom(0);
                return;
            }
            popUps_.push_back(PopUpWindow{window, f});
        }
        Draw(popUps_[static_cast<size_t>(i)], i);
    }
}

void UIMenuShowerSDL::Draw(PopUpWindow& popUp, int level) {
    // A small window shown briefly: the window system's own framebuffer does, without
    // bringing up a GL renderer for it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* target = SDL_GetWindowSurface(popUp.window);
    if (target == nullptr) return;
    const int w = static_cast<int>(popUp.frame.Width()), h = static_cast<int>(popUp.frame.Height());
    // Starts at zero in every pixel, so whatever DrawLevel leaves untouched is copied as zero.
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    PBufferWindow bitmap(popUp.frame, 4, pixels.data());
    menu_->DrawLevel(level, &bitmap);
    // The surface borrows the vector's memory, so it is freed before pixels goes out of scope.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4,
                                                             SDL_PIXELFORMAT_ARGB8888);
    if (source == nullptr) return;
    // Copies the pixels as they are, alpha included, instead of blending them with what the window
    // showed before.
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(source, nullptr, target, nullptr);
    SDL_FreeSurface(source);
    SDL_UpdateWindowSurface(popUp.window);
}

void UIMenuShowerSDL::FinishIfDone() {
    if (menu_ == nullptr || !menu_->IsDone()) return;
    CloseFrom(0);
    // The members are cleared before the callback runs, so it may call Show for another menu
    // without the old one being taken for still open.
    menu_.reset();
    auto finished = std::move(finished_);
    finished_ = nullptr;
    if (finished) finished();
}
