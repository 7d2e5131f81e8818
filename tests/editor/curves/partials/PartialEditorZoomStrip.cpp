// The partial editor's zoom strip under its frame: page clicks and the wheel animate the
// visible range, which lands exactly and stops; the ends and the body are dragged and
// double-clicked; the animation ends with the editor; a partial on the high end shows in
// the last column. And the wheel over the partials
// scales the selected noise segments with the selected amplitudes.
#include <memory>

#include "synth/partials/NoiseSegment.h"
#include "tests/editor/curves/partials/PartialEditorKit.h"

namespace {

// Drives the zoom strip through simulated mouse input and checks the visible range, a pair of
// fractions of the whole frequency axis from 0 to 1. The fixture shows partials at 5 and 20, and
// the upper one puts the axis end at 20. Strip tests set a start range without animation, send a
// press or wheel turn, then compare the animation's target with where the range ends up. Wheel
// turns and paging clicks only set a target, so Settle has to run before the final range is read;
// drags and double clicks change the range at once.
class PartialEditorZoomStrip : public PartialEditorKit {
protected:
    void SetUp() override {
        PartialEditorKit::SetUp();
        Show({{5, 1}, {20, 1}});
    }
    void SetRange(float low, float high) { editor_->SetVisibleRange(low, high, false); }
    // A point of the strip just under the frame.
    PPoint Strip(float x) const { return PPoint(x, editor_->Frame().bottom + 4); }
    void ExpectRange(float low, float high) {
        EXPECT_NEAR(editor_->visibleLow, low, 1e-6);
        EXPECT_NEAR(editor_->visibleHigh, high, 1e-6);
    }
};

// A page moves the range by its own width and is then pushed back inside 0..1. From 0.7..0.9 a
// page right would give 0.9..1.1, so the target becomes 0.8..1; from 0.1..0.3 a page left would
// give -0.1..0.1, which becomes 0..0.2.
TEST_F(PartialEditorZoomStrip, ClicksBesideTheVisiblePartPageByItsWidth) {
    const struct {
        float low, high, x, expectedLow, expectedHigh;
    } cases[] = {
        {0.4f, 0.6f, 300, 0.6f, 0.8f},  // right of the high end
        {0.7f, 0.9f, 390, 0.8f, 1},     // up to the right end, width kept
        {0.1f, 0.3f, 20, 0, 0.2f},      // left, clamped at 0
        {0.4f, 0.6f, 100, 0.2f, 0.4f},  // left
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << ".." << c.high << " click " << c.x);
        SetRange(c.low, c.high);
        Press(Strip(c.x));
        EXPECT_TRUE(editor_->ZoomAnimating());
        EXPECT_NEAR(editor_->ZoomTargetLow(), c.expectedLow, 1e-6);
        EXPECT_NEAR(editor_->ZoomTargetHigh(), c.expectedHigh, 1e-6);
        EXPECT_GT(Settle(), 1) << "it moves in steps";
        // Compared without tolerance: the last step has to store the target itself, as a sum of
        // float steps could end slightly beside it.
        EXPECT_EQ(editor_->visibleLow, editor_->ZoomTargetLow()) << "lands exactly";
        EXPECT_EQ(editor_->visibleHigh, editor_->ZoomTargetHigh());
        EXPECT_EQ(Win().CountAnimations(), 0u) << "and stops";
    }
}

