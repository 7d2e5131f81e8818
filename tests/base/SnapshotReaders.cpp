// A retired snapshot is freed only once no reader that may hold it is left, without an
// editor ever waiting for a reader, and readers that came later never hold it back.

#include "base/threads/SnapshotReaders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct Tracked {
    static inline std::atomic<int32_t> alive{0};
    explicit Tracked(int32_t v) : value(v) { alive.fetch_add(1); }
    ~Tracked() {
        value = -1;
        alive.fetch_sub(1);
    }
    int32_t value;
};

void FreeTracked(const void* object) {
    delete static_cast<const Tracked*>(object);
}

// A thread that holds a read scope (counted, or covered) until told to let go.
class Reader {
public:
    explicit Reader(bool covered = false)
        : thread_([this, covered] {
              if (covered) {
                  snapshots::CoveredScope scope;
                  Hold();
              } else {
                  snapshots::ReadScope scope;
                  Hold();
              }
          }) {
        while (!inside_.load()) std::this_thread::yield();
    }
    ~Reader() { Leave(); }
    void Leave() {
        release_.store(true);
        if (thread_.joinable()) thread_.join();
    }

private:
    void Hold() {
        inside_.store(true);
        while (!release_.load()) std::this_thread::yield();
    }

    std::atomic<bool> inside_{false};
    std::atomic<bool> release_{false};
    std::thread thread_;
};

TEST(SnapshotReaders, RetiredObjectsWaitForTheReadersThatMayHoldThem) {
    const int32_t before = Tracked::alive.load();
    // No reader anywhere: freed at once.
    snapshots::Retire(new Tracked(1), FreeTracked);
    EXPECT_EQ(Tracked::alive.load(), before);

    // A reader inside while the object is retired keeps it, however often the editors
    // reclaim, and returns are immediate all the same.
    {
        Reader reader;
        snapshots::Retire(new Tracked(2), FreeTracked);
        for (int32_t i = 0; i < 5; ++i) snapshots::Reclaim();
        EXPECT_EQ(Tracked::alive.load(), before + 1);
        reader.Leave();
        snapshots::Reclaim();
        EXPECT_EQ(Tracked::alive.load(), before);
    }

    // A reader that came after the retirement does not hold it back.
    {
        Reader early;
        snapshots::Retire(new Tracked(3), FreeTracked);
        Reader late;
        early.Leave();
        snapshots::Reclaim();
        snapshots::Reclaim();
        EXPECT_EQ(Tracked::alive.load(), before);
    }
    EXPECT_EQ(snapshots::CountRetired(), 0);
}

TEST(SnapshotReaders, ScopesNestAndCoveredThreadsCountNothing) {
    EXPECT_FALSE(snapshots::InReadScope());
    {
        snapshots::ReadScope outer;
        {
            snapshots::ReadScope inner;
            snapshots::CoveredScope covered;
            EXPECT_TRUE(snapshots::InReadScope());
        }
        EXPECT_TRUE(snapshots::InReadScope());
    }
    EXPECT_FALSE(snapshots::InReadScope());

    // A covered thread is a reader to itself but holds nothing back: the thread it works
    // for holds the scope.
    const int32_t before = Tracked::alive.load();
    Reader covered(true);
    snapshots::Retire(new Tracked(4), FreeTracked);
    EXPECT_EQ(Tracked::alive.load(), before);
}

TEST(SnapshotReaders, ReadersNeverSeeAFreedSnapshot) {
    // Readers load and check the published object while an editor replaces it as fast as
    // it can; a freed one would show as -1 (and to the sanitizers).
    std::atomic<const Tracked*> published{new Tracked(0)};
    std::atomic<bool> stop{false};
    std::atomic<int64_t> bad{0};
    std::vector<std::thread> readers;
    for (int32_t r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                snapshots::ReadScope scope;
                for (int32_t i = 0; i < 50; ++i) {
                    const Tracked* t = published.load(std::memory_order_acquire);
                    if (t->value < 0) bad.fetch_add(1);
                }
            }
        });
    }
    for (int32_t v = 1; v <= 20000; ++v) {
        snapshots::Retire(published.exchange(new Tracked(v)), FreeTracked);
    }
    stop.store(true);
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(bad.load(), 0);
    snapshots::Retire(published.exchange(nullptr), FreeTracked);
    snapshots::Reclaim();
    snapshots::Reclaim();
    EXPECT_EQ(snapshots::CountRetired(), 0);
}

// Watchers hear of a retirement only when it leaves something waiting for readers, on the
// retiring thread, and never once they have stopped watching.
TEST(SnapshotReaders, WatchersHearOfObjectsLeftWaiting) {
    std::atomic<int32_t> told{0};
    auto count = [](void* counter) { static_cast<std::atomic<int32_t>*>(counter)->fetch_add(1); };
    snapshots::WatchWaiting(count, &told);
    snapshots::Retire(new Tracked(5), FreeTracked);
    EXPECT_EQ(told.load(), 0) << "freed at once: nothing waits";
    {
        Reader reader;
        snapshots::Retire(new Tracked(6), FreeTracked);
        EXPECT_EQ(told.load(), 1);
        snapshots::UnwatchWaiting(count, &told);
        snapshots::Retire(new Tracked(7), FreeTracked);
        EXPECT_EQ(told.load(), 1);
    }
    snapshots::Reclaim();
    EXPECT_EQ(snapshots::CountRetired(), 0);
}

}  // namespace
