// How a transfer curve is drawn: a base line of one pixel where the curve is at 0, the
// 50 % line only over columns where the curve lies below it, an anti-aliased top edge
// (also over a transparent ground), handles of end points shifted inside rather than
// clipped, values beyond the range kept inside the rectangle, and the plus sign.

#include "editor/workspace/midi/TransferCurveDrawing.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "base/chunks/PBufferWindow.h"
#include "base/pixels/ColorBlend.h"
#include "synth/curves/MultiSegmentCurve.h"
#include "tests/support/ui/ExpectRect.h"

namespace {

constexpr uint32_t kGround = 0xFF102030;
constexpr uint32_t kCurve = 0xFF00AAAA;
constexpr uint32_t kHighlighted = 0xFFFF4C28;
constexpr uint32_t kHandle = 0xFFFFE22B;
constexpr uint32_t kUntouched = 0xFF777777;
// The drawing's rectangle inside a larger picture, so that a stray pixel shows.
const PRect kRect(10, 10, 110, 110);

class TransferCurveDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        for (int32_t i = 0; i < picture_.Width() * picture_.Height(); ++i)
            picture_.Pixels()[i] = kUntouched;
    }
    // A power curve through the points, each (x, value).
    static MultiSegmentCurve Curve(std::initializer_list<std::pair<float, float>> points) {
        MultiSegmentCurve curve;
        for (const auto& [x, value] : points) curve.InsertPoint(x, value, 1, kCurvePower, 0);
        return curve;
    }
    void Draw(const MultiSegmentCurve& curve, uint32_t ground = kGround, float radius = 0,
              bool middleLine = false) {
        DrawTransferCurve(&picture_, kRect, &curve, ground, kCurve, radius, kHighlighted, kHandle,
                          middleLine);
    }
    // By column and row of the rectangle.
    uint32_t At(int32_t column, int32_t row) const {
        return picture_.GetPixelAt(static_cast<int32_t>(kRect.left) + column,
                                   static_cast<int32_t>(kRect.top) + row);
    }
    // The rows of a column from the top that have the colour.
    int32_t RowsOf(int32_t column, uint32_t colour) const {
        int32_t rows = 0;
        for (int32_t row = 0; row < 100; ++row) rows += At(column, row) == colour ? 1 : 0;
        return rows;
    }

    PBufferWindow picture_{PRect(0, 0, 120, 120), 4};
};

TEST_F(TransferCurveDrawing, ACurveAtZeroStillDrawsAOnePixelBaseLine) {
    Draw(Curve({{0, 0}, {1, 0}}));
    for (int32_t column : {0, 50, 99}) {
        EXPECT_EQ(At(column, 99), kCurve) << column;
        EXPECT_EQ(RowsOf(column, kCurve), 1) << column;
        EXPECT_EQ(RowsOf(column, kGround), 99) << column;
    }
}

TEST_F(TransferCurveDrawing, TheMiddleLineShowsOnlyWhereTheCurveIsBelowIt) {
    // From 0 at the left to 1 at the right: below 50 % over the left half.
    Draw(Curve({{0, 0}, {1, 1}}), kGround, 0, true);
    const uint32_t middle = BlendColor(kGround, 0x40ffffff);
    // half = floor(101 / 2) = 50: the line is the row just above the lower half.
    const int32_t lineRow = 100 - 50 - 1;
    EXPECT_EQ(At(10, lineRow), middle) << "the curve is at 10 %";
    EXPECT_EQ(At(40, lineRow), middle) << "the curve is at 40 %";
    EXPECT_EQ(At(70, lineRow), kCurve) << "the curve covers the line";
    for (int32_t column = 0; column < 100; ++column) EXPECT_LE(RowsOf(column, middle), 1) << column;

    SetUp();
    Draw(Curve({{0, 0}, {1, 1}}));
    EXPECT_EQ(RowsOf(10, middle), 0) << "no middle line unless asked";
}

