// The frequency ruler as an element: kind switching by right click with its help texts,
// wheel zoom and scroll and page clicks animated on the window's fake clock, dragged
// zoom-bar ends and body, the harmonic-count dialog, the resize cursor, the help text,
// and what it draws.
#include "editor/curves/scale/FrequencyScale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "editor/curves/scale/ScaleTicks.h"
#include "tests/support/ui/Canvas.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/core/input/UICursorKinds.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/widgets/UIString.h"

namespace {

// An editor that only remembers what its ruler told it.
class RecordingTarget : public FrequencyScaleTarget {
public:
    // Both single-end setters leave the other end alone, so a test can tell whether the ruler
    // reported one end or the whole range. The call names in `calls` also keep the order in which
    // reports came in.
    void SetVisibleLow(float v) override {
        low = v;
        calls.push_back("low");
    }
    void SetVisibleHigh(float v) override {
        high = v;
        calls.push_back("high");
    }
    // A report of both ends counts as one entry, "range", and keeps the `immediate` flag of the
    // latest call only.
    void SetVisibleRange(float l, float h, bool immediate) override {
        low = l;
        high = h;
        lastImmediate = immediate;
        calls.push_back("range");
    }
    void SetScaleKind(FrequencyScaleKind k) override {
        kind = k;
        calls.push_back("kind");
    }
    void SetValueRange(float min, float max) override {
        valueMin = min;
        valueMax = max;
        calls.push_back("values");
    }
    // Hands out whatever the test stored in `maximum`. The harmonic-count test puts 48 there and
    // expects to find it in the dialog.
    float GetValueMaximum() override { return maximum; }

    // The value bounds start at -1, which no test expects, so a reported minimum of 0 proves that
    // SetValueRange was really called.
    float low = 0, high = 1, valueMin = -1, valueMax = -1, maximum = 32;
    FrequencyScaleKind kind = FS_LINEAR;
    bool lastImmediate = false;
    std::vector<std::string> calls;
};

constexpr int kAlt = 4, kCtrl = 2;
// 600 pixels wide from x = 0, so a position on the bar is the pixel divided by 600. The tests
// point at y = 25, which lies inside this frame.
const PRect kFrame(0, 20, 600, 36);

// Holds one ruler in a headless window together with the target it reports to. A test calls Make
// first, since the other helpers use `scale_` and its window, then sets a range, acts with Press,
// Drag or the wheel, and compares the ruler's own state with what the target recorded.
class FrequencyScaleTest : public WidgetTest {
protected:
    FrequencyScale* Make(FrequencyScaleKind kind, bool zoomable = true, float maximum = 24000) {
        UseTheme();
        HeadlessWindow& w = Window(640, 80);
        // The window writes its help messages into `status_`, which is where the right-click test
        // reads the name of the new kind.
        w.SetHelpMode(1, 0, &status_);
        // The element tree takes the ruler over, so a test must not delete it unless it has
        // detached it first.
        scale_ = Place(new FrequencyScale(maximum, kind, &target_), kFrame);
        scale_->zoomable = zoomable;
        return scale_;
    }
    HeadlessWindow& Win() { return static_cast<HeadlessWindow&>(*Root()->Window()); }
    // The pointer and buttons are set on the window as well as passed to MouseDown, because a drag
    // is followed by asking the window while MouseDown is still running. The buttons are let go
    // only after MouseDown returns.
    void Press(PPoint where, int buttons = 1, int clicks = 1, int modifiers = 0) {
        Win().SetPointer(where);
        Win().SetButtons(buttons);
        scale_->MouseDown(where, buttons, clicks, modifiers);
        Win().SetButtons(0);
    }
    // A held button that moves the pointer through the points, one per pause, then lets go.
    void Drag(PPoint from, std::deque<PPoint> to) {
        // MouseDown keeps control for the whole drag and sleeps between looks at the pointer, so
        // the movement has to come from inside the sleep call. The lambda owns a copy of the
        // points and is mutable so that it can use them up one by one.
        Win().SetSleepFunction([this, to](bigtime_t us) mutable {
            Advance(us);
            // The button goes up one pause after the last point, so the ruler still sees that
            // point with the button held. With two points the first two pauses move the pointer
            // and the third releases it.
            if (to.empty()) {
                Win().SetButtons(0);
                return;
            }
            Win().SetPointer(to.front());
            to.pop_front();
        });
        // Returns only when the sleep function above has released the button, so the caller can
        // check the result at once.
        Press(from);
    }
    // Steps the animation until it ends; the number of steps.
    int Settle() {
        int steps = 0;
        // The limit of 1000 steps turns an animation that never ends into a failed expectation
        // instead of a hanging test.
        while (scale_->Animating() && steps < 1000) {
            // The fake clock has to move by a full period before the animations run, as no real
            // time passes here.
            Advance(UIWindowBase::kAnimationPeriod);
            Win().RunAnimations();
            ++steps;
        }
        return steps;
    }
    // Forgets the calls made so far, so that a following check of `calls` sees only those caused
    // by the action under test.
    void SetRange(float low, float high) {
        scale_->SetVisibleRange(low, high, false);
        target_.calls.clear();
    }

