// The splitter bar: its thickness, and drags between two panels of a row (scripted pointer,
// the window's mouse loop stepped without sleeping) that stop at the panels' declared
// limits, leave everything as it was without a move and fix the next panel on request.
#include "ui/widgets/frames/ResizeBar.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/core/input/UICursorKinds.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/UIBackground.h"

namespace {

// Build lays out a fresh row for each scenario, and Drag plays a whole press, move and release
// through the window. Tests read the start sizes after Build and compare them with the frames once
// Drag has returned.
class ResizeBarTest : public WidgetTest {
protected:
    // A row 400 x 100: left panel (at least 50 wide), the bar, right panel (at least 80).
    void Build(int32_t options, bool withLeft = true, bool withRight = true) {
        HeadlessWindow& w = Window(400, 100);
        w.ShowWindow();
        row_ =
            Place(UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0), PRect(0, 0, 400, 100));
        // Without spacing the bar touches both panels, which the edge comparisons in the tests
        // rely on.
        row_->SetSpacing(0);
        if (withLeft) {
            left_ = new UIBackground(0xff405060, 0);
            left_->SetLimits(50, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0);
            left_->SetPreferredSize(150, 100);
            row_->AddChild(left_);
        }
        bar_ = new ResizeBar(options);
        row_->AddChild(bar_);
        if (withRight) {
            right_ = new UIBackground(0xff605040, 0);
            right_->SetLimits(80, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0);
            right_->SetPreferredSize(240, 100);
            row_->AddChild(right_);
        }
        // The preferred widths 150 and 240 and a bar of 4 add up to 394 of the 400 pixels, so the
        // layout has a rest to hand out. Tests therefore read the widths back instead of assuming
        // the preferred ones.
        row_->Relayout(400, 100);
    }
    HeadlessWindow& window() { return static_cast<HeadlessWindow&>(*Root()->Window()); }
    // Presses the bar's middle, moves the pointer through the points and lets go; the
    // cursor shown at each step is recorded.
    void Drag(std::vector<float> offsets) {
        // A copy, because the bar's own frame moves during the drag while the script stays tied to
        // the place of the press.
        const PRect b = bar_->Frame();
        const PPoint start(b.left + 1, b.top + 50);
        std::deque<PPoint> steps;
        // Each offset counts from the press and not from the point before: {-10, -30} ends 30
        // pixels to the left, not 40.
        for (float d : offsets) steps.emplace_back(start.x + d, start.y);
        cursors_.clear();
        // The window's loop calls this in place of sleeping, so each pause plays one step. The
        // lambda owns its copy of the steps and uses it up; once it is empty the button goes up,
        // which ends the loop.
        window().SetSleepFunction([this, steps](bigtime_t) mutable {
            // Recorded before the pointer moves, so the first entry is the cursor right after the
            // press.
            cursors_.push_back(window().CursorKind());
            if (steps.empty()) {
                window().SetButtons(0);
                return;
            }
            window().SetPointer(steps.front());
            steps.pop_front();
        });
        // Pointer and button state must be in place before the press is sent, because the drag
        // runs inside that call and reads them from the window.
        window().SetPointer(start);
        window().SetButtons(1);
        const auto x = static_cast<int32_t>(start.x), y = static_cast<int32_t>(start.y);
        window().HandleMouseButton({x, y, 1, 1, 0});
        // The -1 marks the release. By now the script has let go and the drag is over.
        window().HandleMouseButton({x, y, -1, 1, 0});
    }

    // Build sets a panel's pointer only when it makes that panel. After a Build without one, the
    // member must not be read.
    UIElement* row_ = nullptr;
    UIBackground* left_ = nullptr;
    UIBackground* right_ = nullptr;
    ResizeBar* bar_ = nullptr;
    std::vector<int32_t> cursors_;
};

