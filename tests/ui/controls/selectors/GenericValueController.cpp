// The plain-text integer field: its text with the plural rule, the range in either order,
// the wheel, vertical drags (finely with Shift) and typed numbers, stepped with the
// window's fake clock and a scripted pointer.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/selectors/UIGenericValueController.h"
#include "ui/core/input/UIKeyCodes.h"
#include "ui/core/input/UITextServices.h"

namespace {

// Exercises an integer field through window events and direct calls, comparing its value, its text
// and the number of change reports with tables of cases. ShowField puts a new field in a headless
// window, Set gives it a starting value without a report, and Press or the wheel then acts on it.
// Handlers that count are attached after Set, so the counts cover only what the test does next.
// The text services are installed for the length of each test, and fields that need no input are
// built without a window.
class GenericValueController : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        UITextServices::Install(&services_);
    }
    void TearDown() override {
        // The installed pointer refers to a member of this fixture, so it is withdrawn before the
        // fixture goes away.
        UITextServices::Install(nullptr);
        WidgetTest::TearDown();
    }
    HeadlessWindow& window() { return static_cast<HeadlessWindow&>(*Root()->Window()); }
    UIGenericValueController* ShowField(int32_t min, int32_t max, int32_t step, const char* format,
                                        int32_t flags = 0) {
        HeadlessWindow& w = Window(240, 120);
        w.ShowWindow();
        // A held button is let go at the first pause of a loop.
        w.SetSleepFunction([this, &w](bigtime_t us) {
            Advance(us);
            // Press clears the buttons only after the press event has returned; a drag loop inside
            // that event would otherwise see the button held without end.
            w.SetButtons(0);
        });
        return Place(new UIGenericValueController(min, max, step, format, flags),
                     PRect(20, 20, 140, 40));
    }
    void Press(PPoint p, int buttons, int clicks = 1, int modifiers = 0) {
        window().SetPointer(p);
        window().SetButtons(buttons);
        const auto x = static_cast<int32_t>(p.x), y = static_cast<int32_t>(p.y);
        // The third value is the click count, 2 for a double click; -1 marks the release, which
        // carries no modifiers.
        window().HandleMouseButton({x, y, clicks, buttons, modifiers});
        window().SetButtons(0);
        window().HandleMouseButton({x, y, -1, buttons, 0});
    }
    // Without a handler; SetValue runs it.
    void Set(UIGenericValueController* field, int32_t value) {
        auto handler = std::move(field->changeHandler);
        // A move does not promise to leave the source empty, so the handler is cleared explicitly
        // before SetValue could run it.
        field->changeHandler = nullptr;
        field->SetValue(value);
        field->changeHandler = std::move(handler);
    }

    UIMemoryTextServices services_;
};

