/*
 * Checks how a PBufferWindow maps rectangles and points onto 32-bit pixels, over memory it
 * allocates or memory the caller lends. Two kinds of coordinates are in play: ClippedSpan,
 * PixelPointer, ClippedPixelPointer and GetPixel take positions in the same space as the frame,
 * while GetPixelAt and SetPixel take a column and row counted from the buffer's first pixel. Right
 * and bottom edges are exclusive throughout. Most tests lend a small array, so that a returned
 * address or a stray write can be checked against a known element.
 */
#include "base/chunks/PBufferWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

void ExpectRect(const PRect& r, float l, float t, float rr, float b) {
    EXPECT_FLOAT_EQ(r.left, l);
    EXPECT_FLOAT_EQ(r.top, t);
    EXPECT_FLOAT_EQ(r.right, rr);
    EXPECT_FLOAT_EQ(r.bottom, b);
}

// The answer for "nothing to draw" is exactly 0, 0, -1, -1. Its right edge lies before its left,
// so it can't be mistaken for a real span, not even an empty one at the origin.
bool IsNoSpan(const PRect& r) {
    return r.left == 0 && r.top == 0 && r.right == -1 && r.bottom == -1;
}

}  // namespace

TEST(PBufferWindow, ConstructionFormsAndOwnership) {
    PBufferWindow empty;
    EXPECT_EQ(empty.Width(), 0);
    EXPECT_EQ(empty.pixels, nullptr);
    EXPECT_FALSE(empty.ownsPixels);
    ExpectRect(empty.ClipRect(), 0, 0, 0, 0);

    // Without a clip argument the clip equals the frame. The size is 14 - 10 = 4 columns by 23 -
    // 20 = 3 rows at 4 bytes each, 48 bytes, and the pixels start at zero.
    PBufferWindow owned(PRect(10, 20, 14, 23), 4);
    EXPECT_TRUE(owned.ownsPixels);
    EXPECT_EQ(owned.ByteSize(), 4 * 4 * 3);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(owned.Pixels()[i], 0u);
    ExpectRect(owned.Frame(), 10, 20, 14, 23);
    ExpectRect(owned.ClipRect(), 10, 20, 14, 23);

    // Copy construction shares the pixels without taking ownership; Clone is the call that
    // duplicates them.
    PBufferWindow view(owned);
    EXPECT_FALSE(view.ownsPixels);
    EXPECT_EQ(view.pixels, owned.pixels);

    uint32_t memory[6] = {};
    PBufferWindow clipped(PRect(0, 0, 3, 2), PRect(1, 0, 2, 2), 4, memory);
    EXPECT_FALSE(clipped.ownsPixels);
    ExpectRect(clipped.ClipRect(), 1, 0, 2, 2);
    EXPECT_EQ(clipped.Width(), 3);

    // A fractional frame truncates its size.
    PBufferWindow fraction(PRect(0, 0, 2.9f, 1.5f), 4, memory);
    EXPECT_EQ(fraction.Width(), 2);
    EXPECT_EQ(fraction.Height(), 1);
}

TEST(PBufferWindow, AllocationFallsBackWhenTheSizeCannotBeHad) {
    // Too large to describe as an int32 byte size: the 100 x 100 fallback.
    PBufferWindow huge(PRect(0, 0, 100000, 100000), 4);
    // 100000 x 100000 x 4 is 40,000,000,000 bytes, far above the int32 limit of 2,147,483,647.
    // Callers must therefore read the size back instead of assuming they got what they asked for.
    EXPECT_EQ(huge.Width(), 100);
    EXPECT_EQ(huge.Height(), 100);
    EXPECT_TRUE(huge.ownsPixels);
    // Negative and NaN sizes give an empty buffer rather than a wrapped size.
    PBufferWindow negative(PRect(0, 0, -5, 10), 4);
    EXPECT_EQ(negative.Width(), 0);
    EXPECT_EQ(negative.ByteSize(), 0);
    PBufferWindow nan(PRect(0, 0, NAN, 10), 4);
    EXPECT_EQ(nan.ByteSize(), 0);
}

