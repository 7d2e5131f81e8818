// The ADSR editor: its per-column preview and handles, drags and the wheel writing the
// processor's parameters, live mode, frames too small to edit in, and roster events from
// another thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/chunks/PBufferWindow.h"
#include "editor/curves/envelopes/UIADSREnvelopeEditor.h"
#include "engine/control/MIDIParameterRoster.h"
#include "engine/processors/envelopes/ADSREnvelopeProcessor.h"
#include "tests/engine/SoundRig.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/core/input/UICursorKinds.h"
#include "ui/widgets/UIString.h"

namespace {

using Mode = UIADSREnvelopeEditor::EditingMode;

class ADSREditor : public WidgetTest {
protected:
    // An editor 204 x 86 (200 columns, 80 rows of level) on a window, over an envelope of
    // 100 ms attack, 200 ms decay to 0.5 and 300 ms release.
    void SetUp() override {
        WidgetTest::SetUp();
        processor_ = std::make_unique<ADSREnvelopeProcessor>();
        processor_->attackTime.SetValue(100);
        processor_->decayTime.SetValue(200);
        processor_->sustainLevel.SetValue(0.5f);
        processor_->releaseTime.SetValue(300);
        window_ = &Window(260, 120);
        editor_ = Place(new UIADSREnvelopeEditor(processor_.get()), PRect(0, 0, 204, 86));
        editor_->onEditingMode = [this](Mode m) { modes_.push_back(m); };
        Draw();
    }
    void Draw() {
        buffer_ = std::make_unique<PBufferWindow>(PRect(0, 0, 260, 120), 4);
        editor_->Render(buffer_.get());
    }
    // A press at the point that drags through the steps and releases.
    void Drag(PPoint from, std::vector<PPoint> steps) {
        script_.assign(steps.begin(), steps.end());
        window_->SetPointer(from);
        window_->SetButtons(1);
        window_->SetSleepFunction([this](bigtime_t us) {
            Advance(us);
            if (script_.empty()) {
                window_->SetButtons(0);
                return;
            }
            window_->SetPointer(script_.front());
            script_.pop_front();
        });
        editor_->MouseDown(from, 1, 1, 0);
    }
    void Press(PPoint at) { Drag(at, {}); }
    void TearDown() override {
        editor_ = nullptr;
        WidgetTest::TearDown();  // the window deletes the editor
        processor_.reset();
    }
    std::unique_ptr<ADSREnvelopeProcessor> processor_;
    HeadlessWindow* window_ = nullptr;
    UIADSREnvelopeEditor* editor_ = nullptr;
    std::unique_ptr<PBufferWindow> buffer_;
    std::deque<PPoint> script_;
    std::vector<Mode> modes_;
};

TEST_F(ADSREditor, ThePreviewHasOneValuePerColumnAndHandlesOnTheCurve) {
    EXPECT_GE(editor_->Values().Count(), 190);
    EXPECT_LE(editor_->Values().Count(), 204) << "a few columns of rounding past the width";
    EXPECT_LT(editor_->AttackEnd(), editor_->DecayEnd());
    EXPECT_LT(editor_->DecayEnd(), editor_->ReleaseStart());
    // The attack point at the top, the decay and release points at the sustain level.
    const PPoint attack = editor_->HandlePosition(Mode::kAttackPoint);
    const PPoint decay = editor_->HandlePosition(Mode::kDecayPoint);
    const PPoint release = editor_->HandlePosition(Mode::kReleasePoint);
    EXPECT_NEAR(attack.y, 86 - 80, 6) << "near the peak";
    EXPECT_NEAR(decay.y, 86 - 40, 2);
    EXPECT_NEAR(release.y, 86 - 40, 2);
    // Times in proportion: the attack takes about a sixth of the 600 ms.
    EXPECT_NEAR(attack.x - 2, 200.0 * 100 / 600, 8);
    // Curvature handles lie between their stage's ends.
    EXPECT_LT(editor_->HandlePosition(Mode::kAttackCurvature).x, attack.x);
    EXPECT_GT(editor_->HandlePosition(Mode::kDecayCurvature).x, attack.x);
    EXPECT_LT(editor_->HandlePosition(Mode::kDecayCurvature).x, decay.x);
    EXPECT_GT(editor_->HandlePosition(Mode::kReleaseCurvature).x, release.x);
    for (int32_t h = 1; h <= 6; ++h) EXPECT_EQ(editor_->HandleAt(editor_->HandlePosition(h)), h);
    SavePicture(*buffer_, "adsr_editor");
}

// Stages of 0 ms, or too short to see, still share the width: each is drawn at least a
// third of the shortest preview long.
TEST_F(ADSREditor, StagesTooShortToSeeStillSpanTheWidth) {
    struct Case {
        float attack, decay, release;
    };
    const Case cases[] = {{0, 0, 0}, {0.01f, 0, 0}, {0, 0.02f, 0}, {0.05f, 0, 0.05f}};
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.attack) + " " + std::to_string(c.decay) + " " +
                                 std::to_string(c.release);
        processor_->attackTime.SetValue(c.attack);
        processor_->decayTime.SetValue(c.decay);
        processor_->releaseTime.SetValue(c.release);
        editor_->SetPowerState(false, true);
        Draw();
        const int32_t count = editor_->Values().Count();
        EXPECT_GE(count, 190) << what;
        EXPECT_LE(count, 204) << what << ": a few columns of rounding past the width";
        for (int32_t i = 0; i < count; ++i) ASSERT_TRUE(std::isfinite(editor_->Values()[i])) << i;
        // Each timed stage takes a part of the width that can be seen and grabbed.
        EXPECT_GE(editor_->AttackEnd(), 30) << what;
        EXPECT_GE(editor_->DecayEnd() - editor_->AttackEnd(), 30) << what;
        EXPECT_EQ(editor_->ReleaseStart() - editor_->DecayEnd(),
                  UIADSREnvelopeEditor::kSustainColumns)
            << what;
        EXPECT_GE(count - 1 - editor_->ReleaseStart(), 30) << what;
        for (int32_t h = 1; h <= 6; ++h) {
            const PPoint p = editor_->HandlePosition(h);
            EXPECT_GE(p.x, 2) << what << ", handle " << h;
            EXPECT_LE(p.x, 202) << what << ", handle " << h;
        }
    }
    for (MIDIParameter* time :
         {&processor_->attackTime, &processor_->decayTime, &processor_->releaseTime})
        time->SetValue(0);
    editor_->SetPowerState(false, true);
    Draw();
    SavePicture(*buffer_, "adsr_editor_all_times_zero");
}

