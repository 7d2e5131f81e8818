// Check boxes and radio checks: what each constructor sets up, how presses toggle, switch
// radio neighbours off and report, the caption's colon, and the icon's colours when drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/chunks/FourCC.h"
#include "base/messaging/PMessage.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/widgets/fields/UICheckBox.h"

namespace {

// Checks check boxes and radio checks by pressing them directly and reading state, reports and
// drawn pixels. Tests open a window first, then PlaceAt measures a box and frames it there, and
// Inside gives a point that hits it. Reports are seen through callbacks, handlers or the window's
// message queue, and a bound byte shows whether a press wrote the state. Near serves the drawing
// test: it compares the three low bytes of two colours, ignores the top one and allows a
// difference of 8 in each, so 0x40 matches 0x48 but not 0x49.
bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xff) -
                     static_cast<int>((b >> shift) & 0xff)) > 8)
            return false;
    return true;
}

// Adds placing at natural size to the widget fixture. Window has to be called before PlaceAt,
// which puts the box into that window.
class CheckBoxTest : public WidgetTest {
protected:
    // Puts the box at its own size with its top-left at the point.
    UICheckBox* PlaceAt(UICheckBox* box, float x, float y) {
        // The 1 x 1 frame is provisional, because the preferred size is known only after
        // ComputeOwnSize. The final frame then uses it.
        Place(box, PRect(x, y, x + 1, y + 1));
        box->ComputeOwnSize();
        box->SetFrame(PRect(x, y, x + box->PrefW(), y + box->PrefH()));
        return box;
    }
    // Taken from the current frame, so it has to be asked for after the element has been placed.
    PPoint Inside(UIElement* e) { return PPoint(e->Frame().left + 3, e->Frame().top + 3); }
};

