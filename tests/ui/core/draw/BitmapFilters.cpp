// Greyscale and box blur: the weights, the window's shape at the edges, the clipping.
#include "ui/core/draw/BitmapFilters.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/ui/Canvas.h"

namespace {

// The channels are summed before the division, not truncated one by one: red, green and blue alone
// give 75, 151 and 27, which add up to 253, yet white stays 255. The table agrees with weights of
// 19, 38 and 7 over 64: 0x102030 gives (16 x 19 + 32 x 38 + 48 x 7) / 64 = 29, or 0x1D. The
// input's alpha has no influence and comes out as 255.
TEST(Greyscale, WeighsRedGreenAndBlueAndMakesOpaque) {
    struct Case {
        uint32_t in, out;
    } cases[] = {{0xFFFFFFFF, 0xFFFFFFFF}, {0xFFFF0000, 0xFF4B4B4B}, {0xFF00FF00, 0xFF979797},
                 {0xFF0000FF, 0xFF1B1B1B}, {0x00000000, 0xFF000000}, {0x80102030, 0xFF1D1D1D}};
    for (const auto& c : cases) {
        uint32_t p = c.in;
        GreyscalePixels(&p, 1);
        EXPECT_EQ(p, c.out) << std::hex << c.in;
    }
}

TEST(Greyscale, RectIsClippedToTheBitmap) {
    Canvas canvas(10, 10, 0xFFFF0000);
    canvas.buffer.SetClipRect(PRect(2, 2, 8, 8));
    // The returned rectangle is the part really changed. Its left and right are the clip's 2 and
    // 8, not the bitmap's 0 and 10, and right and bottom are exclusive.
    const PRect done = GreyscaleRect(&canvas.buffer, PRect(-5, 4, 20, 6));
    EXPECT_EQ(done.left, 2);
    EXPECT_EQ(done.right, 8);
    EXPECT_EQ(done.top, 4);
    EXPECT_EQ(done.bottom, 6);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 2 && x < 8 && y >= 4 && y < 6;
            EXPECT_EQ(canvas.At(x, y), inside ? 0xFF4B4B4Bu : 0xFFFF0000u) << x << "," << y;
        }
    Canvas untouched(4, 4, 0xFFFF0000);
    GreyscaleRect(&untouched.buffer, PRect(10, 10, 20, 20));
    EXPECT_TRUE(untouched.AllEqual(0xFFFF0000));
}

std::vector<uint32_t> BlurredRow(std::vector<uint32_t> row, int32_t n) {
    // The filler makes a pixel that the blur fails to write stand out from a blurred 0.
    std::vector<uint32_t> out(row.size(), 0xDEADBEEF);
    const auto w = static_cast<int32_t>(row.size());
    // Strides count pixels, and the number of rows comes before the number of columns.
    BoxBlurRows(out.data(), w, row.data(), w, 1, w, n);
    return out;
}

TEST(BoxBlur, WindowRunsFromHalfMinusOneBeforeToHalfAfter) {
    // One bright pixel at 5; window 4 (half 2) averages i - 1 .. i + 2.
    std::vector<uint32_t> row(12, 0);
    row[5] = 0xFFFFFFFF;
    const auto out = BlurredRow(row, 4);
    for (int i = 0; i < 12; ++i) {
        // Pixel i sees the bright one when i - 1 <= 5 <= i + 2, which holds for i from 3 to 6.
        const bool lit = i >= 3 && i <= 6;
        EXPECT_EQ(out[i] != 0, lit) << i;
    }
    // 255 / 4 through the reciprocal: 254 x 16384 >> 16 = 63; blue and green kept even.
    EXPECT_EQ(out[4], 0x3F3F3E3Eu);
    // At the row's start the window is cut: pixel 0 averages 0 .. 2.
    std::vector<uint32_t> edge(8, 0);
    edge[0] = 0xFF000000;
    // Three pixels remain in the cut window, so the factor is 65536 / 3 = 21845, and the result is
    // 84 where an exact 255 / 3 would be 85.
    EXPECT_EQ(BlurredRow(edge, 4)[0] >> 24, (254u * 21845u) >> 16);
}

