/*
 * Runs timer callbacks on one thread and lets other threads change timers by queueing commands. A
 * change is appended under commandLock_ and wakes the thread; each pass applies the queue, calls
 * the due timers with timerLock_ released, applies the queue again and works out the next due
 * time. Locks nest as timerLock_ then commandLock_, and commandLock_ then idleLock_. Destruction
 * clears running_ and waits for finished_ before freeing records. A due time of 0 means the timer
 * is parked: it stays listed but does not fire.
 */
#include "base/threads/TimerManager.h"

#include <chrono>
#include <utility>

#include "base/threads/SystemTime.h"

namespace {

constexpr int32_t kNormalPriority = 10;
constexpr int32_t kLowPriority = 7;

// A whole number of milliseconds that is a power of two.
bool IsPowerOfTwoMilliseconds(int64_t us) {
    if (us <= 0 || us % 1000 != 0) return false;
    int64_t ms = us / 1000;
    return (ms & (ms - 1)) == 0;
}

// Picks a tick near an eighth of the delay: 50000 us gives 50000 / 8 / 1000 = 6, which rounds to
// 8, so 8000 us; 16000 us is already a power of two in milliseconds and stays.
int64_t TickFor(int64_t us) {
    if (IsPowerOfTwoMilliseconds(us)) return us;
    int64_t eighth = us / 8 / 1000;
    if (eighth > INT32_MAX) eighth = INT32_MAX;
    return int64_t{NearestPowerOfTwo(static_cast<int32_t>(eighth))} * 1000;
}

}  // namespace

// Takes the closer of the two powers around n; a tie goes up, so 5 gives 4 and 6 gives 8. The
// result is capped at 2^30, the largest power an int32_t holds.
int32_t NearestPowerOfTwo(int32_t n) {
    if (n < 2) return 1;
    int64_t lower = 1;
    while (lower * 2 <= n) lower *= 2;
    if (lower == n) return n;
    int64_t upper = lower * 2;
    int64_t nearest = (n - lower < upper - n) ? lower : upper;
    return nearest > (int64_t{1} << 30) ? (1 << 30) : static_cast<int32_t>(nearest);
}

TimerManager::TimerManager(bool lowerPriority, TimerClock clock)
    : clock_(std::move(clock)),
      thread_("HelpTimer", &TimerManager::ThreadMain,
              lowerPriority ? kLowPriority : kNormalPriority, this) {
    commands_.SetGrowStep(32);
    commands_.Reserve(16);
    if (thread_.GetStatus() != 0 || thread_.Resume() != 0) {
        // No thread: nothing to wait for on destruction.
        running_.store(false);
        finished_.store(true);
    }
}

TimerManager::~TimerManager() {
    {
        // running_ changes under commandLock_ so that the thread cannot test it, miss the
        // notification and then sleep. Never delete the manager from a timer callback: the wait
        // would be for the calling thread itself.
        std::unique_lock<std::mutex> hold(commandLock_);
        running_.store(false);
        wake_.notify_all();
        // Ended by its idle handler, the thread destroys the manager itself and has
        // finished already.
        passEnded_.wait(hold, [this] { return finished_.load(); });
    }
    FreeEverything();
}

// An injected clock must count microseconds, since WaitForWork turns the difference into a real
// wait. It may be called with commandLock_ held, so it must not call back into the manager.
int64_t TimerManager::Now() const {
    return clock_ ? clock_() : SystemTimeMicroseconds();
}

void TimerManager::FreeEverything() {
    std::lock_guard<std::mutex> hold(commandLock_);
    // Records whose add was never applied belong to nobody else.
    for (const Command& command : commands_)
        if (command.kind == kAdd && !IsListed(command.timer)) delete command.timer;
    commands_.FreeAll();
    timers_.MakeEmpty();
    std::lock_guard<std::mutex> idle(idleLock_);
    idleHandler_ = nullptr;
}

