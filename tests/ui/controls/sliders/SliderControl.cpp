// The slider: presses with their presets, drags with a scripted pointer (fine with the right
// button), the two-sided and range modes, the wheel, typed values, what each report carries
// and in which order, the value text's name and format, and a handler that deletes it.
#include <gtest/gtest.h>

#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "base/attributes/Context.h"
#include "base/chunks/FourCC.h"
#include "base/messaging/PMessage.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "ui/controls/sliders/UISliderControl.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/widgets/WidgetWindow.h"

namespace {

constexpr uint32_t kWhat = FourCC("sldr");

// Keeps a copy of each message it receives, in order of arrival. Messages come in on the window's
// looper thread while the test reads on its own, so both methods take the lock and Received()
// hands out a copy instead of a reference.
class Recorder : public Context {
public:
    Recorder() : Context(nullptr, "recorder", false) {}
    bool MessageReceived(PMessage* message) override {
        std::lock_guard<std::mutex> hold(lock);
        received.push_back(*message);
        return true;
    }
    std::vector<PMessage> Received() {
        std::lock_guard<std::mutex> hold(lock);
        return received;
    }
    std::mutex lock;
    std::vector<PMessage> received;
};

// A running window (its looper delivers the slider's messages to the recorder) with a
// scripted pointer: each pause of a drag loop takes the next pointer state, and when the
// script runs out the buttons are released.
class SliderControl : public ::testing::Test {
protected:
    // The faces are loaded and "system" is mapped to one of them before a test builds a window,
    // because the sliders lay out text in that font.
    void SetUp() override {
        PFontEngine::AcquireInstance();
        PFontEngine::Instance()->LoadBuiltInFaces();
        PFontEngine::Instance()->SetFontForFunction("system", "Roboto");
    }
    // The order matters: the pause hook goes first, because it captures the fixture and reaches
    // into the window. The window then goes before the font engine whose fonts its elements use.
    void TearDown() override {
        SetWidgetLoopPause(nullptr);
        CloseWindow();
        PFontEngine::ReleaseInstance();
    }
    // May be called with no window open. Quit() deletes the window, so the pointer is cleared at
    // once and a second call does nothing. slider_ keeps its old value and must be set again
    // before its next use.
    void CloseWindow() {
        if (window_ != nullptr) window_->Quit();  // deletes it
        window_ = nullptr;
    }
    // Replaces the current window, so a table-driven test gets a fresh one per case. The records
    // are cleared after the old window has closed, so no late message from it can land in the new
    // case. The root is in place before Run() starts the looper.
    HeadlessWindow& Window(int32_t width = 260, int32_t height = 60) {
        CloseWindow();
        recorder_.received.clear();
        events_.clear();
        window_ = new HeadlessWindow(width, height);
        window_->SetAnimationThreadEnabled(false);
        UIElement* root = UIElement::UIElementGroup(0, nullptr, 0, 0);
        root->SetFrame(PRect(0, 0, static_cast<float>(width), static_cast<float>(height)));
        window_->SetRoot(root);
        window_->Run();
        return *window_;
    }
    HeadlessWindow& Win() { return *window_; }
    UIElement* Root() { return window_->Root(); }
    // The looper is already running when elements are added, so the tree is changed under the
    // window lock. The frame is set after AddChild, within the same lock.
    template <typename T>
    T* Place(T* element, PRect frame) {
        EXPECT_TRUE(window_->LockWindow());
        Root()->AddChild(element);
        element->SetFrame(frame);
        window_->UnlockWindow();
        return element;
    }
    // Invalidates the whole window first, so Draw() has something to paint and the value text is
    // brought up to date. The ASSERT leaves only this helper when it fails, and the calling test
    // goes on.
    void Redraw() {
        window_->Invalidate(window_->Bounds(), 0, nullptr);
        ASSERT_TRUE(window_->Draw());
    }
    struct PointerStep {
        PPoint where;
        int buttons;
    };
    // Call this before a press that starts a drag, since MouseDown returns only once the buttons
    // are up. A script of n steps takes n + 1 pauses: the last one finds it empty and lets go. An
    // empty script therefore makes a plain click, released at the first pause.
    void ScriptPointer(std::deque<PointerStep> steps) {
        script_ = std::move(steps);
        pauses_ = 0;
        SetWidgetLoopPause([this](UIWindowBase*, int64_t) {
            ++pauses_;
            if (script_.empty()) {
                window_->SetButtons(0);
                return;
            }
            window_->SetPointer(script_.front().where);
            window_->SetButtons(script_.front().buttons);
            script_.pop_front();
        });
    }

