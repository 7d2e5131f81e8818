// The value binding of the value controls: each form stores, clamps and reports as its
// home asks; a message carries the value and the event to its route; an observed item's
// changes from other threads reach the control once, on the window's thread with the lock
// held; gestures are told as one begin and one end.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "base/attributes/Context.h"
#include "base/attributes/DataItem.h"
#include "base/chunks/FourCC.h"
#include "base/messaging/PLooper.h"
#include "base/messaging/PMessage.h"
#include "base/threads/PThread.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "ui/controls/UIValueBinding.h"

namespace {

// Runs on the looper's thread after everything posted before it.
void WaitForLooper(PLooper* looper) {
    // The lambda queues behind what was posted earlier, and the caller sleeps until it has run.
    // Calling this on the looper's own thread, or while holding a lock that a queued delivery
    // needs, would hang.
    std::promise<void> reached;
    looper->PostLambda([&] { reached.set_value(); });
    reached.get_future().wait();
}

// A message target that keeps copies of what reaches it.
class Recorder : public Context {
public:
    Recorder() : Context(nullptr, "recorder", false) {}
    bool MessageReceived(PMessage* message) override {
        // Messages arrive on the looper's thread while the test thread reads the list, so both
        // sides take this lock.
        std::lock_guard<std::mutex> hold(lock);
        received.push_back(*message);
        return true;
    }
    // Hands out a copy made under the lock, so a test can walk it while later messages still
    // arrive.
    std::vector<PMessage> Received() {
        std::lock_guard<std::mutex> hold(lock);
        return received;
    }
    std::mutex lock;
    std::vector<PMessage> received;
};

// Subscriber callback whose cookie is the counter to raise. A plain int is enough, as the tests
// using it change their items on the test's own thread and the notice comes within that call.
void CountNotice(DataItem*, void* count) {
    ++*static_cast<int*>(count);
}

constexpr uint32_t kWhatSlider = FourCC("sldr");

// Every place a value can live, and what the outside world was told.
struct Homes {
    float f = 0;
    int32_t i = 0;
    int8_t b = 0;
    uint8_t ub = 0;
    DataItem floatItem{0.0f};
    int8_t itemByte = 0;
    // Wraps itemByte itself, so a set through the item lands in the variable. itemByte is declared
    // first and is therefore initialised before the item takes its address.
    DataItem byteItem{&itemByte};
    // The cast picks the int32 form of the item, which makes a binding on it an integer one.
    DataItem longItem{int32_t(0)};
    int notices = 0;  // from the items' other subscriber
    double source = 0;
    int handled = 0;
    double handledValue = 0;
    int32_t handledEvent = -1;

    Homes() {
        // The three items share one counter. A row of the table binds at most one of them, so the
        // count still tells what that row caused.
        floatItem.Subscribe(&CountNotice, &notices);
        byteItem.Subscribe(&CountNotice, &notices);
        longItem.Subscribe(&CountNotice, &notices);
    }
    // A getter and setter pair over source. Both capture this, so the Homes must outlive a binding
    // made from it.
    UIValueHandler SourceHandler() {
        return {[this] { return source; },
                [this](double v, int32_t event) {
                    // Storing the value is what lets the getter return it afterwards; the fields
                    // below record what the binding passed in.
                    source = v;
                    ++handled;
                    handledValue = v;
                    handledEvent = event;
                }};
    }
};

class ValueBinding : public ::testing::Test {
protected:
    void SetUp() override {
        looper = new PLooper("binding test");
        looper->Run();
    }
    void TearDown() override { looper->Quit(); }  // deletes it

