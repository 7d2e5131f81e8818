// The numeric value selector: rounding and clamping, its texts and sizing text, and what the
// arrows, the wheel, precise scrolling, drags and typing do to the value and the handlers,
// stepped with the window's fake clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/attributes/DataItem.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/ThreadMessages.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/core/input/UIKeyCodes.h"
#include "ui/core/input/UITextServices.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"
#include "ui/widgets/WidgetWindow.h"

namespace {

using FloatSelector = UIValueSelector<float>;
using IntSelector = UIValueSelector<int32_t>;

class ValueSelector : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // The installed pointer leads to a member of this fixture, so TearDown has to withdraw it
        // before the fixture is destroyed.
        UITextServices::Install(&services_);
    }
    void TearDown() override {
        // Withdrawn before the base class tears down, in the reverse order of SetUp.
        UITextServices::Install(nullptr);
        WidgetTest::TearDown();
    }

    // A shown window with the selector at the frame.
    template <typename S>
    S* Show(S* selector, PRect frame = PRect(20, 20, 120, 40)) {
        // The window is asked for before the selector is placed, as Place needs a root to put it
        // in.
        HeadlessWindow& w = Window(240, 120);
        w.ShowWindow();
        Place(selector, frame);
        return selector;
    }
    // The loops of a held button: every pause advances the clock; the button is let go
    // once the clock has passed the release time, and the pointer follows the moves.
    void HoldUntil(int64_t release, std::vector<std::pair<int64_t, PPoint>> moves = {}) {
        // The release and the moves are all in microseconds from this call. A release of 0 ends a
        // hold at its first pause.
        const int64_t start = Now();
        auto step = [this, start, release, moves](int64_t us) {
            Advance(us);
            // Every move that is due is applied again at each pause, so the last due one in the
            // list decides where the pointer is. The list should therefore be in order of time.
            for (const auto& [at, where] : moves)
                if (Now() - start >= at) window().SetPointer(where);
            if (Now() - start >= release) window().SetButtons(0);
        };
        window().SetSleepFunction([step](bigtime_t us) { step(us); });
        SetWidgetLoopPause([step](UIWindowBase*, int64_t us) { step(us); });
    }
    // HoldUntil has to come first when the press starts a drag or holds an arrow. The clock then
    // moves on by a second, which keeps one press well apart from the next.
    void Press(PPoint p, int buttons = 1, int clicks = 1, int modifiers = 0) {
        PressAndRelease(p, buttons, clicks, modifiers);
        Advance(1000000);
    }
    HeadlessWindow& window() { return static_cast<HeadlessWindow&>(*Root()->Window()); }

    UIMemoryTextServices services_;
};

TEST_F(ValueSelector, FloatValuesRoundToTheStepAndStayInTheRange) {
    struct Case {
        float min, max, step, set, expected;
    };
    // 0.74 is 1.48 steps and goes to 1 step, 0.75 is 1.5 steps and goes to 2, and -0.75 goes to -2
    // steps, so halves move away from zero. A step of 0 rounds to whole numbers, and a range given
    // as 10 to 0 works like 0 to 10.
    const Case cases[] = {
        {-10, 10, 0.5f, 0.74f, 0.5f},
        {-10, 10, 0.5f, 0.75f, 1.0f},
        {-10, 10, 0.5f, -0.75f, -1.0f},
        {-10, 10, 0.5f, -0.1f, 0.0f},
        {-10, 10, 0.5f, 11, 10},
        {-10, 10, 0, 2.4f, 2},
        {10, 0, 1, -5, 0},
        {10, 0, 1, 20, 10},
        {1, 99, 1, 150, 99},
        {1, 99, 1, 0.4f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.min << ".." << c.max << " step " << c.step << " set " << c.set);
        FloatSelector s(0);
        s.SetRange(c.min, c.max, c.step, 1, "%.2f", nullptr);
        s.SetValue(c.set);
        EXPECT_EQ(s.GetValue(), c.expected);
        // -0.0 compares equal to 0, so the check above would pass for it; the sign bit tells them
        // apart, and a label could otherwise read "-0".
        if (c.expected == 0) {
            EXPECT_FALSE(std::signbit(s.GetValue())) << "never -0";
        }
    }
}

