// The MIDI parameter slider: its power scales, what drags, Shift and the precision setting
// do, the right-click reset into the range, wheel steps, typed values (clamped; a text
// without a number changes nothing), the refusal under a replacing assignment, its help
// texts and how it draws the base and the current value. The 3-second wheel display ends
// by the window's clock and never reaches a slider that went meanwhile.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>

#include "editor/context/EditorSettings.h"
#include "editor/workspace/midi/UIMIDISlider.h"
#include "engine/control/MIDIControllerInfo.h"
#include "engine/control/MIDIParameter.h"
#include "engine/model/ParameterDescription.h"
#include "tests/editor/workspace/PanelRig.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/ui/WidgetTestKit.h"

namespace {

constexpr int kShift = 0x1;
constexpr int kLeftShift = 0x81;
constexpr int kRightShift = 0x101;
// A slider 102 pixels wide: the pointer's 100 pixels of travel span the range.
const PRect kFrame(10, 10, 112, 30);

class MIDISlider : public WidgetTest {
protected:
    UIMIDISlider& Make(float min, float max, const char* format = "%.2f", float value = 0,
                       float coarseStep = 1, float step = 0.01f) {
        parameter_ = std::make_unique<MIDIParameter>(ParameterDescription{.name = "Level",
                                                                          .format = format,
                                                                          .min = min,
                                                                          .max = max,
                                                                          .step = step,
                                                                          .coarseStep = coarseStep,
                                                                          .defaultValue = value,
                                                                          .help = "How loud."});
        parameter_->value.store(value);
        changes_ = 0;
        Window(200, 60);
        slider_ = Place(new UIMIDISlider(*parameter_, true), kFrame);
        slider_->SetChangeHandler([this](UIMIDISlider*) { ++changes_; });
        return *slider_;
    }
    float Value() const { return parameter_->GetValue(); }