    RecordingTarget target_;
    FrequencyScale* scale_ = nullptr;
    UIString status_{"", nullptr, 0xffffffff, true};
};

// Five right clicks go once round the ring of kinds, from linear back to linear. Each must change
// the ruler, the target and the help text together, and must give up the visible part, which
// belonged to the old kind's axis.
TEST_F(FrequencyScaleTest, RightClicksCycleTheKindAndResetTheRange) {
    Make(FS_LINEAR, false);
    const struct {
        FrequencyScaleKind kind;
        const char* text;
    } cycle[] = {{FS_LOG10, "Scale set to log10"},
                 {FS_LOG2_HZ, "Scale set to log2 (Hz)"},
                 {FS_LOG2_A_OCTAVE, "Scale set to log2 (A+octave)"},
                 {FS_LOG2_C_OCTAVE, "Scale set to log2 (C+octave)"},
                 {FS_LINEAR, "Scale set to linear"}};
    for (const auto& step : cycle) {
        SCOPED_TRACE(step.text);
        // A partial range is set again in each round. Without it the reset to 0..1 could not be
        // seen after the first click.
        SetRange(0.2f, 0.4f);
        Press(PPoint(300, 25), 2);
        EXPECT_EQ(scale_->kind, step.kind);
        EXPECT_EQ(target_.kind, step.kind);
        EXPECT_STREQ(status_.Text(), step.text);
        EXPECT_EQ(scale_->low, 0);
        EXPECT_EQ(scale_->high, 1);
        // The order counts: the target hears of the new kind before the new ends, and the ends
        // arrive as two single calls, not as one range.
        EXPECT_EQ(target_.calls, (std::vector<std::string>{"kind", "low", "high"}));
        EXPECT_EQ(target_.low, 0);
        EXPECT_EQ(target_.high, 1);
    }
    // These kinds are not part of the ring, so a right click on any of them leads to linear, where
    // the ring can be entered again.
    for (FrequencyScaleKind other : {FS_OCTAVE_FRACTIONS, FS_OCTAVE_SEMITONES, FS_TIME_MSEC}) {
        SCOPED_TRACE(other);
        scale_->kind = other;
        Press(PPoint(300, 25), 2);
        EXPECT_EQ(scale_->kind, FS_LINEAR);
    }
    scale_->allowKindSwitch = false;
    Press(PPoint(300, 25), 2);
    EXPECT_EQ(scale_->kind, FS_LINEAR) << "switching off: a right click is an ordinary click";
}

TEST_F(FrequencyScaleTest, WheelZoomsAndScrollsWithAnAnimationThatLandsExactly) {
    Make(FS_LINEAR);
    const float w = 0.2f;
    // With Ctrl a step down widens the visible part by 1.5 and a step up halves it around its own
    // middle: 0..0.2 becomes 0.05..0.15. Without Ctrl it moves by half its width, 0.2..0.4 to
    // 0.3..0.5. At an end the width is kept: 0.05..0.25 would go to -0.05..0.15 and stops at
    // 0..0.2. Only a width above 1, such as 1.5 x 0.8, is cut to the whole axis.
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
        {"scroll right by half a width", 0.2f, 0.4f, 1, 0, 0.3f, 0.5f},
        {"scroll left by half a width", 0.2f, 0.4f, -1, 0, 0.1f, 0.3f},
        {"scroll stops at the left end", 0.05f, 0.25f, -1, 0, 0, 0.2f},
        {"scroll stops at the right end", 0.75f, 0.95f, 1, 0, 0.8f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetRange(c.low, c.high);
        scale_->MouseWheel(PPoint(300, 25), c.delta, c.modifiers);
        EXPECT_TRUE(scale_->Animating());
        // The targets are fixed as soon as the wheel turns, before the first animation step, so
        // they can be checked while the ruler itself has yet to move.
        EXPECT_NEAR(scale_->TargetLow(), c.targetLow, 1e-6);
        EXPECT_NEAR(scale_->TargetHigh(), c.targetHigh, 1e-6);
        EXPECT_EQ(Win().CountAnimations(), 1u);
        const int steps = Settle();
        EXPECT_GT(steps, 1) << "it moves in steps";
        EXPECT_LT(steps, 100);
        EXPECT_FALSE(scale_->Animating());
        // Compared without tolerance on purpose: the last step has to take over the target value
        // itself, because a step that only came nearer would leave a small remainder.
        EXPECT_EQ(scale_->low, scale_->TargetLow()) << "lands exactly";
        EXPECT_EQ(scale_->high, scale_->TargetHigh());
        EXPECT_EQ(Win().CountAnimations(), 0u) << "and stops";
        EXPECT_EQ(target_.low, scale_->low);
        EXPECT_EQ(target_.high, scale_->high);
        // Animation steps report with `immediate` set, unlike a drag of the visible part, which
        // reports without it.
        EXPECT_TRUE(target_.lastImmediate);
    }
}

TEST_F(FrequencyScaleTest, AWheelDuringAnAnimationGoesOnFromItsTargets) {
    // The wheel works here although the ruler is of a log kind and `zoomable` is off. That flag
    // governs clicks on the bar, not the wheel.
    Make(FS_LOG10, false);
    SetRange(0, 0.2f);
    scale_->MouseWheel(PPoint(300, 25), -1, kCtrl);
    // Just one step, so that the second wheel turn arrives while the ruler is still on its way
    // from 0.2 to 0.3. Starting from the current position instead of the target would give a high
    // end below 0.45.
    Advance(UIWindowBase::kAnimationPeriod);
    Win().RunAnimations();
    scale_->MouseWheel(PPoint(300, 25), -1, kCtrl);
    EXPECT_NEAR(scale_->TargetHigh(), 0.45f, 1e-6) << "1.5 x 0.3, from the first target";
    EXPECT_EQ(Win().CountAnimations(), 1u) << "one animation heads for the new target";
    Settle();
    EXPECT_EQ(scale_->low, 0);
    EXPECT_EQ(scale_->high, scale_->TargetHigh());
}

// The window holds a registered animation that reaches back to the ruler. Both ways of leaving the
// window must take it out, or the next animation run would step an element that is deleted or no
// longer belongs there.
TEST_F(FrequencyScaleTest, AnAnimationEndsWithTheScale) {
    for (bool deleteIt : {true, false}) {
        SCOPED_TRACE(deleteIt ? "deleted" : "detached");
        Make(FS_LINEAR);
        SetRange(0, 0.2f);
        scale_->MouseWheel(PPoint(300, 25), 1, 0);
        ASSERT_EQ(Win().CountAnimations(), 1u);
        ASSERT_TRUE(Win().LockWindow());
        // After RemoveChild the ruler is gone and this round must not touch `scale_` again.
        // DetachChild gives it back to the test, which deletes it at the end of the round.
        if (deleteIt)
            Root()->RemoveChild(scale_, false);
        else
            Root()->DetachChild(scale_, false);
        Win().UnlockWindow();
        EXPECT_EQ(Win().CountAnimations(), 0u);
        Advance(UIWindowBase::kAnimationPeriod);
        Win().RunAnimations();  // nothing left that could reach the scale
        if (!deleteIt) {
            EXPECT_FALSE(scale_->Animating());
            delete scale_;
        }
    }
}

TEST_F(FrequencyScaleTest, ClicksBesideTheVisiblePartPageByItsWidth) {
    Make(FS_PARTIAL_FREQUENCY, true, 64);
    // The new part begins where the old one ended: 0.4..0.6 turns into 0.6..0.8. Where that would
    // pass an end it is pushed back with its width kept, so 0.7..0.9 gives 0.8..1 and not 0.9..1.
    const struct {
        float low, high, x, expectedLow, expectedHigh;
    } cases[] = {
        {0.4f, 0.6f, 500, 0.6f, 0.8f},  // right of the high end
        {0.7f, 0.9f, 580, 0.8f, 1},     // up to the right end, width kept
        {0.1f, 0.3f, 20, 0, 0.2f},      // left, clamped at 0
        {0.4f, 0.6f, 100, 0.2f, 0.4f},  // left
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << ".." << c.high << " click " << c.x);
        SetRange(c.low, c.high);
        Press(PPoint(c.x, 25));
        // Paging is animated like the wheel, so the range reaches its final place only after the
        // steps have run.
        Settle();
        EXPECT_NEAR(scale_->low, c.expectedLow, 1e-6);
        EXPECT_NEAR(scale_->high, c.expectedHigh, 1e-6);
    }
    // Not zoomable: a click changes nothing.
    scale_->zoomable = false;
    SetRange(0.4f, 0.6f);
    Press(PPoint(500, 25));
    EXPECT_FALSE(scale_->Animating());
    EXPECT_EQ(scale_->low, 0.4f);
}

