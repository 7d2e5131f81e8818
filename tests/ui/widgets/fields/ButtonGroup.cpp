// Button groups: how the group sets up its buttons (radio or toggles, joined corners, text
// only, small font), the rows it wraps them into and the minimum width of each mode, radio
// presses within and across groups, enabling, and the separators it draws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/core/text/PFont.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/fields/UIButtonGroup.h"

namespace {

// Builds button groups, lets them compute their limits or lay themselves out, and reads the
// results back from the buttons: flags, sizes, frames, states and drawn pixels. The fixture makes
// a group with one button per label and places it at (10, 10), which is where the expected
// coordinates start. Flags, styles and minimum widths can be read after ComputeLimits, while tests
// that press a button or check its position call Relayout first, since both depend on the buttons'
// frames. Expected sizes are worked out from the buttons' own measurements and the font engine, so
// they hold for whatever font is in use.
class ButtonGroupTest : public WidgetTest {
protected:
    // A group of buttons with the labels, placed at the top-left of the root.
    UIButtonGroup* Group(uint32_t layoutFlags, bool radio, std::vector<const char*> labels,
                         float width = 300, int32_t hSpacing = 0, int32_t vSpacing = 0) {
        auto* group =
            new UIButtonGroup(layoutFlags, radio, false, hSpacing, vSpacing, width, false, false);
        // The buttons go in before the group is placed, and in label order, so a label's index is
        // also the child index that ButtonAt takes.
        for (const char* label : labels) group->AddChild(new UIButton(label, nullptr, nullptr));
        return Place(group, PRect(10, 10, 10 + width, 50));
    }
    UIButton* ButtonAt(UIElement* group, int index) {
        // The cast is unchecked. It holds because the tests add nothing but UIButton children to
        // their groups; another kind of child would make it invalid.
        return static_cast<UIButton*>(group->ChildAt(index));
    }
    // Reads the frame at the moment of the call, so the group must have been laid out before, or
    // the press would land at a stale position.
    PPoint Inside(UIElement* e) { return PPoint(e->Frame().left + 3, e->Frame().top + 3); }
};

TEST_F(ButtonGroupTest, ConstructedAsAnEmptyGroupOfTheGivenWidth) {
    UIButtonGroup group(1, true, false, 2, 3, 180, false, false);
    EXPECT_EQ(group.GroupType(), UI_BUTTON_GROUP);
    EXPECT_STREQ(group.Name(), "buttongrp");
    EXPECT_EQ(group.Weight(), 0);
    EXPECT_EQ(group.Ortho(), 0);
    EXPECT_FLOAT_EQ(group.Frame().Width(), 180);
    EXPECT_FLOAT_EQ(group.Frame().Height(), 40);
    // The frame is 40 high from the start, but the content height stays 0 as there are no buttons
    // to put in rows.
    EXPECT_FLOAT_EQ(group.ContentHeight(), 0);
}

TEST_F(ButtonGroupTest, SegmentsJoinWithSquareInnerCorners) {
    struct Case {
        const char* what;
        std::vector<const char*> labels;
        std::vector<uint64_t> joins;
    };
    const Case cases[] = {
        {"one button, square all round", {"Solo"}, {kButtonNeighbourRight | kButtonNeighbourLeft}},
        {"two", {"A", "B"}, {kButtonNeighbourRight, kButtonNeighbourLeft}},
        {"three",
         {"A", "B", "C"},
         {kButtonNeighbourRight, kButtonNeighboursBoth, kButtonNeighbourLeft}},
    };
    // Keeps the join bits alone, because the group also sets behaviour bits on the same buttons
    // and those would upset an exact comparison.
    const uint64_t joinMask = kButtonNeighbourRight | kButtonNeighboursBoth | kButtonNeighbourLeft;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window(400, 100);
        UIButtonGroup* g = Group(0, true, c.labels);
        g->ComputeLimits();
        for (size_t i = 0; i < c.joins.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(ButtonAt(g, static_cast<int>(i))->GetButtonFlags() & joinMask, c.joins[i]);
        }
    }
}

