// The universal controller for byte values: which element the width shows, the label above
// or beside it, the value's homes, and what buttons, the menu field and the check box do to
// the value for each kind of value.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/attributes/DataItem.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "tests/ui/controls/selectors/ControllerTestKit.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/fields/UIButtonGroup.h"
#include "ui/widgets/fields/UICheckBox.h"
#include "ui/widgets/fields/UIMenuField.h"

namespace {

using ByteController = UIUniversalControllerT<signed char>;

// The values 1, 2 and 4 are distinct bits, so one set of choices serves both kChoiceOneOf and
// kChoiceBits, where 5 means Low and High. With the default flags 6 both a button group and a menu
// field are built. The caller gets a bare pointer and either owns it or hands it to a window.
ByteController* ThreeChoices(uint32_t flags = 6, int32_t kind = kChoiceOneOf) {
    auto* c = new ByteController(kind, flags);
    c->AddItem("Low", 1)->AddItem("Middle", 2)->AddItem("High", 4);
    return c;
}

class UniversalController : public ControllerTest {};

TEST_F(UniversalController, TheWidthChoosesButtonsAMenuFieldOrNothing) {
    // No window is involved: the controller is measured and laid out by hand, so the test owns it.
    // ComputeLimits has to come first, since the elements are asked for right after it.
    std::unique_ptr<ByteController> c(ThreeChoices());
    c->SetLabel("Mode");
    c->ComputeLimits();
    ASSERT_NE(c->ButtonGroup(), nullptr);
    ASSERT_NE(c->MenuField(), nullptr);
    EXPECT_EQ(c->CheckBox(), nullptr) << "three choices make no check box";
    EXPECT_EQ(c->MenuField()->MinW(), 40);
    EXPECT_EQ(c->MinW(), 40);
    // Widths beside the label, which stays beside down to 10 pixels.
    const float label = c->LabelElement()->PrefW();
    const float buttons = c->ButtonGroup()->PrefW();
    // Keeps the steps apart: buttons - 1 must lie above 40, the menu field's minimum, or the step
    // expecting the menu field would fail for lack of room.
    ASSERT_GT(buttons, 41);
    struct Step {
        float room;
        ByteController::Mode mode;
        bool buttonsShown, menuShown;
    };
    // The order matters, because a width where nothing fits leaves up what the step before showed.
    // 30 is therefore tried twice, once after the menu field and once after the buttons, with the
    // mode kNone both times.
    const Step steps[] = {
        {buttons + 50, ByteController::kButtons, true, false},
        {buttons, ByteController::kButtons, true, false},  // exactly as wide fits
        {buttons - 1, ByteController::kMenuField, false, true},
        {40, ByteController::kMenuField, false, true},
        {30, ByteController::kNone, false, true},  // nothing fits: the last one stays
        {buttons + 1, ByteController::kButtons, true, false},
        {30, ByteController::kNone, true, false},
        {buttons - 1, ByteController::kMenuField, false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "room " << s.room);
        c->Relayout(label + s.room, 30);
        ASSERT_EQ(c->GroupType(), UI_HORIZONTAL);
        EXPECT_EQ(c->ElementMode(), s.mode);
        EXPECT_EQ(Shown(c->ButtonGroup()), s.buttonsShown);
        EXPECT_EQ(Shown(c->MenuField()), s.menuShown);
    }
    // At the controller's own minimum width there is a control to use.
    std::unique_ptr<ByteController> bare(ThreeChoices());
    bare->ComputeLimits();
    bare->Relayout(bare->MinW(), 30);
    EXPECT_EQ(bare->ElementMode(), ByteController::kMenuField);
}

TEST_F(UniversalController, ANarrowRowPutsTheLabelAbove) {
    std::unique_ptr<ByteController> c(ThreeChoices());
    c->SetLabel("Oversampling quality");
    c->ComputeLimits();
    ASSERT_NE(c->LabelElement(), nullptr);
    const float label = c->LabelElement()->PrefW();
    c->Relayout(600, 60);
    EXPECT_EQ(c->GroupType(), UI_HORIZONTAL);
    // Five pixels of room are under the 10 at which the label stays beside, so the group turns
    // vertical; the next, wider layout must turn it back.
    c->Relayout(label + 5, 60);
    EXPECT_EQ(c->GroupType(), UI_VERTICAL);
    c->Relayout(label + 300, 60);
    EXPECT_EQ(c->GroupType(), UI_HORIZONTAL);
    EXPECT_EQ(c->ElementMode(), ByteController::kButtons);
    // Under its label the control has the whole width: at 40 pixels the menu field, which
    // would not fit beside the label, instead of the clipped buttons.
    ASSERT_GT(label, 40);
    // The second layout at the same width must keep what the first chose, although the group may
    // have only just turned vertical in it.
    c->Relayout(40, 60);
    c->Relayout(40, 60);
    EXPECT_EQ(c->GroupType(), UI_VERTICAL);
    EXPECT_EQ(c->ElementMode(), ByteController::kMenuField);
    EXPECT_TRUE(Shown(c->MenuField()));
    EXPECT_FALSE(Shown(c->ButtonGroup()));
}

// A label lined up in a column keeps the column's width while the narrowest element fits
// beside it; in a row too narrow for that it takes only its text's width, the menu field
// beside it, and takes the column again when the room comes back.
TEST_F(UniversalController, ALinedUpLabelGivesWayToItsTextBeforeTheControlGoes) {
    constexpr float kColumn = 150;
    std::unique_ptr<ByteController> c(ThreeChoices());
    c->SetLabel("Mode");
    c->SetLabelWidth(kColumn);
    c->ComputeLimits();
    ASSERT_NE(c->LabelElement(), nullptr);
    const float menu = c->MenuField()->MinW();
    // The switch lies at column plus menu field: with a 40-pixel menu field the label keeps its
    // 150 at 190 and drops to its text's width at 189. The last step widens the row again to see
    // the column return.
    const struct {
        float width;
        bool column;
        ByteController::Mode mode;
    } steps[] = {
        {kColumn + 400, true, ByteController::kButtons},
        {kColumn + menu, true, ByteController::kMenuField},
        {kColumn + menu - 1, false, ByteController::kMenuField},
        {100, false, ByteController::kMenuField},
        {kColumn + 400, true, ByteController::kButtons},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.width);
        c->Relayout(s.width, 30);
        c->Relayout(s.width, 30);
        EXPECT_EQ(c->GroupType(), UI_HORIZONTAL) << "the label stays beside";
        const float label = c->LabelElement()->Frame().Width();
        if (s.column) {
            EXPECT_EQ(label, kColumn);
        } else {
            // The bound also leaves room for the control: with a 40-pixel menu field the label
            // stays under 60, so even a row of 100 has more than 40 left.
            EXPECT_LT(label, menu + 20) << "its text's width";
        }
        EXPECT_EQ(c->ElementMode(), s.mode);
        UIElement* shown = s.mode == ByteController::kButtons
                               ? static_cast<UIElement*>(c->ButtonGroup())
                               : c->MenuField();
        EXPECT_TRUE(Shown(shown));
        EXPECT_LE(shown->Frame().right, c->Frame().right) << "inside the row";
    }
}

