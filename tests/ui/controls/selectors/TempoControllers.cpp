// The tempo controllers: the tap rule, the compact field's drag, wheel and typed tempos, and
// the selector row's reports, stepped with the window's fake clock.
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "base/attributes/Context.h"
#include "base/chunks/FourCC.h"
#include "base/messaging/PMessage.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/ThreadMessages.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/selectors/UITempoController.h"
#include "ui/controls/selectors/UITempoController2.h"
#include "ui/controls/selectors/UITempoTaps.h"
#include "ui/core/input/UIKeyCodes.h"
#include "ui/core/input/UITextServices.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"

namespace {

// Sends taps, drags, wheel turns and typed text to the compact tempo field and to the selector
// row, then checks tempo, text and change reports. ShowField and Press serve the compact field,
// whose events are handled on the test's own thread. TempoRow builds on this fixture with a second
// window that runs its own looper, because the row also reports by message; its callback and the
// test share a list under a lock. Time is the fixture's fake clock, so intervals between taps are
// exact. The last test draws the controls and compares colours.
class TempoControllers : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        UITextServices::Install(&services_);
    }
    void TearDown() override {
        // The services object is a member of this fixture, so its pointer is withdrawn before the
        // fixture is destroyed.
        UITextServices::Install(nullptr);
        WidgetTest::TearDown();
    }
    HeadlessWindow& window() { return static_cast<HeadlessWindow&>(*Root()->Window()); }
    UITempoController2* ShowField() {
        HeadlessWindow& w = Window(240, 120);
        w.ShowWindow();
        // A held button is let go at the first pause of a loop.
        w.SetSleepFunction([this, &w](bigtime_t us) {
            Advance(us);
            // The buttons are cleared in Press only after the press event returns, so a drag loop
            // within that event relies on this to finish.
            w.SetButtons(0);
        });
        return Place(new UITempoController2(), PRect(20, 20, 120, 40));
    }
    void Press(PPoint p, int buttons, int clicks = 1, int modifiers = 0) {
        // Pointer and buttons are set before the event is sent, because a drag started by the
        // press polls them while the event is still being handled.
        window().SetPointer(p);
        window().SetButtons(buttons);
        const auto x = static_cast<int32_t>(p.x), y = static_cast<int32_t>(p.y);
        window().HandleMouseButton({x, y, clicks, buttons, modifiers});
        window().SetButtons(0);
        window().HandleMouseButton({x, y, -1, buttons, 0});
    }

    UIMemoryTextServices services_;
};

// Milliseconds since the previous tap, and the tempo text after the tap.
struct TapStep {
    int64_t after;
    const char* shown;
};

