// The accent controller: the buttons and slider for each kind of value, the radio group of
// the four buttons, and the slider taking over from a selected accent.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/selectors/UIAccentController.h"
#include "ui/controls/sliders/UISliderControl.h"
#include "ui/widgets/UIButton.h"

namespace {

// Clicks an accent controller in a headless window and checks that its value, its four button
// states and its slider agree. Show builds and lays out a controller, Click sends a press and a
// release to one of its parts, and States condenses the buttons into a string that the case tables
// can hold. The callback given in Show appends each reported value to reports_, which belongs to
// the fixture and so spans several controllers in one test. Tests that look at a later report
// alone clear it first.
class AccentController : public WidgetTest {
protected:
    HeadlessWindow& window() { return static_cast<HeadlessWindow&>(*Root()->Window()); }
    UIAccentController* Show(int8_t value) {
        HeadlessWindow& w = Window(420, 60);
        w.ShowWindow();
        w.SetSleepFunction([this, &w](bigtime_t us) {
            // Click drops the button only after the press event returns, so a drag loop running
            // inside that event needs this to end.
            Advance(us);
            w.SetButtons(0);
        });
        ScriptPointer({});  // a slider's drag ends at its first pause
        auto* accent = new UIAccentController(
            value, [this](UIAccentController* c) { reports_.push_back(c->GetValue()); });
        Place(accent, PRect(0, 0, 420, 40));
        EXPECT_TRUE(w.LockWindow());
        // Click reads the children's frames, so the row is laid out before a test can click.
        accent->Relayout(420, 40);
        w.UnlockWindow();
        return accent;
    }
    void Click(UIElement* element, float atX = 0.5f) {
        const PRect f = element->Frame();
        // The 1 taken off keeps atX = 1 on the last pixel: with left 100 and width 41, atX 0.25
        // gives 110 and atX 1 gives 140, not 141.
        const auto x = static_cast<int32_t>(f.left + (f.Width() - 1) * atX);
        const auto y = static_cast<int32_t>(f.top + f.Height() / 2);
        window().SetPointer(PPoint(static_cast<float>(x), static_cast<float>(y)));
        window().SetButtons(1);
        window().HandleMouseButton({x, y, 1, 1, 0});
        window().SetButtons(0);
        window().HandleMouseButton({x, y, -1, 1, 0});
    }
    // Which of weak, medium, strong and "Velocity:" are on, as four characters.
    static std::string States(const UIAccentController* c) {
        std::string out;
        // The order must match ValueCase::states; a nonzero state counts as on.
        for (const UIButton* b :
             {c->WeakButton(), c->MediumButton(), c->StrongButton(), c->VelocityButton()})
            out += b->GetState() != 0 ? '1' : '0';
        return out;
    }