TEST_F(ValueSelector, IntValuesRoundHalvesAwayFromZero) {
    struct Case {
        int32_t min, max, step, set, expected;
    };
    // With step 4, 6 is 1.5 steps and goes to 8, while -5 is -1.25 steps and goes to -4. A step of
    // 0 leaves an int as it is. In the last case the nearest multiple of 10 is 2147483650, beyond
    // what an int32_t holds, so the result must be limited to the range before it is stored as
    // one.
    const Case cases[] = {
        {-100, 100, 3, 4, 3},   {-100, 100, 3, 5, 6},
        {-100, 100, 4, 6, 8},   {-100, 100, 4, -6, -8},
        {-100, 100, 4, -5, -4}, {-100, 100, 0, 7, 7},
        {10, 0, 1, -5, 0},      {10, 0, 1, 20, 10},
        {-100, 100, 3, 99, 99}, {0, INT32_MAX, 10, INT32_MAX - 1, INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << " set " << c.set);
        IntSelector s(0);
        s.SetRange(c.min, c.max, c.step, 1, "%d", nullptr);
        s.SetValue(c.set);
        EXPECT_EQ(s.GetValue(), c.expected);
    }
}

TEST_F(ValueSelector, TextsCarryTheFormatTheUnitAndItsPlural) {
    FloatSelector percent(0);
    percent.SetRange(1, 99, 1, 1, "%.1f", "%");
    // Limited to 99 first, so the text shows the value that is kept and not the one that was
    // passed in. The unit follows after a space.
    percent.SetValue(150);
    EXPECT_STREQ(percent.GetLabel(), "99.0 %");
    percent.SetValue(0.4f);
    EXPECT_STREQ(percent.GetLabel(), "1.0 %");

    IntSelector seconds(kSelectorPluralUnit);
    seconds.SetRange(-5, 5, 1, 1, "%d", "second");
    // The s is left out for 1 and for -1, and added for 0.
    const std::pair<int32_t, const char*> plural[] = {
        {1, "1 second"}, {2, "2 seconds"}, {-1, "-1 second"}, {0, "0 seconds"}};
    for (const auto& [value, text] : plural) {
        seconds.SetValue(value);
        EXPECT_STREQ(seconds.GetLabel(), text);
    }
    // Without the plural flag the unit is used as given, even for 2.
    IntSelector singular(0);
    singular.SetRange(0, 5, 1, 1, "%d", "second");
    singular.SetValue(2);
    EXPECT_STREQ(singular.GetLabel(), "2 second");
}

TEST_F(ValueSelector, TheWidestTextSizesTheField) {
    IntSelector negative(0);
    // The minimum has the longer text here, "-100 dB" against "10 dB", so measuring the maximum
    // alone would make the field too narrow.
    negative.SetRange(-100, 10, 1, 1, "%d", "dB");
    EXPECT_EQ(negative.GetWidestValueText(), PString("-100 dB"));
    EXPECT_STREQ(negative.GetLabel(), "-100 dB") << "the range shows its widest text first";
    IntSelector plural(kSelectorPluralUnit);
    // The ends give "0 taps" and "1 tap": the plural ending makes the smaller value's text the
    // wider one.
    plural.SetRange(0, 1, 1, 1, "%d", "tap");
    EXPECT_EQ(plural.GetWidestValueText(), PString("0 taps"));
    FloatSelector equal(0);
    // "0" and "5" are equally long, and the text of the maximum is the one kept.
    equal.SetRange(0, 5, 1, 1, "%.0f", nullptr);
    EXPECT_EQ(equal.GetWidestValueText(), PString("5")) << "a tie keeps the maximum's text";
}