// The non-template controller keeps its row: with under 10 pixels beside its label it hides
// the label (out of the layout, the control has the whole width) and shows it again when
// there is room; a typed instance puts the label above instead (above).
TEST_F(UniversalController, TheBaseControllerHidesItsLabelInANarrowRow) {
    std::unique_ptr<UIUniversalController> c(new UIUniversalController(kChoiceOneOf, 6));
    c->AddItem("Low", 1);
    c->AddItem("Middle", 2);
    c->AddItem("High", 4);
    c->SetLabel("Oversampling quality");
    c->ComputeLimits();
    UIString* label = c->LabelElement();
    ASSERT_NE(label, nullptr);
    const float width = label->PrefW();
    struct Step {
        float room;  // beside the label
        bool labelShown;
    };
    // 9 and 10 sit on either side of the limit. 10 comes after two hidden steps, so it also shows
    // that the label returns from hiding, and -20 makes the row narrower than the label's own
    // text.
    for (const Step& s : {Step{300, true}, Step{5, false}, Step{9, false}, Step{10, true},
                          Step{-20, false}, Step{300, true}}) {
        SCOPED_TRACE(s.room);
        c->Relayout(width + s.room, 60);
        c->Relayout(width + s.room, 60);
        EXPECT_EQ(c->GroupType(), UI_HORIZONTAL) << "never above";
        EXPECT_EQ(!label->IsHiddenWithin(c.get()), s.labelShown);
    }
    // Without its label the menu field has the whole row.
    c->Relayout(40, 60);
    c->Relayout(40, 60);
    EXPECT_TRUE(label->IsHiddenWithin(c.get()));
    EXPECT_EQ(c->ElementMode(), UIUniversalController::kMenuField);
}

