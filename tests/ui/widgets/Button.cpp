// The button: sizing by style, the state machine of presses, releases and pointer moves,
// radio groups, the order of its three ways of reporting, bound variables, truncation and
// the looks that depend on state, hover and enabling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "base/messaging/PMessage.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/core/text/PFont.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/widgets/UIButton.h"

namespace {

// These tests drive a button through its own entry points, calling the mouse methods with chosen
// points, buttons and modifiers, and then read back its state, its handler counts, the messages
// waiting in the window and the drawn pixels. Tests that press or draw open a window first and
// place the button in its tree, while the sizing test works on buttons that belong to no window.
// Expected sizes are built from the same font measurements the button depends on, so they follow
// the font instead of fixing pixel counts. Where drawing matters, a redraw has to come between a
// change and the reading of its result.
class ButtonTest : public WidgetTest {
protected:
    // Measures with a null font and the bounds of a whole layout, so an expected width moves with
    // the default font.
    static float TextWidth(const char* text) {
        int32_t w = 0, h = 0;
        PTextLayout layout(text, nullptr, 0xff000000);
        layout.GetBounds(&w, &h);
        return static_cast<float>(w);
    }
    static float LineHeight() { return PFontEngine::Instance()->LineHeight(nullptr, nullptr); }
    // The system font comes with a reference that must be given back, so the height is read before
    // Release and returned as a plain number.
    static float FontHeight() {
        PFont* font = PFontEngine::Instance()->SystemFont();
        int32_t a = 0, d = 0, l = 0;
        const auto h = static_cast<float>(font->GetHeight(&a, &d, &l));
        font->Release();
        return h;
    }
    // The ascent arrives through the first out parameter. It has to be copied out of the font
    // before Release, like the height above.
    static float Ascent() {
        PFont* font = PFontEngine::Instance()->SystemFont();
        int32_t a = 0, d = 0, l = 0;
        font->GetHeight(&a, &d, &l);
        font->Release();
        return static_cast<float>(a);
    }

