// The controller level panels and the resonance panel: the rows each shows, the mode bytes,
// the resonance modes' ranges and starting values, the preview's peak, and the "Curve" row
// only for the exponential shapes.

#include <gtest/gtest.h>

#include "editor/workspace/panels/UILevelPanels.h"
#include "editor/workspace/panels/UIResonanceCC.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/processors/filters/ControllerFilters.h"
#include "engine/processors/filters/HarmonicLevelFilters.h"
#include "tests/editor/workspace/panels/PanelTest.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"

namespace {

// Checks four module types through their panels in both directions: a choice or typed text must
// reach the module's fields, and fields written directly must reach the controls at
// UpdateFromProcessor. PanelRig pairs a module of the given type with its panel, and Show puts it
// on screen before sliders are measured or used. LoadPreset replaces the module, so pointers to
// it, its parameters or its rows have to be fetched again afterwards. The preview curve is tested
// without a panel, by calling its builder directly.
constexpr int32_t kOctaveFilterCCType = 12;
constexpr int32_t kHarmonicsSetterType = 13;
constexpr int32_t kEvenOddType = 14;
constexpr int32_t kResonanceType = 15;

class ControllerPanel : public PanelTest {};

TEST_F(ControllerPanel, EachPanelShowsEveryLevelRowLinedUp) {
    struct Case {
        int32_t type;
        int32_t rows;
        const char* mode;  // the mode's row; null: none
    };
    const Case cases[] = {{kOctaveFilterCCType, 5, nullptr},
                          {kHarmonicsSetterType, 13, "Mode"},
                          {kEvenOddType, 3, "Mode"},
                          {kResonanceType, 4, "Frequency Mode"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        PanelRig rig(c.type);
        Show(rig, 900, 480);
        // Rows are looked up by the name the module itself gives the parameter, so a renamed
        // parameter needs no change here.
        for (int32_t i = 0; i < c.rows; ++i) {
            MIDIParameter* parameter = rig.module->Parameter(i);
            ASSERT_NE(parameter, nullptr);
            UIMIDIParameter* row = rig.Row(parameter->name.String());
            ASSERT_NE(row, nullptr) << parameter->name.String();
            // A row can exist and still be squeezed to nothing by the layout, hence the check of
            // the slider's width.
            EXPECT_GT(row->Slider()->Frame().Width(), 20) << parameter->name.String();
        }
        if (c.mode != nullptr) {
            EXPECT_NE(ControlOf<UIUniversalControllerT<int32_t>>(*rig.panel, c.mode), nullptr);
        } else {
            // With no mode expected, every setting of the module is tried, so a selector under
            // another name fails too.
            for (const SettingDescription& s : rig.module->Layout()->settings)
                EXPECT_EQ(ControlOf<UIUniversalControllerT<int32_t>>(*rig.panel, s.name), nullptr)
                    << s.name;
        }
    }
}

// A preset frees the module before the panel hears of it: the panel rebuilds its rows on
// the new one without reading the old one (ASan).
TEST_F(ControllerPanel, APresetGivesEachPanelRowsOfTheNewModule) {
    for (int32_t type : {kOctaveFilterCCType, kHarmonicsSetterType, kEvenOddType, kResonanceType}) {
        SCOPED_TRACE(type);
        PanelRig rig(type);
        Show(rig, 900, 480);
        // The maximum serves as a mark: finding it after the load shows that the preset carried
        // the value over to the new module.
        rig.module->Parameter(0)->SetValue(rig.module->Parameter(0)->max);
        ASSERT_TRUE(rig.LoadPreset());
        // Read again through the rig, because the pointer used before the load belongs to the
        // freed module.
        MIDIParameter* first = rig.module->Parameter(0);
        UIMIDIParameter* row = rig.Row(first->name.String());
        ASSERT_NE(row, nullptr);
        // Compares addresses, since a row still bound to the old parameter would have the same
        // name.
        EXPECT_EQ(&row->Parameter(), first);
        EXPECT_FLOAT_EQ(first->GetValue(), first->max);
    }
}

TEST_F(ControllerPanel, TheSettersModeIsStoredAndShownAgain) {
    for (int32_t type : {kHarmonicsSetterType, kEvenOddType}) {
        PanelRig rig(type);
        Show(rig);
        auto* modeControl = ControlOf<UIUniversalControllerT<int32_t>>(*rig.panel, "Mode");
        ASSERT_NE(modeControl, nullptr);
        auto& setter = *static_cast<ModalLevelSetter*>(rig.module);
        // Both values are chosen in turn, so at least one of them differs from the mode the module
        // started with.
        modeControl->ChooseValue(1);
        EXPECT_EQ(setter.mode.load(), kHarmonicLevelsReplace);
        modeControl->ChooseValue(0);
        EXPECT_EQ(setter.mode.load(), kHarmonicLevelsChange);
        // Written past the control, which still shows the 0 chosen last. The 1 expected below can
        // only come from the refresh.
        setter.mode.store(1);
        rig.panel->UpdateFromProcessor();
        EXPECT_EQ(modeControl->GetValue(), 1);
    }
}

TEST_F(ControllerPanel, AResonanceModeSetsItsRangesFormatsAndStartingValues) {
    PanelRig rig(kResonanceType);
    Show(rig);
    auto& panel = *static_cast<UIResonanceCC*>(rig.panel);
    auto& resonance = *static_cast<ResonanceCC*>(rig.module);
    MIDIParameter& centre = *resonance.Parameter(ResonanceCC::kCenter);
    MIDIParameter& bandwidth = *resonance.Parameter(ResonanceCC::kBandwidth);
    // Both mode switches happen between StartRendering and StopRendering, so ranges and values
    // change while the sound is in use.
    rig.StartRendering();
    panel.modeControl->ChooseValue(kFilterModeHertz);
    EXPECT_EQ(resonance.frequencyMode.load(), kFilterModeHertz);
    EXPECT_FLOAT_EQ(centre.GetValue(), 4000);
    EXPECT_FLOAT_EQ(bandwidth.GetValue(), 500);
    EXPECT_STREQ(centre.format.String(), "%.Af");
    EXPECT_STREQ(centre.unit.String(), "Hz");
    EXPECT_FLOAT_EQ(centre.max, 24000);
    // The new mode must bring its own values instead of limiting the old ones: a bandwidth of 500
    // held to the maximum of 200 would read 200, not 3.
    panel.modeControl->ChooseValue(kFilterModeHarmonics);
    rig.StopRendering();
    EXPECT_FLOAT_EQ(centre.GetValue(), 6);
    EXPECT_FLOAT_EQ(bandwidth.GetValue(), 3);
    EXPECT_STREQ(bandwidth.format.String(), "%.1f");
    EXPECT_FLOAT_EQ(bandwidth.max, 200);
}

TEST_F(ControllerPanel, ALoadedResonanceKeepsItsCentreAndBandwidthInItsModesRanges) {
    PanelRig rig(kResonanceType);
    Show(rig);
    auto& resonance = *static_cast<ResonanceCC*>(rig.module);
    // What a module preset brings: frequencies, and values of its own.
    resonance.frequencyMode.store(kFilterModeHertz);
    // Stored straight into the value, because the mode was written directly too and the
    // parameter's range has not followed it yet.
    resonance.Parameter(ResonanceCC::kCenter)->value.store(1234);
    resonance.Parameter(ResonanceCC::kBandwidth)->value.store(321);
    // The refresh must apply the mode's ranges without its starting values. If it acted like a
    // user's choice, 1234 and 321 would turn into 4000 and 500.
    rig.panel->UpdateFromProcessor();
    auto& panel = *static_cast<UIResonanceCC*>(rig.panel);
    EXPECT_FLOAT_EQ(resonance.Parameter(ResonanceCC::kCenter)->GetValue(), 1234);
    EXPECT_FLOAT_EQ(resonance.Parameter(ResonanceCC::kBandwidth)->GetValue(), 321);
    EXPECT_FLOAT_EQ(resonance.Parameter(ResonanceCC::kCenter)->max, 24000);
    EXPECT_EQ(panel.modeControl->GetValue(), kFilterModeHertz);
}

TEST(ResonancePreview, ThePeakFollowsTheGainWithinZeroAndTwo) {
    struct Case {
        float gain;
        float peak;
    };
    // The peaks fit 1 + gain / 6 held within 0 and 2: a gain of 3 gives 1.5, 12 gives 3 and is cut
    // to 2, and -30 gives -4 and is raised to 0.
    const Case cases[] = {{30, 2}, {-30, 0}, {3, 1.5f}, {0, 1}, {12, 2}};
    for (const Case& c : cases) {
        // The shape may only change the first point's type, so each gain must give the same peak
        // for all four shapes.
        for (int32_t shape = 0; shape < 4; ++shape) {
            MultiSegmentCurve curve;
            BuildResonancePreviewCurve(curve, shape, 0.3f, c.gain);
            ASSERT_EQ(curve.CountPoints(), 3);
            EXPECT_FLOAT_EQ(curve.GetPoint(1)->value, c.peak) << c.gain;
            EXPECT_FLOAT_EQ(curve.GetPoint(0)->value, 1);
            EXPECT_FLOAT_EQ(curve.GetPoint(2)->x, 2);
            EXPECT_EQ(curve.GetPoint(0)->type, shape);
        }
    }
}

TEST_F(ControllerPanel, TheCurveRowIsEnabledOnlyForTheExponentialShapes) {
    PanelRig rig(kResonanceType);
    Show(rig);
    auto& panel = *static_cast<UIResonanceCC*>(rig.panel);
    UIMIDIParameter* curve = rig.Row("Curve");
    ASSERT_NE(curve, nullptr);
    EXPECT_FALSE(curve->Slider()->IsEnabled()) << "Sinc by default";
    // Indexed by the shape's number: 0 and 1 use the curve, 2 and 3 do not.
    const bool enabled[] = {true, true, false, false};
    // In this order each choice after the first flips the row's state, so a row that stopped
    // following the selector would be noticed.
    for (int32_t shape : {3, 0, 2, 1}) {
        panel.shapeControl->ChooseValue(shape);
        EXPECT_EQ(static_cast<ResonanceCC*>(rig.module)->shape.load(), shape);
        EXPECT_EQ(curve->Slider()->IsEnabled(), enabled[shape]) << shape;
    }
    // Typing the gain must rebuild the preview at once, with no refresh call: 1 + 30 / 6 = 6, held
    // at 2.
    rig.Type("Gain", "30");
    EXPECT_FLOAT_EQ(panel.PreviewCurve().GetPoint(1)->value, 2);
}

}  // namespace
