// The filter by controller's and the noise source's panels: the mode switch's ranges and
// starting values, a preset's values kept, the filter's preview by type and shape, the
// "Curve" row only for the exponential shapes, and every choice heard in the sound.

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <vector>

#include "base/system/Random.h"
#include "editor/context/presets/ProcessorPresetDB.h"
#include "editor/curves/curve/UICurveEditor.h"
#include "editor/workspace/panels/UIFilterCC.h"
#include "editor/workspace/panels/UINoise.h"
#include "engine/graph/ProcessorMutateOption.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/processors/effects/Delay.h"
#include "engine/processors/envelopes/ADSREnvelopeProcessor.h"
#include "engine/processors/filters/ControllerFilters.h"
#include "engine/processors/shared/FrequencyModeChoices.h"
#include "engine/processors/sources/Noise.h"
#include "tests/editor/workspace/panels/PanelTest.h"
#include "tests/support/ui/ElementsOfType.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/controls/selectors/UIValueSelector.h"

namespace {

constexpr int32_t kFilterCCType = 22;
constexpr int32_t kNoiseType = 23;

class FrequencyModePanel : public PanelTest {
protected:
    // The noise panel's partial count: the field of the row's labelled control.
    static UIValueSelector<int32_t>* CountField(const UIPartialProcessor& panel) {
        return FindIn<UIValueSelector<int32_t>>(panel.ControlOf("Partials"));
    }
};

TEST_F(FrequencyModePanel, AModeSetsItsRangesUnitAndStartingValues) {
    struct Case {
        int32_t type;
        int32_t mode;
        float first, second;
        const char* unit;
        float max;
    };
    const Case cases[] = {
        {kFilterCCType, kFilterModeHertz, 4000, 500, "Hz", 24000},
        {kFilterCCType, kFilterModeHarmonics, 6, 3, "", 200},
        {kNoiseType, kFilterModeHertz, 100, 50, "Hz", 24000},
        {kNoiseType, kFilterModeHarmonics, 6, 6, "", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " mode " << c.mode);
        PanelRig rig(c.type);
        Show(rig);
        auto& panel = *static_cast<UIControllerRowsPanel*>(rig.panel);
        ASSERT_NE(panel.modeControl, nullptr);
        MIDIParameter& first = *rig.module->Parameter(0);
        MIDIParameter& second = *rig.module->Parameter(1);
        rig.StartRendering();
        // From the other mode, so that the choice is a change.
        panel.modeControl->ChooseValue(c.mode == kFilterModeHertz ? kFilterModeHarmonics
                                                                  : kFilterModeHertz);
        panel.modeControl->ChooseValue(c.mode);
        rig.StopRendering();
        EXPECT_FLOAT_EQ(first.GetValue(), c.first);
        EXPECT_FLOAT_EQ(second.GetValue(), c.second);
        for (MIDIParameter* p : {&first, &second}) {
            EXPECT_STREQ(p->unit.String(), c.unit);
            EXPECT_FLOAT_EQ(p->max, c.max);
        }
        EXPECT_FLOAT_EQ(first.min, 0);
        EXPECT_FLOAT_EQ(second.min, 1);
        // The rows show the new values at once: a press at the right end reaches the new
        // maximum.
        rig.Press(first.name.String(), 1.0f);
        EXPECT_FLOAT_EQ(first.GetValue(), c.max);
    }
}

// The filter's and the noise's menus come from their mode rows, which both hold the shared
// frequency modes.
TEST_F(FrequencyModePanel, BothModeMenusOfferTheFrequencyModesOfTheTable) {
    const std::span<const SettingChoice> modes = kFrequencyModeChoices;
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes.data(), FilterCC::kLayout.settings[1].choices.data()) << "the filter's row";
    EXPECT_EQ(modes.data(), Noise::kLayout.settings[Noise::kModeSetting].choices.data())
        << "the noise's row";
    for (int32_t type : {kFilterCCType, kNoiseType}) {
        SCOPED_TRACE(type);
        PanelRig rig(type);
        Show(rig);
        auto& panel = *static_cast<UIControllerRowsPanel*>(rig.panel);
        ASSERT_NE(panel.modeControl, nullptr);
        auto& items = panel.modeControl->Choices();
        ASSERT_EQ(items.CountItems(), static_cast<int32_t>(modes.size()));
        for (int32_t i = 0; i < items.CountItems(); ++i) {
            EXPECT_STREQ(items.ItemAt(i)->label.String(), modes[static_cast<size_t>(i)].label);
            EXPECT_EQ(items.ItemAt(i)->value, modes[static_cast<size_t>(i)].value);
        }
    }
}