TEST_F(FrequencyScaleTest, DraggedEndsStopShortOfEachOther) {
    Make(FS_LINEAR);
    // The ends of [0.2, 0.5] lie at pixels 119 and 299.
    SetRange(0.2f, 0.5f);
    // The press is one pixel from the low end and takes hold of it. The last point lies far to the
    // right of the high end, yet the low end stops 0.001 before it, at 0.499, so the visible part
    // never becomes empty or turned round.
    Drag(PPoint(120, 25), {PPoint(200, 25), PPoint(590, 25)});
    EXPECT_EQ(scale_->low, 0.5f - 0.001f);
    EXPECT_EQ(scale_->high, 0.5f);
    EXPECT_EQ(target_.low, scale_->low);

    SetRange(0.2f, 0.5f);
    // The same limit from the other side: the pointer even leaves the frame at x = -50, and the
    // high end stops at 0.201, just above the low end.
    Drag(PPoint(297, 25), {PPoint(400, 25), PPoint(-50, 25)});
    EXPECT_EQ(scale_->high, 0.2f + 0.001f);
    EXPECT_EQ(target_.high, scale_->high);

    SetRange(0.2f, 0.5f);
    // 300 pixels of 600 add 0.5 to the high end, which brings it exactly to 1.
    Drag(PPoint(300, 25), {PPoint(600, 25)});
    EXPECT_FLOAT_EQ(scale_->high, 1) << "the high end goes up to the right end";
}

