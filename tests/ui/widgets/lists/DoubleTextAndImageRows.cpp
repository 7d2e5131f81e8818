// The two-text row (two columns or two lines) and the image row in a list: their heights,
// where the second text and the image go, the colours of selected rows and the drag image
// that keeps the grab point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "base/chunks/PBufferWindow.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/ui/widgets/lists/ListTestKit.h"
#include "ui/core/text/PFont.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/widgets/lists/UIDoubleStringItem.h"
#include "ui/widgets/lists/UIImageItem.h"

namespace {

// Black has no red, green or blue, so with this ground the colour tests see only what the text or
// image adds.
constexpr uint32_t kBlack = 0xff000000;

// H and h of a text in the system font, as the rows measure them.
struct TextMeasure {
    float line = 0, height = 0;
    // Measures with a layout of its own in the system font, so the expected heights do not depend
    // on the row under test.
    explicit TextMeasure(const char* text) {
        PTextLayout layout(text, nullptr, 0);
        int32_t a = 0, d = 0, l = 0, w = 0, h = 0;
        layout.Font()->GetHeight(&a, &d, &l);
        layout.GetBounds(&w, &h);
        line = static_cast<float>(a - d + l);
        height = static_cast<float>(h);
    }
    // Height of a one-line row: for a line of 16 and a text height of 14 it is floor(6.4) + 14 + 1
    // = 21. The rounding down has to match the row's, or the exact comparisons fail.
    float RowHeight() const { return std::floor(0.4f * line) + height + 1; }
};

// Writes the pixels as one run of w * h values. The caller owns the result; the tests hand it to a
// row with the taking flag set.
PBufferWindow* SolidImage(int32_t w, int32_t h, uint32_t colour) {
    auto* image = new PBufferWindow(PRect(0, 0, static_cast<float>(w), static_cast<float>(h)), 4);
    for (int32_t i = 0; i < w * h; ++i) image->Pixels()[i] = colour;
    return image;
}

class Rows : public ListTest {
protected:
    template <typename Row>
    Row* Insert(Row* row) {
        list_->InsertItem(row, -1, nullptr, false);
        return row;
    }
    // The first column from the list's left edge in the row's band with a pixel other than
    // the background, from column `from` on.
    int FirstInk(UIListItem* row, uint32_t background, int from = 0) {
        // Searches column by column and stops at the first hit, so the result is the leftmost ink.
        // It is an absolute x, not an offset from the list, and -1 means the band shows nothing
        // but the background.
        const PRect f = row->Frame();
        for (int x = static_cast<int>(list_->Frame().left) + from; x < list_->Frame().right; ++x)
            for (int y = static_cast<int>(f.top); y < f.bottom; ++y)
                if (Pixel(static_cast<float>(x), static_cast<float>(y)) != background) return x;
        return -1;
    }
    // Every pixel of the row's band that is not the background, through the check.
    template <typename Check>
    int CountInk(UIListItem* row, uint32_t background, Check check) {
        // Antialiased edges differ from the background too and are counted and passed on like full
        // pixels.
        int ink = 0;
        const PRect f = row->Frame();
        for (int x = static_cast<int>(list_->Frame().left); x < list_->Frame().right; ++x)
            for (int y = static_cast<int>(f.top); y < f.bottom; ++y) {
                const uint32_t p = Pixel(static_cast<float>(x), static_cast<float>(y));
                if (p == background) continue;
                ++ink;
                check(p);
            }
        return ink;
    }
};

TEST_F(Rows, DoubleTextInTwoLinesOrTwoColumns) {
    MakeList(0);
    list_->SetRowMetrics(4, 16, 2);
    const TextMeasure m("Top");
    // The last argument selects the form: 0.5 gives two lines, while 120 gives two columns with
    // the second one 120 pixels to the right.
    auto* lines = Insert(new UIDoubleStringItem("Top", "Bottom", 0.5f));
    auto* columns = Insert(new UIDoubleStringItem("Left", "Right", 120));
    EXPECT_TRUE(lines->IsTwoLines());
    EXPECT_FALSE(columns->IsTwoLines());
    // With a line of 16 and a text height of 14 the row is 21 + 14 = 35 high, and the second line
    // starts at 21 - 2 = 19.
    EXPECT_EQ(lines->Frame().Height(), m.RowHeight() + m.height) << "a second line of h";
    EXPECT_EQ(lines->SecondLineY(), m.RowHeight() - 2);
    EXPECT_EQ(columns->Frame().Height(), m.RowHeight());
    EXPECT_EQ(columns->TextY(), std::floor(0.2f * m.line) + 1);
    EXPECT_EQ(lines->Frame().Width(), 200) << "a row in a list spans the list's data";
    // The second column is counted from the text inset: 4 + 120 = 124.
    EXPECT_EQ(columns->SecondTextOrigin().x, 4 + 120);
    EXPECT_EQ(lines->SecondTextOrigin().x, 4) << "the second line starts below the first";
    EXPECT_EQ(lines->SecondTextOrigin().y, m.RowHeight() - 2);
}

TEST_F(Rows, TheSecondColumnStartsAtTheOffsetInPixels) {
    MakeList(0);
    // The same letter is drawn once in each column. The inset and the blank left of the glyph
    // occur in both rows and cancel out, so b - a is the pure offset.
    auto* first = Insert(new UIDoubleStringItem("H", "", 120));
    auto* second = Insert(new UIDoubleStringItem("", "H", 120));
    for (auto* row : {first, second}) row->SetBackgroundColors(kBlack, kBlack);
    Redraw();
    const int a = FirstInk(first, kBlack), b = FirstInk(second, kBlack);
    ASSERT_GE(a, 0);
    EXPECT_EQ(b - a, 120);
}

TEST_F(Rows, SelectedRowsTakeTheSelectedColours) {
    MakeList(0);
    auto* text = Insert(new UIDoubleStringItem("First", "Second", 60));
    // Red is the first text, green the second and blue either of them when selected. Each state
    // thus has colour channels of its own.
    text->SetTextColors(0xffff0000, 0xff00ff00, 0xff0000ff);
    text->SetBackgroundColors(kBlack, kBlack);
    auto* image = Insert(new UIImageItem("Image", nullptr, false, 0));
    image->SetColors(0xffff0000, 0xff0000ff, kBlack, kBlack);
    // Selecting and deselecting twice: each state draws its own colour every time.
    for (int round = 0; round < 4; ++round) {
        // Rounds 0 and 2 select, 1 and 3 deselect, so each state is also reached from the other
        // one.
        const bool selected = round % 2 == 0;
        SCOPED_TRACE(selected ? "selected" : "not selected");
        // The casts bring both rows to one pointer type, which a braced list in a loop needs.
        for (UIListItem* row : {static_cast<UIListItem*>(text), static_cast<UIListItem*>(image)})
            selected ? row->Select() : row->Deselect();
        Redraw();
        int red = 0, green = 0, blue = 0;
        auto tally = [&](uint32_t p) {
            // The shift binds tighter than the mask, so this tests the red channel alone. Any
            // value above zero counts, because an antialiased edge on black is a darker shade of
            // the text colour.
            red += (p >> 16 & 0xff) > 0;
            green += (p >> 8 & 0xff) > 0;
            blue += (p & 0xff) > 0;
        };
        // The count runs first, as it fills the three tallies. It must also be positive, or a row
        // that drew nothing would pass the checks for absent colours.
        ASSERT_GT(CountInk(text, kBlack, tally), 0);
        if (selected) {
            EXPECT_EQ(red + green, 0) << "both texts in the selected colour";
            EXPECT_GT(blue, 0);
        } else {
            EXPECT_GT(red, 0);
            EXPECT_GT(green, 0);
            EXPECT_EQ(blue, 0);
        }
        // The tallies are captured by reference and keep growing, so they are cleared before the
        // image row is counted.
        red = green = blue = 0;
        ASSERT_GT(CountInk(image, kBlack, tally), 0);
        EXPECT_EQ(selected ? red : blue, 0);
        EXPECT_GT(selected ? blue : red, 0);
    }
}

TEST_F(Rows, AnImageRowHoldsItsImageAtTheAlignment) {
    MakeList(0);
    list_->SetRowMetrics(4, 16, 2);
    const TextMeasure m("Picture");
    struct Case {
        float alignment;
        float imageTop;  // from the row top
    };
    const float rowHeight = 40 + 2;
    // The spare height is 42 - 40 = 2. Alignment 1 puts the image at 2 and 0.5 at floor(1) = 1;
    // alignment 0 gives 1 and not 0, so one pixel stays free above the image.
    const Case cases[] = {{0, 1}, {1, rowHeight - 40}, {0.5f, std::floor((rowHeight - 40) / 2)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        auto* row =
            Insert(new UIImageItem("Picture", SolidImage(12, 40, 0xffff0000), true, c.alignment));
        row->SetColors(0xffffffff, 0xffffffff, kBlack, kBlack);
        // Precondition of the next check: the row takes the image's height only if the text needs
        // less.
        ASSERT_GT(40 + 2, m.RowHeight());
        EXPECT_EQ(row->Frame().Height(), rowHeight) << "the image's height + 2";
        Redraw();
        const PRect f = row->Frame();
        // The image starts after the inset of 4 and is 12 wide, so it ends at 16.
        EXPECT_EQ(row->ImageRect(),
                  PRect(f.left + 4, f.top + c.imageTop, f.left + 16, f.top + c.imageTop + 40));
        // Blending an opaque pixel may round its channel by one.
        EXPECT_GE(Pixel(f.left + 4, f.top + c.imageTop), 0xfffe0000u);
        // The pixels directly above and directly left of the corner still show the ground, which
        // pins the image's position to the pixel.
        EXPECT_EQ(Pixel(f.left + 4, f.top + c.imageTop - 1), kBlack);
        EXPECT_EQ(Pixel(f.left + 3, f.top + c.imageTop), kBlack);
        // The search starts at column 16, just past the image, or its red would be the first ink.
        // The text begins at 4 + 12 + 10 = 26 or later.
        EXPECT_GE(FirstInk(row, kBlack, 16), f.left + 4 + 12 + 10) << "the text after the image";
    }
    auto* plain = Insert(new UIImageItem("Picture", nullptr, false, 0));
    EXPECT_EQ(plain->Frame().Height(), m.RowHeight()) << "without an image, a text row";
    SavePicture(*Root()->Window()->Bitmap(), "image-rows");
}

TEST_F(Rows, TheDragImageKeepsTheGrabPoint) {
    MakeList(0);
    list_->SetRowMetrics(4, 16, 2);
    PBufferWindow* picture = SolidImage(20, 30, 0xff00ff00);
    auto* row = Insert(new UIImageItem("Drag me", picture, true, 0));
    const PRect r = row->ImageRect();
    struct Case {
        const char* what;
        PPoint where;
        PPoint hotspot;
    };
    // On the image the hotspot is the distance from its left-top. Elsewhere it is the centre of
    // the 20 x 30 image, 10, 15. The right edge already counts as outside.
    const Case cases[] = {
        {"grabbed on the image", PPoint(r.left + 5, r.top + 7), PPoint(5, 7)},
        {"grabbed at its left-top", PPoint(r.left, r.top), PPoint(0, 0)},
        {"grabbed beside it", PPoint(r.right + 30, r.top + 2), PPoint(10, 15)},
        {"grabbed at its right edge", PPoint(r.right, r.top), PPoint(10, 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PBufferWindow image;
        // The flag and the hotspot start with values no case expects, so a call that leaves them
        // alone fails the checks.
        bool freePixels = true;
        PPoint hotspot(-1, -1);
        ASSERT_TRUE(row->GetDragImage(&image, &freePixels, &hotspot, c.where));
        // False tells the receiver not to free the pixels, which still belong to the row's
        // picture.
        EXPECT_FALSE(freePixels);
        EXPECT_EQ(image.pixels, picture->pixels) << "the row's own pixels, shared";
        EXPECT_EQ(image.width, 20);
        EXPECT_EQ(image.height, 30);
        EXPECT_EQ(hotspot, c.hotspot);
    }
    auto* empty = Insert(new UIImageItem("No image", nullptr, false, 0));
    PBufferWindow image;
    // Without an image the call reports failure, and null is accepted for the two optional
    // results.
    EXPECT_FALSE(empty->GetDragImage(&image, nullptr, nullptr, PPoint()));
}

TEST_F(Rows, SetImageCopiesUnlessTaken) {
    MakeList(0);
    PBufferWindow caller(PRect(0, 0, 4, 4), 4);
    auto* row = Insert(new UIImageItem("x", nullptr, false, 0));
    // Not taken: the caller's image stays on the stack of the test and the row makes a copy, which
    // it then owns.
    row->SetImage(&caller, false, 0.25f);
    bool owns = false;
    float alignment = 0;
    PBufferWindow* kept = row->Image(&owns, &alignment);
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept, &caller);
    EXPECT_NE(kept->pixels, caller.pixels) << "a private copy";
    EXPECT_TRUE(owns);
    EXPECT_EQ(alignment, 0.25f);
    row->SetImage(SolidImage(2, 2, kBlack), true, 1);
    // The old pointer is only compared here; after the second call it must not be followed.
    EXPECT_NE(row->Image(nullptr, nullptr), kept) << "the copy was freed (ASan watches)";
}

TEST_F(Rows, SetTextResizesARowThatMayResize) {
    MakeList(0);
    auto* row = Insert(new UIDoubleStringItem("a", "b", 0.5f));
    // Added before the text changes, since it is this flag that lets the row resize itself.
    row->SetFlags(row->Flags() | UI_ALLOW_V_RESIZE);
    row->SetText("Longer text");
    const TextMeasure m("Longer text");
    // The new height is the bare text height, without the extra that the row height formula adds
    // on insertion.
    EXPECT_EQ(row->Frame().Height(), m.height);
    EXPECT_STREQ(row->Text(), "Longer text");
    EXPECT_STREQ(row->SecondText(), "b");
}

}  // namespace
