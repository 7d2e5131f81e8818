// The ADSR envelope's panel (rows and editor in step, the "Decay Inactive" status on one
// line with the generated reset switch, the switch after a module preset, the coalescing
// redraw thread) and the filter panels (modes from the array's mode, the axes of
// each mode, the timeline's time-mode pop-up, deletion while it is open).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "editor/curves/curve/UICurveEditor.h"
#include "editor/curves/envelopes/UIADSREnvelopeEditor.h"
#include "editor/curves/scale/FrequencyScale.h"
#include "editor/curves/timelines/Timeline.h"
#include "editor/workspace/UIWorkspace.h"
#include "editor/workspace/panels/CurvePanelParts.h"
#include "editor/workspace/panels/EditorRedrawThread.h"
#include "editor/workspace/panels/UIADSREnvelope.h"
#include "editor/workspace/panels/UIFilterPanels.h"
#include "engine/processors/envelopes/ADSREnvelopeProcessor.h"
#include "engine/processors/filters/EnvelopeFilters.h"
#include "tests/editor/workspace/panels/PanelTest.h"
#include "tests/support/ui/SavePicture.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/widgets/UIString.h"

namespace {

constexpr int32_t kEnvelopeType = 4;
constexpr int32_t kFilterType = 5;
constexpr int32_t kOctaveFilterType = 11;

class EnvelopePanel : public PanelTest {
protected:
    UIADSREnvelope& Panel() { return *static_cast<UIADSREnvelope*>(rig.panel); }
    ADSREnvelopeProcessor& Envelope() { return *static_cast<ADSREnvelopeProcessor*>(rig.module); }
    // The rig goes before the window that shows its panel.
    void TearDown() override {
        holder_.reset();
        PanelTest::TearDown();
    }
    std::unique_ptr<PanelRig> holder_ = std::make_unique<PanelRig>(kEnvelopeType);
    PanelRig& rig = *holder_;
};

// Waits (bounded) until the thread has gone round as often as asked.
void AwaitRounds(const EditorRedrawThread& thread, int64_t rounds) {
    for (int i = 0; i < 2000 && thread.Redraws() < rounds; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(EnvelopePanel, RowsInTableOrderWithTheResetSwitchAndNoHoldTime) {
    Show(rig);
    const char* names[] = {"Attack Time", "Attack Shape",  "Attack Level", "Decay Time",
                           "Decay Shape", "Sustain Level", "Release Time", "Release Shape"};
    float top = -1;
    for (const char* name : names) {
        UIMIDIParameter* row = rig.Row(name);
        ASSERT_NE(row, nullptr) << name;
        EXPECT_GT(row->Frame().top, top) << name << " lies below the row before it";
        top = row->Frame().top;
    }
    EXPECT_EQ(rig.Row("Hold Time"), nullptr);
    EXPECT_GT(Panel().editor->Frame().left, rig.Row("Attack Time")->Frame().right);
    // The switch writes the option in an edit step and shows it again after a refresh.
    Panel().resetControl->ChooseValue(1);
    EXPECT_EQ(Envelope().startFromZero.load(), 1);
    Envelope().startFromZero.store(0);
    Panel().UpdateFromProcessor();
    EXPECT_EQ(Panel().resetControl->GetValue(), 0);
}

// The switch is its table row's generated control, on one line with the status, at the
// module width and in the box's own window (twice its size); the box is no taller than
// the rows, that line and the editor's least height make it, so that its own window fits
// the display. With VORL_PICTURE_DIR set, a picture of each ("adsr-<width>").
TEST_F(EnvelopePanel, TheResetSwitchIsItsRowsControlOnTheStatusLine) {
    UseTheme();
    for (float width : {320.0f, 640.0f}) {
        SCOPED_TRACE(width);
        PanelRig shown(kEnvelopeType);
        auto& panel = *static_cast<UIADSREnvelope*>(shown.panel);
        static_cast<ADSREnvelopeProcessor*>(shown.module)->sustainLevel.SetValue(1.0f);
        panel.UpdateFromProcessor();  // the status shows "Decay Inactive"
        panel.ComputeLimits();
        const float asked = std::ceil(std::max(panel.PrefH(), panel.MinH()));
        EXPECT_LE(asked, 351) << "the box grew";
        Show(shown, width, std::max(asked, 160.0f) * width / 320);
        UIElement* reset = panel.ControlOf("Reset To Zero");
        ASSERT_NE(reset, nullptr);
        EXPECT_EQ(reset, panel.resetControl);
        const PRect box = panel.Frame(), control = reset->Frame(), status = panel.status->Frame();
        EXPECT_STREQ(panel.status->Text(), "Decay Inactive");
        EXPECT_LT(control.right, status.left) << "side by side";
        EXPECT_LT(std::fabs(control.Center().y - status.Center().y), 2) << "on one line";
        EXPECT_GT(control.top, shown.Row("Release Shape")->Frame().bottom) << "under the rows";
        EXPECT_GE(control.left, box.left);
        EXPECT_LE(status.right, box.right);
        // Over the editor in a box as narrow as a module, beside it in a wider one.
        if (width < UIPartialProcessor::kSideBySideWidth)
            EXPECT_LE(control.bottom, panel.editor->Frame().top);
        else
            EXPECT_LE(status.right, panel.editor->Frame().left);
        Redraw();
        SavePicture(*static_cast<HeadlessWindow*>(Root()->Window())->Bitmap(),
                    PString::Format("adsr-%d", static_cast<int32_t>(width)).String());
    }
}

// A module preset brings a new envelope: the switch made anew shows its option and writes
// it (the old envelope is gone), and the panel refreshes it with the rows.
TEST_F(EnvelopePanel, AModulePresetGivesTheSwitchTheNewEnvelope) {
    Show(rig);
    Envelope().startFromZero.store(1);
    ASSERT_TRUE(rig.LoadPreset());
    UIUniversalControllerT<int32_t>* reset = Panel().resetControl;
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(rig.panel->ControlOf("Reset To Zero"), reset);
    EXPECT_EQ(reset->GetValue(), 1) << "the stored option";
    reset->ChooseValue(0);
    EXPECT_EQ(Envelope().startFromZero.load(), 0);
    Envelope().startFromZero.store(1);
    Panel().UpdateFromProcessor();
    EXPECT_EQ(reset->GetValue(), 1);
}

TEST_F(EnvelopePanel, ARowRedrawsTheEditorButTheAttackLevelDoesNot) {
    Show(rig);
    const EditorRedrawThread& thread = Panel().RedrawThread();
    const int64_t before = thread.Requests();
    // A new envelope's velocity decides its attack level: the row refuses a typed value
    // until that assignment goes.
    PressSlider(*rig.Slider("Attack Level"), 0.5f, 1, 2);
    EXPECT_FALSE(Root()->Window()->IsTextEditing());
    if (ModuleHandle::EditStep step = Panel().Module().Edit())
        Envelope().attackLevel.RemoveAllControllers();
    rig.Type("Attack Level", "50");
    EXPECT_FLOAT_EQ(Envelope().attackLevel.GetValue(), 0.5f);
    EXPECT_EQ(thread.Requests(), before) << "the level scales notes, not the drawn shape";
    rig.Type("Attack Time", "500");
    EXPECT_FLOAT_EQ(Envelope().attackTime.GetValue(), 500);
    EXPECT_EQ(thread.Requests(), before + 1);
    AwaitRounds(thread, 1);
    EXPECT_TRUE(Panel().editor->RebuildPending()) << "the editor recomputes at its next draw";
}

TEST_F(EnvelopePanel, ADraggedHandleRefreshesTheRowsItMoves) {
    Show(rig);
    Redraw();
    UIMIDISlider* decay = rig.Slider("Decay Time");
    UIMIDISlider* sustain = rig.Slider("Sustain Level");
    UIMIDISlider* release = rig.Slider("Release Time");
    const PString decayBefore = decay->LabelText(), sustainBefore = sustain->LabelText(),
                  releaseBefore = release->LabelText();
    // What the editor does when the decay point moves.
    Envelope().decayTime.SetValue(1234);
    Envelope().sustainLevel.SetValue(0.25f);
    Envelope().releaseTime.SetValue(4321);
    Panel().editor->onEditingMode(UIADSREnvelopeEditor::kDecayPoint);
    Redraw();
    EXPECT_STRNE(decay->LabelText().String(), decayBefore.String());
    EXPECT_STRNE(sustain->LabelText().String(), sustainBefore.String());
    EXPECT_STREQ(release->LabelText().String(), releaseBefore.String()) << "not moved by it";
}

TEST_F(EnvelopePanel, DecayInactiveAtExactlyOneClearedBelowAndKeptAtZero) {
    Show(rig);
    struct Step {
        float sustain;
        const char* shown;
    };
    const Step steps[] = {{1.0f, "Decay Inactive"}, {0.5f, ""},   {1.0f, "Decay Inactive"},
                          {0.0f, "Decay Inactive"}, {0.999f, ""}, {0.0f, ""}};
    for (const Step& step : steps) {
        Envelope().sustainLevel.SetValue(step.sustain);
        Panel().editor->onEditingMode(UIADSREnvelopeEditor::kReleasePoint);
        EXPECT_STREQ(Panel().status->Text(), step.shown) << step.sustain;
    }
}

// How many rounds a burst costs depends on how the burst and the thread interleave: on an
// idle machine the burst lands before the thread wakes and costs one round, on a loaded one
// the thread may go round while the burst still arrives. What holds on any machine: never
// more rounds than requests, never more wakes than rounds, and an idle thread sleeps.
TEST(EditorRedrawThread, ABurstIsFoldedIntoRoundsAndIdleItSleeps) {
    EditorRedrawThread thread(nullptr);
    for (int i = 0; i < 200; ++i) thread.Request();
    AwaitRounds(thread, 1);
    // Until the rounds the burst asked for are over.
    int64_t rounds = thread.Redraws();
    for (int quiet = 0, i = 0; quiet < 20 && i < 2000; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const int64_t now = thread.Redraws();
        quiet = now == rounds ? quiet + 1 : 0;
        rounds = now;
    }
    EXPECT_GE(rounds, 1);
    EXPECT_LE(rounds, thread.Requests());
    EXPECT_LE(thread.Wakes(), rounds);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(thread.Redraws(), rounds) << "no round without a request";
    thread.Request();
    AwaitRounds(thread, rounds + 1);
    EXPECT_EQ(thread.Redraws(), rounds + 1);
}

TEST_F(EnvelopePanel, DeletingThePanelWhileItsThreadWaitsOrRunsTouchesNoEditor) {
    for (int round = 0; round < 3; ++round) {
        PanelRig other(kEnvelopeType);
        Show(other);
        // Waiting in the first round, busy with a burst in the others.
        for (int i = 0; i < 50 * round; ++i) other.Type("Decay Time", "300");
        // The rig deletes the panel, and with it the thread, at the end of the round.
    }
}

TEST_F(EnvelopePanel, ALongerAttackSoundsQuieterAtTheStart) {
    auto level = [this](const char* attack) {
        PanelRig shown(kEnvelopeType);
        Show(shown);
        shown.Type("Attack Time", attack);
        shown.Type("Sustain Level", "100");
        return shown.HeldLevel();
    };
    const float quick = level("1");
    EXPECT_LT(level("5000"), quick * 0.5f);
}

class FilterPanel : public PanelTest {};

TEST_F(FilterPanel, TheArraysModeChoosesTheEditingModeAndItsAxes) {
    struct Case {
        int32_t type;
        int32_t arrayMode;
        int32_t editingMode;
        int32_t kind;
        float xMin, xMax;
    };
    const float half = HalfSampleRate(nullptr);
    const Case cases[] = {
        {kFilterType, 3, 1, FS_PARTIAL_FREQUENCY, 0, Filter::kDefaultHarmonicRange},
        {kFilterType, 0, 0, FS_LINEAR, 0, 0},  // 0: half the rig's rate
        {kOctaveFilterType, 3, 3, FS_OCTAVE_FRACTIONS, 1, 2},
        {kOctaveFilterType, 0, 2, FS_OCTAVE_SEMITONES, 1, 2},
    };
    EXPECT_FLOAT_EQ(half, 24000) << "a processor without a sound counts 48000";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " mode " << c.arrayMode);
        PanelRig rig(c.type);
        auto* filter = static_cast<EnvelopeFilterBase*>(rig.module);
        filter->envelopes.SetMode(c.arrayMode);
        rig.panel->UpdateFromProcessor();
        Show(rig);
        auto& panel = *static_cast<UIEnvelopeFilterPanel*>(rig.panel);
        EXPECT_EQ(panel.EditingMode(), c.editingMode);
        EXPECT_EQ(panel.scale->kind, c.kind);
        EXPECT_EQ(panel.editor->xKind, c.kind);
        const float xMax = c.xMax > 0 ? c.xMax : HalfSampleRate(rig.module);
        EXPECT_FLOAT_EQ(panel.editor->xMin, c.xMin);
        EXPECT_FLOAT_EQ(panel.editor->xMax, xMax);
        EXPECT_EQ(panel.partialButton->GetState(), c.arrayMode == 3 ? 1 : 0);
        EXPECT_EQ(panel.frequencyButton->GetState(), c.arrayMode == 3 ? 0 : 1);
        EXPECT_EQ(panel.editor->valueKind, kCurvePercentage);
        EXPECT_FALSE(panel.timelineRow->IsHidden());
    }
}

// The Octave Filter's axis names all twelve notes, each at its tick, in a box of the default
// width and at module zoom, with the standard fonts and the larger ones of a wider display
// (the digits' gap left out D and B where the room was there). With VORL_PICTURE_DIR set, a
// picture of each ("octave-axis-<width>-font<offset>").
TEST_F(FilterPanel, TheOctaveFiltersAxisNamesAllTwelveNotes) {
    UseTheme();
    const struct {
        float width;
        int32_t fontOffset;
    } cases[] = {{UIWorkspace::kDefaultModuleWidth, 0},
                 {UIWorkspace::kDefaultModuleWidth, 2},
                 {UIWorkspace::kDefaultModuleWidth * 1.5f, 0},
                 {UIWorkspace::kDefaultModuleWidth * 1.5f, 2},
                 {UIWorkspace::kDefaultModuleWidth * 1.5f, 4}};
    const std::vector<std::string> twelve = {"C",  "C#", "D",  "D#", "E",  "F",
                                             "F#", "G",  "G#", "A",  "A#", "B"};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " px, font +" << c.fontOffset);
        PFontEngine::Instance()->SetScale(1, c.fontOffset);
        {
            PanelRig rig(kOctaveFilterType);
            Show(rig, c.width, std::ceil(rig.panel->HeightAt(c.width)));
            auto& panel = *static_cast<UIOctaveFilter*>(rig.panel);
            ASSERT_EQ(panel.scale->kind, FS_OCTAVE_SEMITONES);
            const PRect frame = panel.scale->Frame();
            EXPECT_GT(frame.Width(), c.width * 0.9f) << "the axis takes the box's width";
            PTextLayout label("", nullptr, 0);
            const std::vector<ScaleTick> ticks = FrequencyScale::ShownTicks(
                frame, panel.scale->kind, panel.scale->maximum, 0, 1, &label);
            std::vector<std::string> shown;
            for (const ScaleTick& tick : ticks)
                if (tick.label[0] != 0) shown.emplace_back(tick.label);
            EXPECT_EQ(shown, twelve);
            Redraw();
            SavePicture(*static_cast<HeadlessWindow*>(rig.panel->Window())->Bitmap(),
                        PString::Format("octave-axis-%d-font%d", static_cast<int32_t>(c.width),
                                        c.fontOffset)
                            .String());
        }
        PFontEngine::Instance()->SetScale(1, 0);
    }
}

