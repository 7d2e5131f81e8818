// The feedback list on its own: what an update or a removal does to the entries, the
// handler that hears of each change (and may read the list meanwhile), and entries added
// and changed on one thread while another reads them.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ui/core/window/UIFeedbackList.h"

namespace {

// Each row gets a fresh list with one entry reading "start" and a single Update, so no row
// inherits state from the one before.
TEST(FeedbackList, UpdatesChangeTextAndProgressAsAsked) {
    struct Case {
        const char* what;
        bool hasProgress;
        const char* text;
        float progress;
        std::string expectText;
        bool expectHasProgress;
        float expectProgress;
    };
    // A null text keeps the old text, while an empty string replaces it. A negative progress
    // clears hasProgress and is itself stored, hence -1 in the second row. An entry added without
    // progress ignores 0.5 and stays at 0.
    const Case cases[] = {
        {"progress moves", true, nullptr, 0.5f, "start", true, 0.5f},
        {"a negative progress ends it", true, nullptr, -1, "start", false, -1},
        {"an entry without progress keeps none", false, nullptr, 0.5f, "start", false, 0},
        {"a text replaces the text", true, "next", 0.25f, "next", true, 0.25f},
        {"an empty text is a text", false, "", 0, "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIFeedbackList list(nullptr);
        UIFeedbackEntry* entry = list.Add("start", c.hasProgress, false, true);
        list.Update(entry, c.text, c.progress);
        EXPECT_EQ(entry->text, c.expectText);
        EXPECT_EQ(entry->hasProgress, c.expectHasProgress);
        EXPECT_FLOAT_EQ(entry->progress, c.expectProgress);
    }
}

TEST(FeedbackList, TheHandlerHearsEachChangeAndMayReadTheList) {
    auto* owner = reinterpret_cast<UIWindowBase*>(0x1000);  // only passed on
    UIFeedbackList list(owner);
    std::vector<int> counts;
    list.SetHandler([&](UIWindowBase* told) {
        EXPECT_EQ(told, owner);
        // One number per call, taken inside the handler, so the vector checks both how often it
        // runs and that the change is already in the list by then.
        counts.push_back(list.Count());
        if (list.Count() > 0) {
            EXPECT_NE(list.At(0), nullptr);
        }
    });
    UIFeedbackEntry* a = list.Add("a", false, false, true);
    UIFeedbackEntry* b = list.Add("b", true, true, false);
    list.Add("c", false, false, true);
    list.Update(b, "b2", 0.5f);
    // Never added to the list, so neither call below may reach the handler. The fourth count, 3,
    // comes from the update of b, which leaves the length as it was.
    UIFeedbackEntry stray;
    list.Update(&stray, "x", 1);
    list.Remove(&stray);
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 3})) << "nothing for an entry that is not listed";
    list.Remove(b);
    EXPECT_EQ(list.Count(), 1) << "b and everything after it";
    EXPECT_EQ(list.At(0), a);
    EXPECT_EQ(list.At(1), nullptr);
    EXPECT_EQ(list.At(-1), nullptr);
    // Null stands for the whole list. The handler then runs with a count of 0, which is why it
    // asks for the length before it reads At(0).
    list.Remove(nullptr);
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 3, 1, 0}));

    std::vector<std::string> seen;
    list.Add("x", false, false, true);
    list.Add("y", false, false, false);
    list.WithEntries([&](const std::vector<std::unique_ptr<UIFeedbackEntry>>& entries) {
        // The texts are copied out because the entries belong to the list.
        for (const auto& e : entries) seen.push_back(e->text);
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"x", "y"}));
}

TEST(FeedbackList, EntriesChangeOnOneThreadWhileAnotherReadsThem) {
    UIFeedbackList list(nullptr);
    std::atomic<bool> running{true};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (running.load()) {
            list.WithEntries([&](const std::vector<std::unique_ptr<UIFeedbackEntry>>& entries) {
                // The writer only ever sets "loading" and "loaded", so an empty text would mean
                // the reader saw an entry before it was filled in.
                for (const auto& e : entries) EXPECT_FALSE(e->text.empty());
            });
            ++reads;
        }
    });
    for (int i = 0; i < 500; ++i) {
        UIFeedbackEntry* e = list.Add("loading", true, false, true);
        list.Update(e, "loaded", 1);
        // Empties the list on rounds 0, 3, 6 and so on, so it grows to three entries at most and
        // removal competes with the reader too. It comes after the update because e must not be
        // used once its entry is removed.
        if (i % 3 == 0) list.Remove(nullptr);
    }
    while (reads.load() < 3) std::this_thread::yield();
    // The wait above guarantees three passes by the reader even if the 500 rounds end before its
    // thread gets going. The flag has to drop before the join, or the join would never return.
    running.store(false);
    reader.join();
}

}  // namespace
