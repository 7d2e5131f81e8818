// The waveform mixer's and the wave morpher's panels: what a new one shows, the column
// leaving a narrow box, auto levels, the morpher's keyframes added, interpolated, copied and
// removed through its strip, and every control changing what the sound plays.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/curves/lines/UILineSegmentView.h"
#include "editor/curves/timelines/GenericTimeline.h"
#include "editor/workspace/panels/UISimpleWaveforms.h"
#include "editor/workspace/panels/UIWaveformsWithTimeline.h"
#include "engine/processors/sources/SimpleWaveforms.h"
#include "engine/processors/sources/WaveMorpher.h"
#include "synth/partials/Partials.h"
#include "synth/partials/PartialsPeriod.h"
#include "tests/editor/workspace/panels/PanelTest.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UILabelGroup.h"
#include "ui/widgets/UIString.h"

namespace {

// The rig builds the module and its panel from this type number, and the casts in the fixture rely
// on the matching one being used.
constexpr int32_t kWaveformsType = 21;
constexpr int32_t kMorpherType = 35;
// Modifier bits, combined with |: a Ctrl-click with Shift passes 3.
constexpr int kShift = 1, kCtrl = 2;

using W = WaveformOptions;

// The levels in the mixer's parameter order (the morpher's values share it).
const char* const kLevelNames[] = {"Sine",       "Triangle",  "Saw",     "Square",
                                   "Even Harm.", "Odd Harm.", "Octaves", "Fifths"};

// The highest signed sample, not the largest magnitude: samples reaching 0.4 and -0.9 give 0.4.
// The array must hold at least one sample, since the end iterator would otherwise be dereferenced.
float Peak(TArray<float>& samples) {
    return *std::max_element(samples.begin(), samples.end());
}

// Whether any label of the tree (a text, a label group's, a button's or check box's, a
// controller's) is the given one.
bool Shows(const UIElement* element, const std::string& text) {
    // A widget without a label may hand over null; the check keeps it from reaching the string
    // comparison and makes it count as no match.
    auto is = [&text](const char* shown) { return shown != nullptr && text == shown; };
    if (const auto* s = dynamic_cast<const UIString*>(element); s && is(s->Text())) return true;
    if (const auto* g = dynamic_cast<const UILabelGroup*>(element); g && is(g->Label()))
        return true;
    if (const auto* b = dynamic_cast<const UIButton*>(element); b && is(b->GetLabel())) return true;
    for (int i = 0; i < element->CountChildren(); ++i)
        if (Shows(element->ChildAt(i), text)) return true;
    return false;
}

// Typed access to the rig's panel and module, plus the clicks and value changes a user would make.
// The accessors read the rig afresh on each call, so they still reach the right objects after a
// preset has replaced the processor.
class WaveformPanel : public PanelTest {
protected:
    // The cast is unchecked: the rig must have been built with kWaveformsType. The morpher's two
    // accessors below need kMorpherType in the same way.
    static UISimpleWaveforms& Mixer(PanelRig& rig) {
        return *static_cast<UISimpleWaveforms*>(rig.panel);
    }
    static UIWaveformsWithTimeline& Morpher(PanelRig& rig) {
        return *static_cast<UIWaveformsWithTimeline*>(rig.panel);
    }
    static WaveformsWithTimeline& MorpherModule(PanelRig& rig) {
        return *static_cast<WaveformsWithTimeline*>(rig.module);
    }