TEST_F(TransferCurveDrawing, TheTopEdgeBlendsTheCoveredShareOfItsPixel) {
    // 0.505 of 100 rows: 50 rows filled, the 51st half covered.
    const MultiSegmentCurve curve = Curve({{0, 0.505f}, {1, 0.505f}});
    Draw(curve);
    EXPECT_EQ(At(30, 50), kCurve);
    EXPECT_EQ(At(30, 48), kGround);
    const uint32_t alpha = static_cast<uint32_t>((50.5f - 50) * 255);
    EXPECT_EQ(At(30, 49), BlendColor(kGround, (kCurve & 0xffffff) | (alpha << 24)));

    // Over a transparent ground the edge keeps the colour at the covered share's alpha.
    Draw(curve, 0);
    EXPECT_EQ(At(30, 48), 0u) << "the ground is cleared";
    EXPECT_EQ(At(30, 49), (kCurve & 0xffffff) | (alpha << 24));
    EXPECT_EQ(At(30, 50), kCurve);
}

TEST_F(TransferCurveDrawing, HandlesNearTheEdgesAreShiftedInsideWhole) {
    MultiSegmentCurve curve = Curve({{0, 0}, {0.5f, 0.5f}, {1, 1}});
    curve.GetPoint(1)->flag = 1;
    Draw(curve, kGround, 3);
    const struct {
        const char* what;
        PRect square;  // in the rectangle's columns and rows
        uint32_t colour;
    } handles[] = {
        {"first, bottom left", PRect(0, 94, 6, 100), kHandle},
        {"last, top right", PRect(94, 0, 100, 6), kHandle},
        {"inner, highlighted", PRect(47, 47, 53, 53), kHighlighted},
    };
    for (const auto& h : handles) {
        SCOPED_TRACE(h.what);
        for (float row = h.square.top; row < h.square.bottom; ++row)
            for (float column = h.square.left; column < h.square.right; ++column)
                ASSERT_EQ(At(column, row), h.colour) << column << "," << row;
    }
    ExpectRect(TransferHandleSquare(kRect, *curve.GetPoint(0), 3), 10, 104, 16, 110);
    // Nothing spills out of the rectangle.
    for (int32_t x = 0; x < 120; ++x) {
        EXPECT_EQ(picture_.GetPixelAt(x, 9), kUntouched) << x;
        EXPECT_EQ(picture_.GetPixelAt(x, 110), kUntouched) << x;
    }
}

TEST_F(TransferCurveDrawing, ValuesBeyondTheRangeStayInsideTheRectangle) {
    MultiSegmentCurve curve = Curve({{0, -0.5f}, {0.5f, 3}, {1, 1}});
    Draw(curve);
    for (int32_t x = 0; x < 120; ++x) {
        EXPECT_EQ(picture_.GetPixelAt(x, 9), kUntouched) << x;
        EXPECT_EQ(picture_.GetPixelAt(x, 110), kUntouched) << x;
    }
    EXPECT_EQ(RowsOf(50, kCurve), 100) << "a value above 1 fills the column";
    EXPECT_EQ(RowsOf(0, kCurve), 1) << "a value below 0 keeps the base line";
}

TEST_F(TransferCurveDrawing, ThePlusSignIsTenPixelsWithTwoPixelBars) {
    DrawPlusSign(&picture_, PPoint(2, 2), 0xFFFF8080);
    int32_t marked = 0;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            const bool bar =
                (x >= 6 && x < 8 && y >= 2 && y < 12) || (y >= 6 && y < 8 && x >= 2 && x < 12);
            const uint32_t pixel = picture_.GetPixelAt(x, y);
            EXPECT_EQ(pixel, bar ? 0xFFFF8080 : kUntouched) << x << "," << y;
            marked += pixel == 0xFFFF8080 ? 1 : 0;
        }
    EXPECT_EQ(marked, 2 * 20 - 4);
}

}  // namespace