TEST_F(TempoControllers, TapsGiveTheTempoOfTheLastFourIntervals) {
    struct Case {
        const char* what;
        std::vector<TapStep> taps;
        int changes;  // taps that set a tempo
    };
    // The tempo is 60000 divided by the mean of the last four intervals, so it takes five taps. In
    // the second case the sixth tap leaves 250, 250, 250 and 400 ms, a mean of 287.5, which gives
    // 208.70. In the third the long pause is not counted as an interval, and 240 stays until the
    // new run has four of its own.
    const Case cases[] = {
        {"500 ms apart: 120 at the fifth tap",
         {{0, "100.00 BPM"},
          {500, "100.00 BPM"},
          {500, "100.00 BPM"},
          {500, "100.00 BPM"},
          {500, "120.00 BPM"}},
         1},
        {"250 ms apart, then a sixth after 400 ms",
         {{0, "100.00 BPM"},
          {250, "100.00 BPM"},
          {250, "100.00 BPM"},
          {250, "100.00 BPM"},
          {250, "240.00 BPM"},
          {400, "208.70 BPM"}},
         2},
        {"a pause of 3.5 s starts a new run",
         {{0, "100.00 BPM"},
          {250, "100.00 BPM"},
          {250, "100.00 BPM"},
          {250, "100.00 BPM"},
          {250, "240.00 BPM"},
          {3500, "240.00 BPM"},
          {500, "240.00 BPM"},
          {500, "240.00 BPM"},
          {500, "240.00 BPM"},
          {500, "120.00 BPM"}},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UITempoController2* field = ShowField();
        // The starting tempo is set before the handler is attached, so changes counts taps alone.
        field->SetTempo(100);
        int changes = 0;
        field->changeHandler = [&](UITempoController2*) { ++changes; };
        for (const TapStep& tap : c.taps) {
            // The table is in milliseconds, the clock in microseconds.
            Advance(tap.after * 1000);
            Press(PPoint(30, 30), 2);  // a right click taps
            EXPECT_EQ(std::string(field->GetTempoText().String()), tap.shown);
        }
        EXPECT_EQ(changes, c.changes);
    }
}

TEST_F(TempoControllers, TapsAtOneInstantGiveNoTempo) {
    UITempoTaps taps;
    double tempo = -1;
    // Eight taps are more than the five a tempo needs, so only the zero intervals hold it back.
    // Tap then returns false and leaves the output at -1; a mean of 0 would have no tempo.
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(taps.Tap(5000000, &tempo));
    EXPECT_EQ(tempo, -1);
}

TEST_F(TempoControllers, TypedTempos) {
    struct Case {
        const char* typed;
        const char* shown;
    };
    // Typed tempos are held within 10 to 360, a unit after the number is ignored, and text without
    // a number ends at the minimum.
    const Case cases[] = {
        {"400", "360.00 BPM"},
        {"5", "10.00 BPM"},
        {"95 BPM", "95.00 BPM"},
        {"fast", "10.00 BPM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        UITempoController2* field = ShowField();
        int changes = 0;
        // The handler is in place before SetTempo, so the single report expected below covers that
        // call and the edit together.
        field->changeHandler = [&](UITempoController2*) { ++changes; };
        field->SetTempo(120);
        Press(PPoint(30, 30), 1);  // the first click of the double click starts a drag
        Press(PPoint(30, 30), 1, 2);
        // Without an open edit the text read and typed below would mean nothing, so the test stops
        // here.
        ASSERT_TRUE(window().IsTextEditing());
        PString start;
        window().CurrentEditText(start);
        EXPECT_EQ(start, PString("120.00")) << "the unit is left out";
        window().TypeText(c.typed);
        window().PressKey(UI_KEY_RETURN);
        EXPECT_EQ(std::string(field->GetTempoText().String()), c.shown);
        EXPECT_EQ(changes, 1);
    }
}

TEST_F(TempoControllers, TheWheelStepsWholeBeats) {
    // The fraction is dropped before the step: 120.6 becomes 120, then 121 or 119, not 121.6 or
    // 122. A delta of 0 steps up.
    const std::pair<float, float> notches[] = {{1, 121}, {-1, 119}, {0, 121}};
    for (const auto& [delta, expected] : notches) {
        UITempoController2* field = ShowField();
        field->SetTempo(120.6f);
        int changes = 0;
        field->changeHandler = [&](UITempoController2*) { ++changes; };
        window().MouseWheelAt(30, 30, 0, delta);
        EXPECT_EQ(field->GetTempo(), expected);
        EXPECT_EQ(changes, 1);
    }
}

TEST_F(TempoControllers, DragsMoveFourPixelsABeatOrFinelyWithShift) {
    struct Case {
        int modifiers;
        float moveY;
        float expected;
    };
    // Without Shift 4 pixels make a beat and the result is rounded down to a whole one: 1 pixel
    // down gives 119.75, so 119. With Shift 20 pixels make a beat and the fraction is kept: 8
    // pixels up give 120.4.
    const Case cases[] = {{0, -8, 122}, {0x1, -8, 120.4f}, {0, 12, 117}, {0, 1, 119}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.moveY << " px, modifiers " << c.modifiers);
        UITempoController2* field = ShowField();
        field->SetTempo(120);
        // Takes the place of ShowField's sleep function, which would let go at once: here the
        // first pause moves the pointer and the second releases the button.
        window().SetSleepFunction([&, moved = false](bigtime_t us) mutable {
            Advance(us);
            if (!moved)
                window().SetPointer(PPoint(30, 30 + c.moveY));
            else
                window().SetButtons(0);
            moved = true;
        });
        Press(PPoint(30, 30), 1, 1, c.modifiers);
        // 120.4 has no exact binary form, so the comparison allows for rounding.
        EXPECT_FLOAT_EQ(field->GetTempo(), c.expected);
        EXPECT_EQ(window().CursorKind(), 0);
    }
}

TEST_F(TempoControllers, ADragPumpsTheThreadsMessages) {
    UITempoController2* field = ShowField();
    field->SetTempo(120);
    ThreadMessages messages(window());
    int32_t ran = 0;
    messages.Post([&ran] { ++ran; });
    messages.Post([&ran] { ++ran; });
    int32_t polls = 0;
    // The pointer moves at the first pause and the button is released only at the third, which
    // leaves the loop turns in between for the posted messages. Moving from y 30 to 22 is 8 pixels
    // up, hence 122.
    window().SetSleepFunction([&](bigtime_t us) {
        Advance(us);
        if (++polls == 1) window().SetPointer(PPoint(30, 22));
        if (polls == 3) window().SetButtons(0);
    });
    Press(PPoint(30, 30), 1);
    EXPECT_FLOAT_EQ(field->GetTempo(), 122);
    EXPECT_EQ(ran, 2);
    // The count in ran would also include messages handled after the release; this one tells the
    // two apart.
    EXPECT_EQ(messages.RanDuringDrag(), 2) << "both ran while the button was held";
}

TEST_F(TempoControllers, TheFieldSizesForThreeDigitsAndIgnoresInputWhenDisabled) {
    UITempoController2* field = ShowField();
    field->ComputeOwnSize();
    EXPECT_GT(field->PrefW(), 0);
    field->SetTempo(500);
    EXPECT_EQ(field->GetTempo(), 360);
    field->SetTempo(1);
    EXPECT_EQ(field->GetTempo(), 10);
    field->SetEnabled(false);
    field->MouseWheel(PPoint(30, 30), 1, 0);
    EXPECT_EQ(field->GetTempo(), 10);
    // The help text holds the tempo and its source as they were at the last update, so it is
    // refreshed before each check.
    field->UpdateHelpText(PPoint());
    EXPECT_NE(std::string(field->HelpText()).find("is 10.00 BPM."), std::string::npos);
    field->SetUsingHostTempo(true);
    field->UpdateHelpText(PPoint());
    EXPECT_NE(std::string(field->HelpText()).find("(using host tempo)"), std::string::npos);
}

// The row reports to its change handler and through its message's callback, which its
// window's looper runs: the window runs here (and is deleted by its Quit).
class TempoRow : public TempoControllers {
protected:
    void SetUp() override {
        TempoControllers::SetUp();
        running = new HeadlessWindow(320, 60);
        running->SetAnimationThreadEnabled(false);
        // The row's taps are timed by this clock, so Advance sets the intervals here as well.
        running->SetClock([this] { return Now(); });
        running->SetRoot(UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0));
        running->ShowWindow();
        // Once this returns, the window has a looper of its own, and the test locks the window
        // before it changes the element tree.
        running->Run();
    }
    void TearDown() override {
        // Quit also deletes the window, so there is no delete here, and the pointer must not be
        // used afterwards.
        running->Quit();
        TempoControllers::TearDown();
    }
    // Runs on the window's looper while the test runs on its own thread, hence the lock. It is
    // static because the row takes a plain function and a pointer, which carries the fixture. The
    // message is copied into the list, so the entry does not depend on the original.
    static bool Received(void* self, PMessage* message) {
        auto* row = static_cast<TempoRow*>(self);
        std::lock_guard<std::mutex> hold(row->lock_);
        row->messages_.push_back(*message);
        return true;
    }
    std::vector<PMessage> Messages() {
        std::promise<void> reached;
        // The lambda is queued behind the reports already posted, so once it has run they have
        // been received. Waiting for it also keeps the captured local alive until it is used.
        running->PostLambda([&] { reached.set_value(); });
        reached.get_future().wait();
        std::lock_guard<std::mutex> hold(lock_);
        // Returns a copy made under the lock, which the test can read while the looper goes on.
        return messages_;
    }
    void Click(PPoint p) {
        const auto x = static_cast<int32_t>(p.x), y = static_cast<int32_t>(p.y);
        running->HandleMouseButton({x, y, 1, 1, 0});
        running->HandleMouseButton({x, y, -1, 1, 0});
    }

    HeadlessWindow* running = nullptr;
    std::mutex lock_;
    std::vector<PMessage> messages_;
};