    // A button in the window, counting its handler calls.
    UIButton* Counted(uint64_t flags, int* count) {
        // The handler keeps the address of the counter, not its value, so the caller's int must
        // stay alive for as long as the button can still report.
        UIButton* b = UIButton::UIButtonWithHandler("Go", [count](UIButton*) { ++*count; });
        b->SetButtonFlags(flags);
        return Place(b, PRect(10, 10, 60, 30));
    }
};

// kInside lies within the frame (10, 10, 60, 30) that Counted gives its buttons; kOutside is past
// both its right and its bottom edge.
const PPoint kInside(20, 20);
const PPoint kOutside(150, 100);

TEST_F(ButtonTest, SizesFollowTheStyle) {
    const float text = TextWidth("Open"), line = LineHeight(), font = FontHeight();
    struct Case {
        const char* what;
        int32_t style;
        float prefW;
    };
    // The extras are added to the measured label. With a label 30 wide and a font 15 high, a check
    // box is floor(22.5) + 30 + 1 = 53 wide, and a standard button is 60.
    const Case cases[] = {
        {"standard text button", kStyleText, text + 30},
        {"check box", kStyleCheckBox, std::floor(1.5f * font) + text + 1},
        {"radio check", kStyleRadioCheck, std::floor(1.5f * font) + text + 1},
        {"menu field", kStyleMenuField, 2 * Ascent() + text + 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIButton b("Open", nullptr, nullptr);
        b.SetStyle(c.style);
        // The size is worked out from the style at the moment of this call, so the style has to be
        // set before it.
        b.ComputeOwnSize();
        EXPECT_FLOAT_EQ(b.PrefW(), c.prefW);
        EXPECT_FLOAT_EQ(b.MinW(), c.prefW) << "the size is fixed to the preferred one";
        EXPECT_FLOAT_EQ(b.PrefH(), line);
    }
    // The first padding value goes to the height and the second to the width. A label 30 wide
    // gives 34 instead of the usual 60, and the height is built on the bounds of the text, not on
    // the line height.
    UIButton padded("Open", nullptr, nullptr);
    padded.SetPadding(2, 4);
    padded.ComputeOwnSize();
    EXPECT_FLOAT_EQ(padded.PrefW(), text + 4);
    int32_t textW = 0, textH = 0;
    PTextLayout("Open", nullptr, 0xff000000).GetBounds(&textW, &textH);
    EXPECT_FLOAT_EQ(padded.PrefH(), static_cast<float>(textH) + 2)
        << "the overrides replace the extras";

    // The caption is a second text beside the label: the menu field keeps its own width and gains
    // the caption's text plus 10.
    UIButton caption("Open", nullptr, nullptr);
    caption.SetStyle(kStyleMenuField);
    caption.SetButtonFlags(kButtonCaption);
    caption.SetSecondText("Mode");
    caption.ComputeOwnSize();
    EXPECT_FLOAT_EQ(caption.PrefW(), 2 * Ascent() + text + 8 + TextWidth("Mode") + 10)
        << "the caption widens it";

    // A flat row has a floor of 32. A label 20 wide would need 30 and gets 32, while one 40 wide
    // gets 50. The maximum stays unbounded, so the row can stretch.
    UIButton row("Row", nullptr, nullptr);
    row.MakeFlatRow("help");
    row.ComputeOwnSize();
    EXPECT_FLOAT_EQ(row.MinW(), std::max(TextWidth("Row") + 10, 32.0f))
        << "a flat row is not pinned to its preferred size";
    EXPECT_FLOAT_EQ(row.MaxW(), UI_UNBOUNDED);
    EXPECT_EQ(row.Style(), kStyleText | kStyleAlignLeft);

    UIButton image("", nullptr, nullptr);
    image.SetStyle(kStyleImage);
    // The frame is the only source of a size here, so it must be set before the size is computed.
    // The label is empty and there is no image to measure.
    image.SetFrame(PRect(0, 0, 7, 9));
    image.ComputeOwnSize();
    EXPECT_FLOAT_EQ(image.PrefW(), 7) << "an image button without an image keeps its frame size";
    EXPECT_FLOAT_EQ(image.PrefH(), 9);
}

TEST_F(ButtonTest, PushButtonReportsOnceOnReleaseInside) {
    Window();
    int count = 0;
    UIButton* b = Counted(kButtonPush, &count);
    // The press alone changes the state to 1 but stays silent, because a push button leaves its
    // report to the release.
    b->MouseDown(kInside, 1, 1, 0);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(b->IsPressed());
    EXPECT_EQ(b->GetState(), 1);
    // Releasing outside takes back the press: the state returns to 0 and the counter does not
    // move. This is how a user backs out of a click.
    b->MouseUp(kOutside);
    EXPECT_EQ(count, 0) << "released outside";
    EXPECT_EQ(b->GetState(), 0);
    b->MouseDown(kInside, 1, 1, 0);
    b->MouseUp(kInside);
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(b->IsPressed());

    // The same click sent through the element's dispatch must add exactly one report, taking the
    // counter from 1 to 2.
    b->DispatchMouseDown(kInside, 1, 1, 0);
    b->DispatchMouseUp(kInside);
    EXPECT_EQ(count, 2) << "the element's dispatch reaches the button";

    // With this flag both halves of the click count, even when the release lands outside: the
    // press makes it 3 and the release 4.
    b->SetButtonFlags(kButtonPush | kButtonReportEveryChange);
    b->MouseDown(kInside, 1, 1, 0);
    b->MouseUp(kOutside);
    EXPECT_EQ(count, 4) << "reporting every change reports press and release";
}

TEST_F(ButtonTest, TogglesCycleAndReportOnPress) {
    struct Case {
        const char* what;
        uint64_t flags;
        int32_t states[4];
    };
    // Each row lists the state after each of four full clicks, starting from 0. Three states run
    // 1, 2, 0 and then 1 again; a radio button that is on stays on when clicked again; keep state
    // never leaves 0 but still reports.
    const Case cases[] = {
        {"two states", kButtonToggle, {1, 0, 1, 0}},
        {"three states", kButtonToggle | kButtonThreeStates, {1, 2, 0, 1}},
        {"keep state", kButtonToggle | kButtonKeepState, {0, 0, 0, 0}},
        {"radio stays on", kButtonToggle | kButtonRadio, {1, 1, 1, 1}},
    };
    Window();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int count = 0;
        UIButton* b = Counted(c.flags, &count);
        for (int i = 0; i < 4; ++i) {
            // A toggle acts on the press. The release that follows must neither change the state
            // nor add a report, which the count of 4 after eight calls confirms.
            b->MouseDown(kInside, 1, 1, 0);
            b->MouseUp(kInside);
            EXPECT_EQ(b->GetState(), c.states[i]);
        }
        EXPECT_EQ(count, 4) << "every press is reported, the releases are not";
    }
}

TEST_F(ButtonTest, IgnoredButtonsAndModifiersLeaveTheStateButReport) {
    struct Case {
        const char* what;
        uint64_t flags;
        int buttons, modifiers;
    };
    // An ignored button or modifier blocks only the change of state, so the handler still runs
    // once. In these rows 2 stands for the right button in the first column of numbers and for
    // Ctrl in the second.
    const Case cases[] = {
        {"right button ignored", kButtonToggle | kButtonIgnoreRight, 2, 0},
        {"ctrl ignored", kButtonToggle | kButtonIgnoreCtrl, 1, 2},
    };
    Window();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int count = 0;
        UIButton* b = Counted(c.flags, &count);
        b->MouseDown(kInside, c.buttons, 1, c.modifiers);
        EXPECT_EQ(b->GetState(), 0);
        EXPECT_EQ(count, 1);
    }
    int count = 0;
    // Inert goes further than the ignore flags: neither the press nor the pointer entering has an
    // effect, and not even a report gets out.
    UIButton* inert = Counted(kButtonInert | kButtonToggle, &count);
    inert->MouseDown(kInside, 1, 1, 0);
    inert->MouseMoved(kInside, UI_TRANSIT_ENTERED, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(inert->GetState(), 0);
}

TEST_F(ButtonTest, RadioPushThatIsOnReportsWithoutChangingState) {
    Window();
    // The plain radio push is tried with a double click, while the one with the report-again flag
    // needs only a single click. The first element names std::pair so that the braces of the
    // second can take its type.
    for (auto [flags, clicks] : {std::pair{kButtonPush | kButtonRadio, 2},
                                 {kButtonPush | kButtonRadio | kButtonRadioReportAgain, 1}}) {
        int count = 0;
        UIButton* b = Counted(flags, &count);
        // The button must already be on before the press, since that is what selects this path. A
        // push button that is off would wait for the release before reporting.
        b->SetState(1);
        b->MouseDown(kInside, 1, clicks, 0);
        EXPECT_EQ(count, 1) << "reported at once";
        EXPECT_FALSE(b->IsPressed()) << "the state is not touched";
    }
}

TEST_F(ButtonTest, RadioPressSwitchesOffItsGroup) {
    Window();
    UIElement* row =
        Place(UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0), PRect(0, 0, 200, 40));
    UIElement* nested = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    UIButton* buttons[4];
    for (int i = 0; i < 4; ++i) {
        buttons[i] = new UIButton("R", nullptr, nullptr);
        buttons[i]->SetButtonFlags(kButtonToggle | kButtonRadio);
        // The group search depends on this element flag, which is separate from the button's own
        // radio flag, so both are set. All four start switched on, which makes any clearing
        // visible.
        buttons[i]->SetFlags(buttons[i]->Flags() | UI_RADIO_BUTTON);
        buttons[i]->SetState(1);
    }
    row->AddChild(buttons[0]);
    row->AddChild(buttons[1]);
    row->AddChild(nested);
    // The third button sits one level below the other two, so it shows how deep the search goes.
    nested->AddChild(buttons[2]);
    UIButton* other = new UIButton("Other", nullptr, nullptr);
    other->SetState(1);
    row->AddChild(other);
    // An element that is not a button but carries the radio flag is left alone.
    row->AddChild(new UIElement(PRect(0, 0, 5, 5), nullptr, UI_RADIO_BUTTON, 1, 5, 1, 5, 0, 0));
    // The fourth button was never added to a parent, so nothing else will delete it. It must also
    // be possible to destroy a radio button that is on and has no group.
    delete buttons[3];