TEST_F(GenericValueController, TextsWithAndWithoutThePlural) {
    struct Case {
        const char* format;
        int32_t flags;
        int32_t value;
        const char* shown;
    };
    // With flag 0x1 an s follows for values other than 1 and -1, so 0 reads "0 bars"; without the
    // flag 4 stays "4 bar".
    const Case cases[] = {
        {"%d bar", 0x1, 1, "1 bar"},
        {"%d bar", 0x1, 4, "4 bars"},
        {"%d bar", 0x1, -1, "-1 bar"},
        {"%d bar", 0x1, 0, "0 bars"},
        {"%d bar", 0, 4, "4 bar"},
        {"%+d step", 0x1, 3, "+3 steps"},
        // The plural needs an integer conversion to count with.
        {"%.0f bar", 0x1, 4, "4 bar"},
        // A conversion that takes no number prints as written.
        {"%d% sat", 0, 50, "50% sat"},
        {"%s %d", 0, 7, "%s 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // The range is wide enough that no value in the table is clamped before it is shown.
        UIGenericValueController field(-100, 100, 1, c.format, c.flags);
        field.SetValue(c.value);
        EXPECT_EQ(std::string(field.Text().String()), c.shown);
    }
}

TEST_F(GenericValueController, SetValueHoldsTheRangeInEitherOrderAndReports) {
    struct Case {
        int32_t min, max, value, expected;
    };
    const Case cases[] = {
        {1, 16, 20, 16},
        {1, 16, -3, 1},
        {1, 16, 7, 7},
        // Reversed bounds: the maximum is the lower end.
        {16, 1, 0, 1},
        {16, 1, 30, 16},
        {16, 1, 9, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " set " << c.value);
        UIGenericValueController field(c.min, c.max, 1, "%d", 0);
        int changes = 0;
        field.changeHandler = [&](UIGenericValueController* f) {
            EXPECT_EQ(f, &field);
            ++changes;
        };
        field.SetValue(c.value);
        EXPECT_EQ(field.GetValue(), c.expected);
        // A value that had to be clamped, such as 20 to 16, is still reported once.
        EXPECT_EQ(changes, 1);
    }
}

TEST_F(GenericValueController, TheWheelStepsWithinTheRange) {
    struct Case {
        int32_t from;
        float delta;
        int32_t expected;
    };
    // The step is 2 and only the sign of the delta counts: -2 takes 5 to 3, not to 1, and a delta
    // of 0 steps up, 5 to 7. From 15 a step up would reach 17 and is held at 16.
    const Case cases[] = {{15, 1, 16}, {1, -1, 1}, {5, 0, 7}, {5, -2, 3}, {16, 1, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " by " << c.delta);
        UIGenericValueController* field = ShowField(1, 16, 2, "%d");
        Set(field, c.from);
        int changes = 0;
        field->changeHandler = [&](UIGenericValueController*) { ++changes; };
        window().MouseWheelAt(22, 25, 0, c.delta);
        EXPECT_EQ(field->GetValue(), c.expected);
        // The wheel reports even when the value stays put, as from 16 upwards; a drag without a
        // change does not.
        EXPECT_EQ(changes, 1);
    }
}

TEST_F(GenericValueController, OnlyTheTextTakesInput) {
    UIGenericValueController* field = ShowField(0, 100, 1, "%d");
    Set(field, 5);
    const PRect text = field->TextArea();
    EXPECT_EQ(text.left, 20);
    EXPECT_LT(text.right, 60) << "the text, not the whole frame";
    // The text ends before x = 60, so 20 pixels further is off the text yet still inside the
    // frame, which runs to 140.
    window().MouseWheelAt(static_cast<int32_t>(text.right) + 20, 25, 0, 1);
    EXPECT_EQ(field->GetValue(), 5);
    Press(PPoint(text.right + 20, 25), 1, 2);
    EXPECT_FALSE(window().IsTextEditing());

    // Entering is not enough for the hover: the point must also lie on the text.
    field->MouseMoved(PPoint(text.right + 20, 25), UI_TRANSIT_ENTERED, nullptr);
    EXPECT_FALSE(field->IsHovered());
    field->MouseMoved(PPoint(22, 25), UI_TRANSIT_ENTERED, nullptr);
    EXPECT_TRUE(field->IsHovered());
    field->MouseMoved(PPoint(22, 25), UI_TRANSIT_EXITED, nullptr);
    EXPECT_FALSE(field->IsHovered());
}

TEST_F(GenericValueController, DragsMoveFourPixelsAStepOrTwentyWithShift) {
    struct Case {
        int32_t from;
        int modifiers;
        float moveY;
        int32_t expected;
        int changes;  // two per step that changes the value
    };
    // Up raises the value, by one per 4 pixels or per 20 with Shift (0x1). The field's step of 2
    // plays no part here: -10 pixels from 4 give 6.5, so 6, where steps of 2 would give 9.
    const Case cases[] = {
        {4, 0, -10, 6, 2},    // 4 + 2.5 rounded down
        {4, 0x1, -10, 4, 0},  // 4 + 0.5 rounded down: no change, no report
        {4, 0x1, -40, 6, 2},  // 4 + 2
        {4, 0, 10, 1, 2},     // 4 - 2.5 rounded down, then held at the minimum
        {15, 0, -40, 16, 2},  // held at the maximum
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.moveY << " px from " << c.from << ", modifiers " << c.modifiers);
        UIGenericValueController* field = ShowField(1, 16, 2, "%d");
        Set(field, c.from);
        int changes = 0;
        field->changeHandler = [&](UIGenericValueController*) { ++changes; };
        // Replaces the sleep function from ShowField, which would release the button before the
        // pointer had moved. The first pause moves the pointer and the second lets go, so each
        // drag sees exactly one move.
        window().SetSleepFunction([&, moved = false](bigtime_t us) mutable {
            Advance(us);
            if (!moved)
                window().SetPointer(PPoint(22, 30 + c.moveY));
            else
                window().SetButtons(0);
            moved = true;
        });
        Press(PPoint(22, 30), 1, 1, c.modifiers);
        EXPECT_EQ(field->GetValue(), c.expected);
        EXPECT_EQ(changes, c.changes);
        EXPECT_EQ(window().CursorKind(), 0) << "the arrow is back after the drag";
    }
}