TEST_F(FrequencyModePanel, AnUnknownModeIsStoredAndChangesNoValue) {
    for (int32_t type : {kFilterCCType, kNoiseType}) {
        SCOPED_TRACE(type);
        PanelRig rig(type);
        Show(rig);
        MIDIParameter& first = *rig.module->Parameter(0);
        first.SetValue(12);
        if (type == kFilterCCType) {
            static_cast<UIFilterCC*>(rig.panel)->SetMode(5);
            EXPECT_EQ(static_cast<FilterCC*>(rig.module)->frequencyMode.load(), 5);
        } else {
            static_cast<UINoise*>(rig.panel)->SetMode(5);
            EXPECT_EQ(static_cast<Noise*>(rig.module)->frequencyMode.load(), 5);
        }
        EXPECT_FLOAT_EQ(first.GetValue(), 12);
        EXPECT_FLOAT_EQ(first.max, 200);
        // A refresh of the stored word keeps the values and the ranges as they were.
        rig.panel->UpdateFromProcessor();
        EXPECT_FLOAT_EQ(first.GetValue(), 12);
    }
}

TEST_F(FrequencyModePanel, APresetInFrequenciesKeepsItsValuesAndShowsTheirRanges) {
    for (int32_t type : {kFilterCCType, kNoiseType}) {
        SCOPED_TRACE(type);
        PanelRig rig(type);
        Show(rig);
        auto& panel = *static_cast<UIControllerRowsPanel*>(rig.panel);
        panel.modeControl->ChooseValue(kFilterModeHertz);
        rig.module->Parameter(0)->SetValue(1000);
        ASSERT_TRUE(rig.LoadPreset());
        auto& loaded = *static_cast<UIControllerRowsPanel*>(rig.panel);
        loaded.UpdateFromProcessor();
        EXPECT_FLOAT_EQ(rig.module->Parameter(0)->GetValue(), 1000);
        EXPECT_FLOAT_EQ(rig.module->Parameter(0)->max, 24000);
        EXPECT_EQ(loaded.modeControl->GetValue(), kFilterModeHertz);
        ASSERT_NE(rig.Row(rig.module->Parameter(0)->name.String()), nullptr);
        EXPECT_EQ(&rig.Row(rig.module->Parameter(0)->name.String())->Parameter(),
                  rig.module->Parameter(0))
            << "the rows show the new module";
    }
}

TEST(FilterPreview, TheResponseFollowsTheTypeAndShape) {
    struct Case {
        int32_t type;
        int32_t shape;
        float x;
        float value;
    };
    const Case cases[] = {
        // A brickwall low-pass passes everything up to the end of the picture.
        {0, 3, 0, 1},
        {0, 3, 1, 1},
        {0, 3, 1.99f, 1},
        // A band-pass brickwall is 1 across its band and 0 outside it.
        {2, 3, 0.1f, 0},
        {2, 3, 0.2f, 1},
        {2, 3, 1, 1},
        {2, 3, 1.79f, 1},
        {2, 3, 1.9f, 0},
        // The other types' ends.
        {1, 0, 0, 0},
        {1, 0, 1.5f, 1},
        {1, 0, 2, 1},
        {3, 2, 1, 0},
        {3, 2, 0.2f, 1},
        {3, 2, 2, 1},
        {0, 0, 0.25f, 1},
        {0, 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "type " << c.type << " shape " << c.shape << " x " << c.x);
        MultiSegmentCurve curve;
        BuildFilterPreviewCurve(curve, c.type, c.shape, 0.2f);
        EXPECT_NEAR(curve.GetValue(c.x), c.value, 1e-4f);
    }
}

TEST(FilterPreview, PointsAndSegmentTypesByType) {
    struct Case {
        int32_t type;
        int32_t points;
        float firstX;
    };
    const Case cases[] = {{0, 3, 0}, {1, 3, 0}, {2, 4, 0.2f}, {3, 4, 0.2f}};
    const int32_t falling[4] = {6, 1, 4, 5};
    for (const Case& c : cases) {
        for (int32_t shape = 0; shape < 4; ++shape) {
            SCOPED_TRACE(testing::Message() << "type " << c.type << " shape " << shape);
            MultiSegmentCurve curve;
            BuildFilterPreviewCurve(curve, c.type, shape, 0.7f);
            ASSERT_EQ(curve.CountPoints(), c.points);
            EXPECT_FLOAT_EQ(curve.GetPoint(0)->x, c.firstX);
            EXPECT_EQ(curve.GetPoint(0)->type, shape);
            EXPECT_FLOAT_EQ(curve.GetPoint(c.points - 1)->x, 2);
            if (c.type != 1) {
                EXPECT_EQ(curve.GetPoint(1)->type, falling[shape]);
            }
        }
    }
    // Another type leaves the curve as it was.
    MultiSegmentCurve curve;
    BuildFilterPreviewCurve(curve, 2, 0, 0.5f);
    BuildFilterPreviewCurve(curve, 4, 0, 0.5f);
    BuildFilterPreviewCurve(curve, -1, 0, 0.5f);
    EXPECT_EQ(curve.CountPoints(), 4);
}

