#include "base/threads/SnapshotReaders.h"

#include <atomic>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace snapshots {
namespace {

struct Retired {
    const void* object;
    FreeFunction free;
    uint64_t flips;  // the flips done when it was retired
};

struct alignas(64) Slot {
    std::atomic<int64_t> readers{0};
};

struct Domain {
    std::atomic<uint32_t> epoch{0};
    Slot slots[2];
    std::mutex mutex;  // the fields below
    uint64_t flips = 0;
    // Every reader that counted itself in before flip number `drained` has left.
    uint64_t drained = 0;
    std::vector<Retired> retired;
};

// Never destroyed: a snapshot may be retired while static objects go at exit.
Domain& TheDomain() {
    static Domain* domain = new Domain();
    return *domain;
}

struct Watchers {
    // Held while the watchers are called, so that unwatching waits for a call under way.
    std::mutex mutex;
    std::vector<std::pair<WaitingWatcher, void*>> list;
};

// Never destroyed, as the domain.
Watchers& TheWatchers() {
    static Watchers* watchers = new Watchers();
    return *watchers;
}

struct ThreadState {
    int32_t depth = 0;
    int32_t counted = -1;  // the slot this thread's outermost ReadScope counted in
};

thread_local ThreadState tState;

// With the domain's mutex held. Flips when the slot readers left before the last flip is
// empty, then frees what no reader can hold any more.
void ReclaimLocked(Domain& d) {
    const uint32_t current = d.epoch.load();
    // No reader at all: one that counts itself in from now on finds only what replaced the
    // retired objects.
    if (d.slots[current].readers.load() == 0 && d.slots[current ^ 1].readers.load() == 0) {
        for (const Retired& item : d.retired) item.free(item.object);
        d.retired.clear();
        return;
    }
    if (d.slots[current ^ 1].readers.load() == 0) {
        d.drained = d.flips;
        d.epoch.store(current ^ 1);
        ++d.flips;
    }
    // An object retired after flip f may be held by readers counted in before flip f + 1.
    size_t kept = 0;
    for (size_t i = 0; i < d.retired.size(); ++i) {
        Retired item = d.retired[i];
        if (item.flips < d.drained) {
            item.free(item.object);
        } else {
            d.retired[kept++] = item;
        }
    }
    d.retired.resize(kept);
}

}  // namespace

ReadScope::ReadScope() {
    if (tState.depth++ > 0) return;
    Domain& d = TheDomain();
    for (;;) {
        const uint32_t slot = d.epoch.load();
        d.slots[slot].readers.fetch_add(1);
        // Counted in the slot the epoch still names: a reclaim that flips from here on
        // waits for this reader.
        if (d.epoch.load() == slot) {
            tState.counted = static_cast<int32_t>(slot);
            return;
        }
        d.slots[slot].readers.fetch_sub(1);
    }
}

ReadScope::~ReadScope() {
    if (--tState.depth > 0 || tState.counted < 0) return;
    TheDomain().slots[tState.counted].readers.fetch_sub(1);
    tState.counted = -1;
}

CoveredScope::CoveredScope() {
    ++tState.depth;
}

CoveredScope::~CoveredScope() {
    --tState.depth;
}

bool InReadScope() {
    return tState.depth > 0;
}

void Retire(const void* object, FreeFunction free) {
    if (object == nullptr || free == nullptr) return;
    Domain& d = TheDomain();
    bool waiting = false;
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        d.retired.push_back(Retired{object, free, d.flips});
        ReclaimLocked(d);
        waiting = !d.retired.empty();
    }
    if (!waiting) return;
    Watchers& w = TheWatchers();
    std::lock_guard<std::mutex> lock(w.mutex);
    for (const auto& [watcher, context] : w.list) watcher(context);
}

void WatchWaiting(WaitingWatcher watcher, void* context) {
    if (watcher == nullptr) return;
    Watchers& w = TheWatchers();
    std::lock_guard<std::mutex> lock(w.mutex);
    w.list.emplace_back(watcher, context);
}

void UnwatchWaiting(WaitingWatcher watcher, void* context) {
    Watchers& w = TheWatchers();
    std::lock_guard<std::mutex> lock(w.mutex);
    std::erase(w.list, std::make_pair(watcher, context));
}

void Reclaim() {
    Domain& d = TheDomain();
    std::lock_guard<std::mutex> lock(d.mutex);
    ReclaimLocked(d);
}

int32_t CountRetired() {
    Domain& d = TheDomain();
    std::lock_guard<std::mutex> lock(d.mutex);
    return static_cast<int32_t>(d.retired.size());
}

}  // namespace snapshots
