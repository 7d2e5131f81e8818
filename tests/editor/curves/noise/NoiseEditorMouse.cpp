// Editing noise sections with the mouse: which section the pointer addresses, selecting,
// drags by a frequency ratio (and an amplitude ratio from the top band), a grab at 0 Hz,
// the wheel, the label strip's switch, and edits while the sound renders on its own
// thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "synth/partials/PartialsEditing.h"
#include "tests/editor/curves/RenderingSoundRig.h"
#include "tests/editor/curves/noise/NoiseEditorKit.h"
#include "tests/engine/SoundRig.h"

namespace {

// Shows a few sections at known places, sends presses, drags and wheel turns to the editor, and
// reads the sections, the selection and the preview's validity back. The expected numbers rest on
// a scale where one pixel across is 1 Hz and an amplitude of 1 stands 118 pixels tall, so a
// pointer position can be read directly as a frequency and a height. Most tests work on the
// fixture's module; the last one builds its own module inside a rendering sound, because it needs
// the sound's mutex.
class NoiseEditorMouse : public NoiseEditorTest {};

TEST_F(NoiseEditorMouse, TheLowestCurveAboveThePointerWins) {
    // 0 a tall wide band, 1 a lower one inside it, 2 as low as 1 after it in the list, 3 apart.
    Show({{100, 300, 1}, {150, 250, 0.5f}, {150, 250, 0.5f}, {320, 380, 0.25f}});
    // Curve heights follow from amplitude times 118: the first band is 118 pixels tall, the two
    // equal ones 59, the last 29.5. At x = 200 a height of 55 lies between 49 and 59 and so hits
    // the top band of section 1, while 80 is above that curve and falls through to section 0,
    // whose own top band starts at 108. For the last section the top band starts at 19.5, so a
    // height of 20 is already in it.
    const struct {
        float x, height;
        int index, part;
    } cases[] = {
        {200, 30, 1, UINoiseEditor::kPartBody},  // under both: the lower, the first of equals
        {200, 55, 1, UINoiseEditor::kPartTop},   // within 10 px below its curve
        {200, 80, 0, UINoiseEditor::kPartBody},  // above the low ones
        {200, 112, 0, UINoiseEditor::kPartTop},
        {200, 119, -1, UINoiseEditor::kPartNone},  // above every curve
        {120, 30, 0, UINoiseEditor::kPartBody},    // beside the low ones
        {300, 30, -1, UINoiseEditor::kPartNone},   // a band ends before its last frequency
        {350, 20, 3, UINoiseEditor::kPartTop},
        {50, 5, -1, UINoiseEditor::kPartNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.height);
        // Starts at a value no case expects, so a search that finds nothing must still write
        // kPartNone to pass.
        int32_t part = -5;
        EXPECT_EQ(editor_->FindNoiseSegmentAt(PPoint(c.x, Bottom() - c.height), &part), c.index);
        EXPECT_EQ(part, c.part);
    }
}

// The clicks run on one editor without a reset in between, so each row starts from the selection
// the previous row left and the order of the rows matters.
TEST_F(NoiseEditorMouse, ClicksSelectAndShiftExtends) {
    Show({{50, 100, 0.5f}, {150, 200, 0.5f}, {250, 300, 0.5f}});
    const float y = Bottom() - 20;
    // Shift toggles: it adds section 1 to {0} and later takes section 0 out of {0, 1}. On empty
    // space, x = 120, a Shift-click leaves {2} as it is and a plain click clears it.
    const struct {
        float x;
        int modifiers;
        std::vector<int> selection;
    } clicks[] = {
        {75, 0, {0}},
        {175, kShift, {0, 1}},
        {175, 0, {0, 1}},  // a selected one keeps the
                           // rest
        {75, kShift, {1}},
        {275, 0, {2}},
        {120, kShift, {2}},
        {120, 0, {}},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(testing::Message() << c.x << " modifiers " << c.modifiers);
        Press(PPoint(c.x, y), 1, 1, c.modifiers);
        EXPECT_EQ(Selection(), c.selection);
    }
    EXPECT_EQ(Sections(), 3) << "clicks draw nothing";
}

// The press lands on section 0, which is already selected, so section 1 stays selected and moves
// along, while section 2 must keep its values.
TEST_F(NoiseEditorMouse, BodyDragsMoveByARatioTopBandDragsAlsoScale) {
    // The ratio is the pointer's frequency now over its frequency at the press. From 150 to 225 it
    // is 1.5, which takes 100..200 to 150..300 and the other selected section from 250..300 to
    // 375..450. Sections thus keep their proportions and not their widths in Hz. Curves of
    // amplitude 0.5 are 59 pixels tall, so a grab at 55 is in the top band, and going from 55 to
    // 110 doubles the amplitudes of both selected sections. A body grab from 20 to 60 leaves them
    // alone.
    const struct {
        const char* what;
        float grabHeight, toX, toY;
        std::vector<FreqAmpl> grabbed, other;
    } cases[] = {
        {"body, rightwards", 20, 225, 20, {{150, 0.5f}, {300, 0.5f}}, {{375, 0.25f}, {450, 0.25f}}},
        {"body, upwards: frequency only",
         20,
         150,
         60,
         {{100, 0.5f}, {200, 0.5f}},
         {{250, 0.25f}, {300, 0.25f}}},
        {"top band, up to twice the height",
         55,
         150,
         110,
         {{100, 1}, {200, 1}},
         {{250, 0.5f}, {300, 0.5f}}},
        {"top band, both", 55, 75, 110, {{50, 1}, {100, 1}}, {{125, 0.5f}, {150, 0.5f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Show({{100, 200, 0.5f, true}, {250, 300, 0.25f, true}, {320, 330, 0.1f}});
        const PPoint press(150, Bottom() - c.grabHeight);
        DragTo(press, PPoint(c.toX, Bottom() - c.toY));
        // The size check ends only this lambda when it fails, which keeps the loop below from
        // reading past the shorter list; the remaining checks of the case still run.
        const auto near = [](const std::vector<FreqAmpl>& got, const std::vector<FreqAmpl>& want) {
            ASSERT_EQ(got.size(), want.size());
            for (size_t k = 0; k < got.size(); ++k) {
                EXPECT_NEAR(got[k].frequency, want[k].frequency, 0.01f);
                EXPECT_NEAR(got[k].amplitude, want[k].amplitude, 0.001f);
            }
        };
        near(Points(0), c.grabbed);
        near(Points(1), c.other);
        near(Points(2), {{320, 0.1f}, {330, 0.1f}});  // not selected
        // A drag has to mark the preview waveform stale, or the next drawing would show the sound
        // from before the edit.
        EXPECT_FALSE(editor_->WaveformValid());
    }
}

TEST_F(NoiseEditorMouse, EachDragStepAppliesTheWholeDragAndItsPartials) {
    Show({{100, 200, 0.5f, true}});
    // Back and forth many times, ending where the press was: the band is where it began.
    std::deque<PPoint> moves{PPoint(150, Bottom() - 20), PPoint(156, Bottom() - 20)};
    // The pointer swings between 157..235 on the right and 99..143 on the left. If each step
    // multiplied the result of the step before, rounding would build up over these hundred moves;
    // applying the whole ratio to the frequencies at the press leaves no trace.
    for (int i = 0; i < 50; ++i) {
        moves.push_back(PPoint(157 + static_cast<float>(i % 7) * 13, Bottom() - 20));
        moves.push_back(PPoint(143 - static_cast<float>(i % 5) * 11, Bottom() - 20));
    }
    moves.push_back(PPoint(150, Bottom() - 20));
    moves.push_back(PPoint(150, Bottom() - 20));
    // At every step the partials are those the moved sections generate.
    int mismatches = 0, checks = 0;
    // Rebuilds the partials from a copy of the sections as they stand during the drag and compares
    // them with the edited set. The values are compared exactly, so the drag has to leave the same
    // result as a full generation, including the output gain.
    during_ = [&] {
        Partials fresh;
        fresh.CopyHeaderFrom(Set());
        Set().CopyNoiseSegmentsTo(fresh);
        fresh.GenerateNoisePartials();
        fresh.UpdateGain();
        ++checks;
        // With different counts the loop below could index past the end of the edited set, so the
        // step counts as one mismatch and stops here.
        if (fresh.GetCount() != Set().GetCount() || fresh.outputGain != Set().outputGain) {
            ++mismatches;
            return;
        }
        for (int32_t i = 0; i < fresh.GetCount(); ++i)
            for (int32_t f : {Partials::kFrequency, Partials::kAmplitude, Partials::kPhase})
                if (fresh.FieldOf(i, f) != Set().FieldOf(i, f)) ++mismatches;
    };
    Press(PPoint(150, Bottom() - 20), 1, 1, 0, moves);
    // Without this the test would also pass if the hook had not run at all.
    EXPECT_GT(checks, 50);
    EXPECT_EQ(mismatches, 0);
    // Compared exactly and not with a tolerance: at the press position the ratio is 1, and the
    // frequencies must come back bit for bit.
    EXPECT_EQ(Points(0)[0].frequency, 100);
    EXPECT_EQ(Points(0)[1].frequency, 200);
}

TEST_F(NoiseEditorMouse, AGrabAtZeroHertzMovesNothingInFrequency) {
    // 0 Hz has no ratio to anything; the left end of the axis, moved right of the label strip.
    Show({{0, 100, 0.5f, true}, {200, 300, 0.5f, true}});
    // The range starts at -0.05 of 400 Hz, which is -20 Hz, so 0 Hz lies at x = 20. The press
    // there grabs section 0 exactly at 0 Hz, and the move to x = 60 would ask for a ratio of 40 /
    // 0.
    editor_->SetVisibleRange(-0.05f, 0.95f, false);
    DragTo(PPoint(20, Bottom() - 20), PPoint(60, Bottom() - 20));
    // Section 1 is selected too, so its unchanged end shows that the refused ratio reaches none of
    // the sections being dragged.
    EXPECT_EQ(Points(0)[0].frequency, 0);
    EXPECT_EQ(Points(0)[1].frequency, 100);
    EXPECT_EQ(Points(1)[1].frequency, 300);
}

TEST_F(NoiseEditorMouse, TheWheelScalesWhatThePointerAndModifiersSay) {
    const float up = 1.1f;
    // One wheel step is a factor of 1.1, or 1.01 with Shift. Ctrl widens 100..200 about its middle
    // 150 from 100 to 110 Hz, so the end goes to 205; Alt multiplies the end itself to 220.
    // Looking at the last point is therefore enough to tell the two apart. For 250..300 Ctrl gives
    // 275 + 27.5 = 302.5.
    const struct {
        const char* what;
        float x;
        int modifiers;
        std::vector<Band> before;
        std::vector<std::pair<float, float>> after;  // (end, amplitude) of each section
    } cases[] = {
        {"empty space: the selection only",
         225,
         0,
         {{100, 200, 0.5f, true}, {250, 300, 0.5f}},
         {{200, 0.5f * up}, {300, 0.5f}}},
        {"empty space, nothing selected: nothing",
         225,
         0,
         {{100, 200, 0.5f}, {250, 300, 0.5f}},
         {{200, 0.5f}, {300, 0.5f}}},
        {"empty space with Shift: finer",
         225,
         kShift,
         {{100, 200, 0.5f, true}},
         {{200, 0.5f * 1.01f}}},
        {"an unselected section alone",
         275,
         0,
         {{100, 200, 0.5f, true}, {250, 300, 0.5f}},
         {{200, 0.5f}, {300, 0.5f * up}}},
        {"Ctrl stretches a selected one about its middle",
         150,
         kCtrl,
         {{100, 200, 0.5f, true}, {250, 300, 0.5f}},
         {{205, 0.5f}, {300, 0.5f}}},
        {"Alt multiplies its frequencies",
         150,
         kAlt,
         {{100, 200, 0.5f, true}, {250, 300, 0.5f}},
         {{220, 0.5f}, {300, 0.5f}}},
        {"Ctrl on an unselected one: that one",
         275,
         kCtrl,
         {{100, 200, 0.5f, true}, {250, 300, 0.5f}},
         {{200, 0.5f}, {302.5f, 0.5f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Show(c.before);
        // Drawing makes the preview valid again, so the check after the wheel proves that this
        // turn made it stale. That holds for the row in which no section changes as well.
        Redraw();
        ASSERT_TRUE(editor_->WaveformValid());
        editor_->MouseWheel(PPoint(c.x, Bottom() - 5), 1, c.modifiers);
        for (size_t i = 0; i < c.after.size(); ++i) {
            EXPECT_NEAR(Points(static_cast<int32_t>(i)).back().frequency, c.after[i].first, 1e-3);
            EXPECT_NEAR(Points(static_cast<int32_t>(i)).back().amplitude, c.after[i].second, 1e-6);
        }
        EXPECT_FALSE(editor_->WaveformValid());
    }
}

// The pointer stays 100 pixels up, above the 59-pixel curves, so these presses count as empty
// space even where they pass over a band's frequencies.
TEST_F(NoiseEditorMouse, EmptySpaceDragsSelectTheBandsTheyMeet) {
    Show({{50, 100, 0.5f}, {150, 200, 0.5f, true}, {250, 300, 0.5f}});
    std::vector<float> bands;
    during_ = [&] { bands.push_back(editor_->BandHigh() - editor_->BandLow()); };
    // From 120 leftwards past the first band's end: only it.
    Press(PPoint(120, Bottom() - 100), 1, 1, 0,
          {PPoint(120, Bottom() - 100), PPoint(110, Bottom() - 100), PPoint(90, Bottom() - 100),
           PPoint(90, Bottom() - 100)});
    EXPECT_EQ(Selection(), std::vector<int>{0});
    ASSERT_FALSE(bands.empty());
    // The band is kept as a share of the axis: from 120 back to 90 is 30 of 400 Hz. The size is
    // positive although the drag went leftwards, so the ends are put in order.
    EXPECT_NEAR(bands.back(), 30.0f / 400, 1e-6);
    EXPECT_EQ(editor_->BandHigh(), editor_->BandLow()) << "the band goes with the release";
    Press(PPoint(120, Bottom() - 100), 1, 1, 0,
          {PPoint(120, Bottom() - 100), PPoint(130, Bottom() - 100), PPoint(260, Bottom() - 100),
           PPoint(260, Bottom() - 100)});
    // The second drag covers 120..260. It meets 150..200 and the start of 250..300, and section 0
    // from the first drag drops out of the selection.
    EXPECT_EQ(Selection(), (std::vector<int>{1, 2}));
}

TEST_F(NoiseEditorMouse, TheLabelStripFlipsDecibels) {
    Show({{50, 100, 0.5f}});
    Press(PPoint(3, Bottom() - 40));
    EXPECT_TRUE(GetSpectrumDisplayOptions().useDecibels) << "the label strip flips dB";
    EXPECT_EQ(Sections(), 1) << "and draws no section";
}

TEST_F(NoiseEditorMouse, EditsWhileTheSoundRenders) {
    SoundRig rig;
    // Built by hand with sections at 100..140, 160..200 and 220..260 Hz, because the edited module
    // has to sit in the sound that renders.
    auto* module = new NoisePartials();
    for (int k = 0; k < 3; ++k) {
        auto* s = new NoiseSegment();
        s->points.AddItem({100.0f + 60.0f * static_cast<float>(k), 0.5f});
        s->points.AddItem({140.0f + 60.0f * static_cast<float>(k), 0.5f});
        module->ownPartials.noiseSegments.AddItem(s);
    }
    module->ReanalyzeBreakpoints(true);
    rig.Chain({module});
    Window(420, 160).SetSleepFunction([this](bigtime_t us) { Step(us); });
    editor_ = Place(new UINoiseEditor(), PRect(0, 10, 400, 130));
    // The handle carries the sound's mutex, the same one the check below locks; with another mutex
    // the edits and the render thread would not exclude each other.
    editor_->SetModule(ModuleHandle(module, &rig.sound->Mutex()), true);
    editor_->fixedMaximum = 400;

    std::atomic<int> changedUnderLock{0};
    const Partials& set = module->ownPartials;
    // Declared after the rig and the counter and so destroyed before them, which matters because
    // the callback uses both by reference.
    RenderingSoundRig rendering(rig, false, [&] {
        // What a block reads may not change while the block holds the mutex.
        std::lock_guard<std::mutex> hold(rig.sound->Mutex());
        const int32_t count = set.GetCount(), sections = set.noiseSegments.CountItems();
        const float* data = set.BlockData();
        // Holding the mutex for a while gives an edit that ignores it time to show up as a changed
        // count or a moved block.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (count != set.GetCount() || sections != set.noiseSegments.CountItems() ||
            data != set.BlockData())
            changedUnderLock.fetch_add(1);
    });
    // Drawing and dragging sections regenerates the partials the render thread reads.
    for (int round = 0; round < 12; ++round) {
        const float x = 20.0f + static_cast<float>(round) * 30;
        Press(PPoint(x, Bottom() - 30), 1, 1, kCtrl,
              {PPoint(x + 10, Bottom() - 40), PPoint(x + 20, Bottom() - 50)});
        Press(PPoint(x + 15, Bottom() - 5), 1, 1, 0,
              {PPoint(x + 15, Bottom() - 5), PPoint(x + 22, Bottom() - 5),
               PPoint(x + 30, Bottom() - 5)});
        editor_->MouseWheel(PPoint(395, Bottom() - 2), 1, 0);
    }
    // Rendering stops before the results are read, so the counter is final and the section list
    // can be read without the mutex.
    rendering.Stop();
    EXPECT_GT(module->ownPartials.noiseSegments.CountItems(), 3);
    EXPECT_EQ(changedUnderLock.load(), 0);
    // The sound, and with it the module, goes before the window.
    ASSERT_TRUE(Win().LockWindow());
    Root()->RemoveChild(editor_, false);
    Win().UnlockWindow();
}

}  // namespace