TEST_F(PartialEditorZoomStrip, TheWheelZoomsAndScrollsWithAnAnimationThatLandsExactly) {
    const float w = 0.2f;
    const struct {
        const char* what;
        float low, high;
        float delta;
        // Ctrl turns the wheel from scrolling into zooming. Zooming out multiplies the width by
        // 1.5 and zooming in halves it around the middle, so 0..0.2 becomes 0.05..0.15. A width of
        // 0.8 would grow to 1.2 and is cut to the whole axis.
        int modifiers;
        float targetLow, targetHigh;
    } cases[] = {
        {"zoom out at the left end", 0, w, -1, kCtrl, 0, 1.5f * w},
        {"zoom in", 0, w, 1, kCtrl, w / 4, 3 * w / 4},
        {"zoom out to the whole axis", 0.1f, 0.9f, -1, kCtrl, 0, 1},
        {"scroll right by half a width", 0.2f, 0.4f, 1, 0, 0.3f, 0.5f},
        {"scroll left by half a width", 0.2f, 0.4f, -1, 0, 0.1f, 0.3f},
        {"scroll stops at the left end", 0.05f, 0.25f, -1, 0, 0, 0.2f},
        {"scroll stops at the right end", 0.75f, 0.95f, 1, 0, 0.8f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetRange(c.low, c.high);
        // Over the partials the same wheel scales amplitudes, so the values are kept to show that
        // the strip takes the event for itself.
        const std::vector<float> amplitudes = Amplitudes();
        editor_->MouseWheel(Strip(200), c.delta, c.modifiers);
        EXPECT_EQ(Amplitudes(), amplitudes) << "the strip's wheel edits nothing";
        EXPECT_TRUE(editor_->ZoomAnimating());
        EXPECT_NEAR(editor_->ZoomTargetLow(), c.targetLow, 1e-6);
        EXPECT_NEAR(editor_->ZoomTargetHigh(), c.targetHigh, 1e-6);
        EXPECT_EQ(Win().CountAnimations(), 1u);
        const int steps = Settle();
        EXPECT_GT(steps, 1) << "it moves in steps";
        // The upper bound catches an animation that creeps towards its target for too long.
        EXPECT_LT(steps, 100);
        EXPECT_FALSE(editor_->ZoomAnimating());
        EXPECT_EQ(editor_->visibleLow, editor_->ZoomTargetLow()) << "lands exactly";
        EXPECT_EQ(editor_->visibleHigh, editor_->ZoomTargetHigh());
        EXPECT_EQ(Win().CountAnimations(), 0u) << "and stops";
    }
}

TEST_F(PartialEditorZoomStrip, AWheelDuringAnAnimationGoesOnFromItsTargets) {
    SetRange(0, 0.2f);
    editor_->MouseWheel(Strip(200), -1, kCtrl);
    // One period lets the first animation begin, so the second wheel turn arrives while the range
    // is still on its way from 0.2 to 0.3. Zooming from that halfway width would give less than
    // 0.45.
    Advance(UIWindowBase::kAnimationPeriod);
    Win().RunAnimations();
    editor_->MouseWheel(Strip(200), -1, kCtrl);
    EXPECT_NEAR(editor_->ZoomTargetHigh(), 0.45f, 1e-6) << "1.5 x 0.3, from the first target";
    EXPECT_EQ(Win().CountAnimations(), 1u) << "one animation heads for the new target";
    Settle();
    EXPECT_EQ(editor_->visibleLow, 0);
    EXPECT_EQ(editor_->visibleHigh, editor_->ZoomTargetHigh());
}

TEST_F(PartialEditorZoomStrip, TheEndsAndTheBodyAreDragged) {
    // Visible 0.2 .. 0.6: the low end's pixel is 79, the high end's 239.
    const struct {
        const char* what;
        // Pressing at 80 or 237 still grabs an end, so the ends can be caught slightly off their
        // pixel. A dragged end goes to the pointer's x / 400: 120 gives 0.3, and 360 gives 0.9.
        // The ends keep a gap of 0.001, hence 0.599 and 0.201. The body moves by the pointer's
        // distance instead: 160 to 200 is 40 / 400 = 0.1.
        float press;
        int clicks;
        std::deque<PPoint> moves;
        float low, high;
    } cases[] = {
        {"low end", 79, 1, {Strip(120)}, 0.3f, 0.6f},
        {"low end stops short of the high end", 80, 1, {Strip(300)}, 0.599f, 0.6f},
        {"high end", 239, 1, {Strip(360)}, 0.2f, 0.9f},
        {"high end stops short of the low end", 237, 1, {Strip(10)}, 0.2f, 0.201f},
        {"low end out to 0", 79, 2, {}, 0, 0.6f},
        {"high end out to 1", 239, 2, {}, 0.2f, 1},
        {"the body keeps its width", 160, 1, {Strip(200)}, 0.3f, 0.7f},
        {"the body stops at the right end",
         160,
         1,
         {Strip(200), Strip(500), Strip(600), Strip(700)},
         0.6f,
         1},
        {"a double click on the body shows everything", 160, 2, {}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetRange(0.2f, 0.6f);
        Press(Strip(c.press), 1, c.clicks, 0, c.moves);
        ExpectRange(c.low, c.high);
        EXPECT_FALSE(editor_->ZoomAnimating());
        EXPECT_EQ(Win().CountAnimations(), 0u);
    }
}

TEST_F(PartialEditorZoomStrip, AltResetsAndTheHandStopsARunningAnimation) {
    SetRange(0.4f, 0.6f);
    // This heads for 0.5..0.7. If the Alt press left the animation running, the check after Settle
    // would find the range pulled away from 0..1.
    editor_->MouseWheel(Strip(200), 1, 0);
    ASSERT_EQ(Win().CountAnimations(), 1u);
    Press(Strip(200), 1, 1, kAlt);
    ExpectRange(0, 1);
    EXPECT_EQ(Win().CountAnimations(), 0u);
    Settle();
    ExpectRange(0, 1);
}

TEST_F(PartialEditorZoomStrip, AnAnimationEndsWithTheEditor) {
    for (bool deleteIt : {true, false}) {
        SCOPED_TRACE(deleteIt ? "deleted" : "detached");
        Show({{5, 1}, {20, 1}});
        SetRange(0, 0.2f);
        editor_->MouseWheel(Strip(200), 1, 0);
        ASSERT_EQ(Win().CountAnimations(), 1u);
        // The window is locked while the element tree changes and unlocked before the animations
        // run again.
        ASSERT_TRUE(Win().LockWindow());
        if (deleteIt)
            Root()->RemoveChild(editor_, false);
        else
            Root()->DetachChild(editor_, false);
        Win().UnlockWindow();
        EXPECT_EQ(Win().CountAnimations(), 0u);
        Advance(UIWindowBase::kAnimationPeriod);
        Win().RunAnimations();  // nothing left that could reach the editor
        // Only the detached editor still exists to be asked, and the test has to delete it because
        // the tree no longer owns it.
        if (!deleteIt) {
            EXPECT_FALSE(editor_->ZoomAnimating());
            delete editor_;
        }
    }
}

TEST_F(PartialEditorZoomStrip, APartialOnTheVisibleHighEndIsDrawnInTheLastColumn) {
    const struct {
        // Each frequency is high x 20, for example 0.75 x 20 = 15, so the partial sits exactly on
        // the right edge.
        float low, high;
        float frequency;
    } cases[] = {{0, 1, 20}, {0, 0.5f, 10}, {0.25f, 0.75f, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << ".." << c.high);
        Show({{5, 1}, {c.frequency, 1}, {20, 1}});
        SetRange(c.low, c.high);
        Redraw();
        const float y = Bottom() - 20;
        EXPECT_EQ(Pixel(399, y), 0xFF00FFFFu) << "the bar";
        EXPECT_EQ(Pixel(398, y), 0xFF2E2E2Eu) << "the background beside it";
        int32_t kind = 0;
        // Index 1 is the partial under test, the second one shown.
        EXPECT_EQ(editor_->HitTest(PPoint(399, y), &kind), 1) << "and it is hit there";
    }
}

TEST_F(PartialEditorZoomStrip, TheWheelScalesSelectedNoiseSegmentsWithTheSelection) {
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
    // A plain wheel step multiplies by 1.1: 0.5 becomes 0.55. With Shift the factor is 1.01, and
    // turning back divides by it.
    EXPECT_NEAR(chosen->GetMaxAmplitude(), 0.55f, 1e-6);
    EXPECT_EQ(other->GetMaxAmplitude(), 0.5f);
    EXPECT_NEAR(GetAmplitude(Set(), 0), 0.55f, 1e-6);
    editor_->MouseWheel(PPoint(X(10), Bottom() - 60), -1, kShift);
    EXPECT_NEAR(chosen->GetMaxAmplitude(), 0.55f / 1.01f, 1e-6);
    EXPECT_EQ(other->GetMaxAmplitude(), 0.5f);
}

}  // namespace