    std::vector<int> reports_;
};

struct ValueCase {
    int8_t value;
    const char* states;  // weak, medium, strong, "Velocity:"
    float shown;
};

// Strong (-1) and an explicit 127 both show 127 on the slider, so only the button states tell them
// apart. The unknown code -5 is still kept as the value.
const ValueCase kValueCases[] = {
    {-3, "1000", 80}, {-2, "0100", 100},  {-1, "0010", 127}, {64, "0001", 64},
    {0, "0001", 0},   {127, "0001", 127}, {-5, "0000", 0},  // no accent code: nothing on
};

TEST_F(AccentController, EachValueSetsTheButtonsAndTheSlider) {
    for (const ValueCase& c : kValueCases) {
        // An int8_t would be streamed as a character, hence the int.
        SCOPED_TRACE(testing::Message() << "constructed with " << int(c.value));
        UIAccentController built(c.value, nullptr);
        EXPECT_EQ(built.GetValue(), c.value);
        EXPECT_EQ(States(&built), c.states);
        EXPECT_EQ(built.Slider()->GetValue(), c.shown);
    }
    // SetValue does the same, and reports nothing.
    int reports = 0;
    // One controller takes the cases in turn, so each also checks that the previous button went
    // off: after -3, setting -2 must give 0100, not 1100.
    UIAccentController changed(64, [&](UIAccentController*) { ++reports; });
    for (const ValueCase& c : kValueCases) {
        SCOPED_TRACE(testing::Message() << "set to " << int(c.value));
        changed.SetValue(c.value);
        EXPECT_EQ(changed.GetValue(), c.value);
        EXPECT_EQ(States(&changed), c.states);
        EXPECT_EQ(changed.Slider()->GetValue(), c.shown);
    }
    EXPECT_EQ(reports, 0);
}

TEST_F(AccentController, BuildsOneRowOfFourRadioButtonsAndTheSlider) {
    UIAccentController c(64, nullptr);
    EXPECT_EQ(c.GroupType(), UI_HORIZONTAL);
    // Stops the test here on a wrong count, since the loops below index the children.
    ASSERT_EQ(c.CountChildren(), 5);
    const UIElement* order[] = {c.WeakButton(), c.MediumButton(), c.StrongButton(),
                                c.VelocityButton(), c.Slider()};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(c.ChildAt(i), order[i]) << i;
    for (int i = 0; i < 4; ++i) EXPECT_NE(c.ChildAt(i)->Flags() & UI_RADIO_BUTTON, 0u) << i;
    EXPECT_EQ(c.Slider()->Flags() & UI_RADIO_BUTTON, 0u);
    EXPECT_STREQ(c.VelocityButton()->GetLabel(), "Velocity:");
    EXPECT_EQ(c.VelocityButton()->GetButtonFlags() & kButtonToggle, kButtonToggle);
    // rfind from position 0 tests for a prefix, leaving the rest of the help text free.
    EXPECT_EQ(std::string(c.MediumButton()->HelpText()).rfind("Medium accent:\n", 0), 0u);
    EXPECT_NE(c.Slider()->HelpText(), nullptr);
    EXPECT_EQ(c.Slider()->Min(), 0);
    EXPECT_EQ(c.Slider()->Max(), 127);
}

TEST_F(AccentController, AnAccentButtonSelectsItsAccentAlone) {
    struct Case {
        const char* what;
        UIButton* (UIAccentController::*button)() const;
        int8_t value;
        const char* states;
        float shown;
    };
    const Case cases[] = {
        {"weak", &UIAccentController::WeakButton, -3, "1000", 80},
        {"medium", &UIAccentController::MediumButton, -2, "0100", 100},
        {"strong", &UIAccentController::StrongButton, -1, "0010", 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports_.clear();
        // Starting from an explicit 64 means that the accent button under test is off before its
        // click.
        UIAccentController* accent = Show(64);
        Click((accent->*c.button)());
        EXPECT_EQ(accent->GetValue(), c.value);
        EXPECT_EQ(States(accent), c.states);
        EXPECT_EQ(accent->Slider()->GetValue(), c.shown);
        EXPECT_EQ(reports_, std::vector<int>{c.value});
    }
}

TEST_F(AccentController, VelocityTakesTheSlidersValue) {
    UIAccentController* accent = Show(-2);
    Click(accent->VelocityButton());
    EXPECT_EQ(States(accent), "0001");
    EXPECT_EQ(accent->GetValue(), 100) << "the medium accent's stand-in, now explicit";
    EXPECT_EQ(reports_, std::vector<int>{100});
}

TEST_F(AccentController, MovingTheSliderSwitchesToVelocity) {
    UIAccentController* accent = Show(-2);
    // A quarter of the way along lies well below 100 on a scale of 0 to 127, so the press has to
    // move the slider.
    Click(accent->Slider(), 0.25f);
    EXPECT_EQ(States(accent), "0001");
    const int shown = static_cast<int>(accent->Slider()->GetDisplayValue());
    EXPECT_NE(shown, 100) << "the press moved the slider";
    EXPECT_EQ(accent->GetValue(), shown);
    ASSERT_FALSE(reports_.empty());
    // Only the last report is compared, which leaves open how many a drag sends.
    EXPECT_EQ(reports_.back(), shown);

    // Already on "Velocity:", the slider keeps it on and reports the new velocity.
    reports_.clear();
    Click(accent->Slider(), 0.75f);
    EXPECT_EQ(States(accent), "0001");
    EXPECT_GT(accent->GetValue(), shown);
    ASSERT_FALSE(reports_.empty());
    EXPECT_EQ(reports_.back(), accent->GetValue());
}

}  // namespace
