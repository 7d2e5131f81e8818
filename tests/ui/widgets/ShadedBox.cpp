// The shaded box: square and rounded paths, edge widths, corners, glass shades and the
// opaque mode, checked pixel by pixel on a small bitmap.
#include <gtest/gtest.h>

#include <vector>

#include "base/chunks/PBufferWindow.h"
#include "tests/support/ui/SavePicture.h"
#include "ui/core/draw/ColorFunctions.h"
#include "ui/widgets/DrawShadedBox.h"

namespace {

constexpr uint32_t kBack = 0xff102030;
constexpr uint32_t kEdge = 0xffff0000;
constexpr uint32_t kFill = 0xff00c000;

// Wraps a 40 x 30 bitmap whose pixels the tests can read back directly. The vector is declared
// before the buffer because members are initialised in that order, and the buffer is given the
// address of the vector's data.
struct Canvas {
    Canvas() : pixels(40 * 30, kBack), buffer(PRect(0, 0, 40, 30), 4, pixels.data()) {}
    // No range check: x must stay below 40 and y below 30. For example (34, 24) reads index 24 *
    // 40 + 34 = 994.
    uint32_t At(int x, int y) const {
        return pixels[static_cast<size_t>(y) * 40 + static_cast<size_t>(x)];
    }
    std::vector<uint32_t> pixels;
    PBufferWindow buffer;
};

// Covers columns 5 to 34 and rows 5 to 24, which leaves background on every side to show any
// drawing outside the box.
const PRect kBox(5, 5, 35, 25);

TEST(ShadedBox, SquareBoxHasAOnePixelFrameAroundAFlatFace) {
    Canvas c;
    // After the box come edge width, edge colour, corner radius, fill, shade, on state, opaque
    // mode and the rounded sides.
    DrawShadedBox(&c.buffer, kBox, 1, kEdge, 0, kFill, 0, false, true, 3);
    EXPECT_EQ(c.At(5, 5), kEdge);
    EXPECT_EQ(c.At(34, 24), kEdge);
    EXPECT_EQ(c.At(20, 5), kEdge);
    EXPECT_EQ(c.At(6, 6), kFill);
    EXPECT_EQ(c.At(20, 15), kFill);
    EXPECT_EQ(c.At(35, 25), kBack) << "right and bottom edges are exclusive";
    EXPECT_EQ(c.buffer.ClipRect(), PRect(0, 0, 40, 30)) << "the clip is restored";
}

TEST(ShadedBox, CornersFollowTheRoundedSides) {
    struct Case {
        const char* what;
        // Bit 1 rounds the right side and bit 2 the left, so 3 rounds both and 0 overrides the
        // radius of 4.
        uint8_t sides;
        bool leftSquare, rightSquare;
    };
    const Case cases[] = {
        {"all round", 3, false, false},
        {"none round although a radius is given", 0, true, true},
        {"right round", 1, true, false},
        {"left round", 2, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Canvas c;
        DrawShadedBox(&c.buffer, kBox, 1, kEdge, 4, kFill, 0, false, true, k.sides);
        // A square corner has the plain edge colour in its outermost pixel, a rounded one does
        // not, so one comparison serves both outcomes.
        EXPECT_EQ(c.At(5, 5) == kEdge, k.leftSquare);
        EXPECT_EQ(c.At(5, 24) == kEdge, k.leftSquare);
        EXPECT_EQ(c.At(34, 5) == kEdge, k.rightSquare);
        EXPECT_EQ(c.At(34, 24) == kEdge, k.rightSquare);
        EXPECT_EQ(c.At(20, 15), kFill);
    }
}

TEST(ShadedBox, RadiusOneFadesTheCornerPixels) {
    Canvas c;
    DrawShadedBox(&c.buffer, kBox, 0, kEdge, 1, kFill, 0, false, true, 3);
    // The corner keeps the fill's colour with alpha 0x50 in place of 0xff. Opaque mode stores that
    // alpha instead of blending it over the background.
    for (auto [x, y] : {std::pair{5, 5}, {34, 5}, {5, 24}, {34, 24}})
        EXPECT_EQ(c.At(x, y), 0x5000c000u);
    EXPECT_EQ(c.At(6, 5), kFill);
}

TEST(ShadedBox, EdgeWidthIsCappedAtEightComparedUnsigned) {
    struct Case {
        int32_t asked, drawn;
    };
    // Read as unsigned, -1 becomes 4294967295, so it is capped at 8 just like 20.
    for (const Case& k : {Case{1, 1}, Case{3, 3}, Case{8, 8}, Case{20, 8}, Case{-1, 8}}) {
        SCOPED_TRACE(k.asked);
        Canvas c;
        DrawShadedBox(&c.buffer, kBox, k.asked, kEdge, 2, kFill, 0, false, true, 3);
        // Checks the last edge column and the first face column: a drawn width of 8 ends at x = 12
        // and the face begins at x = 13.
        EXPECT_EQ(c.At(5 + k.drawn - 1, 15), kEdge);
        EXPECT_EQ(c.At(5 + k.drawn, 15), kFill);
    }
}

uint32_t Value(uint32_t argb) {
    return RGBToHSVPacked(argb) & 0xff;
}

TEST(ShadedBox, GlassOnStateIsDarkerOnlyOnRoundedBoxes) {
    Canvas off, on, squareOff, squareOn;
    DrawShadedBox(&off.buffer, kBox, 0, kEdge, 3, 0xff3080ff, 4, false, true, 3);
    DrawShadedBox(&on.buffer, kBox, 0, kEdge, 3, 0xff3080ff, 4, true, true, 3);
    // One row in each half of the face. The casts to int keep the difference signed, since an
    // unsigned one would wrap if the on state were brighter.
    for (int y : {8, 20})
        EXPECT_NEAR(static_cast<int>(Value(off.At(20, y))) - static_cast<int>(Value(on.At(20, y))),
                    16, 2);
    EXPECT_EQ(off.At(20, 15) == on.At(20, 15), false);
    DrawShadedBox(&squareOff.buffer, kBox, 0, kEdge, 0, 0xff3080ff, 4, false, true, 3);
    DrawShadedBox(&squareOn.buffer, kBox, 0, kEdge, 0, 0xff3080ff, 4, true, true, 3);
    EXPECT_EQ(squareOff.pixels, squareOn.pixels);
    // A square glass face steps at the middle: the lower half starts brighter than the upper ends.
    EXPECT_GT(Value(squareOff.At(20, 15)), Value(squareOff.At(20, 14)) + 60);
}

TEST(ShadedBox, OpaqueReplacesPixelsAlphaIncluded) {
    Canvas blended, replaced;
    DrawShadedBox(&blended.buffer, kBox, 0, kEdge, 0, 0x80ff0000, 0, false, false, 3);
    DrawShadedBox(&replaced.buffer, kBox, 0, kEdge, 0, 0x80ff0000, 0, false, true, 3);
    EXPECT_EQ(replaced.At(20, 15), 0x80ff0000u);
    // Blending over an opaque background leaves the result opaque, while the replaced pixel above
    // keeps its alpha of 0x80.
    EXPECT_EQ(blended.At(20, 15) >> 24, 0xffu);
    EXPECT_NE(blended.At(20, 15) & 0xffffff, kBack & 0xffffff);
}

TEST(ShadedBox, GradientRunsIntoTheRoundedCorners) {
    Canvas c;
    DrawShadedBox(&c.buffer, PRect(0, 0, 40, 30), 1, 0xff808080, 6, 0xff2060c0, 3, false, false, 3);
    EXPECT_GT(Value(c.At(20, 3)), Value(c.At(20, 27)))
        << "the strong gradient is lighter at the top";
    // With radius 6 the corner's centre is (6, 6). The point (3, 4) is about 3.6 away and so
    // inside the arc, while (0, 0) is about 8.5 away.
    EXPECT_NE(c.At(3, 4), kBack) << "the corner disc takes the gradient's colour";
    EXPECT_EQ(c.At(0, 0), kBack) << "outside the arc";
    EXPECT_TRUE(SavePicture(c.buffer, "shaded_box"));
}

}  // namespace