    // The first button is switched off so that the press really turns it on. That press clears its
    // sibling in the row and leaves the nested button on.
    buttons[0]->SetState(0);
    buttons[0]->MouseDown(kInside, 1, 1, 0);
    EXPECT_EQ(buttons[0]->GetState(), 1);
    EXPECT_EQ(buttons[1]->GetState(), 0);
    EXPECT_EQ(buttons[2]->GetState(), 1)
        << "groups below are searched only with the check-first-child flag";
    EXPECT_EQ(other->GetState(), 1) << "buttons without the radio flag stay";

    // The flag is set on the pressed button itself, not on the group it looks into. The search
    // then clears the first button beside it and the third inside the nested group.
    buttons[1]->SetFlags(buttons[1]->Flags() | UI_RADIO_BUTTON_CHECK_FIRST_CHILD);
    buttons[1]->MouseDown(kInside, 1, 1, 0);
    EXPECT_EQ(buttons[0]->GetState(), 0);
    EXPECT_EQ(buttons[1]->GetState(), 1);
    EXPECT_EQ(buttons[2]->GetState(), 0) << "one level down with the check-first-child flag";

    // The last argument of the press, 1, is Shift. With this button flag the press leaves the rest
    // of the group alone, so the second button stays on.
    buttons[0]->SetButtonFlags(kButtonToggle | kButtonRadio | kButtonModifiersKeepRadio);
    buttons[0]->MouseDown(kInside, 1, 1, 1);
    EXPECT_EQ(buttons[1]->GetState(), 1) << "Shift keeps the group";
}