timer_data* TimerManager::NewTimer(int32_t id, int64_t firstDelay, int64_t interval, int32_t repeat,
                                   bool unique) {
    auto* timer = new timer_data;
    timer->id = id;
    timer->firstDelay = firstDelay;
    timer->interval = interval;
    timer->repeat = repeat;
    timer->unique = unique;
    return timer;
}

timer_data* TimerManager::AddTimer(TimerCallable callable, int32_t id, int64_t firstDelay,
                                   int64_t interval, int32_t repeat, bool unique) {
    timer_data* timer = NewTimer(id, firstDelay, interval, repeat, unique);
    timer->callable = std::move(callable);
    std::lock_guard<std::mutex> hold(commandLock_);
    // The first due time counts from this call and not from the pass that applies the add. That
    // pass frees the record when a unique id is taken, so the returned pointer may not stay valid.
    timer->due = Now() + firstDelay;
    AppendLocked(Command{kAdd, timer, id, 0});
    return timer;
}

timer_data* TimerManager::AddTimer(TimerCallback callback, void* userData, int32_t id,
                                   int64_t firstDelay, int64_t interval, int32_t repeat,
                                   bool unique) {
    timer_data* timer = NewTimer(id, firstDelay, interval, repeat, unique);
    timer->callback = callback;
    timer->userData = userData;
    std::lock_guard<std::mutex> hold(commandLock_);
    timer->due = Now() + firstDelay;
    AppendLocked(Command{kAdd, timer, id, 0});
    return timer;
}

void TimerManager::AppendLocked(const Command& command) {
    commands_.AddItem(command);
    wake_.notify_one();
}

void TimerManager::Queue(int32_t kind, timer_data* timer, int32_t id, int64_t value) {
    std::lock_guard<std::mutex> hold(commandLock_);
    AppendLocked(Command{kind, timer, id, value});
}

void TimerManager::RemoveTimer(timer_data* timer) {
    Queue(kRemove, timer, 0, 0);
}

void TimerManager::RemoveTimer(int32_t id) {
    Queue(kRemoveId, nullptr, id, 0);
}

void TimerManager::RestartTimer(timer_data* timer) {
    // The time is taken now, so a delay before the command is applied does not postpone the
    // restarted timer.
    Queue(kRestart, timer, 0, Now());
}

void TimerManager::RestartTimer(int32_t id) {
    Queue(kRestartId, nullptr, id, Now());
}

void TimerManager::DisableTimer(timer_data* timer) {
    Queue(kDisable, timer, 0, 0);
}

void TimerManager::DisableTimer(int32_t id) {
    Queue(kDisableId, nullptr, id, 0);
}

void TimerManager::SetInterval(timer_data* timer, int64_t interval) {
    Queue(kSetInterval, timer, 0, interval);
}

void TimerManager::SetInterval(int32_t id, int64_t interval) {
    Queue(kSetIntervalId, nullptr, id, interval);
}

void TimerManager::SetIdleHandler(TimerIdleHandler handler) {
    {
        // idleLock_ is released before commandLock_ is taken, because FreeEverything nests them
        // the other way round.
        std::lock_guard<std::mutex> hold(idleLock_);
        idleHandler_ = std::move(handler);
    }
    // An empty manager sleeps until something wakes it: a pass asks the new handler now.
    std::lock_guard<std::mutex> hold(commandLock_);
    // A bare notification would not do: WaitForWork goes back to sleep while it sees no command,
    // new request or due timer.
    ++syncRequests_;
    wake_.notify_one();
}

// Finds the first listed match and leaves *out alone on a miss. An add still queued is not found
// until a pass applies it, and a later pass may free a found record once the lock is released.
bool TimerManager::FindTimer(int32_t id, timer_data** out) {
    timerLock_.Lock();
    timer_data* found = nullptr;
    for (timer_data* timer : timers_) {
        if (timer->id == id) {
            found = timer;
            break;
        }
    }
    timerLock_.Unlock();
    if (found && out) *out = found;
    return found != nullptr;
}

