// Drawing noise sections freehand: the stroke's direction, strokes turning back, vertical
// and straight strokes, merging overlaps with Alt at the release, what a new section holds,
// the stroke shown while the button is held, and strokes leaving the frame.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "base/pixels/ColorBlend.h"
#include "tests/editor/curves/noise/NoiseEditorKit.h"

namespace {

// Draws strokes in the noise editor and compares the sections they leave behind. A test describes
// a stroke as points above the frame's bottom; Stroke turns them into a press and moves, and
// ExpectPoints checks the stored frequencies and amplitudes. In this setup one pixel across is one
// unit of frequency, so x = 150 gives the frequency 150, and A turns a height into an amplitude.
// To look at the editor in the middle of a stroke, or to change the modifiers there, a test sets
// during_ before calling Stroke.
class NoiseFreehand : public NoiseEditorTest {
protected:
    // A Ctrl-drag (the select tool's way to draw) through the points, given as (x, height
    // above the bottom); the first is the press.
    void Stroke(std::vector<PPoint> heights, int modifiers = kCtrl) {
        // The first point stays in the list, so the stroke begins with a move to the press itself.
        // Screen y grows downwards, hence the subtraction from Bottom().
        std::deque<PPoint> moves;
        for (const PPoint& p : heights) moves.push_back(PPoint(p.x, Bottom() - p.y));
        // The list must not be empty, as front() has no value then.
        const PPoint press = moves.front();
        Press(press, 1, 1, modifiers, moves);
    }
    // An amplitude of 1 lies 118 pixels above the bottom, so a height of 59 is 0.5.
    static float A(float height) { return height / 118; }
    void ExpectPoints(int32_t section, const std::vector<FreqAmpl>& want) {
        const std::vector<FreqAmpl> got = Points(section);
        // Stops before the loop when the sizes differ, since the loop indexes both lists by the
        // size of the first.
        ASSERT_EQ(got.size(), want.size());
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_FLOAT_EQ(got[k].frequency, want[k].frequency) << k;
            EXPECT_FLOAT_EQ(got[k].amplitude, want[k].amplitude) << k;
        }
    }
};