TEST_F(ValueSelector, CustomTextsAreWalkedUntilTheValueStopsGrowing) {
    struct Case {
        const char* what;
        float min, max, increment;
        const char* widest;
    };
    // Custom texts can be widest in the middle of the range, so they are tried from the minimum
    // upwards, one increment at a time. The first case needs the walk to reach 3. The others have
    // increments that do not raise the value, and the walk must end instead of running on for
    // ever. Floats near 3e7 lie 2 apart, so adding 0.5 gives the same number again.
    const Case cases[] = {
        {"the texts of the walk", 0, 4, 1, "three"},
        {"an increment of 0", 0, 4, 0, "zero"},
        {"a negative increment", 0, 4, -1, "zero"},
        {"an increment too small to move a large value", 3e7f, 4e7f, 0.5f, "many"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FloatSelector s(kSelectorCustomText);
        // Set ahead of SetRange, so that texts asked for from then on come from it. The table
        // covers 0 to 4; larger values have to be caught by the first line, as they would index
        // past its end.
        s.formatCallback = [](float v) {
            if (v >= 1000) return PString("many");
            static const char* const names[] = {"zero", "one", "two", "three", "four"};
            return PString(names[static_cast<int>(v)]);
        };
        s.SetRange(c.min, c.max, 0, c.increment, "", nullptr);
        EXPECT_EQ(s.GetWidestValueText(), PString(c.widest));
    }
    IntSelector whole(kSelectorCustomText);
    // The widest text belongs to 2, which a walk with an increment of 0 does not reach, so "x" is
    // the result.
    whole.formatCallback = [](int32_t v) { return PString(v == 2 ? "second" : "x"); };
    whole.SetRange(0, 3, 1, 0, "", nullptr);
    EXPECT_EQ(whole.GetWidestValueText(), PString("x")) << "an int increment of 0 ends too";
}

TEST_F(ValueSelector, ABoundItemHoldsTheValue) {
    DataItem item{0.0f};
    int notices = 0;
    item.Subscribe([&notices](DataItem*) { ++notices; });
    FloatSelector s(0);
    s.SetRange(0, 10, 0.5f, 1, "%.1f", nullptr);
    s.BindValueItem(&item);
    // 3.3 is 6.6 steps of 0.5 and goes to 7 steps, which is 3.5. The rounded value is what reaches
    // the item, with a single notice.
    s.SetValue(3.3f);
    EXPECT_EQ(item.AsFloat(), 3.5f);
    EXPECT_EQ(notices, 1);
    // Changed directly in the item, without a call to the selector, and still GetValue returns it:
    // a bound item is the place where the value is kept.
    item.SetFloat(7);
    EXPECT_EQ(s.GetValue(), 7) << "the item is read";

    int32_t variable = 0;
    // The range is 0 to 50 with a step and an increment of 5. 12 is 2.4 steps, so 10 goes into the
    // variable. A plain variable is an output: unlike a bound item, it is not looked at again when
    // the value is asked for.
    IntSelector* bound = CreateIntValueSelector(&variable, 0, 50, 5, 5, "%d", "ms", "Delay");
    std::unique_ptr<IntSelector> owner(bound);
    bound->SetValue(12);
    EXPECT_EQ(variable, 10);
    variable = 40;
    EXPECT_EQ(bound->GetValue(), 10) << "the variable is written, not read";
    EXPECT_STREQ(bound->HelpText(), "Delay");
}

TEST_F(ValueSelector, ADataItemSelectorTakesItsDescriptionAndRefitsTheItem) {
    // 140 lies outside the range given below, so creating the selector already has to correct the
    // item.
    DataItem item{140.0f};
    int notices = 0;
    item.Subscribe([&notices](DataItem*) { ++notices; });
    const UIValueDescription<float> cycle{1, 100, 0.1f, 1, "%.2f", "harmonic", "Full cycle"};
    std::unique_ptr<FloatSelector> s(
        FloatSelector::UIValueSelectorForDataItem(&item, cycle, kSelectorPluralUnit));
    EXPECT_EQ(s->Minimum(), 1);
    EXPECT_EQ(s->Maximum(), 100);
    EXPECT_FLOAT_EQ(s->Increment(), 1);
    EXPECT_STREQ(s->HelpText(), "Full cycle");
    EXPECT_EQ(item.AsFloat(), 100) << "the item's value out of range is written back fitted";
    EXPECT_STREQ(s->GetLabel(), "100.00 harmonics") << "the plural flag appends an s";
    // Creating the selector notified the item's subscribers once, for the corrected value.
    EXPECT_EQ(notices, 1);

    // 7.04 is 70.4 steps of 0.1 and goes to 70 steps, which is 7.0.
    s->SetValue(7.04f);
    EXPECT_FLOAT_EQ(item.AsFloat(), 7.0f) << "the selector writes into the item";

    // Someone else changes the item: a refresh rounds, clamps, writes back and shows it.
    struct Case {
        float stored;
        float fitted;
        const char* text;
    };
    // 12.34 is rounded to the step, -5 is raised to the minimum and 250 lowered to the maximum.
    // The middle text also shows that the plural ending follows the fitted value: 1.00 takes none.
    const Case cases[] = {{12.34f, 12.3f, "12.30 harmonics"},
                          {-5, 1, "1.00 harmonic"},
                          {250, 100, "100.00 harmonics"}};
    for (const Case& c : cases) {
        item.SetFloat(c.stored);
        s->RefreshFromDataItem();
        EXPECT_FLOAT_EQ(item.AsFloat(), c.fitted) << c.stored;
        EXPECT_STREQ(s->GetLabel(), c.text) << c.stored;
    }

    // Unbound, a refresh keeps what the selector shows.
    FloatSelector plain(0);
    plain.SetRange(0, 10, 1, 1, "%.0f", nullptr);
    plain.SetValue(4);
    // With no item to read from, a refresh must leave the value and its text alone.
    plain.RefreshFromDataItem();
    EXPECT_STREQ(plain.GetLabel(), "4");
    EXPECT_EQ(plain.GetValue(), 4);
}

TEST_F(ValueSelector, HeldArrowRepeatsFasterDownToEvery50Milliseconds) {
    // This flag makes the change handler run at each repeat, so the handler can record when the
    // steps happen.
    auto* s = Show(new IntSelector(kSelectorReportEveryStep));
    s->SetRange(0, 1000, 1, 1, "%d", nullptr);
    s->SetValue(10);
    std::vector<int64_t> ticks;
    const int64_t start = Now();
    s->SetChangeHandler([&](IntSelector*) { ticks.push_back((Now() - start) / 1000); });
    int ends = 0;
    s->endOfChangeHandler = [&](IntSelector*) { ++ends; };
    HoldUntil(2500000);
    const PRect f = s->Frame();
    Press(PPoint(f.right - 3, f.top + 3));  // the upper arrow
    // The first step comes at once. The gaps then start at 200 ms and shrink by 10 ms each time,
    // 200, 190, 180 and so on, until they reach 50 ms, where they stay.
    const std::vector<int64_t> expected = {0,    200,  390,  570,  740,  900,  1050, 1190, 1320,
                                           1440, 1550, 1650, 1740, 1820, 1890, 1950, 2000, 2050,
                                           2100, 2150, 2200, 2250, 2300, 2350, 2400, 2450};
    // The 26 steps and the report at the release make 27 calls; an assertion, because the next
    // line leaves out the last element.
    ASSERT_EQ(ticks.size(), expected.size() + 1) << "the release reports once more";
    EXPECT_EQ(std::vector<int64_t>(ticks.begin(), ticks.end() - 1), expected);
    // One increment for each step: 10 + 26 is 36.
    EXPECT_EQ(s->GetValue(), 10 + static_cast<int32_t>(expected.size()));
    // However many steps are reported, the end handler runs once, at the release.
    EXPECT_EQ(ends, 1);

    // The lower arrow, held at the minimum without per-step reports: nothing changed, so
    // no handler runs at the release.
    auto* quiet = new IntSelector(0);
    // Goes into the same window, below the first selector.
    Place(quiet, PRect(20, 60, 120, 80));
    quiet->SetRange(0, 10, 1, 1, "%d", nullptr);
    quiet->SetValue(0);
    int reports = 0;
    quiet->SetChangeHandler([&](IntSelector*) { ++reports; });
    quiet->endOfChangeHandler = [&](IntSelector*) { ++reports; };
    HoldUntil(600000);
    Press(PPoint(quiet->Frame().right - 3, quiet->Frame().bottom - 3));
    EXPECT_EQ(quiet->GetValue(), 0);
    EXPECT_EQ(reports, 0);
}

TEST_F(ValueSelector, WheelNotches) {
    struct Case {
        const char* what;
        int32_t flags;
        float delta;
        int32_t expected;
    };
    // Both looks step by the sign of the delta. They differ at 0, where the button look stays at 5
    // and the plain look counts it as a step up.
    const Case cases[] = {
        {"button look, up", 0, 1, 6},
        {"button look, down", 0, -1, 4},
        {"button look, delta 0 steps nothing", 0, 0, 5},
        {"plain look, up", kSelectorPlainText, 1, 6},
        {"plain look, delta 0 steps up", kSelectorPlainText, 0, 6},
        {"plain look, down", kSelectorPlainText, -1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* s = Show(new IntSelector(c.flags));
        s->SetRange(0, 10, 1, 1, "%d", nullptr);
        s->SetValue(5);
        int changes = 0, ends = 0;
        s->SetChangeHandler([&](IntSelector*) { ++changes; });
        s->endOfChangeHandler = [&](IntSelector*) { ++ends; };
        // No button is held here; this is needed for its hooks, which move the clock during the
        // notch's pause and so let that pause be measured.
        HoldUntil(0);
        const int64_t before = Now();
        window().MouseWheelAt(30, 25, 0, c.delta);
        EXPECT_EQ(s->GetValue(), c.expected);
        // Both handlers run once for a notch, even in the case where the value stays the same.
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(Now() - before, 50000) << "the notch's pause";
    }
}

TEST_F(ValueSelector, PreciseScrollStepsOnlyAfterMoreThan29Milliseconds) {
    struct Case {
        int64_t gapMs;
        int events;
        float steps;
    };
    // The time counts from the last scroll that was accepted. Every 10 ms, the events at 0, 30 and
    // 60 count, which makes 3 of 7. Every 29 ms, the one at 29 is too early, the one at 58 counts
    // and the one at 87 is again just 29 later, which makes 2. Every 30 ms, all 4 count.
    const Case cases[] = {{10, 7, 3}, {29, 4, 2}, {30, 4, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "every " << c.gapMs << " ms");
        auto* s = Show(new FloatSelector(kSelectorPlainText));
        s->SetRange(0, 100, 1, 1, "%.0f", nullptr);
        s->SetValue(0);
        Advance(1000000);  // well past the last accepted scroll
        for (int i = 0; i < c.events; ++i) {
            window().PreciseScrollAt(30, 25, 0, 0, 1);
            Advance(c.gapMs * 1000);
        }
        EXPECT_EQ(s->GetValue(), c.steps);
    }
}

TEST_F(ValueSelector, PlainTextDragsMoveByDisplayUnits) {
    struct Case {
        const char* what;
        int modifiers;
        float expected;
    };
    // The drag goes 8 pixels up. At 4 pixels a percent this adds 2 percent to 0.5, giving 0.52.
    // With Shift it adds 0.4 percent, and 0.504 is rounded back to 0.5 by the step of 0.01.
    const Case cases[] = {
        {"4 pixels a percent", 0, 0.52f},
        {"with Shift 20 pixels a percent, then rounded", 0x1, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* s = Show(new FloatSelector(kSelectorPlainText));
        // The format shows the value as a percentage, so one display unit is 0.01 of the value;
        // the drag's speed is counted in these units.
        s->SetRange(0, 1, 0.01f, 0.01f, "%.1p", nullptr);
        s->SetValue(0.5f);
        int changes = 0, ends = 0;
        s->SetChangeHandler([&](FloatSelector*) { ++changes; });
        s->endOfChangeHandler = [&](FloatSelector*) { ++ends; };
        // The pointer moves after 20 ms and the button is released after 100 ms, so the loop has
        // time to see the new position before it ends.
        HoldUntil(100000, {{20000, PPoint(30, 22)}});
        Press(PPoint(30, 30), 1, 1, c.modifiers);
        EXPECT_NEAR(s->GetValue(), c.expected, 1e-6);
        // Also holds for the Shift case, where the value ends where it began: a drag reports once
        // it has been made, whatever the rounding leaves of it.
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(window().CursorKind(), 0);
    }
    // The int instance counts whole display units.
    auto* whole = Show(new IntSelector(kSelectorPlainText));
    whole->SetRange(0, 100, 1, 1, "%d", nullptr);
    whole->SetValue(50);
    // 12 pixels down at 4 pixels a unit take 3 from 50.
    HoldUntil(100000, {{20000, PPoint(30, 42)}});
    Press(PPoint(30, 30));
    EXPECT_EQ(whole->GetValue(), 47) << "12 pixels down";
}

TEST_F(ValueSelector, SideDragsCoverTheRange) {
    auto* s = Show(new FloatSelector(0));
    s->SetRange(0, 200, 0, 1, "%.1f", nullptr);
    s->SetValue(100);
    // 20 pixels to the right at 0.5 % of 200, which is 1 a pixel, add 20 to the starting 100.
    HoldUntil(100000, {{20000, PPoint(50, 25)}});
    Press(PPoint(30, 25), 2);
    EXPECT_FLOAT_EQ(s->GetValue(), 120) << "0.5 % of the range a pixel sideways";
    // 10 pixels up at 0.05 % of 200, which is 0.1 a pixel, add 1 to the 120 left by the first
    // drag. Upwards is the fine direction, ten times slower than sideways.
    HoldUntil(100000, {{20000, PPoint(30, 15)}});
    Press(PPoint(30, 25), 4);
    EXPECT_FLOAT_EQ(s->GetValue(), 121) << "0.05 % a pixel upwards";
    // The same sideways drag as the first one, with the flag that turns side drags off.
    auto* fixed = Show(new FloatSelector(kSelectorNoSideDrag));
    fixed->SetRange(0, 200, 0, 1, "%.1f", nullptr);
    fixed->SetValue(100);
    HoldUntil(100000, {{20000, PPoint(50, 25)}});
    Press(PPoint(30, 25), 2);
    EXPECT_EQ(fixed->GetValue(), 100);
}

TEST_F(ValueSelector, DragsAndHeldArrowsPumpTheThreadsMessages) {
    struct Case {
        const char* what;
        uint32_t flags;
        int buttons;
        PPoint press;
    };
    // The last point is 3 pixels in from the right and top edges of the default frame, on the
    // upper arrow; the other two lie well to the left of the arrows.
    const Case cases[] = {
        {"a drag of the plain text", kSelectorPlainText, 1, PPoint(30, 30)},
        {"a side drag", 0, 2, PPoint(30, 25)},
        {"a held arrow", 0, 1, PPoint(117, 23)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* s = Show(new FloatSelector(c.flags));
        s->SetRange(0, 200, 1, 1, "%.1f", nullptr);
        s->SetValue(100);
        ThreadMessages messages(window());
        int32_t ran = 0;
        // Posted before the press, so they are waiting when the hold begins and it is up to its
        // loop to run them.
        for (int i = 0; i < 3; ++i) messages.Post([&ran] { ++ran; });
        // The pointer goes both right and up, so that the plain text drag, which follows the
        // height, and the side drag both change the value.
        HoldUntil(300000, {{20000, PPoint(c.press.x + 10, c.press.y - 5)}});
        Press(c.press, c.buttons);
        // Makes sure that the press really started the drag or the arrow's steps; without that the
        // message counts would prove nothing.
        EXPECT_NE(s->GetValue(), 100) << "the press was " << c.what;
        EXPECT_EQ(ran, 3);
        // The total alone would also be 3 if the messages had waited for the release, so those run
        // during the hold are counted separately.
        EXPECT_EQ(messages.RanDuringDrag(), 3) << "all ran while the button was held";
    }
}

TEST_F(ValueSelector, TypedValues) {
    struct Case {
        const char* what;
        int32_t flags;
        std::function<void(HeadlessWindow&)> type;
        float expected;
        int reports;
    };
    // One counter serves both handlers, so 2 means that the change and the end were each reported
    // once, and 0 that neither was. 7.26 is rounded to the step of 0.1, and 99 is limited to the
    // maximum of 10. An empty text and Escape both leave the 2 in place.
    const Case cases[] = {
        {"a number", 0,
         [](HeadlessWindow& w) {
             w.TypeText("7.26");
             w.PressKey(UI_KEY_RETURN);
         },
         7.3f, 2},
        {"beyond the range", 0,
         [](HeadlessWindow& w) {
             w.TypeText("99");
             w.PressKey(UI_KEY_RETURN);
         },
         10, 2},
        {"an empty text", 0,
         [](HeadlessWindow& w) {
             // One Backspace is enough to empty the field although "2.0" is in it, since the whole
             // text is selected when typing starts. The other cases rely on this too: their first
             // character replaces the old text.
             w.PressKey(UI_KEY_BACKSPACE);
             w.PressKey(UI_KEY_RETURN);
         },
         2, 0},
        {"cancelled", 0,
         [](HeadlessWindow& w) {
             w.TypeText("5");
             w.PressKey(UI_KEY_ESCAPE);
         },
         2, 0},
        {"through the parse callback", kSelectorCustomText,
         [](HeadlessWindow& w) {
             w.TypeText("half");
             w.PressKey(UI_KEY_RETURN);
         },
         0.5f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* s = Show(new FloatSelector(c.flags));
        s->SetRange(0, 10, 0.1f, 1, "%.1f", nullptr);
        if ((c.flags & kSelectorCustomText) != 0) {
            // Returns 9 for anything but "half", so a text that arrived changed would give a wrong
            // value instead of passing unnoticed.
            s->parseCallback = [](const PString& t) { return t == PString("half") ? 0.5f : 9; };
            // An empty text from the callback also means that the edit field starts empty, which
            // is checked below.
            s->formatCallback = [](float) { return PString(); };
        }
        s->SetValue(2);
        int reports = 0;
        s->SetChangeHandler([&](FloatSelector*) { ++reports; });
        s->endOfChangeHandler = [&](FloatSelector*) { ++reports; };
        Press(PPoint(25, 30));
        // The keys typed next need an open edit field, so the test ends here without one.
        ASSERT_TRUE(window().IsTextEditing());
        PString shown;
        window().CurrentEditText(shown);
        EXPECT_EQ(shown, PString((c.flags & kSelectorCustomText) != 0 ? "" : "2.0"));
        c.type(window());
        EXPECT_FALSE(window().IsTextEditing());
        EXPECT_NEAR(s->GetValue(), c.expected, 1e-5);
        EXPECT_EQ(reports, c.reports);
    }
}

TEST_F(ValueSelector, AClickBesideTheArrowsTypesOnlyWhenAsked) {
    auto* s = Show(new IntSelector(kSelectorDoubleClickTypes));
    s->SetRange(0, 10, 1, 1, "%d", nullptr);
    Press(PPoint(25, 30));
    EXPECT_FALSE(window().IsTextEditing());
    // Same point, now with a click count of 2: with this flag the second click is what opens the
    // edit field.
    Press(PPoint(25, 30), 1, 2);
    EXPECT_TRUE(window().IsTextEditing()) << "a double click types";
}

TEST_F(ValueSelector, PlainLookOffersItsMenu) {
    auto* s = Show(new IntSelector(kSelectorPlainText));
    s->SetRange(0, 100, 1, 1, "%d", nullptr);
    UIMenuItem* chosen = nullptr;
    // Runs when the right click asks for the menu. Each item carries its value as data, and the
    // chosen item's data becomes the selector's value.
    s->menuBuilder = [&](UIPopUp* menu) {
        for (int32_t v : {10, 20, 30}) {
            UIMenuItem* item =
                UIMenuItem::UIMenuItemWithData(PString::Format("%d", v).String(), DataItem(v));
            menu->AddItem(item);
            if (v == 20) chosen = item;
        }
        // The choice is scripted from inside the builder because the item it points to does not
        // exist before the menu is built.
        window().ScriptMenuChoice(chosen);
    };
    int changes = 0;
    s->SetChangeHandler([&](IntSelector*) { ++changes; });
    Press(PPoint(30, 30), 2);
    EXPECT_EQ(s->GetValue(), 20);
    EXPECT_EQ(changes, 1);
}

TEST_F(ValueSelector, PlainLookLightsUpUnderThePointer) {
    // The theme is set up before the selector is made and measured.
    UseTheme();
    auto* s = Show(new FloatSelector(kSelectorPlainText | kSelectorSystemFont));
    s->SetRange(0, 100, 1, 1, "%.0f", "Hz");
    s->SetValue(42);
    s->ComputeOwnSize();
    EXPECT_GT(s->PrefW(), 0);
    // Entering and leaving are sent straight to the selector, so neither the window nor its
    // pointer position takes part in the hover state.
    s->MouseMoved(PPoint(30, 25), UI_TRANSIT_ENTERED, nullptr);
    EXPECT_TRUE(s->IsTextHovered());
    s->MouseMoved(PPoint(30, 25), UI_TRANSIT_EXITED, nullptr);
    EXPECT_FALSE(s->IsTextHovered());
}

}  // namespace

namespace {

// Both looks, enabled and disabled, with the upper arrow lit on one: something is drawn in
// each frame, the disabled plain text is fainter than the enabled one.
TEST_F(ValueSelector, BothLooksDraw) {
    UseTheme();
    HeadlessWindow& w = Window(260, 120);
    struct Shown {
        int32_t flags;
        bool enabled;
        PRect frame;
    };
    // The frames are apart from each other, so whatever is found in one of them was drawn by its
    // own selector. The order matters: the last comparison takes indexes 2 and 3 as the enabled
    // and the disabled plain text.
    const Shown shown[] = {
        {0, true, PRect(10, 10, 120, 32)},
        {0, false, PRect(130, 10, 240, 32)},
        {kSelectorPlainText, true, PRect(10, 50, 120, 72)},
        {kSelectorPlainText, false, PRect(130, 50, 240, 72)},
    };
    std::vector<FloatSelector*> selectors;
    for (const Shown& s : shown) {
        auto* selector = Place(new FloatSelector(s.flags), s.frame);
        selector->SetRange(0, 100, 0.1f, 1, "%.1f", "Hz");
        selector->SetValue(42.5f);
        selector->SetEnabled(s.enabled);
        selectors.push_back(selector);
    }
    // The background is opaque black, so a pixel with any colour at all in a frame was drawn by
    // the selector.
    Redraw(0xff000000);
    SavePicture(*w.Bitmap(), "value-selectors");
    // Finds the largest sum of red, green and blue in the frame, from 0 for black to 765 for
    // white. Alpha is left out, as it would make the black background count too.
    auto brightest = [&](PRect r) {
        int best = 0;
        for (float y = r.top; y < r.bottom; ++y)
            for (float x = r.left; x < r.right; ++x) {
                const uint32_t p = Pixel(x, y);
                best = std::max<int>(
                    best, static_cast<int>(((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff)));
            }
        return best;
    };
    for (const Shown& s : shown) EXPECT_GT(brightest(s.frame), 0);
    // Compares the peak brightness, which on black stands for how strongly the text is drawn.
    EXPECT_GT(brightest(shown[2].frame), brightest(shown[3].frame));
}

}  // namespace
