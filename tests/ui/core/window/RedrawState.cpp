// The redraw state on its own: the one dirty rectangle and its takers, counting and
// thread-aware update holds, adding from many threads while another takes, and the
// layout schedule's modes.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ui/core/window/UIRedrawState.h"

namespace {

// Drives a UIRedrawState directly, without a window, and checks what its calls return and leave
// behind. Merge grows one pending rectangle that Take hands over and empties. ChangeHold and the
// Hold/Release pair are two ways of holding updates, and DropWhileHeld answers true while one is
// open. ScheduleRoot and ScheduleLayers record layout work until RootDone or LayersDone. Each test
// or table case builds its own state, so nothing carries over between them.
TEST(RedrawState, OneRectangleGrowsUntilTakenAndReplacingStartsAfresh) {
    UIRedrawState state;
    EXPECT_TRUE(state.Pending().empty());
    EXPECT_EQ(state.Merge(PRect(0, 0, 10, 10)), PRect(0, 0, 10, 10));
    // The union is the bounding box, gap included: the right edge comes from the new area (30),
    // the bottom from the old one (10 against 8).
    EXPECT_EQ(state.Merge(PRect(20, 5, 30, 8)), PRect(0, 0, 30, 10));
    ASSERT_EQ(state.Pending().size(), 1u);
    EXPECT_EQ(state.Pending()[0], PRect(0, 0, 30, 10));
    // The flag makes the new area replace the pending one; a union would have given (0, 0, 50,
    // 50).
    EXPECT_EQ(state.Merge(PRect(40, 40, 50, 50), true), PRect(40, 40, 50, 50));

    bool pending = false;
    EXPECT_EQ(state.Take(&pending), PRect(40, 40, 50, 50));
    EXPECT_TRUE(pending);
    EXPECT_TRUE(state.Pending().empty());
    // The flag is still true from the first Take, so this also shows that Take writes false when
    // nothing waits.
    state.Take(&pending);
    EXPECT_FALSE(pending) << "taken once";

    state.Merge(PRect(1, 1, 2, 2));
    state.Clear();
    EXPECT_TRUE(state.Pending().empty());
    state.Take(&pending);
    EXPECT_FALSE(pending);
}

TEST(RedrawState, CountingHoldsDropAreasAndTheOutermostEndRedrawsWhenAsked) {
    struct Case {
        const char* what;
        std::vector<int> steps;  // -1 hold, +1 end without redraw, +2 end with redraw
        std::vector<bool> redraws;
    };
    // In the last case the inner end asks for a redraw and the outermost does not: the request is
    // not remembered, so no step reports a redraw.
    const Case cases[] = {
        {"single", {-1, 2}, {false, true}},
        {"nested: only the outermost end", {-1, -1, 2, 2}, {false, false, false, true}},
        {"outermost end without redraw", {-1, -1, 2, 1}, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIRedrawState state;
        std::vector<bool> redraws;
        for (int step : c.steps) {
            // The first argument tells an end from a start, the second asks for a redraw: -1
            // becomes (false, false), 1 becomes (true, false) and 2 becomes (true, true).
            redraws.push_back(state.ChangeHold(step > 0, step == 2));
            if (step < 0) {
                EXPECT_TRUE(state.Held());
                EXPECT_TRUE(state.DropWhileHeld());
            }
        }
        EXPECT_EQ(redraws, c.redraws);
    }
    UIRedrawState idle;
    EXPECT_FALSE(idle.DropWhileHeld());
    EXPECT_FALSE(idle.Held());
}

TEST(RedrawState, AThreadAwareHoldRedrawsAtItsEndOnlyWhenAnotherThreadWasDropped) {
    struct Case {
        const char* what;
        bool ownDrop, otherDrop, otherHolds;
        bool redraw;
    };
    const Case cases[] = {
        {"nothing dropped", false, false, false, false},
        {"only the holder's own areas dropped", true, false, false, false},
        {"another thread's area dropped", false, true, false, true},
        {"holds on two threads overlapped", false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIRedrawState state;
        state.Hold();
        if (c.ownDrop) {
            EXPECT_TRUE(state.DropWhileHeld());
        }
        if (c.otherDrop) {
            // The drop must come from another thread, since the same drop by the holder causes no
            // redraw. Joining at once fixes the order of the steps.
            std::thread([&] { EXPECT_TRUE(state.DropWhileHeld()); }).join();
        }
        if (c.otherHolds) {
            std::thread([&] { state.Hold(); }).join();
            // The release comes from a thread other than the one that held, and still closes that
            // hold: after the final Release nothing is held.
            std::thread([&] { state.Release(); }).join();
        }
        EXPECT_EQ(state.Release(), c.redraw);
        EXPECT_FALSE(state.Held());
    }
}

TEST(RedrawState, AreasAddedByManyThreadsWhileOneTakesAreNeverLost) {
    UIRedrawState state;
    constexpr int kThreads = 4, kAreas = 2000;
    std::atomic<int> running{kThreads};
    PRect taken;
    std::thread taker([&] {
        // Takes until the adders are done, then once more for what they left.
        for (bool last = false; !last;) {
            // Read before Take: once it is 0, all merges have returned and the Take below gets the
            // rest. Read after Take, an area merged in between could stay behind.
            last = running.load() == 0;
            bool pending = false;
            PRect r = state.Take(&pending);
            // The first rectangle is assigned, because the default one is not valid and must not
            // enter the union.
            if (pending) taken = taken.IsValid() ? (taken | r) : r;
        }
    });
    std::vector<std::thread> adders;
    for (int t = 0; t < kThreads; ++t)
        adders.emplace_back([&, t] {
            for (int i = 0; i < kAreas; ++i) {
                // Each area is its own column, one unit wide: thread 1 starts at 2000, and the
                // last area of thread 3 ends at 8000.
                float x = static_cast<float>(t * kAreas + i);
                state.Merge(PRect(x, 0, x + 1, 1));
            }
            --running;
        });
    for (std::thread& a : adders) a.join();
    taker.join();
    EXPECT_EQ(taken, PRect(0, 0, kThreads * kAreas, 1));
}

TEST(RedrawState, PendingRootLayoutsAreNotDowngradedByALaterPlainOne) {
    struct Request {
        int mode;
        PPoint size;
    };
    struct Case {
        std::vector<Request> requests;
        int mode;
        PPoint size;
    };
    // Modes 1 and 2 replace whatever is pending, size included: 2 with (30, 40) and then 1 leaves
    // mode 1 with an empty size. A later 0 changes neither mode nor size.
    const Case cases[] = {
        {{{0, {}}}, 0, {}},
        {{{1, {}}, {0, {5, 5}}}, 1, {}},
        {{{2, {30, 40}}, {0, {5, 5}}}, 2, {30, 40}},
        {{{2, {30, 40}}, {1, {}}}, 1, {}},
        {{{0, {}}, {2, {30, 40}}}, 2, {30, 40}},
        {{{1, {}}, {2, {7, 8}}, {0, {}}}, 2, {7, 8}},
    };
    int requester = 0;
    // The element is compared by address alone, so the address of an int will do; nothing may be
    // called through it.
    auto* element = reinterpret_cast<UIElement*>(&requester);
    for (const Case& c : cases) {
        UIRedrawState state;
        EXPECT_FALSE(state.AnyPending());
        for (const Request& r : c.requests) state.ScheduleRoot(element, r.mode, r.size);
        EXPECT_TRUE(state.RootPending());
        EXPECT_EQ(state.RootMode(), c.mode);
        EXPECT_EQ(state.LayoutSize(), c.size);
        EXPECT_EQ(state.RequestingElement(), element);
        state.RootDone();
        EXPECT_FALSE(state.AnyPending());
        // Once done, a plain request is plain again.
        state.ScheduleRoot(nullptr, 0, PPoint());
        EXPECT_EQ(state.RootMode(), 0);
    }
}

TEST(RedrawState, LayerLayoutsAreScheduledApartFromTheRoot) {
    UIRedrawState state;
    state.ScheduleLayers();
    EXPECT_TRUE(state.LayersPending());
    // AnyPending covers both kinds of layout, so LayersDone alone clears it here, where no root
    // layout was scheduled.
    EXPECT_TRUE(state.AnyPending());
    EXPECT_FALSE(state.RootPending());
    state.LayersDone();
    EXPECT_FALSE(state.AnyPending());
}

}  // namespace
