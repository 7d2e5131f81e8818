// The text row drawn in a list: where its text starts by level, its height, the help text
// of a text that the list's edge cuts off, the second text's colours and the stripes of
// every second visible row.
#include <gtest/gtest.h>

#include <cmath>

#include "base/pixels/ColorBlend.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/ui/widgets/lists/ListTestKit.h"
#include "ui/core/text/PFont.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/widgets/WidgetColors.h"

namespace {

// Lays out text rows in a list and checks them by their computed sizes and by the pixels drawn.
// FirstInk() and the single pixel reads need UseTheme() and a Redraw() first, and they compare
// with colours resolved from the same theme. The other tests read frames, help texts and colours
// directly, after the call that recomputes them, such as UpdateHelpText() or ComputeOwnSize().
class TextRow : public ListTest {
protected:
    // The first column in the row's band whose pixel differs from the row's background.
    int FirstInk(UIListItem* row, uint32_t background) {
        const PRect f = row->Frame();
        // Goes column by column, so the first differing pixel is the leftmost one at whatever
        // height it lies. A row with no ink gives -1.
        for (int x = static_cast<int>(list_->Frame().left); x < list_->Frame().right; ++x)
            for (int y = static_cast<int>(f.top); y < f.bottom; ++y)
                if (Pixel(static_cast<float>(x), static_cast<float>(y)) != background) return x;
        return -1;
    }
};

TEST_F(TextRow, TextStartsAtTheInsetPlusTheIndentOfItsLevel) {
    UseTheme();
    // The list starts at x 10 rather than 0, so a text placed without the list's own offset would
    // show up as an error.
    MakeList(0, PRect(10, 0, 210, 300));
    list_->SetRowMetrics(4, 16, 2);
    UIListItem* p = Add("p");
    UIListItem* q = Add("q", p);
    // The same letter on levels 0, 1 and 2, so its bearing is equal in all three and cancels out
    // when two starts are subtracted.
    UIStringItem* rows[] = {Add("H"), Add("H", p), Add("H", q)};
    Redraw();
    SavePicture(*Root()->Window()->Bitmap(), "list-levels");
    const uint32_t background = ResolveWidgetColor(0xF60000, 0);
    const int level0 = FirstInk(rows[0], background);
    // 14 is the list's left edge of 10 plus the inset of 4; up to 2 more are allowed for the
    // bearing.
    ASSERT_GE(level0, 14) << "the text starts at the inset, after the glyph's bearing";
    ASSERT_LE(level0, 16);
    for (int level = 1; level <= 2; ++level) {
        SCOPED_TRACE(level);
        EXPECT_EQ(FirstInk(rows[level], background) - level0, 16 * level);
    }
    // 2 * 16 + 4 = 36. The offset counts from the row's left edge, so the list's 10 is not part of
    // it.
    EXPECT_EQ(rows[2]->ContentOffset(), 36) << "level 2, indent 16, inset 4";
}

TEST_F(TextRow, HeightFollowsTheTextUnlessTheAccessoryReachesLower) {
    MakeList(0);
    UIStringItem* row = Add("Text");
    PTextLayout layout("Text", nullptr, 0);
    int32_t a = 0, d = 0, l = 0, w = 0, h = 0;
    layout.Font()->GetHeight(&a, &d, &l);
    layout.GetBounds(&w, &h);
    // With a 11, d -3, l 0 and h 14, the spacing is 0.4 * 14 = 5.6, rounded down to 5, and the row
    // is 5 + 14 + 1 = 20 high.
    EXPECT_EQ(row->Frame().Height(), std::floor(0.4f * static_cast<float>(a - d + l)) + h + 1);

    auto* tall = new UIStringItem("", nullptr);
    // 60 high and placed 5 down, the accessory reaches 65, far below an empty text, so it decides
    // the height.
    tall->SetAccessory(new UIElement(PRect(0, 0, 40, 60), "tall", 0, 40, 40, 60, 60, 0, 0),
                       PPoint(3, 5));
    list_->InsertItem(tall, -1, nullptr, false);
    EXPECT_EQ(tall->Frame().Height(), 65) << "the accessory's offset and height";
}

TEST_F(TextRow, ACutOffTextBecomesHelp) {
    MakeList(0, PRect(0, 0, 60, 200));
    UIStringItem* row = Add("A text far too long for the list");
    UIStringItem* shortRow = Add("Ok");
    row->UpdateHelpText(PPoint());
    shortRow->UpdateHelpText(PPoint());
    ASSERT_NE(row->HelpText(), nullptr);
    EXPECT_STREQ(row->HelpText(), row->Text());
    EXPECT_EQ(shortRow->HelpText(), nullptr);
    list_->ResizeTo(400, 200, false);
    // The rows are laid out for the new width before the help text is asked for again;
    // UpdateHelpText() then has to clear the old text, not just leave it.
    list_->LayoutItems(true);
    row->UpdateHelpText(PPoint());
    EXPECT_EQ(row->HelpText(), nullptr) << "a list wide enough clears it";
}

TEST_F(TextRow, StripesCountVisibleRowsOnly) {
    UseTheme();
    MakeList(UI_LIST_STRIPED);
    UIListItem* p = Add("p");
    UIListItem* hidden = Add("h", p);
    Add("h2", p);
    UIListItem* rows[] = {Add("a"), Add("b"), Add("c")};
    // Collapsing p hides both of its rows, so a becomes the second visible row and gets a stripe.
    list_->SetExpanded(p, false);
    // Visible: p, a, b, c: a and c are the second and fourth.
    EXPECT_FALSE(p->IsOddRow());
    EXPECT_TRUE(rows[0]->IsOddRow());
    EXPECT_FALSE(rows[1]->IsOddRow());
    EXPECT_TRUE(rows[2]->IsOddRow());
    (void)hidden;
    // c is both odd and selected, which shows that the selection colour replaces the stripe
    // instead of being mixed with it.
    rows[2]->Select();
    Redraw();
    SavePicture(*Root()->Window()->Bitmap(), "list-stripes");
    const uint32_t background = ResolveWidgetColor(0xF60000, 0);
    // x 190 lies far right of the one-letter texts, so it reads the row's background.
    auto at = [&](UIListItem* row) { return Pixel(190, row->Frame().top + 1); };
    EXPECT_EQ(at(rows[1]), background);
    EXPECT_EQ(at(rows[0]), BlendColor(background, 0x20808080)) << "mixed with 12.5 % grey";
    EXPECT_EQ(at(rows[2]), ResolveWidgetColor(0xF70000, 0))
        << "a selected odd row has the plain selection colour";
}

TEST_F(TextRow, SecondTextColoursChangeOnlyWhatIsGiven) {
    MakeList(0);
    UIStringItem* row = Add("first");
    row->SetSecondText(40, "second", nullptr);
    // A colour of 0 means "leave as it is": the normal colour keeps its default 0xF90000 and the
    // selected one changes.
    row->SetSecondTextColors(0, 0xFF112233);
    EXPECT_EQ(row->SecondTextColor(), 0xF90000u);
    EXPECT_EQ(row->SelectedSecondTextColor(), 0xFF112233u);
    EXPECT_STREQ(row->SearchText().String(), "first") << "the constructor's text is searched";
    // Changes the text shown but not the text searched, so a filter goes on matching "first".
    row->SetText("changed");
    EXPECT_STREQ(row->SearchText().String(), "first");
}

TEST_F(TextRow, ASecondTextBelowOverlapsTheFirstLineByFive) {
    MakeList(0);
    UIStringItem* one = Add("first");
    UIStringItem* two = Add("first");
    two->SetSecondText(0, "second", nullptr);
    // The second text was set after the row had been added, so the preferred height is computed
    // again before it is read.
    two->ComputeOwnSize();
    const float line = one->Frame().Height();
    // The second line adds its text and spacing (not the first line's extra pixel), less 5.
    EXPECT_EQ(two->PrefH(), line + (line - 1) - 5);
    // The second text starts 5 above the end of the first line, then keeps the first text's own
    // offset less the extra pixel: with a line of 20 that is 14 + TextY().
    EXPECT_EQ(two->SecondTextY(), line - 5 + two->TextY() - 1);
}

}  // namespace