TEST_F(UniversalController, FlagsDecideWhatIsBuilt) {
    struct Case {
        const char* what;
        uint32_t flags;
        int choices;
        bool buttons, menu, checkBox;
        ByteController::Mode first;
    };
    // The check box depends on the number of choices as well as on the flags: flag 1 builds it for
    // two choices, and for three builds nothing at all, which leaves the mode at kNone.
    const Case cases[] = {
        {"buttons and menu", 6, 3, true, true, false, ByteController::kButtons},
        {"menu only", 2, 3, false, true, false, ByteController::kMenuField},
        {"wrapping buttons", 0x10, 3, true, false, false, ByteController::kButtons},
        {"a check box needs one or two choices", 1, 3, false, false, false, ByteController::kNone},
        {"check box", 1, 2, false, false, true, ByteController::kCheckBox},
        {"check box of one choice", 0x20, 1, false, false, true, ByteController::kCheckBox},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::unique_ptr<ByteController> c(new ByteController(kChoiceOneOf, k.flags));
        for (int i = 0; i < k.choices; ++i)
            c->AddItem(i == 0 ? "No" : "Yes", static_cast<signed char>(i));
        c->ComputeLimits();
        EXPECT_EQ(c->ButtonGroup() != nullptr, k.buttons);
        EXPECT_EQ(c->MenuField() != nullptr, k.menu);
        EXPECT_EQ(c->CheckBox() != nullptr, k.checkBox);
        // No Relayout has run yet: the mode is already set once the limits are computed, and with
        // both elements built it starts with the buttons.
        EXPECT_EQ(c->ElementMode(), k.first);
    }
}

TEST_F(UniversalController, MenuLabelsHideSeparateAndDisable) {
    auto* c = new ByteController(kChoiceOneOf, kChoiceMenuField);
    // Signs at the front of a label steer the menu: "#" leaves the choice out, "--" makes a
    // separator, and a single "-" disables the item and is cut from its label.
    c->AddItem("#hidden", 0)->AddItem("--", 1)->AddItem("-Off", 2)->AddItem("On", 3);
    Show(c);
    UIPopUp* menu = c->MenuField()->GetMenu();
    ASSERT_EQ(menu->CountItems(), 3);
    EXPECT_TRUE(menu->ItemAt(0)->IsSeparator());
    EXPECT_STREQ(menu->ItemAt(1)->Label(), "Off");
    EXPECT_FALSE(menu->ItemAt(1)->IsEnabled());
    EXPECT_STREQ(menu->ItemAt(2)->Label(), "On");
    EXPECT_TRUE(menu->ItemAt(2)->IsEnabled());
    // Menu positions count only what is in the menu. The hidden choice shifts the rest up by one,
    // so item 2 is "On", the choice with value 3.
    ChooseInMenu(c, 2);
    EXPECT_EQ(c->GetValue(), 3);
    EXPECT_TRUE(menu->ItemAt(2)->IsMarked());
    EXPECT_STREQ(c->MenuField()->GetCaption(), "On");
}