TEST_F(CheckBoxTest, EachConstructorSetsUpItsVariant) {
    const PMessage message(FourCC("chek"));
    // One row for each way of constructing a box, with the flags, style and posting behaviour that
    // should follow from it.
    struct Case {
        const char* what;
        UICheckBox* box;
        uint64_t buttonFlags;
        int32_t style;
        uint32_t radioFlag;
        bool posts;
    };
    Window();
    // The zero what code is written as uint32_t{0} because a bare 0 could also be taken for a null
    // pointer, leaving the choice of constructor unclear.
    const Case cases[] = {
        {"check box with a message", new UICheckBox("A", &message, nullptr, false), kButtonToggle,
         kStyleCheckBox, 0, true},
        {"radio check with a what code", new UICheckBox("B", FourCC("chek"), nullptr, true),
         kButtonRadio, kStyleRadioCheck, UI_RADIO_BUTTON, true},
        {"check box without a what code", new UICheckBox("C", uint32_t{0}, nullptr, false),
         kButtonToggle, kStyleCheckBox, 0, false},
        {"radio check with a handler",
         new UICheckBox(
             "D", [](UIButton*) {}, true),
         kButtonRadio, kStyleRadioCheck, UI_RADIO_BUTTON, false},
        {"captioned with a message", new UICheckBox(40, "Mode", &message, nullptr),
         kButtonCaption | kButtonToggle, kStyleCheckBoxCaption, 0, true},
        {"captioned with a what code", new UICheckBox(40, "Mode", FourCC("chek"), nullptr),
         kButtonCaption | kButtonToggle, kStyleCheckBoxCaption, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UICheckBox* box = c.box;
        EXPECT_EQ(box->GetButtonFlags(), c.buttonFlags);
        EXPECT_EQ(box->Style(), c.style);
        // Both radio flags are in the mask, so the comparison also fails if the in-parent flag is
        // set beside the expected one.
        EXPECT_EQ(box->Flags() & (UI_RADIO_BUTTON | UI_RADIO_BUTTON_IN_PARENT), c.radioFlag)
            << "a radio check's group is its parent's children only";
        EXPECT_EQ(box->Flags() & (UI_ADJUST_MAXIMUM_WIDTH | UI_ADJUST_MAXIMUM_HEIGHT),
                  uint32_t{UI_ADJUST_MAXIMUM_WIDTH | UI_ADJUST_MAXIMUM_HEIGHT});
        EXPECT_EQ(box->Weight(), UI_NO_RESIZE);
        EXPECT_EQ(box->Ortho(), 0);
        // A message exists just for the rows given a message or a nonzero what code. A zero code
        // or a handler leaves it null.
        EXPECT_EQ(box->Message() != nullptr, c.posts);
        EXPECT_EQ(box->GetState(), 0);
        PlaceAt(box, 10, 10);
        // More than the provisional 1 pixel, so the box really was measured.
        EXPECT_GT(box->PrefW(), 1);
        EXPECT_FLOAT_EQ(box->MaxW(), box->PrefW()) << "no larger than its content";
        EXPECT_FLOAT_EQ(box->MaxH(), box->PrefH());
        EXPECT_FLOAT_EQ(box->MinW(), box->PrefW());
    }
}

// CountReport is a plain function and can capture nothing, so its count lives here. A test has to
// reset it before use.
int callbackReports = 0;
bool CountReport(UIButton*, PPoint*, int32_t, int32_t, int32_t) {
    ++callbackReports;
    // False declines the report, which leaves the box free to post its message as well.
    return false;
}

TEST_F(CheckBoxTest, CheckBoxTogglesAndReportsOnPress) {
    HeadlessWindow& w = Window();
    int8_t bound = 0;
    callbackReports = 0;
    UICheckBox* box = PlaceAt(new UICheckBox("Loop", FourCC("loop"), CountReport, false), 10, 10);
    box->BindStateByte(&bound);
    int presses = 0;
    // Starting from off, three presses give on, off, on. State, bound byte and count are checked
    // between press and release to pin the change to the press.
    for (int32_t expected : {1, 0, 1}) {
        box->MouseDown(Inside(box), 1, 1, 0);
        ++presses;
        EXPECT_EQ(box->GetState(), expected);
        EXPECT_EQ(bound, expected);
        EXPECT_EQ(callbackReports, presses) << "reported on the press";
        box->MouseUp(Inside(box));
        EXPECT_EQ(box->GetState(), expected) << "the release changes nothing";
        EXPECT_EQ(callbackReports, presses) << "nor reports";
    }
    EXPECT_TRUE(w.HasMessageWaiting(FourCC("loop"))) << "a declining callback lets it post";
}

TEST_F(CheckBoxTest, RadioCheckStaysOnAndReportsAgain) {
    Window();
    int reports = 0;
    UICheckBox* radio = PlaceAt(new UICheckBox(
                                    "Sine", [&reports](UIButton*) { ++reports; }, true),
                                10, 10);
    int8_t bound = 0;
    radio->BindStateByte(&bound);
    radio->MouseDown(Inside(radio), 1, 1, 0);
    radio->MouseUp(Inside(radio));
    EXPECT_EQ(radio->GetState(), 1);
    EXPECT_EQ(reports, 1);

    // A value written behind the button's back shows whether a press set the state.
    bound = 7;
    // The third argument is the click count; 2 makes this a double click. It reports but does not
    // set the state, so the byte keeps its 7.
    radio->MouseDown(Inside(radio), 1, 2, 0);
    EXPECT_EQ(reports, 2) << "a double click reports";
    EXPECT_EQ(bound, 7) << "without touching the state";
    // A single press on a radio that is already on does set the state again, which is what turns
    // the 7 back into 1 below.
    radio->MouseDown(Inside(radio), 1, 1, 0);
    radio->MouseUp(Inside(radio));
    EXPECT_EQ(reports, 3) << "pressed again, it reports again";
    EXPECT_EQ(radio->GetState(), 1) << "and stays on";
    EXPECT_EQ(bound, 1);
}

TEST_F(CheckBoxTest, PressingARadioCheckSwitchesItsSiblingsOffFirst) {
    Window();
    // Two radio checks and a check box in one group, a radio check in a group beside it.
    UIElement* group =
        Place(UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0), PRect(0, 0, 200, 80));
    UIElement* other =
        Place(UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0), PRect(0, 80, 200, 120));
    // Starts at -1, so a handler that never ran cannot be mistaken for one that saw the first
    // radio off (0) or on (1).
    int32_t firstWhenReported = -1;
    UICheckBox* first = new UICheckBox("First", nullptr, nullptr, true);
    UICheckBox* second = new UICheckBox(
        "Second", [&](UIButton*) { firstWhenReported = first->GetState(); }, true);
    UICheckBox* check = new UICheckBox("Check", nullptr, nullptr, false);
    UICheckBox* cousin = new UICheckBox("Cousin", nullptr, nullptr, true);
    group->AddChild(first);
    group->AddChild(second);
    group->AddChild(check);
    other->AddChild(cousin);
    first->SetFrame(PRect(0, 0, 100, 20));
    second->SetFrame(PRect(0, 20, 100, 40));
    check->SetFrame(PRect(0, 40, 100, 60));
    cousin->SetFrame(PRect(0, 80, 100, 100));
    // All three start on, so whichever is off after the press was switched off by it.
    first->SetState(1);
    check->SetState(1);
    cousin->SetState(1);

    // The handler reads the first radio while the press is still being handled. That pins the
    // order: siblings off, then the report.
    second->MouseDown(Inside(second), 1, 1, 0);
    EXPECT_EQ(firstWhenReported, 0) << "the other was off when the press was reported";
    EXPECT_EQ(second->GetState(), 1);
    EXPECT_EQ(first->GetState(), 0);
    EXPECT_EQ(check->GetState(), 1) << "a check box is in no radio group";
    EXPECT_EQ(cousin->GetState(), 1) << "a radio check in another group stays on";
}

