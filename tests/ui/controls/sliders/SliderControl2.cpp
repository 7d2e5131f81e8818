// The second slider: snapping within the range, presses and the wheel with a step,
// vertical sliders, Shift drags through the window's mouse tracking, typed values kept
// unsnapped, the text function, the dotted-note end label and the range mode's reports.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/sliders/UISliderControl2.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/input/UIKeyCodes.h"
#include "ui/core/input/UITextServices.h"

namespace {

// The two colours differ widely in green, 0xc0 against 0x20, far more than the tolerance of
// Near(), so a pixel cannot pass for both.
constexpr uint32_t kFill = 0xff00c000, kTrack = 0xff202020;

// Unlike the first slider's fixture, Press() here goes through the window's mouse handling, so hit
// testing and mouse tracking take part. Points are window coordinates, with the slider's corner at
// (20, 20).
class SliderControl2 : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        UITextServices::Install(&services_);
        InstallIconsInTextLayouts();
    }
    // The services are a member of the fixture, so they are uninstalled before it goes away. SetUp
    // runs the base first, and this undoes the steps in reverse order.
    void TearDown() override {
        UITextServices::Install(nullptr);
        WidgetTest::TearDown();
    }
    HeadlessWindow& window() { return static_cast<HeadlessWindow&>(*Root()->Window()); }
    // A slider at (20, 20) with the given frame size; its reports are recorded.
    UISliderControl2* Show(float min, float max, uint32_t flags = 0, float width = 200,
                           float height = 0, const char* minLabel = nullptr) {
        HeadlessWindow& w = Window(260, 160);
        w.ShowWindow();
        // Each pause of the mouse tracking takes the next pointer position; then the button
        // is let go.
        w.SetSleepFunction([this, &w](bigtime_t us) {
            // Runs in place of the tracking's sleep. With moves left it supplies one position per
            // pause; with none it releases the button, which ends the tracking.
            Advance(us);
            if (moves_.empty()) {
                w.SetButtons(0);
                return;
            }
            w.SetPointer(moves_.front());
            moves_.pop_front();
        });
        ScriptPointer({});
        auto* slider = new UISliderControl2("Level", "%.1f", min, max, minLabel, nullptr, flags);
        slider->SetColors(kFill, kTrack);
        // Set silently and before the handler is installed, so showing a slider adds nothing to
        // codes_. Show() does not clear codes_, so a test that checks a later sequence clears it
        // first.
        slider->SetValue(min, 3);
        slider->SetActionHandler(
            [this](UISliderControl*, ui_action action) { codes_.push_back(action); });
        // A height of 0 stands for the slider's own thickness.
        Place(slider, PRect(20, 20, 20 + width, 20 + (height > 0 ? height : slider->Thickness())));
        return slider;
    }
    void Press(PPoint p, int buttons = 1, int clicks = 1, int modifiers = 0,
               std::deque<PPoint> moves = {}) {
        // Moves, pointer and buttons are set before the event goes in, because the tracking runs
        // inside HandleMouseButton and polls them. The second event, with a click count of -1, is
        // the release. It also closes a press that started no tracking, such as a double click.
        moves_ = std::move(moves);
        window().SetPointer(p);
        window().SetButtons(buttons);
        const auto x = static_cast<int32_t>(p.x), y = static_cast<int32_t>(p.y);
        window().HandleMouseButton({x, y, clicks, buttons, modifiers});
        window().SetButtons(0);
        window().HandleMouseButton({x, y, -1, buttons, 0});
    }

    // Blending rounds: each channel within two steps.
    static bool Near(uint32_t a, uint32_t b) {
        // Compares the three colour channels and leaves out the top byte, alpha.
        for (int shift : {0, 8, 16}) {
            const int da = static_cast<int>((a >> shift) & 0xff);
            const int db = static_cast<int>((b >> shift) & 0xff);
            if (da - db > 2 || db - da > 2) return false;
        }
        return true;
    }

    UIMemoryTextServices services_;
    std::deque<PPoint> moves_;
    std::vector<int32_t> codes_;
};

