// The Partial Editor module's panel in a workspace over a sound that the engine renders:
// its quick preview on channel 16 (edits heard, right-clicks, the note, releases), the
// tool row's radio pairs, the interpolation controls, and the preview and pop-ups when
// keyframes, the module or the preview's sound go while blocks render on another thread.

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "editor/curves/partials/UIPartialEditor.h"
#include "editor/curves/timelines/PartialTimeline.h"
#include "editor/workspace/UISourcePartials.h"
#include "engine/processors/sources/SourcePartials.h"
#include "synth/partials/PartialBreakpointArray.h"
#include "synth/partials/PartialsEditing.h"
#include "tests/editor/workspace/WorkspaceRig.h"
#include "ui/controls/selectors/UIKeyboard.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/widgets/UIButton.h"

namespace {

constexpr int32_t kPartialEditorType = 1;
constexpr uint8_t kPreview = 16;
constexpr int kBlock = 256;

template <typename T>
T* FindIn(UIElement* element) {
    if (auto* found = dynamic_cast<T*>(element)) return found;
    for (UIElement* child : element->Children())
        if (T* found = FindIn<T>(child)) return found;
    return nullptr;
}

class SourcePartialsPanel : public WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        // The rig's channel joins its engine, so that the engine renders it beside the
        // preview's channel.
        rig.manager.AddChannel(rig.channel.release());
        rig.manager.SetSampleRate(SoundRig::kRate);
        Show();
        module = static_cast<SourcePartials*>(Make(kPartialEditorType));
        workspace->AddSource(module, nullptr);
        panel = dynamic_cast<UISourcePartials*>(Box(module));
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override {
        StopRendering();
        WorkspaceTest::TearDown();
    }

