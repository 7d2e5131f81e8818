// The Partial Editor module's panel in a workspace over a sound that the engine renders:
// its quick preview on channel 16 hearing edits (QuickPreviewPanels.cpp has the rest), the
// tool row's radio pairs, the interpolation controls, and the preview and pop-ups when
// keyframes, the module or the preview's sound go while blocks render on another thread.

#include "editor/curves/partials/UIPartialEditor.h"
#include "editor/curves/timelines/PartialTimeline.h"
#include "editor/workspace/UISourcePartials.h"
#include "engine/processors/sources/SourcePartials.h"
#include "synth/partials/PartialBreakpointArray.h"
#include "synth/partials/PartialsEditing.h"
#include "tests/editor/workspace/PreviewPanelRig.h"
#include "ui/controls/selectors/UIKeyboard.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/widgets/UIButton.h"

namespace {

constexpr int32_t kPartialEditorType = 1;

class SourcePartialsPanel : public PreviewPanelTest {
protected:
    void SetUp() override {
        PreviewPanelTest::SetUp();
        panel = AddSource<UISourcePartials>(kPartialEditorType, &module);
        ASSERT_NE(panel, nullptr);
    }

    // Every amplitude of the keyframe the editor edits, as one edit step of the module.
    void SetAmplitudes(float amplitude) {
        auto step = panel->Module().Edit();
        ASSERT_TRUE(static_cast<bool>(step));
        Partials& set = *module->GetEditedPartials();
        for (int32_t i = 0; i < set.GetCount(); ++i) SetAmplitude(set, i, amplitude);
    }
    void RemoveModule() {
        PreviewPanelTest::RemoveModule(panel);
        panel = nullptr;
    }

    SourcePartials* module = nullptr;
    UISourcePartials* panel = nullptr;
};

TEST_F(SourcePartialsPanel, PreviewPlaysTheEditedKeyframeAndHearsEditsAtOnce) {
    EXPECT_EQ(PreviewSound(), nullptr);
    Press(panel->previewButton);
    ASSERT_NE(PreviewSound(), nullptr) << "a left click starts the preview on channel 16";
    EXPECT_EQ(panel->previewButton->GetState(), 1);
    Level(40);  // past the 200 ms attack
    const float sounding = Level();
    EXPECT_GT(sounding, 0.01f);
    SetAmplitudes(0);
    Level(10);  // the voices glide to the new targets
    EXPECT_LT(Level(), sounding * 0.05f) << "the silenced keyframe is heard at once";
    SetAmplitudes(1);
    Level(10);
    EXPECT_GT(Level(), sounding * 0.5f);
}

TEST_F(SourcePartialsPanel, RadioPairsKeepExactlyOneOn) {
    struct Pair {
        UIButton* first;
        UIButton* second;
    };
    for (Pair pair : {Pair{panel->amplitudeButton, panel->phaseButton},
                      Pair{panel->selectButton, panel->shapeButton}}) {
        EXPECT_EQ(pair.first->GetState() + pair.second->GetState(), 1);
        for (UIButton* pressed : {pair.second, pair.second, pair.first, pair.first}) {
            Press(pressed);
            EXPECT_EQ(pressed->GetState(), 1);
            EXPECT_EQ(pair.first->GetState() + pair.second->GetState(), 1);
        }
    }
    Press(panel->phaseButton);
    EXPECT_EQ(panel->editor->DisplayMode(), 1);
    Press(panel->shapeButton);
    EXPECT_EQ(panel->editor->ToolMode(), 1);
}

TEST_F(SourcePartialsPanel, AnInterpolationChangeReanalysesEveryKeyframe) {
    PartialBreakpointArray& keyframes = module->Timeline();
    {
        auto step = panel->Module().Edit();
        keyframes.InsertBreakpointAt(0.5f, true, false);
        keyframes.InsertBreakpointAt(1.0f, true, false);
        keyframes.AnalyzeBreakpoints(-1);
        // A partial the analysis has not seen yet.
        keyframes.breakpoints.ItemAt(2)->AddPartial(33.5f, 0.5f, 0);
    }
    const int32_t before = keyframes.GetIdCount();
    auto* menu = Place(panel->CreateTimeModeMenu(), PRect(0, 0, 600, 300));
    auto* kind = FindIn<UIUniversalControllerT<int>>(menu);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->GetValue(), 1);
    kind->ChooseValue(0);
    EXPECT_EQ(keyframes.interpolationType, 0);
    EXPECT_GT(keyframes.GetIdCount(), before) << "the new partial has its id";
    ASSERT_TRUE(headless->LockWindow());
    menu->Parent()->RemoveChild(menu, false);
    headless->UnlockWindow();
}

