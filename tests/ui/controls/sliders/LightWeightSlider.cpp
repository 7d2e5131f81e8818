// The light-weight slider inside an element that embeds it: its linear and decibel scales,
// the whole-number rule, presses and presets, drags (finely with Shift), the wheel, the
// empty state, and a label printed as the value's format.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/sliders/UILightWeightSlider.h"
#include "ui/core/input/UIKeyCodes.h"

namespace {

// What an owner does: draws, presses and wheels the slider over its own frame.
class Host : public UIElement {
public:
    // Keeps a bare pointer, so the slider, a local of each test, has to outlive whatever drawing
    // or input reaches this element. The 1 by 1 frame only fills the constructor's parameter; Show
    // places the element at its real rectangle.
    Host(UILightWeightSlider* slider)
        : UIElement(PRect(0, 0, 1, 1), nullptr, UI_REQUIRES_MOUSE_DOWN_EVENTS | UI_WILL_DRAW, 0,
                    UI_UNBOUNDED, 0, UI_UNBOUNDED, 0, 0),
          slider_(slider) {}
    void Render(PBufferWindow* buffer) override { slider_->Render(Frame(), buffer); }
    // The last argument is dropped rather than passed on, which is why the Shift and Ctrl tests
    // set the modifiers on the window. Frame() is read at each call, so the slider works from the
    // element's current place.
    void MouseDown(PPoint p, int buttons, int clicks, int) override {
        slider_->MouseDown(Frame(), Window(), p, buttons, clicks);
    }
    void MouseWheel(PPoint p, float amount, int) override {
        slider_->MouseWheel(Frame(), Window(), p, amount);
    }

private:
    UILightWeightSlider* slider_;
};

// The slider lies at (20, 20) - (220, 36): x = 20 + 200 p.
constexpr float kLeft = 20, kTop = 20, kWidth = 200;

class LightWeightSlider : public WidgetTest {
protected:
    // Looked up at each call instead of being stored, so it follows whichever window the root is
    // in now. The cast is unchecked and relies on that window being a HeadlessWindow.
    HeadlessWindow& window() { return static_cast<HeadlessWindow&>(*Root()->Window()); }
    // Call this before Press or Wheel: it installs the pause script and the handler they depend
    // on. It does not clear codes_ or values_, so tests that loop over cases and compare codes
    // clear them first.
    void Show(UILightWeightSlider& slider) {
        HeadlessWindow& w = Window(240, 60);
        w.ShowWindow();
        // Each pause of a drag takes the next pointer position; then the button is let go.
        w.SetSleepFunction([this, &w](bigtime_t us) {
            Advance(us);
            if (moves_.empty()) {
                // With the script used up, this release is what lets a drag end; a press without
                // moves is let go at its first pause.
                w.SetButtons(0);
                return;
            }
            w.SetPointer(PPoint(moves_.front(), 28));
            moves_.pop_front();
        });
        slider.changeHandler = [this](UILightWeightSlider*, int32_t code, float value) {
            codes_.push_back(code);
            values_.push_back(value);
        };
        Place(new Host(&slider), PRect(kLeft, kTop, kLeft + kWidth, kTop + 16));
    }
    // The whole drag runs inside the first HandleMouseButton call, so the moves, the pointer and
    // the button state must be in place before it. The second event, with -1 where the click count
    // was, is sent once the buttons are up. The height 28 is the middle of the slider's 20 to 36.
    void Press(float x, int buttons, int clicks = 1, std::deque<float> moves = {}) {
        moves_ = std::move(moves);
        window().SetPointer(PPoint(x, 28));
        window().SetButtons(buttons);
        window().HandleMouseButton({static_cast<int32_t>(x), 28, clicks, buttons, 0});
        window().SetButtons(0);
        window().HandleMouseButton({static_cast<int32_t>(x), 28, -1, buttons, 0});
    }
    void Wheel(float amount) { window().MouseWheelAt(100, 28, 0, amount); }
    // Positions beyond 1 are allowed: X(2) is 420, far past the right end at 220, which lets a
    // test drag off the slider.
    static float X(float position) { return kLeft + kWidth * position; }
    // Blending rounds: each channel within two steps.
    static bool Near(uint32_t a, uint32_t b) {
        // Only the three low bytes are compared. The top byte is ignored, so a pixel 0xff4080c0
        // matches 0x4080c0.
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((a >> shift) & 0xff) -
                         static_cast<int>((b >> shift) & 0xff)) > 2)
                return false;
        return true;
    }

    std::deque<float> moves_;
    std::vector<int32_t> codes_;
    std::vector<float> values_;
};