    PLooper* looper = nullptr;
    Recorder target;
};

struct Range {
    double min, max;
};

// Each row builds a binding on fresh homes, sets one value twice and counts the reports. Item
// subscribers hear only the set that changed something (1, then still 1), while handlers and
// message targets hear the repeat as well (1, then 2), although Set returns false for it.
TEST_F(ValueBinding, EachFormStoresClampsAndReports) {
    struct Case {
        const char* name;
        std::function<UIValueBinding(Homes&)> make;
        // The value where it lives (null: only the binding holds it).
        std::function<double(Homes&)> home;
        // Left empty, no range is set, and the value is limited only by the type that stores it.
        std::optional<Range> range;
        double set;
        double expected;
        bool integer;
        // What the outside was told after the set, and after the same set again.
        int reports, reportsAfterRepeat;
    };
    // Messages are delivered on the looper's thread, so the count is read only once the queue has
    // been worked off.
    auto messages = [this](Homes&) {
        WaitForLooper(looper);
        return static_cast<int>(target.Received().size());
    };
    // Ways to count reports, indexed by the enum below; the two must keep the same order.
    std::function<int(Homes&)> told[] = {
        [](Homes&) { return 0; },
        [](Homes& h) { return h.notices; },
        [](Homes& h) { return h.handled; },
        messages,
    };
    enum { kNothing, kNotices, kHandled, kMessages };
    struct Row {
        Case c;
        int tell;
    };
    // Integer homes round first-hand: 200.4 is stored as 200 and -2.5 as -3. The type limits too,
    // so 1000 becomes 127 in the signed byte item. A range given as 10 to 0 still holds 20 down to
    // 10, its larger bound.
    const Row rows[] = {
        {{"own", [](Homes&) { return UIValueBinding(); }, nullptr, {}, 0.4, 0.4, false, 0, 0},
         kNothing},
        {{"float variable",
          [](Homes& h) { return BindVariable(&h.f); },
          [](Homes& h) { return double(h.f); },
          {},
          0.25,
          0.25,
          false,
          0,
          0},
         kNothing},
        {{"float variable above its range", [](Homes& h) { return BindVariable(&h.f); },
          [](Homes& h) { return double(h.f); }, Range{0, 1}, 1.5, 1, false, 0, 0},
         kNothing},
        {{"int variable takes the nearest, halves away from zero",
          [](Homes& h) { return BindVariable(&h.i); },
          [](Homes& h) { return double(h.i); },
          {},
          -2.5,
          -3,
          true,
          0,
          0},
         kNothing},
        {{"int variable in a reversed range", [](Homes& h) { return BindVariable(&h.i); },
          [](Homes& h) { return double(h.i); }, Range{10, 0}, 20, 10, true, 0, 0},
         kNothing},
        {{"signed byte variable held within its type",
          [](Homes& h) { return BindVariable(&h.b); },
          [](Homes& h) { return double(h.b); },
          {},
          -1e12,
          -128,
          true,
          0,
          0},
         kNothing},
        {{"unsigned byte variable",
          [](Homes& h) { return BindVariable(&h.ub); },
          [](Homes& h) { return double(h.ub); },
          {},
          200.4,
          200,
          true,
          0,
          0},
         kNothing},
        {{"float item",
          [](Homes& h) { return BindDataItem(&h.floatItem); },
          [](Homes& h) { return double(h.floatItem.AsFloat()); },
          {},
          0.5,
          0.5,
          false,
          1,
          1},
         kNotices},
        {{"byte item bound to a variable",
          [](Homes& h) { return BindDataItem(&h.byteItem); },
          [](Homes& h) { return double(h.itemByte); },
          {},
          1000,
          127,
          true,
          1,
          1},
         kNotices},
        {{"long item above its range", [](Homes& h) { return BindDataItem(&h.longItem); },
          [](Homes& h) { return double(h.longItem.AsInt32()); }, Range{0, 10}, 11, 10, true, 1, 1},
         kNotices},
        {{"observed float item",
          [](Homes& h) { return ObserveDataItem(&h.floatItem); },
          [](Homes& h) { return double(h.floatItem.AsFloat()); },
          {},
          0.75,
          0.75,
          false,
          1,
          1},
         kNotices},
        {{"handler over a source",
          [](Homes& h) { return BindHandler(h.SourceHandler()); },
          [](Homes& h) { return h.source; },
          {},
          3,
          3,
          false,
          1,
          2},
         kHandled},
        {{"handler below its range", [](Homes& h) { return BindHandler(h.SourceHandler()); },
          [](Homes& h) { return h.source; }, Range{-1, 1}, -4, -1, false, 1, 2},
         kHandled},
        {{"handler keeping the value",
          [](Homes& h) {
              UIValueHandler handler = h.SourceHandler();
              // Without a getter there is no source to read back, so the binding has to remember
              // the value itself; that is why this row has no home to check.
              handler.get = nullptr;
              return BindHandler(handler);
          },
          nullptr,
          {},
          0.7,
          0.7,
          false,
          1,
          2},
         kHandled},
        {{"message",
          [this](Homes&) {
              UIValueBinding b = BindMessage(PMessage(kWhatSlider));
              // The route must be set before the first Set, since a message binding without one
              // sends nothing.
              b.SetMessageRoute(looper, &target);
              return b;
          },
          nullptr,
          {},
          0.3,
          0.3,
          false,
          1,
          2},
         kMessages},
    };
    for (const Row& row : rows) {
        const Case& c = row.c;
        SCOPED_TRACE(c.name);
        // The recorder is shared by the whole table. Clearing it without its lock works because
        // only the last row posts messages, so none is under way here.
        target.received.clear();
        // Declared before the binding, so it is destroyed after it and the binding's pointers and
        // item subscriptions stay valid to the end.
        Homes h;
        UIValueBinding b = c.make(h);
        if (c.range) {
            UIValueRange range;
            range.min = c.range->min;
            range.max = c.range->max;
            b.SetRange(range);
        }
        EXPECT_EQ(b.IsInteger(), c.integer);
        // Clamp gives the value that a Set would store, rounding included, without storing it.
        EXPECT_DOUBLE_EQ(b.Clamp(c.set), c.expected);
        // The homes start at 0 and no row expects 0, so the first set counts as a change in every
        // row.
        EXPECT_TRUE(b.Set(c.set, kValueRelease));
        EXPECT_DOUBLE_EQ(b.Get(), c.expected);
        if (c.home) {
            // An exact comparison works for the float homes because their values, such as 0.25 and
            // 0.75, have exact float forms.
            EXPECT_DOUBLE_EQ(c.home(h), c.expected);
        }
        EXPECT_EQ(told[row.tell](h), c.reports);
        // What counts is the stored result, not the argument: 1.5 in a range of 0 to 1 is held to
        // 1 again, equal to what is there.
        EXPECT_FALSE(b.Set(c.set, kValueRelease)) << "the value did not change";
        EXPECT_EQ(told[row.tell](h), c.reportsAfterRepeat);
        if (row.tell == kHandled) {
            // The handler is given the limited value, not the requested one: -4 in a range of -1
            // to 1 arrives as -1.
            EXPECT_DOUBLE_EQ(h.handledValue, c.expected);
            EXPECT_EQ(h.handledEvent, kValueRelease);
        }
    }
}

TEST_F(ValueBinding, AMessageCarriesTheValueAndTheEventToItsRoute) {
    int marker = 0;
    PMessage templ(kWhatSlider);
    // An extra field in the template travels with every report, which lets a receiver tell which
    // control sent it.
    templ.AddPointer("slidercontrol", &marker);
    UIValueBinding b = BindMessage(templ);
    UIValueRange unit;
    b.SetRange(unit);  // 0 to 1

    // Before the control is in a window there is no route: the value is kept, nothing sent.
    EXPECT_TRUE(b.Set(0.2, kValueSet));
    // Waiting first gives a wrongly sent message time to arrive; without it the empty list would
    // prove nothing.
    WaitForLooper(looper);
    EXPECT_TRUE(target.Received().empty());

    b.SetMessageRoute(looper, &target);
    b.Set(0.3, kValueDrag);
    b.Set(2, kValueRelease);
    WaitForLooper(looper);
    std::vector<PMessage> got = target.Received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].what, kWhatSlider);
    EXPECT_EQ(got[0].GetPointer("slidercontrol"), &marker);
    EXPECT_FLOAT_EQ(got[0].GetFloat("value"), 0.3f);
    EXPECT_EQ(got[0].GetInt32("event"), kValueDrag);
    EXPECT_FLOAT_EQ(got[1].GetFloat("value"), 1.0f) << "clamped";
    EXPECT_EQ(got[1].GetInt32("event"), kValueRelease);
    EXPECT_EQ(got[1].CountFieldsNamed("value"), 1) << "replaced, not added";

    // A new route is taken at the next report: the first one's target is not kept.
    Recorder other;
    // The binding is the same, only its route changes: the old target stays at two messages and
    // the new one gets its first.
    b.SetMessageRoute(looper, &other);
    b.Set(0.5, kValueSet);
    WaitForLooper(looper);
    EXPECT_EQ(target.Received().size(), 2u);
    EXPECT_EQ(other.Received().size(), 1u);

    // Whole numbers go as int32, into the field the owner named; the template's own target
    // wins over the route's.
    PMessage tempo(FourCC("tmpo"));
    // Template and route deliberately name different recorders, so the place of arrival shows
    // which one was used.
    tempo.target = &other;
    UIValueBinding whole = BindMessage(tempo, "tempo");
    // Makes the binding round before it reports, so 119.6 goes out as 120.
    whole.SetInteger(true);
    whole.SetMessageRoute(looper, &target);
    whole.Set(119.6, kValueSet);
    WaitForLooper(looper);
    got = other.Received();
    // The first entry is the 0.5 sent through the new route above; the second is the tempo
    // message.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].GetInt32("tempo"), 120);
    EXPECT_EQ(target.Received().size(), 2u);
    EXPECT_NE(b.Message(), nullptr);
    // Only a message binding has a template to return; one on a variable answers null.
    EXPECT_EQ(BindVariable(&marker).Message(), nullptr);
}

