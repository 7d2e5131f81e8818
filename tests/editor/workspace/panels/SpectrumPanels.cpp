// The detune, decay and partial viewer panels: the oscillator count and its editor, a
// refresh after a preset, the decay's axes by mode and sample rate with the points kept,
// the viewer following the playing partials through a preset, and every control heard.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "editor/curves/curve/UICurveEditor.h"
#include "editor/curves/detune/UIDetuneEditor.h"
#include "editor/curves/scale/FrequencyScale.h"
#include "editor/curves/viewer/UIPartialViewer.h"
#include "editor/workspace/panels/CurvePanelParts.h"
#include "editor/workspace/panels/UIDecay.h"
#include "editor/workspace/panels/UIDetune.h"
#include "editor/workspace/panels/UIPartialScope.h"
#include "engine/processors/effects/Detune.h"
#include "engine/processors/envelopes/Decay.h"
#include "engine/processors/routing/PartialScope.h"
#include "engine/sound/Sound.h"
#include "tests/editor/workspace/panels/PanelTest.h"
#include "tests/support/WaitUntil.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"
#include "ui/controls/selectors/UIValueSelector.h"

namespace {

constexpr int32_t kScopeType = 8;
constexpr int32_t kDetuneType = 19;
constexpr int32_t kDecayType = 25;
constexpr auto kPatience = std::chrono::seconds(10);
constexpr auto kStep = std::chrono::milliseconds(1);

class SpectrumPanel : public PanelTest {
public:
    void PressButton(UIButton* button) { Press(button); }

protected:
    // Whether the editor shows a bar at the module's first ratio.
    static bool ShowsFirstOscillator(UIDetune& panel, Detune& detune) {
        int32_t part = 0;
        const PPoint at(panel.editor->RatioToX(detune.ratios[0]), panel.editor->Frame().bottom - 3);
        return panel.editor->FindOscillatorAt(at, &part) >= 0;
    }
    static void TurnCount(UIDetune& panel, float delta) {
        UIValueSelector<int32_t>& count = *panel.countControl;
        ASSERT_TRUE(count.Window()->LockWindow());
        count.MouseWheel(count.Frame().Center(), delta, 0);
        count.Window()->UnlockWindow();
    }
};

TEST_F(SpectrumPanel, TheOscillatorCountRunsFromNoneToEight) {
    PanelRig rig(kDetuneType);
    Show(rig, 700, 300);
    auto& panel = *static_cast<UIDetune*>(rig.panel);
    auto& detune = *static_cast<Detune*>(rig.module);
    EXPECT_EQ(panel.countControl->GetValue(), Detune::kDefaultOscillators);
    EXPECT_EQ(panel.countControl->Minimum(), 0);
    EXPECT_EQ(panel.countControl->Maximum(), 8);
    EXPECT_TRUE(ShowsFirstOscillator(panel, detune));
    rig.StartRendering();
    for (int32_t i = 0; i < 12; ++i) TurnCount(panel, -1);  // down to the end and past it
    rig.StopRendering();
    EXPECT_EQ(detune.oscillatorCount.load(), 0);
    EXPECT_FALSE(ShowsFirstOscillator(panel, detune)) << "no oscillators left to show";
    for (int32_t i = 0; i < 12; ++i) TurnCount(panel, 1);
    EXPECT_EQ(detune.oscillatorCount.load(), 8) << "no value above the most oscillators";
    EXPECT_TRUE(ShowsFirstOscillator(panel, detune));
}

TEST_F(SpectrumPanel, ARefreshAfterAPresetShowsItsOscillatorsAndPhases) {
    PanelRig rig(kDetuneType);
    Show(rig, 700, 300);
    auto* detune = static_cast<Detune*>(rig.module);
    detune->ratios[0] = 2.5f;
    detune->levels[0] = 0.25f;
    detune->oscillatorCount.store(3);
    detune->phaseMode.store(kDetunePhasesRandom);
    ASSERT_TRUE(rig.LoadPreset());
    rig.panel->UpdateFromProcessor();
    auto& panel = *static_cast<UIDetune*>(rig.panel);
    detune = static_cast<Detune*>(rig.module);
    EXPECT_EQ(panel.countControl->GetValue(), 3);
    EXPECT_EQ(panel.phaseControl->GetValue(), kDetunePhasesRandom);
    EXPECT_FLOAT_EQ(panel.editor->ShownRatio(0), 2.5f);
    EXPECT_LT(panel.editor->ShownAmplitude(0), panel.editor->ShownAmplitude(1)) << "0.25 to 1";
    EXPECT_FLOAT_EQ(panel.scale->maximum, panel.editor->GetMaxRatio());
    EXPECT_GT(panel.scale->maximum, 2.5f);

    // A mutation of the same module: the refresh alone shows it.
    detune->ratios[1] = 3.5f;
    detune->oscillatorCount.store(2);
    detune->phaseMode.store(kDetunePhasesSame);
    rig.panel->UpdateFromProcessor();
    EXPECT_EQ(panel.countControl->GetValue(), 2);
    EXPECT_EQ(panel.phaseControl->GetValue(), kDetunePhasesSame);
    EXPECT_GT(panel.scale->maximum, 3.5f);
}

// The decay's axis and the viewer's ruler (before any partial played) end at half the
// sound's rate, and at 24000 for a sound that reports none (the viewer's not at 20 Hz, the
// floor of an empty snapshot's highest partial).
TEST_F(SpectrumPanel, TheAxesEndAtHalfTheSoundsRateAndAtTwentyFourThousandWithoutOne) {
    struct Case {
        int32_t rate;
        float end;
    };
    const Case cases[] = {{0, 24000}, {44100, 22050}, {96000, 48000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        PanelRig rig(kDecayType);
        rig.sound.sound->SetSampleRate(c.rate);
        // The panel as the workspace would make it now.
        delete rig.panel;
        rig.panel = CreateModulePanel(rig.module, nullptr);
        Show(rig);
        auto& panel = *static_cast<UIDecay*>(rig.panel);
        EXPECT_EQ(panel.EditingMode(), 0);
        EXPECT_FLOAT_EQ(panel.editor->xMax, c.end);
        EXPECT_FLOAT_EQ(panel.scale->maximum, c.end);
        EXPECT_EQ(panel.scale->kind, FS_LINEAR);
        EXPECT_STREQ(panel.editor->readoutFormat.String(), "%.0f Hz ▸ %.1f %%");

        PanelRig scopeRig(kScopeType);
        scopeRig.sound.sound->SetSampleRate(c.rate);
        delete scopeRig.panel;
        scopeRig.panel = CreateModulePanel(scopeRig.module, nullptr);
        auto& scope = *static_cast<UIPartialScope*>(scopeRig.panel);
        EXPECT_FLOAT_EQ(scope.viewer->GetAxisMaximum(), c.end);
        EXPECT_FLOAT_EQ(scope.scale->maximum, c.end);
        EXPECT_TRUE(scope.scale->allowKindSwitch);
        EXPECT_FALSE(scope.scale->allowMaxEdit);
    }
}

TEST_F(SpectrumPanel, PartialModeShowsTwoHundredPartialsAndMovesNoPoint) {
    PanelRig rig(kDecayType);
    Show(rig);
    auto& panel = *static_cast<UIDecay*>(rig.panel);
    auto& decay = *static_cast<Decay*>(rig.module);
    MultiSegmentCurve& curve = decay.rateCurves.GetEnvelope(0)->curve;
    {
        ModuleHandle::EditStep step = panel.editor->Handle().Edit();
        ASSERT_TRUE(step);
        curve.InsertPoint(5000, 0.5f, 0.5f, 0, 0);
    }
    const int32_t points = curve.CountPoints();
    rig.StartRendering();
    Press(panel.partialButton);
    EXPECT_EQ(decay.rateCurves.GetMode(), 3);
    EXPECT_EQ(panel.EditingMode(), 1);
    EXPECT_EQ(panel.scale->kind, FS_PARTIAL_FREQUENCY);
    EXPECT_FLOAT_EQ(panel.scale->maximum, 200);
    EXPECT_FLOAT_EQ(panel.editor->xMin, 0);
    EXPECT_FLOAT_EQ(panel.editor->xMax, 200);
    EXPECT_STREQ(panel.editor->readoutFormat.String(), "%.1fx ▸ %.1f %%");
    EXPECT_EQ(panel.frequencyButton->GetState(), 0) << "radio buttons";
    Press(panel.frequencyButton);
    rig.StopRendering();
    EXPECT_EQ(decay.rateCurves.GetMode(), 0);
    EXPECT_FLOAT_EQ(panel.scale->maximum, HalfSampleRate(rig.module));
    ASSERT_EQ(curve.CountPoints(), points);
    const int32_t last = points - 1;
    EXPECT_FLOAT_EQ(curve.GetPoint(last)->x, 5000) << "the points are not converted";
    EXPECT_FLOAT_EQ(curve.GetPoint(last)->value, 0.5f);

    // Another mode is only stored.
    panel.SetEditingMode(7);
    EXPECT_EQ(panel.EditingMode(), 7);
    EXPECT_EQ(decay.rateCurves.GetMode(), 0);
    EXPECT_FLOAT_EQ(panel.editor->xMax, HalfSampleRate(rig.module));

    // A module whose rates lie over partials opens in partials mode.
    decay.rateCurves.SetMode(3);
    PanelRig other(kDecayType);
    static_cast<Decay*>(other.module)->rateCurves.SetMode(3);
    delete other.panel;
    other.panel = CreateModulePanel(other.module, nullptr);
    EXPECT_EQ(static_cast<UIDecay*>(other.panel)->EditingMode(), 1);
    EXPECT_EQ(static_cast<UIDecay*>(other.panel)->partialButton->GetState(), 1);
}

TEST_F(SpectrumPanel, APresetsDecayRatesAreTheOnesEdited) {
    PanelRig rig(kDecayType);
    Show(rig);
    static_cast<Decay*>(rig.module)->rateCurves.SetMode(3);
    ASSERT_TRUE(rig.LoadPreset());
    auto& panel = *static_cast<UIDecay*>(rig.panel);
    auto& loaded = *static_cast<Decay*>(rig.module);
    EXPECT_EQ(panel.editor->Curve(), &loaded.rateCurves.GetEnvelope(0)->curve);
    EXPECT_EQ(panel.editor->Envelopes(), &loaded.rateCurves);
    EXPECT_EQ(panel.EditingMode(), 1) << "the preset's rates lie over partials";
}

// The box's reset frees the module's rate curve and makes a flat one over frequencies: the
// refresh shows and edits that one (the freed one drawn would be a use after free, ASan),
// in frequency mode with its button on.
TEST_F(SpectrumPanel, AResetDecaysNewCurveIsTheOneShownAndEdited) {
    PanelRig rig(kDecayType);
    Show(rig);
    auto& panel = *static_cast<UIDecay*>(rig.panel);
    auto& decay = *static_cast<Decay*>(rig.module);
    Press(panel.partialButton);
    ASSERT_EQ(panel.EditingMode(), 1);
    // A refresh in the same mode keeps the partial count set on the ruler.
    ASSERT_TRUE(panel.Window()->LockWindow());
    panel.scale->ApplyHarmonicCount(50);
    panel.UpdateFromProcessor();
    panel.Window()->UnlockWindow();
    EXPECT_FLOAT_EQ(panel.editor->xMax, 50);
    EXPECT_FLOAT_EQ(panel.scale->maximum, 50);
    rig.StartRendering();
    ASSERT_TRUE(panel.Window()->LockWindow());
    if (ModuleHandle::EditStep step = panel.editor->Handle().Edit()) decay.ResetToDefaults();
    panel.UpdateFromProcessor();
    panel.Window()->UnlockWindow();
    Redraw();
    rig.StopRendering();
    MultiSegmentCurve& curve = decay.rateCurves.GetEnvelope(0)->curve;
    EXPECT_EQ(panel.editor->Curve(), &curve);
    EXPECT_EQ(panel.editor->Envelopes(), &decay.rateCurves);
    EXPECT_EQ(panel.EditingMode(), 0);
    EXPECT_EQ(decay.rateCurves.GetMode(), 0);
    EXPECT_EQ(panel.frequencyButton->GetState(), 1);
    EXPECT_EQ(panel.partialButton->GetState(), 0);
    EXPECT_FLOAT_EQ(panel.editor->xMax, HalfSampleRate(rig.module));
}

TEST_F(SpectrumPanel, TheDecayLiveModeReachesTheEditor) {
    PanelRig rig(kDecayType);
    Show(rig);
    auto& panel = *static_cast<UIDecay*>(rig.panel);
    ASSERT_TRUE(panel.Window()->LockWindow());
    panel.SetLiveMode(true);
    EXPECT_TRUE(panel.editor->LiveMode());
    panel.SetLiveMode(false);
    panel.Window()->UnlockWindow();
    EXPECT_FALSE(panel.editor->LiveMode());
}

// The viewer's thread waits on the module's snapshots: it shows the partials that play,
// and a preset that frees the module leaves it waiting on nothing freed (ASan), even when
// the panel hears of the new module only after the thread's next round.
TEST_F(SpectrumPanel, TheViewerFollowsThePlayingPartialsThroughAPreset) {
    PanelRig rig(kScopeType);
    Show(rig);
    rig.StartRendering();
    auto viewerShows = [&] {
        UIPartialViewer* viewer = static_cast<UIPartialScope*>(rig.panel)->viewer;
        const int64_t before = viewer->FramesReceived();
        return WaitUntil(
            [&] {
                Redraw();
                return viewer->FramesReceived() >= before + 2 && viewer->FramePointCount() > 0;
            },
            kPatience, kStep);
    };
    ASSERT_TRUE(viewerShows());
    auto& panel = *static_cast<UIPartialScope*>(rig.panel);
    EXPECT_EQ(panel.viewer->FramePointCount(), rig.rendering->Played());
    EXPECT_TRUE(panel.scale->zoomable);
    ASSERT_TRUE(rig.LoadPreset([] {
        std::this_thread::sleep_for(
            std::chrono::microseconds(4 * UIPartialViewer::kRoundMicroseconds));
    }));
    {
        // As the workspace lays out the box that shows the new module.
        UIWindowLockGuard guard(rig.panel->Window(), true);
        rig.panel->Relayout(640, 480);
    }
    ASSERT_TRUE(viewerShows()) << "the new module's partials";
    rig.StopRendering();
}

// Each control of the detune and decay panels changes what a note sounds like: the same
// note with the control left alone and with it moved before the note (a decay's rates are
// taken when the note starts).
TEST_F(SpectrumPanel, EveryControlIsHeard) {
    struct Case {
        const char* name;
        int32_t type;
        void (*change)(SpectrumPanel&, PanelRig&);
        void (*prepare)(PanelRig&) = nullptr;  // both rigs
    };
    // Fast above 100 (Hz or partials): every partial over frequencies, few over partials.
    auto stepAtHundred = [](PanelRig& rig) {
        auto& panel = *static_cast<UIDecay*>(rig.panel);
        ModuleHandle::EditStep step = panel.editor->Handle().Edit();
        MultiSegmentCurve* curve = panel.editor->Curve();
        curve->InsertPoint(50, 0, 0.5f, 0, 0);
        curve->InsertPoint(100, 0.5f, 0.5f, 0, 0);
    };
    const Case cases[] = {
        {"no oscillators", kDetuneType,
         [](SpectrumPanel&, PanelRig& rig) {
             for (int32_t i = 0; i < 8; ++i) TurnCount(*static_cast<UIDetune*>(rig.panel), -1);
         }},
        {"detune mix", kDetuneType, [](SpectrumPanel&, PanelRig& rig) { rig.Type("Mix", "0"); }},
        {"detune amount", kDetuneType,
         [](SpectrumPanel&, PanelRig& rig) { rig.Type("Detune", "100"); }},
        {"same phases", kDetuneType,
         [](SpectrumPanel&, PanelRig& rig) {
             static_cast<UIDetune*>(rig.panel)->phaseControl->ChooseValue(kDetunePhasesSame);
         }},
        {"decay rates", kDecayType,
         [](SpectrumPanel&, PanelRig& rig) {
             auto& panel = *static_cast<UIDecay*>(rig.panel);
             ModuleHandle::EditStep step = panel.editor->Handle().Edit();
             MultiSegmentCurve* curve = panel.editor->Curve();
             for (int32_t i = 0; i < curve->CountPoints(); ++i) curve->GetPoint(i)->value = 0.3f;
         }},
        {"decay rates over partials", kDecayType,
         [](SpectrumPanel& test, PanelRig& rig) {
             test.PressButton(static_cast<UIDecay*>(rig.panel)->partialButton);
         },
         stepAtHundred},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelRig plain(c.type);
        PanelRig rig(c.type);
        Show(rig, 700, 300);
        if (c.prepare != nullptr) {
            c.prepare(plain);
            c.prepare(rig);
        }
        const HeldSoundMeasure before = plain.HeldSound();
        ASSERT_GT(before.level, 1e-4f);
        c.change(*this, rig);
        const HeldSoundMeasure after = rig.HeldSound();
        EXPECT_TRUE(after.DiffersFrom(before)) << before.level << " " << before.crossings << " to "
                                               << after.level << " " << after.crossings;
    }
}

}  // namespace
