#pragma once
// SnapshotReaders: when an immutable snapshot that an editing thread replaced may be freed.
// Editors publish copies of shared settings through atomic pointers; the render path reads
// them without a lock. A reader announces itself with a ReadScope for as long as it may
// hold a snapshot; the editor that replaces one hands the old copy to Retire, and it is
// freed on an editing thread once every reader that could have seen it has left.
//
// Readers are counted in one of two slots, chosen by an epoch that reclaiming flips: a
// scope counts itself into the current slot once, however deeply scopes nest on its
// thread. Reclaiming never waits: it flips the epoch when the earlier slot is empty and
// frees what was retired before that slot's readers arrived; the rest waits for a later
// Retire or Reclaim. A render pass takes one scope per pass; the workers rendering jobs of
// that pass mark themselves with a CoveredScope, which touches no shared memory, so reading
// a snapshot costs the render path no atomic read-modify-write.

#include <cstdint>

namespace snapshots {

// Counts the thread as a reader until it goes (nested scopes count once).
class ReadScope {
public:
    ReadScope();
    ~ReadScope();
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;
};

// Marks the thread as a reader without counting it: only for a thread that does work on
// behalf of another thread's ReadScope, which is held until that work is done (a worker
// rendering a job of a pass whose caller waits for every job).
class CoveredScope {
public:
    CoveredScope();
    ~CoveredScope();
    CoveredScope(const CoveredScope&) = delete;
    CoveredScope& operator=(const CoveredScope&) = delete;
};

// The calling thread is inside a ReadScope or a CoveredScope: a render pass, so far as the
// readers of snapshots are concerned.
bool InReadScope();

using FreeFunction = void (*)(const void* object);

// Frees the object with the function once no reader that may hold it is left; null is
// ignored. Editing threads only: it may free other retired objects meanwhile. Never call
// it inside a ReadScope.
void Retire(const void* object, FreeFunction free);
// Frees what can be freed now. Editing threads only.
void Reclaim();
// Retired objects not yet freed.
int32_t CountRetired();

// Told when a Retire leaves objects waiting for readers, on the retiring thread and
// outside this module's other locks: the watcher then calls Reclaim from an editing
// thread of its own until CountRetired is 0. Nothing waits unwatched for long: the next
// Retire reclaims too.
using WaitingWatcher = void (*)(void* context);
void WatchWaiting(WaitingWatcher watcher, void* context);
// Once it has returned the watcher is not called again (a call under way is waited for).
void UnwatchWaiting(WaitingWatcher watcher, void* context);

}  // namespace snapshots
