// The options row: where its star and cloud buttons sit and where its text starts for each
// option set, buttons that keep their look when the row is selected, a row that a text
// filter never finds, and the icon buttons it is made of; toggles that the row draws, helps
// and toggles itself as their buttons would, until the pointer or a press makes those.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "base/chunks/PBufferWindow.h"
#include "tests/support/ui/Canvas.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/ui/widgets/lists/ListTestKit.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIButtonFlags.h"
#include "ui/widgets/WidgetColors.h"
#include "ui/widgets/lists/UIOptionsListItem.h"

namespace {

// Checks an options row in its two forms: toggles that the row paints itself, and the real child
// buttons that replace them. StarButton() and ClupButton() make the button when asked, and so does
// the pointer or a press that reaches a toggle. Tests of the painted form therefore go through
// ToggleFrame() and ToggleState() and look at CountChildren() before they ask for a button. Tests
// that read pixels call UseTheme() first and Redraw() after a change, since Pixel() sees what was
// last drawn.
class OptionsRow : public ListTest {
protected:
    // Inserts at position -1 without a parent, which puts the row at the end of the top level. The
    // list must have been made by MakeList() before.
    UIOptionsListItem* AddRow(int32_t options, const char* text = "Preset") {
        auto* row = new UIOptionsListItem(text, options, 0xFF666666, 0xF30000, nullptr);
        list_->InsertItem(row, -1, nullptr, false);
        return row;
    }
    // The pixels of a rectangle of the window, row by row.
    std::vector<uint32_t> PixelsOf(PRect r) {
        std::vector<uint32_t> pixels;
        // The right and bottom edges are left out, so a frame of 20 x 20 at whole coordinates
        // gives 400 pixels, and two calls with the same frame can be compared element by element.
        for (float y = r.top; y < r.bottom; ++y)
            for (float x = r.left; x < r.right; ++x) pixels.push_back(Pixel(x, y));
        return pixels;
    }
    // A button's x from the row's content start.
    float X(UIOptionsListItem* row, UIButton* button) {
        // Both frames are in the same coordinates, so the row's left edge and content offset are
        // taken off to get an x that does not depend on the row's level or the list's place.
        return button->Frame().left - (row->Frame().left + row->ContentOffset());
    }
};

TEST_F(OptionsRow, ButtonsAndTextByOptions) {
    struct Case {
        const char* what;
        int32_t options;
        bool star, clup;
    };
    // The options are bits: 1 is the star, 2 the cloud, and 4 puts the buttons before the text. So
    // 7 has both in front and 3 has both over a text that does not move.
    const Case cases[] = {
        {"4: no buttons, the text at x0", 4, false, false},
        {"5: the star at 0, the text after it and 2", 5, true, false},
        {"7: the cloud 2 after the star, the text 4 after the cloud", 7, true, true},
        {"6: the cloud alone at 0", 6, false, true},
        {"3: buttons from x0 + 4 over an unshifted text", 3, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeList(0);
        UIOptionsListItem* row = AddRow(c.options);
        // A button whose bit is missing comes back as null. These are assertions because the code
        // below dereferences the buttons that a case expects.
        ASSERT_EQ(row->StarButton() != nullptr, c.star);
        ASSERT_EQ(row->ClupButton() != nullptr, c.clup);
        // A button is a square two pixels larger than the default font's text height; the
        // positions below are worked out from this size.
        const float size = PFontEngine::Instance()->TextHeight(nullptr) + 2;
        for (UIButton* b : {row->StarButton(), row->ClupButton()}) {
            if (b == nullptr) continue;
            EXPECT_EQ(b->Frame().Width(), size);
            EXPECT_EQ(b->Parent(), row);
            // Rounded down to a whole pixel: a row 19 high with a button of 16 has (19 - 16) / 2 =
            // 1.5, so the button sits 1 below the top.
            EXPECT_EQ(b->Frame().top - row->Frame().top,
                      std::floor((row->Frame().Height() - size) / 2))
                << "centred in the text's line";
        }
        const bool first = (c.options & UI_OPTIONS_BUTTONS_FIRST) != 0;
        if (c.star) {
            EXPECT_EQ(X(row, row->StarButton()), first ? 0 : 4);
        }
        if (c.clup) {
            // With a size of 16, options 7 put the cloud at 0 + 18 = 18, options 3 at 4 + 18 = 22,
            // and options 6, which have no star, at 0.
            EXPECT_EQ(X(row, row->ClupButton()), (first ? 0 : 4) + (c.star ? size + 2 : 0));
        }
        // With a size of 16, options 7 shift the text by 18 + 20 = 38: the cloud starts at 18,
        // ends at 34 and is followed by a gap of 4. Options 5 give 18. Without bit 4 the shift is
        // 0 whatever buttons there are.
        const float shift = first ? (c.star ? size + 2 : 0) + (c.clup ? size + 4 : 0) : 0;
        EXPECT_EQ(row->TextShift(), shift);
    }
}

TEST_F(OptionsRow, SelectionRepaintsTheRowButNotTheButtons) {
    UseTheme();
    MakeList(0);
    UIOptionsListItem* row = AddRow(7);
    // Turned on before the selection, so the checks below can tell a state that was kept from one
    // that was reset to 0.
    row->StarButton()->SetState(1);
    Redraw();
    const PRect star = row->StarButton()->Frame();
    // Taken before the click and compared after it; a selection colour painted over the button
    // would change this pixel.
    const uint32_t starBefore = Pixel(star.left + star.Width() / 2, star.top + star.Height() / 2);
    list_->ClickItem(row, false, true, false, false);
    EXPECT_EQ(TakeEvents(), (Events{{2, 0}}));
    Redraw();
    SavePicture(*Root()->Window()->Bitmap(), "list-options-selected");
    // x 190 is near the right edge of the 200 wide list, clear of the buttons and the short text,
    // so it shows the row's own fill.
    EXPECT_EQ(Pixel(190, row->Frame().top + 1), ResolveWidgetColor(0xF70000, 0));
    EXPECT_EQ(row->StarButton()->GetState(), 1);
    EXPECT_EQ(row->ClupButton()->GetState(), 0);
    EXPECT_EQ(Pixel(star.left + star.Width() / 2, star.top + star.Height() / 2), starBefore)
        << "the star's middle is the icon, not the row";
}

TEST_F(OptionsRow, ATextFilterNeverFindsTheRow) {
    MakeList(0);
    UIOptionsListItem* row = AddRow(5, "Findable");
    // An empty search text gives a filter nothing to match. The row is hidden below although its
    // label starts with the same letters as the filter.
    EXPECT_TRUE(row->SearchText().IsEmpty());
    list_->SetFilterText("find");
    EXPECT_FALSE(row->IsVisibleRow());
}

// Each case is drawn twice at the same places, first with the toggles painted by the row and then
// with real buttons, and the pixels must agree exactly.
TEST_F(OptionsRow, ARowDrawsItsTogglesAsTheirButtonsDo) {
    UseTheme();
    struct Case {
        const char* what;
        int32_t options;
        int32_t star, clup;
        bool selected;
    };
    const Case cases[] = {
        {"both before the text, the star on", 7, 1, 0, false},
        {"both before the text, the cloud on, selected", 7, 0, 1, true},
        {"the star over the text, on", 1, 1, 0, false},
        {"the cloud alone, off", 6, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeList(0);
        UIOptionsListItem* row = AddRow(c.options);
        // Both toggles are given in each case, also one that the row's options lack; the loops
        // below skip that one.
        row->SetToggle(UI_OPTIONS_STAR, c.star, "Favourite", nullptr);
        row->SetToggle(UI_OPTIONS_CLOUD, c.clup, "Shared", nullptr);
        if (c.selected) list_->ClickItem(row, false, true, false, false);
        Redraw();
        // Must be checked before any button is asked for. With a button already there, the
        // comparison below would set the button against itself.
        ASSERT_EQ(row->CountChildren(), 0) << "no button before one is asked for";
        std::vector<std::vector<uint32_t>> drawn;
        for (int32_t option : {UI_OPTIONS_STAR, UI_OPTIONS_CLOUD}) {
            if ((c.options & option) == 0) continue;
            const PRect frame = row->ToggleFrame(option);
            EXPECT_EQ(frame.Width(), PFontEngine::Instance()->TextHeight(nullptr) + 2);
            drawn.push_back(PixelsOf(frame));
            const auto& pixels = drawn.back();
            // Fails if the whole frame has one colour. Without this, two empty frames would count
            // as a match.
            EXPECT_NE(std::count(pixels.begin(), pixels.end(), pixels.front()),
                      static_cast<std::ptrdiff_t>(pixels.size()))
                << "the icon shows";
        }
        (void)row->StarButton();
        (void)row->ClupButton();
        // The two calls above made the buttons that the options allow, so this time the toggles
        // are drawn by them.
        Redraw();
        // Counts the drawn toggles, not the options: with options 6 the star is skipped and the
        // cloud's pixels are drawn[0]. Both loops must visit the options in the same order.
        size_t i = 0;
        for (int32_t option : {UI_OPTIONS_STAR, UI_OPTIONS_CLOUD}) {
            if ((c.options & option) == 0) continue;
            const PRect frame = row->ToggleFrame(option);
            EXPECT_EQ(PixelsOf(frame), drawn[i++]) << "option " << option;
        }
    }
}

// The pointer reaching a toggle, or a press on one, makes its button with what the owner
// gave; elsewhere on the row neither does.
TEST_F(OptionsRow, TheButtonOfAToggleIsMadeWhereThePointerReachesIt) {
    // buttons matters for a press alone, and option is 0 where the point is on the text.
    struct Case {
        const char* what;
        bool press;
        int32_t buttons;
        int32_t option;
        bool onToggle;
    };
    const Case cases[] = {
        {"the pointer on the star", false, 0, UI_OPTIONS_STAR, true},
        {"the pointer on the cloud", false, 0, UI_OPTIONS_CLOUD, true},
        {"the pointer on the text", false, 0, 0, false},
        {"a press on the star", true, 1, UI_OPTIONS_STAR, true},
        {"a right press on the cloud", true, 2, UI_OPTIONS_CLOUD, true},
        {"a press on the text", true, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeList(0);
        // Shown: a hidden window finds no element under the pointer.
        static_cast<HeadlessWindow*>(Root()->Window())->ShowWindow();
        UIOptionsListItem* row = AddRow(7);
        std::vector<std::pair<int32_t, int32_t>> clicks;
        for (int32_t option : {UI_OPTIONS_STAR, UI_OPTIONS_CLOUD}) {
            // option is captured by value because it changes with the loop, while clicks is shared
            // by both callbacks.
            row->SetToggle(option, 0, option == UI_OPTIONS_STAR ? "Favourite" : "Shared",
                           [&clicks, option](UIButton* button) {
                               clicks.emplace_back(option, button->GetState());
                           });
        }
        Redraw();
        // The centre of the toggle, or a point far to the right of both toggles, on the row's
        // text.
        const PPoint at = c.onToggle ? row->ToggleFrame(c.option).Center()
                                     : PPoint(list_->Frame().left + 150, row->Frame().top + 2);
        if (c.press) {
            PressAndRelease(at, c.buttons);
        } else {
            Root()->Window()->MouseMovedAt(static_cast<int32_t>(at.x), static_cast<int32_t>(at.y),
                                           0, nullptr);
        }
        if (!c.onToggle) {
            EXPECT_EQ(row->CountChildren(), 0);
            EXPECT_TRUE(clicks.empty());
            // The text behaves as in any row: a press there is reported to subscribers, a mere
            // move is not.
            EXPECT_EQ(TakeEvents().empty(), !c.press) << "a press on the text selects the row";
            continue;
        }
        ASSERT_EQ(row->CountChildren(), 1) << "only the toggle reached";
        auto* button = dynamic_cast<UIButton*>(row->ChildAt(0));
        ASSERT_NE(button, nullptr);
        // The button takes exactly the place where the toggle was painted, so nothing jumps under
        // the pointer.
        EXPECT_EQ(button->Frame(), row->ToggleFrame(c.option));
        EXPECT_STREQ(button->HelpText(), c.option == UI_OPTIONS_STAR ? "Favourite" : "Shared");
        if (c.press) {
            // The state is already 1 when the callback runs, so the owner reads the new state. The
            // same press that made the button also toggled it, and the right button does so too.
            EXPECT_EQ(clicks, (std::vector<std::pair<int32_t, int32_t>>{{c.option, 1}}));
            EXPECT_EQ(row->ToggleState(c.option), 1);
        } else {
            EXPECT_TRUE(clicks.empty());
            EXPECT_TRUE(button->IsHovered()) << "the pointer is over the button made under it";
            // The button takes the press from here on.
            PressAndRelease(at, 1);
            // The button made by the move has to carry the owner's callback as well, and a single
            // press must call it once.
            EXPECT_EQ(clicks, (std::vector<std::pair<int32_t, int32_t>>{{c.option, 1}}));
        }
        EXPECT_TRUE(TakeEvents().empty()) << "a toggle does not select its row";
        // The other toggle keeps the state 0 it was given.
        EXPECT_EQ(
            row->ToggleState(c.option == UI_OPTIONS_STAR ? UI_OPTIONS_CLOUD : UI_OPTIONS_STAR), 0);
    }
}

// Before a button exists the row answers for it: UpdateHelpText() picks the text by the point it
// is given, and none of these calls may make a button.
TEST_F(OptionsRow, TheRowSpeaksForAToggleNotYetMade) {
    MakeList(0);
    UIOptionsListItem* row = AddRow(7, "Short");
    row->SetToggle(UI_OPTIONS_STAR, 0, "Favourite", nullptr);
    row->SetToggle(UI_OPTIONS_CLOUD, 1, "Shared", nullptr);
    Redraw();
    row->UpdateHelpText(row->ToggleFrame(UI_OPTIONS_CLOUD).Center());
    EXPECT_STREQ(row->HelpText(), "Shared");
    row->UpdateHelpText(row->ToggleFrame(UI_OPTIONS_STAR).Center());
    EXPECT_STREQ(row->HelpText(), "Favourite");
    // Away from both toggles the row's own rule holds, and a text that fits gives no help. This
    // also shows that the star's help text is cleared again.
    row->UpdateHelpText(PPoint(list_->Frame().left + 150, row->Frame().top + 2));
    EXPECT_EQ(row->HelpText(), nullptr) << "the text is not cut";
    EXPECT_EQ(row->CountChildren(), 0);
    // The buttons made later have the states and help texts given.
    EXPECT_EQ(row->StarButton()->GetState(), 0);
    // The cloud was given state 1 before its button existed, so the value has to come from what
    // the row stored.
    EXPECT_EQ(row->ClupButton()->GetState(), 1);
    EXPECT_STREQ(row->ClupButton()->HelpText(), "Shared");
}

// The most opaque pixel of the button drawn in its state, as RGB.
uint32_t InkOf(UIButton* button, int32_t state) {
    // Starts from a buffer of zeros, so a pixel's alpha tells how much the button painted there.
    Canvas canvas(20, 20, 0);
    button->SetFrame(PRect(0, 0, 20, 20));
    button->SetStateQuiet(state);
    button->Render(&canvas.buffer);
    uint32_t best = 0;
    // The edges of an icon are partly transparent and would give a mixed colour, so the pixel with
    // the highest alpha stands for the icon's colour. Among equals the first one wins, and a
    // button that draws nothing gives 0.
    for (uint32_t p : canvas.memory)
        if ((p >> 24) > (best >> 24)) best = p;
    return best & 0xFFFFFF;
}

TEST_F(OptionsRow, IconButtonsTakeTheirColoursAndTheIconSize) {
    UseTheme();
    struct Case {
        const char* what;
        const char* icon;
        bool push;
        uint32_t onColour, expectedOn;
    };
    // An on colour of 0 selects the default 0xF10000. The 'clea' icon ignores the colour it is
    // given: 0xFF00C000 goes in and 0xFFFF6060 is expected.
    const Case cases[] = {
        {"a toggle with the default on colour", "star", false, 0, 0xF10000},
        {"a push button with its own on colour", "star", true, 0xFF00C000, 0xFF00C000},
        {"'clea' turns light red when on", "clea", true, 0xFF00C000, 0xFFFF6060},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The table holds a pointer, so the four letters and a closing zero are listed one by one,
        // the same five characters as a literal such as "zq!z".
        const uint32_t code = IconCode({c.icon[0], c.icon[1], c.icon[2], c.icon[3], 0});
        UIButton* b = CreateIconButton(code, code, c.push, "help", 20, 0xFF808080, c.onColour);
        EXPECT_STREQ(b->GetLabel(), "X");
        EXPECT_EQ(b->GetButtonFlags(), c.push ? kButtonPush : kButtonToggle);
        EXPECT_EQ(b->Style(), 148);
        EXPECT_STREQ(b->HelpText(), "help");
        // Computes the preferred sizes read below. It comes before InkOf(), which changes the
        // button's frame and state.
        b->ComputeOwnSize();
        EXPECT_EQ(b->PrefW(), 20);
        EXPECT_EQ(b->PrefH(), 20);
        EXPECT_EQ(b->Ortho(), 0.5f);
        // The off colour 0xFF808080 is grey with equal channels, so the lowest one is enough. A
        // difference of up to 12 is allowed.
        EXPECT_NEAR(static_cast<double>(InkOf(b, 0) & 0xFF), 0x80, 12) << "the off colour";
        // 0xF10000 is a theme colour that has to be resolved before it can be compared with
        // pixels.
        const uint32_t on = ResolveWidgetColor(c.expectedOn, 0) & 0xFFFFFF;
        const uint32_t ink = InkOf(b, 1);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(static_cast<double>((ink >> shift) & 0xFF),
                        static_cast<double>((on >> shift) & 0xFF), 12)
                << "channel " << shift;
        // The button was never put under a parent, so the test has to delete it.
        delete b;
    }
    // An unknown icon code still gives a usable button, not null.
    UIButton* unknown =
        CreateIconButton(IconCode("zq!z"), IconCode("zq!z"), true, nullptr, 20, 0, 0);
    EXPECT_EQ(unknown->HelpText(), nullptr) << "no help given, none set";
    delete unknown;
}

}  // namespace
