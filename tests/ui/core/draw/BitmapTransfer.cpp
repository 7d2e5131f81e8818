/*
 * Moves pixels between bitmaps: block copies with blending and opacity, clipped bitmap drawing,
 * masks, single channels, nearest-neighbour scaling and stepped element copies. The free functions
 * work on raw arrays with strides in bytes and are tested on plain memory. The buffer methods work
 * on a Canvas, where the clip rectangles of both target and source decide which pixels take part.
 * Pixels around the written area are checked as well, since a wrong stride or offset shows there
 * first.
 */
#include "ui/core/draw/BitmapTransfer.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/ui/Canvas.h"

TEST(BlitPixels, CopyBlendAndOpacity) {
    struct Case {
        const char* what;
        bool blend;
        int32_t opacity;
        uint32_t expected;
    } cases[] = {
        {"copy", false, 255, 0x80FFFFFF},
        {"opacity 511 counts as 255", false, 511, 0x80FFFFFF},
        {"blend by source alpha", true, 255, 0xBF7F7F7F},
        {"opacity 0: nothing", false, 0, 0xFF000000},
        {"negative opacity: nothing", true, -5, 0xFF000000},
        // W = floor(128 x 128 / 2) = 8192: 255 x 8192 / 32768 = 63.75 -> 63; alpha 255 - 32.
        {"copy with opacity 128 weighs too", false, 128, 0xDF3F3F3F},
        {"blend with opacity 128", true, 128, 0xDF3F3F3F},
    };
    // Destination alpha is blended like a colour: at half weight, 128 / 2 + 255 / 2 gives 191, the
    // 0xBF of the plain blend.
    for (const auto& c : cases) {
        // With a stride of 16 the four-pixel rows join without gaps; with 24, two pixels after
        // each row must stay black. The source has 3 rows and the target 2, and the smaller count
        // wins.
        for (bool contiguous : {true, false}) {
            std::vector<uint32_t> src(12, 0x80FFFFFF), dst(12, 0xFF000000);
            int32_t dstStride = contiguous ? 16 : 24;  // 4 wide, or 4 of a 6-wide bitmap
            BlitPixels(c.blend, c.opacity, src.data(), 16, 4, 3, dst.data(), dstStride, 4, 2);
            EXPECT_EQ(dst[0], c.expected) << c.what;
            EXPECT_EQ(dst[contiguous ? 7 : 9], c.expected) << c.what;
            if (!contiguous) {
                EXPECT_EQ(dst[4], 0xFF000000u) << c.what;  // outside the block
            }
            EXPECT_EQ(dst[contiguous ? 8 : 11], 0xFF000000u) << c.what;  // beyond the rows
        }
    }
    uint32_t one = 1;
    // A null source and a width of 0 both return without writing, so the value stays 1.
    BlitPixels(false, 255, nullptr, 4, 1, 1, &one, 4, 1, 1);
    BlitPixels(false, 255, &one, 4, 0, 1, &one, 4, 1, 1);
    EXPECT_EQ(one, 1u);
}

TEST(BitmapDrawing, HalfOutsideTheClipTakesTheMatchingSourcePart) {
    Canvas source(4, 4);
    // Green holds the source row and blue the column, so a target pixel tells where it came from.
    // Target column 3 lies 2 past the rectangle's left edge of 1 and must show source column 2.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) source.buffer.SetPixel(x, y, 0xFF000000u | (y << 8) | x);
    Canvas target(6, 6, 0x11111111);
    target.buffer.SetClipRect(PRect(3, 0, 6, 6));
    target.buffer.DrawBitmap(&source.buffer, PRect(1, 1, 5, 5), 0);
    EXPECT_EQ(target.At(2, 1), 0x11111111u);
    EXPECT_EQ(target.At(3, 1), 0xFF000002u);  // source column 2
    EXPECT_EQ(target.At(4, 4), 0xFF000303u);
    EXPECT_EQ(target.At(5, 1), 0x11111111u);

    // The source's clip rectangle is what lands at the left-top of r.
    source.buffer.SetClipRect(PRect(1, 1, 3, 3));
    Canvas part(2, 2);
    part.buffer.DrawBitmap(&source.buffer, PRect(0, 0, 2, 2), 0);
    EXPECT_EQ(part.At(0, 0), 0xFF000101u);
    EXPECT_EQ(part.At(1, 1), 0xFF000202u);

    // Opacity 0, a null source and a rectangle beyond the bitmap each leave the 7s in place.
    Canvas none(2, 2, 7);
    none.buffer.DrawBitmapAlpha(&source.buffer, PRect(0, 0, 2, 2), 0, 0);
    none.buffer.DrawBitmap(nullptr, PRect(0, 0, 2, 2), 0);
    none.buffer.DrawBitmap(&source.buffer, PRect(5, 5, 7, 7), 0);
    EXPECT_TRUE(none.AllEqual(7));
}

