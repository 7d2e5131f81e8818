// The bitmap element: who owns the picture, where it is drawn and in what size, what a refused
// window lock leaves, the target's alpha under the picture, colour keying, and which pixels of a
// raw block a picture shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

#include "base/chunks/PBufferWindow.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/widgets/UIRasterGraphics.h"

namespace {

// Opaque on purpose: blending an opaque sample over it leaves alpha at 0xff, so Near can compare
// all four channels, alpha included.
constexpr uint32_t kBackground = 0xff000000;
// Right and bottom lie before left and top, so no real rectangle looks like this. Passed as the
// source rectangle of a raw block it selects the whole block, as the first case of
// PictureLargerThanItsSourceIsCroppedToIt checks.
const PRect kNoRect(0, 0, -1, -1);

// Every pixel different, opaque: 0xff, then column and row.
uint32_t Sample(int32_t x, int32_t y) {
    // Red is fixed at 0x80, green holds the column and blue the row, so Sample(3, 1) is
    // 0xff800301. The fixed red keeps every sample apart from the black background and from
    // transparent 0. Columns and rows must stay below 256, or they spill into the next channel.
    return 0xff000000u | (static_cast<uint32_t>(x) << 8) | static_cast<uint32_t>(y) | 0x800000u;
}

// The caller owns the bitmap returned. It must either be handed to an element with the owning flag
// set or be deleted by the test; the tests below do both.
PBufferWindow* SampleBitmap(int32_t w, int32_t h) {
    auto* b = new PBufferWindow(PRect(0, 0, static_cast<float>(w), static_cast<float>(h)), 4);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) b->SetPixel(x, y, Sample(x, y));
    return b;
}

// Rows of n pixels lie one after another without padding, so pixel (x, y) is at y * n + x: in a 4
// x 3 block, index 6 is column 2 of row 1. The vector holds exactly n * m pixels, with nothing
// spare at the end.
std::vector<uint32_t> SampleBlock(int32_t n, int32_t m) {
    std::vector<uint32_t> block(static_cast<size_t>(n) * static_cast<size_t>(m));
    for (int32_t y = 0; y < m; ++y)
        for (int32_t x = 0; x < n; ++x) block[static_cast<size_t>(y * n + x)] = Sample(x, y);
    return block;
}

// Blending weighs by alpha / 256, so an opaque pixel blended in may lose one step per channel.
bool Near(uint32_t a, uint32_t b) {
    // Each byte is widened to a signed int before subtracting, so a difference can be negative and
    // both directions are tested. 0xff800301 and 0xfe7f0200 are near; a difference of 2 in a
    // single channel, alpha included, is not.
    for (int shift = 0; shift < 32; shift += 8) {
        const int x = static_cast<int>((a >> shift) & 0xff);
        const int y = static_cast<int>((b >> shift) & 0xff);
        if (x - y > 1 || y - x > 1) return false;
    }
    return true;
}

// The tests place elements in a headless window, redraw it over a known background and read the
// result back pixel by pixel. What the element stores is checked exactly through Picture(), while
// what reaches the window is mostly checked with Near, since drawing may blend.
class RasterTest : public WidgetTest {
protected:
    // The window shows the w x h sample picture with its top-left at (left, top).
    void ExpectSampleAt(float left, float top, int32_t w, int32_t h) {
        // ASSERT_TRUE leaves only this helper at the first wrong pixel, so one misplaced picture
        // gives one message instead of dozens. The calling test carries on after it.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                ASSERT_TRUE(Near(Pixel(left + static_cast<float>(x), top + static_cast<float>(y)),
                                 Sample(x, y)))
                    << std::hex << Pixel(left + static_cast<float>(x), top + static_cast<float>(y))
                    << " at picture pixel " << x << ", " << y;
    }
};