// Gestures nest: an inner begin and end are swallowed, and only the outermost pair is told. Here
// two begins and two ends give two notices, running from 0.2 to 0.75.
TEST(ValueBindingGestures, ABeginAndAnEndPairFramesTheMove) {
    float x = 0.2f;
    UIValueBinding b = BindVariable(&x);
    std::vector<UIValueGesture> told;
    b.SetGestureHandler([&](const UIValueGesture& g) { told.push_back(g); });

    b.EndGesture();  // without a begin: ignored
    EXPECT_TRUE(told.empty());
    b.BeginGesture();
    b.Set(0.4, kValueDrag);
    b.BeginGesture();  // typed text inside the drag
    b.Set(0.6, kValueSet);
    b.EndGesture();
    // The inner end has closed only the typed entry; the drag is still open and its value may go
    // on changing.
    EXPECT_TRUE(b.InGesture());
    b.Set(0.75, kValueDrag);
    b.EndGesture();
    EXPECT_FALSE(b.InGesture());

    ASSERT_EQ(told.size(), 2u);
    // At the begin nothing has moved yet, so the start value and the current value are both 0.2.
    EXPECT_TRUE(told[0].begin);
    EXPECT_FLOAT_EQ(told[0].startValue, 0.2f);
    EXPECT_FLOAT_EQ(told[0].value, 0.2f);
    EXPECT_FALSE(told[1].begin);
    // The end repeats the value from before the gesture, so a receiver has both ends of the move
    // in one notice, for an undo step for example.
    EXPECT_FLOAT_EQ(told[1].startValue, 0.2f);
    EXPECT_FLOAT_EQ(told[1].value, 0.75f);

    b.BeginGesture();
    EXPECT_FLOAT_EQ(told.back().startValue, 0.75f) << "the next gesture starts where this ended";
}