TEST_F(ButtonTest, RadioInParentClearsTheGrandparentsGroupsAndResetsText) {
    Window();
    UIElement* outer =
        Place(UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0), PRect(0, 0, 200, 80));
    UIElement* rowA = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    UIElement* rowB = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    outer->AddChild(rowA);
    outer->AddChild(rowB);
    UIButton* a = new UIButton("A", nullptr, nullptr);
    UIButton* b = new UIButton("B", nullptr, nullptr);
    // The two segments have different parents and meet only in the outer group. Pressing one must
    // therefore look past its own row to switch off the other.
    a->MakeSegment(0, "first", true, false);
    b->MakeSegment(1, "second", false, true);
    // The flags are read back and extended, so whatever the button carries after MakeSegment is
    // kept.
    b->SetButtonFlags(b->GetButtonFlags() | kButtonResetTextWhenCleared);
    // An explicit red is set first so that the later value of 1 can only come from the reset when
    // the button is cleared.
    b->SetTextColors(0xffff0000, 0);
    rowA->AddChild(a);
    rowB->AddChild(b);
    a->MouseDown(kInside, 1, 1, 0);
    EXPECT_EQ(a->GetState(), 1);
    EXPECT_EQ(b->GetState(), 0);
    EXPECT_EQ(b->OffText(), 1u) << "the off text colour returns to the theme";
    EXPECT_STREQ(a->HelpText(), "first");
    // Clearing with no element to start from must simply return. Nothing is compared afterwards;
    // the test only has to get past the call.
    ClearRadioGroup(nullptr, 2, nullptr);
}

// The two callbacks differ only in their answer: false lets the button go on to its message, true
// ends the reporting there.
bool Declines(UIButton*, PPoint*, int32_t, int32_t, int32_t) {
    return false;
}
bool Accepts(UIButton*, PPoint*, int32_t, int32_t, int32_t) {
    return true;
}

