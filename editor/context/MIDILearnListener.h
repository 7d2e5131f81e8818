#pragma once
// MIDI learning: while the user moves a physical controller, a hook on the sound manager's
// MIDI input counts what arrives by source (note-ons, key and channel pressure, pitch bend,
// each controller number) and picks the source that leads: a note-on at once, any other
// source once it leads with ten messages. Everything heard while learning is consumed, so
// the sound does not play along. A waiting job learns of the result through a semaphore,
// which the pop-up's close handler releases too when the user gives up.
//
// LearnState is the counting record shared by every place that learns (a parameter row, the
// controller list); MIDILearnListener is the free-standing one that owns its hook.
//
// Threads: the hook runs on the MIDI threads, one at a time (the sound manager calls hooks
// under its hook lock); it allocates nothing and takes only the semaphore's lock. The
// result and the done flag are read on other threads once the semaphore was taken, or
// polled through their atomics.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class SoundManager;

struct LearnState {
    // Sources a learned result may name besides the controller numbers 0-127.
    static constexpr int32_t kPitchBend = 128;
    static constexpr int32_t kNoteOnVelocity = 129;
    static constexpr int32_t kChannelAftertouch = 131;
    static constexpr int32_t kKeyPressure = 132;
    // A source other than note-on must lead with this many messages.
    static constexpr int32_t kLeadToLearn = 10;

    // Counts the packed message (status | data1 << 8 | data2 << 16) and decides. 1: the
    // message is consumed; 0 once a source has been learned (the message passes on).
    int32_t Hear(uint32_t message);
    // Back to nothing heard and no result (the semaphore keeps its count).
    void Clear();

    // The semaphore: Release adds one and wakes a waiter; Wait blocks until one is there
    // and takes it; TryTake takes one only when there is one.
    void Release();
    void Wait();
    bool TryTake();

    std::atomic<bool> done{false};
    int32_t noteOns = 0;
    int32_t pitchBends = 0;
    int32_t keyPressures = 0;
    int32_t channelPressures = 0;
    int32_t controllers[128] = {};
    std::atomic<int32_t> result{-1};

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    int32_t count_ = 0;
    bool ready_ = false;
};

class MIDILearnListener {
public:
    // Clears the counts and registers the hook on the manager's MIDI input.
    explicit MIDILearnListener(SoundManager* manager);
    // Removes the hook when it is still registered.
    ~MIDILearnListener();
    MIDILearnListener(const MIDILearnListener&) = delete;
    MIDILearnListener& operator=(const MIDILearnListener&) = delete;

    // Unregisters the hook; later calls do nothing.
    void RemoveHook();
    bool Active() const { return active_; }
    bool Learned() const { return state.done.load(); }
    // The learned source, -1 while none.
    int32_t LearnedSource() const { return state.result.load(); }

    // The hook the manager calls with the listener as its context.
    static int32_t LearnHook(void* listener, uint32_t message);

    LearnState state;

private:
    SoundManager* manager_;
    bool active_ = false;
};
