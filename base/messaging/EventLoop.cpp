/*
 * Sends each loop operation through an atomic function pointer, which starts at a built-in version
 * and can be replaced by a toolkit's hook. The built-in versions share one mutex-guarded queue:
 * HeadlessPush appends and signals, and HeadlessLoop takes events out, drains the application's
 * main-thread calls and sleeps. An event's fields are not looked at there; its arrival alone
 * causes the drain.
 */
#include "base/messaging/EventLoop.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "base/messaging/PApplication.h"

std::atomic<uint32_t> ToolkitUserEventType{0x8000};

namespace {

// Wake-ups beyond this many pending ones carry nothing new and are dropped.
constexpr size_t kMaxPendingEvents = 1024;
constexpr auto kIdleWait = std::chrono::milliseconds(10);

struct HeadlessQueue {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<ToolkitUserEvent> events;
};

// Built on first use, so a push made during static initialisation already finds a constructed
// queue.
HeadlessQueue& Queue() {
    static HeadlessQueue queue;
    return queue;
}

bool HeadlessPush(const ToolkitUserEvent& event) {
    HeadlessQueue& queue = Queue();
    {
        std::lock_guard<std::mutex> hold(queue.mutex);
        if (queue.events.size() >= kMaxPendingEvents) return false;
        queue.events.push_back(event);
    }
    // Signalled after the lock is released, so the woken thread does not run straight into a held
    // mutex.
    queue.arrived.notify_one();
    return true;
}

bool HeadlessTake(ToolkitUserEvent* event) {
    HeadlessQueue& queue = Queue();
    std::lock_guard<std::mutex> hold(queue.mutex);
    if (queue.events.empty()) return false;
    *event = queue.events.front();
    queue.events.pop_front();
    return true;
}

void HeadlessWait() {
    HeadlessQueue& queue = Queue();
    std::unique_lock<std::mutex> hold(queue.mutex);
    // The predicate is checked before sleeping, so an event pushed since the last HeadlessTake
    // ends the wait at once.
    queue.arrived.wait_for(hold, kIdleWait, [&queue] { return !queue.events.empty(); });
}

void HeadlessLoop() {
    for (;;) {
        PApplication* app = PApplication::Current();
        if (app == nullptr || !app->IsGuiLoopRunning()) return;
        ToolkitUserEvent event;
        while (HeadlessTake(&event)) app->DrainMainThreadCalls();
        // Calls that were not due yet get their turn without a new wake-up.
        app->DrainMainThreadCalls();
        HeadlessWait();
    }
}

void NoPump(void*) {}

// Never null: InstallToolkitHooks stores the built-in function for a missing hook, so the callers
// below need no check.
std::atomic<void (*)()> gRunEventLoop{&HeadlessLoop};
std::atomic<bool (*)(const ToolkitUserEvent&)> gPushUserEvent{&HeadlessPush};
std::atomic<void (*)(void*)> gPumpPendingMessages{&NoPump};

}  // namespace

void InstallToolkitHooks(const ToolkitHooks& hooks) {
    gRunEventLoop.store(hooks.runEventLoop != nullptr ? hooks.runEventLoop : &HeadlessLoop);
    gPushUserEvent.store(hooks.pushUserEvent != nullptr ? hooks.pushUserEvent : &HeadlessPush);
    gPumpPendingMessages.store(hooks.pumpPendingMessages != nullptr ? hooks.pumpPendingMessages
                                                                    : &NoPump);
}

void RunEventLoop() {
    gRunEventLoop.load()();
}

bool PushToolkitUserEvent(const ToolkitUserEvent& event) {
    return gPushUserEvent.load()(event);
}

void PumpPendingMessages(void* window) {
    gPumpPendingMessages.load()(window);
}
