/*
 * Passes events through a ring whose cells carry sequence numbers. Push claims an index, writes
 * the event and then publishes it; Pop takes the published cell and frees it for the next lap.
 */
#include "engine/control/MIDIEventQueue.h"

static_assert((MIDIEventQueue::kCapacity & (MIDIEventQueue::kCapacity - 1)) == 0);
static_assert(MIDIEventQueue::kReservedForReleases < MIDIEventQueue::kCapacity);

MIDIEventQueue::MIDIEventQueue() : cells_(new Cell[kCapacity]) {
    for (uint64_t i = 0; i < kCapacity; ++i) cells_[i].sequence.store(i, std::memory_order_relaxed);
}

bool MIDIEventQueue::Push(const MIDIEvent& event, bool releasing) {
    // Ordinary events stop at 4096 - 256 = 3840 waiting; releasing ones may fill the ring.
    const uint64_t limit = releasing ? kCapacity : kCapacity - kReservedForReleases;
    uint64_t index = writeIndex_.load(std::memory_order_relaxed);
    for (;;) {
        Cell& cell = cells_[index & kMask];
        const uint64_t sequence = cell.sequence.load(std::memory_order_acquire);
        // Zero means the cell is free for this index, and the signed difference tells a full ring
        // from a lost race.
        const auto lag = static_cast<int64_t>(sequence - index);
        if (lag < 0) return false;  // the reader has not freed this cell yet: full
        if (lag > 0) {
            // Another writer took this index; try the current one.
            index = writeIndex_.load(std::memory_order_relaxed);
            continue;
        }
        if (index - readIndex_.load(std::memory_order_acquire) >= limit) return false;
        if (writeIndex_.compare_exchange_weak(index, index + 1, std::memory_order_relaxed)) {
            cell.event = event;
            // The release store comes after the event is written, so a reader that sees index + 1
            // also sees the whole event.
            cell.sequence.store(index + 1, std::memory_order_release);
            return true;
        }
    }
}

bool MIDIEventQueue::Pop(MIDIEvent* event) {
    const uint64_t index = readIndex_.load(std::memory_order_relaxed);
    Cell& cell = cells_[index & kMask];
    if (cell.sequence.load(std::memory_order_acquire) != index + 1) return false;
    *event = cell.event;
    // Frees the cell for the push one lap later: after index 5 it holds 4101.
    cell.sequence.store(index + kCapacity, std::memory_order_release);
    readIndex_.store(index + 1, std::memory_order_release);
    return true;
}

uint32_t MIDIEventQueue::Count() const {
    const uint64_t read = readIndex_.load(std::memory_order_acquire);
    const uint64_t written = writeIndex_.load(std::memory_order_acquire);
    return written > read ? static_cast<uint32_t>(written - read) : 0;
}