TEST_F(FrequencyScaleTest, DraggingTheVisiblePartKeepsItsWidth) {
    Make(FS_LINEAR);
    SetRange(0.2f, 0.5f);
    // A press between the two ends takes hold of the whole visible part: 60 pixels are 0.1 of the
    // axis, so 0.2..0.5 moves to 0.3..0.6. The tolerance for the low end is two pixels.
    Drag(PPoint(200, 25), {PPoint(260, 25)});
    EXPECT_NEAR(scale_->high - scale_->low, 0.3f, 1e-6);
    EXPECT_NEAR(scale_->low, 0.3f, 2.0f / 600) << "moved by 60 of 600 pixels";
    // Both ends move together and are reported in one call, so the target never sees a range with
    // only one end moved.
    EXPECT_EQ(target_.calls.back(), "range");
    EXPECT_FALSE(target_.lastImmediate);

    // One step moves the low end at most to just below the high end, so a jump goes at
    // most a width at a time; at the right end the width stays.
    SetRange(0.2f, 0.5f);
    Drag(PPoint(200, 25), {PPoint(2000, 25)});
    EXPECT_NEAR(scale_->low, 0.499f, 1e-6);
    EXPECT_NEAR(scale_->high, 0.799f, 1e-6);
    SetRange(0.2f, 0.5f);
    // Several moves in one drag get past the limit of a single step, because each goes on from the
    // range the last one left. The part ends up at 0.7..1, its width of 0.3 intact.
    Drag(PPoint(200, 25), {PPoint(400, 25), PPoint(600, 25), PPoint(2000, 25)});
    EXPECT_NEAR(scale_->low, 0.7f, 1e-6);
    EXPECT_EQ(scale_->high, 1);
}