// What a mutation or Randomize leaves in a parameter, the row shows after the panel's
// refresh, beside the mode's own choice.
TEST_F(FrequencyModePanel, ARefreshShowsTheValueEachRowHasNow) {
    for (int32_t type : {kFilterCCType, kNoiseType}) {
        SCOPED_TRACE(type);
        PanelRig rig(type);
        Show(rig);
        for (int32_t i = 0; i < 2; ++i) {
            MIDIParameter& parameter = *rig.module->Parameter(i);
            UIMIDIParameter* row = rig.Row(parameter.name.String());
            ASSERT_NE(row, nullptr);
            parameter.SetValue(42);
            rig.panel->UpdateFromProcessor();
            Redraw();
            EXPECT_TRUE(row->Slider()->LabelText().Contains("42.0"))
                << parameter.name.String() << ": " << row->Slider()->LabelText().String();
        }
    }
}

TEST_F(FrequencyModePanel, TheFilterPreviewFollowsTypeShapeAndCurveAndTakesNoClick) {
    PanelRig rig(kFilterCCType);
    Show(rig);
    auto& panel = *static_cast<UIFilterCC*>(rig.panel);
    panel.typeControl->ChooseValue(2);
    EXPECT_EQ(static_cast<FilterCC*>(rig.module)->filterType.load(), 2);
    EXPECT_EQ(panel.PreviewCurve().CountPoints(), 4);
    panel.shapeControl->ChooseValue(0);
    const float before = panel.PreviewCurve().GetValue(0.6f);
    rig.Type("Curve", "90");
    EXPECT_NE(panel.PreviewCurve().GetValue(0.6f), before) << "the steepness changes at once";
    // A press on the preview moves and adds no point.
    auto* window = static_cast<HeadlessWindow*>(panel.previewEditor->Window());
    ASSERT_TRUE(window->LockWindow());
    panel.previewEditor->MouseDown(panel.previewEditor->Frame().Center(), 1, 2, 0);
    window->UnlockWindow();
    EXPECT_EQ(panel.PreviewCurve().CountPoints(), 4);
    // A preset's type shows, and is drawn, at the refresh.
    static_cast<FilterCC*>(rig.module)->filterType.store(3);
    rig.panel->UpdateFromProcessor();
    EXPECT_EQ(panel.typeControl->GetValue(), 3);
    EXPECT_NEAR(panel.PreviewCurve().GetValue(1), 0, 1e-4f) << "the band-reject's notch";
}

TEST_F(FrequencyModePanel, TheCurveRowIsEnabledOnlyForTheExponentialShapes) {
    PanelRig rig(kFilterCCType);
    Show(rig);
    auto& panel = *static_cast<UIFilterCC*>(rig.panel);
    UIMIDIParameter* curve = rig.Row("Curve");
    ASSERT_NE(curve, nullptr);
    EXPECT_TRUE(curve->Slider()->IsEnabled()) << "exponential by default";
    const bool enabled[] = {true, true, false, false};
    for (int32_t shape : {3, 0, 2, 1}) {
        panel.shapeControl->ChooseValue(shape);
        EXPECT_EQ(static_cast<FilterCC*>(rig.module)->shape.load(), shape);
        EXPECT_EQ(curve->Slider()->IsEnabled(), enabled[shape]) << shape;
    }
    // A preset's shape decides it too.
    static_cast<FilterCC*>(rig.module)->shape.store(2);
    rig.panel->UpdateFromProcessor();
    EXPECT_FALSE(curve->Slider()->IsEnabled());
    EXPECT_EQ(panel.shapeControl->GetValue(), 2);
}