// Steps are counted from min and rounded to the nearest, but never beyond the last whole step in
// the range. On -5..5 with step 2.5, the value 4 is 9 / 2.5 = 3.6 steps, rounded to 4, which gives
// 5. On 10..0 with step 4, the value 0 is 2.5 steps, held at 2, which gives 2.
TEST_F(SliderControl2, SnapsToTheNearestStepWithinTheRange) {
    struct Case {
        float min, max, step, value, expected;
    };
    const Case cases[] = {
        {0, 10, 4, 10, 8},  // n rounded to 3 would give 12, past the maximum
        {0, 10, 4, 9.9f, 8},    {0, 10, 4, 6.1f, 8},       {0, 10, 4, 5.9f, 4},
        {0, 10, 4, -3, 0},      {0, 10, 0.5f, 3.7f, 3.5f}, {0, 10, 0.5f, 10, 10},
        {-5, 5, 2.5f, 4, 5},    {10, 0, 4, 0, 2},  // reversed bounds step down from 10
        {0, 10, 0, 3.7f, 3.7f},                    // no step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.min << ".." << c.max << " step " << c.step << ": " << c.value);
        UISliderControl2 slider("Level", "%.1f", c.min, c.max, nullptr, nullptr, 0);
        slider.valueStep = c.step;
        EXPECT_FLOAT_EQ(slider.Snapped(c.value), c.expected);
    }
    // A press at the right end of 0..10 in steps of 4.
    UISliderControl2* slider = Show(0, 10);
    slider->valueStep = 4;
    Press(PPoint(219, 25));
    EXPECT_EQ(slider->GetValue(), 8);
    EXPECT_FLOAT_EQ(slider->GetPosition(), 0.8f);
    // Setting the position snaps too: 1 would be the value 10, which no step reaches.
    slider->SetPosition(1);
    EXPECT_EQ(slider->GetValue(), 8);
}

TEST_F(SliderControl2, APressAndTheWheelMoveBySteps) {
    UISliderControl2* slider = Show(0, 10);
    slider->valueStep = 0.5f;
    // The press is at 0.37 of the length, value 3.7, which snaps to 3.5. The knob follows the
    // snapped value to 0.35 and does not stay under the pointer.
    Press(PPoint(20 + 200 * 0.37f, 25));
    EXPECT_FLOAT_EQ(slider->GetValue(), 3.5f);
    EXPECT_FLOAT_EQ(slider->GetPosition(), 0.35f);
    EXPECT_EQ(codes_, (std::vector<int32_t>{1, 2}));
    codes_.clear();
    // With a step set, a wheel event moves by one step in the direction of its sign, whatever its
    // size: -3 takes 4 to 3.5 and not to 2.5.
    const std::pair<float, float> notches[] = {{1, 4}, {1, 4.5f}, {-1, 4}, {-3, 3.5f}};
    for (const auto& [amount, expected] : notches) {
        window().MouseWheelAt(100, 25, 0, amount);
        EXPECT_FLOAT_EQ(slider->GetValue(), expected) << amount;
    }
    EXPECT_EQ(codes_, (std::vector<int32_t>{0, 0, 0, 0})) << "the wheel reports no end";

    // Without a step the wheel moves the knob by 1/300 of the length a notch.
    slider->valueStep = 0;
    slider->SetValue(5, 1);
    window().MouseWheelAt(100, 25, 0, 3);
    EXPECT_NEAR(slider->GetPosition(), 0.51f, 1e-5);
}