TEST_F(ResizeBarTest, ThicknessFollowsTheFontSize) {
    // Pairs of font size offset and expected thickness. The offset -4 gives the same 4 as 0, so a
    // smaller font does not make the bar thinner than that.
    const std::pair<int32_t, int32_t> cases[] = {{0, 4}, {12, 6}, {-4, 4}, {20, 8}};
    for (const auto& [offset, thickness] : cases) {
        SCOPED_TRACE(offset);
        PFontEngine::Instance()->SetSizeOffset(offset, 1);
        // The bars are made anew for every offset, after the font size has changed.
        ResizeBar vertical(ResizeBar::kResizeWidths), horizontal(ResizeBar::kResizeHeights);
        EXPECT_EQ(vertical.Thickness(), thickness);
        vertical.ComputeOwnSize();
        EXPECT_EQ(vertical.MinW(), thickness);
        EXPECT_EQ(vertical.MaxW(), thickness);
        EXPECT_EQ(vertical.PrefH(), 100);
        horizontal.ComputeOwnSize();
        EXPECT_EQ(horizontal.MaxH(), thickness);
        EXPECT_EQ(horizontal.MaxW(), UI_UNBOUNDED);
    }
    // The font engine is one shared instance, so the offset is put back for the tests that follow.
    PFontEngine::Instance()->SetSizeOffset(0, 1);
}

TEST_F(ResizeBarTest, DragsStopAtTheNeighboursDeclaredMinimum) {
    for (float offset : {-30.0f, -500.0f, 500.0f}) {
        SCOPED_TRACE(offset);
        Build(ResizeBar::kResizeWidths);
        const float leftStart = left_->Frame().Width(), rightStart = right_->Frame().Width();
        const float rightEdge = right_->Frame().right;
        // Two steps towards the same end: a bar that added up the offsets would move by -45
        // instead of -30.
        Drag({offset / 2, offset});
        float d = offset;
        // The expected move is cut where a panel reaches its minimum. With a left panel of 150, a
        // drag of -500 stops at 50 - 150 = -100; with a right panel of 240, a drag of 500 stops at
        // 240 - 80 = 160.
        if (leftStart + d < 50) d = 50 - leftStart;
        if (rightStart - d < 80) d = rightStart - 80;
        EXPECT_EQ(left_->Frame().Width(), leftStart + d);
        EXPECT_EQ(right_->Frame().Width(), rightStart - d) << "one grows by what the other loses";
        EXPECT_EQ(right_->Frame().right, rightEdge);
        EXPECT_EQ(right_->Frame().left, bar_->Frame().right);
        EXPECT_EQ(bar_->Frame().left, left_->Frame().right);
        EXPECT_EQ(bar_->Frame().Width(), bar_->Thickness());
        // The preferred width has to follow the frame, so that it agrees with what the user
        // dragged.
        EXPECT_EQ(left_->PrefW(), leftStart + d);
        ASSERT_FALSE(cursors_.empty());
        EXPECT_EQ(cursors_.front(), UI_CURSOR_RESIZE_HORIZONTAL) << "while dragging";
        EXPECT_EQ(window().CursorKind(), UI_CURSOR_ARROW);
        EXPECT_FALSE(bar_->IsDragging());
    }
}

TEST_F(ResizeBarTest, FixingTheNextNeighbourKeepsItsWidthAtTheNextLayout) {
    Build(ResizeBar::kResizeWidths | ResizeBar::kFixNext);
    std::vector<float> told;
    bar_->nextSizeChanged = [&](float w) { told.push_back(w); };
    const float rightStart = right_->Frame().Width();
    Drag({-10, -30});
    // One report for each move, with the panel's new width: the bar going 10 to the left makes the
    // right panel 10 wider.
    EXPECT_EQ(told, (std::vector<float>{rightStart + 10, rightStart + 30}));
    // Equal minimum and maximum are what fixes the panel, and the layout below then has no room to
    // change it.
    EXPECT_EQ(right_->MinW(), rightStart + 30);
    EXPECT_EQ(right_->MaxW(), rightStart + 30);
    row_->Relayout(400, 100);
    EXPECT_EQ(right_->Frame().Width(), rightStart + 30);

    // A press without a move changes and reports nothing.
    told.clear();
    const PRect before = left_->Frame();
    // With no offsets the first pause already releases the button, so the loop runs without a
    // single move.
    Drag({});
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(left_->Frame(), before);
    EXPECT_EQ(right_->MinW(), rightStart + 30);
}