TEST_F(GenericValueController, TypedNumbers) {
    struct Case {
        const char* format;
        int32_t from;
        const char* start;  // what the edit starts with
        const char* typed;
        int32_t expected;
    };
    // The edit starts with the number without its unit, "4" for "4 bars", and text after a typed
    // number is ignored. In the percent case 5 is edited as 500, and 250 / 100 = 2.5 is cut to 2.
    const Case cases[] = {
        {"%d bar", 4, "4", "7 bars", 7}, {"%d bar", 4, "4", "3.9", 3},
        {"%d bar", 4, "4", "-3.9", 1},    // truncated toward zero, then held at the minimum
        {"%d bar", 4, "4", "many", 1},    // no number reads as 0
        {"%d", 12, "12s", "99", 16},      // the plural sticks to a bare number
        {"%.0p %%", 5, "500", "250", 2},  // percent forms read hundredths
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        UIGenericValueController* field = ShowField(1, 16, 1, c.format, 0x1);
        Set(field, c.from);
        int changes = 0;
        field->changeHandler = [&](UIGenericValueController*) { ++changes; };
        Press(PPoint(22, 30), 1);  // the first click of the double click starts a drag
        Press(PPoint(22, 30), 1, 2);
        ASSERT_TRUE(window().IsTextEditing());
        PString start;
        window().CurrentEditText(start);
        EXPECT_EQ(std::string(start.String()), c.start);
        // The typed text replaces the start text: appended to "4", "7 bars" would read as 47 and
        // end at 16.
        window().TypeText(c.typed);
        window().PressKey(UI_KEY_RETURN);
        EXPECT_FALSE(window().IsTextEditing());
        EXPECT_EQ(field->GetValue(), c.expected);
        EXPECT_EQ(changes, 2) << "once from SetValue, once for the edit";
    }
}

TEST_F(GenericValueController, AnEmptyOrCancelledEditChangesNothing) {
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "emptied");
        UIGenericValueController* field = ShowField(1, 16, 1, "%d bar", 0x1);
        Set(field, 4);
        int changes = 0;
        field->changeHandler = [&](UIGenericValueController*) { ++changes; };
        Press(PPoint(22, 30), 1);  // the first click of the double click starts a drag
        Press(PPoint(22, 30), 1, 2);
        ASSERT_TRUE(window().IsTextEditing());
        if (cancel) {
            // 9 is within the range, so it would show up as the value if Escape let the edit
            // through.
            window().TypeText("9");
            window().PressKey(UI_KEY_ESCAPE);
        } else {
            window().PressKey(UI_KEY_BACKSPACE);
            window().PressKey(UI_KEY_RETURN);
        }
        // An empty edit keeps the old value, unlike one without a number, which reads as 0 and
        // ends at the minimum.
        EXPECT_EQ(field->GetValue(), 4);
        EXPECT_EQ(changes, 0);
    }
}

TEST_F(GenericValueController, SizeFitsBothEndsOfTheRange) {
    UIGenericValueController* wide = ShowField(1, 1000, 1, "%d bar", 0x1);
    // The shown text is the short "1 bar", so a larger width can only come from measuring the far
    // end of the range.
    Set(wide, 1);
    wide->ComputeOwnSize();
    const float width = wide->PrefW();
    UIGenericValueController narrow(1, 9, 1, "%d bar", 0x1);
    narrow.ComputeOwnSize();
    EXPECT_GT(width, narrow.PrefW()) << "\"1000 bars\" is wider than \"9 bars\"";
    EXPECT_EQ(std::string(wide->Text().String()), "1 bar") << "the shown text is kept";
    EXPECT_GT(wide->PrefH(), 0);
}

}  // namespace