void TimerManager::Sync() {
    // On the timer thread, waiting for a pass would wait for itself, so a callback goes straight
    // to the lock.
    if (CurrentThreadId() != thread_.GetThreadId()) {
        std::unique_lock<std::mutex> hold(commandLock_);
        if (!finished_.load()) {
            // A pass under way may already have drained the queue, so a later one is wanted: with
            // 5 begun and 4 ended, the caller waits until 6 have ended.
            const int64_t wanted = passesBegun_ + 1;
            ++syncRequests_;
            wake_.notify_one();
            passEnded_.wait(hold, [&] { return passesEnded_ >= wanted || finished_.load(); });
            return;
        }
    }
    timerLock_.Lock();
    timerLock_.Unlock();
}

int64_t TimerManager::CountPasses() {
    std::lock_guard<std::mutex> hold(commandLock_);
    return passesBegun_;
}

int64_t TimerManager::GetTick(bool includeFirstDelays) {
    timerLock_.Lock();
    int64_t tick = ComputeTick(includeFirstDelays);
    timerLock_.Unlock();
    return tick < kMaxTick ? tick : kMaxTick;
}

bool TimerManager::IsListed(const timer_data* timer) const {
    return timer != nullptr && timers_.IndexOf(timer) >= 0;
}

void TimerManager::Apply(const Command& command) {
    timer_data* timer = command.timer;
    switch (command.kind) {
        case kAdd: {
            timer_data* taken = nullptr;
            if (timer->unique) {
                for (timer_data* listed : timers_)
                    if (listed->id == timer->id) taken = listed;
            }
            // A unique timer whose id is taken never runs; its record is freed here.
            if (taken != nullptr)
                delete timer;
            else
                timers_.AddItem(timer);
            break;
        }
        case kRemove:
            if (IsListed(timer)) timers_.RemoveItem(timer);
            break;
        case kRemoveId:
            // The id -1 clears the whole list; the other commands by id match -1 literally.
            timers_.RemoveIf(
                [&](timer_data* t) { return command.id == -1 || t->id == command.id; });
            break;
        case kRestart:
        case kRestartId:
        case kDisable:
        case kDisableId:
        case kSetInterval:
        case kSetIntervalId: {
            bool byId = command.kind == kRestartId || command.kind == kDisableId ||
                        command.kind == kSetIntervalId;
            for (timer_data* t : timers_) {
                if (byId ? t->id != command.id : t != timer) continue;
                // With interval 0 the first delay is used again: a restart at 1000000 with first
                // delay 5000 is due at 1005000.
                if (command.kind == kRestart || command.kind == kRestartId)
                    t->due = command.value + (t->interval != 0 ? t->interval : t->firstDelay);
                else if (command.kind == kDisable || command.kind == kDisableId)
                    t->due = 0;
                else
                    t->interval = command.value;
            }
            break;
        }
        default:
            break;
    }
}

// Both callers hold timerLock_. Commands are applied in the order queued, so an add followed by
// its removal leaves nothing listed.
void TimerManager::ProcessCommands() {
    std::lock_guard<std::mutex> hold(commandLock_);
    if (commands_.Count() == 0) return;
    // Commands queued for records already removed (and freed) are matched against the
    // list only, never followed.
    for (int32_t i = 0; i < commands_.Count(); ++i) Apply(commands_[i]);
    commands_.SetCount(0);
}

int64_t TimerManager::ComputeTick(bool includeFirstDelays) const {
    int64_t result = kMaxTick;
    for (timer_data* timer : timers_) {
        if (includeFirstDelays && timer->firstDelay > 0) {
            int64_t candidate = TickFor(timer->firstDelay);
            if (candidate < result) result = candidate;
        }
        if (timer->interval != 0) {
            int64_t candidate = TickFor(timer->interval);
            if (candidate < result) result = candidate;
        }
    }
    return result < kMaxTick ? result : kMaxTick;
}

