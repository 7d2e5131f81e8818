// The tremolo's and the vibrato's panels: one curve of three shown at a time, each curve
// with its own mode, the timeline only for rate and depth, the rate's top at the setting's
// maximum rate, and the waveform pop-up.

#include <gtest/gtest.h>

#include "editor/context/EditorSettings.h"
#include "editor/curves/curve/UICurveEditor.h"
#include "editor/curves/scale/FrequencyScale.h"
#include "editor/curves/timelines/Timeline.h"
#include "editor/workspace/panels/CurvePanelParts.h"
#include "editor/workspace/panels/UILFOPanels.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/processors/modulation/FrequencyLFO.h"
#include "tests/editor/workspace/panels/PanelTest.h"

namespace {

constexpr int32_t kTremoloType = 6;
constexpr int32_t kVibratoType = 7;

// The rig hands out its panel and module as base types, so the tests cast them down. The casts are
// unchecked and hold only for the two types above.
class LFOPanel : public PanelTest {
protected:
    UIFrequencyLFOPanel& Panel(PanelRig& rig) {
        return *static_cast<UIFrequencyLFOPanel*>(rig.panel);
    }
};

TEST_F(LFOPanel, EachCurveShowsItsOwnArrayModeAndTimeline) {
    // Both modules are a FrequencyLFO behind the same panel class, so one body covers them and
    // only the label's prefix differs.
    for (int32_t type : {kTremoloType, kVibratoType}) {
        PanelRig rig(type);
        Show(rig);
        auto& panel = Panel(rig);
        auto& lfo = *static_cast<FrequencyLFO*>(rig.module);
        const char* prefix = type == kTremoloType ? "Tremolo" : "Vibrato";
        EXPECT_EQ(panel.SelectedCurve(), 0) << "a new panel starts on the rate";
        EXPECT_EQ(panel.editor->Envelopes(), &lfo.rateCurves);
        EXPECT_EQ(panel.editor->valueLabel, PString(prefix) + " LFO Rate");

        Press(panel.curveButtons[2]);
        EXPECT_EQ(panel.SelectedCurve(), 2);
        EXPECT_TRUE(panel.timelineRow->IsHidden()) << "the phase has no timeline";
        // The phase is a single curve, where rate and depth are sets of curves along a timeline;
        // that is why this step compares Curve() and not Envelopes().
        EXPECT_EQ(panel.editor->Curve(), &lfo.initialPhase.curve);
        EXPECT_EQ(panel.editor->valueKind, kCurvePhase);
        EXPECT_EQ(panel.curveButtons[0]->GetState(), 0);

        Press(panel.curveButtons[1]);
        EXPECT_FALSE(panel.timelineRow->IsHidden());
        EXPECT_EQ(panel.timeline->envelopes, &lfo.depthCurves);
        // Coming back from the phase, the timeline must be bound to the depth's curves with its
        // first keyframe selected.
        EXPECT_TRUE(panel.timeline->KeyframeSelected(0));
        EXPECT_EQ(panel.editor->valueLabel, PString(prefix) + " LFO Depth");

        // Depth over partials, rate over frequency: each curve keeps its own.
        lfo.rateCurves.SetMode(0);
        panel.SelectCurve(1);
        Press(panel.partialButton);
        // Mode 3 is partials and mode 0 is frequency. The press may change only the shown curve's
        // mode, so the rate keeps the 0 set on it directly.
        EXPECT_EQ(lfo.depthCurves.GetMode(), 3);
        EXPECT_EQ(lfo.rateCurves.GetMode(), 0);
        EXPECT_STREQ(panel.editor->readoutFormat.String(), "%.1fx ▸ %.1f %%");
        Press(panel.curveButtons[0]);
        EXPECT_EQ(panel.FrequencyMode(), 0);
        EXPECT_EQ(panel.frequencyButton->GetState(), 1);
        EXPECT_EQ(panel.partialButton->GetState(), 0);
        EXPECT_STREQ(panel.editor->readoutFormat.String(), "%.0f Hz ▸ %.3f Hz");
        // Over frequency the horizontal axis ends at half the sample rate.
        EXPECT_FLOAT_EQ(panel.editor->xMax, HalfSampleRate(rig.module));
        // Valid indices are 0 to 2; another one leaves the selection as it was.
        panel.SelectCurve(3);
        EXPECT_EQ(panel.SelectedCurve(), 0) << "no fourth curve";
    }
}

TEST_F(LFOPanel, TheRateEditorTopsAtTheMaximumRate) {
    PanelRig rig(kTremoloType);
    Show(rig);
    auto& panel = Panel(rig);
    EXPECT_FLOAT_EQ(EditorSettings::maxLfoRate, 10);
    EXPECT_FLOAT_EQ(panel.editor->minimumTop, 10);
    EXPECT_FLOAT_EQ(panel.editor->yMax, 10);
    EXPECT_EQ(panel.editor->valueKind, kCurveFrequency);
    panel.SelectCurve(1);
    // Depth is stored from 0 to 1, though its readout is in percent.
    EXPECT_FLOAT_EQ(panel.editor->yMax, 1);
}

// The time-mode block and the waveform links read the LFO: each closes when a preset
// replaces the LFO and when the panel goes, and nothing freed is read (ASan).
TEST_F(LFOPanel, TheTimelineAndWaveformPopUpsCloseWithTheirLFO) {
    for (int32_t button = 0; button < 2; ++button) {
        SCOPED_TRACE(button);
        // Held by pointer so that the rig can be destroyed in mid-test, with the layers still
        // counted afterwards.
        auto rig = std::make_unique<PanelRig>(kVibratoType);
        Show(*rig);
        auto& panel = Panel(*rig);
        // The buttons are looked up through the panel on each call, so the second call presses
        // those present after the preset.
        auto open = [&panel, button, this] {
            if (button == 0) {
                panel.SelectCurve(1);
                Press(static_cast<UIButton*>(panel.timelineRow->ChildAt(0)->ChildAt(0)));
            } else {
                Press(panel.waveformButton);
            }
        };
        const int32_t before = Layers();
        open();
        EXPECT_EQ(Layers(), before + 1);
        ASSERT_TRUE(rig->LoadPreset());
        EXPECT_EQ(Layers(), before) << "the replaced LFO's pop-up";
        // Drawing after the close would touch anything still pointing at the replaced LFO.
        Redraw();
        open();
        EXPECT_EQ(Layers(), before + 1);
        // The pop-up is open here, so destroying the rig has to take it along.
        rig.reset();
        EXPECT_EQ(Layers(), before);
        Redraw();
    }
}

// The waveform button is the control of the LFO's shape row, says the row's help, and is
// found again by the row's name once a preset has built the panel anew.
TEST_F(LFOPanel, TheWaveformButtonIsTheShapeRowsControl) {
    for (int32_t type : {kTremoloType, kVibratoType}) {
        SCOPED_TRACE(type);
        PanelRig rig(type);
        Show(rig);
        auto& panel = Panel(rig);
        // This reference is read again after the preset loads, so the layout must outlive the
        // replaced module.
        const SettingDescription& shape = rig.module->Layout()->settings[0];
        EXPECT_STREQ(shape.name, "LFO Shape");
        EXPECT_EQ(rig.panel->ControlOf(shape.name), panel.waveformButton);
        // Two null strings would compare equal below, so null is ruled out first.
        ASSERT_NE(panel.waveformButton->HelpText(), nullptr);
        EXPECT_STREQ(panel.waveformButton->HelpText(), shape.help);
        ASSERT_TRUE(rig.LoadPreset());
        EXPECT_EQ(rig.panel->ControlOf(shape.name), panel.waveformButton) << "the new button";
    }
}

TEST_F(LFOPanel, ADeeperTremoloChangesTheSound) {
    PanelRig rig(kTremoloType);
    Show(rig);
    auto& lfo = *static_cast<FrequencyLFO*>(rig.module);
    auto& panel = Panel(rig);
    panel.SelectCurve(1);
    // Returns the spread of 40 readings, not a level: readings between 0.02 and 0.05 give 0.03. A
    // steady note gives nearly 0.
    auto level = [&] {
        float low = 1e9f, high = 0;
        for (int i = 0; i < 40; ++i) {
            const float l = rig.HeldLevel();
            low = std::min(low, l);
            high = std::max(high, l);
        }
        return high - low;
    };
    {
        // The edit step ends with this block, before level() takes its readings.
        ModuleHandle::EditStep step = panel.editor->Handle().Edit();
        MultiSegmentCurve* depth = panel.editor->Curve();
        // With every point at 0 the depth is 0 wherever the curve is read.
        for (int32_t i = 0; i < depth->CountPoints(); ++i) depth->GetPoint(i)->value = 0;
    }
    const float flat = level();
    {
        ModuleHandle::EditStep step = panel.editor->Handle().Edit();
        MultiSegmentCurve* depth = panel.editor->Curve();
        for (int32_t i = 0; i < depth->CountPoints(); ++i) depth->GetPoint(i)->value = 1;
    }
    // Confirms that the edits went to the depth's curves and not to the rate's.
    EXPECT_EQ(&lfo.depthCurves, panel.editor->Envelopes());
    // The flat spread is the baseline, so variation the note has without tremolo doesn't count.
    EXPECT_GT(level(), flat + 0.01f);
}

}  // namespace