TEST_F(FilterPanel, TheModeButtonsSwitchTheAxisAndTheArraysMode) {
    PanelRig rig(kFilterType);
    Show(rig);
    auto& panel = *static_cast<UIFilter*>(rig.panel);
    auto& filter = *static_cast<Filter*>(rig.module);
    rig.StartRendering();
    Press(panel.partialButton);
    EXPECT_EQ(filter.envelopes.GetMode(), 3);
    EXPECT_EQ(panel.scale->kind, FS_PARTIAL_FREQUENCY);
    EXPECT_FLOAT_EQ(panel.scale->maximum, 200);
    EXPECT_STREQ(panel.editor->readoutFormat.String(), "%.1fx ▸ %.1f %%");
    // The scale's right-click count is the filter's own.
    panel.scale->ApplyHarmonicCount(64);
    EXPECT_EQ(filter.editorHarmonicRange, 64);
    Press(panel.frequencyButton);
    rig.StopRendering();
    EXPECT_EQ(filter.envelopes.GetMode(), 0);
    EXPECT_EQ(panel.scale->kind, FS_LINEAR);
    EXPECT_FLOAT_EQ(panel.scale->maximum, HalfSampleRate(rig.module));
    EXPECT_TRUE(panel.scale->allowKindSwitch);
    EXPECT_EQ(panel.partialButton->GetState(), 0) << "radio buttons";
    EXPECT_STREQ(panel.editor->readoutFormat.String(), "%.0f Hz ▸ %.1f %%");
    panel.SetEditingMode(7);
    EXPECT_EQ(panel.EditingMode(), 0) << "another value does nothing";
}