bool TimerManager::RunPass(int64_t* nextDue) {
    int64_t now = Now();

    timerLock_.Lock();
    ProcessCommands();
    due_.SetCount(0);
    for (timer_data* timer : timers_)
        if (timer->due != 0 && timer->due <= now) due_.AddItem(timer);
    timerLock_.Unlock();

    // Only this thread changes the list, so the collected records stay valid here.
    for (timer_data* timer : due_) {
        if (timer->due == 0 || timer->due > now) continue;
        int32_t calls = timer->calls++;
        bool again = timer->callback ? timer->callback(timer->userData, calls)
                                     : (timer->callable ? timer->callable(calls) : false);
        if (!again || timer->interval == 0) {
            // Removal is queued, so the record stays alive while due_ is walked and goes in the
            // ProcessCommands below.
            RemoveTimer(timer);
        } else if (timer->repeat == 0) {
            // Counted from the time of the pass, so missed periods are not made up: interval
            // 10000, due at 50000, pass at 53000 gives 63000.
            timer->due = now + timer->interval;
        } else if (timer->repeat == -1) {
            // Parked until a restart command gives it a due time again.
            timer->due = 0;
        } else if (timer->repeat > 0 && timer->calls < timer->repeat) {
            // With repeat 3 the calls leave timer->calls at 1, 2 and 3; the first two reschedule
            // and the third removes the timer.
            timer->due = now + timer->interval;
        } else {
            RemoveTimer(timer);
        }
    }

    timerLock_.Lock();
    // Applied after the rescheduling above, so a restart or disable queued by a callback overrides
    // the due time just set.
    ProcessCommands();
    bool empty = timers_.IsEmpty();
    int64_t nearest = 0;
    for (timer_data* timer : timers_)
        if (timer->due != 0 && (nearest == 0 || timer->due < nearest)) nearest = timer->due;
    timerLock_.Unlock();
    *nextDue = nearest;

    if (empty) {
        TimerIdleHandler handler;
        {
            std::lock_guard<std::mutex> hold(idleLock_);
            // The copy lets the handler run unlocked and replace idleHandler_ without destroying
            // the callable it runs in.
            handler = idleHandler_;
        }
        if (handler && handler(this)) {
            running_.store(false);
            // Set before the delete, as the destructor would otherwise wait for this very thread.
            finished_.store(true);
            delete this;
            return true;
        }
    }
    return false;
}

bool TimerManager::WaitForWork(std::unique_lock<std::mutex>& hold, int64_t nextDue) {
    while (running_.load()) {
        if (commands_.Count() > 0 || syncRequests_ != syncsSeen_) break;
        if (nextDue == 0) {
            wake_.wait(hold);
            continue;
        }
        const int64_t left = nextDue - Now();
        if (left <= 0) break;
        wake_.wait_for(hold, std::chrono::microseconds(left));
    }
    // Marked seen under the lock that also covers passesBegun_, so one pass answers all requests
    // made so far.
    syncsSeen_ = syncRequests_;
    return running_.load();
}

uint32_t TimerManager::ThreadMain(void* argument) {
    auto* manager = static_cast<TimerManager*>(argument);
    SetCurrentThreadName("timerthread");
    // The first pass runs at once: it applies what was queued before the thread started.
    int64_t nextDue = 1;
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(manager->commandLock_);
            if (!manager->WaitForWork(hold, nextDue)) break;
            ++manager->passesBegun_;
        }
        // True means the manager is already deleted, so nothing of it may be touched.
        if (manager->RunPass(&nextDue)) return 0;
        std::lock_guard<std::mutex> hold(manager->commandLock_);
        ++manager->passesEnded_;
        manager->passEnded_.notify_all();
    }
    // The destructor may free the manager as soon as the lock is let go.
    std::lock_guard<std::mutex> hold(manager->commandLock_);
    manager->finished_.store(true);
    manager->passEnded_.notify_all();
    return 0;
}