TEST_F(ButtonTest, ReportsGoToHandlerThenCallbackThenMessage) {
    const uint32_t what = FourCC("clik");
    struct Case {
        const char* what;
        bool handler;
        UIButtonCallback callback;
        bool posted;
    };
    // The second row shows that a handler ends the chain. A declining callback alone lets the
    // message go, as in the fourth row, but with a handler set nothing is posted.
    const Case cases[] = {
        {"handler only", true, nullptr, false},
        {"handler before a declining callback", true, Declines, false},
        {"accepting callback", false, Accepts, false},
        {"declining callback lets the message go", false, Declines, true},
        {"message alone", false, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessWindow& w = Window();
        PMessage m(what);
        UIButton* b = Place(new UIButton("Go", &m, c.callback), PRect(10, 10, 60, 30));
        int handled = 0;
        if (c.handler) b->SetClickHandler([&handled](UIButton*) { ++handled; });
        b->MouseDown(kInside, 1, 1, 0);
        // The reports are due on this release, so both the handler count and the waiting message
        // are looked at only after it.
        b->MouseUp(kInside);
        EXPECT_EQ(handled, c.handler ? 1 : 0);
        EXPECT_EQ(w.HasMessageWaiting(what), c.posted);
    }
}

TEST_F(ButtonTest, HandlerMayDeleteTheButton) {
    Window();
    PMessage m(FourCC("gone"));
    UIButton* b = Place(new UIButton("Go", &m, nullptr), PRect(10, 10, 60, 30));
    UIElement* root = Root();
    // The handler captures the root, not the button, and takes the button out of the tree while
    // MouseUp is still running. MouseUp may not touch the button once the handler has returned,
    // and from here on the test looks only at the root.
    b->SetClickHandler([root](UIButton* self) { root->RemoveChild(self, false); });
    b->MouseDown(kInside, 1, 1, 0);
    b->MouseUp(kInside);
    EXPECT_EQ(root->CountChildren(), 0);
}

TEST_F(ButtonTest, BoundVariablesMirrorTheState) {
    Window();
    int32_t wide = 0;
    int8_t narrow = 0;
    UIButton* a = Place(new UIButton("A", nullptr, nullptr), PRect(10, 10, 60, 30));
    UIButton* b = Place(new UIButton("B", nullptr, nullptr), PRect(10, 40, 60, 60));
    // The button holds the address of the variable and writes through it, so the variable has to
    // outlive the binding. One button is bound to four bytes and the other to a single byte.
    a->SetButtonFlags(kButtonToggle)->BindStateInt(&wide);
    b->SetButtonFlags(kButtonToggle)->BindStateByte(&narrow);
    a->MouseDown(kInside, 1, 1, 0);
    // This button lies at y 40 to 60 and the point is at y 20, yet the press counts: calling
    // MouseDown directly does not depend on the point being inside the frame.
    b->MouseDown(kInside, 1, 1, 0);
    EXPECT_EQ(wide, 1);
    EXPECT_EQ(narrow, 1);
    // Setting the state from code writes the bound variable too, not only a press by the user.
    a->SetState(0);
    EXPECT_EQ(wide, 0);
    narrow = 1;
    UIButton* c = Place(new UIButton("C", nullptr, nullptr), PRect(10, 70, 60, 90));
    // Here the value flows the other way: the variable is 1 before the binding, and the new button
    // takes that state without being pressed.
    c->BindStateByte(&narrow);
    EXPECT_EQ(c->GetState(), 1) << "binding reads the variable";
}

TEST_F(ButtonTest, PointerMovesDriveHoverAndPushState) {
    HeadlessWindow& w = Window();
    int count = 0;
    UIButton* b = Counted(kButtonPush, &count);
    b->MouseDown(kInside, 1, 1, 0);
    b->MouseMoved(kOutside, UI_TRANSIT_EXITED, nullptr);
    EXPECT_EQ(b->GetState(), 0) << "leaving drops the pressed state";
    EXPECT_FALSE(b->IsHovered());
    // MouseMoved carries no button mask, so the held button has to be set on the window, where the
    // widget can ask for it.
    w.SetButtons(1);
    b->MouseMoved(kInside, UI_TRANSIT_ENTERED, nullptr);
    EXPECT_EQ(b->GetState(), 1) << "coming back with the button held presses again";
    EXPECT_TRUE(b->IsHovered());
    b->MouseMoved(kOutside, UI_TRANSIT_EXITED, nullptr);
    // The button was let go while the pointer was away, so the press is over. Coming back must not
    // revive it, or a release elsewhere could end in a click.
    w.SetButtons(0);
    b->MouseMoved(kInside, UI_TRANSIT_ENTERED, nullptr);
    EXPECT_EQ(b->GetState(), 0) << "coming back released does not";
    EXPECT_FALSE(b->IsPressed());

    // With this flag the state follows the pointer alone: entering gives 1 and leaving gives 0,
    // without a press.
    UIButton* hover = Counted(kButtonPush | kButtonOnWhileHovered, &count);
    hover->MouseMoved(kInside, UI_TRANSIT_ENTERED, nullptr);
    EXPECT_EQ(hover->GetState(), 1);
    hover->MouseMoved(kOutside, UI_TRANSIT_EXITED, nullptr);
    EXPECT_EQ(hover->GetState(), 0);

    // A plain toggle would stay at 1 after the release; the momentary one falls back to 0.
    UIButton* momentary = Counted(kButtonToggle | kButtonMomentary, &count);
    momentary->MouseDown(kInside, 1, 1, 0);
    EXPECT_EQ(momentary->GetState(), 1);
    momentary->MouseUp(kInside);
    EXPECT_EQ(momentary->GetState(), 0);
    // The pointer last entered this button and never left it, so hiding must clear the hover
    // itself; no exit event will do it.
    b->Hide();
    EXPECT_FALSE(b->IsHovered());
}

TEST_F(ButtonTest, LongLabelIsShortenedAndRestored) {
    Window(400, 60);
    UIButton* b = Place(new UIButton("A rather long label for a small button", nullptr, nullptr),
                        PRect(0, 0, 100, 24));
    // The shortened label is read only after a redraw, here and after each later change of mode or
    // frame.
    Redraw();
    const std::string shown = b->ShownLabel();
    EXPECT_TRUE(b->IsTruncated());
    // The check has to stop the test, because for a shorter string size() - 3 would wrap round and
    // substr would throw.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    EXPECT_LE(TextWidth(shown.c_str()), 100);
    b->SetTruncationMode(1);
    Redraw();
    EXPECT_EQ(std::string(b->ShownLabel()).substr(0, 3), "...") << "the other mode keeps the end";
    b->SetFrame(PRect(0, 0, 390, 24));
    Redraw();
    EXPECT_STREQ(b->ShownLabel(), "A rather long label for a small button");
    EXPECT_FALSE(b->IsTruncated());
    // The new label is readable at once, without a redraw, and the call returns true for a changed
    // text.
    EXPECT_TRUE(b->SetLabel("Short", true));
    EXPECT_STREQ(b->GetLabel(), "Short");
}

// Blending at alpha 255 keeps 1/256 of what was below.
bool Near(uint32_t a, uint32_t b) {
    // Compares the three low bytes and leaves out the alpha byte. A difference of 2 still passes,
    // so 0xff and 0xfd are near while 0xff and 0xfc are not.
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xff) -
                     static_cast<int>((b >> shift) & 0xff)) > 2)
            return false;
    return true;
}

