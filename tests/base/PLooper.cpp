/*
 * Drives loopers from the test thread and checks what their own threads do with posted messages:
 * dispatch order, quitting, locking, references and lifetime. Handlers and callables write to a
 * shared Log, and the test waits on it before comparing entries; states that leave no entry are
 * polled with Eventually. Handlers are added before Run wherever a looper is started, and messages
 * may be posted earlier, as they wait in the queue. Quit normally deletes the looper, so tests
 * that need it afterwards name it "APP" and delete it themselves. Logs, counters and handler data
 * live on the test's stack and must outlast the looper that uses them.
 */
#include "base/messaging/PLooper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/messaging/LooperThreads.h"
#include "base/threads/PSemaphore.h"
#include "base/threads/PThread.h"

namespace {

using namespace std::chrono_literals;

// What the looper's thread did, in order, for the test thread to wait on.
class Log {
public:
    void Add(const std::string& entry) {
        std::lock_guard<std::mutex> hold(mutex_);
        entries_.push_back(entry);
        changed_.notify_all();
    }
    // The entries once there are n of them (or what there is after a few seconds).
    std::vector<std::string> WaitFor(size_t n) {
        std::unique_lock<std::mutex> hold(mutex_);
        // The predicate is tested before sleeping, so entries added earlier count. On a timeout
        // the shorter list is returned, and the test fails on its comparison instead of hanging.
        changed_.wait_for(hold, 5s, [&] { return entries_.size() >= n; });
        return entries_;
    }
    // Does not wait, so it suits checks that nothing more arrived; such checks need a pause or a
    // finished looper beforehand.
    std::vector<std::string> Now() {
        std::lock_guard<std::mutex> hold(mutex_);
        return entries_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> entries_;
};

// Polls for up to 500 times 10 ms, about 5 seconds. The final call decides the answer, so the
// condition is evaluated again after it first held and must stay true.
template <typename Condition>
bool Eventually(Condition condition) {
    for (int i = 0; i < 500 && !condition(); ++i) std::this_thread::sleep_for(10ms);
    return condition();
}

// A handler entry: logs its name, answers its verdict.
struct Named {
    Log* log;
    std::string name;
    bool handled;
};

// The verdict steers the dispatch: true claims the message, false lets it go on to the next taker.
bool LogNamed(void* userData, PMessage*) {
    auto* named = static_cast<Named*>(userData);
    named->log->Add(named->name);
    return named->handled;
}

bool LogWhat(void* userData, PMessage* message) {
    uint32_t w = message->what;
    // The first character sits in the top byte, so FourCC("one.") is logged as "one." again.
    std::string code{static_cast<char>(w >> 24), static_cast<char>(w >> 16),
                     static_cast<char>(w >> 8), static_cast<char>(w)};
    static_cast<Log*>(userData)->Add(code);
    return true;
}

// Counts its destruction, so that a test sees Quit delete it.
class ProbeLooper : public PLooper {
public:
    ProbeLooper(const char* name, std::atomic<int>* destroyed)
        : PLooper(name), destroyed_(destroyed) {}
    // The counter belongs to the test and is written from whichever thread deletes the looper,
    // hence the atomic.
    ~ProbeLooper() override { ++*destroyed_; }

private:
    std::atomic<int>* destroyed_;
};

// The delivery function receives no user data, so it finds its log here. Set this before posting a
// message with a target.
Log* gTargetLog = nullptr;

bool DeliverToTestTarget(Context* target, PMessage*) {
    gTargetLog->Add(target != nullptr ? "target" : "null target");
    return false;
}

TEST(PLooper, DispatchGoesToTheFirstTakerInOrder) {
    Log log;
    gTargetLog = &log;
    SetContextDelivery(&DeliverToTestTarget);
    int targetObject = 0;
    // Only an address that is not null is needed: the delivery function compares it and never
    // reads through it.
    auto* target = reinterpret_cast<Context*>(&targetObject);

    std::atomic<int> destroyed{0};
    auto* looper = new ProbeLooper("order", &destroyed);
    Named first{&log, "first 'test'", true};
    Named any{&log, "any", true};
    Named second{&log, "second 'test'", false};
    // Handlers added later are asked first. For 'test' the second one logs and declines, then
    // "any" claims the message, so "first 'test'" must never appear in the log.
    looper->AddMessageHandler(FourCC("test"), &LogNamed, &first);
    looper->AddMessageHandler(kWhatAny, &LogNamed, &any);
    looper->AddMessageHandler(FourCC("test"), &LogNamed, &second);
    looper->Run();

    auto callable = [&log](bool answer) {
        return [&log, answer](PMessage*, void*) {
            log.Add(answer ? "callable true" : "callable false");
            return answer;
        };
    };
    Named callback{&log, "callback", true};

    looper->PostMessage(FourCC("test"));  // second 'test', then any claims it
    looper->PostMessage(FourCC("othr"));  // only any
    PMessage withHandler(FourCC("test"));
    // The callable claims the message, so no registered handler logs anything for it.
    looper->PostMessageWithHandler(&withHandler, callable(true));
    PMessage both(FourCC("test"));
    // A message's own callable comes before its callback. This one declines, the callback then
    // claims, and the registered handlers are not reached.
    both.SetHandler(callable(false), nullptr);
    both.callback = &LogNamed;
    both.userData = &callback;
    looper->PostMessage(&both);
    PMessage targeted(FourCC("test"));
    targeted.SetHandler(callable(false), nullptr);
    looper->PostMessage(&targeted, target);  // the target returns false: no handler after it
    PMessage claimed(FourCC("test"));
    claimed.SetHandler(callable(true), nullptr);
    // The target is set in the message here instead of being passed to the post. The callable
    // claims first, so no "target" entry follows.
    claimed.target = target;
    looper->PostMessage(&claimed);

    // The six messages give 2, 1, 1, 2, 2 and 1 entries, nine in all.
    std::vector<std::string> expected = {
        "second 'test'",  "any",    "any",          "callable true", "callable false", "callback",
        "callable false", "target", "callable true"};
    EXPECT_EQ(log.WaitFor(expected.size()), expected);
    // WaitFor returns once nine entries are there; the pause gives a surplus tenth time to show
    // up.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(log.Now().size(), expected.size());

    looper->Quit();
    EXPECT_EQ(destroyed.load(), 1);
    // Undone while the log still exists, because the delivery function writes to it through the
    // global pointer.
    SetContextDelivery(nullptr);
}

TEST(PLooper, HandlersAreRegisteredOnceAndRemovedByAllThreeValues) {
    Log log;
    Named a{&log, "a", true};
    PLooper looper("handlers");
    EXPECT_EQ(looper.AddMessageHandler(FourCC("abcd"), &LogNamed, &a), 0);
    // Adding the same three values again succeeds but stores nothing: one removal is enough, and
    // the next answers -1.
    EXPECT_EQ(looper.AddMessageHandler(FourCC("abcd"), &LogNamed, &a), 0);
    // Code and function match but the user data does not, so the handler stays registered.
    EXPECT_EQ(looper.RemoveMessageHandler(FourCC("abcd"), &LogNamed, nullptr), -1);
    EXPECT_EQ(looper.RemoveMessageHandler(FourCC("abcd"), &LogNamed, &a), 0);
    EXPECT_EQ(looper.RemoveMessageHandler(FourCC("abcd"), &LogNamed, &a), -1);
}

struct QuitAnswer {
    Log* log;
    bool allow;
};

// Also checks that the handler is given a message with the quit request code, whether the request
// was posted or asked directly.
bool AnswerQuit(void* userData, PMessage* message) {
    auto* answer = static_cast<QuitAnswer*>(userData);
    answer->log->Add(message->what == kWhatQuitRequest ? "asked" : "asked wrongly");
    return answer->allow;
}

TEST(PLooper, QuitRequests) {
    enum Field { kAbsent, kTrue, kFalse };
    enum Handler { kNone, kAllows, kRefuses };
    struct Case {
        Field field;
        Handler handler;
        bool quits;
        bool asked;
    };
    // A "quit" field settles the matter without asking: true quits even against a refusing
    // handler, false stays even with an allowing one. Without the field the handler decides, and
    // with no handler the looper quits.
    const Case cases[] = {
        {kAbsent, kNone, true, false},    {kAbsent, kAllows, true, true},
        {kAbsent, kRefuses, false, true}, {kTrue, kRefuses, true, false},
        {kFalse, kAllows, false, false},  {kFalse, kNone, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "field " << c.field << " handler " << c.handler);
        Log log;
        QuitAnswer answer{&log, c.handler == kAllows};
        // Named "APP" so that it outlives its quitting and can be inspected.
        auto* looper = new PLooper("APP");
        if (c.handler != kNone) looper->AddMessageHandler(kWhatQuitRequest, &AnswerQuit, &answer);
        looper->AddMessageHandler(FourCC("prob"), &LogWhat, &log);
        looper->Run();
        PMessage request(kWhatQuitRequest);
        if (c.field != kAbsent) request.AddBool("quit", c.field == kTrue);
        looper->PostMessage(&request);
        // Posted behind the request to show whether the looper still dispatches: it must be logged
        // after a refusal and discarded after a quit.
        looper->PostMessage(FourCC("prob"));
        if (c.quits) {
            EXPECT_TRUE(Eventually([&] { return looper->IsQuitting(); }));
            // Leaves time for a wrongly dispatched 'prob' to reach the log before it is read
            // below.
            std::this_thread::sleep_for(20ms);
            // A looper that is quitting refuses its lock.
            EXPECT_FALSE(looper->Lock());
        } else {
            // A refused request logs "asked" and then "prob", or "prob" alone when the field
            // decided. Once 'prob' is in, the request before it has been settled, so IsQuitting
            // can be read without polling.
            log.WaitFor(c.asked ? 2 : 1);
            EXPECT_FALSE(looper->IsQuitting());
        }
        std::vector<std::string> seen = log.Now();
        std::vector<std::string> expected;
        if (c.asked) expected.push_back("asked");
        if (!c.quits) expected.push_back("prob");
        EXPECT_EQ(seen, expected);
        // Each case owns its looper; it must go before the log and the answer that its handlers
        // point to.
        delete looper;
    }
}

// The looper is never run: QuitRequested asks on the calling thread and answers directly. With no
// quit handler the answer is yes.
TEST(PLooper, QuitRequestedAsksTheFirstQuitHandler) {
    Log log;
    QuitAnswer refuse{&log, false};
    QuitAnswer allow{&log, true};
    PLooper looper("ask");
    EXPECT_TRUE(looper.QuitRequested());
    looper.AddMessageHandler(kWhatQuitRequest, &AnswerQuit, &allow);
    // Added last and therefore asked first. Its refusal is final, so the allowing handler is not
    // consulted and the log holds one entry.
    looper.AddMessageHandler(kWhatQuitRequest, &AnswerQuit, &refuse);
    EXPECT_FALSE(looper.QuitRequested());
    EXPECT_EQ(log.Now().size(), 1u);
}

TEST(PLooper, RunStartsOneThreadAndMessagesPostedBeforeWaitForIt) {
    Log log;
    std::atomic<int> destroyed{0};
    auto* looper = new ProbeLooper("early", &destroyed);
    looper->AddMessageHandler(kWhatAny, &LogWhat, &log);
    looper->PostMessage(FourCC("one."));
    looper->PostMessage(FourCC("two."));
    EXPECT_TRUE(looper->HasMessageWaiting(FourCC("two.")));
    EXPECT_FALSE(looper->HasMessageWaiting(FourCC("thre")));

    std::atomic<uint32_t> dispatchThread{0};
    looper->PostFunction([&dispatchThread](PMessage* message, void*) {
        // Zero means the function has not run yet, and 1 marks a wrong message code, which the
        // comparison with the thread id is there to catch.
        dispatchThread = message->what == kWhatFunction ? CurrentThreadId() : 1;
        return true;
    });
    uint32_t id = looper->Run();
    EXPECT_NE(id, 0u);
    // The thread is already running, so a second call starts nothing and answers 0.
    EXPECT_EQ(looper->Run(), 0u);
    EXPECT_EQ(log.WaitFor(2), (std::vector<std::string>{"one.", "two."}));
    EXPECT_TRUE(Eventually([&] { return dispatchThread.load() != 0; }));
    // Run answers the id of the looper's thread, the same value CurrentThreadId gives inside a
    // dispatch.
    EXPECT_EQ(dispatchThread.load(), id);
    EXPECT_FALSE(looper->HasMessageWaiting(FourCC("one.")));
    looper->Quit();
    EXPECT_EQ(destroyed.load(), 1);
}

TEST(PLooper, QuitDiscardsWaitingMessagesAndFreesTheirLambdas) {
    Log log;
    std::atomic<int> destroyed{0};
    auto token = std::make_shared<int>(0);
    auto* looper = new ProbeLooper("discard", &destroyed);
    looper->AddMessageHandler(kWhatAny, &LogWhat, &log);
    looper->PostMessage(FourCC("lost"));
    looper->PostLambda([token, &log] { log.Add("lambda"); });
    // One reference is the test's own, the other is the copy captured by the queued lambda.
    EXPECT_EQ(token.use_count(), 2);
    // The looper was never run, yet Quit still deletes it. The queued lambda is destroyed without
    // being called, which brings the token back to one reference.
    looper->Quit();
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_TRUE(log.Now().empty());
}

TEST(PLooper, LambdasRunOnTheLooperThreadOnce) {
    Log log;
    auto* looper = new PLooper("APP");
    uint32_t id = looper->Run();
    std::atomic<uint32_t> ranOn{0};
    auto token = std::make_shared<int>(0);
    looper->PostLambda([&ranOn, token, &log] {
        ranOn = CurrentThreadId();
        log.Add("ran");
    });
    EXPECT_EQ(log.WaitFor(1).size(), 1u);
    EXPECT_EQ(ranOn.load(), id);
    // The lambda is freed only after it has run, so its captured token may outlive the "ran" entry
    // for a moment; hence the polling.
    EXPECT_TRUE(Eventually([&] { return token.use_count() == 1; }));
    looper->Quit();
    delete looper;
}

// Fields are given as pairs of a "type:name" text and a value.
TEST(PLooper, PostFieldsBuildsTypedFields) {
    Log log;
    auto* looper = new PLooper("APP");
    PMessage received;
    std::pair<PMessage*, Log*> sink{&received, &log};
    looper->AddMessageHandler(
        FourCC("flds"),
        [](void* data, PMessage* message) {
            auto* pair = static_cast<std::pair<PMessage*, Log*>*>(data);
            *pair->first = *message;
            // Logged after the copy, so a test woken by this entry sees the complete message in
            // received.
            pair->second->Add("got");
            return true;
        },
        &sink);
    looper->Run();

    int anchor = 0;
    float number = 2.5f;
    // A float is passed by address, unlike the integers. The prefix "odd" is unknown and its pair
    // is skipped, so seven pairs give six fields.
    looper->PostFields(FourCC("flds"), "s:text", "hello", "b:flag", 1, "p:ptr", &anchor, "f:num",
                       &number, "i32:i", -7, "i8:c", -3, "odd:z", 1);
    ASSERT_EQ(log.WaitFor(1).size(), 1u);
    EXPECT_STREQ(received.GetString("text"), "hello");
    EXPECT_TRUE(received.GetBool("flag"));
    EXPECT_EQ(received.GetPointer("ptr"), &anchor);
    EXPECT_EQ(received.GetFloat("num"), 2.5f);
    EXPECT_EQ(received.GetInt32("i"), -7);
    EXPECT_EQ(received.GetInt8("c"), -3);
    EXPECT_EQ(received.CountFieldsNamed("z"), 0);
    EXPECT_EQ(received.CountFields(), 6);

    // A null in place of a "type:name" text ends the list: x is stored, y is not.
    looper->PostFields(FourCC("flds"), "i16:x", 5, nullptr, 0, "i:y", 3);
    ASSERT_EQ(log.WaitFor(2).size(), 2u);
    EXPECT_EQ(received.CountFields(), 1);
    EXPECT_EQ(received.FindField("x", FourCC("SHRT"), 0)->size, 2u);
    EXPECT_EQ(received.GetInt16("x"), 5);

    Named callback{&log, "callback", true};
    // The callback claims the message, so the third entry is its own and not another "got".
    looper->PostFieldsWithCallback(FourCC("flds"), &LogNamed, &callback, "i:n", 1);
    EXPECT_EQ(log.WaitFor(3).back(), "callback");
    looper->Quit();
    delete looper;
}

TEST(PLooper, RecordsAreUnflattenedOnTheLooperThreadAndBadOnesDropped) {
    Log log;
    auto* looper = new PLooper("APP");
    looper->AddMessageHandler(
        kWhatAny,
        [](void* data, PMessage* message) {
            static_cast<Log*>(data)->Add(message->GetString("s"));
            return true;
        },
        &log);
    PMessage message(FourCC("recd"));
    message.AddString("s", "from a record");
    std::vector<uint8_t> record(message.FlattenedSize());
    ASSERT_EQ(message.Flatten(record.data(), static_cast<uint32_t>(record.size())), 0);
    looper->PostRecord(record.data(), static_cast<uint32_t>(record.size()));
    // The code can be found while the record is still flattened in the queue.
    EXPECT_TRUE(looper->HasMessageWaiting(FourCC("recd")));
    // Cut five bytes short, so it cannot be unflattened. It is dropped when its turn comes and the
    // looper carries on.
    looper->PostRecord(record.data(), static_cast<uint32_t>(record.size() - 5));
    // The record was flattened earlier and keeps the old text. The new text marks the message
    // behind the bad record: two entries in this order show that nothing was dispatched between
    // them.
    message.ReplaceString("s", "after");
    looper->PostMessage(&message);
    looper->Run();
    EXPECT_EQ(log.WaitFor(2), (std::vector<std::string>{"from a record", "after"}));
    looper->Quit();
    delete looper;
}

TEST(PLooper, QuitWaitsForTheMessageBeingDispatched) {
    std::atomic<int> destroyed{0};
    auto* looper = new ProbeLooper("busy", &destroyed);
    looper->Run();
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    looper->PostFunction([&](PMessage*, void*) {
        started = true;
        std::this_thread::sleep_for(100ms);
        finished = true;
        return true;
    });
    // Quit must arrive in the middle of the dispatch; called earlier, it could discard the
    // function while it is still waiting.
    ASSERT_TRUE(Eventually([&] { return started.load(); }));
    // Has to block for the rest of the 100 ms, since both flags are read as soon as it returns.
    looper->Quit();
    EXPECT_TRUE(finished.load());
    EXPECT_EQ(destroyed.load(), 1);
}

TEST(PLooper, AHandlerMayQuitItsOwnLooper) {
    // Nobody joins a thread whose looper quit on it: the looper-thread count tells when it
    // is done, and the wait orders its work (the looper's deletion) before the caller's.
    // No looper of an earlier test may still be ending, or its end would pass for this one's.
    ASSERT_TRUE(WaitForLooperThreads(0, std::chrono::seconds(5)));
    const int32_t before = CountLooperThreads();
    std::atomic<int> destroyed{0};
    auto* looper = new ProbeLooper("self", &destroyed);
    looper->Run();
    EXPECT_EQ(CountLooperThreads(), before + 1);
    PSemaphore go;
    looper->PostFunction([looper, &go](PMessage*, void*) {
        // Holds the looper's thread inside the dispatch until the test has seen it counted as
        // running.
        go.Acquire();
        looper->Quit();
        return true;
    });
    // False is a timeout here: the handler is blocked on the semaphore, so the count cannot have
    // dropped yet.
    EXPECT_FALSE(WaitForLooperThreads(before, std::chrono::milliseconds(20)));
    go.Release(1);
    ASSERT_TRUE(WaitForLooperThreads(before, std::chrono::seconds(5)));
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_EQ(CountLooperThreads(), before);
}

TEST(PLooper, TheLockOwnerIsTheOnlyThreadThatLocks) {
    PLooper looper("lock");
    auto lockElsewhere = [&looper] {
        bool locked = false;
        std::thread other([&] {
            locked = looper.Lock();
            if (locked) looper.Unlock();
        });
        other.join();
        return locked;
    };
    EXPECT_TRUE(lockElsewhere());
    // From here other threads are refused at once instead of waiting, though nobody holds the
    // lock. An owner of 0 lifts the restriction.
    looper.SetLockOwner(CurrentThreadId());
    EXPECT_FALSE(lockElsewhere());
    EXPECT_TRUE(looper.Lock());
    looper.Unlock();
    looper.SetLockOwner(0);
    EXPECT_TRUE(lockElsewhere());
}

TEST(PLooper, ReleasingTheLastReferenceQuits) {
    std::atomic<int> destroyed{0};
    auto* looper = new ProbeLooper("counted", &destroyed);
    looper->Run();
    looper->AddReference();
    // A new looper starts with one reference and AddReference made it two. This release leaves one
    // and answers false; the next reaches zero, answers true and has deleted the looper by the
    // time it returns.
    EXPECT_FALSE(looper->ReleaseReference());
    EXPECT_EQ(destroyed.load(), 0);
    EXPECT_TRUE(looper->ReleaseReference());
    EXPECT_EQ(destroyed.load(), 1);
}

TEST(PLooper, DestroyingARunningLooperStopsItsThreadFirst) {
    Log log;
    auto* looper = new PLooper("running");
    looper->AddMessageHandler(kWhatAny, &LogWhat, &log);
    looper->Run();
    looper->PostMessage(FourCC("live"));
    // Makes sure the message was dispatched; one still waiting could be lost when the looper is
    // deleted.
    log.WaitFor(1);
    // No Quit comes first: the destructor itself has to end the thread, which uses the looper and
    // the log.
    delete looper;
    EXPECT_EQ(log.Now().size(), 1u);
}

TEST(PLooper, NamesAreCutAndDefaulted) {
    // A null name gives the default text only in the constructor; SetName turns null into an empty
    // name.
    PLooper unnamed(nullptr);
    EXPECT_STREQ(unnamed.Name(), "unnamed looper");
    std::string longName(80, 'x');
    unnamed.SetName(longName.c_str());
    // Of 80 characters the first 63 are kept.
    EXPECT_EQ(std::string(unnamed.Name()), longName.substr(0, 63));
    unnamed.SetName(nullptr);
    EXPECT_STREQ(unnamed.Name(), "");
    int object = 0;
    unnamed.SetUserObject(&object);
    EXPECT_EQ(unnamed.UserObject(), &object);
}

}  // namespace