TEST_F(FrequencyScaleTest, AltClickAndDoubleClicksReset) {
    Make(FS_LINEAR);
    // In 0.2..0.5 the ends lie near pixels 119 and 299. A double click on an end sends only that
    // end to its limit, while one between them resets both. The Alt-click at 500 is beside the
    // visible part, where a plain click would page.
    const struct {
        const char* what;
        float x;
        int clicks, modifiers;
        float low, high;
    } cases[] = {
        {"Alt-click", 500, 1, kAlt, 0, 1},
        {"double click inside", 200, 2, 0, 0, 1},
        {"double click on the low end", 120, 2, 0, 0, 0.5f},
        {"double click on the high end", 298, 2, 0, 0.2f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetRange(0.2f, 0.5f);
        Press(PPoint(c.x, 25), 1, c.clicks, c.modifiers);
        EXPECT_EQ(scale_->low, c.low);
        EXPECT_EQ(scale_->high, c.high);
        EXPECT_EQ(target_.low, c.low);
        EXPECT_EQ(target_.high, c.high);
        // Resets take effect at once, which is why no Settle is needed before the checks above.
        EXPECT_FALSE(scale_->Animating());
    }
}

TEST_F(FrequencyScaleTest, HarmonicCountSetsTheMaximum) {
    Make(FS_PARTIAL_FREQUENCY);
    int32_t stored = -1;
    // Each applied count is also written through this pointer, so the variable has to live for as
    // long as counts are applied.
    scale_->harmonicCountOut = &stored;
    // Zero and negative counts fall back to 10, while 1 is accepted as it is. The axis therefore
    // never gets an empty or negative maximum from here.
    const std::pair<int32_t, float> counts[] = {{0, 10}, {-3, 10}, {1, 1}, {64, 64}};
    for (const auto& [count, expected] : counts) {
        SCOPED_TRACE(count);
        SetRange(0.2f, 0.5f);
        scale_->ApplyHarmonicCount(count);
        EXPECT_EQ(scale_->maximum, expected);
        EXPECT_EQ(stored, static_cast<int32_t>(expected));
        EXPECT_EQ(target_.valueMin, 0);
        EXPECT_EQ(target_.valueMax, expected);
        EXPECT_EQ(scale_->low, 0);
        EXPECT_EQ(scale_->high, 1);
    }

    // A right click opens the dialog with the editor's maximum.
    scale_->allowKindSwitch = false;
    // With kind switching off, the right button is free to open the dialog, and the kind must stay
    // as it was, which is checked below.
    scale_->allowMaxEdit = true;
    // Differs from the ruler's own maximum, still 64 from the last count, so finding 48 in the
    // dialog shows that the value was asked from the target.
    target_.maximum = 48;
    ASSERT_TRUE(Win().LockWindow());
    Press(PPoint(300, 25), 2);
    Win().UnlockWindow();
    ASSERT_EQ(Win().CountLayers(), 1);
    UIElement* panel = Win().GetLayer(Win().TopLayerID(), nullptr, nullptr, nullptr);
    ASSERT_NE(panel, nullptr);
    // The selector is looked up by its type anywhere in the panel, so the test does not depend on
    // the dialog's layout. FindElement returns a plain element, hence the second cast.
    auto* selector = dynamic_cast<UIValueSelector<int32_t>*>(panel->FindElement(
        [](UIElement* e) { return dynamic_cast<UIValueSelector<int32_t>*>(e) != nullptr; }));
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->GetValue(), 48);
    EXPECT_EQ(selector->Minimum(), 10);
    EXPECT_EQ(selector->Maximum(), 1000);
    EXPECT_EQ(scale_->kind, FS_PARTIAL_FREQUENCY);

    scale_->allowMaxEdit = false;
    scale_->allowDurationEdit = true;
    // The duration is given in milliseconds and kept in seconds, so 1500 becomes a maximum of 1.5.
    scale_->ApplyDuration(1500);
    EXPECT_FLOAT_EQ(scale_->maximum, 1.5f);
    EXPECT_FLOAT_EQ(target_.valueMax, 1.5f);
}