TEST_F(ButtonGroupTest, ButtonsBecomeRadiosOrToggles) {
    struct Case {
        const char* what;
        bool radio, across, resetText;
        // What the button carries before it joins the group. The expected behaviour shows what the
        // group replaces (push becomes radio or toggle) and what it leaves (the keep-state bit).
        uint64_t ownFlags;
        uint64_t behaviour;
        uint32_t elementFlags;
    };
    // Serves both as the expected value of the across-groups case and as the mask for every case,
    // so a plain radio group must also leave the two other bits clear.
    const uint32_t radioFlags =
        UI_RADIO_BUTTON | UI_RADIO_BUTTON_IN_PARENT | UI_RADIO_BUTTON_CHECK_FIRST_CHILD;
    const Case cases[] = {
        {"radio", true, false, false, kButtonPush, kButtonRadio, UI_RADIO_BUTTON},
        {"radio across groups", true, true, false, kButtonPush, kButtonRadio, radioFlags},
        {"radio resetting its text colour", true, false, true, kButtonPush,
         kButtonRadio | kButtonResetTextWhenCleared, UI_RADIO_BUTTON},
        {"toggles", false, false, false, kButtonPush, kButtonToggle, 0},
        {"toggles keep their keep-state bit", false, false, false, kButtonPush | kButtonKeepState,
         kButtonToggle | kButtonKeepState, 0},
    };
    const uint64_t joinMask = kButtonNeighbourRight | kButtonNeighboursBoth | kButtonNeighbourLeft;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* g = new UIButtonGroup(0, c.radio, c.across, 0, 0, 200, c.resetText, false);
        auto* b = new UIButton("A", nullptr, nullptr);
        b->SetButtonFlags(c.ownFlags);
        g->AddChild(b);
        g->AddChild(new UIButton("B", nullptr, nullptr));
        g->ComputeLimits();
        // The first of two buttons has a neighbour and so carries a join bit, which is masked out
        // here; all the remaining bits have to match exactly.
        EXPECT_EQ(b->GetButtonFlags() & ~joinMask, c.behaviour);
        EXPECT_EQ(b->Flags() & radioFlags, c.elementFlags);
        EXPECT_EQ(b->Style(), kStyleText) << "boxed segments";
        // This group was never placed in a window, so the test deletes it itself.
        delete g;
    }
}

TEST_F(ButtonGroupTest, PressingARadioSegmentSwitchesTheOthersOff) {
    Window(400, 100);
    UIButtonGroup* g = Group(0, true, {"Sine", "Saw", "Square"});
    g->Relayout(300, 0);
    // Both neighbours are set on directly, a state that presses would not leave behind, so one
    // press has to clear a segment on each side of it.
    ButtonAt(g, 0)->SetState(1);
    ButtonAt(g, 2)->SetState(1);
    int reports = 0;
    // The check sits inside the handler because order matters: code that reacts to the report must
    // already see a single segment on.
    ButtonAt(g, 1)->SetClickHandler([&](UIButton*) {
        EXPECT_EQ(ButtonAt(g, 0)->GetState(), 0) << "switched off before the report";
        ++reports;
    });
    ButtonAt(g, 1)->MouseDown(Inside(ButtonAt(g, 1)), 1, 1, 0);
    EXPECT_EQ(reports, 1) << "reported on the press";
    ButtonAt(g, 1)->MouseUp(Inside(ButtonAt(g, 1)));
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(ButtonAt(g, 0)->GetState(), 0);
    EXPECT_EQ(ButtonAt(g, 1)->GetState(), 1);
    EXPECT_EQ(ButtonAt(g, 2)->GetState(), 0);
    // A radio differs from a toggle here: a second press must not leave the group with no segment
    // on.
    ButtonAt(g, 1)->MouseDown(Inside(ButtonAt(g, 1)), 1, 1, 0);
    EXPECT_EQ(ButtonAt(g, 1)->GetState(), 1) << "pressed again it stays on";
}