TEST_F(CheckBoxTest, CaptionEndsInOneColon) {
    // A colon is added unless the last character already is one. Colons further in do not count,
    // so "Ratio: A:B" still gains its own, and null is treated like an empty caption.
    struct Case {
        const char* caption;
        const char* shown;
    };
    const Case cases[] = {
        {"Mode", "Mode:"},
        {"Mode:", "Mode:"},
        {"", ":"},
        {nullptr, ":"},
        {"Ratio: A:B", "Ratio: A:B:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption != nullptr ? c.caption : "(null)");
        UICheckBox box(60, c.caption, uint32_t{0}, nullptr);
        EXPECT_STREQ(box.GetSecondText(), c.shown);
        EXPECT_STREQ(box.GetLabel(), "") << "the captioned box has no label";
    }
}

TEST_F(CheckBoxTest, CaptionColumnPushesTheBoxRight) {
    Window();
    UICheckBox* narrow = PlaceAt(new UICheckBox(0, "On", uint32_t{0}, nullptr), 10, 10);
    UICheckBox* wide = PlaceAt(new UICheckBox(120, "On", uint32_t{0}, nullptr), 10, 40);
    float narrowX = 0, wideX = 0;
    // The text area is given relative to the box's frame, so the two x values compare directly
    // wherever the boxes stand.
    narrow->GetTextArea(&narrowX, nullptr, nullptr, nullptr);
    wide->GetTextArea(&wideX, nullptr, nullptr, nullptr);
    EXPECT_GE(wideX, 120) << "the box comes after the caption column";
    EXPECT_LT(narrowX, wideX);
    EXPECT_GT(wide->PrefW(), 120);
}

// The filled check shows the selected button colour when on; the empty one is drawn in the
// label colour; a disabled box is blended towards the window's disabled tint.
TEST_F(CheckBoxTest, IconColoursFollowTheState) {
    UseTheme();
    HeadlessWindow& w = Window(200, 100);
    // Asked of the colour manager after the theme is set, so the expected value follows the theme.
    const uint32_t selected = UIColorManager::Instance()->GetColor(0xc00000);
    auto isSelected = [selected](uint32_t pixel) { return Near(pixel, selected); };
    // The label colour is a light grey; the outline's anti-aliased pixels stay grey.
    auto isGrey = [](uint32_t pixel) {
        const uint32_t r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
        // Equal channels alone would also accept the black background; the lower bound keeps it
        // out.
        return r == g && g == b && r > 0x60;
    };
    // Counts matching pixels in the square at the start of the text area. Its offsets are relative
    // to the element, so the frame's corner is added, and the third value serves as both width and
    // height.
    auto countColour = [&](UIButton* e, auto matches) {
        int count = 0;
        float x = 0, y = 0, side = 0;
        e->GetTextArea(&x, &y, &side, nullptr);
        const PRect f = e->Frame();
        for (float py = f.top + y; py < f.top + y + side; ++py)
            for (float px = f.left + x; px < f.left + x + side; ++px)
                if (matches(Pixel(px, py))) ++count;
        return count;
    };
    UICheckBox* on = PlaceAt(new UICheckBox("On", uint32_t{0}, nullptr, false), 10, 10);
    UICheckBox* off = PlaceAt(new UICheckBox("Off", uint32_t{0}, nullptr, false), 10, 40);
    UICheckBox* radio = PlaceAt(new UICheckBox(
                                    "Radio", [](UIButton*) {}, true),
                                100, 10);
    PlaceAt(new UICheckBox(
                "Radio off", [](UIButton*) {}, true),
            100, 40);
    PlaceAt(new UICheckBox(70, "Caption", uint32_t{0}, nullptr), 10, 70)->SetState(1);
    on->SetState(1);
    radio->SetState(1);
    // Repaints on opaque black, so pixels from an earlier state cannot be counted.
    Redraw(0xff000000);
    EXPECT_GT(countColour(on, isSelected), 4);
    EXPECT_GT(countColour(radio, isSelected), 4);
    EXPECT_EQ(countColour(off, isSelected), 0);
    EXPECT_GT(countColour(off, isGrey), 0) << "the empty box in the label colour";
    // Blending has to move the colour by more than the 8 steps that Near allows in at least one
    // channel, or the count would not fall to zero.
    on->SetEnabled(false);
    Redraw(0xff000000);
    EXPECT_EQ(countColour(on, isSelected), 0) << "disabled, the colour is blended";
    EXPECT_TRUE(SavePicture(*w.Bitmap(), "check-boxes"));
}

}  // namespace