TEST_F(UniversalController, BitsAreSetAndClearedByButtonsAndToggledByTheMenu) {
    auto* c = Show(ThreeChoices(6, kChoiceBits), 600);
    signed char bits = 1;
    // Bound only after the controller is shown, yet button 0 must show the 1 without a call to
    // UpdateElements.
    c->BindValue(&bits);
    std::vector<ui_action> actions;
    c->SetActionHandler([&](ByteController*, ui_action a) { actions.push_back(a); });
    ASSERT_EQ(c->ElementMode(), ByteController::kButtons);
    EXPECT_EQ(ButtonAt(c, 0)->GetState(), 1);
    Click(ButtonAt(c, 1));
    EXPECT_EQ(bits, 3);
    EXPECT_EQ(ButtonAt(c, 1)->GetState(), 1);
    Click(ButtonAt(c, 1));
    EXPECT_EQ(bits, 1) << "off again clears the bit only";
    // Switched on once more, so the menu field takes over with 3. Choosing High then gives 3 | 4 =
    // 7, and choosing it again 7 & ~4 = 3.
    Click(ButtonAt(c, 1));
    LayOut(c, 60);
    ASSERT_EQ(c->ElementMode(), ByteController::kMenuField);
    ChooseInMenu(c, 2);
    EXPECT_EQ(bits, 7);
    ChooseInMenu(c, 2);
    EXPECT_EQ(bits, 3);
    EXPECT_EQ(actions, (std::vector<ui_action>{0, 0, 0, 0, 0}));
    EXPECT_TRUE(c->MenuField()->GetMenu()->ItemAt(1)->IsMarked());
    EXPECT_FALSE(c->MenuField()->GetMenu()->ItemAt(2)->IsMarked());
}

TEST_F(UniversalController, ABitsMenuFieldNamesTheBitsThatAreOn) {
    auto* c = Show(ThreeChoices(6, kChoiceBits), 600);
    LayOut(c, 60);
    ASSERT_EQ(c->ElementMode(), ByteController::kMenuField);
    // 5 is 4 + 1, so the caption skips Middle and joins the other two in the order they were
    // added. With no bit on, the field reads "Select".
    const struct {
        signed char value;
        const char* caption;
    } cases[] = {{0, "Select"}, {1, "Low"}, {5, "Low, High"}, {7, "Low, Middle, High"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.value));
        c->SetValue(k.value);
        EXPECT_STREQ(c->MenuField()->GetCaption(), k.caption);
    }
    // The loop left 7. Choosing Middle takes away the 2 and leaves 5; choosing Low then leaves 4.
    ChooseInMenu(c, 1);
    EXPECT_EQ(c->GetValue(), 7 & ~2);
    EXPECT_STREQ(c->MenuField()->GetCaption(), "Low, High") << "a choice renames it";
    ChooseInMenu(c, 0);
    EXPECT_STREQ(c->MenuField()->GetCaption(), "High");
}

TEST_F(UniversalController, NoAndYesMakeACheckBoxCarryingTheLabel) {
    auto* c = new ByteController(kChoiceOneOf, 0x21);
    c->AddItem("No", 0)->AddItem("Yes", 1)->SetLabel("Smooth");
    signed char option = 0;
    c->BindValue(&option);
    int actions = 0;
    c->SetActionHandler([&](ByteController*, ui_action a) {
        EXPECT_EQ(a, 0);
        ++actions;
    });
    Show(c);
    ASSERT_NE(c->CheckBox(), nullptr);
    EXPECT_EQ(c->LabelElement(), nullptr) << "the check box carries the label";
    EXPECT_STREQ(c->CheckBox()->GetLabel(), "Smooth");
    EXPECT_EQ(c->CheckBox()->GetState(), 0);
    Click(c->CheckBox());
    EXPECT_EQ(option, 1);
    EXPECT_EQ(c->GetValue(), 1);
    EXPECT_EQ(actions, 1);
    Click(c->CheckBox());
    EXPECT_EQ(option, 0);
    c->SetValue(1);
    EXPECT_EQ(c->CheckBox()->GetState(), 1) << "a set value shows";
    EXPECT_EQ(actions, 2) << "and runs no handler";
}

TEST_F(UniversalController, OneChoiceTogglesBetweenItsValueAndZero) {
    auto* c = new ByteController(kChoiceOneOf, kChoiceButtons);
    c->AddItem("Mute", 5);
    Show(c);
    // With a single choice no other button could switch it off, so a second click does, and the
    // value goes from 5 back to 0.
    Click(ButtonAt(c, 0));
    EXPECT_EQ(c->GetValue(), 5);
    Click(ButtonAt(c, 0));
    EXPECT_EQ(c->GetValue(), 0);
}

