// The noise editor's own zoom strip under its frame: page clicks and the wheel animate the
// visible range, which lands exactly on the fake clock and stops; the ends and the body are
// dragged and double-clicked; Alt and the hand stop a running animation; the animation ends
// with the editor; and nothing of the strip edits a section.
#include <deque>
#include <vector>

#include "tests/editor/curves/noise/NoiseEditorKit.h"

namespace {

// Drives the strip below the noise editor's frame with presses, drags and wheel turns and checks
// the range the editor then shows. SetUp puts up two sections, the first selected and the second
// not, so AllPoints reveals a change to the points of either kind. A test sets a start range,
// sends input at a point made by Strip, and then either reads the animation's targets and lets
// Settle run it out, or expects the new range at once. The strip is 400 pixels wide for the whole
// axis, so x = 300 stands for 0.75.
class NoiseEditorZoomStrip : public NoiseEditorTest {
protected:
    void SetUp() override {
        NoiseEditorTest::SetUp();
        Show({{50, 100, 0.5f, true}, {200, 260, 0.8f}});
    }
    // The last argument turns the animation off, so the range is in place when the call returns
    // and a test starts from known ends.
    void SetRange(float low, float high) { editor_->SetVisibleRange(low, high, false); }
    // A point of the strip just under the frame.
    PPoint Strip(float x) const { return PPoint(x, editor_->Frame().bottom + 4); }
    // Allows for float rounding, as the ends come from pixel positions divided by the width.
    // Landings of an animation are compared exactly instead.
    void ExpectRange(float low, float high) {
        EXPECT_NEAR(editor_->visibleLow, low, 1e-6);
        EXPECT_NEAR(editor_->visibleHigh, high, 1e-6);
    }
    // Every section's points, frequency and amplitude in turn.
    std::vector<float> AllPoints() {
        // Flat floats let two snapshots be compared with ==. A section or point added or removed
        // changes the length, so that shows as well.
        std::vector<float> out;
        for (int32_t i = 0; i < Sections(); ++i)
            for (const FreqAmpl& p : Points(i)) {
                out.push_back(p.frequency);
                out.push_back(p.amplitude);
            }
        return out;
    }
};

TEST_F(NoiseEditorZoomStrip, ClicksBesideTheVisiblePartPageByItsWidthAndLandExactly) {
    // The side of the click picks the direction and the range moves by its own width. In the first
    // row x = 300 is 0.75, right of 0.6, so 0.4 .. 0.6 goes to 0.6 .. 0.8. In the second the page
    // would be 0.9 .. 1.1; it is moved back to 0.8 .. 1 rather than cut off at 1.
    const struct {
        float low, high, x, expectedLow, expectedHigh;
    } cases[] = {
        {0.4f, 0.6f, 300, 0.6f, 0.8f},  // right of the high end
        {0.7f, 0.9f, 390, 0.8f, 1},     // up to the right end, width kept
        {0.1f, 0.3f, 20, 0, 0.2f},      // left, clamped at 0
        {0.4f, 0.6f, 100, 0.2f, 0.4f},  // left
    };
    const auto points = AllPoints();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << ".." << c.high << " click " << c.x);
        SetRange(c.low, c.high);
        Press(Strip(c.x));
        EXPECT_TRUE(editor_->ZoomAnimating());
        // The targets are final as soon as the press returns, while the visible range still has to
        // travel there.
        EXPECT_NEAR(editor_->ZoomTargetLow(), c.expectedLow, 1e-6);
        EXPECT_NEAR(editor_->ZoomTargetHigh(), c.expectedHigh, 1e-6);
        // A hundredth of the width before the click, which is 0.002 for these rows, all 0.2 wide.
        EXPECT_NEAR(editor_->ZoomSnapDistance(), 0.01f * (c.high - c.low), 1e-6);
        EXPECT_GT(Settle(), 1) << "it moves in steps";
        // No tolerance here: an approach in steps could stop a little short, so the last step has
        // to store the target itself.
        EXPECT_EQ(editor_->visibleLow, editor_->ZoomTargetLow()) << "lands exactly";
        EXPECT_EQ(editor_->visibleHigh, editor_->ZoomTargetHigh());
        EXPECT_EQ(Win().CountAnimations(), 0u) << "and stops";
    }
    EXPECT_EQ(AllPoints(), points) << "paging edits no section";
}

