// Draws a sample of everything this layer draws into one bitmap. With VORL_PICTURE_DIR
// set, the bitmap is written there as "drawing.png" for a person to look at; the test
// itself only checks that drawing left the frame and the clip alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/curves/ShapeTable.h"
#include "base/pixels/GradientFill.h"
#include "tests/support/PngFile.h"
#include "tests/support/ui/Canvas.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/draw/ColorSpaces.h"

namespace {

// The background must be filled first because it covers the full 320 x 240 area and would hide
// what was drawn before it. Colours come partly from manager tokens and partly from fixed words,
// so both routes end up in the picture.
void DrawSample(PBufferWindow& b, UIColorManager& colours) {
    b.FillRect(PRect(0, 0, 320, 240), 0, colours.GetColor(0xF00000));
    FillLinearGradient(&b, PRect(10, 10, 150, 50), PPoint(10, 10), 0xFFFF0000, PPoint(150, 10),
                       0xFF0000FF);
    FillLinearGradient(&b, PRect(10, 60, 150, 100), PPoint(10, 60), 0xFF00FF00, PPoint(150, 100),
                       0xFF000000);
    // Hue goes from 0 to 360 at constant chroma and luminance, so the strip runs once round the
    // colour circle.
    ui_hcl_color from{0, 0.15f, 0.7f, 1}, to{360, 0.15f, 0.7f, 1};
    b.FillRectHCLHorizontal(PRect(10, 110, 150, 130), from, to);
    b.DrawCircleAA(false, 220, 40, 28, 6, colours.GetColor(0xF10000), 1, 0, 0, 0, 0, 0, false);
    b.DrawCircleAA(false, 280, 40, 20, -1, colours.GetColor(0xE50000), 1, 0, 0, 0, 0, 0, false);
    b.DrawBall(220, 110, 22, 0xFFC03020, true);
    b.FillRectStriped(PRect(250, 90, 310, 130), 1, 0x40FFFFFF, 1);
    // Six lines grow from width 1 to 6. Their left ends are 6 apart and their right ends 9 apart,
    // so each has a slightly different slope.
    for (int i = 0; i < 6; ++i)
        b.DrawLine(10, 140 + 6.0f * i, 150, 160 + 9.0f * i, 0xFFFFFFFF, i + 1, 1);
    b.StrokeRect(PRect(160, 140, 310, 230), 1, colours.GetColor(0xB40000));
    ShapeTable glide;
    glide.MakeSCurve(4096, 0.8f);
    glide.Draw(b, PRect(170, 150, 300, 220), 0xFF202020, colours.GetColor(0xE50000));
    b.DrawLineClipped(PRect(0, 0, 320, 240), PPoint(10, 235), PPoint(150, 200), 0, 0xFFFFFF00);
}

// One panel per built-in theme: window, list with a selected row, button, slider, tab.
void DrawThemePanel(PBufferWindow& b, float top, UIColorManager& c) {
    // Parts are painted back to front: the list before its selected row, the row before its text
    // bar, the slider track before its filled portion. Nothing after this fill touches the top 4
    // pixels of the panel, which the opacity check relies on.
    b.FillRect(PRect(0, top, 320, top + 40), 0, c.GetColor(0xF00000));
    b.FillRect(PRect(4, top + 4, 80, top + 36), 0, c.GetColor(0xF60000));
    b.FillRect(PRect(4, top + 14, 80, top + 24), 0, c.GetColor(0xF70000));
    b.FillRect(PRect(8, top + 17, 60, top + 21), 0, c.GetColor(0xFA0000));
    b.FillRect(PRect(8, top + 7, 50, top + 11), 0, c.GetColor(0xF90000));
    b.FillRect(PRect(90, top + 8, 150, top + 32), 0, c.GetColor(0xB00000));
    b.StrokeRect(PRect(90, top + 8, 150, top + 32), 0, c.GetColor(0xB40000));
    b.FillRect(PRect(100, top + 18, 140, top + 22), 0, c.GetColor(0xB20000));
    b.FillRect(PRect(160, top + 16, 250, top + 24), 0, c.GetColor(0xE40000));
    b.FillRect(PRect(160, top + 16, 210, top + 24), 0, c.GetColor(0xE50000));
    b.FillRect(PRect(260, top + 6, 316, top + 20), 0, c.GetColor(0xE10000));
    b.FillRect(PRect(260, top + 20, 316, top + 34), 0, c.GetColor(0xE00000));
    b.FillRect(PRect(270, top + 25, 300, top + 29), 0, c.GetColor(0xE20000));
}

}  // namespace

TEST(Pictures, ThemePanels) {
    // "Dark V4" is left out because it shares its image with "Dark" and would repeat the same
    // panel.
    const char* names[] = {"Dark V5",        "Dark",         "Dark With Orange",
                           "Pellin.Default", "Vorl.Default", "Desert",
                           "Corvid Dark",    "Windy 10",     "OS Y Light"};
    // Nine panels of 40 rows make up the height of 360. The canvas starts at zero, so an alpha of
    // 255 can only come from drawing.
    Canvas canvas(320, 360);
    for (int i = 0; i < 9; ++i) {
        // A local manager for each theme keeps values of one theme from showing up in the next
        // panel.
        UIColorManager colours(nullptr, names[i]);
        DrawThemePanel(canvas.buffer, 40.0f * static_cast<float>(i), colours);
    }
    // Every theme gives its panel an opaque window background.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(canvas.Alpha(200, 40 * i + 2), 255u) << names[i];
    if (const char* folder = std::getenv("VORL_PICTURE_DIR")) {
        EXPECT_TRUE(WritePng(std::string(folder) + "/themes.png", canvas.buffer.Pixels(),
                             canvas.buffer.width, canvas.buffer.height));
    }
}

TEST(Pictures, SampleDrawing) {
    UIColorManager colours(nullptr, "Vorl.Default");
    // The canvas is 10 pixels wider and higher than the clip, and its fill colour marks the
    // margin. Row 245 and column 325 run through that margin, so a drawing call that ignores the
    // clip changes a marked pixel there.
    Canvas canvas(330, 250, 0x12345678);
    canvas.buffer.SetClipRect(PRect(0, 0, 320, 240));
    DrawSample(canvas.buffer, colours);
    for (int x = 0; x < 330; ++x) ASSERT_EQ(canvas.At(x, 245), 0x12345678u) << x;
    for (int y = 0; y < 250; ++y) ASSERT_EQ(canvas.At(325, y), 0x12345678u) << y;
    if (const char* folder = std::getenv("VORL_PICTURE_DIR")) {
        EXPECT_TRUE(WritePng(std::string(folder) + "/drawing.png", canvas.buffer.Pixels(),
                             canvas.buffer.width, canvas.buffer.height));
    }
}
