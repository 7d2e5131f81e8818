// Editing partials with the mouse: selection, creating over an existing frequency,
// deleting, group drags by ratio or difference (never negative, the axis held still, a
// partial at 0 Hz), the wheel on a silent partial and on noise segments, the label strip's
// switch, and edits while the sound renders on its own thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "editor/context/ModuleHandle.h"
#include "editor/curves/axes/SpectrumDisplayOptions.h"
#include "editor/curves/partials/UIPartialEditor.h"
#include "engine/processors/sources/SourcePartials.h"
#include "synth/partials/NoiseSegment.h"
#include "synth/partials/Partials.h"
#include "synth/partials/PartialsEditing.h"
#include "tests/editor/curves/LinearSpectrumTest.h"
#include "tests/editor/curves/RenderingSoundRig.h"
#include "tests/engine/SoundRig.h"
#include "tests/support/ui/WidgetTestKit.h"

namespace {

constexpr int kShift = 1, kCtrl = 2, kAlt = 4;

struct Partial {
    float frequency, amplitude;
    bool selected = false;
};

class PartialEditorMouse : public LinearSpectrumTest {
protected:
    void SetUp() override {
        LinearSpectrumTest::SetUp();
        source_ = new SourcePartials();
    }
    void TearDown() override {
        LinearSpectrumTest::TearDown();
        source_->Release();
    }
    // A 400 x 120 editor; with a highest partial at 20 a harmonic is 20 pixels wide, and in
    // linear display the loudest amplitude is 118 pixels tall.
    UIPartialEditor* Show(std::vector<Partial> partials) {
        Partials& set = Set();
        set.Clear();
        for (const Partial& p : partials)
            set.AddPartial(p.frequency, p.amplitude, 0, 0, false, p.selected ? 1 : 0);
        HeadlessWindow& w = Window(420, 160);
        w.SetSleepFunction([this](bigtime_t us) { Step(us); });
        editor_ = Place(new UIPartialEditor(), PRect(0, 10, 400, 130));
        editor_->SetModule(ModuleHandle(source_, nullptr), true);
        return editor_;
    }
    Partials& Set() { return source_->ownPartials; }
    float Bottom() const { return editor_->Frame().bottom; }
    float X(float frequency) { return 20 * frequency; }

    void Press(PPoint where, int buttons = 1, int clicks = 1, int modifiers = 0,
               std::deque<PPoint> moves = {}) {
        PressOn(editor_, where, buttons, clicks, modifiers, std::move(moves));
    }
    // A press that becomes a drag to the point: a first move past the drag threshold
    // towards it, then the point.
    void DragTo(PPoint press, PPoint to, int modifiers = 0) {
        const float dx = to.x > press.x ? 6.0f : to.x < press.x ? -6.0f : 0.0f;
        const float dy = dx != 0 ? 0.0f : (to.y >= press.y ? 6.0f : -6.0f);
        const PPoint start(press.x + dx, press.y + dy);
        Press(press, 1, 1, modifiers, {press, start, to, to});
    }
    std::vector<float> Frequencies() {
        std::vector<float> out;
        for (int32_t i = 0; i < Set().GetCount(); ++i) out.push_back(GetFrequency(Set(), i));
        return out;
    }
    std::vector<int> Selection() {
        std::vector<int> out;
        for (int32_t i = 0; i < Set().GetCount(); ++i)
            if (Set().records[i].selected) out.push_back(i);
        return out;
    }