TEST_F(RasterTest, BorrowedBitmapIsCopiedAndOwnedOneIsDrawnFromItsPixels) {
    HeadlessWindow& w = Window(60, 40);
    PBufferWindow* borrowed = SampleBitmap(8, 6);
    auto* copy =
        Place(new UIRasterGraphics(PRect(4, 4, 12, 10), borrowed, false), PRect(4, 4, 12, 10));
    EXPECT_TRUE(copy->OwnsCopy());
    // Comparing the pixel addresses, not the colours, is what tells a copy from a shared buffer;
    // the colours would be equal in both cases.
    EXPECT_NE(copy->Picture()->Pixels(), borrowed->Pixels());
    delete borrowed;  // the caller may: the element drew nothing from it yet
    // From here the bitmap belongs to the element. The test keeps the pointer only to compare
    // addresses and must not delete it.
    PBufferWindow* owned = SampleBitmap(8, 6);
    auto* view =
        Place(new UIRasterGraphics(PRect(30, 4, 38, 10), owned, true), PRect(30, 4, 38, 10));
    EXPECT_FALSE(view->OwnsCopy());
    EXPECT_EQ(view->Picture()->Pixels(), owned->Pixels()) << "no copy of an owned bitmap";
    Redraw(kBackground);
    ExpectSampleAt(4, 4, 8, 6);
    ExpectSampleAt(30, 4, 8, 6);
    SavePicture(*w.Bitmap(), "raster-owned-borrowed");
    // The owned bitmap goes with the element, and so do pixels it only borrowed (from malloc):
    // the leak checker sees anything left behind.
    auto* bare = static_cast<uint32_t*>(std::calloc(4 * 4, 4));
    // This bitmap is given its pixels instead of allocating them: 4 x 4 pixels of 4 bytes each,
    // zeroed by calloc.
    auto* borrowing = new PBufferWindow(PRect(0, 0, 4, 4), 4, bare);
    auto* third =
        Place(new UIRasterGraphics(PRect(0, 0, 4, 4), borrowing, true), PRect(0, 0, 4, 4));
    third->SetBitmap(SampleBitmap(2, 2), true, PPoint(0, 0), -1, -1);  // frees the first
    // The element is taken out of the root before it is deleted by hand, and the sample bitmap it
    // owns goes with it. Both pictures have been checked by now, so nothing later in the test
    // needs it.
    Root()->DetachChild(view, false);
    delete view;
}

// The window cuts each element's drawing to its frame; drawn into a buffer of its own (as a
// layer draws) an icon with an empty frame shows whole, and only the clip rectangle limits it.
TEST_F(RasterTest, ZeroFrameStillDrawsTheWholePicture) {
    // Left equals right and top equals bottom, so the frame gives only the position (20, 10). With
    // -1 for width and height the size comes from the bitmap, 8 x 6.
    auto* icon = UIRasterGraphics::UIRasterGraphicsFull(
        PRect(20, 10, 20, 10), nullptr, SampleBitmap(8, 6), true, PPoint(0, 0), -1, -1);
    PBufferWindow target(PRect(0, 0, 60, 40), 4);
    target.FillRect(target.Frame(), 0, kBackground);
    icon->Render(&target);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 8; ++x)
            ASSERT_TRUE(Near(target.GetPixelAt(20 + x, 10 + y), Sample(x, y))) << x << ", " << y;
    // The picture covers columns 20 to 27 and rows 10 to 15, so (28, 10) is the first pixel to its
    // right and (20, 16) the first one below.
    EXPECT_EQ(target.GetPixelAt(28, 10), kBackground) << "nothing beyond the picture";
    EXPECT_EQ(target.GetPixelAt(20, 16), kBackground);

    // Without this refill the pixels of the first drawing would still stand at (24, 11) and (23,
    // 12), and the checks for the cut would fail even if the clip rectangle worked.
    target.FillRect(target.Frame(), 0, kBackground);
    // Right and bottom are exclusive: column 23 and row 11 are the last ones drawn. Pixel (23, 11)
    // is 3 columns and 1 row into the picture, hence Sample(3, 1) below.
    target.SetClipRect(PRect(0, 0, 24, 12));
    icon->Render(&target);
    EXPECT_TRUE(Near(target.GetPixelAt(23, 11), Sample(3, 1)));
    EXPECT_EQ(target.GetPixelAt(24, 11), kBackground) << "cut by the clip rectangle";
    EXPECT_EQ(target.GetPixelAt(23, 12), kBackground);
    // The icon was never placed under a root, so the test has to delete it, and the bitmap it owns
    // goes with it.
    delete icon;
}

