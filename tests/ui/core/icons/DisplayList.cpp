// The display list: anchoring, resolution order, each command's drawing, copies and limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "tests/support/ui/Canvas.h"
#include "tests/support/ui/FontEngine.h"
#include "tests/support/ui/SavePicture.h"
#include "ui/core/icons/PDirectRenderer.h"
#include "ui/core/text/PTextLayout.h"

namespace {

// The tests fill a PDirectRenderer with drawing commands, give it bounds, and check the resolved
// rectangles or the pixels drawn on a Canvas. A coordinate is a value paired with an anchor code,
// which says what it is measured from: the bounds, an earlier command or the command's own
// opposite side. SetBounds turns these pairs into positions, so most tests add commands with empty
// bounds first, then set real ones, and only then read Command() or draw. The tests with text take
// their font from the font engine fixture.
constexpr uint16_t kSelf = kReferenceSelf;

TEST(DisplayList, AnchorsResolveAgainstBoundsCommandsAndThemselves) {
    PDirectRenderer r(PRect(0, 0, 0, 0));
    struct Case {
        float value;
        uint16_t code;
        float expect;  // against bounds (10, 20, 111, 60) on x
    } cases[] = {
        {5, AnchorCode(kAnchorStart), 15},
        {-5, AnchorCode(kAnchorEnd), 106},
        {0, AnchorCode(kAnchorCentre), 60},               // floor(60.5)
        {2, AnchorCode(kAnchorProportional, 0, 50), 62},  // floor(10 + 50.5) + 2
        {0, AnchorCode(kAnchorProportional, 0, 0), 10},
        {0, AnchorCode(kAnchorProportional, 0, 100), 111},
    };
    // The resolving calls below are made for command 0, so one command has to exist.
    r.AddFill(0, 0, 0, 0, 0, AnchorCode(kAnchorEnd), 0, AnchorCode(kAnchorEnd), 0xFF000000, 0);
    r.SetBounds(PRect(10, 20, 111, 60));
    for (const auto& c : cases) EXPECT_EQ(r.ResolveX(0, c.value, c.code), c.expect) << c.code;
    // The vertical bounds run from 20 to 60, so their centre is 40.
    EXPECT_EQ(r.ResolveY(0, 0, AnchorCode(kAnchorCentre)), 40);
    // Proportional on (0, 0, 101, 10): floor(50.5) = 50.
    r.SetBounds(PRect(0, 0, 101, 10));
    EXPECT_EQ(r.ResolveX(0, 0, AnchorCode(kAnchorProportional, 0, 50)), 50);
}

// The order of resolving depends on the anchors: a side measured from its own command has to wait
// until the opposite side is known.
TEST(DisplayList, SelfAnchoredCornersMakeSizesAndResolveInOrder) {
    PDirectRenderer r(PRect(0, 0, 0, 0));
    // x2 is a width of 50 from wherever x1 lands.
    r.AddFill(20, AnchorCode(kAnchorCentre), 2, 0, 50, AnchorCode(kAnchorStart, kSelf), 10,
              AnchorCode(kAnchorStart, kSelf), 0xFFFF0000, 0);
    // x1 measured from its own right edge: resolved after x2.
    r.AddFill(-10, AnchorCode(kAnchorEnd, kSelf), 0, 0, -4, AnchorCode(kAnchorEnd), 0,
              AnchorCode(kAnchorEnd), 0xFF00FF00, 0);
    // Anchored to the first command's rectangle.
    r.AddHLine(0, AnchorCode(kAnchorStart, 1), 0, AnchorCode(kAnchorEnd, 1), 0,
               AnchorCode(kAnchorEnd, 1), 0xFF0000FF, 0);
    r.SetBounds(PRect(0, 0, 200, 40));
    const PDirectCommand& a = r.Command(0);
    // The centre of 200 is 100, plus 20 gives 120, and the width of 50 puts the right edge at 170.
    EXPECT_EQ(a.left, 120);
    EXPECT_EQ(a.right, 170);
    EXPECT_EQ(a.bottom - a.top, 10);
    const PDirectCommand& b = r.Command(1);
    // The right edge resolves first, to 200 - 4 = 196, and the left edge then lies 10 before it,
    // at 186.
    EXPECT_EQ(b.right, 196);
    EXPECT_EQ(b.left, 186);
    // References count from one: the 1 in this line's anchor codes means Command(0). The line
    // follows that rectangle's sides and takes one pixel row directly below it.
    const PDirectCommand& line = r.Command(2);
    EXPECT_EQ(line.left, a.left);
    EXPECT_EQ(line.right, a.right);
    EXPECT_EQ(line.top, a.bottom);
    EXPECT_EQ(line.bottom, a.bottom + 1);
    // The same bounds do not resolve again; one pixel wider moves end and centre anchors.
    r.SetBounds(PRect(0, 0, 200, 40));
    EXPECT_EQ(r.Command(1).right, 196);
    r.SetBounds(PRect(0, 0, 202, 40));
    EXPECT_EQ(r.Command(1).right, 198);
    // The new centre is 101, so adding 20 gives 121.
    EXPECT_EQ(r.Command(0).left, 121);
}

// Each add returns the index of its command, from 0 up to 30.
TEST(DisplayList, HoldsThirtyOneCommands) {
    PDirectRenderer r(PRect(0, 0, 10, 10));
    EXPECT_EQ(r.AddPixel(0, 0, 0, 0, 0xFFFFFFFF, 0), 0);
    for (int i = 1; i < 31; ++i)
        EXPECT_EQ(r.AddPixel(static_cast<float>(i % 10), 0, 0, 0, 0xFFFFFFFF, 0), i);
    EXPECT_EQ(r.Count(), 31);
    // A full list answers 0, the same value the very first command gets. The count and the missing
    // text object are what show that nothing was added.
    EXPECT_EQ(r.AddText(0, 0, 0, 0, 0xFFFFFFFF, "full", nullptr, 0), 0);
    EXPECT_EQ(r.Count(), 31);
    EXPECT_EQ(r.FindObject(kDrawText, 0), nullptr);
}

// The commands occupy separate areas of one canvas, so each pixel check can be traced to a single
// command. Right and bottom edges are exclusive: the line from 2 to 8 colours pixels 2 to 7.
TEST(DisplayList, EachKindDraws) {
    PDirectRenderer r(PRect(0, 0, 0, 0));
    const uint32_t W = 0xFFFFFFFF;
    r.AddPixel(1, 0, 1, 0, W, 0);                         // 0
    r.AddHLine(2, 0, 3, 0, 8, 0, W, 0);                   // 1
    r.AddVLine(10, 0, 2, 0, 9, 0, W, 0);                  // 2
    r.AddFrame(12, 0, 0, 0, 20, 0, 6, 0, 0x80FF0000, 1);  // 3
    // The four colours go to the top, right, bottom and left edge in that order.
    r.AddFrameColors(22, 0, 0, 0, 30, 0, 6, 0, 0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004,
                     0);  // 4
    // The colours go clockwise from the top left corner, and the rest of the rectangle stays as it
    // was.
    r.AddCornerPixels(32, 0, 0, 0, 40, 0, 6, 0, 0xFF000011, 0xFF000012, 0xFF000013, 0xFF000014,
                      0);                                // 5
    r.AddFill(0, 0, 10, 0, 8, 0, 14, 0, 0xFF00FF00, 0);  // 6
    r.AddLine(10, 0, 10, 0, 20, 0, 20, 0, W, 0);         // 7
    r.AddGradient(22, 0, 10, 0, 42, 0, 14, 0, 0xFF000000, 0xFFFFFFFF, 0, AnchorCode(0, kSelf), 0,
                  AnchorCode(0, kSelf), 0, AnchorCode(kAnchorEnd, kSelf), 0, AnchorCode(0, kSelf),
                  0);  // 8
    r.SetBounds(PRect(0, 0, 50, 30));
    Canvas canvas(50, 30, 0xFF000000);
    EXPECT_EQ(r.Draw(&canvas.buffer).right, 50);
    EXPECT_EQ(canvas.At(1, 1), W);
    EXPECT_EQ(canvas.At(0, 1), 0xFF000000u);
    for (int x = 2; x < 8; ++x) EXPECT_EQ(canvas.At(x, 3), W);
    EXPECT_EQ(canvas.At(8, 3), 0xFF000000u);
    for (int y = 2; y < 9; ++y) EXPECT_EQ(canvas.At(10, y), W);
    // A blended frame blends its corners twice.
    EXPECT_NE(canvas.At(12, 0), canvas.At(15, 0));
    // Away from the corners each edge is blended once, so a top pixel and a left pixel come out
    // the same.
    EXPECT_EQ(canvas.At(15, 0), canvas.At(12, 3));
    // Four colours leave the corners alone.
    EXPECT_EQ(canvas.At(22, 0), 0xFF000000u);
    EXPECT_EQ(canvas.At(25, 0), 0xFF000001u);
    EXPECT_EQ(canvas.At(29, 3), 0xFF000002u);
    EXPECT_EQ(canvas.At(25, 5), 0xFF000003u);
    EXPECT_EQ(canvas.At(22, 3), 0xFF000004u);
    EXPECT_EQ(canvas.At(32, 0), 0xFF000011u);
    EXPECT_EQ(canvas.At(39, 0), 0xFF000012u);
    EXPECT_EQ(canvas.At(39, 5), 0xFF000013u);
    EXPECT_EQ(canvas.At(32, 5), 0xFF000014u);
    EXPECT_EQ(canvas.At(35, 3), 0xFF000000u);
    EXPECT_EQ(canvas.At(4, 12), 0xFF00FF00u);
    EXPECT_EQ(canvas.At(15, 15), W);
    // The gradient runs left to right across its own rectangle.
    EXPECT_LT(canvas.At(23, 12) & 0xFF, canvas.At(40, 12) & 0xFF);
}

// The corner shape does not scale with the box: heights 3 and 10 are checked against the same
// alpha values, and the shorter box just ends before the fourth row.
TEST(DisplayList, RoundTopBoxFadesAndRoundsItsCorners) {
    struct Case {
        float height;
        int rows;
    } cases[] = {{3, 3}, {10, 10}};
    for (const auto& c : cases) {
        Canvas canvas(20, 12, 0);
        FillRoundTopGradient(&canvas.buffer, 0, 0, 20, c.height, 0xFF000000, 0xFFC8C8C8, 0, 0);
        // The first index is the row from the top and the second the distance from the nearer side
        // edge, so one table serves both corners.
        const uint8_t table[4][4] = {
            {0, 40, 178, 255}, {40, 240, 255, 255}, {176, 255, 255, 255}, {242, 255, 255, 255}};
        for (int k = 0; k < std::min(c.rows, 4); ++k)
            for (int j = 0; j < 4; ++j) {
                EXPECT_EQ(canvas.Alpha(j, k), table[k][j]) << k << "," << j;
                EXPECT_EQ(canvas.Alpha(19 - j, k), table[k][j]) << k << "," << j;
            }
        // Rows below the box must keep the transparent background.
        for (int y = c.rows; y < 12; ++y) EXPECT_EQ(canvas.At(10, y), 0u);
        if (c.rows == 10) {
            const uint32_t last = canvas.At(10, 9) & 0xFF;
            // The fade has not quite arrived in the last row. From 0 to 200 over ten rows each
            // step is 20, so row 9 lies near 180; the bounds accept 179 to 199.
            EXPECT_LT(last, 0xC8u);
            EXPECT_GE(last, 0xC8u - 0xC8u / 10 - 1);
            EXPECT_EQ(canvas.At(10, 0) & 0xFFFFFF, 0u);
        }
    }
    Canvas flat(10, 10, 0);
    // Top and bottom are both 5, so the box has no height and must not draw a pixel.
    FillRoundTopGradient(&flat.buffer, 0, 5, 10, 5, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0);
    EXPECT_TRUE(flat.AllEqual(0));
}

using DisplayListText = FontEngineTest;

TEST_F(DisplayListText, TextCentresOnItsAnchor) {
    HeldFont font(engine->GetFont(nullptr, 0, 14));
    PDirectRenderer r(PRect(0, 0, 0, 0));
    const int32_t index = r.AddText(0, AnchorCode(kAnchorCentre), 0, AnchorCode(kAnchorCentre),
                                    0xFFFFFFFF, "Tab", font.get(), 1);
    EXPECT_EQ(index, 0);
    r.SetBounds(PRect(0, 0, 100, 20));
    // The layout belongs to the text command and is looked up by kind. Checking it for null also
    // proves that the index 0 returned above meant success here.
    auto* layout = static_cast<PTextLayout*>(r.FindObject(kDrawText, 0));
    ASSERT_NE(layout, nullptr);
    int32_t w = 0, h = 0;
    layout->GetBounds(&w, &h);
    const PDirectCommand& c = r.Command(0);
    // Half the size is rounded down before it is subtracted: a text 25 wide would start at 50 - 12
    // = 38.
    EXPECT_EQ(c.left, 50 - std::floor(w * 0.5f));
    EXPECT_EQ(c.top, 10 - std::floor(h * 0.5f));
    EXPECT_EQ(c.right - c.left, w);
    // New text re-lays-out at once; a wider text moves left.
    r.SetText("A much wider tab", -1);
    EXPECT_LT(r.Command(0).left, c.left + 1);
    EXPECT_STREQ(layout->Text(), "A much wider tab");
    // The list has no command 5, so the call must leave the existing text alone.
    r.SetText("ignored", 5);
    EXPECT_STREQ(layout->Text(), "A much wider tab");
    Canvas canvas(100, 20, 0);
    r.Draw(&canvas.buffer);
    EXPECT_FALSE(canvas.AllEqual(0));
    float mw = 0, mh = 0;
    // With a single text command the measured size is that of its layout, not that of the bounds,
    // which stay 100 wide.
    r.Measure(&mw, &mh);
    layout->GetBounds(&w, &h);
    EXPECT_EQ(mw, w);
    EXPECT_EQ(mh, h);
    EXPECT_EQ(r.Bounds().right, 100);
}

TEST(DisplayList, CopiesOwnTheirCopiedBitmaps) {
    std::vector<uint32_t> pixels(4 * 3, 0xFF123456);
    PBufferWindow borrowed(PRect(0, 0, 4, 3), 4, pixels.data());
    auto source = std::make_unique<PDirectRenderer>(PRect(0, 0, 0, 0));
    // The flag true makes the renderer keep its own copy of the pixels. The second bitmap passes
    // false and only refers to the caller's window, which must then outlive the renderer.
    source->AddBitmap(2, 0, 1, 0, &borrowed, true, 0);
    source->AddBitmap(0, AnchorCode(kAnchorCentre), 0, AnchorCode(kAnchorCentre), &borrowed, false,
                      0);
    source->SetBounds(PRect(0, 0, 20, 10));
    PDirectRenderer copy(*source);
    // Copying the renderer duplicates the bitmap it owns but shares the borrowed one by pointer.
    EXPECT_NE(copy.FindObject(kDrawBitmap, 0), source->FindObject(kDrawBitmap, 0));
    EXPECT_EQ(copy.FindObject(kDrawBitmap, 1), &borrowed);
    // With the source destroyed and the original pixels overwritten, the old colour can only come
    // from the copy's own bitmap and the new one only from the shared one.
    source.reset();
    std::fill(pixels.begin(), pixels.end(), 0xFF654321);
    Canvas canvas(20, 10, 0);
    copy.Draw(&canvas.buffer);
    EXPECT_EQ(canvas.At(2, 1), 0xFF123456u);  // its own pixels
    EXPECT_EQ(canvas.At(8, 4), 0xFF654321u);  // the shared bitmap, centred at (10, 5)
    // The bitmap is 4 by 3, so it starts at 10 - 2 = 8 and at 5 - 1 = 4, the half height of 1.5
    // being rounded down. Column 12 is the first one past it.
    EXPECT_EQ(copy.Command(1).left, 8);
    EXPECT_EQ(copy.Command(1).top, 4);
    EXPECT_EQ(canvas.At(12, 4), 0u);
}

// With VORL_PICTURE_DIR set, writes "tab.png": a tab face as the widgets build it.
TEST_F(DisplayListText, TabFacePicture) {
    HeldFont font(engine->GetFont(nullptr, 0x100, 13));
    PDirectRenderer r(PRect(0, 0, 0, 0));
    // Both far corners are anchored to the end with no offset, so the box fills whatever bounds
    // are set later.
    r.AddRoundTopGradient(0, 0, 0, 0, 0, AnchorCode(kAnchorEnd), 0, AnchorCode(kAnchorEnd),
                          0xFF5A6270, 0xFF2A2E33, 0, 1);
    r.AddText(0, AnchorCode(kAnchorCentre), 0, AnchorCode(kAnchorCentre), 0xFFE8E8E8, "Oscillators",
              font.get(), 1);
    // In bounds of 120 by 26 this line runs from 4 to 116 in row 25, the bottom one.
    r.AddHLine(4, 0, -1, AnchorCode(kAnchorEnd), -4, AnchorCode(kAnchorEnd), 0xFF80C0FF, 0);
    r.SetBounds(PRect(0, 0, 120, 26));
    Canvas canvas(120, 26, 0);
    r.Draw(&canvas.buffer);
    EXPECT_FALSE(canvas.AllEqual(0));
    EXPECT_TRUE(SavePicture(canvas.buffer, "tab"));
}

}  // namespace
