// The options row: where its star and cloud buttons sit and where its text starts for each
// option set, buttons that keep their look when the row is selected, a row that a text
// filter never finds, and the icon buttons it is made of.
#include <gtest/gtest.h>

#include <cmath>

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

class OptionsRow : public ListTest {
protected:
    UIOptionsListItem* AddRow(int32_t options, const char* text = "Preset") {
        auto* row = new UIOptionsListItem(text, options, 0xFF666666, 0xF30000, nullptr);
        list_->InsertItem(row, -1, nullptr, false);
        return row;
    }
    // A button's x from the row's content start.
    float X(UIOptionsListItem* row, UIButton* button) {
        return button->Frame().left - (row->Frame().left + row->ContentOffset());
    }
};

TEST_F(OptionsRow, ButtonsAndTextByOptions) {
    struct Case {
        const char* what;
        int32_t options;
        bool star, clup;
    };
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
        ASSERT_EQ(row->StarButton() != nullptr, c.star);
        ASSERT_EQ(row->ClupButton() != nullptr, c.clup);
        const float size = PFontEngine::Instance()->TextHeight(nullptr) + 2;
        for (UIButton* b : {row->StarButton(), row->ClupButton()}) {
            if (b == nullptr) continue;
            EXPECT_EQ(b->Frame().Width(), size);
            EXPECT_EQ(b->Parent(), row);
            EXPECT_EQ(b->Frame().top - row->Frame().top,
                      std::floor((row->Frame().Height() - size) / 2))
                << "centred in the text's line";
        }
        const bool first = (c.options & UI_OPTIONS_BUTTONS_FIRST) != 0;
        if (c.star) {
            EXPECT_EQ(X(row, row->StarButton()), first ? 0 : 4);
        }
        if (c.clup) {
            EXPECT_EQ(X(row, row->ClupButton()), (first ? 0 : 4) + (c.star ? size + 2 : 0));
        }
        const float shift = first ? (c.star ? size + 2 : 0) + (c.clup ? size + 4 : 0) : 0;
        EXPECT_EQ(row->TextShift(), shift);
    }
}

TEST_F(OptionsRow, SelectionRepaintsTheRowButNotTheButtons) {
    UseTheme();
    MakeList(0);
    UIOptionsListItem* row = AddRow(7);
    row->StarButton()->SetState(1);
    Redraw();
    const PRect star = row->StarButton()->Frame();
    const uint32_t starBefore = Pixel(star.left + star.Width() / 2, star.top + star.Height() / 2);
    list_->ClickItem(row, false, true, false, false);
    EXPECT_EQ(TakeEvents(), (Events{{2, 0}}));
    Redraw();
    SavePicture(*Root()->Window()->Bitmap(), "list-options-selected");
    EXPECT_EQ(Pixel(190, row->Frame().top + 1), ResolveWidgetColor(0xF70000, 0));
    EXPECT_EQ(row->StarButton()->GetState(), 1);
    EXPECT_EQ(row->ClupButton()->GetState(), 0);
    EXPECT_EQ(Pixel(star.left + star.Width() / 2, star.top + star.Height() / 2), starBefore)
        << "the star's middle is the icon, not the row";
}

TEST_F(OptionsRow, ATextFilterNeverFindsTheRow) {
    MakeList(0);
    UIOptionsListItem* row = AddRow(5, "Findable");
    EXPECT_TRUE(row->SearchText().IsEmpty());
    list_->SetFilterText("find");
    EXPECT_FALSE(row->IsVisibleRow());
}

// The most opaque pixel of the button drawn in its state, as RGB.
uint32_t InkOf(UIButton* button, int32_t state) {
    Canvas canvas(20, 20, 0);
    button->SetFrame(PRect(0, 0, 20, 20));
    button->SetStateQuiet(state);
    button->Render(&canvas.buffer);
    uint32_t best = 0;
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
    const Case cases[] = {
        {"a toggle with the default on colour", "star", false, 0, 0xF10000},
        {"a push button with its own on colour", "star", true, 0xFF00C000, 0xFF00C000},
        {"'clea' turns light red when on", "clea", true, 0xFF00C000, 0xFFFF6060},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t code = IconCode({c.icon[0], c.icon[1], c.icon[2], c.icon[3], 0});
        UIButton* b = CreateIconButton(code, code, c.push, "help", 20, 0xFF808080, c.onColour);
        EXPECT_STREQ(b->GetLabel(), "X");
        EXPECT_EQ(b->GetButtonFlags(), c.push ? kButtonPush : kButtonToggle);
        EXPECT_EQ(b->Style(), 148);
        EXPECT_STREQ(b->HelpText(), "help");
        b->ComputeOwnSize();
        EXPECT_EQ(b->PrefW(), 20);
        EXPECT_EQ(b->PrefH(), 20);
        EXPECT_EQ(b->Ortho(), 0.5f);
        EXPECT_NEAR(static_cast<double>(InkOf(b, 0) & 0xFF), 0x80, 12) << "the off colour";
        const uint32_t on = ResolveWidgetColor(c.expectedOn, 0) & 0xFFFFFF;
        const uint32_t ink = InkOf(b, 1);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(static_cast<double>((ink >> shift) & 0xFF),
                        static_cast<double>((on >> shift) & 0xFF), 12)
                << "channel " << shift;
        delete b;
    }
    UIButton* unknown =
        CreateIconButton(IconCode("zq!z"), IconCode("zq!z"), true, nullptr, 20, 0, 0);
    EXPECT_EQ(unknown->HelpText(), nullptr) << "no help given, none set";
    delete unknown;
}

}  // namespace