TEST_F(ADSREditor, HandlesAtTheEdgesShowWholeAndAreTakenWhereTheyShow) {
    // A sustain of 0 puts the decay and release points on the bottom edge.
    processor_->sustainLevel.SetValue(0);
    editor_->SetPowerState(false, true);
    Draw();
    SavePicture(*buffer_, "adsr_editor_sustain_zero");
    const PRect frame = editor_->Frame();
    const float side = editor_->HandleSide();
    for (const int32_t h : {Mode::kDecayPoint, Mode::kReleasePoint}) {
        SCOPED_TRACE(h);
        const PPoint p = editor_->HandlePosition(h);
        ASSERT_EQ(p.y, frame.bottom) << "the position stays on the edge";
        const PRect box = editor_->HandleBox(h);
        EXPECT_EQ(box.bottom, frame.bottom);
        EXPECT_EQ(box.Height(), side) << "moved, not shrunk";
        // The square's left column, clear of the release curvature's ball beside it.
        const auto x = static_cast<int32_t>(box.left);
        const uint32_t handle = buffer_->GetPixelAt(x, static_cast<int32_t>(frame.bottom - 1));
        EXPECT_EQ(buffer_->GetPixelAt(x, static_cast<int32_t>(frame.bottom - side)), handle)
            << "the square's top row is drawn";
        EXPECT_EQ(editor_->HandleAt(PPoint(p.x, box.top)), h) << "taken at its drawn top";
    }
    for (int32_t h = 1; h <= 6; ++h) {
        const PRect box = editor_->HandleBox(h);
        EXPECT_TRUE(box.left >= frame.left && box.right <= frame.right && box.top >= frame.top &&
                    box.bottom <= frame.bottom)
            << h;
    }
}

