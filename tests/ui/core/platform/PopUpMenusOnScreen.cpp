// Pop-up menus in real borderless SDL windows over an X server: the levels open as windows
// at the menu's place beside the owner, show the drawn menu, and input events sent to
// them choose or dismiss. Skipped without a display.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/SdlVideo.h"
#include "tests/support/ui/FontEngine.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "ui/core/platform/UIMenuShowerSDL.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIMenuPanel.h"
#include "ui/widgets/UIMenuRunner.h"
#include "ui/widgets/UIMenuTracker.h"
#include "ui/widgets/UIPopUp.h"

namespace {

// The owner of the menus: its pop-up operation goes through the shower, as the platform
// window's does.
class OwnerWindow : public HeadlessWindow {
public:
    OwnerWindow() : HeadlessWindow(300, 200) {}
    UIMenuItem* PopUpMenu(PPoint where, UIPopUp* menu) override {
        return PopUpMenuAndWait(this, where, menu);
    }
};

class MenusOnScreen : public FontEngineTest {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == 0)
            GTEST_SKIP() << "no display";
        if (platform::InitVideo() != 0) GTEST_SKIP() << platform::VideoError();
        FontEngineTest::SetUp();
        owner = SDL_CreateWindow("owner", 100, 120, 300, 200, SDL_WINDOW_SHOWN);
        ASSERT_NE(owner, nullptr) << SDL_GetError();
        const std::thread::id main = std::this_thread::get_id();
        shower = std::make_unique<UIMenuShowerSDL>(
            owner,
            [this](std::function<void()> work) {
                std::lock_guard<std::mutex> hold(postedLock);
                posted.push_back(std::move(work));
            },
            [main] { return std::this_thread::get_id() == main; });
        SetMenuShower(&window, shower.get());
    }
    void TearDown() override {
        if (owner == nullptr) return;
        SetMenuShower(&window, nullptr);
        shower.reset();
        SDL_DestroyWindow(owner);
        platform::QuitVideo();
        FontEngineTest::TearDown();
    }

    // Plays the main thread until the shower shows something (five seconds at most).
    bool RunUntilShown() {
        for (int i = 0; i < 5000 && !shower->IsShowing(); ++i) {
            while (std::function<void()> work = TakePosted()) work();
            if (!shower->IsShowing()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return shower->IsShowing();
    }
    std::function<void()> TakePosted() {
        std::lock_guard<std::mutex> hold(postedLock);
        if (posted.empty()) return nullptr;
        auto work = std::move(posted.front());
        posted.pop_front();
        return work;
    }
    // The centre of a row of a level, in the pop-up window's own coordinates.
    static SDL_Point RowInWindow(const UIMenuPanel* panel, int row) {
        const PRect r = panel->RowFrame(row);
        const PRect f = panel->Frame();
        return SDL_Point{static_cast<int>((r.left + r.right) / 2 - f.left),
                         static_cast<int>((r.top + r.bottom) / 2 - f.top)};
    }
    bool Send(uint32_t type, SDL_Window* target, SDL_Point p) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = SDL_GetWindowID(target);
            e.motion.x = p.x;
            e.motion.y = p.y;
        } else {
            e.button.windowID = SDL_GetWindowID(target);
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = p.x;
            e.button.y = p.y;
        }
        return shower->HandleEvent(e);
    }

    OwnerWindow window;
    SDL_Window* owner = nullptr;
    std::unique_ptr<UIMenuShowerSDL> shower;
    std::mutex postedLock;
    std::deque<std::function<void()>> posted;
};

UIPopUp* Menu() {
    auto* menu = new UIPopUp();
    menu->AddItemsFromString("First|Second");
    auto* sub = new UIPopUp();
    sub->AddItemsFromString("Inner A|Inner B");
    menu->AddSubmenu("More", sub);
    return menu;
}

TEST_F(MenusOnScreen, LevelsOpenAsWindowsAndAChoiceComesBack) {
    std::unique_ptr<UIPopUp> menu(Menu());
    UIMenuItem* chosen = nullptr;
    std::thread caller([&] { chosen = menu->Go(PPoint(40, 30), &window, nullptr); });
    ASSERT_TRUE(RunUntilShown());
    ASSERT_EQ(shower->CountPopUps(), 1);
    SDL_Window* top = shower->PopUp(0);
    int x = 0, y = 0, ox = 0, oy = 0;
    SDL_GetWindowPosition(top, &x, &y);
    SDL_GetWindowPosition(owner, &ox, &oy);
    EXPECT_EQ(x - ox, 40);
    EXPECT_EQ(y - oy, 30);
    EXPECT_TRUE(SDL_GetWindowFlags(top) & SDL_WINDOW_BORDERLESS);

    // What the window shows is the drawn menu: its border and background.
    SDL_Surface* s = SDL_GetWindowSurface(top);
    ASSERT_NE(s, nullptr);
    auto readPixel = [s](int px, int py) {
        uint32_t raw = 0;
        std::memcpy(&raw, static_cast<uint8_t*>(s->pixels) + py * s->pitch + px * 4, 4);
        uint8_t r = 0, g = 0, b = 0;
        SDL_GetRGB(raw, s->format, &r, &g, &b);
        return 0xff000000u | r << 16 | g << 8 | b;
    };
    EXPECT_EQ(readPixel(0, 0), menu_look::kBorder);
    EXPECT_EQ(readPixel(s->w - 4, 3), menu_look::kBackground);

    // Pointer onto "More" opens its level as a second window; release on "Inner B" chooses.
    UIMenuPanel topPanel(menu.get());
    topPanel.PlaceAt(PPoint(40, 30));
    EXPECT_TRUE(Send(SDL_MOUSEMOTION, top, RowInWindow(&topPanel, 2)));
    ASSERT_EQ(shower->CountPopUps(), 2);
    UIMenuPanel subPanel(menu->ItemAt(2)->Submenu());
    subPanel.PlaceAt(PPoint(0, 0));
    EXPECT_TRUE(Send(SDL_MOUSEBUTTONUP, shower->PopUp(1), RowInWindow(&subPanel, 1)));
    EXPECT_FALSE(shower->IsShowing());
    caller.join();
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(chosen->Label(), "Inner B");
}

