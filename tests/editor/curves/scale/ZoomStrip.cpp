// The zoom strip under a spectrum editor's frame, for each editor that has one (the partial
// and the noise editor; the detune editor has none): page clicks and the wheel animate the
// visible range, which lands exactly on the fake clock and stops; the ends and the body are
// dragged and double-clicked; Alt and the hand stop a running animation; the animation ends
// with the editor; the other buttons step the axis kind; and nothing of the strip edits what
// the editor shows.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "tests/editor/curves/noise/NoiseEditorKit.h"
#include "tests/editor/curves/partials/PartialEditorKit.h"

namespace {

// Partials at 5 (selected) and 20 on a 0..20 axis: the selected one stands at x = 100.
class PartialRig : public PartialEditorKit {
public:
    static constexpr const char* kName = "Partial";
    static constexpr float kOverSelection = 100;

protected:
    void ShowSome() { Show({{5, 1, true}, {20, 1}}); }
    // Every partial's frequency, amplitude and selection in turn.
    std::vector<float> Content() {
        std::vector<float> out;
        for (int32_t i = 0; i < Set().GetCount(); ++i) {
            out.push_back(GetFrequency(Set(), i));
            out.push_back(GetAmplitude(Set(), i));
            out.push_back(Set().records[i].selected);
        }
        return out;
    }
};

// Sections over 50..100 Hz (selected) and 200..260 Hz on a 0..400 Hz axis, a pixel a hertz.
class NoiseRig : public NoiseEditorTest {
public:
    static constexpr const char* kName = "Noise";
    static constexpr float kOverSelection = 75;

protected:
    void ShowSome() { Show({{50, 100, 0.5f, true}, {200, 260, 0.8f}}); }
    std::vector<float> Content() { return SectionValues(); }
};

template <class Rig>
class ZoomStrip : public Rig {
protected:
    void SetUp() override {
        Rig::SetUp();
        this->ShowSome();
    }
    void SetRange(float low, float high) { this->editor_->SetVisibleRange(low, high, false); }
    // A point of the strip just under the frame.
    PPoint Strip(float x) const { return PPoint(x, this->editor_->Frame().bottom + 4); }
    void ExpectRange(float low, float high) {
        EXPECT_NEAR(this->editor_->visibleLow, low, 1e-6);
        EXPECT_NEAR(this->editor_->visibleHigh, high, 1e-6);
    }
    // After an animation ran: it landed on its targets exactly and left the window.
    void ExpectLanded() {
        EXPECT_FALSE(this->editor_->ZoomAnimating());
        EXPECT_EQ(this->editor_->visibleLow, this->editor_->ZoomTargetLow()) << "lands exactly";
        EXPECT_EQ(this->editor_->visibleHigh, this->editor_->ZoomTargetHigh());
        EXPECT_EQ(this->Win().CountAnimations(), 0u) << "and stops";
    }
};

struct EditorName {
    template <class Rig>
    static std::string GetName(int) {
        return Rig::kName;
    }
};

using Editors = testing::Types<PartialRig, NoiseRig>;
TYPED_TEST_SUITE(ZoomStrip, Editors, EditorName);

TYPED_TEST(ZoomStrip, ClicksBesideTheVisiblePartPageByItsWidthAndLandExactly) {
    const struct {
        float low, high, x, expectedLow, expectedHigh;
    } cases[] = {
        {0.4f, 0.6f, 300, 0.6f, 0.8f},  // right of the high end
        {0.7f, 0.9f, 390, 0.8f, 1},     // up to the right end, width kept
        {0.1f, 0.3f, 20, 0, 0.2f},      // left, clamped at 0
        {0.4f, 0.6f, 100, 0.2f, 0.4f},  // left
    };
    const auto content = this->Content();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << ".." << c.high << " click " << c.x);
        this->SetRange(c.low, c.high);
        this->Press(this->Strip(c.x));
        EXPECT_TRUE(this->editor_->ZoomAnimating());
        EXPECT_NEAR(this->editor_->ZoomTargetLow(), c.expectedLow, 1e-6);
        EXPECT_NEAR(this->editor_->ZoomTargetHigh(), c.expectedHigh, 1e-6);
        EXPECT_NEAR(this->editor_->ZoomSnapDistance(), 0.01f * (c.high - c.low), 1e-6);
        EXPECT_GT(this->Settle(), 1) << "it moves in steps";
        this->ExpectLanded();
    }
    EXPECT_EQ(this->Content(), content) << "paging edits nothing";
}