TEST_F(ADSREditor, DraggingHandlesWritesTheParameters) {
    // 600 ms over 200 columns: 3 ms per pixel; 80 rows per level unit.
    struct Case {
        Mode handle;
        PPoint by;
        float attack, attackShape, decay, decayShape, sustain, release, releaseShape;
    };
    const float shapeA = processor_->attackShape.value, shapeD = processor_->decayShape.value,
                shapeR = processor_->releaseShape.value;
    const Case cases[] = {
        {Mode::kAttackPoint, PPoint(10, 7), 130, shapeA, 200, shapeD, 0.5f, 300, shapeR},
        {Mode::kAttackCurvature, PPoint(3, 10), 100, shapeA - 10, 200, shapeD, 0.5f, 300, shapeR},
        {Mode::kDecayPoint, PPoint(-10, -8), 100, shapeA, 170, shapeD, 0.6f, 300, shapeR},
        {Mode::kDecayCurvature, PPoint(0, 5), 100, shapeA, 200, shapeD + 5, 0.5f, 300, shapeR},
        // The release point to the right shortens the release.
        {Mode::kReleasePoint, PPoint(20, 8), 100, shapeA, 200, shapeD, 0.4f, 240, shapeR},
        {Mode::kReleaseCurvature, PPoint(0, 4), 100, shapeA, 200, shapeD, 0.5f, 300, shapeR + 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        processor_->attackTime.SetValue(100);
        processor_->attackShape.SetValue(shapeA);
        processor_->decayTime.SetValue(200);
        processor_->decayShape.SetValue(shapeD);
        processor_->sustainLevel.SetValue(0.5f);
        processor_->releaseTime.SetValue(300);
        processor_->releaseShape.SetValue(shapeR);
        editor_->SetPowerState(false, true);
        Draw();
        modes_.clear();
        const PPoint from = editor_->HandlePosition(c.handle);
        Drag(from, {PPoint(from.x + c.by.x / 2, from.y + c.by.y / 2),
                    PPoint(from.x + c.by.x, from.y + c.by.y)});
        EXPECT_EQ(editor_->ActiveHandle(), c.handle);
        EXPECT_NEAR(processor_->attackTime.value, c.attack, 0.01);
        EXPECT_NEAR(processor_->attackShape.value, c.attackShape, 0.01);
        EXPECT_NEAR(processor_->decayTime.value, c.decay, 0.01);
        EXPECT_NEAR(processor_->decayShape.value, c.decayShape, 0.01);
        EXPECT_NEAR(processor_->sustainLevel.value, c.sustain, 0.001);
        EXPECT_NEAR(processor_->releaseTime.value, c.release, 0.01);
        EXPECT_NEAR(processor_->releaseShape.value, c.releaseShape, 0.01);
        ASSERT_FALSE(modes_.empty());
        EXPECT_EQ(modes_.back(), c.handle);
    }
}

TEST_F(ADSREditor, APressAwayFromTheHandlesClearsTheWheelsHandle) {
    // A notch up adds the step to the attack's time and shape and takes it from the others.
    struct Turn {
        Mode handle;
        MIDIParameter* parameter;
        float up;  // change of a notch up
    };
    const Turn turns[] = {
        {Mode::kAttackPoint, &processor_->attackTime, 0.1f},
        {Mode::kAttackCurvature, &processor_->attackShape, 1},
        {Mode::kDecayPoint, &processor_->decayTime, -0.1f},
        {Mode::kDecayCurvature, &processor_->decayShape, -1},
        {Mode::kReleasePoint, &processor_->releaseTime, -0.1f},
        {Mode::kReleaseCurvature, &processor_->releaseShape, -1},
    };
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.handle);
        Press(editor_->HandlePosition(t.handle));
        ASSERT_EQ(editor_->ActiveHandle(), t.handle) << "stays after the release";
        const float step = t.parameter->step;
        const float before = t.parameter->value;
        const float sustain = processor_->sustainLevel.value;
        editor_->MouseWheel(PPoint(0, 0), 1, 0);
        EXPECT_NEAR(t.parameter->value, before + t.up / std::fabs(t.up) * step, 1e-4);
        editor_->MouseWheel(PPoint(0, 0), -1, 0);
        EXPECT_NEAR(t.parameter->value, before, 1e-4);
        EXPECT_FLOAT_EQ(processor_->sustainLevel.value, sustain) << "the wheel leaves sustain";
    }

    // A press more than 5 px from every handle: no active handle, and the wheel does nothing.
    const PPoint attack = editor_->HandlePosition(Mode::kAttackPoint);
    Press(PPoint(attack.x, attack.y + 6));
    EXPECT_EQ(editor_->ActiveHandle(), Mode::kNone);
    const float attackTime = processor_->attackTime.value;
    modes_.clear();
    editor_->MouseWheel(PPoint(0, 0), 1, 0);
    EXPECT_FLOAT_EQ(processor_->attackTime.value, attackTime);
    EXPECT_TRUE(modes_.empty());
    // Within 5 px (Euclidean) the handle is taken.
    Press(PPoint(attack.x + 3, attack.y + 4));
    EXPECT_EQ(editor_->ActiveHandle(), Mode::kAttackPoint);
}

