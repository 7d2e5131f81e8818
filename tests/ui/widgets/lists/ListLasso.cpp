// The lasso that selects the rows a rectangle dragged from empty space sweeps (with and
// without ctrl, past the first and last rows, off all rows, across its anchor), how it is
// drawn, and the smooth wheel scrolling that must stop exactly at either end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/ui/widgets/lists/ListPointerKit.h"

namespace {

constexpr int kCtrl = 0x2;

class ListLasso : public ListPointerTest {
protected:
    // Six rows in a list that starts 30 px down the window.
    void Build(uint32_t flags = UI_LIST_LASSO) {
        MakeList(flags, PRect(0, 30, 200, 300));
        for (const char* name : {"r0", "r1", "r2", "r3", "r4", "r5"}) Add(name);
    }
    float RowsBottom() const { return list_->ItemAt(5)->Frame().bottom; }
    PPoint Gap(int32_t after) const {
        return PPoint(150, list_->ItemAt(after)->Frame().bottom + 1);
    }
    // Presses at the start, follows the path and returns the selection after each move.
    std::vector<std::string> Sweep(PPoint start, std::vector<PPoint> path, int modifiers = 0) {
        std::deque<Step> steps{{start}};
        for (PPoint p : path) steps.push_back({p});
        Script(steps);
        std::vector<std::string> seen;
        HeadlessWindow& w = *static_cast<HeadlessWindow*>(list_->Window());
        w.SetSleepFunction([this, &w, &seen](int64_t us) {
            Advance(us);
            if (list_->LassoActive()) seen.push_back(Selected());
            if (script_.empty()) {
                w.SetButtons(0);
                return;
            }
            w.SetPointer(script_.front().where);
            script_.pop_front();
        });
        list_->MouseDown(start, 1, 1, modifiers);
        // The first pause comes before any move; the last one releases.
        if (!seen.empty()) seen.erase(seen.begin());
        EXPECT_FALSE(list_->LassoActive());
        return seen;
    }
};

TEST_F(ListLasso, SelectsTheRowsBetweenAnchorAndPointer) {
    Build();
    struct Case {
        const char* what;
        int modifiers;
        // The press point and the path, as functions of the laid-out rows.
        std::function<PPoint()> start;
        std::function<std::vector<PPoint>()> path;
        std::vector<std::string> seen;
        std::string after;
    };
    const auto underRows = [this] { return PPoint(150, RowsBottom() + 20); };
    const Case cases[] = {
        {"without modifiers the lasso replaces the selection",
         0,
         underRows,
         [&] {
             return std::vector<PPoint>{At(3), At(1), At(4)};
         },
         {"345", "12345", "45"},
         "45"},
        {"with ctrl it adds to the selection",
         kCtrl,
         underRows,
         [&] {
             return std::vector<PPoint>{At(3), At(1), At(4)};
         },
         {"0345", "012345", "045"},
         "045"},
        {"moving off all rows deselects its range",
         kCtrl,
         underRows,
         [&] {
             return std::vector<PPoint>{At(2), PPoint(150, RowsBottom() + 40)};
         },
         {"02345", "0"},
         "0"},
        {"dragged above the first row it selects from the first row",
         0,
         underRows,
         [&] { return std::vector<PPoint>{PPoint(150, 10)}; },
         {"012345"},
         "012345"},
        {"dragged below the last row it selects down to the last row",
         0,
         [&] { return Gap(1); },
         [&] { return std::vector<PPoint>{PPoint(150, RowsBottom() + 30)}; },
         {"12345"},
         "12345"},
        {"crossing the anchor in one move leaves only the new side",
         0,
         [&] { return Gap(2); },
         [&] {
             return std::vector<PPoint>{At(5), At(0)};
         },
         {"2345", "012"},
         "012"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list_->DeselectAllQuiet();
        list_->ItemAt(0)->Select();
        EXPECT_EQ(Sweep(c.start(), c.path(), c.modifiers), c.seen);
        EXPECT_EQ(Selected(), c.after);
    }
}

TEST_F(ListLasso, IsDrawnInsideTheListOnly) {
    UseTheme();
    Build();
    const PPoint start(150, RowsBottom() + 20);
    Script({{start}, {PPoint(100, 10)}, {PPoint(100, 10)}});
    HeadlessWindow& w = *static_cast<HeadlessWindow*>(list_->Window());
    uint32_t inside = 0, outside = 0, beside = 0;
    uint32_t insideBefore = 0;
    Redraw();
    insideBefore = Pixel(120, RowsBottom() + 10);
    w.SetSleepFunction([&](int64_t us) {
        Advance(us);
        if (list_->LassoActive() && script_.empty()) {
            Redraw();
            inside = Pixel(120, RowsBottom() + 10);
            outside = Pixel(120, 20);
            beside = Pixel(60, RowsBottom() + 10);
        }
        if (script_.empty()) {
            w.SetButtons(0);
            return;
        }
        w.SetPointer(script_.front().where);
        script_.pop_front();
    });
    list_->MouseDown(start, 1, 1, 0);
    // Tinted inside the lasso, untouched beside it and above the list.
    EXPECT_NE(inside, insideBefore);
    EXPECT_EQ(beside, insideBefore);
    EXPECT_EQ(outside, 0xff000000u);
    Redraw();
    EXPECT_EQ(Pixel(120, RowsBottom() + 10), insideBefore);
}

TEST_F(ListLasso, PressesWithoutTheFlagOrWithOtherButtonsStartNoLasso) {
    for (auto [flags, buttons] : {std::pair{0u, 1}, std::pair{uint32_t{UI_LIST_LASSO}, 2}}) {
        Build(flags);
        list_->ItemAt(0)->Select();
        Script({{PPoint(150, RowsBottom() + 20)}, {At(2)}});
        list_->MouseDown(PPoint(150, RowsBottom() + 20), buttons, 1, 0);
        EXPECT_EQ(Selected(), "0");
        EXPECT_FALSE(TakeEvents().empty());  // the press on empty space is reported
    }
}

class ListSmoothScroll : public ListPointerTest {
protected:
    // Thirty rows in a list of 100 px, scrolled to y.
    void Build(float y) {
        MakeList(UI_LIST_SMOOTH_WHEEL, PRect(0, 0, 200, 100));
        for (int i = 0; i < 30; ++i) Add(("r" + std::to_string(i)).c_str());
        list_->SetDataPosition(PPoint(0, y), true);
    }
    float Bottom() {
        PRect data;
        list_->DataRect(&data);
        return data.bottom - list_->Frame().Height();
    }
    // Runs frames until the scroller stops; the positions it passed.
    std::vector<float> Run() {
        std::vector<float> positions;
        for (int i = 0; i < 200 && list_->Window()->CountAnimations() > 0; ++i) {
            AnimationFrame();
            positions.push_back(list_->DataPosition().y);
        }
        EXPECT_EQ(list_->Window()->CountAnimations(), 0u);
        return positions;
    }
};

TEST_F(ListSmoothScroll, StopsExactlyAtEitherEnd) {
    struct Case {
        const char* what;
        float start;
        float delta;  // a positive delta scrolls towards the top
        bool toTop;
    };
    for (const Case& c : {Case{"up", 10, 1, true}, Case{"down", -10, -1, false}}) {
        SCOPED_TRACE(c.what);
        Build(0);
        const float start = c.start >= 0 ? c.start : Bottom() + c.start;
        list_->SetDataPosition(PPoint(0, start), true);
        list_->MouseWheel(At(1), c.delta, 0);
        const std::vector<float> passed = Run();
        ASSERT_FALSE(passed.empty());
        const float end = c.toTop ? 0 : Bottom();
        EXPECT_EQ(passed.back(), end);
        // The run ends on the frame that reaches the end.
        EXPECT_EQ(std::count(passed.begin(), passed.end(), end), 1);
        for (float y : passed) {
            EXPECT_GE(y, 0);
            EXPECT_LE(y, Bottom());
            EXPECT_EQ(y, std::floor(y));  // whole pixels
        }
        // The rows follow the data position.
        EXPECT_EQ(list_->ItemAt(0)->Frame().top, -end);
        EXPECT_EQ(list_->Scroller().velocity, 0);
    }
}

TEST_F(ListSmoothScroll, AWheelImpulseAtTheTopDoesNothing) {
    Build(0);
    Redraw();
    list_->MouseWheel(At(1), 1, 0);
    ASSERT_EQ(list_->Window()->CountAnimations(), 1u);
    AnimationFrame();
    EXPECT_EQ(list_->Window()->CountAnimations(), 0u);
    EXPECT_EQ(list_->DataPosition().y, 0);
    EXPECT_TRUE(list_->Window()->DirtyRects().empty());
    EXPECT_EQ(list_->Scroller().velocity, 0);
}

TEST_F(ListSmoothScroll, GlidesOverSeveralFramesAndSlowsDown) {
    Build(0);
    list_->MouseWheel(At(1), -1, 0);
    const std::vector<float> passed = Run();
    ASSERT_GT(passed.size(), 3u);
    // Each frame moves less than the one before, or as much.
    for (size_t i = 2; i < passed.size(); ++i)
        EXPECT_LE(passed[i] - passed[i - 1], passed[i - 1] - passed[i - 2] + 1);
    EXPECT_GT(passed.back(), 0);
}

}  // namespace