TEST_F(LightWeightSlider, ScalesAndValueTexts) {
    struct Case {
        const char* what;
        bool decibels;
        float min, max, value;
        float position;
        const char* shown;
    };
    // On the decibel scale the track covers -60 to 0 dB: 0.5 is about -6.02 dB, and 1 - 6.02 / 60
    // gives 0.8997. The value 0.0001 would be -80 dB, so its text stops at -60, while an exact 0
    // has a text of its own.
    const Case cases[] = {
        {"half amplitude", true, 0, 1, 0.5f, 0.8997f, "-6.0 dB"},
        {"full amplitude", true, 0, 1, 1, 1, "+0.0 dB"},
        {"silence", true, 0, 1, 0, 0, "-\u221e dB"},
        {"below the floor", true, 0, 1, 0.0001f, 0, "-60.0 dB"},
        {"linear", false, 0, 100, 25, 0.25f, "25"},
        {"linear, negative range", false, -4, 4, 2, 0.75f, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UILightWeightSlider slider("Level", "%.0f", c.min, c.max);
        slider.decibelScale = c.decibels;
        slider.value = c.value;
        EXPECT_NEAR(slider.ValueToPosition(c.value), c.position, 1e-4);
        EXPECT_EQ(std::string(slider.ValueText().String()), c.shown);
        // An amplitude of 0.001 is -60 dB. Smaller ones share position 0 with it, so they cannot
        // be recovered from their position.
        if (c.value > 0.001f) {
            EXPECT_NEAR(slider.PositionToValue(c.position), c.value, 1e-3 * (c.max - c.min));
        }
    }
    UILightWeightSlider decibels("Level", "%.0f", 0, 1);
    decibels.decibelScale = true;
    EXPECT_EQ(decibels.PositionToValue(0), 0) << "the floor itself is silence";
    // Halfway along is -30 dB, and 10^(-30 / 20) is about 0.0316.
    EXPECT_NEAR(decibels.PositionToValue(0.5f), std::pow(10.0f, -1.5f), 1e-6);
}

TEST_F(LightWeightSlider, TheLabelAloneIsPrintedThroughTheValueFormatter) {
    struct Case {
        const char* label;
        float value;
        const char* shown;
    };
    // In printf terms "% s" inside "50% sat" is a string conversion with a space flag, and %n
    // writes through a pointer. Given only a float, such labels must come out as text. In "%d of
    // %d" the single value feeds the first conversion and the second prints 0.
    const Case cases[] = {
        {"Gain %.1f", 0.5f, "Gain 0.5"},
        {"50% sat", 0.5f, "50% sat"},  // no number conversion:
                                       // printed as written
        {"%s %n %p", 3, "%s %n %p"},
        {"%d of %d", 3, "3 of 0"},
        {"100%", 3, "100%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UILightWeightSlider slider(c.label, "", 0, 10);
        slider.value = c.value;
        EXPECT_EQ(std::string(slider.LabelText().String()), c.shown);
        EXPECT_TRUE(slider.ValueText().IsEmpty());
    }
    // Drawn, too, without reading what is not there.
    UILightWeightSlider slider("50% sat", "", 0, 10);
    Show(slider);
    Redraw();
}

TEST_F(LightWeightSlider, PressesJumpToThePointerWithTheWholeNumberRule) {
    struct Case {
        const char* what;
        float min, max, position, expected;
    };
    // Whole numbers are reached by rounding down: 37.5 becomes 37, and -4 + 8 * 0.4 = -0.8 becomes
    // -1, where cutting off the fraction would give 0. The range 0..20 keeps its 7.5.
    const Case cases[] = {
        {"0..100: whole numbers", 0, 100, 0.375f, 37},
        {"-4..4: whole numbers", -4, 4, 0.4f, -1},
        {"0..20: not above 20", 0, 20, 0.375f, 7.5f},
        {"0..1", 0, 1, 0.375f, 0.375f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        codes_.clear();
        UILightWeightSlider slider("Level", "%.2f", c.min, c.max);
        slider.value = c.min;
        // Lies outside every range below, so the later check can pass only if the press wrote
        // through the pointer.
        float bound = -99;
        slider.boundValue = &bound;
        Show(slider);
        Press(X(c.position), 1);
        EXPECT_FLOAT_EQ(slider.value, c.expected);
        EXPECT_FLOAT_EQ(bound, c.expected);
        EXPECT_EQ(codes_, std::vector<int32_t>{1}) << "no drag, so no end report";
    }
}

TEST_F(LightWeightSlider, DragsFollowThePointerAndReportTheEnd) {
    UILightWeightSlider slider("Level", "%.0f", 0, 100);
    float bound = 0;
    slider.boundValue = &bound;
    Show(slider);
    Press(X(0.25f), 1, 1, {X(0.5f), X(0.755f), X(2)});
    // X(0.755) is 171, which gives 75.5 and so 75; X(2) is held at 100. The second 100 comes with
    // the end report, which repeats the final value.
    EXPECT_EQ(values_, (std::vector<float>{25, 50, 75, 100, 100}));
    EXPECT_EQ(codes_, (std::vector<int32_t>{1, 0, 0, 0, 2}));
    EXPECT_EQ(bound, 100);

    // Back where it started: no end report.
    codes_.clear();
    // The slider still holds 100 from the first drag, yet no end is reported: the comparison is
    // with the 50 set by this press, not with the value before it.
    Press(X(0.5f), 1, 1, {X(0.1f), X(0.5f)});
    EXPECT_EQ(codes_, (std::vector<int32_t>{1, 0, 0}));
}

TEST_F(LightWeightSlider, ShiftDragsFiftyTimesFinerWithoutAJump) {
    UILightWeightSlider slider("Level", "%.3f", 0, 1);
    slider.value = 0.25f;
    Show(slider);
    window().SetModifiers(UI_MOD_SHIFT);
    // Pressed far from the value: the drag starts at the value's place.
    Press(X(0.9f), 1, 1, {X(0.25f) + 50});
    window().SetModifiers(0);
    // The value 0.25 lies at x = 70 and the pointer goes to 120. Those 50 pixels count as one, or
    // 1/200 of the range, giving 0.255. Measured from the press at 200 it would have gone down
    // instead.
    EXPECT_NEAR(slider.value, 0.255f, 1e-5);
    EXPECT_EQ(codes_, (std::vector<int32_t>{0, 2})) << "no jump at the press";
}

TEST_F(LightWeightSlider, PresetsFromCtrlTheRightButtonAndADoubleClick) {
    struct Case {
        const char* what;
        bool decibels;
        int buttons, clicks;
        uint32_t modifiers;
        float expected;
    };
    const Case cases[] = {
        {"Ctrl+left: the minimum", false, 1, 1, UI_MOD_CTRL, 0},
        {"right: the middle", false, 2, 1, 0, 50},
        {"Ctrl+right: the maximum", false, 2, 1, UI_MOD_CTRL, 100},
        {"right on the decibel scale: -30 dB", true, 2, 1, 0, std::pow(10.0f, -1.5f)},
        {"double click on the decibel scale: 0 dB", true, 1, 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        codes_.clear();
        UILightWeightSlider slider("Level", "%.0f", 0, c.decibels ? 1 : 100);
        slider.decibelScale = c.decibels;
        // Neither start value equals an expected result, so a preset that did nothing would fail.
        slider.value = c.decibels ? 0.3f : 33.3f;
        Show(slider);
        if (c.clicks == 2) {
            Press(X(0.7f), c.buttons);  // the double click's first click
            // Drops the reports of the ordinary first click, so that front() below belongs to the
            // preset.
            codes_.clear();
        }
        window().SetModifiers(static_cast<int32_t>(c.modifiers));
        Press(X(0.7f), c.buttons, c.clicks);
        window().SetModifiers(0);
        EXPECT_NEAR(slider.value, c.expected, 1e-6);
        ASSERT_FALSE(codes_.empty());
        EXPECT_EQ(codes_.front(), 0) << "presets report 0, unrounded";
    }
}

TEST_F(LightWeightSlider, ARightClickHandlerTakesTheRightButton) {
    UILightWeightSlider slider("Level", "%.0f", 0, 100);
    slider.value = 10;
    std::vector<std::pair<int32_t, float>> right;
    slider.rightClickHandler = [&](UILightWeightSlider*, int32_t code, float value) {
        right.emplace_back(code, value);
    };
    Show(slider);
    Press(X(0.7f), 2);
    // Without the handler a right press would set the middle, 50. Here the value stays, the change
    // handler is silent, and the right-click handler gets code 1 with 0, not the slider's 10.
    EXPECT_EQ(slider.value, 10);
    EXPECT_TRUE(codes_.empty());
    ASSERT_EQ(right.size(), 1u);
    EXPECT_EQ(right[0], std::make_pair(1, 0.0f));
}

TEST_F(LightWeightSlider, TheWheelSteps) {
    struct Case {
        const char* what;
        bool decibels;
        float min, max, from, amount, expected;
    };
    // An amount of -3 still moves 0..1 by one hundredth. From 50.5 a step of one gives 51.5,
    // rounded down to 51. With the bounds reversed, 0 is still the lowest value, and the decibel
    // step is 0.05 of amplitude, not of a decibel.
    const Case cases[] = {
        {"0..1 by a hundredth", false, 0, 1, 0.5f, 1, 0.51f},
        {"0..1 down", false, 0, 1, 0.5f, -3, 0.49f},
        {"-4..4 by one", false, -4, 4, 0, 1, 1},
        {"0..100, whole numbers", false, 0, 100, 50.5f, 1, 51},
        {"held at the top", false, 0, 100, 100, 1, 100},
        {"held at the bottom, bounds reversed", false, 10, 0, 0, -1, 0},
        {"decibels by 0.05", true, 0, 1, 0.5f, 1, 0.55f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        codes_.clear();
        UILightWeightSlider slider("Level", "%.2f", c.min, c.max);
        slider.decibelScale = c.decibels;
        slider.value = c.from;
        float bound = -1;
        slider.boundValue = &bound;
        Show(slider);
        Wheel(c.amount);
        EXPECT_NEAR(slider.value, c.expected, 1e-6);
        EXPECT_NEAR(bound, c.expected, 1e-6);
        // The wheel reports its end code even when the value was already held at a bound.
        EXPECT_EQ(codes_, std::vector<int32_t>{2});
    }
}

TEST_F(LightWeightSlider, AnEmptyValueShowsFadedAndTakesNoInput) {
    UILightWeightSlider slider("Level", "%.0f", 0, 10);
    slider.emptyWhenOutside = true;
    slider.value = -1;
    slider.boxColour = 0xff4080c0;
    Show(slider);
    EXPECT_TRUE(slider.IsEmpty());
    EXPECT_EQ(std::string(slider.ValueText().String()), "(empty)");
    Press(X(0.5f), 1);
    Press(X(0.5f), 2);
    Wheel(1);
    EXPECT_EQ(slider.value, -1);
    EXPECT_TRUE(codes_.empty());
    // A known black background makes the fading measurable: half of 0x4080c0 over black is
    // 0x204060.
    Redraw(0xff000000);
    const uint32_t faded = Pixel(X(0.5f), kTop + 14);
    // The lower bound itself counts as a value. At 0 no part of the bar is filled, so the sampled
    // middle shows boxColour.
    slider.value = 0;  // a value again: the same bar, opaque
    EXPECT_FALSE(slider.IsEmpty());
    Redraw(0xff000000);
    const uint32_t opaque = Pixel(X(0.5f), kTop + 14);
    EXPECT_TRUE(Near(opaque, 0x4080c0u)) << std::hex << opaque;
    EXPECT_TRUE(Near(faded, 0x204060u)) << "half over black: " << std::hex << faded;
}

TEST_F(LightWeightSlider, TheBarIsFilledUpToTheValueAndReadsTheBoundValue) {
    UILightWeightSlider slider("L", "%.0f", 0, 100);
    slider.boxColour = 0xff202020;
    slider.fillColour = 0xff00c000;
    float bound = 30;
    slider.boundValue = &bound;
    Show(slider);
    Redraw();
    // Drawing is what copies the bound value into the slider, so this holds only after Redraw.
    EXPECT_EQ(slider.value, 30);
    EXPECT_EQ(slider.LastRect(), PRect(kLeft, kTop, kLeft + kWidth, kTop + 16));
    // The fill ends at x = 80 for a value of 30; the samples at 76 and 84 keep clear of the edge
    // on both sides.
    EXPECT_TRUE(Near(Pixel(X(0.3f) - 4, kTop + 14), 0x00c000u));
    EXPECT_TRUE(Near(Pixel(X(0.3f) + 4, kTop + 14), 0x202020u));
}

}  // namespace