TEST_F(ResizeBarTest, MissingNeighbours) {
    // Without a previous neighbour the next one's left edge still moves.
    Build(ResizeBar::kResizeWidths, false, true);
    // Copied before the drag, since the panel's frame changes under it.
    const PRect right = right_->Frame();
    Drag({-20});
    EXPECT_EQ(right_->Frame().left, right.left - 20);
    EXPECT_EQ(right_->Frame().right, right.right);

    // Without neighbours a drag only redraws.
    Build(ResizeBar::kResizeWidths, false, false);
    const PRect bar = bar_->Frame();
    Drag({-20, 40});
    // With no panel on either side there is nothing to resize, so the bar must not follow the
    // pointer.
    EXPECT_EQ(bar_->Frame(), bar);
}

TEST_F(ResizeBarTest, HeightsAndHover) {
    HeadlessWindow& w = Window(200, 300);
    w.ShowWindow();
    UIElement* column =
        Place(UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0), PRect(0, 0, 200, 300));
    column->SetSpacing(0);
    auto* top = new UIBackground(0xff405060, 0);
    top->SetLimits(1, UI_UNBOUNDED, 40, UI_UNBOUNDED, 0, 0);
    auto* bar = new ResizeBar(ResizeBar::kResizeHeights | ResizeBar::kFixPrevious |
                              ResizeBar::kCursorOnHover | ResizeBar::kHighlightOnHover);
    auto* bottom = new UIBackground(0xff605040, 0);
    bottom->SetLimits(1, UI_UNBOUNDED, 40, UI_UNBOUNDED, 0, 0);
    column->AddChild(top);
    column->AddChild(bar);
    column->AddChild(bottom);
    column->Relayout(200, 300);
    std::vector<float> told;
    bar->previousSizeChanged = [&](float h) { told.push_back(h); };
    const float topStart = top->Frame().Height();
    bar_ = bar;
    const PRect b = bar->Frame();
    // Two pauses: the first moves the pointer 25 down from the press, the second lets go. The flag
    // lives in the lambda and carries over from one call to the next.
    window().SetSleepFunction([&, moved = false](bigtime_t) mutable {
        if (moved) {
            window().SetButtons(0);
            return;
        }
        window().SetPointer(PPoint(b.left + 5, b.top + 1 + 25));
        moved = true;
    });
    window().SetPointer(PPoint(b.left + 5, b.top + 1));
    window().SetButtons(1);
    // The drag has finished when this returns, so the checks follow at once and no release is
    // sent.
    window().HandleMouseButton(
        {static_cast<int32_t>(b.left + 5), static_cast<int32_t>(b.top + 1), 1, 1, 0});
    EXPECT_EQ(top->Frame().Height(), topStart + 25);
    EXPECT_EQ(top->MinH(), topStart + 25) << "the previous neighbour is fixed";
    EXPECT_EQ(told, (std::vector<float>{topStart + 25}));
    EXPECT_EQ(bar->Frame().top, top->Frame().bottom);
    EXPECT_EQ(bottom->Frame().bottom, 300);
    EXPECT_EQ(bottom->LayoutRuleCode(0), 0x3200) << "the next one's height is held by a rule";

    // Hovering is tested by handing the bar the enter and exit events directly, with no button
    // involved.
    bar->MouseMoved(PPoint(10, b.top + 1), UI_TRANSIT_ENTERED, nullptr);
    EXPECT_TRUE(bar->IsHovered());
    EXPECT_EQ(window().CursorKind(), UI_CURSOR_RESIZE_VERTICAL);
    bar->MouseMoved(PPoint(10, 0), UI_TRANSIT_EXITED, nullptr);
    EXPECT_FALSE(bar->IsHovered());
    EXPECT_EQ(window().CursorKind(), UI_CURSOR_ARROW);
}

TEST_F(ResizeBarTest, IdleHoveredAndDraggedBarsDraw) {
    UseTheme();
    Build(ResizeBar::kResizeWidths | ResizeBar::kHighlightOnHover);
    Redraw();
    const PRect b = bar_->Frame();
    const uint32_t idle = Pixel(b.left + 1, 50);
    bar_->MouseMoved(PPoint(b.left + 1, 50), UI_TRANSIT_ENTERED, nullptr);
    Redraw();
    const uint32_t hovered = Pixel(b.left + 1, 50);
    SavePicture(*window().Bitmap(), "resize-bar");
    EXPECT_NE(idle, hovered);
    // With no spacing, the column left of the bar is the left panel's last, so this shows that an
    // idle bar stands out from its neighbour.
    EXPECT_NE(idle, Pixel(b.left - 1, 50));
}

}  // namespace
