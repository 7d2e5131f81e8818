// Per-window attachments: one of each kind per window, made on first use (also when two
// threads ask at once), found again by kind, and destroyed with their window.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/support/ui/HeadlessWindow.h"
#include "ui/core/window/UIWindowAttachments.h"

namespace {

// Exercises the attachment store of a window with a probe type whose constructor and destructor
// count into two shared counters. A test resets the counters it reads before creating its windows,
// then compares addresses to tell a found attachment from a new one. The counters are atomic
// because in the threaded test either thread may be the one that constructs.
std::atomic<int> made{0}, destroyed{0};

struct Rows : UIWindowAttachment {
    Rows() { ++made; }
    ~Rows() override { ++destroyed; }
    std::vector<int> rows;
};
struct Other : UIWindowAttachment {
    int value = 7;
};

TEST(WindowAttachments, OnePerKindAndWindowMadeOnFirstUseAndGoneWithTheWindow) {
    made = 0;
    destroyed = 0;
    {
        HeadlessWindow a(10, 10), b(10, 10);
        EXPECT_EQ(a.Attachments().Find<Rows>(), nullptr) << "not made by looking";
        Rows& rows = a.Attachments().Of<Rows>();
        rows.rows.push_back(1);
        EXPECT_EQ(&a.Attachments().Of<Rows>(), &rows);
        EXPECT_EQ(a.Attachments().Find<Rows>(), &rows);
        EXPECT_NE(&b.Attachments().Of<Rows>(), &rows) << "each window has its own";
        EXPECT_TRUE(b.Attachments().Of<Rows>().rows.empty());
        EXPECT_EQ(a.Attachments().Of<Other>().value, 7) << "another kind is another attachment";
        // One Rows for a and one for b; repeated Of calls add none, and Other does not touch the
        // counters.
        EXPECT_EQ(made.load(), 2);
        EXPECT_EQ(destroyed.load(), 0);
    }
    EXPECT_EQ(destroyed.load(), 2);
}

TEST(WindowAttachments, TwoThreadsAskingAtOnceGetTheSameOne) {
    made = 0;
    HeadlessWindow w(10, 10);
    Rows* seen[2] = {nullptr, nullptr};
    std::atomic<bool> go{false};
    std::thread other([&] {
        while (!go.load()) std::this_thread::yield();
        seen[1] = &w.Attachments().Of<Rows>();
    });
    go.store(true);
    seen[0] = &w.Attachments().Of<Rows>();
    // The join comes before seen[1] is read, since that slot is a plain pointer written by the
    // other thread.
    other.join();
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(made.load(), 1);
}

}  // namespace