TEST_F(RasterTest, MeasuresExactlyItsGivenSize) {
    Window(60, 40);
    auto* fromBitmap = UIRasterGraphics::UIRasterGraphicsFromBitmap(SampleBitmap(7, 5), true);
    // The frame is deliberately larger than the 7 x 5 bitmap. Minimum and maximum must still come
    // out as the bitmap's size, which shows that being placed does not change what this element
    // measures.
    Place(fromBitmap, PRect(0, 0, 16, 16));
    fromBitmap->ComputeOwnSize();
    EXPECT_EQ(fromBitmap->MinW(), 7);
    EXPECT_EQ(fromBitmap->MaxW(), 7);
    EXPECT_EQ(fromBitmap->MinH(), 5);
    EXPECT_EQ(fromBitmap->MaxH(), 5);
    // Opaque differs with the way the element is made: false from this factory, true from the
    // constructor used below. It decides whether the picture is blended or copied, which
    // TargetAlphaIsOpaqueUnderThePicture relies on.
    EXPECT_FALSE(fromBitmap->Opaque());
    auto* framed = Place(new UIRasterGraphics(PRect(0, 0, 30, 20), SampleBitmap(7, 5), true),
                         PRect(0, 0, 30, 20));
    framed->ComputeOwnSize();
    EXPECT_EQ(framed->MinW(), 30) << "the frame, not the bitmap, gives the size";
    EXPECT_EQ(framed->MaxH(), 20);
    EXPECT_TRUE(framed->Opaque());
}

// Two changes are tried from a thread that does not own the window. Both must be turned down as a
// whole: same picture, no bitmap taken over, no pixel of the caller's block altered.
TEST_F(RasterTest, RefusedLockKeepsTheOldPicture) {
    HeadlessWindow& w = Window(60, 40);
    auto* element = Place(new UIRasterGraphics(PRect(4, 4, 12, 10), SampleBitmap(8, 6), true),
                          PRect(4, 4, 12, 10));
    const PBufferWindow* before = element->Picture();
    // The window is tied to the test's own thread, so the lock is refused to the second thread
    // started below.
    w.SetOwnerThread(std::this_thread::get_id());
    PBufferWindow* late = SampleBitmap(3, 3);
    std::vector<uint32_t> block = SampleBlock(3, 3);
    std::thread other([&] {
        element->SetBitmap(late, true, PPoint(0, 0), -1, -1);
        // Keying is on and the key is the block's first pixel. Had the call gone ahead, block[0]
        // would have lost its alpha, so the check on it shows that the refusal comes before the
        // block is touched.
        element->SetPixels(block.data(), 3, 3, false, PPoint(0, 0), kNoRect, -1, -1, true,
                           Sample(0, 0));
    });
    // Joining first means the element, the bitmap and the block are read only after the other
    // thread is done with them, and the locals captured by reference outlive it.
    other.join();
    EXPECT_EQ(element->Picture(), before);
    EXPECT_NE(element->Source(), late) << "the refused bitmap stays the caller's";
    EXPECT_EQ(block[0], Sample(0, 0)) << "nor is the caller's block keyed";
    // Although it was passed with the owning flag, a refused call takes nothing over, so freeing
    // the bitmap remains the test's job.
    delete late;
    Redraw(kBackground);
    ExpectSampleAt(4, 4, 8, 6);
}

TEST_F(RasterTest, TargetAlphaIsOpaqueUnderThePicture) {
    Window(60, 40);
    // The left three columns are red with alpha 0, the right three opaque green. Colour under a
    // zero alpha makes the two ways of drawing differ: blending must hide the red, copying must
    // show it.
    auto* clear = new PBufferWindow(PRect(0, 0, 6, 4), 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x) clear->SetPixel(x, y, x < 3 ? 0x00ff0000u : 0xff00ff00u);
    auto* blended = UIRasterGraphics::UIRasterGraphicsFull(PRect(4, 4, 10, 8), nullptr, clear,
                                                           false, PPoint(0, 0), -1, -1);
    // The bitmap was lent, not given, so the element has its own copy and the original can go at
    // once, before anything is drawn.
    delete clear;
    Place(blended, PRect(4, 4, 10, 8));
    auto* copied = Place(new UIRasterGraphics(PRect(30, 4, 36, 8), SampleBitmap(6, 4), true),
                         PRect(30, 4, 36, 8));
    ASSERT_TRUE(copied->Opaque());
    // The element was made with the constructor and is therefore opaque; only its bitmap is
    // swapped here. It receives a clone that it owns, so the two elements share no pixels.
    copied->SetBitmap(blended->Picture()->Clone(), true, PPoint(0, 0), -1, -1);
    // The background has alpha 0 and a colour of its own, so a pixel shows both whether its alpha
    // was raised to 0xff and whether its colour was replaced.
    Redraw(0x00102030);
    EXPECT_EQ(Pixel(4, 4), 0xff102030u) << "a transparent pixel blends to nothing";
    // Window pixel (8, 7) is picture pixel (4, 3), in the opaque green half.
    EXPECT_TRUE(Near(Pixel(8, 7), 0xff00ff00u)) << std::hex << Pixel(8, 7);
    EXPECT_EQ(Pixel(30, 4), 0xffff0000u) << "a copied transparent pixel is made opaque";
    EXPECT_EQ(Pixel(3, 4), 0x00102030u) << "outside the picture the alpha stays";
    EXPECT_EQ(Pixel(10, 4), 0x00102030u);
}

