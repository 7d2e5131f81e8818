#pragma once
// Shows pop-up menus of an SDL window in borderless pop-up windows of their own, one per
// open level, and feeds the menu the pointer and keys. Runs on the main thread: the event
// loop hands it every event first while a menu is shown (HandleEvent). A press outside
// the menu's windows, the owner losing focus (to another window than the menu's own) or
// closing, and Escape on the top level dismiss the menu. Without a window manager a shown
// pop-up window takes the keyboard focus itself; the owner gets it back when the menu
// closes, or typing would reach no window.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "ui/core/input/UIMenuShower.h"

class UIMenuShowerSDL : public UIMenuShower {
public:
    // post runs work on the main thread; isMainThread tells whether the caller is on it.
    UIMenuShowerSDL(SDL_Window* owner, std::function<void(std::function<void()>)> post,
                    std::function<bool()> isMainThread);
    // Dismisses a menu still shown.
    ~UIMenuShowerSDL() override;
    UIMenuShowerSDL(const UIMenuShowerSDL&) = delete;
    UIMenuShowerSDL& operator=(const UIMenuShowerSDL&) = delete;

    bool IsShowingThread() const override { return isMainThread_(); }
    void Post(std::function<void()> work, std::function<void()> dropped) override;
    // The owner's display in the owner's coordinates.
    PRect Area() override;
    void Show(std::shared_ptr<UIShownMenu> menu, std::function<void()> finished) override;

    // True when the event belonged to the shown menu (the loop then drops it).
    bool HandleEvent(const SDL_Event& event);
    bool IsShowing() const { return menu_ != nullptr; }
    int CountPopUps() const { return static_cast<int>(popUps_.size()); }
    SDL_Window* PopUp(int level) const { return popUps_[static_cast<size_t>(level)].window; }

private:
    struct PopUpWindow {
        SDL_Window* window = nullptr;
        PRect frame;
    };
    PPoint OwnerPosition() const;
    // The event's point in the owner's coordinates.
    PPoint ToOwner(uint32_t windowId, int32_t x, int32_t y) const;
    bool IsOurs(uint32_t windowId) const;
    // One of the pop-up windows has the keyboard focus, or gains it with an event waiting.
    bool PopUpHasFocus() const;
    // Makes the pop-up windows match the menu's levels and redraws them.
    void Sync();
    void Draw(PopUpWindow& popUp, int level);
    void CloseFrom(size_t level);
    void FinishIfDone();

    SDL_Window* owner_;
    std::function<void(std::function<void()>)> post_;
    // Posted work not yet run, with what to do should it never run; the posted calls
    // reach it only while the shower lives.
    struct Pending {
        std::mutex lock;
        uint64_t next = 0;
        std::map<uint64_t, std::function<void()>> dropped;
    };
    std::shared_ptr<Pending> pending_ = std::make_shared<Pending>();
    std::function<bool()> isMainThread_;
    std::shared_ptr<UIShownMenu> menu_;
    std::function<void()> finished_;
    std::vector<PopUpWindow> popUps_;
    uint32_t shownGeneration_ = 0;
};
