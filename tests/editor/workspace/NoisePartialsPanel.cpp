// The Noise Editor module's panel in a workspace over a sound that the engine renders: the
// noise settings and what they write, the timeline switched on and off by the toggle and
// from the processor, the tool pair, the quick preview on channel 16 hearing edits
// (QuickPreviewPanels.cpp has the rest), and the preview and pop-ups when keyframes, the
// module or the preview's sound go while blocks render on another thread.

#include <vector>

#include "editor/curves/noise/UINoiseEditor.h"
#include "editor/curves/timelines/NoiseTimeline.h"
#include "editor/workspace/UINoisePartials.h"
#include "editor/workspace/UISourcePartials.h"
#include "engine/processors/sources/NoisePartials.h"
#include "engine/processors/sources/SourcePartials.h"
#include "synth/partials/NoiseSegment.h"
#include "synth/partials/PartialBreakpointArray.h"
#include "tests/editor/workspace/PreviewPanelRig.h"
#include "tests/support/ui/ElementsOfType.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"
#include "ui/controls/selectors/UIValueSelector.h"

namespace {

constexpr int32_t kNoiseEditorType = 32;
constexpr int32_t kPartialEditorType = 1;

class NoisePartialsPanel : public PreviewPanelTest {
protected:
    void SetUp() override {
        PreviewPanelTest::SetUp();
        panel = AddSource<UINoisePartials>(kNoiseEditorType, &module);
        ASSERT_NE(panel, nullptr);
        auto step = panel->Module().Edit();
        AddNoiseBand(module->ownPartials);
        module->ReanalyzeBreakpoints(true);
    }

    // The set being edited with or without its band, as one edit step of the module.
    void SetBand(bool present) {
        auto step = panel->Module().Edit();
        ASSERT_TRUE(static_cast<bool>(step));
        Partials& set = *module->GetEditedPartials();
        set.noiseSegments.MakeEmpty();  // and deletes them
        if (present) AddNoiseBand(set);
        module->ReanalyzeBreakpoints(false);
    }
    // The timeline switched on or off from outside the panel (a preset, a reset).
    void SetTimelineFromOutside(bool on) {
        auto step = panel->Module().Edit();
        module->SetTimelineEnabled(on);
    }
    void Update() {
        ASSERT_TRUE(headless->LockWindow());
        panel->UpdateFromProcessor();
        headless->UnlockWindow();
    }
    // The rows of the panel's body that take part in its layout.
    std::vector<UIElement*> BodyRows() const { return panel->body->Children(); }
    void RemoveModule() {
        PreviewPanelTest::RemoveModule(panel);
        panel = nullptr;
    }
    // A second keyframe, made the one the editor edits.
    void EditSecondKeyframe() {
        Press(panel->timelineButton);
        ASSERT_NE(module->Timeline(), nullptr);
        auto step = panel->Module().Edit();
        module->Timeline()->InsertBreakpointAt(0.5f, true, false);
        module->currentBreakpoint = 1;
        module->ReanalyzeBreakpoints(true);
    }

