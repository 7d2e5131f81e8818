// The SDL window's rules that need no display: window flags from looks and flags, the
// display scale, button bits, wheel deltas, size-limit packing, smooth-resize clamping,
// and the window surface that grows and is left empty when it cannot.
#include "ui/core/platform/SDLWindowRules.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "ui/core/platform/SDLWindowSurface.h"

namespace {

TEST(SDLWindowRules, WindowFlagsFromLookAndFlags) {
    constexpr uint32_t base = SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
    struct Case {
        int32_t look;
        uint32_t flags;
        uint32_t expected;
    };
    const Case cases[] = {
        {kLookDocument, 0, base},
        {kLookDocument, 0x10, base | SDL_WINDOW_RESIZABLE},
        {kLookTitled, 0x20, base | SDL_WINDOW_RESIZABLE},
        // The editor window's flags.
        {kLookDocument, 0x20003F, base | SDL_WINDOW_RESIZABLE},
        {kLookPopUpMenu, 0x30, base | SDL_WINDOW_POPUP_MENU | SDL_WINDOW_BORDERLESS},
        {kLookBorderless, 0x30, base | SDL_WINDOW_BORDERLESS},
        {kLookUtility, 0, base | SDL_WINDOW_SKIP_TASKBAR},
        {kLookUtility, 0x20, base | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_RESIZABLE},
        {kLookDocument, 0x400000, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI},
        {kLookDocument, 0x2000, base | SDL_WINDOW_ALWAYS_ON_TOP},
        // A tool tip takes no look flags at all.
        {kLookPopUpMenu, 0x8000030, base | SDL_WINDOW_TOOLTIP | SDL_WINDOW_ALWAYS_ON_TOP},
        // The plug-in editor: hidden, borderless.
        {kLookBorderless, 0x600035,
         SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_BORDERLESS},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SDLWindowFlagsFor(c.look, c.flags), c.expected)
            << "look " << c.look << " flags " << std::hex << c.flags;
}

TEST(SDLWindowRules, DisplayScaleFromRendererSize) {
    struct Case {
        int32_t renderer, window;
        bool parent;
        const char* driver;
        int32_t expected;
    };
    const Case cases[] = {
        {800, 800, false, "", 1},        {1600, 800, false, "", 2},
        {2400, 800, false, "", 1},       {1200, 800, false, "", 1},
        {1600, 800, true, "", 1},        {1600, 800, false, "software", 1},
        {1600, 800, false, "opengl", 2}, {800, 0, false, "", 1},
        {400, 800, false, "", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayScaleFor(c.renderer, c.window, c.parent, c.driver), c.expected)
            << c.renderer << "/" << c.window << " parent " << c.parent << " driver '" << c.driver
            << "'";
}

TEST(SDLWindowRules, ButtonBits) {
    EXPECT_EQ(ButtonsOfSDLButton(SDL_BUTTON_LEFT), 1);
    EXPECT_EQ(ButtonsOfSDLButton(SDL_BUTTON_MIDDLE), 4);
    EXPECT_EQ(ButtonsOfSDLButton(SDL_BUTTON_RIGHT), 2);
    EXPECT_EQ(ButtonsOfSDLButton(SDL_BUTTON_X1), 0);
    EXPECT_EQ(ButtonsOfSDLButtonState(SDL_BUTTON_LMASK | SDL_BUTTON_RMASK), 3);
    EXPECT_EQ(ButtonsOfSDLButtonState(SDL_BUTTON_MMASK), 4);
    EXPECT_EQ(ButtonsOfSDLButtonState(SDL_BUTTON_X2MASK), 0);
}

TEST(SDLWindowRules, WheelDeltas) {
    struct Case {
        int32_t x, y;
        bool flipped;
        float notch;
    };
    const Case cases[] = {
        {0, 1, false, 1},
        {0, -3, false, -3},
        // A horizontal-only notch counts as vertical, with the sign of the horizontal delta.
        {1, 0, false, -1},
        {-2, 0, false, 2},
        {0, 2, true, -2},
        {1, 0, true, 1},
        // Both directions: the vertical one wins.
        {1, 2, false, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NotchDelta(TranslateWheel(c.x, c.y, c.flipped, 0, 0)), c.notch)
            << c.x << "," << c.y << " flipped " << c.flipped;
    WheelDeltas precise = TranslateWheel(0, 0, false, 0.5f, 0.25f);
    EXPECT_EQ(precise.preciseX, -0.5f);
    EXPECT_EQ(precise.preciseY, 0.25f);
    precise = TranslateWheel(0, 0, true, 0.5f, 0.25f);
    EXPECT_EQ(precise.preciseX, 0.5f);
    EXPECT_EQ(precise.preciseY, -0.25f);
}

TEST(SDLWindowRules, PreciseScrollModeIsDecidedOnce) {
    EXPECT_EQ(NextPreciseScrollMode(-1, 0, 0), -1);
    EXPECT_EQ(NextPreciseScrollMode(-1, 0.5f, 0), -1);
    EXPECT_EQ(NextPreciseScrollMode(-1, 0.5f, 0.5f), 1);
    // Once precise, whole-notch events do not switch back.
    EXPECT_EQ(NextPreciseScrollMode(1, 0, 0), 1);
}

TEST(SDLWindowRules, SizePairsRoundTrip) {
    struct Case {
        float a, b;
        int32_t ra, rb;
    };
    const Case cases[] = {
        {128, 96, 128, 96}, {-1, -1, -1, -1}, {8192, 0, 8192, 0}, {300.7f, -1, 300, -1}};
    for (const Case& c : cases) {
        int32_t a = 0, b = 0;
        UnpackSizePair(PackSizePair(c.a, c.b), &a, &b);
        EXPECT_EQ(a, c.ra) << c.a;
        EXPECT_EQ(b, c.rb) << c.b;
    }
}

TEST(SDLWindowRules, SmoothResizeStaysWithinLimits) {
    EXPECT_EQ(SmoothResizeExtent(400, 50, 128, 800), 450);
    EXPECT_EQ(SmoothResizeExtent(400, -350, 128, 800), 128);
    EXPECT_EQ(SmoothResizeExtent(400, 900, 128, 800), 800);
    // No maximum: 64000.
    EXPECT_EQ(SmoothResizeExtent(400, 100000, 128, 0), 64000);
}

TEST(SDLWindowSurface, GrowsOnlyAndViewsItsPixels) {
    SDLWindowSurface surface;
    ASSERT_TRUE(surface.Grow(100, 50));
    EXPECT_EQ(surface.Bitmap().Width(), 100);
    EXPECT_EQ(surface.Bitmap().Height(), 50);
    uint32_t* pixels = surface.Bitmap().Pixels();
    ASSERT_NE(pixels, nullptr);
    surface.Bitmap().SetPixel(99, 49, 0xFF123456);
    // Smaller asks keep the larger surface.
    ASSERT_TRUE(surface.Grow(60, 20));
    EXPECT_EQ(surface.Bitmap().Pixels(), pixels);
    EXPECT_EQ(surface.Bitmap().GetPixelAt(99, 49), 0xFF123456u);
    ASSERT_TRUE(surface.Grow(120, 50));
    EXPECT_EQ(surface.Width(), 120);
    EXPECT_EQ(surface.Bitmap().Width(), 120);
}

TEST(SDLWindowSurface, FailedAllocationLeavesAnEmptyBitmap) {
    SDLWindowSurface surface;
    ASSERT_TRUE(surface.Grow(64, 64));
    // Rows too long for SDL to describe: the allocation fails at once.
    EXPECT_FALSE(surface.Grow(600000000, 2));
    EXPECT_FALSE(surface.HasPixels());
    EXPECT_EQ(surface.Bitmap().Pixels(), nullptr);
    EXPECT_EQ(surface.Bitmap().Width(), 0);
    EXPECT_EQ(surface.Bitmap().Height(), 0);
    // Drawing into the empty bitmap touches nothing.
    surface.Bitmap().FillRect(PRect(0, 0, 64, 64), 0, 0xFFFFFFFF);
    // A later, possible size works again.
    ASSERT_TRUE(surface.Grow(32, 32));
    EXPECT_EQ(surface.Bitmap().Width(), 32);
}

}  // namespace