TEST(ValueBindingInput, MissingOrWrongHomesKeepTheirOwnValueOrRefuse) {
    // The cast is needed because BindVariable accepts several pointer types and a bare nullptr
    // would not select one.
    UIValueBinding noVariable = BindVariable(static_cast<float*>(nullptr));
    UIValueBinding noItem = BindDataItem(nullptr);
    UIValueBinding noObserved = ObserveDataItem(nullptr);
    // With a null home the binding falls back to holding the value itself, so a control without a
    // target still works.
    for (UIValueBinding* b : {&noVariable, &noItem, &noObserved}) {
        EXPECT_TRUE(b->Set(0.5));
        EXPECT_DOUBLE_EQ(b->Get(), 0.5);
        EXPECT_FALSE(b->Observes());
    }

    // A text item has no number to bind: Set is refused, Get reads 0 and the text stays as it was.
    DataItem text(PString("five"));
    UIValueBinding onText = BindDataItem(&text);
    EXPECT_FALSE(onText.IsNumeric());
    EXPECT_FALSE(onText.Set(5));
    EXPECT_DOUBLE_EQ(onText.Get(), 0);
    EXPECT_STREQ(text.AsCString(), "five");

    float x = 0.25f;
    UIValueBinding b = BindVariable(&x);
    // NaN compares false with any bound, so limiting cannot bring it into range; it is refused and
    // the variable keeps its value.
    EXPECT_FALSE(b.Set(std::nan("")));
    EXPECT_FLOAT_EQ(x, 0.25f);
    EXPECT_TRUE(b.Set(1e300)) << "held within a float";
    EXPECT_TRUE(std::isfinite(x));
    // The variable now holds a finite float far beyond the int32 range. GetInt saturates, as a
    // plain cast of such a value would be undefined.
    EXPECT_EQ(b.GetInt(), INT32_MAX);
}

