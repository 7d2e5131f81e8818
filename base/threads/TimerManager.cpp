#include "base/threads/TimerManager.h"

#include <utility>

#include "base/threads/SystemTime.h"

namespace {

constexpr int32_t kNormalPriority = 10;
constexpr int32_t kLowPriority = 7;
constexpr int64_t kStopPollStep = 100000;

// A whole number of milliseconds that is a power of two.
bool IsPowerOfTwoMilliseconds(int64_t us) {
    if (us <= 0 || us % 1000 != 0) return false;
    int64_t ms = us / 1000;
    return (ms & (ms - 1)) == 0;
}

int64_t TickFor(int64_t us) {
    if (IsPowerOfTwoMilliseconds(us)) return us;
    int64_t eighth = us / 8 / 1000;
    if (eighth > INT32_MAX) eighth = INT32_MAX;
    return int64_t{NearestPowerOfTwo(static_cast<int32_t>(eighth))} * 1000;
}

}  // namespace

int32_t NearestPowerOfTwo(int32_t n) {
    if (n < 2) return 1;
    int64_t lower = 1;
    while (lower * 2 <= n) lower *= 2;
    if (lower == n) return n;
    int64_t upper = lower * 2;
    int64_t nearest = (n - lower < upper - n) ? lower : upper;
    return nearest > (int64_t{1} << 30) ? (1 << 30) : static_cast<int32_t>(nearest);
}

TimerManager::TimerManager(bool lowerPriority, int64_t tick)
    : tick_(tick),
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
    running_.store(false);
    while (!finished_.load()) SleepMicroseconds(kStopPollStep);
    FreeEverything();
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
    timer->due = SystemTimeMicroseconds() + firstDelay;
    commands_.AddItem(Command{kAdd, timer, id, 0});
    return timer;
}

timer_data* TimerManager::AddTimer(TimerCallback callback, void* userData, int32_t id,
                                   int64_t firstDelay, int64_t interval, int32_t repeat,
                                   bool unique) {
    timer_data* timer = NewTimer(id, firstDelay, interval, repeat, unique);
    timer->callback = callback;
    timer->userData = userData;
    std::lock_guard<std::mutex> hold(commandLock_);
    timer->due = SystemTimeMicroseconds() + firstDelay;
    commands_.AddItem(Command{kAdd, timer, id, 0});
    return timer;
}

void TimerManager::Queue(int32_t kind, timer_data* timer, int32_t id, int64_t value) {
    std::lock_guard<std::mutex> hold(commandLock_);
    commands_.AddItem(Command{kind, timer, id, value});
}

void TimerManager::RemoveTimer(timer_data* timer) {
    Queue(kRemove, timer, 0, 0);
}

void TimerManager::RemoveTimer(int32_t id) {
    Queue(kRemoveId, nullptr, id, 0);
}

void TimerManager::RestartTimer(timer_data* timer) {
    Queue(kRestart, timer, 0, SystemTimeMicroseconds());
}

void TimerManager::RestartTimer(int32_t id) {
    Queue(kRestartId, nullptr, id, SystemTimeMicroseconds());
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
    std::lock_guard<std::mutex> hold(idleLock_);
    idleHandler_ = std::move(handler);
}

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
    timerLock_.Lock();
    timerLock_.Unlock();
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

void TimerManager::ProcessCommands() {
    std::lock_guard<std::mutex> hold(commandLock_);
    if (commands_.Count() == 0) return;
    // Commands queued for records already removed (and freed) are matched against the
    // list only, never followed.
    for (int32_t i = 0; i < commands_.Count(); ++i) Apply(commands_[i]);
    commands_.SetCount(0);
    int64_t wanted = ComputeTick(true);
    if (wanted < tick_.load()) tick_.store(wanted);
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

bool TimerManager::RunPass() {
    int64_t now = SystemTimeMicroseconds();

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
            RemoveTimer(timer);
        } else if (timer->repeat == 0) {
            timer->due = now + timer->interval;
        } else if (timer->repeat == -1) {
            timer->due = 0;
        } else if (timer->repeat > 0 && timer->calls < timer->repeat) {
            timer->due = now + timer->interval;
        } else {
            RemoveTimer(timer);
        }
    }

    timerLock_.Lock();
    ProcessCommands();
    bool empty = timers_.IsEmpty();
    timerLock_.Unlock();

    if (empty) {
        TimerIdleHandler handler;
        {
            std::lock_guard<std::mutex> hold(idleLock_);
            handler = idleHandler_;
        }
        if (handler && handler(this)) {
            running_.store(false);
            finished_.store(true);
            delete this;
            return true;
        }
    }
    return false;
}

uint32_t TimerManager::ThreadMain(void* argument) {
    auto* manager = static_cast<TimerManager*>(argument);
    SetCurrentThreadName("timerthread");
    while (manager->running_.load()) {
        if (manager->RunPass()) return 0;
        SleepMicroseconds(manager->tick_.load());
    }
    manager->finished_.store(true);
    return 0;
}