    void Press(UIButton* button, int buttons = 1) {
        ASSERT_TRUE(headless->LockWindow());
        button->MouseDown(button->Frame().Center(), buttons, 1, 0);
        button->MouseUp(button->Frame().Center());
        headless->UnlockWindow();
    }
    Sound* PreviewSound() {
        SoundChannel* channel = rig.manager.FindChannel(kPreview);
        return channel != nullptr ? channel->sound : nullptr;
    }
    // The engine's output level over a few blocks, rendered here.
    float Level(int blocks = 8) {
        std::vector<float> out(kBlock);
        double sum = 0;
        for (int b = 0; b < blocks; ++b) {
            rig.manager.RenderMono(position_, kBlock, out.data());
            position_ += kBlock;
            for (float x : out) sum += static_cast<double>(x) * x;
        }
        return static_cast<float>(std::sqrt(sum / (blocks * kBlock)));
    }
    // Blocks rendered by the engine on a thread of its own, as a device would.
    void StartRendering() {
        stop_ = false;
        render_ = std::thread([this] {
            std::vector<float> out(kBlock);
            uint64_t t = 0;
            while (!stop_.load()) {
                rig.manager.RenderMono(t, kBlock, out.data());
                t += kBlock;
                rendered_.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        });
    }
    void WaitForBlocks(int n) {
        const int until = rendered_.load() + n;
        while (rendered_.load() < until) std::this_thread::yield();
    }
    void StopRendering() {
        if (!render_.joinable()) return;
        stop_ = true;
        render_.join();
    }
    // Every amplitude of the keyframe the editor edits, as one edit step of the module.
    void SetAmplitudes(float amplitude) {
        auto step = panel->Module().Edit();
        ASSERT_TRUE(static_cast<bool>(step));
        Partials& set = *module->GetEditedPartials();
        for (int32_t i = 0; i < set.GetCount(); ++i) SetAmplitude(set, i, amplitude);
    }
    void RemoveModule() {
        ASSERT_TRUE(headless->LockWindow());
        workspace->RemoveModule(panel);
        headless->UnlockWindow();
        panel = nullptr;
    }

    SourcePartials* module = nullptr;
    UISourcePartials* panel = nullptr;

private:
    uint64_t position_ = 0;
    std::thread render_;
    std::atomic<bool> stop_{false};
    std::atomic<int> rendered_{0};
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

TEST_F(SourcePartialsPanel, StoppingThePreviewReleasesChannel16Only) {
    rig.manager.NoteOn(0, 0, 60, 1.0f);
    Press(panel->previewButton);
    Level(4);
    ASSERT_GT(PreviewSound()->CountActiveVoices(), 0);
    Press(panel->previewButton);
    EXPECT_EQ(panel->previewButton->GetState(), 0);
    Level(40);  // past the preview's 100 ms release
    EXPECT_EQ(PreviewSound()->CountSoundingVoices(), 0);
    EXPECT_GT(rig.sound->CountSoundingVoices(), 0) << "MIDI channel 0 keeps its note";
}

TEST_F(SourcePartialsPanel, RightClickOnlyOpensTheOptions) {
    Press(panel->previewButton, 2);
    EXPECT_EQ(panel->previewButton->GetState(), 0);
    EXPECT_EQ(PreviewSound(), nullptr) << "nothing started";
    EXPECT_EQ(headless->CountLayers(), 1);
    ASSERT_TRUE(headless->LockWindow());
    headless->CloseAllLayers();
    headless->UnlockWindow();

    Press(panel->previewButton);
    Sound* playing = PreviewSound();
    Press(panel->previewButton, 2);
    EXPECT_EQ(panel->previewButton->GetState(), 1) << "nothing stopped";
    EXPECT_EQ(PreviewSound(), playing);
    Level(4);
    EXPECT_GT(playing->CountActiveVoices(), 0);
}

// A press on the key of the note in the options' keyboard.
void ChooseNote(HeadlessWindow& window, UIKeyboard& keys, uint8_t note) {
    const PRect f = keys.Frame();
    for (float x = 0; x < f.Width(); x += 1) {
        if (keys.NoteAt(x, f.Height() - 2) != note) continue;
        ASSERT_TRUE(window.LockWindow());
        keys.MouseDown(PPoint(f.left + x, f.bottom - 2), 1, 1, 0);
        window.UnlockWindow();
        return;
    }
    FAIL() << "no key for note " << int(note);
}

TEST_F(SourcePartialsPanel, NoteChosenInTheOptionsIsStoredAndReplayedDuringAPreview) {
    EXPECT_EQ(panel->PreviewNote(), 45);
    {
        auto* options = Place(panel->CreateQuickPreviewOptions(false), PRect(0, 0, 800, 120));
        auto* keys = FindIn<UIKeyboard>(options);
        ASSERT_NE(keys, nullptr);
        EXPECT_EQ(keys->Selection()[45], 1);
        ChooseNote(*headless, *keys, 60);
        EXPECT_EQ(editor.settings.quickPreviewNote, 60);
        EXPECT_EQ(PreviewSound(), nullptr) << "no preview ran: the note is only stored";
        ASSERT_TRUE(headless->LockWindow());
        options->Parent()->RemoveChild(options, false);
        headless->UnlockWindow();
    }
    Press(panel->previewButton);
    Level(4);
    ASSERT_EQ(PreviewSound()->CountActiveVoices(), 1);
    auto* options = Place(panel->CreateQuickPreviewOptions(true), PRect(0, 0, 800, 120));
    ChooseNote(*headless, *FindIn<UIKeyboard>(options), 72);
    EXPECT_EQ(editor.settings.quickPreviewNote, 72);
    Level(40);
    EXPECT_EQ(PreviewSound()->CountActiveVoices(), 1) << "the old note released, the new one on";
    EXPECT_GT(Level(), 0.01f);
    ASSERT_TRUE(headless->LockWindow());
    options->Parent()->RemoveChild(options, false);
    headless->UnlockWindow();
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
    ASSERT_TRUE(headless->LockWindow());
    panel->editor->OpenPartialMenu(-1, panel->editor->Frame().Center());
    headless->UnlockWindow();
    Press(panel->timeModeButton);
    EXPECT_EQ(headless->CountLayers(), 2);
    ASSERT_TRUE(headless->LockWindow());
    panel->UpdateFromProcessor();
    headless->UnlockWindow();
    EXPECT_EQ(headless->CountLayers(), 0);

    ASSERT_TRUE(headless->LockWindow());
    panel->editor->OpenPartialMenu(-1, panel->editor->Frame().Center());
    headless->UnlockWindow();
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