// The picture's corner is the frame's corner plus the offset minus the data position, rounded to
// whole pixels. For the last case that is 40 + 5 - 11 = 34 across and 10 + 2 = 12 down.
TEST_F(RasterTest, ScrollingAndOffsetMoveThePicture) {
    struct Case {
        const char* what;
        PPoint offset;
        PPoint data;
        float expectLeft, expectTop;
    };
    const Case cases[] = {
        {"unscrolled", PPoint(0, 0), PPoint(0, 0), 40, 10},
        {"data x 10.6 is 11 px left", PPoint(0, 0), PPoint(10.6f, 0), 29, 10},
        {"data y 3.4 is 3 px up", PPoint(0, 0), PPoint(0, 3.4f), 40, 7},
        {"offset", PPoint(5, 2), PPoint(0, 0), 45, 12},
        {"offset and scroll", PPoint(5, 2), PPoint(10.6f, 0), 34, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window(100, 40);
        // The 20 x 8 picture is smaller than the 30 x 20 frame, so even at the largest offset it
        // ends at column 65 and row 20, inside the frame. Only the left and top edges can cut it.
        auto* element = UIRasterGraphics::UIRasterGraphicsFull(
            PRect(40, 10, 70, 30), nullptr, SampleBitmap(20, 8), true, c.offset, -1, -1);
        Place(element, PRect(40, 10, 70, 30));
        element->ComputeOwnSize();
        element->SetDataPosition(c.data, false);
        Redraw(kBackground);
        // What scrolled out of the frame is cut; the rest shows.
        const auto hidden = static_cast<int32_t>(std::max(0.0f, 40 - c.expectLeft));
        // Counts the picture rows above the frame: with the picture at 7 and the frame at 10, rows
        // 0 to 2 are cut and the comparison starts at row 3. An offset moves the picture down and
        // would give a negative count, which max turns into 0.
        const auto hiddenRows = static_cast<int32_t>(std::max(0.0f, 10 - c.expectTop));
        for (int32_t y = hiddenRows; y < 8; ++y)
            for (int32_t x = hidden; x < 20; ++x)
                ASSERT_TRUE(Near(Pixel(c.expectLeft + static_cast<float>(x),
                                       c.expectTop + static_cast<float>(y)),
                                 Sample(x, y)))
                    << x << ", " << y;
    }
}

TEST_F(RasterTest, ColourKeyClearsTheCallersBlockBeforeTheCopy) {
    Window(60, 40);
    std::vector<uint32_t> block = SampleBlock(4, 3);
    // Red is 0 here and 0x80 in every sample, so only the pixels planted below can match the key.
    const uint32_t key = 0xff00ff00u;
    block[1] = key;
    block[6] = key;
    block[7] = 0x8000ff00u;  // the key's colour with another alpha is not the key
    auto* element = UIRasterGraphics::UIRasterGraphicsFromPixels(
        PRect(0, 0, 4, 3), nullptr, block.data(), 4, 3, false, PPoint(0, 0), kNoRect, -1, -1, true,
        key);
    Place(element, PRect(0, 0, 4, 3));
    // Only the alpha byte is cleared; the green stays, so a keyed pixel is 0x0000ff00 and not 0.
    EXPECT_EQ(block[1], 0x0000ff00u);
    EXPECT_EQ(block[6], 0x0000ff00u);
    EXPECT_EQ(block[7], 0x8000ff00u);
    EXPECT_EQ(block[0], Sample(0, 0));
    ASSERT_TRUE(element->OwnsCopy());
    // Index 1 of the block is pixel (1, 0) and index 6 is pixel (2, 1), as 1 * 4 + 2 = 6.
    EXPECT_EQ(element->Picture()->GetPixelAt(1, 0), 0x0000ff00u)
        << "the copy is of the keyed block";
    EXPECT_EQ(element->Picture()->GetPixelAt(2, 1), 0x0000ff00u);

    uint32_t loose[] = {1, 2, 1, 0xff000001u};
    // The new alpha replaces the top byte and the colour bits stay, so 1 becomes 0x7f000001. The
    // count is in pixels, and the 2 in the middle is passed over because it does not equal the
    // key.
    SetAlphaForColor(1, 0x7f, loose, 3);
    EXPECT_EQ(loose[0], 0x7f000001u);
    EXPECT_EQ(loose[1], 2u);
    EXPECT_EQ(loose[2], 0x7f000001u);
    EXPECT_EQ(loose[3], 0xff000001u) << "beyond the count";
    SetAlphaForColor(1, 0, nullptr, 3);  // nothing to do, and no crash
}

TEST_F(RasterTest, InPlacePixelsAreShownLive) {
    Window(60, 40);
    std::vector<uint32_t> block = SampleBlock(4, 3);
    auto* live = Place(
        UIRasterGraphics::UIRasterGraphicsFromPixels(PRect(2, 2, 6, 5), nullptr, block.data(), 4, 3,
                                                     true, PPoint(0, 0), kNoRect, -1, -1, false, 0),
        PRect(2, 2, 6, 5));
    EXPECT_FALSE(live->OwnsCopy());
    EXPECT_EQ(live->Picture()->Pixels(), block.data());
    // Written after the element was made and without telling it. The new colour can reach the
    // window only if the picture reads the vector's own memory.
    block[0] = 0xff123456u;
    Redraw(kBackground);
    EXPECT_TRUE(Near(Pixel(2, 2), 0xff123456u)) << std::hex << Pixel(2, 2);
    Root()->DetachChild(live, false);
    // The vector frees its memory itself at the end of the test, so the element must leave these
    // pixels alone when it is deleted.
    delete live;
    EXPECT_EQ(block[0], 0xff123456u) << "the caller's pixels outlive the element untouched";
}

}  // namespace