TYPED_TEST(ZoomStrip, TheWheelZoomsWithCtrlAndElseScrollsLandingExactly) {
    const float w = 0.2f;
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
    const auto content = this->Content();
    // Under the selection, which the wheel over the body would scale, and beside it.
    for (const float x : {TypeParam::kOverSelection, 200.0f})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << " at " << x);
            this->SetRange(c.low, c.high);
            this->editor_->MouseWheel(this->Strip(x), c.delta, c.modifiers);
            EXPECT_EQ(this->Content(), content) << "the strip's wheel edits nothing";
            EXPECT_TRUE(this->editor_->ZoomAnimating());
            EXPECT_NEAR(this->editor_->ZoomTargetLow(), c.targetLow, 1e-6);
            EXPECT_NEAR(this->editor_->ZoomTargetHigh(), c.targetHigh, 1e-6);
            EXPECT_EQ(this->Win().CountAnimations(), 1u);
            const int steps = this->Settle();
            EXPECT_GT(steps, 1) << "it moves in steps";
            EXPECT_LT(steps, 100);
            this->ExpectLanded();
        }
}

TYPED_TEST(ZoomStrip, AWheelDuringAnAnimationGoesOnFromItsTargets) {
    this->SetRange(0, 0.2f);
    this->editor_->MouseWheel(this->Strip(200), -1, kCtrl);
    this->Advance(UIWindowBase::kAnimationPeriod);
    this->Win().RunAnimations();
    const float snap = this->editor_->ZoomSnapDistance();
    this->editor_->MouseWheel(this->Strip(200), -1, kCtrl);
    EXPECT_NEAR(this->editor_->ZoomTargetHigh(), 0.45f, 1e-6) << "1.5 x 0.3, from the first target";
    EXPECT_EQ(this->editor_->ZoomSnapDistance(), snap) << "kept while the animation runs";
    EXPECT_EQ(this->Win().CountAnimations(), 1u) << "one animation heads for the new target";
    this->Settle();
    EXPECT_EQ(this->editor_->visibleLow, 0);
    EXPECT_EQ(this->editor_->visibleHigh, this->editor_->ZoomTargetHigh());
}

TYPED_TEST(ZoomStrip, TheEndsAndTheBodyAreDraggedAndDoubleClicked) {
    // Visible 0.2 .. 0.6: the low end's pixel is 79, the high end's 239. A drag leaves the
    // animation's targets where they were (-1); a double click sets them.
    const auto at = [this](float x) { return this->Strip(x); };
    const struct {
        const char* what;
        float press;
        int clicks;
        std::deque<PPoint> moves;
        float low, high;
        float targetLow = -1, targetHigh = -1;
    } cases[] = {
        {"low end", 79, 1, {at(120)}, 0.3f, 0.6f},
        {"low end within the grip", 82, 1, {at(40)}, 0.1f, 0.6f},
        {"low end stops 0.001 short of the high end", 80, 1, {at(300)}, 0.599f, 0.6f},
        {"low end stops at 0", 79, 1, {at(-50)}, 0, 0.6f},
        {"high end", 239, 1, {at(360)}, 0.2f, 0.9f},
        {"high end stops 0.001 short of the low end", 237, 1, {at(10)}, 0.2f, 0.201f},
        {"high end stops at 1", 239, 1, {at(500)}, 0.2f, 1},
        {"low end out to 0", 79, 2, {}, 0, 0.6f, 0, 0.6f},
        {"high end out to 1", 239, 2, {}, 0.2f, 1, 0.2f, 1},
        {"the body keeps its width", 160, 1, {at(200)}, 0.3f, 0.7f},
        {"the body stops at the left end", 160, 1, {at(100), at(0)}, 0, 0.4f},
        {"the body stops at the right end", 160, 1, {at(200), at(500), at(600), at(700)}, 0.6f, 1},
        {"a double click on the body shows everything", 160, 2, {}, 0, 1, 0, 1},
    };
    const auto content = this->Content();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        this->SetRange(0.2f, 0.6f);
        const float targetLow = this->editor_->ZoomTargetLow();
        const float targetHigh = this->editor_->ZoomTargetHigh();
        this->Press(this->Strip(c.press), 1, c.clicks, 0, c.moves);
        this->ExpectRange(c.low, c.high);
        EXPECT_NEAR(this->editor_->ZoomTargetLow(), c.targetLow < 0 ? targetLow : c.targetLow,
                    1e-6);
        EXPECT_NEAR(this->editor_->ZoomTargetHigh(), c.targetHigh < 0 ? targetHigh : c.targetHigh,
                    1e-6);
        EXPECT_FALSE(this->editor_->ZoomAnimating());
        EXPECT_EQ(this->Win().CountAnimations(), 0u);
    }
    EXPECT_EQ(this->Content(), content) << "the strip's drags edit nothing";
}