TEST_F(MenusOnScreen, PressOnTheOwnerOrEscapeDismisses) {
    std::unique_ptr<UIPopUp> menu(Menu());
    for (int round = 0; round < 2; ++round) {
        UIMenuItem* chosen = menu->ItemAt(0);
        std::thread caller([&] { chosen = menu->Go(PPoint(10, 10), &window, nullptr); });
        ASSERT_TRUE(RunUntilShown());
        if (round == 0) {
            EXPECT_TRUE(Send(SDL_MOUSEBUTTONDOWN, owner, SDL_Point{250, 180}));
        } else {
            SDL_Event key{};
            key.type = SDL_KEYDOWN;
            key.key.keysym.sym = SDLK_ESCAPE;
            EXPECT_TRUE(shower->HandleEvent(key));
        }
        EXPECT_FALSE(shower->IsShowing());
        EXPECT_EQ(shower->CountPopUps(), 0);
        caller.join();
        EXPECT_EQ(chosen, nullptr) << round;
    }
    // A shower that goes away while a request waits for the main thread releases the
    // caller; the stale request then does nothing.
    UIMenuItem* chosen = menu->ItemAt(0);
    std::thread caller([&] { chosen = menu->Go(PPoint(10, 10), &window, nullptr); });
    std::function<void()> request;
    for (int i = 0; i < 5000 && !request; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        request = TakePosted();
    }
    SetMenuShower(&window, nullptr);
    shower.reset();
    caller.join();
    EXPECT_EQ(chosen, nullptr);
    ASSERT_TRUE(request);
    request();
}

TEST_F(MenusOnScreen, KeysAndTheOwnerLosingFocus) {
    std::unique_ptr<UIPopUp> menu(Menu());
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        const char* chosen;
    };
    auto key = [](SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        return e;
    };
    SDL_Event focusLost{};
    focusLost.type = SDL_WINDOWEVENT;
    focusLost.window.windowID = SDL_GetWindowID(owner);
    focusLost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    const std::vector<Case> cases = {
        {"down, down, return", {key(SDLK_DOWN), key(SDLK_DOWN), key(SDLK_RETURN)}, "Second"},
        {"into the sub-menu",
         {key(SDLK_UP), key(SDLK_RIGHT), key(SDLK_DOWN), key(SDLK_KP_ENTER)},
         "Inner B"},
        {"focus lost", {key(SDLK_DOWN), focusLost}, nullptr},
    };
    for (const Case& c : cases) {
        UIMenuItem* chosen = nullptr;
        std::thread caller([&] { chosen = menu->Go(PPoint(10, 10), &window, nullptr); });
        ASSERT_TRUE(RunUntilShown()) << c.what;
        for (const SDL_Event& e : c.events) shower->HandleEvent(e);
        EXPECT_FALSE(shower->IsShowing()) << c.what;
        if (shower->IsShowing()) shower->HandleEvent(key(SDLK_ESCAPE));
        caller.join();
        EXPECT_STREQ(chosen ? chosen->Label() : nullptr, c.chosen) << c.what;
    }
}

// Without a window manager a pop-up window shown takes the keyboard focus: the owner's
// losing it to the menu's own window (its gain waiting in the queue) leaves the menu open,
// where a loss to any other window dismisses it (above).
TEST_F(MenusOnScreen, FocusLostToThePopUpItselfLeavesTheMenuOpen) {
    std::unique_ptr<UIPopUp> menu(Menu());
    UIMenuItem* chosen = nullptr;
    std::thread caller([&] { chosen = menu->Go(PPoint(10, 10), &window, nullptr); });
    const bool shown = RunUntilShown();
    EXPECT_TRUE(shown);
    if (shown) {
        SDL_Event gained{};
        gained.type = SDL_WINDOWEVENT;
        gained.window.windowID = SDL_GetWindowID(shower->PopUp(0));
        gained.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        SDL_PushEvent(&gained);
        SDL_Event lost{};
        lost.type = SDL_WINDOWEVENT;
        lost.window.windowID = SDL_GetWindowID(owner);
        lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        shower->HandleEvent(lost);
        EXPECT_TRUE(shower->IsShowing()) << "the focus went to the menu's own window";
        SDL_FlushEvent(SDL_WINDOWEVENT);
    }
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    for (SDL_Keycode k : {SDLK_DOWN, SDLK_RETURN}) {
        key.key.keysym.sym = k;
        if (shower->IsShowing()) shower->HandleEvent(key);
    }
    caller.join();
    EXPECT_STREQ(chosen != nullptr ? chosen->Label() : nullptr, "First");
}

TEST_F(MenusOnScreen, EventsNotForTheMenuGoOn) {
    // Events that are not the menu's go on to the loop.
    SDL_Event other{};
    other.type = SDL_MOUSEMOTION;
    EXPECT_FALSE(shower->HandleEvent(other));
}

}  // namespace