    // A slider 200 wide at the window's left-top: a press at x maps to position (x - 1) / 200.
    UISliderControl* Make(float min = 0, float max = 100, const char* format = "%.0f",
                          bool withMessage = false, const char* name = "Level") {
        // A new window per call also empties the recorder and events_, so counts checked after
        // Make() start from zero.
        Window();
        PMessage message(kWhat);
        slider_ = new UISliderControl(200, name, format, min, max, nullptr, nullptr,
                                      withMessage ? &message : nullptr, 0);
        Place(slider_, PRect(0, 0, 200, slider_->Height()));
        slider_->SetContext(&recorder_);
        // Mode 3 sets the value without a report, so the starting value leaves nothing in the
        // recorder.
        slider_->SetValue(min, 3);
        return slider_;
    }
    // Bit 0x80 in the action marks the second knob, so value is taken from the knob that acted:
    // 129 is 0x80 + 1 and reads GetValue2(), while 1 reads GetValue(). Both values are kept as
    // well, for checks on their sum at the time of the report.
    void Record() {
        slider_->SetActionHandler([this](UISliderControl* s, ui_action action) {
            events_.push_back({action, action & 0x80 ? s->GetValue2() : s->GetValue(),
                               s->GetValue(), s->GetValue2()});
        });
    }
    // What reached the recorder, once everything posted so far has been delivered.
    std::vector<PMessage> Messages() {
        // The lambda queues behind the messages already posted to the looper. Once it has run they
        // have been delivered, and the recorder can be read without a race or a timed wait. The
        // window must be running, or the wait never ends.
        std::promise<void> reached;
        window_->PostLambda([&] { reached.set_value(); });
        reached.get_future().wait();
        return recorder_.Received();
    }
    // Calls MouseDown on the slider directly, so modifiers and click count are plain arguments and
    // the window's own mouse dispatch is not involved. The fixed y of 5 lies inside the slider's
    // height.
    void Press(float x, int buttons = 1, int modifiers = 0, int clicks = 1) {
        slider_->MouseDown(PPoint(x, 5), buttons, clicks, modifiers);
    }

