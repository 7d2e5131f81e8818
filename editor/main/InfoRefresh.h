#pragma once
// InfoRefresh: when the main window's info line (the partial and voice counts, a message
// of the engine, a first start's welcome panel waiting for the start-up messages to go)
// is refreshed. A timer of the window's timer service refreshes it every 100 ms, but only
// while something can change it: while voices sound or a count shown is not yet back at 0,
// while the welcome panel waits, and for a few refreshes after a message reached the
// engine (its notes start with the engine's next block). A refresh that finds nothing of
// that stops the timer; the next MIDI message the engine is handed starts it again, so an
// idle program's info line costs nothing.
//
// Threads: the refresh runs on the window's timer thread; the engine's MIDI input hook
// (any thread that hands the engine a message) starts the timer. While the timer runs the
// hook takes no lock; a start from idle and a stop decide and queue their timer command
// under one lock, so that a start never goes before the stop it follows.

#include <cstdint>
#include <functional>
#include <memory>

class SoundManager;
class TimerManager;

class InfoRefresh {
public:
    static constexpr int64_t kIntervalMicroseconds = 100000;
    // Refreshes that follow a start whatever they find.
    static constexpr int32_t kRefreshesAfterStart = 3;

    // Refreshes the info line; true while something it shows can still change by itself.
    using Refresh = std::function<bool()>;

    // Starts refreshing at once on the timer service; engine (may be null, else outlives
    // this) announces every MIDI message it is handed. Without it only Start starts the
    // timer again.
    InfoRefresh(TimerManager* timers, SoundManager* engine, Refresh refresh);
    // The hook is gone and the timer removed; a refresh under way may still finish, so the
    // refresh function must answer safely once its owner has gone.
    ~InfoRefresh();
    InfoRefresh(const InfoRefresh&) = delete;
    InfoRefresh& operator=(const InfoRefresh&) = delete;

    // Something the line shows may change: refreshing goes on, or starts within the
    // interval. A start from idle takes the lock and queues a timer command: not for an
    // audio thread.
    void Start();

    bool Running() const;
    // Refreshes so far.
    int64_t CountRefreshes() const;

private:
    struct State;
    static int32_t MIDIHook(void* context, uint32_t word);

    std::shared_ptr<State> state_;
    SoundManager* engine_;
};