TEST_F(ButtonTest, DisabledImageButtonDrawsItsImageAtHalfAlpha) {
    Window(60, 40);
    std::vector<uint32_t> pixels(16 * 16, 0xffffffff);
    // The bitmap is laid over the vector's memory, so the vector must live at least as long as the
    // image.
    PBufferWindow image(PRect(0, 0, 16, 16), 4, pixels.data());
    UIButton* b = Place(new UIButton("", nullptr, nullptr), PRect(0, 0, 16, 16));
    // Without a box, the sampled pixel holds only the image over the black background.
    b->SetStyle(kStyleImage | kStyleNoBox);
    b->SetImages(&image, nullptr, nullptr);
    Redraw(0xff000000);
    EXPECT_TRUE(Near(Pixel(8, 8), 0xffffffff));
    b->SetEnabled(false);
    Redraw(0xff000000);
    // White at half alpha over black gives about 128 in each channel, so one channel is enough to
    // check.
    const uint32_t grey = Pixel(8, 8) & 0xff;
    EXPECT_NEAR(static_cast<int>(grey), 128, 2);
    // The button was given the address of a local image, so it leaves the tree before that image
    // goes out of scope.
    Root()->RemoveChild(b, false);
}

TEST_F(ButtonTest, ValueSelectorLightsTheNamedSpinArrow) {
    UseTheme();
    Window(120, 40);
    UIButton* b = Place(new UIButton("12", nullptr, nullptr), PRect(0, 0, 100, 24));
    b->SetStyle(kStyleValueSelector);
    b->ComputeOwnSize();
    // The frame is set again after the size is computed, so the arrow position below is reckoned
    // from a known box of 100 by 24.
    b->SetFrame(PRect(0, 0, 100, 24));
    const uint32_t lit = UIColorManager::Current()->GetColor(0xc00000);
    float ax = 0, ay = 0, aw = 0, ah = 0;
    b->GetTextArea(&ax, &ay, &aw, &ah);
    // For a box 24 high the base row is floor(12) - 2 = 10. The lower arrow is sampled three rows
    // further down at 13, in the same column.
    const float boxHeight = std::min(ah, 24.0f);
    // The upper triangle's base row, in the middle of the arrow area at the box's right end.
    const float baseRow = std::floor(boxHeight / 2) - 2, upperX = ax + aw - boxHeight + 5 + 6;
    Redraw();
    const uint32_t plain = Pixel(upperX, baseRow);
    EXPECT_FALSE(Near(plain, lit));
    EXPECT_EQ(Pixel(upperX, baseRow + 3), plain) << "both arrows in the fill-derived colour";
    // Naming one half must light that arrow alone, so the lower sample is compared with the colour
    // read before the change.
    b->SetSpinHalf(1);
    Redraw();
    EXPECT_TRUE(Near(Pixel(upperX, baseRow), lit));
    EXPECT_EQ(Pixel(upperX, baseRow + 3), plain);
}