TEST_F(ADSREditor, ReadoutTextsShowTheHandlesValues) {
    processor_->attackShape.SetValue(12);
    processor_->decayShape.SetValue(34.4f);
    processor_->releaseShape.SetValue(56.6f);
    processor_->sustainLevel.SetValue(0.4567f);
    struct Case {
        Mode handle;
        const char* text;
    };
    const Case cases[] = {
        {Mode::kAttackPoint, "Attack Time: 100.0 msec"},
        {Mode::kAttackCurvature, "Attack Shape: 12"},
        {Mode::kDecayPoint, "Decay Time: 200.0 msec\nSustain Level: 0.457"},
        {Mode::kDecayCurvature, "Decay Shape: 34"},
        {Mode::kReleasePoint, "Release Time: 300.0 msec\nSustain Level: 0.457"},
        {Mode::kReleaseCurvature, "Release Shape: 57"},
        {Mode::kNone, ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(editor_->ReadoutText(c.handle).String(), c.text);
}

// While a handle is dragged a read-out stands right of and above it with the values being
// changed; it follows the handle, and closes with the release.
TEST_F(ADSREditor, AFloatingReadoutFollowsTheDraggedHandle) {
    struct Seen {
        std::string text;
        PPoint at;
    };
    std::vector<Seen> seen;
    const PPoint decay = editor_->HandlePosition(Mode::kDecayPoint);
    const std::vector<PPoint> path = {PPoint(decay.x + 10, decay.y + 8),
                                      PPoint(decay.x + 20, decay.y + 16)};
    std::vector<PPoint> handles;
    size_t step = 0;
    window_->SetPointer(decay);
    window_->SetButtons(1);
    window_->SetSleepFunction([&](bigtime_t us) {
        Advance(us);
        if (window_->CountLayers() > 0) {
            PPoint where;
            UIElement* panel = window_->GetLayer(window_->TopLayerID(), &where, nullptr, nullptr);
            seen.push_back({static_cast<UIString*>(panel->ChildAt(0))->Text(), where});
            handles.push_back(editor_->HandlePosition(Mode::kDecayPoint));
        }
        if (step < path.size())
            window_->SetPointer(path[step++]);
        else
            window_->SetButtons(0);
    });
    editor_->MouseDown(decay, 1, 1, 0);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front().text, "Decay Time: 200.0 msec\nSustain Level: 0.500")
        << "opened with the pressed handle's values";
    EXPECT_FLOAT_EQ(seen.front().at.x, decay.x + 8);
    EXPECT_FLOAT_EQ(seen.front().at.y, decay.y - 4);
    EXPECT_EQ(seen.back().text, editor_->ReadoutText(Mode::kDecayPoint).String());
    EXPECT_NE(seen.back().text, seen.front().text) << "re-texted as the values change";
    EXPECT_FLOAT_EQ(seen.back().at.x, handles.back().x + 8) << "moved with the handle";
    EXPECT_FLOAT_EQ(seen.back().at.y, handles.back().y - 4);
    EXPECT_EQ(window_->CountLayers(), 0) << "closed at the release";
}

TEST_F(ADSREditor, HoveringMarksOneHandleAndSetsItsCursor) {
    struct Case {
        Mode handle;
        int32_t cursor;
    };
    const Case cases[] = {
        {Mode::kAttackPoint, UI_CURSOR_RESIZE_HORIZONTAL},
        {Mode::kAttackCurvature, UI_CURSOR_RESIZE_VERTICAL},
        {Mode::kDecayPoint, UI_CURSOR_MOVE},
        {Mode::kDecayCurvature, UI_CURSOR_RESIZE_VERTICAL},
        {Mode::kReleasePoint, UI_CURSOR_MOVE},
        {Mode::kReleaseCurvature, UI_CURSOR_RESIZE_VERTICAL},
    };
    editor_->MouseMoved(PPoint(1, 1), UI_TRANSIT_ENTERED, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        editor_->MouseMoved(editor_->HandlePosition(c.handle), UI_TRANSIT_INSIDE, nullptr);
        EXPECT_EQ(editor_->HoveredHandle(), c.handle);
        EXPECT_EQ(window_->CursorKind(), c.cursor);
    }
    Draw();
    const PPoint hovered = editor_->HandlePosition(Mode::kReleaseCurvature);
    const PPoint other = editor_->HandlePosition(Mode::kReleasePoint);
    EXPECT_NE(buffer_->GetPixel(hovered), buffer_->GetPixel(other)) << "highlighted";
    editor_->MouseMoved(PPoint(1, 1), UI_TRANSIT_INSIDE, nullptr);
    EXPECT_EQ(editor_->HoveredHandle(), Mode::kNone);
    EXPECT_EQ(window_->CursorKind(), UI_CURSOR_ARROW);
}

TEST_F(ADSREditor, LiveModeDrawsNoHandlesAndIgnoresPresses) {
    const PPoint decay = editor_->HandlePosition(Mode::kDecayPoint);
    const uint32_t handle = buffer_->GetPixel(decay);
    editor_->SetPowerState(true, true);
    Draw();
    EXPECT_NE(buffer_->GetPixel(decay), handle);
    const float before = processor_->decayTime.value;
    Drag(decay, {PPoint(decay.x + 30, decay.y)});
    EXPECT_EQ(editor_->ActiveHandle(), Mode::kNone);
    EXPECT_FLOAT_EQ(processor_->decayTime.value, before);
    editor_->MouseMoved(decay, UI_TRANSIT_INSIDE, nullptr);
    EXPECT_EQ(editor_->HoveredHandle(), Mode::kNone);
    // Back out of live mode the handles return.
    editor_->SetPowerState(false, true);
    Draw();
    EXPECT_EQ(buffer_->GetPixel(decay), handle);
}

TEST_F(ADSREditor, AFrameTooSmallDrawsItsBackgroundAndTakesNoPress) {
    struct Case {
        float w, h;
    };
    for (const Case c : {Case{4, 86}, Case{204, 6}, Case{3, 3}}) {
        SCOPED_TRACE(c.w * 1000 + c.h);
        editor_->SetFrame(PRect(0, 0, c.w, c.h));
        Draw();
        const uint32_t background = buffer_->GetPixelAt(0, 0);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) ASSERT_EQ(buffer_->GetPixelAt(x, y), background);
        const float before = processor_->attackTime.value;
        Drag(PPoint(1, 1), {PPoint(2, 2), PPoint(40, 2)});
        EXPECT_EQ(editor_->ActiveHandle(), Mode::kNone);
        EXPECT_FLOAT_EQ(processor_->attackTime.value, before);
    }
}

