#pragma once
// MIDIEventQueue: MIDI events on their way from the threads that receive them to the
// render thread, which applies them at the start of its next block. The ring is allocated
// once; any number of threads push without waiting for anybody (a slot is claimed by a
// compare-and-swap on the write index), and one reader at a time (the render thread, under
// the engine mutex) pops.
//
// A full queue refuses the event and the caller counts it. The last kReservedForReleases
// slots only take releasing events (note-offs and channel mode messages), so that a flood
// of controllers or note-ons cannot crowd out the note-offs that end the notes it started.

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/control/MIDIEvent.h"

class MIDIEventQueue {
public:
    // Room for the densest cycle of a sequencer's automation, a message or more per frame.
    static constexpr uint32_t kCapacity = 4096;  // a power of two
    static constexpr uint32_t kReservedForReleases = 256;

    MIDIEventQueue();
    MIDIEventQueue(const MIDIEventQueue&) = delete;
    MIDIEventQueue& operator=(const MIDIEventQueue&) = delete;

    // Any thread. False when the event found no room and was not queued.
    bool Push(const MIDIEvent& event, bool releasing);
    // One reader at a time. False when nothing (completely written) is waiting.
    bool Pop(MIDIEvent* event);
    // Events pushed and not yet popped; exact only while nobody pushes or pops.
    uint32_t Count() const;

private:
    struct Cell {
        // Tells the cell's state: index (free for the push of that index), index + 1
        // (written, ready for the pop of that index).
        std::atomic<uint64_t> sequence{0};
        MIDIEvent event;
    };
    static constexpr uint64_t kMask = kCapacity - 1;

    std::unique_ptr<Cell[]> cells_;
    alignas(64) std::atomic<uint64_t> writeIndex_{0};
    alignas(64) std::atomic<uint64_t> readIndex_{0};
};