TEST_F(UniversalController, SwitchesKeepTheirOwnFlags) {
    auto* c = Show(ThreeChoices(6, kChoiceSwitches), 600);
    int actions = 0;
    c->SetActionHandler([&](ByteController*, ui_action) { ++actions; });
    // A switch is stored in its choice's own flag. The controller's value stays 0 and the handler
    // is not run, by button or by menu.
    Click(ButtonAt(c, 2));
    EXPECT_EQ(c->Choices().ItemAt(2)->flag, 1);
    EXPECT_EQ(c->GetValue(), 0);
    LayOut(c, 60);
    EXPECT_STREQ(c->MenuField()->GetCaption(), "Select");
    ChooseInMenu(c, 0);
    EXPECT_EQ(c->Choices().ItemAt(0)->flag, 1) << "the item's mark toggled";
    ChooseInMenu(c, 0);
    EXPECT_EQ(c->Choices().ItemAt(0)->flag, 0);
    EXPECT_EQ(actions, 0);
}

TEST_F(UniversalController, TheValueIsReadFromTheFirstHomeAndWrittenToAll) {
    struct Case {
        const char* what;
        bool item, observed, variable;
        signed char expected;
    };
    // The homes hold 10 (item), 20 (observed item), 30 (variable); the own store 40.
    const Case cases[] = {
        {"every home", true, true, true, 10},
        {"observed item and variable", false, true, true, 20},
        {"variable", false, false, true, 30},
        {"own store", false, false, false, 40},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        int8_t itemByte = 10;
        DataItem item{&itemByte};
        DataItem observed{int32_t(20)};
        signed char variable = 30;
        // Declared after its homes, so it is destroyed before them and lets go of them while they
        // still exist.
        ByteController c(kChoiceOneOf, 6);
        c.AddItem("A", 5);
        // Set before anything is bound, so 40 reaches only the controller's own store and the
        // homes keep 10, 20 and 30.
        c.SetValue(40);
        if (k.variable) c.BindValue(&variable);
        if (k.observed) c.ObserveValueItem(&observed);
        if (k.item) c.BindValueItem(&item);
        EXPECT_EQ(c.GetValue(), k.expected);
        // The choice goes to each bound home, converted where needed: the observed item was made
        // from an int32. A home that is not bound keeps its starting number.
        c.ChooseValue(5);
        EXPECT_EQ(c.GetValue(), 5);
        EXPECT_EQ(item.AsInt8(), k.item ? 5 : 10);
        EXPECT_EQ(observed.AsInt32(), k.observed ? 5 : 20);
        EXPECT_EQ(variable, k.variable ? 5 : 30);
    }
}

TEST_F(UniversalController, EnablingReachesElementsBuiltLaterAndTheOnesNotShown) {
    auto* c = ThreeChoices();
    // Disabled before the elements are built: they must take the state over later, the menu field
    // too, although at 600 pixels only the buttons are shown.
    c->SetEnabled(false);
    Show(c, 600);
    EXPECT_FALSE(c->ButtonGroup()->IsEnabled());
    EXPECT_FALSE(c->MenuField()->IsEnabled());
    ASSERT_TRUE(window().LockWindow());
    c->SetEnabled(true);
    window().UnlockWindow();
    // The narrow layout brings up the menu field, which was hidden while SetEnabled ran; it must
    // have been reached all the same.
    LayOut(c, 60);
    EXPECT_TRUE(c->MenuField()->IsEnabled());
    EXPECT_TRUE(c->IsEnabled());
}

TEST_F(UniversalController, ACaptionWaitsForTheMenuField) {
    auto* c = new ByteController(kChoiceBits, kChoiceMenuField);
    c->AddItem("Left", 1)->AddItem("Right", 2);
    // There is no menu field yet, so the controller keeps the caption until one is built.
    c->SetCaption(PString("Channels"));
    Show(c);
    EXPECT_STREQ(c->MenuField()->GetCaption(), "Channels");
    // A different text is put straight into the field. If the controller still kept "Channels",
    // UpdateElements would bring it back; with the value 0 it writes "Select" instead.
    c->MenuField()->SetCaption("Both");
    c->UpdateElements();
    EXPECT_STREQ(c->MenuField()->GetCaption(), "Select")
        << "shown once, then forgotten: the marks name the field";
}