TEST_F(ButtonTest, FlatButtonShowsItsActiveFillOnlyUnderThePointer) {
    HeadlessWindow& w = Window(80, 40);
    UIButton* b = Place(new UIButton("", nullptr, nullptr), PRect(0, 0, 60, 24));
    b->MakeFlat(0xff00ff00, 0, false);
    Redraw(0xff000000);
    EXPECT_EQ(Pixel(30, 12), 0xff000000u) << "no fill away from the pointer";
    // Both steps are needed: the move event marks the button as hovered, and the window's pointer
    // position is what drawing compares with the frame.
    w.SetPointer(PPoint(30, 12));
    b->MouseMoved(PPoint(30, 12), UI_TRANSIT_ENTERED, nullptr);
    Redraw(0xff000000);
    EXPECT_TRUE(Near(Pixel(30, 12), 0xff00ff00));
    // The pointer moves without an exit event, so the hover mark is stale. The fill must still
    // disappear, because the point lies outside the 60 by 24 frame.
    w.SetPointer(PPoint(70, 30));
    Redraw(0xff000000);
    EXPECT_EQ(Pixel(30, 12), 0xff000000u) << "hovered but the pointer is elsewhere";
}

TEST_F(ButtonTest, ClickReportsLikeAPress) {
    HeadlessWindow& w = Window();
    PMessage m(FourCC("btnc"));
    UIButton* b = Place(new UIButton("Go", &m, nullptr), PRect(10, 10, 60, 30));
    // No handler is set yet, so this click ends in the posted message. Once the handler is in
    // place, the same call reaches it exactly once.
    b->Click(1);
    EXPECT_TRUE(w.HasMessageWaiting(FourCC("btnc")));
    int count = 0;
    b->SetClickHandler([&count](UIButton*) { ++count; });
    b->Click(1);
    EXPECT_EQ(count, 1);
}