TEST(ValueBindingInput, TheDefaultComesFromTheRange) {
    UIValueBinding b;
    EXPECT_DOUBLE_EQ(b.Default(), 0);
    UIValueRange range;
    range.min = -6;
    range.max = 6;
    b.SetRange(range);
    // Without a default of its own, a range answers with its minimum.
    EXPECT_DOUBLE_EQ(b.Default(), -6);
    range.defaultValue = 1.5;
    range.hasDefault = true;
    range.format = "%.1f";
    range.unit = "dB";
    b.SetRange(range);
    EXPECT_DOUBLE_EQ(b.Default(), 1.5);
    EXPECT_STREQ(b.Range().unit.String(), "dB");
    b.ClearRange();
    // 100 lies far above the old maximum of 6, so storing it unchanged shows that the limits are
    // gone.
    EXPECT_TRUE(b.Set(100));
    EXPECT_DOUBLE_EQ(b.Get(), 100);
}

// Controls on a running window: the listener must run on the window's looper thread with
// the window lock held, whichever thread changed the item.
class ObservedItem : public ::testing::Test {
protected:
    void SetUp() override {
        window = new HeadlessWindow(40, 40);
        window->SetRoot(UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0));
        window->Run();
    }
    void TearDown() override { window->Quit(); }  // deletes it

    // As the control does it on a window thread.
    void Locked(const std::function<void()>& f) {
        // A failed ASSERT leaves only this helper: f is then skipped, but the calling test goes
        // on.
        ASSERT_TRUE(window->LockWindow());
        f();
        window->UnlockWindow();
    }
    // The listener records on the looper thread; the test reads after WaitForLooper.
    void Listen(UIValueBinding& b) {
        Locked([&] {
            // The lambda holds the binding by address, so the binding must neither move nor go
            // away while it listens.
            b.Listen(window, [this, &b] {
                ++calls;
                // Violations are counted on the looper's thread and judged by the test afterwards,
                // so one bad call among many is not lost.
                if (!window->IsLockedByCaller()) ++unlockedCalls;
                if (CurrentThreadId() != window->ThreadId()) ++foreignCalls;
                seen.push_back(b.GetFloat());
            });
        });
    }

    HeadlessWindow* window = nullptr;
    int calls = 0, unlockedCalls = 0, foreignCalls = 0;
    std::vector<float> seen;
};

TEST_F(ObservedItem, ChangesFromAnotherThreadReachTheListenerOnTheWindowThread) {
    DataItem item(0.0f);
    UIValueBinding b = ObserveDataItem(&item);
    Listen(b);

    std::thread changer([&] {
        for (int i = 1; i <= 200; ++i) item.SetFloat(static_cast<float>(i));
    });
    // Joining first puts the changes ahead of the wait's own lambda in the queue; otherwise the
    // wait could end before the last delivery.
    changer.join();
    WaitForLooper(window);

    EXPECT_GE(calls, 1);
    // Deliveries may merge changes that come close together, so the number of calls depends on
    // timing and only its bounds are fixed.
    EXPECT_LE(calls, 200);
    EXPECT_EQ(unlockedCalls, 0);
    EXPECT_EQ(foreignCalls, 0);
    ASSERT_FALSE(seen.empty());
    EXPECT_FLOAT_EQ(seen.back(), 200.0f) << "the last call sees the latest value";
    // Never an older value after a newer one. A delivery that takes the flag while the
    // changer is between publishing a value and raising the flag already shows that value,
    // and the raised flag delivers it once more: the same value twice is allowed.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
    Locked([&] { EXPECT_FALSE(b.TakeOutsideChange()) << "taken by the listener"; });
    // Stopping under the lock means no delivery is in the middle of the lambda when the binding
    // goes out of scope.
    Locked([&] { b.Listen(nullptr, nullptr); });
}

TEST_F(ObservedItem, ABurstWhileTheWindowIsBusyArrivesOnce) {
    DataItem item(int32_t(0));
    UIValueBinding b = ObserveDataItem(&item);
    Listen(b);

    ASSERT_TRUE(window->LockWindow());  // the delivery waits for the window
    std::thread changer([&] {
        for (int i = 1; i <= 50; ++i) item.SetInt32(i);
    });
    // The changer finishes although this thread holds the window lock, so changing an item must
    // not wait for the window; if it did, this join would hang.
    changer.join();
    window->UnlockWindow();
    // Only after the unlock: the looper may be blocked on the window lock, and waiting for it
    // while holding that lock would never end.
    WaitForLooper(window);
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FLOAT_EQ(seen[0], 50.0f);

    // One more change, one more call.
    std::thread([&] { item.SetInt32(51); }).join();
    // The first delivery took the flag, so this change raises it afresh and brings a call of its
    // own.
    WaitForLooper(window);
    EXPECT_EQ(calls, 2);
    Locked([&] { b.Listen(nullptr, nullptr); });
}

