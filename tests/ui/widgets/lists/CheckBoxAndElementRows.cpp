// The check-box row (a text after up to two elements) and the text-and-element row (an
// element below the text) in a list: where texts and elements go, the backgrounds, and a
// row that grows when it is given an element while shown.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "tests/support/ui/SavePicture.h"
#include "tests/ui/widgets/lists/ListTestKit.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/widgets/WidgetColors.h"
#include "ui/widgets/fields/UICheckBox.h"
#include "ui/widgets/lists/UIStringAndElementItem.h"
#include "ui/widgets/lists/UIStringCheckBoxItem.h"

namespace {

// A drawing element with equal minimum and maximum size. It is made at 0, 0, so another position
// in a test shows that the row placed it.
UIElement* Box(float w, float h) {
    return new UIElement(PRect(0, 0, w, h), "box", UI_WILL_DRAW, w, w, h, h, 0, 0);
}

// Fixture for rows that hold elements. Expected sizes come from the font engine and a separate
// text layout, so a row is not checked against its own measurements.
class ElementRows : public ListTest {
protected:
    // Returns the row under its own type, so a test can create, insert and keep it in one
    // expression.
    template <typename Row>
    Row* Insert(Row* row) {
        list_->InsertItem(row, -1, nullptr, false);
        return row;
    }
    float LineHeight() { return PFontEngine::Instance()->LineHeight(nullptr); }
    float TextWidth(const char* text) {
        PTextLayout layout(text, nullptr, 0);
        int32_t w = 0, h = 0;
        layout.GetBounds(&w, &h);
        return static_cast<float>(w);
    }
};

// Each element in use pushes the text right by its width, L for the check box and 30 for the
// second element, after an inset of 4. A missing element takes no room.
TEST_F(ElementRows, CheckBoxRowTextStartsAfterTheSlotsInUse) {
    // The list starts at 10, not 0, to tell apart the text position, counted from the list's left,
    // and the element frames, which include the 10.
    MakeList(0, PRect(10, 0, 210, 300));
    list_->SetRowMetrics(4, 16, 2);
    const float L = LineHeight();
    struct Case {
        const char* what;
        bool check, second;
        float textX;  // from the list's left
    };
    const Case cases[] = {
        {"no elements", false, false, 4},
        {"check box only", true, false, 4 + L},
        {"second element only", false, true, 4 + 30},
        {"both", true, true, 4 + L + 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIElement* check = c.check ? Box(L, L) : nullptr;
        UIElement* second = c.second ? Box(30, 12) : nullptr;
        auto* row = Insert(new UIStringCheckBoxItem("Option", check, second));
        EXPECT_EQ(row->TextX(), c.textX);
        Redraw();
        const PRect f = row->Frame();
        if (check != nullptr) {
            // Counts back from the text. With both elements this is 10 + (4 + L + 30) - L - 30 =
            // 14, the same place as with the check box alone.
            EXPECT_EQ(check->Frame().LeftTop(),
                      PPoint(10 + c.textX - L - (c.second ? 30 : 0), f.top));
        }
        if (second != nullptr) {
            // The second element ends where the text starts: at 14 when alone, at 14 + L after a
            // check box.
            EXPECT_EQ(second->Frame().LeftTop(), PPoint(10 + c.textX - 30, f.top));
        }
        EXPECT_EQ(row->Frame().Height(), L) << "a line of the system font holds the text";
    }
    SavePicture(*Root()->Window()->Bitmap(), "check-box-rows");
}

TEST_F(ElementRows, CheckBoxRowMeasures) {
    MakeList(0);
    auto* row = Insert(new UIStringCheckBoxItem("Measure me", nullptr, nullptr));
    // Two line heights are reserved in the minimum width even though this row has neither element.
    EXPECT_EQ(row->MinimumWidth(), 2 * LineHeight() + TextWidth("Measure me") + 10);
    // Filled by the font engine as a second result beside the line height; the row must start its
    // text at the same offset.
    float offset = 0;
    PFontEngine::Instance()->LineHeight(&offset);
    EXPECT_EQ(row->TextY(), offset) << "the text centred in the line";
    // In a list the row is as wide as the list's data, 200, whatever its text needs.
    EXPECT_EQ(row->Frame().Width(), 200);
    // This row is never inserted, so it lives on the stack and no list sets its width. Its minimum
    // and maximum are both the text width.
    UIStringCheckBoxItem loose("Measure me", nullptr, nullptr);
    EXPECT_EQ(loose.Frame().Width(), TextWidth("Measure me")) << "outside a list: the text";
    EXPECT_EQ(loose.MinW(), loose.MaxW());
}

TEST_F(ElementRows, ABackgroundOfNothingLeavesTheListVisible) {
    UseTheme();
    MakeList(0);
    auto* painted = Insert(new UIStringCheckBoxItem("painted", nullptr, nullptr));
    auto* bare = Insert(new UIStringCheckBoxItem("bare", nullptr, nullptr));
    // The last two colours are the ground of the unselected and of the selected row. Zero in both,
    // as in the other row, means no ground is painted in either state.
    painted->SetColors(0xFFFFFFFF, 0xFFFFFFFF, 0xFF203040, 0xFF405060);
    bare->SetColors(0xFFFFFFFF, 0xFFFFFFFF, 0, 0);
    Redraw();
    const uint32_t listBackground = ResolveWidgetColor(0xF60000, 0);
    // Column 190 is far to the right of these short texts, so the pixel shows the ground and not a
    // letter.
    EXPECT_EQ(Pixel(190, painted->Frame().top + 1), 0xFF203040u);
    EXPECT_EQ(Pixel(190, bare->Frame().top + 1), listBackground);
    painted->Select();
    bare->Select();
    Redraw();
    EXPECT_EQ(Pixel(190, painted->Frame().top + 1), 0xFF405060u);
    EXPECT_EQ(Pixel(190, bare->Frame().top + 1), listBackground);
}

TEST_F(ElementRows, ACheckBoxOnASelectedRowKeepsTheGroundOfTheOthers) {
    UseTheme();
    MakeList(0);
    list_->SetRowMetrics(4, 16, 2);
    // The cast gives the null pointer a definite type, which settles the constructor to be called.
    auto* box = new UICheckBox("", static_cast<const PMessage*>(nullptr), nullptr, false);
    auto* row = Insert(new UIStringCheckBoxItem("Unchecked", box, nullptr));
    // The two grounds differ, so a pixel tells whether the box or the selection painted it.
    row->SetColors(0xFFFFFFFF, 0xFFFFFFFF, 0xFF203040, 0xFF40A0F0);
    row->Select();
    Redraw();
    SavePicture(*Root()->Window()->Bitmap(), "check-box-row-selected");
    float x = 0, y = 0, w = 0, h = 0;
    // The area comes back relative to the box, so the frame's left-top is added before a pixel is
    // read.
    box->GetTextArea(&x, &y, &w, &h);
    const PRect b = box->Frame();
    // The box's corner lies outside its drawn frame: the ground shows there.
    EXPECT_EQ(Pixel(b.left + x, b.top + y), 0xFF203040u) << "the box's own ground";
    // The last pixel inside the area is at x + w - 1 and y + h - 1; the first check took the
    // opposite corner.
    EXPECT_EQ(Pixel(b.left + x + w - 1, b.top + y + h - 1), 0xFF203040u);
    EXPECT_EQ(Pixel(b.left + x + w + 1, b.top + y), 0xFF40A0F0u) << "the selection beside it";
    EXPECT_EQ(Pixel(190, row->Frame().top + 1), 0xFF40A0F0u);
}

TEST_F(ElementRows, TheCheckBoxIsTheRowsChildInsideTheRow) {
    MakeList(0);
    list_->SetRowMetrics(4, 16, 2);
    auto* box = new UICheckBox("", static_cast<const PMessage*>(nullptr), nullptr, false);
    auto* row = Insert(new UIStringCheckBoxItem("Checked", box, nullptr));
    Add("after");
    Redraw();
    // The element is a child of the row and not of the list, which is why scrolling the list by 5
    // below carries it along.
    EXPECT_EQ(box->Parent(), row);
    const PRect b = box->Frame(), f = row->Frame();
    EXPECT_EQ(b.left, f.left + 4);
    EXPECT_EQ(b.top, f.top);
    list_->SetDataPosition(PPoint(0, 5), true);
    EXPECT_EQ(box->Frame().top, row->Frame().top) << "it moves with the row";
}

TEST_F(ElementRows, ElementRowPlacesItsElementBelowTheText) {
    MakeList(0);
    list_->SetRowMetrics(4, 16, 2);
    // A row without an element gives the height of the text alone, the base for the other
    // expectations.
    auto* plain = Insert(new UIStringAndElementItem("Text", nullptr, 0xFFFFFFFF));
    const float line = plain->Frame().Height();
    UIElement* box = Box(120, 30);
    auto* row = new UIStringAndElementItem("Text", nullptr, 0xFFFFFFFF);
    // Set before the row is in a list; the height must be right at insertion, line + 30. The test
    // after this one sets the element later.
    row->SetElement(box);
    Insert(row);
    EXPECT_EQ(row->ElementY(), line);
    EXPECT_EQ(row->Frame().Height(), line + 30);
    EXPECT_EQ(box->Frame().LeftTop(), PPoint(4, row->Frame().top + line));
    EXPECT_EQ(box->Parent(), row);
}

TEST_F(ElementRows, AnElementSetInAWindowGrowsTheRowAndMovesTheRowsBelow) {
    MakeList(0);
    auto* row = Insert(new UIStringAndElementItem("Grows", nullptr, 0xFFFFFFFF));
    UIStringItem* below = Add("below");
    UIStringItem* further = Add("further");
    Redraw();
    // Heights and tops are copied before the element is set, since the frames change in that very
    // call.
    const float height = row->Frame().Height();
    const float belowTop = below->Frame().top, furtherTop = further->Frame().top;
    row->SetElement(Box(80, 25));
    // No redraw or layout pass in between: the rows moved at once.
    EXPECT_EQ(row->Frame().Height(), height + 25);
    EXPECT_EQ(below->Frame().top, belowTop + 25);
    EXPECT_EQ(further->Frame().top, furtherTop + 25);
    PRect data;
    list_->DataRect(&data);
    EXPECT_EQ(data.bottom, further->Frame().bottom) << "the list's data grew too";
    Redraw();
    SavePicture(*Root()->Window()->Bitmap(), "element-rows");
}

TEST_F(ElementRows, ElementRowHelpShowsACutOffText) {
    // At 60 wide the list cuts the long text off, while "Ok" fits.
    MakeList(0, PRect(0, 0, 60, 200));
    auto* row = Insert(new UIStringAndElementItem("A text far too long for this", nullptr, 0));
    row->UpdateHelpText(PPoint());
    EXPECT_STREQ(row->HelpText(), "A text far too long for this");
    row->SetText("Ok");
    // The help text is brought up to date by this call, so it is repeated after the text has
    // changed. A text that fits leaves a null pointer, not an empty string.
    row->UpdateHelpText(PPoint());
    EXPECT_EQ(row->HelpText(), nullptr);
}

}  // namespace