TEST_F(NoiseFreehand, StrokesGiveTheSameSectionInEitherDirection) {
    const std::vector<FreqAmpl> expected{{100, A(20)}, {150, A(60)}, {200, A(40)}, {260, A(10)}};
    // A point counts if it goes further in the stroke's own direction than those before it. In the
    // third row 120 and 140 come after 150 and 170 comes after 200, so they drop out and 100, 150,
    // 200, 260 remain. Leftward strokes are stored in rising frequency too.
    const struct {
        const char* what;
        std::vector<PPoint> stroke;
    } cases[] = {
        {"left to right", {{100, 20}, {150, 60}, {200, 40}, {260, 10}}},
        {"right to left", {{260, 10}, {200, 40}, {150, 60}, {100, 20}}},
        {"turning back adds nothing",
         {{100, 20}, {150, 60}, {120, 90}, {140, 5}, {200, 40}, {170, 70}, {260, 10}}},
        {"turning back from a leftward stroke",
         {{260, 10}, {200, 40}, {230, 100}, {150, 60}, {100, 20}, {110, 50}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Show({});
        Stroke(c.stroke);
        ASSERT_EQ(Sections(), 1);
        ExpectPoints(0, expected);
    }
}

TEST_F(NoiseFreehand, AVerticalStrokeGivesOnePointWithItsLargestAmplitude) {
    Show({});
    // The largest height is neither first nor last, so keeping the press or the release instead of
    // the maximum would fail.
    Stroke({{200, 10}, {200, 30}, {200, 80}, {200, 50}});
    ASSERT_EQ(Sections(), 1);
    ExpectPoints(0, {{200, A(80)}});
}

TEST_F(NoiseFreehand, ShiftDrawsAStraightLineFromThePress) {
    Show({});
    // The points between press and release leave no trace, not even the one going back to 120: the
    // line runs from the press to the last point.
    Stroke({{100, 20}, {150, 90}, {180, 10}, {120, 70}, {250, 60}}, kCtrl | kShift);
    ASSERT_EQ(Sections(), 1);
    ExpectPoints(0, {{100, A(20)}, {250, A(60)}});
}

TEST_F(NoiseFreehand, AltAtTheReleaseMergesTheSectionsItOverlaps) {
    for (bool alt : {false, true}) {
        SCOPED_TRACE(alt ? "Alt" : "no Alt");
        Show({{150, 200, 0.3f}, {240, 300, 0.2f}, {320, 350, 0.1f}});
        // Alt comes only after the press, which it would otherwise turn into something else.
        int steps = 0;
        // The modifiers change at the third call, when the stroke is already under way.
        during_ = [&] {
            if (++steps == 3 && alt) Win().SetModifiers(kCtrl | kAlt);
        };
        // The stroke spans 100 to 260, so it overlaps 150 .. 200 and 240 .. 300 but not 320 ..
        // 350. Without Alt it is added to the three, giving 4 sections; with Alt the two
        // overlapped ones go into it, giving 2.
        Stroke({{100, 20}, {180, 40}, {260, 40}});
        if (!alt) {
            EXPECT_EQ(Sections(), 4);
            continue;
        }
        ASSERT_EQ(Sections(), 2);
        EXPECT_EQ(Points(0).front().frequency, 320) << "the one apart stays";
        // The new section took over the points of the one reaching past its end.
        const std::vector<FreqAmpl> merged = Points(1);
        EXPECT_EQ(merged.front().frequency, 100);
        EXPECT_EQ(merged.back().frequency, 300);
        EXPECT_FLOAT_EQ(merged.back().amplitude, 0.2f);
    }
}

TEST_F(NoiseFreehand, ANewSectionHoldsAHundredPartialsUnselected) {
    Show({{300, 350, 0.5f, true}});
    // Counted before the stroke, so that the 100 partials of the new section can be told from
    // those already there.
    const int32_t partials = Set().GetCount();
    Stroke({{100, 20}, {150, 60}, {200, 40}});
    ASSERT_EQ(Sections(), 2);
    EXPECT_EQ(Section(1).partialCount, 100);
    EXPECT_FALSE(Section(1).selected);
    EXPECT_TRUE(Section(0).selected) << "the selection stays";
    EXPECT_EQ(Set().GetCount(), partials + 100) << "its partials are generated at once";
    EXPECT_FALSE(editor_->Drawing());
    EXPECT_EQ(editor_->DrawnPoints().Count(), 0);
}

TEST_F(NoiseFreehand, ClicksAndOtherToolsDrawNothing) {
    Show({});
    Press(PPoint(100, Bottom() - 20), 1, 1, kCtrl);
    EXPECT_EQ(Sections(), 0) << "a click without movement";
    Stroke({{100, 20}, {150, 60}}, 0);
    EXPECT_EQ(Sections(), 0) << "the select tool without Ctrl";
    // The tool stays chosen for the rest of the test, so the last two strokes are both made with
    // the pencil.
    editor_->SetTool(UINoiseEditor::kPencilTool);
    Stroke({{100, 20}, {150, 60}, {200, 40}}, 0);
    EXPECT_EQ(Sections(), 1) << "the pencil draws";
    Stroke({{220, 20}, {250, 60}, {280, 40}}, kAlt);
    EXPECT_EQ(Sections(), 1) << "Alt with the pencil does not draw";
}

TEST_F(NoiseFreehand, TheStrokeIsClampedIntoTheFrame) {
    Show({});
    // The last point lies outside on two sides: x = 600 is held at the right edge, 400, and the
    // height 400 at the top, 120. The amplitude there is 120 / 118, slightly above 1.
    Stroke({{300, 20}, {350, 60}, {600, 400}});
    ASSERT_EQ(Sections(), 1);
    ExpectPoints(0, {{300, A(20)}, {350, A(60)}, {400, A(120)}});
}

TEST_F(NoiseFreehand, TheStrokeShowsWhileTheButtonIsHeld) {
    Show({});
    const uint32_t fill = BlendColor(0xFFFF8080, 0x80FFFFFF);
    std::vector<uint32_t> under, above;
    std::vector<bool> drawing;
    // Redraw has to come before Pixel, which would otherwise read the picture from before the
    // move.
    during_ = [&] {
        drawing.push_back(editor_->Drawing());
        Redraw();
        // At x = 125 the line from height 20 to 60 is at 40. The pixel at height 5 is therefore
        // below the stroke and the one at 70 above it.
        under.push_back(Pixel(125, Bottom() - 5));
        above.push_back(Pixel(125, Bottom() - 70));
    };
    Stroke({{100, 20}, {150, 60}, {200, 40}});
    ASSERT_GE(under.size(), 3u);
    // The sample before the last is the one checked. At least three samples make sure that it is
    // not the first, when the stroke has barely begun.
    EXPECT_EQ(under[under.size() - 2], fill) << "filled under the stroke";
    EXPECT_NE(above[above.size() - 2], fill);
    EXPECT_TRUE(drawing[drawing.size() - 2]);
    Redraw();
    EXPECT_NE(Pixel(125, Bottom() - 5), fill) << "the stroke goes with the release";
}

}  // namespace