TEST_F(ObservedItem, TheControlsOwnChangeIsNotReportedBackButOthersAreTold) {
    DataItem item(0.0f);
    int otherNotices = 0;
    item.Subscribe(&CountNotice, &otherNotices);
    UIValueBinding b = ObserveDataItem(&item);
    // The neighbour has no listener, so its flag stays up until it is asked for below.
    UIValueBinding neighbour = ObserveDataItem(&item);
    Listen(b);

    // The item tells its subscribers about this set, but the binding that made it does not take it
    // for an outside change. Otherwise a control would react to its own movement.
    Locked([&] { EXPECT_TRUE(b.Set(0.5)); });
    WaitForLooper(window);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(otherNotices, 1);
    EXPECT_FLOAT_EQ(item.AsFloat(), 0.5f);
    Locked([&] {
        EXPECT_FALSE(b.TakeOutsideChange());
        EXPECT_TRUE(neighbour.TakeOutsideChange()) << "another control on the same item follows";
        EXPECT_FALSE(neighbour.TakeOutsideChange()) << "once";
        EXPECT_DOUBLE_EQ(neighbour.Get(), 0.5);
    });
    Locked([&] { b.Listen(nullptr, nullptr); });
}

TEST_F(ObservedItem, ADeliveryForABindingThatIsGoneDoesNothing) {
    DataItem item(0.0f);
    // The optional allows the binding to be destroyed at a chosen moment, between the change and
    // its delivery.
    std::optional<UIValueBinding> b(ObserveDataItem(&item));
    Listen(*b);
    // Holding the lock fixes the order: the change is posted, the binding goes, and only then can
    // the delivery run. It must notice that the binding is gone and leave the listener alone.
    ASSERT_TRUE(window->LockWindow());
    item.SetFloat(1);  // posts a delivery, which waits for the lock
    b.reset();         // the control goes, under the lock
    window->UnlockWindow();
    WaitForLooper(window);
    EXPECT_EQ(calls, 0);
    // Destroying the binding also removed its subscription, so later changes to the item do not
    // reach freed memory.
    EXPECT_EQ(item.CountSubscriptions(), 0);
}

TEST_F(ObservedItem, AChangeBeforeListeningIsDeliveredAndStoppingKeepsTheFlag) {
    DataItem item(0.0f);
    UIValueBinding b = ObserveDataItem(&item);
    // Nobody listens yet, so this change only raises the flag. Listen finds it raised and still
    // brings the delivery.
    std::thread([&] { item.SetFloat(2); }).join();
    Listen(b);
    WaitForLooper(window);
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(seen.back(), 2.0f);

    // Ends the calls but not the observing: the next change still raises the flag, for whoever
    // asks with TakeOutsideChange.
    Locked([&] { b.Listen(nullptr, nullptr); });
    std::thread([&] { item.SetFloat(3); }).join();
    WaitForLooper(window);
    EXPECT_EQ(calls, 1);
    Locked([&] {
        EXPECT_TRUE(b.TakeOutsideChange()) << "left for the next draw";
        EXPECT_FLOAT_EQ(b.GetFloat(), 3.0f);
    });
}

TEST_F(ObservedItem, AMovedBindingKeepsObserving) {
    DataItem item(0.0f);
    UIValueBinding first = ObserveDataItem(&item);
    // The subscription moves along with the binding: the count stays at 1, and a notice must now
    // raise the flag of the new owner.
    UIValueBinding second = std::move(first);
    {
        // Moves from a binding that is already empty and destroys the result at once. That must
        // not end the subscription which second now holds.
        UIValueBinding gone = std::move(first);  // the emptied one lets nothing go
    }
    EXPECT_FALSE(first.Observes());
    EXPECT_TRUE(second.Observes());
    EXPECT_EQ(item.CountSubscriptions(), 1);
    // The notice comes within this call on the same thread, so the flag can be checked without
    // waiting for a looper.
    item.SetFloat(4);
    EXPECT_TRUE(second.TakeOutsideChange());
    EXPECT_FLOAT_EQ(second.GetFloat(), 4.0f);

    UIValueBinding other;
    // Move assignment hands the subscription over as construction does, neither dropping nor
    // doubling it.
    other = std::move(second);
    EXPECT_EQ(item.CountSubscriptions(), 1);
    other = UIValueBinding();
    EXPECT_EQ(item.CountSubscriptions(), 0) << "assignment lets the observed item go";
}

}  // namespace