// The time-mode block reads the filter's timeline parameter: it closes when a preset
// replaces the filter and when the panel goes, and nothing freed is read (ASan).
TEST_F(FilterPanel, TheTimelineButtonOpensTheTimeModeBlockThatClosesWithItsFilter) {
    for (int32_t type : {kFilterType, kOctaveFilterType}) {
        SCOPED_TRACE(type);
        auto rig = std::make_unique<PanelRig>(type);
        Show(*rig);
        auto& panel = *static_cast<UIEnvelopeFilterPanel*>(rig->panel);
        auto timelineButton = [&panel] {
            return static_cast<UIButton*>(panel.timelineRow->ChildAt(0)->ChildAt(0));
        };
        const int32_t before = Layers();
        Press(timelineButton());
        EXPECT_EQ(Layers(), before + 1);
        Press(timelineButton());
        EXPECT_EQ(Layers(), before + 1) << "one block at a time";
        ExpectTimeModeBlockClosesWithItsModule(rig, timelineButton, before);
    }
}

TEST_F(FilterPanel, ALoweredCurveSoundsQuieter) {
    PanelRig rig(kFilterType);
    Show(rig);
    auto& panel = *static_cast<UIFilter*>(rig.panel);
    const float before = rig.HeldLevel();
    {
        // What a drag of the curve's points writes, in the editor's own edit step.
        ModuleHandle::EditStep step = panel.editor->Handle().Edit();
        ASSERT_TRUE(step);
        MultiSegmentCurve* curve = panel.editor->Curve();
        for (int32_t i = 0; i < curve->CountPoints(); ++i) curve->GetPoint(i)->value = 0.1f;
    }
    EXPECT_LT(rig.HeldLevel(), before * 0.5f);
}

}  // namespace