namespace {

// A picture reaching outside the raw block or the bitmap shows only what lies inside it and is
// transparent elsewhere; nothing outside the source is read (the blocks are exactly their size,
// so a read past them stops the sanitizer).
TEST_F(RasterTest, PictureLargerThanItsSourceIsCroppedToIt) {
    constexpr int32_t n = 4, m = 3;
    struct Case {
        const char* what;
        PRect rect;
        float width, height;
        int32_t pictureW, pictureH;
        int32_t left, top;  // the block pixel that the picture's top-left shows
    };
    // An explicit width or height wins over the rectangle's, and the rectangle's over the block's.
    // In the last case the rectangle is 1 x 1 but the size given is 3 x 3, so the picture starts
    // at block pixel (3, 2) and everything except its first pixel lies outside.
    const Case cases[] = {
        {"whole block", kNoRect, -1, -1, 4, 3, 0, 0},
        {"empty rectangle is the whole block", PRect(), -1, -1, 4, 3, 0, 0},
        {"rectangle inside", PRect(1, 1, 3, 3), -1, -1, 2, 2, 1, 1},
        {"rectangle past the right and bottom", PRect(2, 1, 6, 5), -1, -1, 4, 4, 2, 1},
        {"rectangle before the left and top", PRect(-2, -1, 2, 2), -1, -1, 4, 3, -2, -1},
        {"rectangle wholly outside", PRect(10, 10, 12, 12), -1, -1, 2, 2, 10, 10},
        {"wider and taller than the block", kNoRect, 7, 5, 7, 5, 0, 0},
        {"narrower than the block", kNoRect, 2, -1, 2, 3, 0, 0},
        {"explicit size over a rectangle", PRect(3, 2, 4, 3), 3, 3, 3, 3, 3, 2},
    };
    for (const Case& c : cases) {
        // Sharing the caller's pixels or copying them must make no visible difference, even where
        // the picture is larger than the block.
        for (bool inPlace : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (inPlace ? ", in place" : ", copied"));
            Window(60, 40);
            std::vector<uint32_t> block = SampleBlock(n, m);
            auto* element = Place(UIRasterGraphics::UIRasterGraphicsFromPixels(
                                      PRect(0, 0, 10, 10), nullptr, block.data(), n, m, inPlace,
                                      PPoint(0, 0), c.rect, c.width, c.height, false, 0),
                                  PRect(0, 0, 10, 10));
            const PBufferWindow* picture = element->Picture();
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(picture->Width(), c.pictureW);
            EXPECT_EQ(picture->Height(), c.pictureH);
            for (int32_t y = 0; y < c.pictureH; ++y) {
                for (int32_t x = 0; x < c.pictureW; ++x) {
                    // Maps a picture pixel back to the block. For the rectangle starting at (-2,
                    // -1), picture pixel (2, 1) is block pixel (0, 0), while the two columns and
                    // the row before it are transparent.
                    const int32_t bx = c.left + x, by = c.top + y;
                    const bool inside = bx >= 0 && bx < n && by >= 0 && by < m;
                    ASSERT_EQ(picture->GetPixelAt(x, y), inside ? Sample(bx, by) : 0u)
                        << x << ", " << y;
                }
            }
            // Drawn while the block is still alive, since a picture in place may read it. The next
            // round starts with a new block.
            Redraw(kBackground);
        }
    }
}

