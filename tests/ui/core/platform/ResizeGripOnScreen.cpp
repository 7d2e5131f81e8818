// A real SDL window over the test X server whose background has its resize grip on: a
// press on the grip, which the window's mouse worker delivers, starts the platform's
// smooth resize on the main thread, and the window's size then follows the pointer until
// the release. Without DISPLAY the test skips.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/SdlVideo.h"
#include "tests/support/ui/SDLEventPump.h"
#include "ui/core/platform/SDLEventLoop.h"
#include "ui/core/platform/SDLMainThread.h"
#include "ui/core/platform/SDLWindowRules.h"
#include "ui/core/platform/UIWindowSDL.h"
#include "ui/widgets/UIBackground.h"

namespace {

class ResizeGripOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == 0)
            GTEST_SKIP() << "DISPLAY is not set: no X server for window tests";
        ASSERT_EQ(platform::InitVideo(), 0) << SDL_GetError();
        SDL_WarpMouseGlobal(1270, 1010);
        platform::SetSoftwareRenderer(true);
        SetSDLMainThread();
    }
    void TearDown() override { platform::QuitVideo(); }

    static void Button(uint32_t id, uint32_t type, int32_t x, int32_t y) {
        SDL_Event e = {};
        e.button.type = type;
        e.button.windowID = id;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        PushSDLEvent(e);
    }
    static void Motion(uint32_t id, int32_t x, int32_t y) {
        SDL_Event e = {};
        e.motion.type = SDL_MOUSEMOTION;
        e.motion.windowID = id;
        e.motion.state = SDL_BUTTON_LMASK;
        e.motion.x = x;
        e.motion.y = y;
        PushSDLEvent(e);
        DispatchPendingSDLEvents();
    }
};

TEST_F(ResizeGripOnScreen, DraggingTheGripResizesTheWindow) {
    UIWindowSDL window(PRect(40, 40, 240, 190), "grip", "Resize grip", kLookDocument, 0, nullptr,
                       nullptr);
    ASSERT_TRUE(window.HasPlatformSmoothResize());
    auto* background = new UIBackground(0xff405060, 0);
    background->SetResizeGrip(true);
    window.SetRoot(background);
    window.PerformPendingLayouts();
    ASSERT_EQ(background->Frame(), PRect(0, 0, 200, 150));
    // The real pointer rests on the grip, where the press happens.
    SDL_WarpMouseInWindow(window.SDLWindow(), 192, 142);
    SettleSDLWindows();
    const uint32_t id = window.SDLWindowID();

    Button(id, SDL_MOUSEBUTTONDOWN, 192, 142);
    ASSERT_TRUE(DispatchSDLEventsUntil([&] { return window.IsFollowingMouse(); }))
        << "the press on the grip did not start the smooth resize";
    struct Step {
        int32_t x, y;
        int width, height;
    };
    // From where the pointer first moves, the size follows its travel.
    const Step steps[] = {{192, 142, 200, 150}, {232, 172, 240, 180}, {212, 152, 220, 160}};
    for (const Step& step : steps) {
        Motion(id, step.x, step.y);
        int w = 0, h = 0;
        SDL_GetWindowSize(window.SDLWindow(), &w, &h);
        EXPECT_EQ(w, step.width) << step.x << "," << step.y;
        EXPECT_EQ(h, step.height) << step.x << "," << step.y;
    }
    EXPECT_EQ(window.CursorKind(), 3) << "four arrows while the size follows";
    Button(id, SDL_MOUSEBUTTONUP, 212, 152);
    ASSERT_TRUE(DispatchSDLEventsUntil([&] { return !window.IsFollowingMouse(); }));
    EXPECT_EQ(window.CursorKind(), 0);
    ASSERT_TRUE(DispatchSDLEventsUntil([&] { return window.MouseEventsIdle(); }));

    // A press away from the grip starts nothing.
    Button(id, SDL_MOUSEBUTTONDOWN, 100, 60);
    ASSERT_TRUE(DispatchSDLEventsUntil([&] { return window.MouseEventsIdle(); }));
    DispatchPendingSDLEvents();
    EXPECT_FALSE(window.IsFollowingMouse());
    Button(id, SDL_MOUSEBUTTONUP, 100, 60);
    ASSERT_TRUE(DispatchSDLEventsUntil([&] { return window.MouseEventsIdle(); }));
}

}  // namespace