TYPED_TEST(ZoomStrip, AltAndTheHandStopARunningAnimation) {
    const struct {
        const char* what;
        PPoint press;
        int clicks, modifiers;
        std::deque<PPoint> moves;
        float low, high;
    } cases[] = {
        {"Alt resets", this->Strip(200), 1, kAlt, {}, 0, 1},
        {"a drag of the low end", this->Strip(159), 1, 0, {this->Strip(120)}, 0.3f, 0.6f},
        {"a double click on the body", this->Strip(200), 2, 0, {}, 0, 1},
    };
    // The animation scrolls either way when the hand comes.
    for (const float delta : {1.0f, -1.0f})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", wheel " << delta);
            this->SetRange(0.4f, 0.6f);
            this->editor_->MouseWheel(this->Strip(200), delta, 0);
            ASSERT_EQ(this->Win().CountAnimations(), 1u);
            this->Press(c.press, 1, c.clicks, c.modifiers, c.moves);
            this->ExpectRange(c.low, c.high);
            EXPECT_FALSE(this->editor_->ZoomAnimating());
            EXPECT_EQ(this->Win().CountAnimations(), 0u);
            this->Settle();
            this->ExpectRange(c.low, c.high);
        }
}

TYPED_TEST(ZoomStrip, AnAnimationEndsWithTheEditor) {
    for (bool deleteIt : {true, false}) {
        SCOPED_TRACE(deleteIt ? "deleted" : "detached");
        this->ShowSome();
        this->SetRange(0, 0.2f);
        this->editor_->MouseWheel(this->Strip(200), 1, 0);
        ASSERT_EQ(this->Win().CountAnimations(), 1u);
        ASSERT_TRUE(this->Win().LockWindow());
        if (deleteIt)
            this->Root()->RemoveChild(this->editor_, false);
        else
            this->Root()->DetachChild(this->editor_, false);
        this->Win().UnlockWindow();
        EXPECT_EQ(this->Win().CountAnimations(), 0u);
        this->Advance(UIWindowBase::kAnimationPeriod);
        this->Win().RunAnimations();  // nothing left that could reach the editor
        if (!deleteIt) {
            EXPECT_FALSE(this->editor_->ZoomAnimating());
            delete this->editor_;
        }
    }
}

TYPED_TEST(ZoomStrip, OtherButtonsStepTheAxisKindWithoutNoteKindsForAHarmonicSet) {
    const PPoint strip = this->Strip(200);
    for (int harmonic : {1, 0}) {
        SCOPED_TRACE(harmonic);
        this->Set().harmonicMode = harmonic;
        this->editor_->scaleKind = FS_PARTIAL_FREQUENCY;
        std::vector<int> kinds;
        for (int i = 0; i < 6; ++i) {
            this->Press(strip, 2);
            kinds.push_back(this->editor_->scaleKind);
        }
        EXPECT_EQ(kinds, harmonic ? (std::vector<int>{0, 1, 2, 0, 1, 2})
                                  : (std::vector<int>{0, 1, 2, 3, 4, 0}));
    }
    this->Set().harmonicMode = 1;
    this->editor_->scaleKind = FS_LOG2_A_OCTAVE;
    this->Press(strip, 2);
    EXPECT_EQ(this->editor_->scaleKind, FS_LINEAR) << "no note kinds in harmonic mode";

    this->SetRange(0.2f, 0.4f);
    this->Press(strip, 1, 1, kAlt);
    this->ExpectRange(0, 1);
}

}  // namespace