// An editor over a processor of a sound subscribes to the sound manager's roster.
class ADSREditorInSound : public WidgetTest {};

TEST_F(ADSREditorInSound, RosterEventsFromAnotherThreadOnlyMarkARebuild) {
    SoundRig rig;
    rig.BuildBasicSound();
    MIDIParameterRoster* roster = rig.envelope->GetParameterRoster();
    ASSERT_NE(roster, nullptr);
    const int32_t subscriptions = roster->CountSubscriptions();
    {
        auto editor = std::make_unique<UIADSREnvelopeEditor>(rig.envelope);
        EXPECT_EQ(roster->CountSubscriptions(), subscriptions + 1);
        editor->SetFrame(PRect(0, 0, 204, 86));
        PBufferWindow buffer(PRect(0, 0, 204, 86), 4);
        editor->Render(&buffer);
        EXPECT_FALSE(editor->RebuildPending());
        const int32_t count = editor->Values().Count();

        // The decay changes behind the editor's back; an event on another thread only marks
        // the values stale: they stay until the next drawing.
        rig.envelope->decayTime.SetValue(100);
        std::thread worker([&] { roster->Publish(1, nullptr, 0); });
        worker.join();
        EXPECT_TRUE(editor->RebuildPending());
        EXPECT_EQ(editor->Values().Count(), count);
        const int32_t decayEnd = editor->DecayEnd();
        editor->Render(&buffer);
        EXPECT_FALSE(editor->RebuildPending());
        EXPECT_NE(editor->DecayEnd(), decayEnd);
    }
    EXPECT_EQ(roster->CountSubscriptions(), subscriptions) << "unsubscribed with the editor";
}