TEST_F(TempoRow, TapsAndSelectorChangesAreReported) {
    auto* row = new UITempoController(PRect(), "row", "Tempo", 60, FourCC("tmpo"), &Received, this);
    int changes = 0;
    row->changeHandler = [&](UITempoController*) { ++changes; };
    // The window is already running, so the row is added and laid out under its lock. The frames
    // read further down depend on this layout.
    ASSERT_TRUE(running->LockWindow());
    running->Root()->AddChild(row);
    running->Root()->SetFrame(PRect(0, 0, 320, 60));
    running->Root()->Relayout(320, 60);
    running->UnlockWindow();
    ASSERT_NE(row->TapButton(), nullptr);
    EXPECT_STREQ(row->TapButton()->GetLabel(), "Tap Tempo");
    const PRect tap = row->TapButton()->Frame();
    // Five clicks 500 ms apart make four intervals, so only the last sets a tempo: 60000 / 500 =
    // 120.
    for (int i = 0; i < 5; ++i) {
        Advance(500000);
        Click(PPoint(tap.left + 4, tap.top + 4));
    }
    EXPECT_FLOAT_EQ(row->GetTempo(), 120);
    // A row built from a label alone starts at 120 too, so this count is the firmer proof that the
    // taps set the tempo.
    EXPECT_EQ(changes, 1);
    running->SetSleepFunction([this](bigtime_t us) { Advance(us); });
    // From here pauses in the window and in widget loops move the fake clock on.
    SetWidgetLoopPause([this](UIWindowBase*, int64_t us) { Advance(us); });
    const PRect field = row->Selector()->Frame();
    running->MouseWheelAt(static_cast<int>(field.left + 4), static_cast<int>(field.top + 4), 0, 1);
    EXPECT_FLOAT_EQ(row->GetTempo(), 121);
    EXPECT_EQ(changes, 2);
    const std::vector<PMessage> got = Messages();
    // One message per change; the checks below index both entries.
    ASSERT_EQ(got.size(), 2u);
    for (const PMessage& m : got) {
        EXPECT_EQ(m.what, FourCC("tmpo"));
        void* controller = nullptr;
        // The Find calls return 0 when the field is present and another value when it is not.
        EXPECT_EQ(m.FindPointer("tempocontroller", &controller), 0);
        EXPECT_EQ(controller, row);
    }
    float tempo = 0;
    // A receiver of a tap report can get the tempo from the controller pointer, which both
    // messages carry.
    EXPECT_NE(got[0].FindFloat("tempo", &tempo), 0) << "a tap sends no tempo";
    EXPECT_EQ(got[1].FindFloat("tempo", &tempo), 0);
    EXPECT_FLOAT_EQ(tempo, 121);
    ASSERT_TRUE(running->LockWindow());
    // Disabling the row has to reach its three parts.
    row->SetEnabled(false);
    running->UnlockWindow();
    EXPECT_FALSE(row->Selector()->IsEnabled());
    EXPECT_FALSE(row->TapButton()->IsEnabled());
    EXPECT_FALSE(row->Label()->IsEnabled());
}