    // A Ctrl-click (with Shift when asked) on the strip at the position, as the user makes
    // it: the button is up again before the strip could wait for a drag. Answers the
    // position the strip maps the pixel to.
    static float AddOnStrip(PanelRig& rig, float position, bool shift) {
        GenericTimeline* strip = Morpher(rig).timeline;
        const PRect f = strip->Frame();
        // The x is floored to a whole pixel, so the keyframe lands slightly beside the requested
        // position. Tests that depend on the exact place must use the returned value instead of
        // their own argument.
        const PPoint at(std::floor(strip->PositionToX(position)), f.top + f.Height() / 2);
        ClickStrip(strip, at, kCtrl | (shift ? kShift : 0));
        return strip->XToPosition(at.x);
    }
    // A Ctrl-click exactly on an existing keyframe removes it, where AddOnStrip's click on a free
    // place adds one. The position comes from the breakpoint, not from the settings.
    static void RemoveOnStrip(PanelRig& rig, int32_t k) {
        GenericTimeline* strip = Morpher(rig).timeline;
        const PRect f = strip->Frame();
        // Adding a half before flooring rounds to the nearest pixel: 140.7 becomes 141, where a
        // plain floor would give 140 and sit further from the keyframe.
        const float x = std::floor(
            strip->PositionToX(MorpherModule(rig).Breakpoint(k)->timelinePosition) + 0.5f);
        ClickStrip(strip, PPoint(x, f.top + f.Height() / 2), kCtrl);
    }
    // Returns nothing because the ASSERT macros need a void function. A failed one leaves only
    // this helper, and the calling test goes on, so callers check the keyframe count afterwards.
    static void ClickStrip(GenericTimeline* strip, PPoint at, int modifiers) {
        auto* window = static_cast<HeadlessWindow*>(strip->Window());
        ASSERT_NE(window, nullptr);
        window->SetPointer(at);
        // No button is held when the strip asks the window, so the press is taken as a finished
        // click and not as the start of a drag.
        window->SetButtons(0);
        window->SetModifiers(modifiers);
        // The strip's mouse handler is called directly here, so the helper takes the window lock
        // around it itself.
        ASSERT_TRUE(window->LockWindow());
        strip->MouseDown(at, 1, 1, modifiers);
        window->UnlockWindow();
        // The modifiers are cleared again so that later actions in the same test don't run as
        // Ctrl-clicks.
        window->SetModifiers(0);
    }
    // The generated controls of the panel's table by row name: a number field (inside its
    // label group) and a switch.
    static UIValueSelector<int32_t>* NumberOf(PanelRig& rig, const char* row) {
        // A wrong or missing row is reported with its name and answered with null, as is a group
        // whose first child is not an integer selector. Only the tests that assert the result
        // first stop cleanly on null.
        auto* group = dynamic_cast<UILabelGroup*>(rig.panel->ControlOf(row));
        EXPECT_NE(group, nullptr) << row;
        if (group == nullptr || group->Children().empty()) return nullptr;
        return dynamic_cast<UIValueSelector<int32_t>*>(group->Children()[0]);
    }
    static UIUniversalControllerT<int32_t>* SwitchOf(PanelRig& rig, const char* row) {
        auto* control = dynamic_cast<UIUniversalControllerT<int32_t>*>(rig.panel->ControlOf(row));
        EXPECT_NE(control, nullptr) << row;
        return control;
    }
    // The selected keyframe's values, as the panel's selectors set them.
    static void SetValue(PanelRig& rig, int32_t value, float v) {
        UIValueSelector<float>* selector = Morpher(rig).valueSelectors[static_cast<size_t>(value)];
        selector->SetValue(v);
        // What the selector reports after a user's change.
        selector->MouseWheel(selector->Frame().Center(), 0, 0);
    }
};

TEST_F(WaveformPanel, ANewMixerShowsASawOfAHundredHarmonics) {
    PanelRig rig(kWaveformsType);
    Show(rig, 900, 600);
    UISimpleWaveforms& panel = Mixer(rig);
    ASSERT_NE(NumberOf(rig, "Harmonics"), nullptr);
    EXPECT_EQ(NumberOf(rig, "Harmonics")->GetValue(), 100);
    for (const char* name : kLevelNames) {
        ASSERT_NE(rig.Row(name), nullptr) << name;
        // Only the saw sounds in a new mixer: its level is 100 and the other seven are 0.
        EXPECT_FLOAT_EQ(rig.Row(name)->Parameter().GetValue(), std::string(name) == "Saw" ? 100 : 0)
            << name;
    }
    EXPECT_EQ(panel.waveformView->SampleCount(), kPeriodSamples);
    // One bar for each partial. A saw has a partial at every harmonic, so 100 harmonics give 100
    // bars; a square, having only odd ones, would give fewer.
    EXPECT_EQ(panel.waveformView->BarCount(), 100);
}

TEST_F(WaveformPanel, ANarrowBoxShowsOnlyThePicture) {
    for (int32_t type : {kWaveformsType, kMorpherType}) {
        SCOPED_TRACE(type);
        PanelRig rig(type);
        // Both panels share this base, which holds the column and the picture, so one check serves
        // for the two types.
        auto& panel = *static_cast<UIWaveformMixPanel*>(rig.panel);
        // The wide layout comes first to prove that the column was there, so that its exclusion
        // afterwards is the result of narrowing the box.
        Show(rig, 900, 600);
        EXPECT_GT(panel.controlsColumn->Frame().Width(), 100) << "a wide box shows the column";
        rig.panel->SetFrame(PRect(0, 0, 120, 600));
        // Setting the frame does not stand in for the layout pass, so the layout is run explicitly
        // with the same size before the flag and widths are read.
        rig.panel->Relayout(120, 600);
        EXPECT_TRUE(panel.controlsColumn->Flags() & UI_TEMPORARILY_EXCLUDED_FROM_LAYOUT);
        EXPECT_GT(panel.waveformView->Frame().Width(), 90) << "the picture keeps the room";
    }
}

TEST_F(WaveformPanel, TheMorpherHasNoRandomPhasesSwitchTheMixerHas) {
    for (int32_t type : {kWaveformsType, kMorpherType}) {
        PanelRig rig(type);
        Show(rig, 900, 600);
        EXPECT_TRUE(Shows(rig.panel, "Wipe Negative Amplitudes:")) << type;
        EXPECT_TRUE(Shows(rig.panel, "Odd Flip Sign:")) << type;
        // Comparing two truth values checks both directions at once: the label must be present for
        // the mixer and absent for the morpher.
        EXPECT_EQ(Shows(rig.panel, "Randomize Phases:"), type == kWaveformsType) << type;
    }
}

// Auto Adjust divides the seven levels (not Fifths) by the peak of one period, and leaves
// a mix whose period never rises above 0 alone.
TEST_F(WaveformPanel, AutoAdjustScalesSevenLevelsByThePeriodsPeak) {
    struct Case {
        const char* what;
        float levels[8];
    };
    // Fifths is nonzero in the first two mixes, so scaling it by mistake would show. If the loud
    // mix peaked at 1.6, Sine would go from 80 to 50 while Fifths stayed at 60. The silent mix has
    // a peak of 0 and must not be divided.
    const Case cases[] = {
        {"loud", {80, 40, 100, 30, 20, 10, 50, 60}},
        {"quiet", {10, 0, 5, 0, 0, 0, 0, 3}},
        {"silent", {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            PanelRig rig(kWaveformsType);
            Show(rig, 900, 600);
            auto& waves = *static_cast<SimpleWaveforms*>(rig.module);
            for (int32_t i = 0; i < 8; ++i) waves.Parameter(i)->SetValue(c.levels[i]);
            Partials mix;
            // The peak is worked out from the levels before the button is pressed, since the press
            // overwrites them.
            waves.GenerateWaveform(nullptr, mix, 60, true);
            TArray<float> period;
            RenderOnePeriod(mix, period);
            const float peak = Peak(period);
            Press(Mixer(rig).autoAdjustButton);
            for (int32_t i = 0; i < 8; ++i) {
                // Index 7 is Fifths, which keeps its level. Writing the test as !(peak > 0) also
                // covers a peak that is not a number, for which peak <= 0 would be false.
                const float expected = i == 7 || !(peak > 0) ? c.levels[i] : c.levels[i] / peak;
                EXPECT_NEAR(waves.Parameter(i)->GetValue(), expected, 1e-3f) << kLevelNames[i];
            }
        }
        {
            PanelRig rig(kMorpherType);
            Show(rig, 900, 600);
            WaveformsWithTimeline& morpher = MorpherModule(rig);
            for (int32_t i = 0; i < 8; ++i) SetValue(rig, i, c.levels[i]);
            // A copy, not a reference: the button changes the keyframe's settings in place, and
            // the expected values need the old ones.
            WaveformOptions before = *morpher.GetCurrentWaveformOptions();
            for (int32_t i = 0; i < 8; ++i) ASSERT_FLOAT_EQ(before.values[i], c.levels[i]);
            Partials mix;
            WaveformSnapshotBuilder builder;
            // The builder gets the keyframe's settings and the morpher's own harmonic count, so
            // the peak found here belongs to the same mix the button measures.
            builder.Build(mix, before, morpher.harmonicCount, true);
            TArray<float> period;
            RenderOnePeriod(mix, period);
            const float peak = Peak(period);
            Press(Morpher(rig).autoAdjustButton);
            const WaveformOptions& after = *morpher.GetCurrentWaveformOptions();
            for (int32_t i = 0; i < 8; ++i) {
                const float expected = i == 7 || !(peak > 0) ? c.levels[i] : c.levels[i] / peak;
                EXPECT_NEAR(after.values[i], expected, 1e-3f) << kLevelNames[i];
                // The selector may hold the exact level or a whole number. For an expected 33.4
                // the rounded value is 33, and both 33 and 33.4 lie within the half unit allowed.
                EXPECT_NEAR(Morpher(rig).valueSelectors[static_cast<size_t>(i)]->GetValue(),
                            std::round(expected), 0.5f + 1e-3f)
                    << "the selector shows it";
            }
            // The played snapshot follows the new levels.
            Partials rebuilt;
            builder.Build(rebuilt, after, morpher.harmonicCount, true);
            // The edited keyframe of a new morpher is the first, so breakpoint 0 is compared with
            // the snapshot built from the current settings. The first partial's amplitude is
            // enough to reveal a stale one.
            EXPECT_NEAR(morpher.Breakpoint(0)->FieldOf(0, Partials::kAmplitude),
                        rebuilt.FieldOf(0, Partials::kAmplitude), 1e-6f);
        }
    }
}

TEST_F(WaveformPanel, AShiftAddBlendsItsNeighboursInProportionToItsPlace) {
    PanelRig rig(kMorpherType);
    Show(rig, 900, 600);
    WaveformsWithTimeline& morpher = MorpherModule(rig);
    // Sine 0 at the start, 100 at the end.
    Morpher(rig).SelectKeyframe(0);
    SetValue(rig, W::kSine, 0);
    // The dampings differ by one whole unit, so the blend can be read directly: a quarter of the
    // way from 2 to 3 is 2.25.
    SetValue(rig, W::kOctavesDamping, 2);
    Morpher(rig).SelectKeyframe(1);
    SetValue(rig, W::kSine, 100);
    SetValue(rig, W::kOctavesDamping, 3);
    {
        WaveformOptions* first = morpher.Options(0);
        // Written straight into the first keyframe because the second is selected by now. Only the
        // first has the switch on, so the added keyframe shows which neighbour its switches came
        // from.
        first->flags[W::kEvenFlip] = 1;
    }
    const float at = AddOnStrip(rig, 0.25f, true);
    ASSERT_EQ(morpher.CountBreakpoints(), 3);
    ASSERT_NEAR(at, 0.25f, 0.01f);
    const WaveformOptions& added = *morpher.Options(1);
    // The blend is first * (1 - at) + second * at. With Sine going from 0 to 100, a place of 0.25
    // gives 25. The position actually clicked is used, since the pixel rounding shifts it a
    // little.
    EXPECT_NEAR(added.values[W::kSine], 100 * at, 1e-3f);
    EXPECT_NEAR(added.values[W::kOctavesDamping], 2 + at, 1e-4f);
    EXPECT_EQ(added.flags[W::kEvenFlip], 1) << "the switches are the keyframe's before";
    EXPECT_FLOAT_EQ(morpher.Breakpoint(1)->timelinePosition, at);
    EXPECT_EQ(morpher.currentBreakpoint, 1) << "the new keyframe is the one edited";
    // The selector gets a tolerance of a whole unit because it may show a rounded level, while the
    // stored value above is held to 1e-3.
    EXPECT_NEAR(Morpher(rig).valueSelectors[W::kSine]->GetValue(), 100 * at, 1.0f);
    // Its snapshot is its own mix, made at once.
    Partials expected;
    WaveformSnapshotBuilder builder;
    // Building the mix again from the stored settings gives the reference. No regeneration is
    // called in between, so the add itself must have made the snapshot.
    builder.Build(expected, added, morpher.harmonicCount, true);
    EXPECT_NEAR(morpher.Breakpoint(1)->FieldOf(0, Partials::kAmplitude),
                expected.FieldOf(0, Partials::kAmplitude), 1e-6f);
}

TEST_F(WaveformPanel, APlainAddAndAShiftAddAfterTheLastCopyTheKeyframeBefore) {
    struct Case {
        const char* what;
        float last;  // where the last keyframe is moved first
        float at;
        bool shift;
        int32_t copied;  // the keyframe whose values the new one has
    };
    // At 0.5 with the last keyframe at 1.0, a plain add copies keyframe 0. With the last one moved
    // to 0.5, a click at 0.75 has no right neighbour to blend with, so Shift makes no difference
    // and keyframe 1 is copied.
    const Case cases[] = {
        {"plain add between", 1.0f, 0.5f, false, 0},
        {"shift add after the last", 0.5f, 0.75f, true, 1},
        {"plain add after the last", 0.5f, 0.75f, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PanelRig rig(kMorpherType);
        Show(rig, 900, 600);
        WaveformsWithTimeline& morpher = MorpherModule(rig);
        // The position is changed in the settings, then the breakpoints are rebuilt from them,
        // then the panel is refreshed. In another order the strip would still map the click
        // against the old place.
        morpher.Options(1)->position = c.last;
        morpher.RegenerateBreakpoints(true);
        Morpher(rig).UpdateFromProcessor();
        // Copied by value, because adding a keyframe changes the list that the pointer leads into.
        const WaveformOptions source = *morpher.Options(c.copied);
        AddOnStrip(rig, c.at, c.shift);
        ASSERT_EQ(morpher.CountBreakpoints(), 3);
        // The new keyframe lies directly after the one it copied, hence copied + 1: index 1 in the
        // first case and index 2 in the other two.
        const WaveformOptions& added = *morpher.Options(c.copied + 1);
        for (int32_t i = 0; i < W::kValueCount; ++i)
            EXPECT_FLOAT_EQ(added.values[i], source.values[i]) << i;
        for (int32_t f = 0; f < W::kFlagCount; ++f) EXPECT_EQ(added.flags[f], source.flags[f]);
    }
}

TEST_F(WaveformPanel, RemovingTheLastKeyframeSelectsTheOneBefore) {
    PanelRig rig(kMorpherType);
    Show(rig, 900, 600);
    WaveformsWithTimeline& morpher = MorpherModule(rig);
    AddOnStrip(rig, 0.5f, false);
    ASSERT_EQ(morpher.CountBreakpoints(), 3);
    Morpher(rig).SelectKeyframe(2);
    // The values 77 and 33 differ so that the checks after the removal can tell whose settings the
    // controls show.
    SetValue(rig, W::kTriangle, 77);
    Morpher(rig).SelectKeyframe(1);
    SetValue(rig, W::kTriangle, 33);
    Morpher(rig).SelectKeyframe(2);
    // The removal happens while the sound is being rendered, so the keyframe is taken out of a
    // timeline that is in use.
    rig.StartRendering();
    RemoveOnStrip(rig, 2);
    rig.StopRendering();
    ASSERT_EQ(morpher.CountBreakpoints(), 2);
    EXPECT_EQ(morpher.currentBreakpoint, 1);
    // The selection is kept in two places, the processor and the strip, and both must move from
    // index 2 to 1. An index left at 2 would point past the two remaining keyframes.
    EXPECT_EQ(Morpher(rig).timeline->selectedIndex, 1);
    EXPECT_FLOAT_EQ(morpher.Options(1)->values[W::kTriangle], 33);
    EXPECT_FLOAT_EQ(Morpher(rig).valueSelectors[W::kTriangle]->GetValue(), 33)
        << "the controls show the keyframe before";
    // The first keyframe stays whatever is asked.
    RemoveOnStrip(rig, 0);
    // A timeline always keeps its first keyframe, so this Ctrl-click must leave the count at 2.
    EXPECT_EQ(morpher.CountBreakpoints(), 2);
}

// A dragged keyframe takes its settings along when the drag re-sorts the keyframes.
TEST_F(WaveformPanel, SettingsFollowTheirKeyframeWhenADragReordersThem) {
    PanelRig rig(kMorpherType);
    Show(rig, 900, 600);
    WaveformsWithTimeline& morpher = MorpherModule(rig);
    AddOnStrip(rig, 0.25f, false);
    AddOnStrip(rig, 0.5f, false);
    ASSERT_EQ(morpher.CountBreakpoints(), 4);
    Morpher(rig).SelectKeyframe(1);
    SetValue(rig, W::kSquare, 11);
    Morpher(rig).SelectKeyframe(2);
    SetValue(rig, W::kSquare, 22);
    // What a drag of keyframe 1 past keyframe 2 leaves before its end.
    const Partials* moved = morpher.Breakpoint(1);
    {
        // The edit step lasts until the closing brace, so it has ended before the panel's hook
        // runs.
        auto step = rig.panel->Module().Edit();
        const_cast<Partials*>(moved)->timelinePosition = 0.75f;
        // Positions 0, 0.75, 0.5, 1 become 0, 0.5, 0.75, 1, so the dragged keyframe goes from
        // index 1 to 2. The settings are still in their old order at this point, and
        // KeyframesMoved has to bring them into line.
        morpher.Timeline().breakpoints.StableSort(
            [](Partials* a, Partials* b) { return a->timelinePosition < b->timelinePosition; });
    }
    Morpher(rig).KeyframesMoved();
    ASSERT_EQ(morpher.Breakpoint(2), moved);
    EXPECT_FLOAT_EQ(morpher.Options(2)->values[W::kSquare], 11);
    // The settings hold a position of their own. It must take over the dragged place, or a later
    // rebuild from the settings would put the keyframe back near 0.25.
    EXPECT_FLOAT_EQ(morpher.Options(2)->position, 0.75f);
    EXPECT_FLOAT_EQ(morpher.Options(1)->values[W::kSquare], 22);
    // A regeneration keeps the dragged position.
    Morpher(rig).Regenerate();
    EXPECT_FLOAT_EQ(morpher.Breakpoint(2)->timelinePosition, 0.75f);
}

// Drags that leave three keyframes on one position: the drag's end drops the middle one,
// and its settings leave with it, so that every other keyframe keeps its own.
TEST_F(WaveformPanel, AKeyframeADragDropsTakesItsSettingsWithIt) {
    PanelRig rig(kMorpherType);
    Show(rig, 900, 600);
    WaveformsWithTimeline& morpher = MorpherModule(rig);
    AddOnStrip(rig, 0.25f, false);
    AddOnStrip(rig, 0.5f, false);
    AddOnStrip(rig, 0.75f, false);
    ASSERT_EQ(morpher.CountBreakpoints(), 5);
    for (int32_t k = 1; k <= 3; ++k) {
        Morpher(rig).SelectKeyframe(k);
        // Keyframes 1 to 3 get 11, 22 and 33, so each can be recognised by its value after the
        // drop.
        SetValue(rig, W::kSquare, static_cast<float>(11 * k));
    }
    // The keyframes at 0.5 and 0.75 dragged onto the one at 0.25.
    const Partials* first = morpher.Breakpoint(1);
    const Partials* last = morpher.Breakpoint(3);
    {
        auto step = rig.panel->Module().Edit();
        // Keyframes 1, 2 and 3 now share the first one's position exactly. Copying the float
        // avoids the small difference between 0.25 and the pixel that was really clicked.
        for (int32_t k : {2, 3})
            const_cast<Partials*>(morpher.Breakpoint(k))->timelinePosition =
                morpher.Breakpoint(1)->timelinePosition;
    }
    // A drag's end: the panel's hook, then the strip's own consistency check.
    Morpher(rig).KeyframesMoved();
    {
        auto step = rig.panel->Module().Edit();
        morpher.Timeline().CheckConsistency();
    }
    ASSERT_EQ(morpher.CountBreakpoints(), 4);
    ASSERT_EQ(morpher.CountOptions(), 4);
    EXPECT_EQ(morpher.Breakpoint(1), first);
    // The outer two of the three survive, so 11 and 33 remain and 22 is gone. Two keyframes on one
    // position are allowed; they make a jump.
    EXPECT_EQ(morpher.Breakpoint(2), last);
    EXPECT_FLOAT_EQ(morpher.Options(1)->values[W::kSquare], 11);
    EXPECT_FLOAT_EQ(morpher.Options(2)->values[W::kSquare], 33);
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(morpher.Options(k)->position, morpher.Breakpoint(k)->timelinePosition);
    Morpher(rig).Regenerate();
    // Regenerating from the settings must not bring the dropped keyframe back, which would happen
    // if its settings were still in the list.
    EXPECT_EQ(morpher.CountBreakpoints(), morpher.CountOptions());
}

// Each control, worked as a user works it, changes its field and what a held note plays.
TEST_F(WaveformPanel, EveryControlChangesItsFieldAndTheRenderedSound) {
    // The field a control writes, read as a number (the random waveform's: the levels'
    // sum).
    using Field = std::function<float(PanelRig&)>;
    // One control: act works it on a rig, and field reads the number it should have changed,
    // before and after.
    struct Case {
        const char* what;
        int32_t type;
        std::function<void(PanelRig&)> act;
        Field field;
    };
    auto typeRow = [](const char* name, const char* text) {
        return [name, text](PanelRig& rig) { rig.Type(name, text); };
    };
    // Takes a function that finds the selector, not the selector itself, because each run builds
    // its own rig and a pointer from one would not be valid in another. The move of -1 steps the
    // value down by one.
    auto wheel = [](auto pick) {
        return [pick](PanelRig& rig) {
            auto* selector = pick(rig);
            selector->MouseWheel(selector->Frame().Center(), -1, 0);
        };
    };
    // Chooses the entry with value 1, which counts as a change because these switches start at 0.
    auto choose = [](auto pick) { return [pick](PanelRig& rig) { pick(rig)->ChooseValue(1); }; };
    auto value = [](int32_t v, float x) { return [v, x](PanelRig& rig) { SetValue(rig, v, x); }; };
    auto mixer = [](PanelRig& rig) -> UISimpleWaveforms& { return Mixer(rig); };
    auto morph = [](PanelRig& rig) -> UIWaveformsWithTimeline& { return Morpher(rig); };
    auto waves = [](PanelRig& rig) -> SimpleWaveforms& {
        return *static_cast<SimpleWaveforms*>(rig.module);
    };
    auto parameter = [](int32_t i) -> Field {
        return [i](PanelRig& rig) { return rig.module->Parameter(i)->GetValue(); };
    };
    // A pointer to member lets one helper read any of the mixer's integer settings, each of them
    // an atomic that has to be loaded.
    auto option = [waves](std::atomic<int32_t> SimpleWaveforms::*o) -> Field {
        return [waves, o](PanelRig& rig) { return static_cast<float>((waves(rig).*o).load()); };
    };
    auto keyframeValue = [](int32_t v) -> Field {
        return [v](PanelRig& rig) {
            return MorpherModule(rig).GetCurrentWaveformOptions()->values[v];
        };
    };
    auto keyframeFlag = [](int32_t f) -> Field {
        return [f](PanelRig& rig) {
            return static_cast<float>(MorpherModule(rig).GetCurrentWaveformOptions()->flags[f]);
        };
    };
    const Field mixerLevels = [](PanelRig& rig) {
        float sum = 0;
        for (int32_t i = 0; i < 8; ++i) sum += rig.module->Parameter(i)->GetValue();
        return sum;
    };
    // Adds up the levels of all keyframes, so a change is noticed whichever keyframe the random
    // button writes to.
    const Field morpherLevels = [](PanelRig& rig) {
        float sum = 0;
        for (int32_t k = 0; k < MorpherModule(rig).CountBreakpoints(); ++k)
            for (int32_t i = 0; i < 8; ++i) sum += MorpherModule(rig).Options(k)->values[i];
        return sum;
    };
    std::vector<Case> cases;
    // The typed -37 differs from every level that prepare sets, so each of these cases is a real
    // change.
    for (int32_t i = 0; i < 8; ++i)
        cases.push_back(
            {kLevelNames[i], kWaveformsType, typeRow(kLevelNames[i], "-37"), parameter(i)});
    const char* const dampings[] = {"Octaves Damping", "Fifths Damping", "Even Damping",
                                    "Odd Damping"};
    // The four dampings follow the eight levels in the parameter order, so they are parameters 8
    // to 11.
    for (int32_t i = 0; i < 4; ++i)
        cases.push_back(
            {dampings[i], kWaveformsType, typeRow(dampings[i], "0.2"), parameter(8 + i)});
    cases.push_back(
        {"Harmonics", kWaveformsType,
         [](PanelRig& rig) {
             auto* s = NumberOf(rig, "Harmonics");
             // Setting 3 and then wheeling down by one ends at 2 harmonics, low enough to take
             // away most of the mix and be clearly heard.
             s->SetValue(3);
             s->MouseWheel(s->Frame().Center(), -1, 0);
         },
         [waves](PanelRig& rig) { return static_cast<float>(waves(rig).harmonicCount.load()); }});
    cases.push_back({"Octave Offset", kWaveformsType,
                     wheel([](PanelRig& rig) { return NumberOf(rig, "Octave Offset"); }),
                     option(&SimpleWaveforms::octaveOffset)});
    cases.push_back({"Even Flip Sign", kWaveformsType,
                     choose([](PanelRig& rig) { return SwitchOf(rig, "Even Flip Sign"); }),
                     option(&SimpleWaveforms::evenFlip)});
    cases.push_back({"Odd Flip Sign", kWaveformsType,
                     choose([](PanelRig& rig) { return SwitchOf(rig, "Odd Flip Sign"); }),
                     option(&SimpleWaveforms::oddFlip)});
    cases.push_back({"Randomize Phases", kWaveformsType,
                     choose([](PanelRig& rig) { return SwitchOf(rig, "Randomize Phases"); }),
                     option(&SimpleWaveforms::randomPhases)});
    cases.push_back({"Wipe Negative Amplitudes", kWaveformsType, choose([](PanelRig& rig) {
                         return SwitchOf(rig, "Wipe Negative Amplitudes");
                     }),
                     option(&SimpleWaveforms::wipeNegatives)});
    for (int32_t v = 0; v < W::kValueCount; ++v)
        cases.push_back({"morpher value", kMorpherType,
                         value(v, v < W::kOctavesDamping ? -37 : 0.2f), keyframeValue(v)});
    cases.push_back(
        {"morpher Harmonics", kMorpherType,
         [](PanelRig& rig) {
             auto* s = NumberOf(rig, "Harmonics");
             s->SetValue(3);
             s->MouseWheel(s->Frame().Center(), -1, 0);
         },
         [](PanelRig& rig) { return static_cast<float>(MorpherModule(rig).harmonicCount); }});
    cases.push_back(
        {"morpher Octave Offset", kMorpherType,
         wheel([](PanelRig& rig) { return NumberOf(rig, "Octave Offset"); }),
         [](PanelRig& rig) { return static_cast<float>(MorpherModule(rig).octaveOffset.load()); }});
    cases.push_back({"morpher Even Flip Sign", kMorpherType,
                     choose([morph](PanelRig& rig) { return morph(rig).evenFlipControl; }),
                     keyframeFlag(W::kEvenFlip)});
    cases.push_back({"morpher Odd Flip Sign", kMorpherType,
                     choose([morph](PanelRig& rig) { return morph(rig).oddFlipControl; }),
                     keyframeFlag(W::kOddFlip)});
    cases.push_back({"morpher Wipe Negative Amplitudes", kMorpherType,
                     choose([morph](PanelRig& rig) { return morph(rig).wipeControl; }),
                     keyframeFlag(W::kWipeNegatives)});
    cases.push_back({"morpher Generate Random Waveform", kMorpherType,
                     [this, morph](PanelRig& rig) { Press(morph(rig).randomButton); },
                     morpherLevels});
    cases.push_back({"Generate Random Waveform", kWaveformsType,
                     [this, mixer](PanelRig& rig) { Press(mixer(rig).randomButton); },
                     mixerLevels});

    // Every level, damping and switch matters in this mix: each waveform at some level,
    // odd harmonics negative (so wiping them is heard), dampings away from their ends.
    auto prepare = [](PanelRig& rig) {
        if (rig.module->typeId == kWaveformsType) {
            const float levels[] = {20, 20, 40, 20, 30, -30, 20, 20};
            // The mixer's levels are set on its parameters, behind the panel's back, so the panel
            // is refreshed before any control is worked.
            for (int32_t i = 0; i < 8; ++i) rig.module->Parameter(i)->SetValue(levels[i]);
            for (int32_t i = 8; i < 12; ++i) rig.module->Parameter(i)->SetValue(1.0f);
            rig.panel->UpdateFromProcessor();
            return;
        }
        // The eight levels are followed by the four dampings. They go through the selectors and so
        // change just the selected keyframe, the one the morpher cases then edit.
        const float levels[] = {20, 20, 40, 20, 30, -30, 20, 20, 1, 1, 1, 1};
        for (int32_t i = 0; i < W::kValueCount; ++i) SetValue(rig, i, levels[i]);
    };
    struct Played {
        std::vector<float> out;
        float before = 0, after = 0;
    };
    // Every call plays a fresh rig, so nothing carries over from one case to the next. The control
    // is worked before the note starts, and an empty act or field is skipped, which gives the
    // untouched reference.
    auto played = [this, &prepare](int32_t type, const std::function<void(PanelRig&)>& act,
                                   const Field& field) {
        PanelRig rig(type);
        Show(rig, 900, 600);
        prepare(rig);
        Played p;
        if (field) p.before = field(rig);
        if (act) act(rig);
        if (field) p.after = field(rig);
        uint64_t time = 0;
        rig.sound.Strike(60, 100);
        rig.sound.sound->NoteOn(0, 60, 1.0f, 0);
        // Four blocks of 256 make 1024 samples. The time moves on with each block so that they
        // join into one continuous stretch of the note.
        for (int32_t block = 0; block < 4; ++block) {
            std::vector<float> b = rig.sound.Render(time, 256);
            time += 256;
            p.out.insert(p.out.end(), b.begin(), b.end());
        }
        return p;
    };
    for (int32_t type : {kWaveformsType, kMorpherType}) {
        const std::vector<float> a = played(type, {}, {}).out;
        const std::vector<float> b = played(type, {}, {}).out;
        // Exact equality is the ground for the comparisons below: if two untouched runs differed,
        // a difference in sound would not prove that a control had any effect.
        ASSERT_EQ(a, b) << "an untouched mix plays the same twice";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<float> base = played(c.type, {}, {}).out;
        const Played changed = played(c.type, c.act, c.field);
        // The field and the sound are checked separately, since a control could store its value
        // without the sound being rebuilt from it.
        EXPECT_NE(changed.before, changed.after) << "the field follows the control";
        ASSERT_EQ(base.size(), changed.out.size());
        float difference = 0;
        for (size_t i = 0; i < base.size(); ++i)
            difference = std::max(difference, std::fabs(base[i] - changed.out[i]));
        // The largest difference between samples at the same place must exceed a small threshold,
        // so mere rounding noise does not pass as an audible change.
        EXPECT_GT(difference, 1e-4f);
    }
}

}  // namespace

namespace {

// The picture of a pure sine is one whole, even period: 0 at the start and the middle, its
// peak a quarter in and its trough at three quarters, as deep as the peak is high (and
// nothing of what the samples' storage held before).
TEST(WaveformPeriod, APureSineIsOneEvenPeriod) {
    WaveformOptions sine;
    // The saw has to be silenced explicitly, as fresh settings are not an empty mix.
    sine.values[WaveformOptions::kSaw] = 0;
    sine.values[WaveformOptions::kSine] = 100;
    WaveformSnapshotBuilder builder;
    Partials mix;
    builder.Build(mix, sine, 100, true);
    TArray<float> period;
    RenderOnePeriod(mix, period);
    ASSERT_EQ(period.Count(), kPeriodSamples);
    const float* s = period.Data();
    EXPECT_NEAR(s[0], 0, 1e-3f);
    // The indexes follow from a period of 1024 samples: 512 is the middle, 256 a quarter and 768
    // three quarters.
    EXPECT_NEAR(s[512], 0, 1e-2f);
    EXPECT_GT(s[256], 0.5f);
    EXPECT_NEAR(s[768], -s[256], 1e-2f) << s[256];
}

}  // namespace

namespace {

// A module preset puts a new processor in place: the controls edit the new one.
// The morpher's harmonic count is a generated field: a new count, set as a user sets it,
// has every keyframe's snapshot built anew with it (the last keyframe is a saw, which has
// a partial for every harmonic).
TEST_F(WaveformPanel, ANewHarmonicCountBuildsTheMorphersSnapshotsAnew) {
    PanelRig rig(kMorpherType);
    Show(rig, 900, 700);
    WaveformsWithTimeline& morpher = MorpherModule(rig);
    const int32_t last = morpher.CountBreakpoints() - 1;
    ASSERT_GT(last, 0);
    // The default count is checked first, so that the 5 found later must come from the edit.
    EXPECT_EQ(morpher.Breakpoint(last)->GetCount(), WaveformsWithTimeline::kDefaultHarmonics);
    UIValueSelector<int32_t>* field = NumberOf(rig, "Harmonics");
    ASSERT_NE(field, nullptr);
    field->SetValue(6);
    // From 6, one step down gives 5. This is the reported change, so 5 and not 6 must reach the
    // processor.
    field->MouseWheel(field->Frame().Center(), -1, 0);
    ASSERT_EQ(morpher.harmonicCount.load(), 5);
    EXPECT_EQ(morpher.Breakpoint(last)->GetCount(), 5);
    // At most 5, not exactly 5, because a keyframe such as a sine has fewer partials than the
    // harmonic limit.
    for (int32_t k = 0; k <= last; ++k) EXPECT_LE(morpher.Breakpoint(k)->GetCount(), 5) << k;
}

TEST_F(WaveformPanel, AfterAPresetTheControlsEditTheNewProcessor) {
    for (int32_t type : {kWaveformsType, kMorpherType}) {
        SCOPED_TRACE(type);
        PanelRig rig(type);
        Show(rig, 900, 700);
        // The processor is replaced here, so no reference to it is taken earlier; the checks below
        // fetch the module from the rig again.
        ASSERT_TRUE(rig.LoadPreset());
        if (type == kWaveformsType)
            SwitchOf(rig, "Even Flip Sign")->ChooseValue(1);
        else
            Morpher(rig).evenFlipControl->ChooseValue(1);
        if (type == kWaveformsType) {
            EXPECT_EQ(static_cast<SimpleWaveforms*>(rig.module)->evenFlip.load(), 1);
            rig.Type("Square", "42");
            // Square is the fourth level and therefore parameter 3. This covers the generated rows
            // as well as the switch.
            EXPECT_FLOAT_EQ(rig.module->Parameter(3)->GetValue(), 42);
        } else {
            EXPECT_EQ(MorpherModule(rig).GetCurrentWaveformOptions()->flags[W::kEvenFlip], 1);
            SetValue(rig, W::kSquare, 42);
            EXPECT_FLOAT_EQ(MorpherModule(rig).GetCurrentWaveformOptions()->values[W::kSquare], 42);
            // The strip keeps a pointer to the timeline it draws, and it must now lead to the new
            // morpher's timeline, not the replaced one's.
            EXPECT_EQ(Morpher(rig).timeline->breakpoints, &MorpherModule(rig).Timeline());
        }
    }
}

// The strip's button opens the time-mode block over the morpher's timeline parameter; the
// block closes when a preset replaces the morpher and when the panel goes, and nothing freed
// is read (ASan).
TEST_F(WaveformPanel, TheTimelineButtonOpensTheTimeModeBlockThatClosesWithItsMorpher) {
    // Held by a pointer so that the shared check can end the rig, and the panel with it, in the
    // middle of the test.
    auto rig = std::make_unique<PanelRig>(kMorpherType);
    Show(*rig, 900, 700);
    // Finds the button anew on every call, by its place as the first child of the first child in
    // the strip's row, so no pointer to an old button is kept.
    auto timelineButton = [&rig] {
        UIElement* row = Morpher(*rig).timeline->Parent();
        return dynamic_cast<UIButton*>(row->ChildAt(0)->ChildAt(0));
    };
    ASSERT_NE(timelineButton(), nullptr);
    EXPECT_STREQ(timelineButton()->HelpText(),
                 "The timeline can be controlled by MIDI CC's or automation (e.g. 'Passing Time')");
    // Counted before the press, so the block shows up as exactly one more layer and its closing as
    // a return to this number.
    const int32_t before = Layers();
    Press(timelineButton());
    EXPECT_EQ(Layers(), before + 1);
    ExpectTimeModeBlockClosesWithItsModule(rig, timelineButton, before);
}

// Holding the mouse on the strip previews the mix at that place, over the picture.
TEST_F(WaveformPanel, APreviewShowsTheMixBetweenTheKeyframes) {
    PanelRig rig(kMorpherType);
    Show(rig, 900, 700);
    UIWaveformsWithTimeline& panel = Morpher(rig);
    PPoint at;
    // The strip hands over a new element and writes to at the place where it belongs; the test
    // owns the element and deletes it at the end.
    UIElement* preview = panel.timeline->CreatePreview(0.5f, &at);
    ASSERT_NE(preview, nullptr);
    auto* view = static_cast<UILineSegmentView*>(preview);
    EXPECT_EQ(view->Frame(), panel.waveformView->Frame());
    EXPECT_EQ(at, panel.waveformView->Frame().LeftTop());
    EXPECT_EQ(view->SampleCount(), kPeriodSamples);
    // Halfway from a sine to a saw: the saw's harmonics sound, scaled as the keyframes are.
    EXPECT_GT(view->BarCount(), 50);
    // Using the morpher's largest amplitude as the scale keeps bar heights comparable between the
    // preview and the keyframes' own pictures.
    EXPECT_FLOAT_EQ(view->MaxAmplitude(), MorpherModule(rig).largestAmplitude);
    delete preview;
}

}  // namespace