// A roster event asks for a redraw of the area the editor last drew, in the window it drew in:
// it reads neither the element's frame nor its window, which the window's threads change under
// the window lock; out of the window, events redraw nothing.
TEST_F(ADSREditorInSound, RosterEventsRedrawTheAreaLastDrawn) {
    SoundRig rig;
    rig.BuildBasicSound();
    MIDIParameterRoster* roster = rig.envelope->GetParameterRoster();
    ASSERT_NE(roster, nullptr);
    HeadlessWindow& window = Window(420, 200);
    auto* editor = Place(new UIADSREnvelopeEditor(rig.envelope), PRect(0, 0, 204, 86));
    auto publish = [&] {
        std::thread worker([&] { roster->Publish(1, nullptr, 0); });
        worker.join();
    };
    Redraw();
    ASSERT_TRUE(window.LockWindow());
    editor->SetFrame(PRect(100, 90, 304, 176));  // moved by a layout, not drawn there yet
    window.ClearDirtyRects();
    window.UnlockWindow();
    publish();
    EXPECT_EQ(window.DirtyRects(), std::vector<PRect>{PRect(0, 0, 204, 86)});

    ASSERT_TRUE(window.LockWindow());
    Root()->DetachChild(editor, false);
    window.ClearDirtyRects();
    window.UnlockWindow();
    publish();
    EXPECT_TRUE(editor->RebuildPending());
    EXPECT_TRUE(window.DirtyRects().empty());
    delete editor;
}

TEST_F(ADSREditorInSound, TheLiveViewScalesTheEnvelopeByTheNotesAttackLevel) {
    SoundRig rig;
    rig.BuildBasicSound();
    UIADSREnvelopeEditor editor(rig.envelope);
    editor.SetFrame(PRect(0, 0, 204, 86));
    PBufferWindow buffer(PRect(0, 0, 204, 86), 4);
    auto peak = [&] {
        editor.SetPowerState(editor.IsLive(), true);
        editor.Render(&buffer);
        float p = 0;
        for (int32_t i = 0; i < editor.Values().Count(); ++i) p = std::max(p, editor.Values()[i]);
        return p;
    };
    const float base = peak();
    EXPECT_GT(base, 0.9f);
    editor.SetPowerState(true, false);
    // Velocity sets the attack level: a soft note's live curve stays below a hard one's.
    rig.Strike(60, 127);
    const float hard = peak();
    rig.Strike(60, 32);
    const float soft = peak();
    EXPECT_GT(hard, 0.5f);
    EXPECT_LE(hard, base + 1e-4f);
    EXPECT_LT(soft, hard);
}

// The live view, of the note just played, spans the width as the plain one does.
TEST_F(ADSREditorInSound, TheLiveViewOfStagesOf0MsSpansTheWidth) {
    SoundRig rig;
    rig.BuildBasicSound();
    for (MIDIParameter* time :
         {&rig.envelope->attackTime, &rig.envelope->decayTime, &rig.envelope->releaseTime})
        time->SetValue(0);
    UIADSREnvelopeEditor editor(rig.envelope);
    editor.SetFrame(PRect(0, 0, 204, 86));
    PBufferWindow buffer(PRect(0, 0, 204, 86), 4);
    editor.SetPowerState(true, false);
    rig.Strike(60, 127);
    editor.Render(&buffer);
    const int32_t count = editor.Values().Count();
    EXPECT_GE(count, 190);
    EXPECT_LE(count, 204);
    EXPECT_GE(editor.AttackEnd(), 30);
    EXPECT_GE(editor.DecayEnd() - editor.AttackEnd(), 30);
    EXPECT_GE(count - 1 - editor.ReleaseStart(), 30);
}

}  // namespace