TEST_F(TempoRow, Construction) {
    UITempoController plain("Tempo", kTempoShortTapLabel);
    EXPECT_EQ(plain.Selector()->Minimum(), 10);
    // The upper limit depends on the constructor: 600 for this short form, 1200 for the two below.
    EXPECT_EQ(plain.Selector()->Maximum(), 600);
    EXPECT_STREQ(plain.TapButton()->GetLabel(), "Tap");
    EXPECT_EQ(plain.Spacing(), 0);
    EXPECT_EQ(plain.Label()->MinW(), 80);
    EXPECT_FLOAT_EQ(plain.GetTempo(), 120);
    // Without a label text or a tap button the row has no such parts, and the accessors return
    // null.
    UITempoController bare(nullptr, nullptr, kTempoNoTapButton, FourCC("tmpo"), nullptr);
    EXPECT_EQ(bare.TapButton(), nullptr);
    EXPECT_EQ(bare.Label(), nullptr);
    EXPECT_EQ(bare.Selector()->Maximum(), 1200);
    UITempoController wide(PRect(), nullptr, "Tempo", 100, 0, nullptr, nullptr);
    // The label's minimum is the width asked for less the spacing: 100 - 4 = 96.
    EXPECT_EQ(wide.Label()->MinW(), 96);
    EXPECT_EQ(wide.Spacing(), 4);
    wide.SetTempo(2000);
    EXPECT_FLOAT_EQ(wide.GetTempo(), 1200);
}

}  // namespace