TEST_F(ButtonTest, DragHoverCallsTheHandlerAfterTheDelay) {
    struct Case {
        const char* what;
        int64_t interval;
        int64_t leaveAfter;  // 0: stays
        int calls;
    };
    // Times are in microseconds and the delay is 500000. In the last row the calls fall due at
    // 500, 600, 700 and 800 ms, and leaving at 850 ms prevents the fifth. In the second row the
    // pointer leaves 100 ms too early for the first.
    const Case cases[] = {
        {"once after half a second", 0, 0, 1},
        {"leaving earlier calls it never", 0, 400000, 0},
        {"repeating every 100 ms until it leaves", 100000, 850000, 4},
    };
    PMessage drag(FourCC("drag"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessWindow& w = Window();
        int calls = 0;
        UIButton* b = Place(new UIButton("Drop", nullptr, nullptr), PRect(10, 10, 60, 30));
        b->SetHoverHandler([&calls](UIButton*) { ++calls; }, 500000, c.interval);
        // A null drag message means an ordinary pointer move. The button is then left again so
        // that the drag arrives as a fresh entry.
        b->MouseMoved(kInside, UI_TRANSIT_ENTERED, nullptr);
        EXPECT_FALSE(b->HoverTimerRunning()) << "only a drag starts it";
        b->MouseMoved(kOutside, UI_TRANSIT_EXITED, nullptr);
        b->MouseMoved(kInside, UI_TRANSIT_ENTERED, &drag);
        for (int64_t t = 0; t < 1200000; t += UIWindowBase::kAnimationPeriod) {
            // The exit is sent before time advances, and only while the timer runs. Since leaving
            // stops the timer, the exit is sent just once.
            if (c.leaveAfter != 0 && t >= c.leaveAfter && b->HoverTimerRunning())
                b->MouseMoved(kOutside, UI_TRANSIT_EXITED, &drag);
            Advance(UIWindowBase::kAnimationPeriod);
            w.RunAnimations();
        }
        EXPECT_EQ(calls, c.calls);
        EXPECT_FALSE(b->HoverTimerRunning());
    }
    HeadlessWindow& w = Window();
    UIButton* b = Place(new UIButton("Drop", nullptr, nullptr), PRect(10, 10, 60, 30));
    b->SetHoverHandler([](UIButton*) {}, 500000, 0);
    b->MouseMoved(kInside, UI_TRANSIT_ENTERED, &drag);
    // The timer is still waiting for its half second when the button goes. If its animation stayed
    // in the window, it would later call into a button that is no longer there.
    Root()->RemoveChild(b, false);
    EXPECT_EQ(w.CountAnimations(), 0u) << "removing the button removes its timer";
}

TEST_F(ButtonTest, Picture) {
    UseTheme();
    HeadlessWindow& w = Window(260, 130);
    Place(new UIButton("Push me", nullptr, nullptr), PRect(10, 10, 110, 34));
    UIButton* on = Place(new UIButton("Selected", nullptr, nullptr), PRect(120, 10, 220, 34));
    on->SetState(1);
    UIButton* check = Place(new UIButton("Check box", nullptr, nullptr), PRect(10, 44, 120, 64));
    check->SetStyle(kStyleCheckBox);
    check->ComputeOwnSize();
    check->SetState(1);
    UIButton* radio = Place(new UIButton("Radio", nullptr, nullptr), PRect(130, 44, 230, 64));
    radio->MakeRadioCheck();
    radio->ComputeOwnSize();
    UIButton* field = Place(new UIButton("Menu field", nullptr, nullptr), PRect(10, 74, 140, 96));
    field->SetStyle(kStyleMenuField);
    field->ComputeOwnSize();
    UIButton* value = Place(new UIButton("42", nullptr, nullptr), PRect(150, 74, 230, 96));
    value->SetStyle(kStyleValueSelector);
    value->ComputeOwnSize();
    // The two segments touch at x = 70, so the picture shows how their neighbouring edges meet.
    UIButton* left = Place(new UIButton("Left", nullptr, nullptr), PRect(10, 104, 70, 126));
    left->MakeSegment(1, nullptr, true, false);
    UIButton* right = Place(new UIButton("Right", nullptr, nullptr), PRect(70, 104, 130, 126));
    right->MakeSegment(0, nullptr, false, true);
    UIButton* off = Place(new UIButton("Disabled", nullptr, nullptr), PRect(140, 104, 240, 126));
    off->SetEnabled(false);
    // Computes the sizes once more for the whole row of widgets, since some got their style, state
    // or enabling after their last computation and others had none yet.
    for (UIElement* e : Root()->Children()) e->ComputeOwnSize();
    Redraw(0xff1e1e1e);
    // The looks are left to a person to judge; the test itself fails only when the picture cannot
    // be saved.
    EXPECT_TRUE(SavePicture(*w.Bitmap(), "buttons"));
}

}  // namespace
