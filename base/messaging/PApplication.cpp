/*
 * Ties the application looper's start and quit to the event loop and keeps the calls to be run on
 * the main thread. AddMainThreadCall lists a heap copy under callsLock_ and wakes the loop, whose
 * passes run the due ones through DrainMainThreadCalls. Run starts the looper before it enters the
 * loop; Quit clears the running flag and then wakes the loop so that it returns.
 */
#include "base/messaging/PApplication.h"

#include "base/threads/PThread.h"
#include "base/threads/SystemTime.h"

namespace {

std::atomic<PApplication*> gCurrent{nullptr};

constexpr int32_t kWakeCode = 10;
constexpr uint32_t kAllWindows = 0xFFFFFFFF;

bool NotHandled(void*, PMessage*) {
    return false;
}

// Ends a call that ran and one that was dropped alike, so a released waiter cannot tell which
// happened.
void Finish(main_thread_call* call) {
    if (call->completion != nullptr) call->completion->Release(1);
    delete call;
}

}  // namespace

PApplication::PApplication(const char* signature, bool runsGuiLoop)
    : PLooper("APP"), runsGuiLoop_(runsGuiLoop) {
    (void)signature;
    AddMessageHandler(kWhatAny, &NotHandled, this);
    gCurrent.store(this);
    ReadFolders();
}

PApplication::~PApplication() {
    callsLock_.Lock();
    while (main_thread_call* call = calls_.RemoveItemAt(0)) Finish(call);
    callsLock_.Unlock();
    // The "APP" thread may write the settings: it ends before they are saved.
    if (!IsQuitting()) Quit();
    if (!settingsSaved_) SaveSettingsFile(true);
    PApplication* self = this;
    // Clears the pointer only while it still names this object; an application constructed later
    // stays current.
    gCurrent.compare_exchange_strong(self, nullptr);
}

PApplication* PApplication::Current() {
    return gCurrent.load();
}

uint32_t PApplication::Run() {
    RunWithHostLoop();
    if (runsGuiLoop_) RunEventLoop();
    return 0;
}

uint32_t PApplication::RunWithHostLoop() {
    // Set before the thread starts, so that a quit handled at once is not undone.
    if (runsGuiLoop_) guiLoopRunning_.store(!IsQuitting());
    PLooper::Run();
    mainThreadId_.store(CurrentThreadId());
    return 0;
}

void PApplication::Quit() {
    PLooper::Quit();
    if (!runsGuiLoop_) return;
    guiLoopRunning_.store(false);
    // After the flag: the loop sees it on the pass this wake-up starts.
    WakeMainThread();
}

void PApplication::WakeMainThread() {
    // Milliseconds cut to 32 bits, so the value wraps after about 49.7 days.
    uint32_t ticks = static_cast<uint32_t>(SystemTimeMicroseconds() / 1000);
    PushToolkitUserEvent({ToolkitUserEventType.load(), kWakeCode, kAllWindows, ticks});
}

void PApplication::AddMainThreadCall(main_thread_call call) {
    callsLock_.Lock();
    calls_.AddItem(new main_thread_call(std::move(call)));
    callsLock_.Unlock();
    // The call is already listed here, so the pass this wake-up starts can find it.
    WakeMainThread();
}

void PApplication::RunOnMainThread(std::function<void()> callable, int64_t due,
                                   PSemaphore* completion) {
    main_thread_call call;
    call.callable = std::move(callable);
    call.due = due;
    call.completion = completion;
    AddMainThreadCall(std::move(call));
}

int32_t PApplication::CountMainThreadCalls() {
    callsLock_.Lock();
    int32_t count = calls_.CountItems();
    callsLock_.Unlock();
    return count;
}

int64_t PApplication::NextMainThreadCallDue() {
    callsLock_.Lock();
    int64_t next = -1;
    for (int32_t i = 0; i < calls_.CountItems(); ++i) {
        const int64_t due = calls_.ItemAt(i)->due;
        // A negative next means nothing was taken yet. Due times 500, 0, 300 give 500, then 0, and
        // 300 no longer replaces it.
        if (next < 0 || due < next) next = due;
    }
    callsLock_.Unlock();
    return next;
}

void PApplication::DrainMainThreadCalls() {
    callsLock_.Lock();
    // Bounded by the entries present at the start: a call that adds another call does not
    // keep the walk going for ever.
    int32_t remaining = calls_.CountItems();
    // Index of the first entry not yet passed over. With A due, B later and C due, A is removed at
    // 0, B moves the index to 1, and C is removed at 1.
    int32_t position = 0;
    while (remaining-- > 0 && position < calls_.CountItems()) {
        main_thread_call* call = calls_.ItemAt(position);
        if (call->due != 0 && call->due > SystemTimeMicroseconds()) {
            ++position;
            continue;
        }
        // Taken out before the lock is released, so a drain started meanwhile cannot run it twice;
        // other threads can add calls while it runs.
        calls_.RemoveItemAt(position);
        callsLock_.Unlock();
        if (call->callback != nullptr) {
            call->callback(call->argument, call->userData);
        } else if (call->callable) {
            call->callable();
        }
        Finish(call);
        callsLock_.Lock();
    }
    callsLock_.Unlock();
}