TEST_F(FrequencyScaleTest, TheCursorShowsResizeOverTheEnds) {
    Make(FS_LINEAR);
    SetRange(0.2f, 0.5f);
    // The low end at pixel 119 can be grabbed from up to 5 pixels to its right: 124 shows the
    // resize cursor, 125 no longer does. Leaving the ruler restores the arrow even though x is
    // still 303, over the high end.
    const struct {
        float x;
        UITransitMode transit;
        int32_t cursor;
    } moves[] = {
        {200, UI_TRANSIT_ENTERED, UI_CURSOR_ARROW},
        {124, UI_TRANSIT_INSIDE, UI_CURSOR_RESIZE_HORIZONTAL},
        {125, UI_TRANSIT_INSIDE, UI_CURSOR_ARROW},
        {303, UI_TRANSIT_INSIDE, UI_CURSOR_RESIZE_HORIZONTAL},
        {303, UI_TRANSIT_EXITED, UI_CURSOR_ARROW},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.x);
        scale_->MouseMoved(PPoint(m.x, 25), m.transit, nullptr);
        EXPECT_EQ(scale_->CursorState(), m.cursor);
        EXPECT_EQ(Win().CursorKind(), m.cursor);
    }
}

TEST_F(FrequencyScaleTest, HelpTextNamesTheKindAndWhatTheMouseDoes) {
    Make(FS_LOG2_A_OCTAVE, true);
    scale_->UpdateHelpText(PPoint(0, 0));
    std::string help = scale_->HelpText();
    EXPECT_NE(help.find("(log2(A+octave) scale)"), std::string::npos);
    EXPECT_NE(help.find("Right-click to switch scale"), std::string::npos);
    EXPECT_EQ(help.find("Reset Zoom"), std::string::npos) << "log kinds do not zoom";

    // The kind is assigned directly, which does not rebuild the text, so UpdateHelpText has to run
    // before the help is read again.
    scale_->kind = FS_PARTIAL_FREQUENCY;
    scale_->allowMaxEdit = true;
    scale_->UpdateHelpText(PPoint(0, 0));
    help = scale_->HelpText();
    // Position 0 means that the heading must open the text, not merely occur in it.
    EXPECT_EQ(help.find("[b][*1.2]Partial Frequency[/*][/b][d1]"), 0u);
    EXPECT_NE(help.find("maximum partial frequency"), std::string::npos);
    EXPECT_NE(help.find("[b]Reset Zoom[/b]: [t1]Alt+click or double-click"), std::string::npos);
}

