#pragma once
// TimerManager: timed callbacks on a thread of its own. Callers never touch the timer list:
// they queue commands (add, remove, restart, disable, change the interval) that the timer
// thread applies at the start of its next pass, so no caller ever waits for a running
// callback. Between passes the thread sleeps until the nearest due timer, or for as long
// as no timer is armed; a queued command wakes it early. An idle manager costs nothing.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "base/containers/TArray.h"
#include "base/containers/TObjectList.h"
#include "base/threads/PLock.h"
#include "base/threads/PThread.h"

class TimerManager;

// Called with the number of earlier calls; false removes the timer.
using TimerCallable = std::function<bool(int32_t calls)>;
using TimerCallback = bool (*)(void* userData, int32_t calls);
// True makes an idle manager (no timers left) end itself.
using TimerIdleHandler = std::function<bool(TimerManager* manager)>;
// The time in microseconds that due times are kept on. It must run at the speed of real
// time, or stand still between the moves its owner announces with Sync (a test's clock).
using TimerClock = std::function<int64_t()>;

struct timer_data {
    // Chosen by the caller; several timers may share an id.
    int32_t id = 0;
    TimerCallable callable;
    TimerCallback callback = nullptr;
    void* userData = nullptr;
    // System time (us) of the next call; 0 means not armed.
    int64_t due = 0;
    int64_t firstDelay = 0;
    // 0 makes the timer one-shot.
    int64_t interval = 0;
    // 0 forever; -1 once, then idle until restarted; n > 0 at most n calls in all.
    int32_t repeat = 0;
    int32_t calls = 0;
    // Not added when a timer with the same id is already listed.
    bool unique = false;
};

// 1 for n < 2, else the power of two nearest to n (the larger on a tie), at most 2^30.
int32_t NearestPowerOfTwo(int32_t n);

class TimerManager {
public:
    static constexpr int64_t kMaxTick = 1024000;

    // Starts the thread ("HelpTimer") at priority 7 (lowerPriority) or 10. Due times are
    // kept on the clock given, SystemTimeMicroseconds without one.
    explicit TimerManager(bool lowerPriority, TimerClock clock = nullptr);
    TimerManager(const TimerManager&) = delete;
    TimerManager& operator=(const TimerManager&) = delete;
    // Stops the thread, waiting as long as a running pass takes, then frees every timer.
    ~TimerManager();

    // The record identifies the timer in later commands. It belongs to the manager.
    timer_data* AddTimer(TimerCallable callable, int32_t id, int64_t firstDelay, int64_t interval,
                         int32_t repeat, bool unique);
    timer_data* AddTimer(TimerCallback callback, void* userData, int32_t id, int64_t firstDelay,
                         int64_t interval, int32_t repeat, bool unique);
    void RemoveTimer(timer_data* timer);
    // -1 removes every timer.
    void RemoveTimer(int32_t id);
    // Arms the timer at now + interval (now + first delay for a one-shot timer).
    void RestartTimer(timer_data* timer);
    void RestartTimer(int32_t id);
    void DisableTimer(timer_data* timer);
    void DisableTimer(int32_t id);
    void SetInterval(timer_data* timer, int64_t interval);
    void SetInterval(int32_t id, int64_t interval);
    void SetIdleHandler(TimerIdleHandler handler);

    // Whether a listed timer has the id; the first one goes to out when given.
    bool FindTimer(int32_t id, timer_data** out);
    // Wakes the thread and returns once it has ended a pass that began after the call:
    // the commands queued before are applied, and the timers due by the clock at that
    // pass's start have run. A test that moved its clock calls it to run what fell due.
    // Never with a lock held that a callback may take. On the timer thread itself (a
    // callback), and once the thread has ended, it only waits until no other thread is
    // inside a pass.
    void Sync();
    // The period in which the listed timers' due times fall on whole steps (a power-of-two
    // number of milliseconds near an eighth of each period), at most kMaxTick.
    int64_t GetTick(bool includeFirstDelays);
    // Passes the thread has run: one per due time and per wake-up by a command or Sync.
    int64_t CountPasses();

private:
    enum CommandKind : int32_t {
        kAdd = 0,
        kRemove = 1,
        kRemoveId = 2,
        kRestart = 3,
        kRestartId = 4,
        kDisable = 5,
        kDisableId = 6,
        kSetInterval = 7,
        kSetIntervalId = 8,
    };
    struct Command {
        int32_t kind;
        timer_data* timer;
        int32_t id;
        int64_t value;
    };

    static uint32_t ThreadMain(void* argument);
    // True when the manager ended itself through the idle handler. Otherwise the nearest
    // due time of the listed timers goes to nextDue (0 when none is armed).
    bool RunPass(int64_t* nextDue);
    // With the command lock held: sleeps until nextDue, a queued command, a Sync or the
    // stop, whichever comes first. False once the thread is to stop.
    bool WaitForWork(std::unique_lock<std::mutex>& hold, int64_t nextDue);
    int64_t Now() const;
    void Queue(int32_t kind, timer_data* timer, int32_t id, int64_t value);
    // With the command lock held: appends and wakes the thread.
    void AppendLocked(const Command& command);
    timer_data* NewTimer(int32_t id, int64_t firstDelay, int64_t interval, int32_t repeat,
                         bool unique);
    void ProcessCommands();
    void Apply(const Command& command);
    int64_t ComputeTick(bool includeFirstDelays) const;
    bool IsListed(const timer_data* timer) const;
    void FreeEverything();

    TimerClock clock_;
    std::atomic<bool> running_{true};
    std::atomic<bool> finished_{false};
    TObjectList<timer_data*> timers_;
    PLock timerLock_;
    TimerIdleHandler idleHandler_;
    std::mutex idleLock_;
    // Guards the command queue and the wake-up counts below; the thread sleeps on it.
    std::mutex commandLock_;
    std::condition_variable wake_;
    std::condition_variable passEnded_;
    TArray<Command> commands_;
    uint64_t syncRequests_ = 0;
    uint64_t syncsSeen_ = 0;
    int64_t passesBegun_ = 0;
    int64_t passesEnded_ = 0;
    // Filled while collecting; kept to spare an allocation per pass.
    TArray<timer_data*> due_;
    // Last, so that the thread starts once everything above exists.
    PThread thread_;
};