TEST(BoxBlur, SmallWindowsCopyAndFlatRowsStayFlat) {
    std::vector<uint32_t> row = {1, 2, 3, 4, 5};
    // The odd values 1, 3 and 5 survive, so windows of 0 and 1 bypass the step that makes blue and
    // green even.
    EXPECT_EQ(BlurredRow(row, 1), row);
    EXPECT_EQ(BlurredRow(row, 0), row);
    const std::vector<uint32_t> flat(9, 0x80406080);
    // A window of 300 is far longer than the row of 9 and gets cut at both ends; the divisor must
    // follow the pixels left in it, or the flat colour would darken.
    for (int n : {2, 3, 7, 300}) {
        const auto out = BlurredRow(flat, n);
        for (uint32_t p : out) {
            EXPECT_EQ(p & 0x00000101u, 0u);  // blue and green come out even
            EXPECT_NEAR(static_cast<int>(p >> 24), 0x80, 1);
            EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 0x60, 2);
        }
    }
}

TEST(BoxBlur, ColumnsMatchRows) {
    std::vector<uint32_t> line = {0, 0xFF102030, 0x80FFFFFF, 0, 0, 0x40FF0000, 0xFF00FF00, 0};
    const auto rows = BlurredRow(line, 5);
    std::vector<uint32_t> column(line.size());
    BoxBlurColumns(column.data(), 1, line.data(), 1, static_cast<int32_t>(line.size()), 1, 5);
    EXPECT_EQ(column, rows);
    // In place, the whole blur equals rows then columns through a copy.
    std::vector<uint32_t> square(16);
    for (size_t i = 0; i < 16; ++i) square[i] = static_cast<uint32_t>(i * 0x10101010u);
    std::vector<uint32_t> a(16), b(16);
    BoxBlur(a.data(), 4, square.data(), 4, 4, 4, 3);
    std::vector<uint32_t> mid(16);
    BoxBlurRows(mid.data(), 4, square.data(), 4, 4, 4, 3);
    BoxBlurColumns(b.data(), 4, mid.data(), 4, 4, 4, 3);
    EXPECT_EQ(a, b);
}

TEST(BoxBlur, BlurRectChangesOnlyItsRectangle) {
    Canvas canvas(16, 16, 0xFF000000);
    for (int y = 0; y < 16; y += 2)
        for (int x = 0; x < 16; ++x) canvas.buffer.SetPixel(x, y, 0xFFFFFFFF);
    // The copy serves both checks: size 0 must leave the whole bitmap equal to it, and size 1 must
    // leave the pixels outside the rectangle equal to it.
    const std::vector<uint32_t> before = canvas.memory;
    BlurRect(&canvas.buffer, PRect(4, 4, 12, 12), 0);
    EXPECT_EQ(canvas.memory, before);
    // White and black rows alternate and the window takes a row and the one below it, so rows 4 to
    // 10 average one of each, about half of 255.
    BlurRect(&canvas.buffer, PRect(4, 4, 12, 12), 1);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool inside = x >= 4 && x < 12 && y >= 4 && y < 12;
            if (!inside) {
                EXPECT_EQ(canvas.At(x, y), before[y * 16 + x]) << x << "," << y;
            } else if (y < 11) {  // the last row's window is cut to itself: a black row
                const uint32_t grey = canvas.At(x, y) & 0xFF;
                EXPECT_GT(grey, 0x30u);
                EXPECT_LT(grey, 0xD0u);
            }
        }
}

TEST(BoxBlur, BlurBitmapIntoBlursOrBlends) {
    Canvas source(8, 8, 0xFF000000), target(8, 8, 0xFF202020);
    source.buffer.SetPixel(4, 4, 0xFFFFFFFF);
    // A nonzero size stores the blurred pixels, so the grey at 0,0 is replaced by black whose
    // alpha is slightly below 255 from rounding. Size 0 blends the source unblurred, which keeps
    // the white at 4,4 from spreading to 3,3.
    BlurBitmapInto(&target.buffer, &source.buffer, PRect(0, 0, 8, 8), 2);
    EXPECT_GT(target.At(3, 3) & 0xFF, 0u);
    EXPECT_EQ(target.At(0, 0) & 0xFFFFFFu, 0u);  // written, not blended over the grey
    EXPECT_GT(target.At(0, 0) >> 24, 0xF0u);
    Canvas blended(8, 8, 0xFF202020);
    BlurBitmapInto(&blended.buffer, &source.buffer, PRect(0, 0, 8, 8), 0);
    EXPECT_EQ(blended.At(4, 4) & 0xFF, 0xFEu);
    EXPECT_EQ(blended.At(3, 3) & 0xFF, 0u);
}

}  // namespace