TEST_F(FrequencyScaleTest, DrawsTheZoomBarUnderItsTicks) {
    Make(FS_LINEAR);
    // Taller than it would be laid out, so that the bar's lower rows lie below the labels.
    const PRect frame(0, 20, 600, 60);
    scale_->SetFrame(frame);
    SetRange(0.25f, 0.5f);
    Redraw();
    SavePicture(*Win().Bitmap(), "frequency-scale-zoomed");
    const uint32_t background = 0xFF202020, selected = 0xFF3C6FCC;
    const float bottom = frame.bottom;
    // The frame's bottom is exclusive, so `bottom - 1` is its lowest row.
    EXPECT_EQ(Pixel(50, bottom - 1), background) << "left of the visible part";
    EXPECT_EQ(Pixel(200, bottom - 1), selected);
    EXPECT_EQ(Pixel(500, bottom - 1), background);
    // The visible part spans pixels 149 .. 298, its lower corners notched.
    EXPECT_EQ(Pixel(149, bottom - 1), background);
    EXPECT_EQ(Pixel(150, bottom - 1), background);
    EXPECT_EQ(Pixel(151, bottom - 1), selected);
    EXPECT_EQ(Pixel(149, bottom - 3), selected);
    EXPECT_EQ(Pixel(298, bottom - 1), background);
    EXPECT_EQ(Pixel(299, bottom - 3), background);
    EXPECT_EQ(Pixel(0, kFrame.top), 0xFFFFFFFF) << "the major tick at 0 Hz";

    scale_->kind = FS_LOG10;  // not zoomable: no bar
    Redraw();
    SavePicture(*Win().Bitmap(), "frequency-scale-log10");
    // This pixel was part of the bar a moment ago and the range is still 0.25..0.5, so only the
    // change of kind can have removed it.
    EXPECT_EQ(Pixel(200, bottom - 1), background);
}

TEST_F(FrequencyScaleTest, NoLabelIsCutAtTheRightEnd) {
    UseTheme();
    PTextLayout label("", nullptr, 0);
    // Unlike the black the canvas is filled with, so a column that was never painted fails as
    // surely as one that holds a piece of a label.
    const uint32_t ground = 0xff202020;
    const struct {
        FrequencyScaleKind kind;
        float maximum;
        float low, high;
    } axes[] = {
        {FS_LINEAR, 22050, 0, 1},        {FS_LOG10, 22050, 0, 1},
        {FS_LOG2_HZ, 22050, 0, 1},       {FS_LOG2_A_OCTAVE, 22050, 0, 1},
        {FS_LOG2_C_OCTAVE, 22050, 0, 1}, {FS_LOG2_C_OCTAVE, 22050, 0.3f, 0.99f},
        {FS_TIME_MSEC, 2, 0, 1},
    };
    for (const auto& a : axes) {
        SCOPED_TRACE(testing::Message() << a.kind << " " << a.low << ".." << a.high);
        Canvas canvas(600, 16, 0xff000000);
        FrequencyScale::DrawTicksAndLabels(&canvas.buffer, PRect(0, 0, 560, 16), a.kind, a.maximum,
                                           ground, 0xffffffff, a.low, a.high, &label);
        // Below the ticks the last columns of these rulers show only the ground: the labels
        // the font would put there do not fit whole.
        for (int y = 5; y < 16; ++y)
            for (int x = 556; x < 560; ++x) ASSERT_EQ(canvas.At(x, y), ground) << x << "," << y;
    }
}