// Each choice of the two panels changes what a held note sounds like.
TEST_F(FrequencyModePanel, EveryChoiceIsHeard) {
    struct Case {
        const char* name;
        int32_t type;
        void (*change)(PanelRig&);
        void (*prepare)(PanelRig&) = nullptr;  // before the first measure
    };
    const Case cases[] = {
        {"low-pass to high-pass", kFilterCCType,
         [](PanelRig& rig) { static_cast<UIFilterCC*>(rig.panel)->typeControl->ChooseValue(1); }},
        {"filter shape brickwall", kFilterCCType,
         [](PanelRig& rig) { static_cast<UIFilterCC*>(rig.panel)->shapeControl->ChooseValue(3); }},
        {"high-pass over frequencies", kFilterCCType,
         [](PanelRig& rig) {
             static_cast<UIFilterCC*>(rig.panel)->modeControl->ChooseValue(kFilterModeHertz);
         },
         [](PanelRig& rig) { static_cast<UIFilterCC*>(rig.panel)->typeControl->ChooseValue(1); }},
        {"filter cutoff", kFilterCCType, [](PanelRig& rig) { rig.Type("Frequency", "1"); }},
        {"filter bandwidth", kFilterCCType, [](PanelRig& rig) { rig.Type("Bandwidth", "40"); }},
        {"filter curve", kFilterCCType, [](PanelRig& rig) { rig.Type("Curve", "100"); },
         [](PanelRig& rig) { rig.Type("Bandwidth", "30"); }},
        {"noise amplitude", kNoiseType, [](PanelRig& rig) { rig.Type("Amplitude", "10"); }},
        {"noise centre", kNoiseType, [](PanelRig& rig) { rig.Type("Center Frequency", "40"); }},
        {"noise bandwidth", kNoiseType, [](PanelRig& rig) { rig.Type("Bandwidth", "100"); }},
        {"noise over frequencies", kNoiseType,
         [](PanelRig& rig) {
             static_cast<UINoise*>(rig.panel)->modeControl->ChooseValue(kFilterModeHertz);
         }},
        {"noise partials", kNoiseType,
         [](PanelRig& rig) {
             UIValueSelector<int32_t>& count = *CountField(*rig.panel);
             ASSERT_TRUE(count.Window()->LockWindow());
             for (int32_t i = 0; i < 100; ++i) count.MouseWheel(count.Frame().Center(), 1, 0);
             count.Window()->UnlockWindow();
         }},
        {"noise spectrum", kNoiseType,
         [](PanelRig& rig) {
             ControlOf<UIUniversalController>(*rig.panel, "Spectrum")->ChooseValue(2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelRig rig(c.type);
        Show(rig);
        if (c.prepare != nullptr) c.prepare(rig);
        const HeldSoundMeasure before = rig.HeldSound();
        ASSERT_GT(before.level, 1e-4f);
        c.change(rig);
        const HeldSoundMeasure after = rig.HeldSound();
        EXPECT_TRUE(after.DiffersFrom(before)) << before.level << " " << before.crossings << " to "
                                               << after.level << " " << after.crossings;
    }
}

TEST_F(FrequencyModePanel, TheNoiseCountGoesInThroughTheProcessorAndTheSwitchesAreStored) {
    PanelRig rig(kNoiseType);
    Show(rig);
    auto& panel = *static_cast<UINoise*>(rig.panel);
    auto& noise = *static_cast<Noise*>(rig.module);
    UIValueSelector<int32_t>* partials = CountField(panel);
    auto* spectrum = ControlOf<UIUniversalController>(panel, "Spectrum");
    auto* pitchBend = ControlOf<UIUniversalController>(panel, "Disable Pitch Bending");
    auto* randomize = ControlOf<UIUniversalController>(panel, "Randomize Frequencies");
    ASSERT_TRUE(partials != nullptr && spectrum != nullptr && pitchBend != nullptr &&
                randomize != nullptr);
    EXPECT_EQ(partials->GetValue(), Noise::kDefaultHarmonics);
    EXPECT_EQ(partials->Maximum(), Noise::kMaxHarmonics);
    rig.StartRendering();
    // The wheel over the field, as a user turns it, while the sound plays.
    ASSERT_TRUE(partials->Window()->LockWindow());
    partials->MouseWheel(partials->Frame().Center(), -1, 0);
    partials->Window()->UnlockWindow();
    rig.StopRendering();
    EXPECT_NE(noise.harmonicCount.load(), Noise::kDefaultHarmonics);
    EXPECT_EQ(noise.harmonicCount.load(), partials->GetValue());

    pitchBend->ChooseValue(1);
    EXPECT_EQ(noise.pitchBendOff.load(), 1);
    randomize->ChooseValue(0);
    EXPECT_EQ(noise.randomize.load(), 0);
    // What a preset brings is shown again.
    noise.noiseType.store(3);
    noise.SetHarmonicCount(1234);
    noise.pitchBendOff.store(0);
    rig.panel->UpdateFromProcessor();
    EXPECT_EQ(spectrum->GetValue(), 3);
    EXPECT_EQ(partials->GetValue(), 1234);
    EXPECT_EQ(pitchBend->GetValue(), 0);
}

// Where a delay's snapshots keep their partials: storage that grows while playing moves.
std::vector<const void*> SnapshotStorage(Delay& delay) {
    std::vector<const void*> storage;
    for (int32_t v = 0; v < delay.CountVoiceRecords(); ++v) {
        const DelayVoice* record = delay.VoiceRecord(v);
        for (int32_t k = 0; k < record->capacity; ++k) {
            storage.push_back(record->ring[k].set->records.Data());
            storage.push_back(record->ring[k].set->blocks.Data());
        }
    }
    return storage;
}

// A delay put between the noise and the envelope of the rig's sound; null if it would not go.
Delay* DelayBehindTheNoise(PanelRig& rig) {
    ADSREnvelopeProcessor* envelope = nullptr;
    rig.sound.sound->ForEachProcessor([&envelope](PartialProcessor* p) {
        if (auto* found = dynamic_cast<ADSREnvelopeProcessor*>(p)) envelope = found;
    });
    auto* delay = new Delay();
    return rig.sound.sound->InsertProcessorBetween(delay, rig.module, envelope) ? delay : nullptr;
}

// A count raised in the panel lets the noise make larger sets than the sound sized its
// graph for: the delay behind it holds them at once, before the render thread copies one.
TEST_F(FrequencyModePanel, ARaisedPartialCountSizesTheDelayBehindTheNoiseAtOnce) {
    PanelRig rig(kNoiseType);
    Delay* delay = DelayBehindTheNoise(rig);
    ASSERT_NE(delay, nullptr);
    Show(rig);
    // The wheel's pauses on the test's clock.
    SetWidgetLoopPause([this](UIWindowBase*, int64_t us) { Advance(us); });
    UIValueSelector<int32_t>* partials = CountField(*rig.panel);
    ASSERT_NE(partials, nullptr);
    // Past the sets the sound sized the delay for (at most 2 x 200 + 8 partials).
    const int32_t target = 2 * Noise::kDefaultHarmonics + 20;
    ASSERT_TRUE(partials->Window()->LockWindow());
    for (int32_t turn = 0; turn < 1000 && partials->GetValue() < target; ++turn)
        partials->MouseWheel(partials->Frame().Center(), 1, 0);
    partials->Window()->UnlockWindow();
    EXPECT_EQ(static_cast<Noise*>(rig.module)->harmonicCount.load(), target);
    const std::vector<const void*> sized = SnapshotStorage(*delay);
    ASSERT_FALSE(sized.empty());
    rig.HeldSound();
    EXPECT_TRUE(SnapshotStorage(*delay) == sized) << "the snapshots grew while playing";
}

// A mutation that raises the count does the same: the delay holds the larger sets before
// the render thread copies one.
TEST_F(FrequencyModePanel, AMutationThatRaisesThePartialCountSizesTheDelayAtOnce) {
    PanelRig rig(kNoiseType);
    Delay* delay = DelayBehindTheNoise(rig);
    ASSERT_NE(delay, nullptr);
    auto* noise = static_cast<Noise*>(rig.module);
    ProcessorPresetDB presets{PString()};
    ProcessorMutateOption option;
    option.processor = noise;
    option.enabled = true;
    option.allowParameterChanges = true;
    option.allowPresetSelection = false;
    noise->GetMutateOptions(&option.parameters);
    TList<ProcessorMutateOption*> options;
    options.AddItem(&option);
    RandomState random{0x1234, 0x5678};
    // Past the sets the sound sized the delay for (at most 2 x 200 + 8 partials).
    const int32_t target = 2 * Noise::kDefaultHarmonics + 20;
    for (int32_t round = 0; round < 200 && noise->harmonicCount.load() < target; ++round)
        presets.ApplyRandomProcessorPresets(options, 1.0f, &random);
    ASSERT_GE(noise->harmonicCount.load(), target);
    const std::vector<const void*> sized = SnapshotStorage(*delay);
    ASSERT_FALSE(sized.empty());
    rig.HeldSound();
    EXPECT_TRUE(SnapshotStorage(*delay) == sized) << "the snapshots grew while playing";
}

}  // namespace
