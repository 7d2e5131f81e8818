// A flashed rectangle: a half-opaque layer over the area that fades out and closes itself.
#include <gtest/gtest.h>

#include "tests/support/ui/HeadlessWindow.h"

namespace {

// Drives a flash by hand on a fake clock, once with colour 0, which shows as opaque green, and
// once with a given red. It checks the new layer's opacity, flags and frame, then the pixels
// inside and outside the rectangle, and last steps the animations until no layer is left. The
// animation thread is off, so the test's own calls move the fade.
TEST(WindowFlash, FadesOutOverTwoSecondsAndCloses) {
    struct Case {
        uint32_t argb;
        uint32_t shown;
    };
    const Case cases[] = {{0, 0xff00ff00}, {0xffff0000, 0xffff0000}};
    for (const Case& c : cases) {
        bigtime_t now = 1'000'000;
        HeadlessWindow window(40, 30);
        window.SetAnimationThreadEnabled(false);
        window.SetClock([&] { return now; });
        window.SetRoot(UIElement::UIElementGroup(UI_NOT_GROUP, nullptr, 0, 0));
        window.FlashRect(PRect(10, 5, 30, 25), c.argb);
        ASSERT_EQ(window.CountLayers(), 1);
        layer_info* layer = window.LayerAt(0);
        EXPECT_FLOAT_EQ(layer->opacity, 0.5f);
        EXPECT_EQ(layer->flags, 0x818u);
        EXPECT_EQ(layer->element->Frame().left, 10);
        EXPECT_EQ(layer->element->Frame().Width(), 20);

        ASSERT_TRUE(window.Draw());
        uint32_t pixel = window.PixelAt(20, 15);
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(static_cast<int>((pixel >> shift) & 0xff),
                        static_cast<int>((c.shown >> shift) & 0xff) / 2, 2)
                << "half over black: " << std::hex << pixel;
        EXPECT_EQ(window.PixelAt(5, 15), 0u) << "outside the rectangle";

        // The clock ends 2.1 seconds after the start, just past the fade; it reads now by
        // reference, so each turn steps later.
        for (now = 1'000'000; now <= 3'100'000; now += UIWindowBase::kAnimationPeriod) {
            ASSERT_TRUE(window.LockWindow());
            window.RunAnimations();
            window.UnlockWindow();
        }
        EXPECT_EQ(window.CountLayers(), 0);
    }
}

}  // namespace