// A plain press at x = 60 would give about 20, so the three results can come only from the
// presets.
TEST_F(SliderControl2, PresetsFromCtrlAndTheRightButton) {
    struct Case {
        const char* what;
        int buttons, modifiers;
        float expected;
    };
    const Case cases[] = {
        {"Ctrl+left", 1, 0x2, 0}, {"Ctrl+right", 2, 0x2, 100}, {"right", 2, 0, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UISliderControl2* slider = Show(0, 100);
        Press(PPoint(60, 25), c.buttons, 1, c.modifiers);
        EXPECT_EQ(slider->GetValue(), c.expected);
    }
}

TEST_F(SliderControl2, DragsSnapAndShiftDragsAThousandthOfTheRangeAPixel) {
    UISliderControl2* slider = Show(0, 100);
    slider->valueStep = 10;
    // The press gives 20. The move to 93 is about 36.5 and snaps to 40, and the one to 500 is past
    // the end and stops at 100. Both moves change the value, so both are reported.
    Press(PPoint(60, 25), 1, 1, 0, {PPoint(93, 25), PPoint(500, 25)});
    EXPECT_EQ(slider->GetValue(), 100);
    EXPECT_EQ(codes_, (std::vector<int32_t>{1, 0, 0, 2}));

    slider->valueStep = 0;
    slider->SetValue(40, 1);
    EXPECT_EQ(codes_.back(), 1) << "a setter's mode other than 3 reports";
    codes_.clear();
    // Pressed far from the knob: no jump; 50 pixels to the right add 5.
    Press(PPoint(200, 25), 1, 1, 0x1, {PPoint(250, 25)});
    // One pixel is a thousandth of the range, here 0.1, so 50 pixels add 5 to 40. A Shift press
    // sets nothing by itself, which is why the codes start with 0 and not 1.
    EXPECT_NEAR(slider->GetValue(), 45, 1e-3);
    EXPECT_EQ(codes_, (std::vector<int32_t>{0, 2}));
}

TEST_F(SliderControl2, VerticalSlidersRunFromTheBottom) {
    UISliderControl2* slider = Show(0, 100, UISliderControl2::kVertical, 0, 100);
    // An empty text, accepted by returning true, keeps letters off the bar so that the pixel
    // checks below see only fill and track.
    slider->textFunction = [](float, PString& text) {
        text = "";
        return true;
    };
    EXPECT_TRUE(slider->IsVertical());
    // A vertical slider swaps its axes: the preferred width is the thickness and the preferred
    // height the length.
    slider->ComputeOwnSize();
    EXPECT_EQ(slider->PrefW(), slider->Thickness());
    EXPECT_EQ(slider->PrefH(), slider->Length());
    window().LockWindow();
    slider->SetFrame(PRect(20, 20, 20 + slider->Thickness(), 120));
    window().UnlockWindow();

    // The frame spans y = 20 to 120, so y = 95 is 25 of 100 pixels above the bottom. The fill then
    // covers 95 to 120: the samples at 100 and 115 are inside it, those at 90 and 40 above it.
    Press(PPoint(25, 20 + 75));  // a quarter up from the bottom
    EXPECT_NEAR(slider->GetPosition(), 0.25f, 1e-5);
    EXPECT_NEAR(slider->GetValue(), 25, 1e-3);
    Redraw();
    EXPECT_TRUE(Near(Pixel(25, 115), kFill)) << "filled at the bottom";
    EXPECT_TRUE(Near(Pixel(25, 100), kFill));
    EXPECT_TRUE(Near(Pixel(25, 90), kTrack)) << "open above the quarter";
    EXPECT_TRUE(Near(Pixel(25, 40), kTrack));
}

TEST_F(SliderControl2, TypedValuesAreKeptUnsnapped) {
    UISliderControl2* slider = Show(0, 10);
    slider->valueStep = 0.5f;
    Press(PPoint(60, 25));
    codes_.clear();
    Press(PPoint(60, 25), 1, 2);
    ASSERT_TRUE(window().IsTextEditing());
    window().TypeText("3.7");
    window().PressKey(UI_KEY_RETURN);
    // The typed 3.7 is kept although the step is 0.5, so a user can enter a value between steps.
    // The entry makes a single report, the finished change.
    EXPECT_FLOAT_EQ(slider->GetValue(), 3.7f);
    EXPECT_FLOAT_EQ(slider->GetPosition(), 0.37f);
    EXPECT_EQ(codes_, std::vector<int32_t>{2});
    // The next drag snaps again.
    Press(PPoint(20 + 200 * 0.37f, 25), 1, 1, 0x1, {PPoint(20 + 200 * 0.37f + 1, 25)});
    EXPECT_FLOAT_EQ(slider->GetValue(), 3.5f);
}

TEST_F(SliderControl2, TheTextFunctionOrTheFormatGivesTheValueText) {
    UISliderControl2 slider("Level", "%.1f", 0, 10, nullptr, nullptr, 0);
    EXPECT_EQ(std::string(slider.ValueTextFor(2.5f).String()), "Level: 2.5");
    // Returning false declines, and the name and format are used. Returning true takes the text as
    // it is, without the name in front.
    slider.textFunction = [](float, PString&) { return false; };
    EXPECT_EQ(std::string(slider.ValueTextFor(2.5f).String()), "Level: 2.5");
    slider.textFunction = [](float value, PString& text) {
        text = PString::Format("%d apples", static_cast<int>(value));
        return true;
    };
    EXPECT_EQ(std::string(slider.ValueTextFor(2.5f).String()), "2 apples");
    // A range is shown as a range.
    slider.SetValues(2, 7);
    EXPECT_EQ(std::string(slider.ValueTextFor(2).String()), "Level: 2.0-7.0");
}

TEST_F(SliderControl2, TheDottedNotePairDrawsASecondNoteInwards) {
    // Icon pixels in the column where the second note goes, for each min label.
    auto inkAtSecondNote = [this](const char* label) {
        UISliderControl2* slider = Show(0, 100, UISliderControl::kNoValueText, 200, 0, label);
        // At the minimum there is no fill, and kNoValueText keeps the value text away, so a pixel
        // that is not track colour can come only from a label.
        slider->SetValue(0, 1);  // the bare track under the labels
        Redraw();
        // The column starts at 20 + 4 + floor(21.2) = 45. The sampled box is 0.6 of the thickness
        // wide and stays two pixels clear of the upper and lower edges.
        const float x = 20 + 4 + std::floor(200 * 0.106f);
        int ink = 0;
        for (float dx = 0; dx < slider->Thickness() * 0.6f; ++dx)
            for (float y = 22; y < 20 + slider->Thickness() - 2; ++y)
                if (!Near(Pixel(x + dx, y), kTrack)) ++ink;
        return ink;
    };
    EXPECT_STREQ(Show(0, 1, 0, 200, 0, "['2DOT']")->MinLabel().String(), "['2DOT']");
    // The count without a label is the baseline. The pair must add more than ten pixels to it,
    // while the single dotted label must leave the column exactly as it was.
    const int none = inkAtSecondNote(nullptr);
    EXPECT_GT(inkAtSecondNote("['2DOT']"), none + 10);
    EXPECT_EQ(inkAtSecondNote("['1dot']"), none) << "only the pair adds it";
}

TEST_F(SliderControl2, RangeModeReportsToTheHandlerOnly) {
    UISliderControl2* slider = Show(0, 100, UISliderControl2::kRange);
    slider->SetValues(20, 60);
    EXPECT_TRUE(slider->RangeMode());
    // The high knob stands at 60 and is dragged 20 pixels right, a tenth of the 200 pixel length,
    // so it ends at 70. MouseDown is called directly here, with ScriptPointer feeding the drag
    // instead of moves_.
    ScriptPointer({{PPoint(20 + 1 + 200 * 0.6f + 20, 25), 1}});
    slider->MouseDown(PPoint(20 + 1 + 200 * 0.6f, 25), 1, 1, 0);
    EXPECT_NEAR(slider->GetValue2(), 70, 1e-3);
    // Only the first and last codes are fixed, the second knob's press and release; the number of
    // steps between them is left open.
    ASSERT_GE(codes_.size(), 2u);
    EXPECT_EQ(codes_.front(), 129);
    EXPECT_EQ(codes_.back(), 130);

    // SetValue2 turns the range mode on and measures from the left.
    UISliderControl2 plain("Level", "%.1f", 0, 100, nullptr, nullptr, 0);
    EXPECT_FALSE(plain.RangeMode());
    // The flag was not given, yet setting a second value switches the mode on. Position 0.3 shows
    // that 30 is measured from the left; from the right, as in the two-sided mode, it would be
    // 0.7.
    plain.SetValue2(30, 1);
    EXPECT_TRUE(plain.RangeMode());
    EXPECT_NE(plain.SliderFlags() & UISliderControl2::kRange, 0u);
    EXPECT_FLOAT_EQ(plain.GetPosition2(), 0.3f);
}

// The value starts at 0 and the press at x = 120 would give about 50, so a value of 0 with no
// codes shows that neither input got through.
TEST_F(SliderControl2, AnInertSliderIgnoresPressesAndTheWheel) {
    UISliderControl2* slider = Show(0, 100, UISliderControl::kInert);
    Press(PPoint(120, 25));
    window().MouseWheelAt(100, 25, 0, 1);
    EXPECT_EQ(slider->GetValue(), 0);
    EXPECT_TRUE(codes_.empty());
}

}  // namespace