TEST(PBufferWindow, ClippedSpanRoundsOutAndReportsAddressAndSkip) {
    std::vector<uint32_t> memory(100 * 50);
    PBufferWindow buffer(PRect(10, 20, 110, 70), PRect(0, 0, 60, 60), 4, memory.data());
    void* first = nullptr;
    int32_t skip = -1;
    // Left and top are held to the frame at 10 and 20, right rounds up from 30.2 to 31, and bottom
    // stops at the clip's 60. The skip is counted in pixels, from the end of one span row to the
    // start of the next: 100 - (31 - 10) = 79.
    PRect span = buffer.ClippedSpan(PRect(5.5f, 15, 30.2f, 100), &first, &skip);
    ExpectRect(span, 10, 20, 31, 60);
    EXPECT_EQ(first, memory.data());
    EXPECT_EQ(skip, 79);

    // Left and top round down to 12 and 21, which is column 2 of row 1 in the frame, hence element
    // 100 + 2. One pixel wide, the span leaves 99 to skip.
    span = buffer.ClippedSpan(PRect(12.5f, 21.2f, 13, 22), &first, &skip);
    ExpectRect(span, 12, 21, 13, 22);
    EXPECT_EQ(first, memory.data() + 100 + 2);
    EXPECT_EQ(skip, 99);

    struct Case {
        const char* what;
        PRect r;
    } nothing[] = {
        {"outside the clip", PRect(70, 20, 80, 30)}, {"the invalid rectangle", PRect(0, 0, -1, -1)},
        {"no width", PRect(20, 20, 20, 30)},         {"left of the frame", PRect(0, 25, 10, 30)},
        {"NaN edge", PRect(20, NAN, 30, 30)},
    };
    for (const auto& c : nothing) {
        // Any recognisable non-null address serves as a marker here: when there is no span, both
        // outputs must keep the values the caller put in.
        void* untouched = &skip;
        int32_t skipUntouched = 1234;
        EXPECT_TRUE(IsNoSpan(buffer.ClippedSpan(c.r, &untouched, &skipUntouched))) << c.what;
        EXPECT_EQ(untouched, &skip) << c.what;
        EXPECT_EQ(skipUntouched, 1234) << c.what;
    }
    // An empty clip lets nothing through, even inside the frame. The two output arguments may be
    // left out.
    PBufferWindow noClip(PRect(0, 0, 10, 10), PRect(0, 0, 0, 0), 4, memory.data());
    EXPECT_TRUE(IsNoSpan(noClip.ClippedSpan(PRect(0, 0, 5, 5))));
}

TEST(PBufferWindow, PixelAccessorsAnswerNothingOutsideTheirBounds) {
    uint32_t memory[12] = {};
    // Values start at 1, so a 0 from a getter can only mean "no such pixel".
    for (uint32_t i = 0; i < 12; ++i) memory[i] = i + 1;
    PBufferWindow buffer(PRect(10, 10, 14, 13), PRect(10, 10, 12, 13), 4, memory);

    EXPECT_EQ(buffer.ClippedPixelPointer(12, 10), nullptr);  // clip.right is out
    // 11.5 - 10 gives column 1 and 11 - 10 gives row 1, so the element is 1 x 4 + 1 = 5.
    EXPECT_EQ(buffer.ClippedPixelPointer(11.5f, 11), &memory[5]);
    EXPECT_EQ(buffer.ClippedPixelPointer(9.9f, 11), nullptr);
    // Column 3 is beyond the clip but within the frame: PixelPointer tests the frame alone.
    EXPECT_EQ(buffer.PixelPointer(13.5f, 12.5f), &memory[11]);
    EXPECT_EQ(buffer.PixelPointer(14, 12), nullptr);
    EXPECT_EQ(buffer.PixelPointer(NAN, 12), nullptr);
    EXPECT_EQ(buffer.GetPixel(PPoint(10, 10)), 1u);
    EXPECT_EQ(buffer.GetPixel(PPoint(10, 13)), 0u);

    EXPECT_EQ(buffer.GetPixelAt(3, 2), 12u);
    EXPECT_EQ(buffer.GetPixelAt(4, 0), 0u);  // column = width
    EXPECT_EQ(buffer.GetPixelAt(-1, 0), 0u);
    // Unchecked, column 4 would land on the first pixel of the next row, and row -1 would write
    // ahead of the array. The loop below shows that neither changed an element.
    buffer.SetPixel(4, 0, 99);
    buffer.SetPixel(0, -1, 99);
    for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(memory[i], i + 1);
    buffer.SetPixel(3, 0, 99);
    EXPECT_EQ(memory[3], 99u);
}