TEST_F(NoiseEditorZoomStrip, TheWheelZoomsWithCtrlAndElseScrollsLandingExactly) {
    const float w = 0.2f;
    // Ctrl zooms around the middle of the range: in halves the width, out multiplies it by 1.5.
    // For 0 .. 0.2 zooming in gives 0.05 .. 0.15; zooming out would give -0.05 .. 0.25 and is
    // shifted to 0 .. 0.3, keeping the new width. From 0.1 .. 0.9 the width would be 1.2, so the
    // whole axis is shown. Without Ctrl the range moves by half its width and keeps that width at
    // the ends.
    const struct {
        const char* what;
        float low, high;
        float delta;
        int modifiers;
        float targetLow, targetHigh;
    } cases[] = {
        {"zoom out at the left end", 0, w, -1, kCtrl, 0, 1.5f * w},
        {"zoom in", 0, w, 1, kCtrl, w / 4, 3 * w / 4},
        {"zoom out to the whole axis", 0.1f, 0.9f, -1, kCtrl, 0, 1},
        {"zoom in, Shift changes nothing", 0.4f, 0.8f, 1, kCtrl | kShift, 0.5f, 0.7f},
        {"scroll right by half a width", 0.2f, 0.4f, 1, 0, 0.3f, 0.5f},
        {"scroll left by half a width", 0.2f, 0.4f, -1, 0, 0.1f, 0.3f},
        {"scroll stops at the left end", 0.05f, 0.25f, -1, 0, 0, 0.2f},
        {"scroll stops at the right end", 0.75f, 0.95f, 1, 0, 0.8f, 1},
        {"Alt scrolls too", 0.2f, 0.4f, 1, kAlt, 0.3f, 0.5f},
    };
    const auto points = AllPoints();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetRange(c.low, c.high);
        // The pointer at 75 is 0.1875 of the axis, outside several of the ranges. That 0.4 .. 0.8
        // still closes in on 0.6 shows that the zoom does not follow the pointer.
        editor_->MouseWheel(Strip(75), c.delta, c.modifiers);
        EXPECT_TRUE(editor_->ZoomAnimating());
        EXPECT_NEAR(editor_->ZoomTargetLow(), c.targetLow, 1e-6);
        EXPECT_NEAR(editor_->ZoomTargetHigh(), c.targetHigh, 1e-6);
        EXPECT_EQ(Win().CountAnimations(), 1u);
        const int steps = Settle();
        EXPECT_GT(steps, 1) << "it moves in steps";
        // An upper bound, so that an animation creeping towards its target without arriving fails
        // here.
        EXPECT_LT(steps, 100);
        EXPECT_FALSE(editor_->ZoomAnimating());
        EXPECT_EQ(editor_->visibleLow, editor_->ZoomTargetLow()) << "lands exactly";
        EXPECT_EQ(editor_->visibleHigh, editor_->ZoomTargetHigh());
        EXPECT_EQ(Win().CountAnimations(), 0u) << "and stops";
    }
    EXPECT_EQ(AllPoints(), points) << "the strip's wheel edits no section, selected or not";
}

TEST_F(NoiseEditorZoomStrip, AWheelDuringAnAnimationGoesOnFromItsTargets) {
    SetRange(0, 0.2f);
    editor_->MouseWheel(Strip(200), -1, kCtrl);
    // One period leaves the range between its start and the first target. Zooming from there would
    // give less than the 0.45 expected below.
    Advance(UIWindowBase::kAnimationPeriod);
    Win().RunAnimations();
    const float tolerance = editor_->ZoomSnapDistance();
    editor_->MouseWheel(Strip(200), -1, kCtrl);
    EXPECT_NEAR(editor_->ZoomTargetHigh(), 0.45f, 1e-6) << "1.5 x 0.3, from the first target";
    EXPECT_EQ(editor_->ZoomSnapDistance(), tolerance) << "kept while the animation runs";
    EXPECT_EQ(Win().CountAnimations(), 1u) << "one animation heads for the new target";
    Settle();
    EXPECT_EQ(editor_->visibleLow, 0);
    EXPECT_EQ(editor_->visibleHigh, editor_->ZoomTargetHigh());
}