namespace {

// The field (plain, hovered, disabled) and a row, drawn: the hovered text takes the
// selection colour, the disabled one is fainter.
TEST_F(TempoControllers, Drawn) {
    UseTheme();
    HeadlessWindow& w = Window(360, 120);
    UITempoController2* fields[3];
    for (int i = 0; i < 3; ++i) {
        // The fields are 100 wide and 110 apart, so the second spans x 120 to 220 and the hover
        // point at 130 falls near the start of its text.
        fields[i] =
            Place(new UITempoController2(), PRect(10 + 110.0f * i, 10, 110 + 110.0f * i, 30));
        fields[i]->SetTempo(128.5f);
    }
    fields[1]->MouseMoved(PPoint(130, 15), UI_TRANSIT_ENTERED, nullptr);
    fields[2]->SetEnabled(false);
    auto* row = Place(new UITempoController("Tempo", 0), PRect(10, 50, 350, 80));
    row->Relayout(340, 30);
    Redraw(0xff000000);
    SavePicture(*w.Bitmap(), "tempo-controllers");
    // Returns the brightest pixel in a rectangle, by the sum of red, green and blue. On the black
    // background that is the full text colour and not a blended edge of a letter.
    auto colourIn = [&](PRect r) {
        uint32_t found = 0;
        // Starting below 0 lets even a black pixel (sum 0) count, so an area with nothing drawn
        // returns the background colour. The last check relies on this.
        int best = -1;
        for (float y = r.top; y < r.bottom; ++y)
            for (float x = r.left; x < r.right; ++x) {
                const uint32_t p = Pixel(x, y);
                const int sum =
                    static_cast<int>(((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff));
                if (sum > best) best = sum, found = p;
            }
        return found;
    };
    EXPECT_NE(colourIn(fields[0]->Frame()), colourIn(fields[1]->Frame()));
    EXPECT_NE(colourIn(fields[0]->Frame()), colourIn(fields[2]->Frame()));
    EXPECT_NE(colourIn(row->Frame()), 0xff000000u);
}

}  // namespace