    std::unique_ptr<MIDIParameter> parameter_;
    UIMIDISlider* slider_ = nullptr;
    int changes_ = 0;
};

// A slider too narrow for its value's text drops decimals one by one, the point with the
// last, and never the whole number or the unit.
TEST(MIDISliderText, AValueDropsItsDecimalsOneByOneAndKeepsItsWholeNumber) {
    struct Case {
        const char* text;
        const char* shorter;  // null: nothing to drop
    };
    const Case cases[] = {
        {"20.000 %", "20.00 %"}, {"20.0 %", "20 %"}, {"-0.5 dB", "-0 dB"}, {"1.25", "1.2"},
        {"440 Hz", nullptr},     {"1. x", nullptr},  {"", nullptr},
    };
    for (const Case& c : cases) {
        PString text(c.text);
        EXPECT_EQ(DropLastDecimal(text), c.shorter != nullptr) << c.text;
        EXPECT_STREQ(text.String(), c.shorter != nullptr ? c.shorter : c.text) << c.text;
    }
}

TEST_F(MIDISlider, APowerFormatPutsValuesOnItsScale) {
    struct Case {
        const char* format;
        float max;
        float value;
        float position;
    };
    const Case cases[] = {
        {"%.3Mf", 8, 1, 0.5f},  // the cube root of 1/8
        {"%.3Lf", 4, 1, 0.5f},  {"%.ANf", 16, 1, 0.5f},
        {"%.2f", 8, 1, 0.125f}, {"%.3Mf", 8, -3, 0.0f},  // below the scale's start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        UIMIDISlider& slider = Make(0, c.max, c.format);
        EXPECT_NEAR(slider.ValueToPosition(c.value), c.position, 1e-5f);
        if (c.value >= 0) {
            EXPECT_NEAR(slider.PositionToValue(c.position), c.value, 1e-4f);
        }
    }
}

TEST_F(MIDISlider, ADragSetsTheValueUnderThePointerOrStepsFinelyWithShift) {
    struct Case {
        const char* what;
        int modifiers;
        bool precision;
        float change;  // over 100 pixels on a range 0..1000
    };
    const Case cases[] = {
        {"right Shift", kRightShift, false, 1},
        {"left Shift", kLeftShift, false, 50},
        {"precision setting, no Shift", 0, true, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditorSettings::midiSliderPrecisionMode = c.precision ? 1 : 0;
        UIMIDISlider& slider = Make(0, 1000, "%.2f", 300);
        // Shift held at the press moves nothing: the press is the anchor.
        // With the precision setting the anchor is the first pointer move's, one pixel on.
        const float from = c.precision ? 0.01f : 0.0f;
        PressSlider(slider, 0.0f, 1, 1, c.modifiers,
                    {{from, c.modifiers}, {from + 0.5f, c.modifiers}, {from + 1.0f, c.modifiers}});
        EXPECT_NEAR(Value(), (c.precision ? 0 : 300) + c.change, 1e-2f);
        EXPECT_FALSE(slider.ShowingBase()) << "the drag ended";
    }
    EditorSettings::midiSliderPrecisionMode = 0;
}

TEST_F(MIDISlider, ShiftLetGoMidDragJumpsToThePointerAndShiftAgainReanchors) {
    UIMIDISlider& slider = Make(0, 1000, "%.2f", 300);
    PressSlider(slider, 0.0f, 1, 1, kLeftShift,
                {{0.1f, kLeftShift}, {0.6f, 0}, {0.65f, kLeftShift}, {0.75f, kLeftShift}});
    // 0.6 of the range absolutely; Shift again anchors at 0.65, then 10 pixels x 0.05.
    EXPECT_NEAR(Value(), 600 + 5, 0.5f);
}

TEST_F(MIDISlider, ARightClickSetsZeroWithinTheRange) {
    struct Case {
        float min;
        float max;
        float expected;
    };
    const Case cases[] = {{20, 20000, 20}, {-60, -6, -6}, {-1, 1, 0}, {50, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.min << ".." << c.max);
        UIMIDISlider& slider = Make(c.min, c.max, "%.2f", c.min / 2 + c.max / 2);
        PressSlider(slider, 0.5f, 2);
        EXPECT_FLOAT_EQ(Value(), c.expected);
        EXPECT_EQ(changes_, 1);
    }
}

TEST_F(MIDISlider, AWheelNotchRoundsToTheStepAndMovesByIt) {
    struct Case {
        float value;
        float coarseStep;
        float step;
        int modifiers;
        float delta;
        float expected;
    };
    const Case cases[] = {
        {3.6f, 1, 0.01f, 0, 1, 5},           // 3.6 rounds to 4, plus 1
        {3.62f, 1, 0.01f, kShift, 1, 3.7f},  // 3.62 rounds to 3.6, plus 0.1
        {-2.5f, 1, 0.01f, 0, -1, -4},        // halves away from zero
        {9.6f, 1, 0.01f, 0, 1, 10},          // clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.value << " by " << c.delta);
        UIMIDISlider& slider = Make(-10, 10, "%.2f", c.value, c.coarseStep, c.step);
        TurnSlider(slider, c.delta, c.modifiers);
        EXPECT_NEAR(Value(), c.expected, 1e-5f);
        EXPECT_TRUE(slider.ShowingBase());
    }
}

TEST_F(MIDISlider, ATypedValueIsClampedAsADragAndTextWithoutANumberChangesNothing) {
    struct Case {
        const char* typed;
        bool accept;
        float expected;
        int changes;
    };
    // Once stored unclamped: -5 gave NaN positions and an out-of-range saved value.
    const Case cases[] = {
        {"2.5", true, 2.5f, 1}, {"-5", true, 0, 1}, {"12", true, 8, 1},
        {"abc", true, 3, 0},    {"", true, 3, 1},  // nothing typed: the value shown is taken
        {"2.5", false, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        UIMIDISlider& slider = Make(0, 8, "%.3Mf", 3);
        PressSlider(slider, 0.5f, 1, 2);
        auto& window = static_cast<HeadlessWindow&>(*slider.Window());
        ASSERT_TRUE(window.IsTextEditing());
        PString shown;
        window.CurrentEditText(shown);
        EXPECT_STREQ(shown.String(), "3.000");
        window.TypeText(c.typed);
        window.EndTextEditing(c.accept);
        EXPECT_FLOAT_EQ(Value(), c.expected);
        EXPECT_EQ(changes_, c.changes);
        const float position = slider.ValueToPosition(Value());
        EXPECT_TRUE(position >= 0 && position <= 1) << position;
        EXPECT_FALSE(slider.CurrentValid());
    }
}

TEST_F(MIDISlider, AReplacingAssignmentRefusesEveryEditWithABubbleForTwoSeconds) {
    UIMIDISlider& slider = Make(0, 10, "%.2f", 4);
    parameter_->AddController(1, 0);  // the only one: it replaces
    const int32_t layers = slider.Window()->CountLayers();
    PressSlider(slider, 0.9f);
    PressSlider(slider, 0.5f, 2);
    PressSlider(slider, 0.5f, 1, 2);
    TurnSlider(slider, 1);
    EXPECT_FLOAT_EQ(Value(), 4);
    EXPECT_EQ(changes_, 0);
    EXPECT_FALSE(slider.Window()->IsTextEditing());
    EXPECT_EQ(slider.Window()->CountLayers(), layers + 3)
        << "a bubble per press, none for the wheel";
    layer_info* bubble = slider.Window()->FindLayer(slider.Window()->TopLayerID());
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(slider.Window()->IsLayerAnimating(bubble));
}

TEST_F(MIDISlider, TheHelpTextSaysWhatDecidesTheValue) {
    UIMIDISlider& slider = Make(0, 10);
    slider.UpdateHelpText(PPoint());
    EXPECT_STREQ(slider.HelpText(),
                 "Value of '[b]Level[/b]'\n(Independent of MIDI CC's)\n\nHow loud.\n\nUse left "
                 "Shift for fine control,\nor right Shift for even finer control.");
    parameter_->AddController(1, 0);
    slider.UpdateHelpText(PPoint());
    EXPECT_STREQ(slider.HelpText(),
                 "Current value of '[b]Level[/b]'\ndetermined by MIDI CC's\n\nHow loud.");
    parameter_->AddController(2, 0);
    parameter_->ControllerAt(0)->mode = 0;
    parameter_->PublishControllers();
    slider.UpdateHelpText(PPoint());
    EXPECT_STREQ(slider.HelpText(),
                 "Initial and current value of '[b]Level[/b]'\n(Current value is determined by "
                 "MIDI CC's)\n\nHow loud.\n\nUse left Shift for fine control,\nor right Shift "
                 "for even finer control.");
}

// Pixel probes away from the centred text, in the middle band and in the edge strips.
class MIDISliderDrawing : public WidgetTest {};

// Within a few steps per channel: the rounded ends and the edge blend a little.
::testing::AssertionResult Near(uint32_t pixel, uint32_t colour) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((pixel >> shift) & 0xff);
        const int b = static_cast<int>((colour >> shift) & 0xff);
        if (std::abs(a - b) > 8)
            return ::testing::AssertionFailure() << std::hex << pixel << " is not " << colour;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(MIDISliderDrawing, TheBaseValueIsBlueAndTheCurrentValueAnOrangeBandBetweenBlueStrips) {
    PanelRig rig(20);  // Gain: -60..36 dB
    Window(640, 400);
    Place(rig.panel, PRect(0, 0, 640, 400));
    rig.panel->Relayout(640, 400);
    MIDIParameter& gain = *rig.module->Parameter(0);
    UIMIDISlider* slider = rig.Slider("Gain");
    ASSERT_NE(slider, nullptr);
    const PRect f = slider->Frame();
    ASSERT_GT(f.Width(), 20);
    gain.SetValue(-60 + 96 * 0.75f);  // three quarters along
    Redraw();
    const float middle = f.top + f.Height() / 2;
    EXPECT_TRUE(Near(Pixel(f.left + f.Width() * 0.1f, middle), UIMIDISlider::kBaseColour));
    EXPECT_FALSE(Near(Pixel(f.left + f.Width() * 0.9f, middle), UIMIDISlider::kBaseColour));

    // A modulation wheel added to the base, at its lowest: the current value is lower.
    gain.AddController(1, 0);
    gain.ControllerAt(0)->mode = 0;
    gain.PublishControllers();
    ASSERT_FALSE(gain.FindReplacingController(nullptr));
    rig.sound.Input().ProcessMessage(0xB0u | (1u << 8), nullptr, nullptr);
    slider->InvalidateCurrentValue();
    Redraw();
    const float current = slider->ValueToPosition(gain.GetCurrentValue(60));
    ASSERT_LT(current, 0.7f);
    const float between = f.left + f.Width() * (current + 0.75f) / 2;
    EXPECT_TRUE(Near(Pixel(between, f.top + 1), UIMIDISlider::kBaseColour)) << "the top strip";
    EXPECT_TRUE(Near(Pixel(between, f.bottom - 2), UIMIDISlider::kBaseColour))
        << "the bottom strip";
    EXPECT_FALSE(Near(Pixel(f.left + f.Width() * 0.9f, middle), UIMIDISlider::kCurrentColour));
    EXPECT_TRUE(Near(Pixel(f.left + 3, middle), UIMIDISlider::kCurrentColour));
}

TEST_F(MIDISliderDrawing, ADisabledSliderDrawsItsBarFaded) {
    PanelRig rig(20);  // Gain: -60..36 dB
    Window(640, 400);
    Place(rig.panel, PRect(0, 0, 640, 400));
    rig.panel->Relayout(640, 400);
    rig.module->Parameter(0)->SetValue(36);  // the bar across the whole slider
    UIMIDISlider* slider = rig.Slider("Gain");
    ASSERT_NE(slider, nullptr);
    const PRect f = slider->Frame();
    const PPoint probe(f.left + f.Width() * 0.1f, f.top + f.Height() / 2);
    Redraw();
    ASSERT_TRUE(Near(Pixel(probe.x, probe.y), UIMIDISlider::kBaseColour));
    ASSERT_TRUE(slider->Window()->LockWindow());
    slider->SetEnabled(false);
    slider->Window()->UnlockWindow();
    Redraw();
    const uint32_t faded = Pixel(probe.x, probe.y);
    EXPECT_FALSE(Near(faded, UIMIDISlider::kBaseColour));
    // Still the base value's blue, over the slider's dark ground.
    EXPECT_GT(faded & 0xff, (faded >> 16) & 0xff) << std::hex << faded;
}

TEST_F(MIDISlider, TheWheelDisplayEndsAfterThreeSecondsOfTheWindowsClock) {
    UIMIDISlider& slider = Make(0, 10, "%.2f", 4);
    TurnSlider(slider, 1);
    ASSERT_TRUE(slider.ShowingBase());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(slider.ShowingBase()) << "the window's clock has not moved";
    Advance(UIMIDISlider::kWheelDisplayTime);
    // The job ends the display under the window lock: read it there too.
    auto showingBase = [&slider] {
        EXPECT_TRUE(slider.Window()->LockWindow());
        const bool showing = slider.ShowingBase();
        slider.Window()->UnlockWindow();
        return showing;
    };
    EXPECT_TRUE(WaitUntil([&] { return !showingBase(); }, std::chrono::seconds(30)));
}

TEST_F(MIDISlider, TheWheelDisplayNeverReachesASliderThatWentMeanwhile) {
    UIMIDISlider& slider = Make(0, 10, "%.2f", 4);
    TurnSlider(slider, 1);
    UIWindowBase* window = slider.Window();
    ASSERT_TRUE(window->LockWindow());
    Root()->RemoveChild(&slider, true);  // and deletes it
    window->UnlockWindow();
    Advance(UIMIDISlider::kWheelDisplayTime);
    // The job looks every 20 ms; ASan reports a visit of the freed slider.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

}  // namespace