TEST_F(NoiseEditorZoomStrip, TheEndsAndTheBodyAreDraggedAndDoubleClicked) {
    // Visible 0.2 .. 0.6: the low end's pixel is 79, the high end's 239. A drag leaves the
    // animation's targets where they were (-1); a double click sets them.
    const struct {
        const char* what;
        float press;
        int clicks;
        std::deque<PPoint> moves;
        float low, high;
        float targetLow = -1, targetHigh = -1;
    } cases[] = {
        {"low end", 79, 1, {Strip(120)}, 0.3f, 0.6f},
        {"low end within the grip", 82, 1, {Strip(40)}, 0.1f, 0.6f},
        {"low end stops 0.001 short of the high end", 80, 1, {Strip(300)}, 0.599f, 0.6f},
        {"low end stops at 0", 79, 1, {Strip(-50)}, 0, 0.6f},
        {"high end", 239, 1, {Strip(360)}, 0.2f, 0.9f},
        {"high end stops 0.001 short of the low end", 237, 1, {Strip(10)}, 0.2f, 0.201f},
        {"high end stops at 1", 239, 1, {Strip(500)}, 0.2f, 1},
        {"low end out to 0", 79, 2, {}, 0, 0.6f, 0, 0.6f},
        {"high end out to 1", 239, 2, {}, 0.2f, 1, 0.2f, 1},
        {"the body keeps its width", 160, 1, {Strip(200)}, 0.3f, 0.7f},
        {"the body stops at the left end", 160, 1, {Strip(100), Strip(0)}, 0, 0.4f},
        {"the body stops at the right end",
         160,
         1,
         {Strip(200), Strip(500), Strip(600), Strip(700)},
         0.6f,
         1},
        {"a double click on the body shows everything", 160, 2, {}, 0, 1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetRange(0.2f, 0.6f);
        // Read before the press, because a drag is expected to leave exactly these values behind.
        const float targetLow = editor_->ZoomTargetLow(), targetHigh = editor_->ZoomTargetHigh();
        Press(Strip(c.press), 1, c.clicks, 0, c.moves);
        ExpectRange(c.low, c.high);
        // The mark for "unchanged" is negative because 0 is a real target, as in the row that
        // takes the low end out to 0.
        EXPECT_NEAR(editor_->ZoomTargetLow(), c.targetLow < 0 ? targetLow : c.targetLow, 1e-6);
        EXPECT_NEAR(editor_->ZoomTargetHigh(), c.targetHigh < 0 ? targetHigh : c.targetHigh, 1e-6);
        EXPECT_FALSE(editor_->ZoomAnimating());
        EXPECT_EQ(Win().CountAnimations(), 0u);
    }
}

TEST_F(NoiseEditorZoomStrip, AltAndTheHandStopARunningAnimation) {
    // The wheel below starts a scroll towards 0.3 .. 0.5. No row expects that range, so an
    // animation that went on after the press would be noticed. The low end of 0.4 lies at pixel
    // 159.
    const struct {
        const char* what;
        PPoint press;
        int clicks, modifiers;
        std::deque<PPoint> moves;
        float low, high;
    } cases[] = {
        {"Alt resets", Strip(200), 1, kAlt, {}, 0, 1},
        {"a drag of the low end", Strip(159), 1, 0, {Strip(120)}, 0.3f, 0.6f},
        {"a double click on the body", Strip(200), 2, 0, {}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetRange(0.4f, 0.6f);
        editor_->MouseWheel(Strip(200), -1, 0);
        // Without a running animation the press would have nothing to stop and the case would
        // prove nothing.
        ASSERT_EQ(Win().CountAnimations(), 1u);
        Press(c.press, 1, c.clicks, c.modifiers, c.moves);
        ExpectRange(c.low, c.high);
        EXPECT_FALSE(editor_->ZoomAnimating());
        EXPECT_EQ(Win().CountAnimations(), 0u);
        // Gives a leftover animation the time to move the range away again before it is checked a
        // second time.
        Settle();
        ExpectRange(c.low, c.high);
    }
}

TEST_F(NoiseEditorZoomStrip, AnAnimationEndsWithTheEditor) {
    for (bool deleteIt : {true, false}) {
        SCOPED_TRACE(deleteIt ? "deleted" : "detached");
        // Needed in each round, since the round before has destroyed its editor.
        Show({{50, 100, 0.5f}});
        SetRange(0, 0.2f);
        editor_->MouseWheel(Strip(200), 1, 0);
        ASSERT_EQ(Win().CountAnimations(), 1u);
        // The editor is taken out of the tree with the window locked, and the lock is given back
        // before the animations run.
        ASSERT_TRUE(Win().LockWindow());
        if (deleteIt)
            Root()->RemoveChild(editor_, false);
        else
            Root()->DetachChild(editor_, false);
        Win().UnlockWindow();
        EXPECT_EQ(Win().CountAnimations(), 0u);
        Advance(UIWindowBase::kAnimationPeriod);
        Win().RunAnimations();  // nothing left that could reach the editor
        // After RemoveChild the pointer must not be read any more. A detached editor is still
        // alive and belongs to the test, which deletes it.
        if (!deleteIt) {
            EXPECT_FALSE(editor_->ZoomAnimating());
            delete editor_;
        }
    }
}

}  // namespace