TEST_F(ButtonGroupTest, RadiosAcrossGroupsSwitchOffTheNeighbouringGroup) {
    for (bool across : {false, true}) {
        SCOPED_TRACE(across ? "across groups" : "within the group");
        Window(400, 100);
        UIElement* row =
            Place(UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0), PRect(0, 0, 400, 100));
        UIButtonGroup* groups[2];
        for (UIButtonGroup*& g : groups) {
            // Text resetting is on in both runs, so the across flag alone decides the outcome.
            // Without it the first group's button is never switched off, and therefore keeps its
            // colour too.
            g = new UIButtonGroup(0, true, across, 0, 0, 200, true, false);
            g->AddChild(new UIButton("A", nullptr, nullptr));
            g->AddChild(new UIButton("B", nullptr, nullptr));
            // Both groups get the same parent, which gives the across-groups press a neighbouring
            // group to switch off.
            row->AddChild(g);
        }
        row->Relayout(400, 100);
        ButtonAt(groups[0], 0)->SetState(1);
        ButtonAt(groups[0], 0)->SetTextColors(0xff112233, 0);
        ButtonAt(groups[1], 1)->MouseDown(Inside(ButtonAt(groups[1], 1)), 1, 1, 0);
        EXPECT_EQ(ButtonAt(groups[0], 0)->GetState(), across ? 0 : 1);
        EXPECT_EQ(ButtonAt(groups[0], 0)->OffText(), across ? 1u : 0xff112233u)
            << "switched off, its text colour returns to the theme's";
    }
}

TEST_F(ButtonGroupTest, TogglesAreIndependent) {
    Window(400, 100);
    UIButtonGroup* g = Group(0, false, {"Mute", "Solo"});
    g->Relayout(300, 0);
    ButtonAt(g, 0)->MouseDown(Inside(ButtonAt(g, 0)), 1, 1, 0);
    ButtonAt(g, 1)->MouseDown(Inside(ButtonAt(g, 1)), 1, 1, 0);
    EXPECT_EQ(ButtonAt(g, 0)->GetState(), 1);
    EXPECT_EQ(ButtonAt(g, 1)->GetState(), 1);
    // Toggles change on the press itself: no release is sent between the presses, and the second
    // one on the same button already turns it off.
    ButtonAt(g, 0)->MouseDown(Inside(ButtonAt(g, 0)), 1, 1, 0);
    EXPECT_EQ(ButtonAt(g, 0)->GetState(), 0);
}

TEST_F(ButtonGroupTest, NarrowGroupWrapsOntoRows) {
    Window(400, 200);
    const int32_t vSpacing = 3;
    UIButtonGroup* g =
        Group(UI_BUTTONS_WRAP_HALF_WIDTH, true, {"Alpha", "Beta", "C", "D"}, 300, 0, vSpacing);
    g->ComputeLimits();
    const float row = ButtonAt(g, 0)->PrefH();
    const float a = ButtonAt(g, 0)->PrefW(), b = ButtonAt(g, 1)->PrefW();
    EXPECT_FLOAT_EQ(g->ContentHeight(), row) << "all on one row at 300";
    // Room for the first two buttons only.
    const float narrow = a + b + 2;
    g->SetFrame(PRect(10, 10, 10 + narrow, 50));
    g->Relayout(narrow, 0);
    // The vertical spacing counts between rows and not after the last one: with rows 20 high, two
    // of them take 2 * 20 + 3 = 43.
    EXPECT_FLOAT_EQ(g->ContentHeight(), 2 * row + vSpacing);
    EXPECT_FLOAT_EQ(g->Frame().Height(), 2 * row + vSpacing);
    EXPECT_FLOAT_EQ(ButtonAt(g, 1)->Frame().top, 10);
    EXPECT_FLOAT_EQ(ButtonAt(g, 2)->Frame().left, 10) << "the third starts the second row";
    EXPECT_FLOAT_EQ(ButtonAt(g, 2)->Frame().top, 10 + row + vSpacing);
    // The horizontal spacing is 0, so the fourth button begins exactly where the third one ends.
    EXPECT_FLOAT_EQ(ButtonAt(g, 3)->Frame().left, 10 + ButtonAt(g, 2)->PrefW());

    g->SetFrame(PRect(10, 10, 310, 50));
    // The same group is laid out again, so row breaks and heights left over from the narrow layout
    // would show up here.
    g->Relayout(300, 0);
    EXPECT_FLOAT_EQ(g->ContentHeight(), row) << "back on one row when wide again";
    EXPECT_FLOAT_EQ(ButtonAt(g, 3)->Frame().top, 10);

    // Laid out by itself from a frame not yet sized, it wraps by the width it is given.
    g->SetFrame(PRect(10, 10, 11, 11));
    g->Relayout(narrow, 0);
    EXPECT_FLOAT_EQ(g->ContentHeight(), 2 * row + vSpacing);
    EXPECT_FLOAT_EQ(g->Frame().Width(), narrow);
    EXPECT_FLOAT_EQ(g->Frame().Height(), 2 * row + vSpacing);
}