TEST(BitmapDrawing, MasksAndSingleChannels) {
    uint8_t coverage[4] = {0, 255, 128, 64};
    PBufferWindow mask(PRect(0, 0, 2, 2), 1, coverage);
    Canvas target(3, 2, 0xFF000000);
    // The weight is colour alpha times coverage over 256, truncated: coverage 255 gives 254 and
    // coverage 128 gives 127. The colour is then scaled by that weight, so even full coverage
    // turns white into 0xFD over black.
    target.buffer.DrawAlphaMask(&mask, PRect(1, 0, 3, 2), 0xFFFFFFFF);
    EXPECT_EQ(target.At(0, 0), 0xFF000000u);
    EXPECT_EQ(target.At(1, 0), 0xFF000000u);  // coverage 0
    EXPECT_EQ(target.At(2, 0), 0xFFFDFDFDu);  // w = 254
    EXPECT_EQ(target.At(1, 1), 0xFF7E7E7Eu);  // w = 127: floor(255 x 127 / 256) = 126
    // A 4-byte bitmap is no mask.
    Canvas notMask(2, 2, 0xFFFFFFFF);
    target.buffer.DrawAlphaMask(&notMask.buffer, PRect(0, 0, 2, 2), 0xFFFFFFFF);
    EXPECT_EQ(target.At(0, 0), 0xFF000000u);

    // Both targets start equal, so the results show which bytes each call takes from the source
    // and which it keeps.
    Canvas from(1, 1, 0x80112233), colours(1, 1, 0xFF445566), alphas(1, 1, 0xFF445566);
    colours.buffer.CopyColorChannels(&from.buffer, PRect(0, 0, 1, 1));
    alphas.buffer.CopyAlphaChannel(&from.buffer, PRect(0, 0, 1, 1));
    EXPECT_EQ(colours.At(0, 0), 0xFF112233u);
    EXPECT_EQ(alphas.At(0, 0), 0x80445566u);
}

TEST(Scaling, NearestNeighbourInFixedPoint) {
    uint32_t src[4] = {1, 2, 3, 4};  // 2 x 2
    uint32_t dst[16] = {};
    // The source position advances by 2 / 4 = 0.5 per target pixel and is truncated: 0, 0.5, 1,
    // 1.5 read pixels 0, 0, 1, 1. In 16.16 fixed point that step is the 0x8000 used for the single
    // row below.
    ScalePixelsNearest(src, 8, 2, 2, dst, 16, 4, 4);
    uint32_t expected[16] = {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(dst[i], expected[i]) << i;
    uint32_t down[1] = {};
    ScalePixelsNearest(src, 8, 2, 2, down, 4, 1, 1);
    EXPECT_EQ(down[0], 1u);
    ScalePixelsNearest(src, 8, 2, 2, down, 4, 0, 1);  // no width: nothing
    EXPECT_EQ(down[0], 1u);
    uint32_t row[3] = {};
    ScaleRowNearest(src, row, 3, 0x8000);
    EXPECT_EQ(row[2], 2u);
}

TEST(Scaling, StridedElements) {
    uint16_t src[6] = {1, 2, 3, 4, 5, 6};
    uint16_t dst[3] = {};
    // Both steps are in bytes, followed by the count and the element size: a source step of 4
    // skips every second 16-bit value.
    CopyStridedElements(src, 4, dst, 2, 3, 2);
    EXPECT_EQ(dst[0], 1);
    EXPECT_EQ(dst[1], 3);
    EXPECT_EQ(dst[2], 5);
    uint8_t bytes[6] = {1, 2, 3, 4, 5, 6}, out[6] = {};
    CopyStridedElements(bytes, 3, out, 3, 2, 3);
    EXPECT_EQ(out[5], 6);
    // Counts of 0 and below must simply return; a negative count taken as unsigned would run far
    // past the arrays.
    CopyStridedElements(bytes, 3, out, 3, 0, 3);
    CopyStridedElements(bytes, 3, out, 3, -4, 3);
}