    SourcePartials* source_ = nullptr;
    UIPartialEditor* editor_ = nullptr;
};

TEST_F(PartialEditorMouse, ClicksSelectAndShiftExtends) {
    Show({{5, 1}, {10, 1}, {15, 1}, {20, 1}});
    const float y = Bottom() - 20;
    const struct {
        float x;
        int modifiers;
        std::vector<int> selection;
    } clicks[] = {
        {X(5), 0, {0}},       {X(10), 0, {1}}, {X(15), kShift, {1, 2}},
        {X(10), kShift, {2}}, {X(12), 0, {}},  {X(20), kShift, {3}},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(testing::Message() << c.x << " modifiers " << c.modifiers);
        Press(PPoint(c.x, y), 1, 1, c.modifiers);
        EXPECT_EQ(Selection(), c.selection);
    }
    EXPECT_EQ(Set().GetCount(), 4) << "single clicks create nothing";
}

TEST_F(PartialEditorMouse, DoubleClickOnAnExistingFrequencyOverwritesIt) {
    Show({{5, 0.2f}, {20, 1}});
    SetPhase(Set(), 0, 0.25f);
    // Well above the short bar at 5, so that it is not hit.
    Press(PPoint(X(5), Bottom() - 59), 1, 2);
    EXPECT_EQ(Set().GetCount(), 2);
    EXPECT_FLOAT_EQ(GetAmplitude(Set(), 0), 0.5f);
    EXPECT_EQ(GetPhase(Set(), 0), 0) << "the phase starts again at 0";
    EXPECT_EQ(Selection(), std::vector<int>{0});

    // Ctrl-click elsewhere adds one, in frequency order.
    Press(PPoint(X(10), Bottom() - 59), 1, 1, kCtrl);
    EXPECT_EQ(Frequencies(), (std::vector<float>{5, 10, 20}));
    EXPECT_EQ(Selection(), std::vector<int>{1});
}

TEST_F(PartialEditorMouse, DoubleOrCtrlClickOnAPartialRemovesIt) {
    Show({{5, 1}, {10, 1}, {20, 1}});
    Press(PPoint(X(10), Bottom() - 20), 1, 2);
    EXPECT_EQ(Frequencies(), (std::vector<float>{5, 20}));
    Press(PPoint(X(5), Bottom() - 20), 2, 1, kCtrl);
    EXPECT_EQ(Frequencies(), std::vector<float>{20}) << "with any button";
}

TEST_F(PartialEditorMouse, GroupDragsKeepRatiosOrDifferencesAndNeverGoNegative) {
    const struct {
        const char* what;
        float toX;
        int modifiers;
        std::vector<float> frequencies;
    } cases[] = {
        {"ratio", X(3), 0, {3, 6, 20}},
        {"difference with Alt", X(3), kAlt, {3, 5, 20}},
        {"ratio to 0 Hz", -100, 0, {0, 0, 20}},
        {"difference below 0 Hz", -100, kAlt, {0, 2, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Show({{2, 0.5f, true}, {4, 0.5f, true}, {20, 0.1f}});
        // The middle of the bar at 2: frequency only.
        const PPoint press(X(2), Bottom() - 20);
        DragTo(press, PPoint(c.toX, press.y), c.modifiers);
        EXPECT_EQ(Frequencies(), c.frequencies);
        for (int32_t i = 0; i < Set().GetCount(); ++i) EXPECT_GE(GetAmplitude(Set(), i), 0);
    }
}

TEST_F(PartialEditorMouse, TheAxisHoldsStillDuringADragAndFollowsAfterwards) {
    Show({{4, 1, true}, {10, 1, true}});
    ASSERT_EQ(editor_->GetMaxFrequency(), 10);
    std::vector<float> maxima;
    during_ = [this, &maxima] { maxima.push_back(editor_->GetMaxFrequency()); };
    // 4 to 6 (40 pixels per harmonic): 10 follows by ratio to 15, past the axis' end.
    const PPoint press(X(4) * 2, Bottom() - 20);
    DragTo(press, PPoint(240, press.y));
    during_ = nullptr;
    EXPECT_EQ(Frequencies(), (std::vector<float>{6, 15}));
    ASSERT_FALSE(maxima.empty());
    for (float m : maxima) EXPECT_EQ(m, 10);
    EXPECT_EQ(editor_->GetMaxFrequency(), 15) << "worked out anew after the release";
    EXPECT_EQ(editor_->fixedMaximum, 0);
}

TEST_F(PartialEditorMouse, DraggingAPartialAtZeroHertzLeavesTheOthers) {
    Show({{0, 1, true}, {3, 1, true}, {20, 0.1f}});
    // The bar at 0 Hz lies on the label strip's pixels; it is reached from its top.
    editor_->SetVisibleRange(-0.05f, 0.95f, false);
    const float x = std::floor(400 * editor_->FrequencyToFraction(0) + 0.5f);
    const PPoint press(x, Bottom() - 20);
    DragTo(press, PPoint(x + 40, press.y));
    const std::vector<float> f = Frequencies();
    for (float v : f) EXPECT_TRUE(std::isfinite(v));
    EXPECT_NE(std::find(f.begin(), f.end(), 3.0f), f.end()) << "the other keeps its frequency";
}

TEST_F(PartialEditorMouse, AmplitudeDragsStopAtZero) {
    Show({{5, 1, true}, {10, 0.5f, true}, {20, 0.1f}});
    const PPoint top(X(5), Bottom() - 118);  // the top of the bar: amplitude too
    DragTo(top, PPoint(top.x, top.y + 59));
    EXPECT_NEAR(GetAmplitude(Set(), 0), 0.5f, 0.01f);
    EXPECT_NEAR(GetAmplitude(Set(), 1), 0.25f, 0.01f) << "by the same ratio";
    // The axis now reaches 0.5 at the top: the bar is as tall as before.
    DragTo(top, PPoint(top.x, top.y + 500));
    EXPECT_EQ(GetAmplitude(Set(), 0), 0);
    EXPECT_GE(GetAmplitude(Set(), 1), 0);
}

TEST_F(PartialEditorMouse, TheWheelRaisesASilentPartial) {
    Show({{5, 0}, {10, 0.5f, true}, {20, 1}});
    editor_->MouseWheel(PPoint(X(5), Bottom() - 1), 1, 0);
    EXPECT_NEAR(GetAmplitude(Set(), 0), 0.011f, 1e-6);
    EXPECT_FLOAT_EQ(GetAmplitude(Set(), 1), 0.5f) << "not the selection";
    editor_->MouseWheel(PPoint(X(15), Bottom() - 1), -1, kShift);
    EXPECT_NEAR(GetAmplitude(Set(), 1), 0.5f / 1.01f, 1e-6) << "empty space: the selection";
    EXPECT_FALSE(editor_->WaveformValid());
}

TEST_F(PartialEditorMouse, TheWheelScalesSelectedNoiseSegmentsWithTheSelection) {
    Show({{5, 0.5f, true}, {20, 1}});
    const auto segment = [](float from, bool selected) {
        auto* s = new NoiseSegment();
        s->MakeFlat(2, from, from + 2, 0.5f);
        s->selected = selected;
        return s;
    };
    NoiseSegment* chosen = segment(2, true);
    NoiseSegment* other = segment(12, false);
    Set().noiseSegments.AddItem(chosen);
    Set().noiseSegments.AddItem(other);
    // Empty space: the selection.
    editor_->MouseWheel(PPoint(X(10), Bottom() - 60), 1, 0);
    EXPECT_NEAR(chosen->GetMaxAmplitude(), 0.55f, 1e-6);
    EXPECT_EQ(other->GetMaxAmplitude(), 0.5f);
    EXPECT_NEAR(GetAmplitude(Set(), 0), 0.55f, 1e-6);
    editor_->MouseWheel(PPoint(X(10), Bottom() - 60), -1, kShift);
    EXPECT_NEAR(chosen->GetMaxAmplitude(), 0.55f / 1.01f, 1e-6);
    EXPECT_EQ(other->GetMaxAmplitude(), 0.5f);
}

TEST_F(PartialEditorMouse, TheLabelStripFlipsDecibelsOrInPhaseDisplayDegrees) {
    Show({{5, 1}, {20, 1}});
    Press(PPoint(3, Bottom() - 40));
    EXPECT_TRUE(GetSpectrumDisplayOptions().useDecibels) << "the label strip flips dB";
    editor_->SetDisplayMode(1);
    Press(PPoint(3, Bottom() - 40));
    EXPECT_TRUE(GetSpectrumDisplayOptions().useDegrees);
    EXPECT_TRUE(GetSpectrumDisplayOptions().useDecibels) << "and only the degrees";
}

TEST_F(PartialEditorMouse, EditsWhileTheSoundRenders) {
    SoundRig rig;
    auto* source = new SourcePartials();
    source->ownPartials.Clear();
    for (int h = 1; h <= 8; ++h) source->ownPartials.AddPartial(static_cast<float>(h), 0.1f, 0);
    source->ownPartials.UpdateGain();
    source->ReanalyzeBreakpoints(true);
    rig.Chain({source});
    Window(420, 160).SetSleepFunction([this](bigtime_t us) { Step(us); });
    editor_ = Place(new UIPartialEditor(), PRect(0, 10, 400, 130));
    editor_->SetModule(ModuleHandle(source, &rig.sound->Mutex()), true);

    // The voice takes its set in its first block, before the edits begin.
    RenderingSoundRig rendering(rig);
    // Adding and removing partials grows and shrinks the storage the render thread reads.
    for (int round = 0; round < 40; ++round) {
        const float f = 9.0f + static_cast<float>(round % 11) * 0.5f;
        const float x = 400 * editor_->FrequencyToFraction(f);
        Press(PPoint(x, Bottom() - 60), 1, 2);
        const int32_t i = source->ownPartials.FindPartialByFrequency(f);
        if (i >= 0 && round % 3 == 0) Press(PPoint(x, Bottom() - 2), 1, 1, kCtrl);
        editor_->MouseWheel(PPoint(200, Bottom() - 2), 1, 0);
    }
    rendering.Stop();
    EXPECT_GT(rendering.Played(), 0) << "the voice played the partials";
    EXPECT_GT(source->ownPartials.GetCount(), 8);
    // The sound, and with it the module, goes before the window.
    ASSERT_TRUE(Win().LockWindow());
    Root()->RemoveChild(editor_, false);
    Win().UnlockWindow();
}

}  // namespace