TEST_F(UniversalController, AHandlerMayDeleteTheController) {
    auto* c = Show(ThreeChoices(), 600);
    // The controller dies inside its own handler, in the middle of the click. Whatever runs after
    // the handler must not use the controller or its elements, and the test too asks only the root
    // from here on.
    c->SetActionHandler([this](ByteController* self, ui_action) {
        Root()->RemoveChild(self, true);  // deletes it
    });
    Click(ButtonAt(c, 2));
    EXPECT_EQ(Root()->CountChildren(), 0);
}

// Others change the observed item on their own thread; the controller shows it once the
// window's looper has run, with the window locked.
TEST(UniversalControllerObserving, OutsideChangesShowOnTheWindowsThread) {
    // This test runs outside the fixture with a window of its own, whose looper runs while the
    // test goes on; the font engine is therefore acquired and released here.
    PFontEngine::AcquireInstance();
    PFontEngine::Instance()->LoadBuiltInFaces();
    auto* window = new HeadlessWindow(400, 60);
    window->SetAnimationThreadEnabled(false);
    window->SetRoot(UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0));
    window->Run();
    DataItem observed{int32_t(1)};
    auto* c = ThreeChoices();
    c->ObserveValueItem(&observed);
    ASSERT_TRUE(window->LockWindow());
    window->Root()->AddChild(c);
    c->ComputeLimits();
    c->Relayout(400, 40);
    window->UnlockWindow();
    ASSERT_EQ(c->ElementMode(), ByteController::kButtons);
    auto* middle = static_cast<UIButton*>(c->ButtonGroup()->ChildAt(1));
    EXPECT_EQ(middle->GetState(), 0);
    std::thread([&] { observed.SetInt32(2); }).join();
    std::promise<void> reached;
    // Posted after the change, the lambda runs after the update the change queued, so waiting for
    // it makes sure the button is up to date. The wait also keeps the promise alive until it is
    // set.
    window->PostLambda([&] { reached.set_value(); });
    reached.get_future().wait();
    ASSERT_TRUE(window->LockWindow());
    EXPECT_EQ(middle->GetState(), 1);
    EXPECT_EQ(c->GetValue(), 2);
    // The controller lets the item go before the item does.
    window->Root()->RemoveChild(c, false);
    window->UnlockWindow();
    window->Quit();
    PFontEngine::ReleaseInstance();
}

}  // namespace

namespace {

// One controller laid out at three widths, and the check-box form, drawn: each shows
// something within its frame.
TEST_F(UniversalController, DrawnAtThreeWidths) {
    UseTheme();
    HeadlessWindow& w = Window(420, 200);
    const float widths[] = {400, 120, 30};
    std::vector<ByteController*> rows;
    for (int i = 0; i < 3; ++i) {
        ByteController* c = ThreeChoices();
        c->SetLabel("Mode");
        c->SetValue(2);
        // Rows are 30 high and start 40 apart, at 10, 50 and 90, with the check box at 130. The
        // gaps of 10 keep one controller's drawing from being counted in another's frame.
        Place(c, PRect(10, 10 + 40.0f * i, 10 + widths[i], 40 + 40.0f * i));
        c->ComputeLimits();
        c->Relayout(widths[i], 30);
        rows.push_back(c);
    }
    auto* check = new ByteController(kChoiceOneOf, 0x21);
    check->AddItem("No", 0)->AddItem("Yes", 1)->SetLabel("Smooth")->SetValue(1);
    Place(check, PRect(10, 130, 200, 160));
    check->ComputeLimits();
    check->Relayout(190, 30);
    // The ground is opaque black, and the scan below takes a pixel of another value as proof of
    // drawing.
    Redraw(0xff000000);
    SavePicture(*w.Bitmap(), "byte-controllers");
    EXPECT_EQ(rows[0]->ElementMode(), ByteController::kButtons);
    EXPECT_EQ(rows[1]->ElementMode(), ByteController::kMenuField);
    EXPECT_EQ(rows[2]->GroupType(), UI_VERTICAL);
    auto drawn = [&](PRect r) {
        for (float y = r.top; y < r.bottom; ++y)
            for (float x = r.left; x < r.right; ++x)
                if (Pixel(x, y) != 0xff000000u) return true;
        return false;
    };
    for (ByteController* c : rows) EXPECT_TRUE(drawn(c->Frame()));
    EXPECT_TRUE(drawn(check->Frame()));
}

}  // namespace