// The reference label width is shared between draws and sets the spacing of linear rulers. If a
// one-octave axis changed it, a linear ruler drawn afterwards would place its labels differently,
// so the last draw is compared with the first one byte by byte.
TEST_F(FrequencyScaleTest, OneOctaveAxesLeaveTheReferenceWidthAlone) {
    UseTheme();
    PTextLayout label("", nullptr, 0);
    // The canvas is 20 rows high but the frame only 16, which leaves rows that drawing must not
    // touch.
    const auto draw = [&label](FrequencyScaleKind kind) {
        auto canvas = std::make_unique<Canvas>(600, 20, 0xff000000);
        FrequencyScale::DrawTicksAndLabels(&canvas->buffer, PRect(0, 0, 600, 16), kind, 24000, 0,
                                           0xffffffff, 0, 1, &label);
        return canvas;
    };
    const auto before = draw(FS_LINEAR);
    const double width = ScaleReferenceLabelWidth();
    EXPECT_GT(width, 0);
    draw(FS_OCTAVE_FRACTIONS);
    draw(FS_OCTAVE_SEMITONES);
    EXPECT_EQ(ScaleReferenceLabelWidth(), width);
    EXPECT_EQ(draw(FS_LINEAR)->memory, before->memory);
    EXPECT_EQ(before->At(0, 17), 0xff000000u) << "nothing below the frame";
}

}  // namespace

// The octave in semitones names all twelve notes wherever its plan gives each its room, at
// every width and with the larger fonts of wider displays: none of the twelve is dropped
// for crowding (the digits' gap dropped D and B, or E and A, from a plan of twelve); where
// twelve do not fit it names the seven naturals, or C, E and G# in a narrow one, never a
// scattering of them.
TEST_F(FrequencyScaleTest, TheOctaveInSemitonesNamesAllTwelveNotesWhereTheyFit) {
    UseTheme();
    const std::vector<std::string> twelve = {"C",  "C#", "D",  "D#", "E",  "F",
                                             "F#", "G",  "G#", "A",  "A#", "B"};
    const std::vector<std::string> naturals = {"C", "D", "E", "F", "G", "A", "B"};
    const std::vector<std::string> thirds = {"C", "E", "G#"};
    int32_t twelves = 0;
    for (const int32_t offset : {0, 2, 4}) {
        // The font scale belongs to the one shared engine, so it outlives this loop and has to be
        // put back after it for the tests that follow.
        PFontEngine::Instance()->SetScale(1, offset);
        PTextLayout label("", nullptr, 0);
        float name = 0;
        for (const std::string& n : twelve) {
            label.SetText(n.c_str());
            name = std::max(name, static_cast<float>(label.Width()));
        }
        // 601 widths for each of three font sizes. Whole numbers of this size are exact in a
        // float, so the loop does reach 720.
        for (float width = 120; width <= 720; width += 1) {
            SCOPED_TRACE(testing::Message() << "font +" << offset << ", " << width << " px");
            const std::vector<ScaleTick> ticks = FrequencyScale::ShownTicks(
                PRect(0, 0, width, 16), FS_OCTAVE_SEMITONES, 2, 0, 1, &label);
            ASSERT_EQ(ticks.size(), 12u) << "a tick for every semitone";
            std::vector<std::string> shown;
            for (const ScaleTick& tick : ticks)
                if (tick.label[0] != 0) shown.emplace_back(tick.label);
            // Room for every name and a gap: the widest name's width and a quarter of it.
            if (width / 12 >= name * 1.25f + 1) {
                // With a widest name of 16 pixels, for example, each note needs 16 x 1.25 + 1 = 21
                // pixels, so all twelve are required from a width of 252.
                EXPECT_EQ(shown, twelve);
                ++twelves;
            } else {
                // Below that room the plan may still name all twelve, but otherwise it has to be
                // one of the two regular selections.
                EXPECT_TRUE(shown == twelve || shown == naturals || shown == thirds)
                    << testing::PrintToString(shown);
            }
        }
    }
    PFontEngine::Instance()->SetScale(1, 0);
    // Makes sure that the strict branch was really taken often. Without this count the test could
    // pass on the looser one alone.
    EXPECT_GT(twelves, 1000) << "most widths name all twelve";
}