TEST_F(RasterTest, BitmapPictureOfAnotherSizeIsCroppedToTheBitmap) {
    struct Case {
        const char* what;
        float width, height;
        bool owns;
    };
    const Case cases[] = {
        {"larger, borrowed", 9, 7, false},
        {"larger, owned", 9, 7, true},
        {"smaller, owned", 3, 2, true},
        {"wider only, owned", 9, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window(60, 40);
        PBufferWindow* bitmap = SampleBitmap(5, 4);
        auto* element =
            Place(UIRasterGraphics::UIRasterGraphicsFull(PRect(0, 0, 10, 10), nullptr, bitmap,
                                                         c.owns, PPoint(0, 0), c.width, c.height),
                  PRect(0, 0, 10, 10));
        // Deleted before any pixel is compared, so the comparison can succeed only on the
        // element's own copy.
        if (!c.owns) delete bitmap;
        const PBufferWindow* picture = element->Picture();
        ASSERT_NE(picture, nullptr);
        const int32_t w = static_cast<int32_t>(c.width);
        // A height of -1 leaves the bitmap's 4 rows. Each case gives a positive width, so that one
        // needs no such choice.
        const int32_t h = c.height > 0 ? static_cast<int32_t>(c.height) : 4;
        EXPECT_EQ(picture->Width(), w);
        EXPECT_EQ(picture->Height(), h);
        // In the 9 x 7 picture of the 5 x 4 bitmap, pixel (4, 3) is the last one with a sample;
        // (5, 3) and (4, 4) are transparent. The 3 x 2 picture lies wholly inside the bitmap.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                ASSERT_EQ(picture->GetPixelAt(x, y), x < 5 && y < 4 ? Sample(x, y) : 0u)
                    << x << ", " << y;
        Redraw(kBackground);
    }
}

// Bad sizes and missing pixels leave the element without a picture rather than failing.
TEST_F(RasterTest, NoPixelsOrNoSizeGiveNoPicture) {
    Window(60, 40);
    std::vector<uint32_t> block = SampleBlock(4, 3);
    struct Case {
        const char* what;
        uint32_t* pixels;
        int32_t n, m;
        float width;
    };
    // The last width is used for the height too: 1e9 fits in 32 bits on its own, but 1e9 x 1e9
    // pixels do not, so the size has to be rejected as a product.
    const Case cases[] = {
        {"null pixels", nullptr, 4, 3, -1},
        {"no rows", block.data(), 4, 0, -1},
        {"negative row length", block.data(), -4, 3, -1},
        {"too large to hold", block.data(), 4, 3, 1e9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Keying is switched on in every case, so null pixels and impossible sizes also pass
        // through a call that asks for the block to be keyed.
        auto* element = Place(UIRasterGraphics::UIRasterGraphicsFromPixels(
                                  PRect(0, 0, 10, 10), nullptr, c.pixels, c.n, c.m, false,
                                  PPoint(0, 0), kNoRect, c.width, c.width, true, Sample(0, 0)),
                              PRect(0, 0, 10, 10));
        EXPECT_EQ(element->Picture(), nullptr);
        Redraw(kBackground);
        EXPECT_EQ(Pixel(0, 0), kBackground);
        // Taken out again so that the next case redraws the window with only its own element in
        // it.
        Root()->RemoveChild(element, false);
    }
    auto* none =
        Place(UIRasterGraphics::UIRasterGraphicsFromBitmap(nullptr, true), PRect(0, 0, 10, 10));
    EXPECT_EQ(none->Picture(), nullptr);
    Redraw(kBackground);
}

}  // namespace