TEST_F(SourcePartialsPanel, TypedDistanceIsClampedRoundedAndShownAsAPercentage) {
    auto* menu = Place(panel->CreateTimeModeMenu(), PRect(0, 0, 600, 300));
    auto* distance = FindIn<UIValueSelector<float>>(menu);
    ASSERT_NE(distance, nullptr);
    EXPECT_EQ(distance->ValueText(distance->GetValue()), PString("5.0 %"));
    // What typing stores: the text read in percent, as shown, then fitted.
    struct Case {
        const char* typed;
        float kept;
        const char* shown;
    };
    for (Case c :
         {Case{"-5", 0.0f, "0.0 %"}, Case{"50", 0.1f, "10.0 %"}, Case{"4.56", 0.046f, "4.6 %"},
          Case{"0.04", 0.0f, "0.0 %"}, Case{"10", 0.1f, "10.0 %"}}) {
        SCOPED_TRACE(c.typed);
        distance->SetValue(PString("%.1p").ParseValue(c.typed));
        EXPECT_NEAR(distance->GetValue(), c.kept, 1e-6f);
        EXPECT_EQ(distance->ValueText(distance->GetValue()), PString(c.shown));
    }
    // A change by the user reaches the keyframes as one edit step.
    distance->SetValue(0.05f);
    ASSERT_TRUE(headless->LockWindow());
    distance->MouseWheel(distance->Frame().Center(), -1, 0);
    headless->UnlockWindow();
    EXPECT_NE(distance->GetValue(), 0.05f);
    EXPECT_FLOAT_EQ(module->Timeline().matchDistance, distance->GetValue());
    ASSERT_TRUE(headless->LockWindow());
    menu->Parent()->RemoveChild(menu, false);
    headless->UnlockWindow();
}

TEST_F(SourcePartialsPanel, RebuildAndRemovalCloseTheOpenPopups) {
    OpenFrom(panel->editor,
             [this] { panel->editor->OpenPartialMenu(-1, panel->editor->Frame().Center()); });
    Press(panel->timeModeButton);
    EXPECT_EQ(headless->CountLayers(), 2);
    ASSERT_TRUE(headless->LockWindow());
    panel->UpdateFromProcessor();
    headless->UnlockWindow();
    EXPECT_EQ(headless->CountLayers(), 0);

    OpenFrom(panel->editor,
             [this] { panel->editor->OpenPartialMenu(-1, panel->editor->Frame().Center()); });
    Press(panel->timeModeButton);
    RemoveModule();
    EXPECT_EQ(headless->CountLayers(), 0) << "nothing left that reaches the panel";
}

// Under ASan: the preview never reads what went, whatever goes while blocks render.
TEST_F(SourcePartialsPanel, PreviewOutlivesItsKeyframeAndModuleWhileBlocksRender) {
    {
        auto step = panel->Module().Edit();
        module->Timeline().InsertBreakpointAt(0.5f, true, false);
        module->currentBreakpoint = 1;
        module->ReanalyzeBreakpoints(true);
    }
    StartRendering();
    Press(panel->previewButton);
    WaitForBlocks(5);
    {
        // The keyframe the preview plays goes, as the timeline deletes one.
        auto step = panel->Module().Edit();
        Partials* removed = module->Timeline().breakpoints.RemoveItemAt(1);
        module->currentBreakpoint = 0;
        module->ReanalyzeBreakpoints(true);
        delete removed;
    }
    SetAmplitudes(0.5f);  // an edit of another keyframe is not followed
    WaitForBlocks(5);
    RemoveModule();
    WaitForBlocks(5);
    StopRendering();
    ASSERT_NE(PreviewSound(), nullptr);
    EXPECT_GT(PreviewSound()->CountActiveVoices(), 0) << "the note still runs, muted";
}

TEST_F(SourcePartialsPanel, AnotherPanelsPreviewReplacesTheSoundBeforeTheFirstPanelGoes) {
    auto* second = static_cast<SourcePartials*>(Make(kPartialEditorType));
    workspace->AddSource(second, nullptr);
    auto* other = dynamic_cast<UISourcePartials*>(Box(second));
    ASSERT_NE(other, nullptr);
    StartRendering();
    Press(panel->previewButton);
    WaitForBlocks(3);
    ASSERT_NE(panel->PreviewSource(), nullptr);
    Press(other->previewButton);
    WaitForBlocks(3);
    EXPECT_EQ(panel->PreviewSource(), nullptr) << "the first preview's sound is gone";
    SetAmplitudes(0.25f);  // the first panel follows an edit into nothing
    RemoveModule();        // and its removal touches nothing of the old preview
    WaitForBlocks(3);
    StopRendering();
    EXPECT_NE(other->PreviewSource(), nullptr);
}

}  // namespace