    NoisePartials* module = nullptr;
    UINoisePartials* panel = nullptr;
};

TEST_F(NoisePartialsPanel, SettingsShowAndWriteTheProcessorsFlagsAndFundamental) {
    module->pitchBendEnabled = 1;
    module->fundamental = 250.0f;
    UIElement* menu = Place(panel->BuildNoiseSetupMenu(), PRect(0, 0, 600, 200));
    const auto choices = ElementsOfType<UIUniversalControllerT<int32_t>>(menu);
    ASSERT_EQ(choices.size(), 2u);
    // The settings pop-up's two choices and its fundamental field.
    struct {
        UIUniversalControllerT<int32_t>* bend;
        UIUniversalControllerT<int32_t>* fixed;
        UIValueSelector<float>* fundamental;
    } s{choices[0], choices[1], FindIn<UIValueSelector<float>>(menu)};
    ASSERT_NE(s.fundamental, nullptr);
    EXPECT_EQ(s.bend->GetValue(), 1);
    EXPECT_EQ(s.fixed->GetValue(), 0);
    EXPECT_FLOAT_EQ(s.fundamental->GetValue(), 250.0f);
    EXPECT_EQ(s.fundamental->ValueText(250.0f), PString("250.00 Hz"));

    StartRendering();
    s.bend->ChooseValue(0);
    EXPECT_EQ(module->pitchBendEnabled, 0);
    s.bend->ChooseValue(1);
    EXPECT_EQ(module->pitchBendEnabled, 1);

    // The field is greyed out exactly while no fundamental is set, and follows at once.
    EXPECT_FALSE(s.fundamental->IsEnabled());
    for (int32_t fixed : {1, 0, 1}) {
        s.fixed->ChooseValue(fixed);
        EXPECT_EQ(module->fixedFundamental, fixed);
        EXPECT_EQ(s.fundamental->IsEnabled(), fixed == 1);
    }
    ASSERT_TRUE(headless->LockWindow());
    s.fundamental->MouseWheel(s.fundamental->Frame().Center(), -1, 0);
    headless->UnlockWindow();
    EXPECT_NE(s.fundamental->GetValue(), 250.0f);
    EXPECT_FLOAT_EQ(module->fundamental, s.fundamental->GetValue());
    StopRendering();
    Unplace(menu);
}

TEST_F(NoisePartialsPanel, TypedFundamentalIsClampedAndRoundedToHundredths) {
    module->fixedFundamental = 1;  // the field takes typing while a fundamental is set
    UIElement* menu = Place(panel->BuildNoiseSetupMenu(), PRect(0, 0, 600, 200));
    auto* field = FindIn<UIValueSelector<float>>(menu);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(headless->LockWindow());
    menu->Relayout(600, 200);
    headless->UnlockWindow();
    struct Case {
        const char* typed;
        float kept;
        const char* shown;
    };
    for (Case c : {Case{"-5", 0.0f, "0.00 Hz"}, Case{"12000", 10000.0f, "10000.00 Hz"},
                   Case{"123.456", 123.46f, "123.46 Hz"}, Case{"0.004", 0.0f, "0.00 Hz"},
                   Case{"9999.996", 10000.0f, "10000.00 Hz"}, Case{"440", 440.0f, "440.00 Hz"}}) {
        SCOPED_TRACE(c.typed);
        const PRect f = field->Frame();
        ASSERT_TRUE(headless->LockWindow());
        field->MouseDown(PPoint(f.left + f.Width() * 0.3f, f.top + f.Height() / 2), 1, 2, 0);
        headless->UnlockWindow();
        ASSERT_TRUE(headless->IsTextEditing());
        headless->TypeText(c.typed);
        headless->EndTextEditing(true);
        EXPECT_NEAR(field->GetValue(), c.kept, 1e-3f);
        EXPECT_EQ(field->ValueText(field->GetValue()), PString(c.shown));
        EXPECT_FLOAT_EQ(module->fundamental, field->GetValue()) << "typing reaches the module";
    }
    Unplace(menu);
}

TEST_F(NoisePartialsPanel, TheToggleAddsAndRemovesTheTimelineRow) {
    EXPECT_EQ(panel->timelineButton->GetState(), 0);
    EXPECT_EQ(panel->timeline, nullptr);
    const size_t rows = BodyRows().size();
    StartRendering();
    Press(panel->timelineButton);
    ASSERT_NE(module->Timeline(), nullptr);
    ASSERT_NE(module->TimelineParameter(), nullptr);
    ASSERT_NE(panel->timeline, nullptr);
    EXPECT_EQ(BodyRows().size(), rows + 1);
    EXPECT_EQ(panel->timeline->Parent()->Parent(), panel->body);
    EXPECT_GT(panel->timeline->Frame().Height(), 0) << "laid out in the body's size";

    Press(panel->timelineButton);
    EXPECT_EQ(module->Timeline(), nullptr);
    EXPECT_EQ(module->TimelineParameter(), nullptr);
    EXPECT_EQ(panel->timeline, nullptr);
    EXPECT_EQ(BodyRows().size(), rows);
    StopRendering();
}

TEST_F(NoisePartialsPanel, TimelineOffFromOutsideThenARefreshLeavesOneBodyWithoutIt) {
    Press(panel->timelineButton);
    const size_t rows = BodyRows().size();
    SetTimelineFromOutside(false);
    Update();
    EXPECT_EQ(panel->timeline, nullptr);
    EXPECT_EQ(panel->timelineButton->GetState(), 0);
    EXPECT_EQ(BodyRows().size(), rows - 1);
    EXPECT_EQ(ElementsOfType<NoiseTimeline>(panel).size(), 0u);
    Update();  // the deleted strip is not touched again
    EXPECT_EQ(BodyRows().size(), rows - 1);

    // A timeline gained from outside shows once the toggle is used.
    SetTimelineFromOutside(true);
    Update();
    EXPECT_EQ(panel->timeline, nullptr);
    Press(panel->timelineButton);
    EXPECT_NE(module->Timeline(), nullptr);
    EXPECT_NE(panel->timeline, nullptr);
    EXPECT_EQ(BodyRows().size(), rows);
}

TEST_F(NoisePartialsPanel, ToolPairKeepsExactlyOneOnAndSetsTheEditorsTool) {
    EXPECT_EQ(panel->selectButton->GetState(), 1);
    EXPECT_EQ(panel->drawButton->GetState(), 0);
    struct Step {
        UIButton* pressed;
        int32_t tool;
    };
    for (Step s : {Step{panel->drawButton, UINoiseEditor::kPencilTool},
                   Step{panel->drawButton, UINoiseEditor::kPencilTool},
                   Step{panel->selectButton, UINoiseEditor::kSelectTool}}) {
        Press(s.pressed);
        EXPECT_EQ(s.pressed->GetState(), 1);
        EXPECT_EQ(panel->selectButton->GetState() + panel->drawButton->GetState(), 1);
        EXPECT_EQ(panel->editor->Tool(), s.tool);
    }
}

TEST_F(NoisePartialsPanel, PreviewPlaysTheEditedNoiseAndHearsEditsAtOnce) {
    EXPECT_EQ(PreviewSound(), nullptr);
    Press(panel->previewButton);
    ASSERT_NE(PreviewSound(), nullptr) << "a left click starts the preview on channel 16";
    ASSERT_NE(panel->PreviewNoise(), nullptr);
    EXPECT_NE(panel->PreviewNoise(), module) << "the preview plays a copy";
    Level(40);  // past the 200 ms attack
    const float sounding = Level();
    EXPECT_GT(sounding, 0.001f);
    SetBand(false);
    Level(10);
    EXPECT_LT(Level(), sounding * 0.05f) << "the removed band is heard at once";
    SetBand(true);
    Level(10);
    EXPECT_GT(Level(), sounding * 0.5f);
}

TEST_F(NoisePartialsPanel, TimelineOffClosesTheMenusThatReachIt) {
    Press(panel->timelineButton);
    OpenFrom(panel->editor,
             [this] { panel->editor->OpenEmptySpaceMenu(panel->editor->Frame().Center()); });
    Press(panel->timeModeButton);
    ASSERT_EQ(headless->CountLayers(), 2);
    Press(panel->timelineButton);
    EXPECT_EQ(headless->CountLayers(), 0) << "nothing left that shows the deleted parameter";

    Press(panel->timelineButton);
    Press(panel->timeModeButton);
    Press(panel->settingsButton);
    EXPECT_EQ(headless->CountLayers(), 2);
    RemoveModule();
    EXPECT_EQ(headless->CountLayers(), 0) << "nothing left that reaches the panel";
}

// Under ASan: the preview never reads what went, whatever goes while blocks render.
TEST_F(NoisePartialsPanel, PreviewOutlivesTheTimelineAndTheModuleWhileBlocksRender) {
    EditSecondKeyframe();
    StartRendering();
    Press(panel->previewButton);
    WaitForBlocks(5);
    // The keyframe the preview plays goes with the timeline.
    Press(panel->timelineButton);
    ASSERT_EQ(module->Timeline(), nullptr);
    SetBand(false);  // an edit of the own set is not followed
    WaitForBlocks(5);
    RemoveModule();
    WaitForBlocks(5);
    StopRendering();
    ASSERT_NE(PreviewSound(), nullptr);
    EXPECT_GT(PreviewSound()->CountActiveVoices(), 0) << "the note still runs, muted";
}

TEST_F(NoisePartialsPanel, APreviewOfTheOtherPanelKindReplacesTheSoundBeforeThisPanelGoes) {
    SourcePartials* partials = nullptr;
    auto* other = AddSource<UISourcePartials>(kPartialEditorType, &partials);
    ASSERT_NE(other, nullptr);
    StartRendering();
    Press(other->previewButton);
    WaitForBlocks(3);
    Press(panel->previewButton);
    WaitForBlocks(3);
    EXPECT_EQ(other->PreviewSource(), nullptr) << "the partial preview's sound is gone";
    ASSERT_NE(panel->PreviewNoise(), nullptr);
    Press(other->previewButton);  // off
    Press(other->previewButton);  // and on again
    WaitForBlocks(3);
    EXPECT_EQ(panel->PreviewNoise(), nullptr) << "and the noise preview's after it";
    SetBand(false);  // this panel follows an edit into nothing
    RemoveModule();  // and its removal touches nothing of the old preview
    WaitForBlocks(3);
    StopRendering();
    EXPECT_NE(other->PreviewSource(), nullptr);
}

}  // namespace