    // A snapshot taken during the report. Reading the slider after the drag would give only the
    // final values.
    struct Event {
        ui_action action;
        float value;
        float first, second;
    };
    Recorder recorder_;
    HeadlessWindow* window_ = nullptr;
    UISliderControl* slider_ = nullptr;
    std::vector<Event> events_;
    std::deque<PointerStep> script_;
    int pauses_ = 0;
};

// The press is at x = 51, position (51 - 1) / 200 = 0.25, so a plain press gives 25 on 0..100. No
// preset in the table equals 25, which shows that a preset replaces the pointer's position instead
// of adding to it.
TEST_F(SliderControl, PressesSetThePositionOrAPreset) {
    struct Case {
        const char* what;
        int buttons, modifiers;
        bool hasDefault;
        float defaultValue, value;
    };
    const Case cases[] = {
        {"a press at a quarter", 1, 0, false, 0, 25},
        {"Ctrl+click: the minimum", 1, 0x2, false, 0, 0},
        {"Ctrl+right-click: the maximum", 2, 0x2, false, 0, 100},
        {"right-click: the middle", 2, 0, false, 0, 50},
        {"right-click: the default", 2, 0, true, 30, 30},
        {"right-click: a default beyond the range stops at the end", 2, 0, true, 150, 100},
        {"middle button: as a plain press", 4, 0, false, 0, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make();
        // Without hasDefault the right button goes to the middle, whatever defaultValue holds.
        // With it the default is clamped to the range, so 150 becomes 100.
        slider_->hasDefault = c.hasDefault;
        slider_->defaultValue = c.defaultValue;
        Record();
        ScriptPointer({});
        Press(51, c.buttons, c.modifiers);
        EXPECT_FLOAT_EQ(slider_->GetValue(), c.value);
        // The script is empty, so there is no drag step: one report for the press, with the value
        // already set, and one for the release.
        ASSERT_EQ(events_.size(), 2u);
        EXPECT_EQ(events_[0].action, 1);
        EXPECT_FLOAT_EQ(events_[0].value, c.value);
        EXPECT_EQ(events_[1].action, 2) << "the release";
    }
}

// The press at x = 101 puts the knob at 50 with either button: the left one by position, (101 - 1)
// / 200 = 0.5, the right one by its middle preset. The drag cases therefore share one starting
// value.
TEST_F(SliderControl, DragsFollowThePointerAndTheRightButtonFiftyTimesSlower) {
    struct Case {
        const char* what;
        int buttons;
        float to, value;
    };
    const Case cases[] = {
        {"left: to the pointer", 1, 151, 75},
        {"left: beyond the end stops at the maximum", 1, 400, 100},
        {"left: before the start stops at the minimum", 1, -50, 0},
        // From the middle preset: 100 px right counts as 2 px, one percent of the width.
        {"right: 1/50 of the way", 2, 201, 51},
        {"right: leftwards", 2, 1, 49},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make();
        Record();
        // The second step repeats the first on purpose. The loop polls again but sees no movement,
        // so it must not report again: three events, yet three pauses, two for the steps and one
        // for the release.
        ScriptPointer({{PPoint(c.to, 5), c.buttons}, {PPoint(c.to, 5), c.buttons}});
        Press(101, c.buttons);
        EXPECT_NEAR(slider_->GetValue(), c.value, 1e-4);
        ASSERT_EQ(events_.size(), 3u) << "press, one drag step (the pointer moved once), release";
        EXPECT_EQ(events_[1].action, 0);
        EXPECT_NEAR(events_[1].value, c.value, 1e-4);
        EXPECT_EQ(pauses_, 3) << "a pause after every poll while held";
    }
}

// A "%.0f" slider keeps 12.5 as its value but shows 13, and its messages carry the shown number.
// The press at x = 26 gives (26 - 1) / 200 = 0.125, so the value is 12.5 again and only the
// reported number is rounded.
TEST_F(SliderControl, TheDisplayValueOfARoundedFormat) {
    Make(0, 100, "%.0f", true);
    slider_->SetValue(12.5f, 3);
    EXPECT_FLOAT_EQ(slider_->GetValue(), 12.5f);
    EXPECT_FLOAT_EQ(slider_->GetDisplayValue(), 13);
    ScriptPointer({});
    Press(26);  // position 0.125
    std::vector<PMessage> got = Messages();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FLOAT_EQ(got[0].GetFloat("value"), 13) << "the press reports the shown value";
    EXPECT_EQ(got[0].GetInt32("event"), 1);
    EXPECT_FLOAT_EQ(got[1].GetFloat("value"), 13);
    EXPECT_EQ(got[1].GetInt32("event"), 2);
    void* pointer = nullptr;
    // FindPointer returns 0 when the entry is found. The message names its sender, so one receiver
    // can tell several sliders apart.
    EXPECT_EQ(got[0].FindPointer("slidercontrol", &pointer), 0);
    EXPECT_EQ(pointer, slider_);

    Make(0, 100, "%.2f", true);
    slider_->SetValue(12.5f, 3);
    EXPECT_FLOAT_EQ(slider_->GetDisplayValue(), 12.5f) << "other formats show the value itself";
}

// With equal bounds the range is zero, so a value cannot be turned into a position by dividing by
// it. The slider must still clamp, place its knob and survive a drag: 7 becomes 5, and dragging
// from x = 20 to 150 leaves 5.
TEST_F(SliderControl, BoundsEqualOrReversed) {
    Make(5, 5);
    slider_->SetValue(7, 3);
    EXPECT_FLOAT_EQ(slider_->GetValue(), 5);
    EXPECT_FLOAT_EQ(slider_->GetPosition(), 1) << "equal bounds put the knob at the end";
    ScriptPointer({{PPoint(150, 5), 1}});
    Press(20);
    EXPECT_FLOAT_EQ(slider_->GetValue(), 5) << "every position gives the minimum";

    // Reversed bounds clamp to the same interval, 150 to 100 and -5 to 0, but the position runs
    // from 100 on the left. The press at x = 51 is position 0.25, so the value is 100 - 0.25 * 100
    // = 75.
    Make(100, 0);
    slider_->SetValue(150, 3);
    EXPECT_FLOAT_EQ(slider_->GetValue(), 100);
    EXPECT_FLOAT_EQ(slider_->GetPosition(), 0) << "the left end shows min";
    slider_->SetValue(-5, 3);
    EXPECT_FLOAT_EQ(slider_->GetValue(), 0);
    ScriptPointer({});
    Press(51);
    EXPECT_FLOAT_EQ(slider_->GetValue(), 75);
}

// Setting 40 before each attempt gives a value that none of these presses would produce, so an
// ignored press can be told from one that happened to land on the old value.
TEST_F(SliderControl, PressesOutsideOrOnAnInertSliderChangeNothing) {
    Make();
    Record();
    slider_->SetValue(40, 3);
    ScriptPointer({});
    // x = 0 is still inside the frame. The formula gives (0 - 1) / 200, just below zero, which is
    // clamped to position 0, so this press does count.
    Press(0);
    EXPECT_FLOAT_EQ(slider_->GetValue(), 0) << "the left edge is position 0";
    slider_->SetValue(40, 3);
    events_.clear();
    // The right and bottom edges do not belong to the slider: y equal to its height and x equal to
    // its width of 200 are both outside. No value changes and no report is made.
    slider_->MouseDown(PPoint(50, slider_->Height()), 1, 1, 0);
    slider_->MouseDown(PPoint(200, 5), 1, 1, 0);
    EXPECT_FLOAT_EQ(slider_->GetValue(), 40);
    EXPECT_TRUE(events_.empty());

    // Built by hand because Make() passes no flags. Neither the press at 150, which would give
    // 74.5 on a live slider, nor ten notches of the wheel may move it from 40.
    Window(260, 60);
    slider_ = Place(new UISliderControl(200, "Inert", "%.0f", 0, 100, nullptr, nullptr, nullptr,
                                        UISliderControl::kInert),
                    PRect(0, 0, 200, 20));
    slider_->SetValue(40, 3);
    Press(150);
    slider_->MouseWheel(PPoint(150, 5), 10, 0);
    EXPECT_FLOAT_EQ(slider_->GetValue(), 40);
}

// value2 is measured from the right end, so its knob stands at 1 - value2 / 100. The knobs meet
// when the two values add up to 100. Dragging one past the other pushes it along: the first knob
// to x = 181 gives 90, which leaves at most 10 for value2.
TEST_F(SliderControl, TwoSidedValuesNeverSumAboveTheRange) {
    struct Case {
        const char* what;
        float press, to;
        float value, value2;
    };
    // Value 30 from the left (knob at 0.3), value2 20 from the right (knob at 0.8).
    const Case cases[] = {
        {"the first knob pushes the second", 61, 181, 90, 10},
        {"the first knob all the way", 61, 400, 100, 0},
        {"the second knob pushes the first", 161, 21, 10, 90},
        {"the first knob back leaves the second", 61, 21, 10, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make();
        slider_->twoSided = true;
        slider_->SetValue(30, 3);
        slider_->SetValue2(20, 3);
        ASSERT_FLOAT_EQ(slider_->GetPosition2(), 0.8f);
        Record();
        // The way is cut into eight equal steps, 15 pixels each from 61 to 181, so the knobs meet
        // in the middle of the drag. A single jump would test only the final state.
        std::deque<PointerStep> script;
        for (int i = 1; i <= 8; ++i)
            script.push_back({PPoint(c.press + (c.to - c.press) * i / 8, 5), 1});
        ScriptPointer(script);
        Press(c.press);
        EXPECT_NEAR(slider_->GetValue(), c.value, 1e-3);
        EXPECT_NEAR(slider_->GetValue2(), c.value2, 1e-3);
        // The limit must hold in each report as well as at the end: a slider that corrected the
        // other knob only after reporting would show a sum above 100 here.
        for (const Event& e : events_)
            EXPECT_LE(e.first + e.second, 100.0f + 1e-3) << "action " << e.action;
    }
}

// The press lands on the second knob at 0.8 and drags it to (141 - 1) / 200 = 0.7, so value2 is
// 100 - 70 = 30. The handler sees the usual codes 1, 0 and 2 with 0x80 added.
TEST_F(SliderControl, TwoSidedReportsCarryTheKnob) {
    Make(0, 100, "%.0f", true);
    slider_->twoSided = true;
    slider_->SetValue(30, 3);
    slider_->SetValue2(20, 3);
    Record();
    ScriptPointer({{PPoint(141, 5), 1}});
    Press(161);
    ASSERT_EQ(events_.size(), 3u);
    EXPECT_EQ(events_[0].action, 129);
    EXPECT_EQ(events_[1].action, 128);
    EXPECT_EQ(events_[2].action, 130);
    EXPECT_FLOAT_EQ(slider_->GetValue2(), 30);
    std::vector<PMessage> got = Messages();
    ASSERT_EQ(got.size(), 2u) << "the release goes to the handler alone";
    EXPECT_FLOAT_EQ(got[1].GetFloat("value2"), 30);
    EXPECT_FLOAT_EQ(got[1].GetFloat("value"), 30);

    // No change and no flag: no release.
    events_.clear();
    // x = 141 is where the second knob already stands, so this press moves nothing. Under this
    // mask the press is not reported either, while the equally motionless press at 161 above did
    // give 129.
    slider_->notifyMask = 4;
    ScriptPointer({});
    Press(141);
    EXPECT_TRUE(events_.empty());
}

// In range mode both values are measured from the left, and high - low stays at least
// minimumDistance. A knob pushes the other one until that hits the end, then stops itself: the low
// knob aimed at 95 drives the high one to 100 and is held at 90.
TEST_F(SliderControl, RangeKnobsKeepTheirDistance) {
    struct Case {
        const char* what;
        float low, high, press, to;
        float value, value2;
    };
    const Case cases[] = {
        {"the low knob to 95", 20, 60, 41, 191, 90, 100},
        {"the high knob to 5", 40, 80, 161, 11, 0, 10},
        {"the low knob pushes the high one", 20, 60, 41, 111, 55, 65},
        {"the high knob within reach", 20, 60, 121, 161, 20, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(0, 100, "%.0f", true);
        slider_->SetRangeMode(true);
        slider_->minimumDistance = 10;
        slider_->SetValues(c.low, c.high);
        Record();
        ScriptPointer({{PPoint(c.to, 5), 1}});
        Press(c.press);
        EXPECT_NEAR(slider_->GetValue(), c.value, 1e-3);
        EXPECT_NEAR(slider_->GetValue2(), c.value2, 1e-3);
        EXPECT_GE(slider_->GetValue2() - slider_->GetValue(), 10 - 1e-3);
    }
    // Make() clears the recorder, so after the loop only the last case's messages are left, and
    // its high knob ended at 80. The key is "valuemax", where the two-sided mode uses "value2".
    std::vector<PMessage> got = Messages();
    ASSERT_FALSE(got.empty());
    EXPECT_FLOAT_EQ(got.back().GetFloat("valuemax"), 80) << "the range reports its high value";
}

// The wheel moves the position, and the value follows from the range: 3 notches are 3/300 = 0.01,
// one unit of 0..100. With Shift, 4 notches are 4/4000 = 0.001, or 0.1. There is no drag loop, so
// no pointer script is needed.
TEST_F(SliderControl, TheWheelStepsAndStopsAtTheEnds) {
    struct Case {
        const char* what;
        float start, amount;
        int modifiers;
        float value;
    };
    const Case cases[] = {
        {"up by 1/300 a notch", 30, 3, 0, 31},
        {"Shift: 1/4000 a notch", 30, 4, 0x1, 30.1f},
        {"past the end stops at 1", 99, 10, 0, 100},
        {"past the start stops at 0", 1, -10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(0, 100, "%.0f", true);
        slider_->SetValue(c.start, 3);
        Record();
        slider_->MouseWheel(PPoint(50, 5), c.amount, c.modifiers);
        EXPECT_NEAR(slider_->GetValue(), c.value, 1e-3);
        ASSERT_EQ(events_.size(), 1u);
        EXPECT_EQ(events_[0].action, 1);
        std::vector<PMessage> got = Messages();
        // One turn gives one report on each route, but the codes differ: the handler gets 1, as
        // for a press, and the message carries 2, as for a finished change.
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].GetInt32("event"), 2) << "the wheel's message says event 2";
    }
}

TEST_F(SliderControl, ReportsGoToHandlerCallbackAndMessageInOrder) {
    // The lambdas below capture nothing and reach the local list through this static pointer. It
    // is cleared at the end of the test, because the list it points to dies there.
    static std::vector<std::string>* log = nullptr;
    std::vector<std::string> calls;
    log = &calls;
    struct Case {
        const char* what;
        bool handler, callback;
        std::vector<std::string> calls;
        std::vector<int> events;
    };
    // Press and drag step go to the handler, then the callback, then the message. The release goes
    // to just one of them, the first that is present: "h2" without "c2" when a handler is set, and
    // a message with event 2 only when there is neither.
    const Case cases[] = {
        {"all three", true, true, {"h1", "c1", "h0", "c0", "h2"}, {1, 0}},
        {"callback and message", false, true, {"c1", "c0", "c2"}, {1, 0}},
        {"message alone", false, false, {}, {1, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(0, 100, "%.0f", true);
        calls.clear();
        if (c.handler) {
            slider_->SetActionHandler([](UISliderControl*, ui_action action) {
                log->push_back("h" + std::to_string(action));
            });
        }
        if (c.callback) {
            slider_->SetCallback([](UISliderControl*, uint8_t action, float, intptr_t user) {
                // SetCallback was given no user value here, and the callback then receives -1.
                EXPECT_EQ(user, -1);
                log->push_back("c" + std::to_string(action));
            });
        }
        ScriptPointer({{PPoint(120, 5), 1}});
        Press(60);
        EXPECT_EQ(calls, c.calls);
        std::vector<int> events;
        for (const PMessage& m : Messages()) events.push_back(m.GetInt32("event"));
        EXPECT_EQ(events, c.events);
    }
    log = nullptr;
}

// Mode 3 stays silent, while 1 and 0 report with event 2. The second SetValue2(80, 0) changes
// nothing and sends nothing, so five calls leave two messages.
TEST_F(SliderControl, SetValueReportsOnlyWhenAsked) {
    Make(0, 100, "%.0f", true);
    slider_->SetValue(40, 3);
    slider_->SetValue(60, 1);
    slider_->SetValue2(70, 3);
    slider_->SetValue2(80, 0);
    slider_->SetValue2(80, 0);
    std::vector<PMessage> got = Messages();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FLOAT_EQ(got[0].GetFloat("value"), 60);
    EXPECT_EQ(got[0].GetInt32("event"), 2);
    EXPECT_FLOAT_EQ(got[1].GetFloat("value2"), 80);
    EXPECT_FLOAT_EQ(slider_->GetPosition(), 0.6f);
}

// The minimum is 10 here, so text that reads as 0 can be told from a value that was left alone:
// "abc" gives 0, clamped to 10, while a cancelled entry keeps 30.
TEST_F(SliderControl, ADoubleClickTypesTheValue) {
    struct Case {
        const char* what;
        const char* typed;
        bool accept;
        float value;
    };
    const Case cases[] = {
        {"a number", "42", true, 42},
        {"beyond the range: clamped", "420", true, 100},
        {"not a number: 0, clamped", "abc", true, 10},
        {"cancelled", "42", false, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(10, 100, "%.0f", true);
        slider_->SetValue(30, 3);
        Record();
        Press(50, 1, 0, 2);
        ASSERT_TRUE(Win().IsTextEditing());
        PString shown;
        Win().CurrentEditText(shown);
        EXPECT_STREQ(shown.String(), "30");
        EXPECT_FLOAT_EQ(slider_->GetValue(), 30) << "nothing changes before the entry";
        // The typed text replaces the prefilled "30". Were it appended, "42" would read as 3042
        // and end at the maximum.
        Win().TypeText(c.typed);
        Win().EndTextEditing(c.accept);
        EXPECT_FLOAT_EQ(slider_->GetValue(), c.value);
        EXPECT_EQ(events_.size(), c.accept ? 1u : 0u);
        EXPECT_EQ(Messages().size(), c.accept ? 1u : 0u);
    }
}

// The text entry belongs to the window and outlives the slider it was opened for. Finishing it
// after the slider is gone must drop the value instead of writing through a stale pointer.
TEST_F(SliderControl, ATypedValueForARemovedSliderIsDropped) {
    Make();
    slider_->SetValue(30, 3);
    Press(50, 1, 0, 2);
    ASSERT_TRUE(Win().IsTextEditing());
    ASSERT_TRUE(Win().LockWindow());
    Root()->RemoveChild(slider_, false);
    Win().UnlockWindow();
    slider_ = nullptr;
    Win().TypeText("77");
    Win().EndTextEditing(true);  // nothing to touch: ASan would stop a write
}

// Deletes the slider from inside its own report, once for each of press, drag step and release.
// After a report MouseDown must check that the slider still exists before it touches a member or
// polls on.
TEST_F(SliderControl, AHandlerMayDeleteTheSlider) {
    for (ui_action when : {1, 0, 2}) {
        SCOPED_TRACE(when);
        Make(0, 100, "%.0f", true);
        slider_->SetActionHandler([this, when](UISliderControl* s, ui_action action) {
            if (action != when) return;
            // Removing the slider is the handler's last act, since s is gone afterwards.
            Root()->RemoveChild(s, false);
        });
        // Two moves, so that a deletion at the first drag step still leaves pointer input that the
        // loop must not apply.
        ScriptPointer({{PPoint(120, 5), 1}, {PPoint(150, 5), 1}});
        // The handler changes the element tree from within Press(), on the test's thread, so the
        // window lock is held around the whole press.
        ASSERT_TRUE(Win().LockWindow());
        Press(60);
        Win().UnlockWindow();
        EXPECT_EQ(Root()->CountChildren(), 0);
    }
}

TEST_F(SliderControl, TheValueTextShowsTheNameAsWritten) {
    struct Case {
        const char* name;
        const char* format;
        float value;
        const char* text;
        const char* disabled;
    };
    // Percent signs in a name are plain text and must not be read as part of the format. A name
    // gets ": " before the value, without doubling a colon it already ends in; one ending in a
    // space gets no colon. "%.0f" rounds 99.6 to 100, "%d" cuts 42.9 to 42, and "%s" writes a note
    // name, 61 as C#4. Disabled, the value is dropped except where the name ends in a space or is
    // missing.
    const Case cases[] = {
        {"Velocity", "%.0f", 99.6f, "Velocity: 100", "Velocity"},
        {"Mix 50%", "%.0f", 7, "Mix 50%: 7", "Mix 50%"},
        {"Send %s", "%.0f", 7, "Send %s: 7", "Send %s"},
        {"5%d load", "%.0f", 7, "5%d load: 7", "5%d load"},
        {"Tone %s", "%s", 61, "Tone %s: C#4", "Tone %s"},
        {"100% wet:", "%d", 42, "100% wet: 42", "100% wet"},
        {"Steps", "%d", 42.9f, "Steps: 42", "Steps"},
        {"Gain ", "%0dB dB", -6, "Gain -6.0 dB", "Gain -6.0 dB"},
        {nullptr, "%0F %%", 0.25f, "25 %", "25 %"},
        {"", "%s", 60, "C4", "C4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Window(260, 60);
        slider_ = Place(
            new UISliderControl(200, c.name, c.format, -100, 100, nullptr, nullptr, nullptr, 0),
            PRect(0, 0, 200, 20));
        slider_->SetValue(c.value, 3);
        Redraw();
        EXPECT_STREQ(slider_->ValueText()->Text(), c.text);
        slider_->SetEnabled(false);
        Redraw();
        EXPECT_STREQ(slider_->ValueText()->Text(), c.disabled);
    }
}

TEST_F(SliderControl, AnObservedItemMovesTheKnob) {
    Make();
    DataItem item(0.0f);
    ASSERT_TRUE(Win().LockWindow());
    // The binding is changed under the window lock because the looper is running.
    slider_->SetBinding(ObserveDataItem(&item));
    Win().UnlockWindow();
    item.SetFloat(75);
    // Waits until the looper has handled what the change posted, so the checks below do not run
    // ahead of the update.
    std::promise<void> reached;
    Win().PostLambda([&] { reached.set_value(); });
    reached.get_future().wait();
    EXPECT_FLOAT_EQ(slider_->GetValue(), 75);
    EXPECT_FLOAT_EQ(slider_->GetPosition(), 0.75f);

    // A drag writes the item.
    ScriptPointer({});
    Press(21);
    EXPECT_FLOAT_EQ(item.AsFloat(), 10);
    ASSERT_TRUE(Win().LockWindow());
    // An empty binding detaches the slider from the item. The item is a local and dies at the end
    // of the test, before TearDown closes the window.
    slider_->SetBinding(UIValueBinding());
    Win().UnlockWindow();
}

// The press at 51 gives 25 and the step to 101 gives 50. The gesture handler must see one begin
// and one end around both writes, so that they count as a single change.
TEST_F(SliderControl, ABoundVariableFollowsTheDragWithinOneGesture) {
    Make();
    float level = 0;
    std::vector<bool> gestures;
    UIValueBinding binding = BindVariable(&level);
    binding.SetGestureHandler([&](const UIValueGesture& g) { gestures.push_back(g.begin); });
    slider_->SetBinding(std::move(binding));
    ScriptPointer({{PPoint(101, 5), 1}});
    Press(51);
    EXPECT_FLOAT_EQ(level, 50);
    EXPECT_FLOAT_EQ(slider_->GetValue(), 50);
    EXPECT_EQ(gestures, (std::vector<bool>{true, false})) << "one gesture from press to release";
    // Written behind the slider's back, with no notification. GetValue() still returns it, because
    // a bound variable is read directly and not from a stored copy.
    level = 80;
    EXPECT_FLOAT_EQ(slider_->GetValue(), 80) << "the value is read where it lives";
}

}  // namespace