TEST_F(ButtonGroupTest, OneRowModeNeverWrapsItsLimits) {
    Window(400, 200);
    // The width of 20 is far too small for three labels, so a group that wrapped to its frame
    // would report more than one row's height.
    UIButtonGroup* g = Group(UI_BUTTONS_ONE_ROW, true, {"One", "Two", "Three"}, 20);
    g->ComputeLimits();
    EXPECT_FLOAT_EQ(g->ContentHeight(), ButtonAt(g, 0)->PrefH());
    EXPECT_GE(g->MinW(),
              ButtonAt(g, 0)->PrefW() + ButtonAt(g, 1)->PrefW() + ButtonAt(g, 2)->PrefW());
}

TEST_F(ButtonGroupTest, MinimumWidthFollowsTheMode) {
    struct Case {
        uint32_t mode;
        const char* what;
    };
    const Case cases[] = {
        {UI_BUTTONS_ONE_ROW, "the sum of the buttons"},
        {UI_BUTTONS_WRAP_HALF_WIDTH, "half the sum"},
        {UI_BUTTONS_WRAP_WIDEST_BUTTON, "the widest button"},
        {UI_BUTTONS_WRAP_KEEP_MINIMUM, "the group's own"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window(400, 100);
        UIButtonGroup* g = Group(c.mode, true, {"A", "Longer label", "C"});
        // Set before the limits are computed, so that the keep-minimum mode has a recognisable
        // value to preserve; in the other modes the computed width must replace it.
        g->SetLimits(7, -1, -1, -1, 0, 0);
        g->ComputeLimits();
        float sum = 0, widest = 0;
        for (UIElement* b : g->Children()) sum += b->MinW(), widest = std::max(widest, b->MinW());
        // Indexed by the mode itself, so the order here must match the values of the mode
        // constants, starting at 0. With minimum widths of 21, 60 and 20 the entries would be 101,
        // 50 (half of 101, rounded down), 60 and 7.
        const float expected[] = {sum, std::floor(sum / 2), widest, 7};
        EXPECT_FLOAT_EQ(g->MinW(), expected[c.mode]);
    }
}

TEST_F(ButtonGroupTest, TextOnlyAndSmallFontSegments) {
    Window(400, 100);
    UIButtonGroup* text = Group(UI_BUTTONS_TEXT_ONLY, true, {"A", "B"});
    text->ComputeLimits();
    EXPECT_EQ(ButtonAt(text, 0)->Style(), kStyleText | kStyleNoBox);
    EXPECT_EQ(ButtonAt(text, 0)->OffText(), 0xf30000u);

    // Segments keep the button's padding in text-only mode with the small font, and take
    // half a font unit otherwise.
    const float half = std::floor(PFontEngine::ScaledSize(1) / 2);
    const float line = PFontEngine::Instance()->LineHeight(nullptr, nullptr);
    struct Case {
        const char* what;
        uint32_t flags;
        bool halfPadding;
        bool lineHigh;
    };
    const Case cases[] = {
        {"boxed", 0, true, false},
        {"text only", UI_BUTTONS_TEXT_ONLY, true, false},
        {"small font", UI_BUTTONS_SMALL_FONT, true, true},
        {"text only, small font", UI_BUTTONS_TEXT_ONLY | UI_BUTTONS_SMALL_FONT, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIButtonGroup g(c.flags, true, false, 0, 0, 300, false, false);
        auto* b = new UIButton("Segment", nullptr, nullptr);
        g.AddChild(b);
        g.ComputeLimits();
        // A button outside any group serves as the yardstick: measured with the same label and
        // font, it gives the text width without the group's changes.
        UIButton plain("Segment", nullptr, nullptr);
        if (c.lineHigh) {
            PFont* small = PFontEngine::Instance()->SmallSystemFont();
            plain.SetFont(small, nullptr);
            small->Release();
        }
        plain.ComputeOwnSize();
        // Takes the plain button's own padding off again. If it prefers 80, the text is 50 wide,
        // and with a half unit of 4 a segment should prefer 54.
        const float textW = plain.PrefW() - 30;
        // Compares the outcome of the test with the flag, so the last case passes only if the
        // width differs from the half-padding one; it does not say what the width is instead.
        EXPECT_EQ(b->PrefW() == textW + half, c.halfPadding)
            << "width " << b->PrefW() << " for a text of " << textW;
        if (c.lineHigh) {
            EXPECT_FLOAT_EQ(b->PrefH(), line);
            EXPECT_FLOAT_EQ(g.ContentHeight(), line);
        }
    }
}

TEST_F(ButtonGroupTest, DisablingTheGroupDisablesEveryButton) {
    Window(400, 100);
    UIButtonGroup* g = Group(0, true, {"A", "B", "C"});
    g->SetEnabled(false);
    EXPECT_FALSE(g->IsEnabled());
    for (UIElement* b : g->Children()) EXPECT_FALSE(b->IsEnabled());
    g->SetEnabled(true);
    // Enabling has to reach the buttons as well, or they would stay disabled inside an enabled
    // group.
    for (UIElement* b : g->Children()) EXPECT_TRUE(b->IsEnabled());
}

// Between joined segments a thin light line is drawn at the right edge of each segment but
// the last; the box background reaches the edges.
TEST_F(ButtonGroupTest, SeparatorsBetweenSegments) {
    UseTheme();
    HeadlessWindow& w = Window(400, 100);
    UIButtonGroup* g = Group(0, true, {"Sine", "Saw", "Square"});
    g->Relayout(300, 0);
    // With the middle segment on, both separators lie between segments of different state, and
    // each must still stand out from its own segment's background.
    ButtonAt(g, 1)->SetState(1);
    Redraw(0xff000000);
    auto lineAt = [&](float x, float y) {
        // Lighter than the pixels left of it.
        const uint32_t p = Pixel(x, y), q = Pixel(x - 2, y);
        // Compares the lowest colour byte with that of the pixel two to the left, so the check
        // needs no fixed colour from the theme.
        return (p & 0xff) > (q & 0xff);
    };
    const float y = ButtonAt(g, 0)->Frame().top + ButtonAt(g, 0)->Frame().Height() / 2 + 4;
    int lines = 0;
    for (int i = 0; i < 3; ++i)
        if (lineAt(ButtonAt(g, i)->Frame().right - 1, y)) ++lines;
    EXPECT_EQ(lines, 2) << "three segments, two separators";
    EXPECT_TRUE(SavePicture(*w.Bitmap(), "button-group"));
}

}  // namespace