TEST(PBufferWindow, WholeBufferOperations) {
    uint32_t two[2] = {0xAA000001, 0xBB000002};
    PBufferWindow wide(PRect(0, 0, 2, 1), 4, two);
    uint32_t tall[2] = {};
    PBufferWindow rotated(PRect(0, 0, 1, 2), 4, tall);
    // The target needs width and height swapped. Turned clockwise, the left pixel of the row ends
    // up on top.
    wide.RotateClockwiseInto(rotated);
    EXPECT_EQ(tall[0], 0xAA000001u);
    EXPECT_EQ(tall[1], 0xBB000002u);

    // The clone owns separate pixels, and the caller deletes it.
    PBufferWindow* copy = wide.Clone();
    EXPECT_TRUE(copy->ownsPixels);
    EXPECT_NE(copy->pixels, wide.pixels);
    EXPECT_EQ(copy->Pixels()[1], 0xBB000002u);
    // Painting replaces the colour but keeps each pixel's alpha, so 0xAA survives in the first
    // pixel and 0xBB in the second.
    copy->PaintTestColor();
    EXPECT_EQ(copy->Pixels()[0], 0xAA1E96FFu);
    // Only alpha changes, rounding down: 0xBB is 187, and half of it is 93, or 0x5D.
    copy->HalveAlpha();
    EXPECT_EQ(copy->Pixels()[1], 0x5D1E96FFu);
    EXPECT_EQ(two[0], 0xAA000001u);  // the source is untouched
    delete copy;
}

TEST(PBufferWindow, EmbeddedImagesAreViewedInPlaceAndCachedOnce) {
    // Placed so that the pixels lie on a 4-byte boundary (record + 18), and once off it.
    alignas(4) static uint8_t storage[2 + 18 + 17 * 23 * 4 + 4] = {};
    // The pixels begin 18 bytes into the record. From storage + 2 that is offset 20, a multiple of
    // 4; from storage + 1 it is 19, which can't be read in place as aligned 32-bit values.
    for (uint8_t* record : {storage + 2, storage + 1}) {
        std::memset(storage, 0, sizeof(storage));
        record[2] = 2;
        record[12] = 17;
        record[14] = 23;
        record[16] = 32;
        record[17] = 8;
        record[18] = 0x11;  // blue of the first pixel
        record[21] = 0xFF;  // its alpha
        PBufferWindow* image = PBufferWindow::FromTGAData(record);
        EXPECT_EQ(image->Width(), 17);
        EXPECT_EQ(image->Height(), 23);
        ExpectRect(image->ClipRect(), 0, 0, 17, 23);
        // The bytes lie in the order blue, green, red, alpha, so a little-endian read puts 0x11
        // lowest and 0xFF highest.
        EXPECT_EQ(image->GetPixelAt(0, 0), 0xFF000011u);
        bool aligned = record == storage + 2;
        // A view in place where the pixels are aligned; an owned copy where they are not.
        EXPECT_EQ(image->pixels == record + 18, aligned);
        EXPECT_EQ(image->ownsPixels, !aligned);
        delete image;

        // Unlike the image above, this one isn't deleted: a repeated call with the same record
        // hands out the same pointer, so no single caller owns it.
        PBufferWindow* cached = PBufferWindow::FromEmbeddedImageCached(record);
        EXPECT_EQ(PBufferWindow::FromEmbeddedImageCached(record), cached);
        EXPECT_EQ(cached->GetPixelAt(0, 0), 0xFF000011u);
        EXPECT_EQ(cached->Width(), 17);
    }
}
