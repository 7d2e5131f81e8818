// The list's rows and hierarchy: where insertion puts a row, what collapsing and expanding
// show, what removal keeps, and what clearing keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/widgets/lists/ListTestKit.h"
#include "ui/core/element/UIElementWatcher.h"

namespace {

// p with children a (with a1, a2) and b; then a row inserted under p at a position.
TEST_F(ListTest, InsertionUnderAParentLandsByPosition) {
    struct Case {
        const char* what;
        int position;
        const char* rows;
    };
    // The position counts the direct children of p, not rows: 1 names b, although b is the fifth
    // row. Each expected string lists the rows as name:level in list order.
    const Case cases[] = {
        {"appended: after the last child's subtree", -1, "p:0 a:1 a1:2 a2:2 b:1 b1:2 new:1 q:0"},
        {"at 0: the first child has a subtree, so after that", 0,
         "p:0 a:1 a1:2 a2:2 new:1 b:1 b1:2 q:0"},
        {"at 1: the second child has a subtree, so after it", 1,
         "p:0 a:1 a1:2 a2:2 b:1 b1:2 new:1 q:0"},
        {"past the children: the last child's subtree", 7, "p:0 a:1 a1:2 a2:2 b:1 b1:2 new:1 q:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeList(0);
        UIListItem* p = Add("p");
        UIListItem* a = Add("a", p);
        Add("a1", a);
        Add("a2", a);
        UIListItem* b = Add("b", p);
        Add("b1", b);
        Add("q");
        // Inserted last, when q already follows p's subtree, so a row that was merely appended to
        // the list would show up behind q.
        Add("new", p, c.position);
        EXPECT_EQ(Rows(), c.rows);
        // Only direct children count: a, b and new make 3, while a1, a2 and b1 belong to their own
        // parents.
        EXPECT_EQ(p->CountChildItems(), 3);
    }
}

TEST_F(ListTest, InsertionBeforeALeafChildAndUnderAChildlessParent) {
    MakeList(0);
    UIListItem* p = Add("p");
    Add("q");
    Add("c", p);
    EXPECT_EQ(Rows(), "p:0 c:1 q:0") << "a first child goes right after its parent";
    Add("d", p, 0);
    EXPECT_EQ(Rows(), "p:0 d:1 c:1 q:0") << "a leaf child taken at 0: before it";
    // Without a parent the position applies to the top level; 0 goes in front of p, and 99 is past
    // the end and therefore appends.
    Add("top", nullptr, 0);
    Add("end", nullptr, 99);
    EXPECT_EQ(Rows(), "top:0 p:0 d:1 c:1 q:0 end:0");
    // Both ends are out of range: with six rows, -1 and 6 give null instead of a row.
    EXPECT_EQ(list_->ItemAt(-1), nullptr);
    EXPECT_EQ(list_->ItemAt(list_->CountItems()), nullptr);
}

TEST_F(ListTest, CollapseHidesAllDescendantsAndExpandShowsOnlyOpenBranches) {
    MakeList(0);
    UIListItem* p = Add("p");
    UIListItem* a = Add("a", p);
    Add("a1", a);
    UIListItem* b = Add("b", p);
    Add("b1", b);
    Add("q");
    // b is closed before p, so that reopening p later has a closed branch to leave alone. Brackets
    // in the expected text mark hidden rows.
    list_->SetExpanded(b, false);
    EXPECT_EQ(Rows(), "p:0 a:1 a1:2 b:1 [b1:2] q:0");
    list_->SetExpanded(p, false);
    EXPECT_EQ(Rows(), "p:0 [a:1] [a1:2] [b:1] [b1:2] q:0")
        << "also a1, whose own parent is expanded";
    // Measured against the list's own count, so the check holds whatever that count is.
    EXPECT_EQ(a->HideCount(), list_->HideCount() + 1) << "hidden rows are hidden elements";
    list_->SetExpanded(p, true);
    EXPECT_EQ(Rows(), "p:0 a:1 a1:2 b:1 [b1:2] q:0") << "b stays collapsed";
    // One event per SetExpanded call, with the row's item index: b stands at 3 (p, a, a1, b) and p
    // at 0.
    EXPECT_EQ(TakeEvents(), (Events{{32, 3}, {32, 0}, {32, 0}}))
        << "expanding and collapsing both report 32";

    // The data rectangle holds the visible rows and the gaps between them.
    float gap = 0;
    list_->GetRowMetrics(nullptr, nullptr, &gap);
    PRect data;
    list_->DataRect(&data);
    const float rowHeight = p->Frame().Height();
    // Visible are p, a, a1, b and q: five heights with four gaps between them. The hidden b1 adds
    // neither a height nor a gap.
    EXPECT_FLOAT_EQ(data.Height(), 5 * rowHeight + 4 * gap);
    // Item indices count hidden rows too, so q is item 5 although it is only the fifth visible
    // row, four steps down.
    EXPECT_FLOAT_EQ(list_->ItemAt(5)->Frame().top, 4 * (rowHeight + gap))
        << "q follows the visible rows only";
}

TEST_F(ListTest, ExpanderPressesToggleWithoutSelecting) {
    MakeList(0);
    UIListItem* p = Add("p");
    UIListItem* a = Add("a", p);
    Add("a1", a);
    UIListItem* b = Add("b", p);
    Add("b1", b);
    UIListItem* leaf = Add("leaf");
    PressExpander(p);
    EXPECT_FALSE(p->IsExpanded());
    EXPECT_FALSE(p->IsSelected());
    EXPECT_EQ(TakeEvents(), (Events{{32, 0}}));
    // Reopens p for the ctrl presses below; its event is the {32, 0} that comes first in the next
    // check of events.
    PressExpander(p);

    PressExpander(p, 0x2);
    EXPECT_TRUE(p->IsExpanded()) << "ctrl acts on the children, not the row";
    EXPECT_FALSE(a->IsExpanded());
    EXPECT_FALSE(b->IsExpanded());
    EXPECT_EQ(Rows(), "p:0 a:1 [a1:2] b:1 [b1:2] leaf:0");
    // The ctrl press that collapses a and b reports 64 once, for p, and nothing for the two
    // children.
    EXPECT_EQ(TakeEvents(), (Events{{32, 0}, {64, 0}}));
    PressExpander(p, 0x2);
    EXPECT_TRUE(a->IsExpanded());
    EXPECT_TRUE(b->IsExpanded());
    // Both children were collapsed, so the same press now expands them, again with a single event
    // for p.
    EXPECT_EQ(TakeEvents(), (Events{{32, 0}}));

    PressExpander(leaf);
    EXPECT_TRUE(leaf->IsSelected()) << "a row without children has no expander";
}

TEST_F(ListTest, RemovingAParentAloneKeepsItsChildrenAtTopLevel) {
    MakeList(0);
    UIListItem* p = Add("p");
    UIListItem* a = Add("a", p);
    Add("a1", a);
    Add("b", p);
    Add("q");
    // With false only p itself goes. The level is not recomputed from the new parent: a has no
    // parent any more but stays at level 1.
    list_->RemoveItem(p, false);
    EXPECT_EQ(Rows(), "a:1 a1:2 b:1 q:0") << "children keep their indentation";
    EXPECT_EQ(a->ParentItem(), nullptr);
    EXPECT_EQ(list_->ItemAt(1)->ParentItem(), a) << "grandchildren keep their parent";
    list_->RemoveItem(a, true);
    EXPECT_EQ(Rows(), "b:1 q:0") << "with descendants the subtree goes";
    // The rows' elements must leave the element tree as well; b and q account for the two that
    // remain.
    EXPECT_EQ(list_->CountChildren(), 2);
}

TEST_F(ListTest, ClearingKeepsTheRowsAskedForWithTheirElements) {
    MakeList(0);
    Add("gone");
    UIListItem* kept = Add("kept");
    kept->SetKeepOnClear(true);
    auto* control = new UIElement(PRect(0, 0, 50, 20), "control", 0, 1, 100, 20, 20, 0, 0);
    UIListItem* keptElementRow = list_->AddElementItem(control, -1, nullptr);
    keptElementRow->SetKeepOnClear(true);
    list_->AddElementItem(new UIElement(PRect(0, 0, 50, 20), "other", 0, 1, 100, 20, 20, 0, 0), -1,
                          nullptr);
    // The watchers are set up before clearing, so survival can be checked without touching a
    // pointer that may have been freed.
    const UIElementWatcher keptWatch(kept), controlWatch(control);

    list_->RemoveAllItems();
    // The flag does not hold a row in the list: the count drops to 0, and the kept rows merely
    // outlive the clearing.
    EXPECT_EQ(list_->CountItems(), 0);
    EXPECT_EQ(list_->CountChildren(), 0);
    // These two are ASSERTs because the lines after them dereference the rows and the control.
    ASSERT_TRUE(keptWatch.Alive());
    ASSERT_TRUE(controlWatch.Alive()) << "the element stays with its kept row";
    EXPECT_EQ(keptElementRow->Element(), control);
    EXPECT_EQ(control->Parent(), nullptr);

    // The kept rows can go into a list again.
    list_->InsertItem(kept, -1, nullptr, false);
    // Inserting the row also puts its element back under the list; it had no parent since the
    // clearing.
    list_->InsertItem(keptElementRow, -1, nullptr, false);
    EXPECT_EQ(control->Parent(), list_);
    EXPECT_EQ(list_->CountItems(), 2);
}

// Rows appended one at a time are placed by themselves; they must stand where a full
// layout puts them, with the stripes counted over the visible rows.
TEST_F(ListTest, AppendedRowsStandWhereAFullLayoutPutsThem) {
    MakeList(UI_LIST_STRIPED);
    UIListItem* p = Add("p");
    Add("c", p);
    // Hiding c makes item index and visible position differ: r0 is item 2 but the second visible
    // row, so stripes counted by item index would come out wrong.
    list_->SetExpanded(p, false);
    UIListItem* hiddenLast = nullptr;
    for (int i = 0; i < 6; ++i) Add(("r" + std::to_string(i)).c_str());
    UIListItem* q = Add("q");
    // q has no children yet; this leaves it collapsed, so the row added under it next must be
    // hidden from the start.
    list_->SetExpanded(q, true);
    list_->SetExpanded(q, false);
    hiddenLast = Add("under collapsed q", q);
    Add("last");
    std::vector<PRect> frames;
    std::vector<bool> odd;
    for (int32_t i = 0; i < list_->CountItems(); ++i) {
        frames.push_back(list_->ItemAt(i)->Frame());
        odd.push_back(list_->ItemAt(i)->IsOddRow());
    }
    PRect data;
    list_->DataRect(&data);
    // The frames and stripes recorded so far come from the appends alone; this forced layout gives
    // the reference to compare them with.
    list_->LayoutItems(true);
    for (int32_t i = 0; i < list_->CountItems(); ++i) {
        SCOPED_TRACE(i);
        // A hidden row takes no place among the visible ones, so its frame is not compared; the
        // row under q is checked by its visibility below.
        if (!list_->ItemAt(i)->IsVisibleRow()) continue;
        EXPECT_EQ(list_->ItemAt(i)->Frame(), frames[static_cast<size_t>(i)]);
        EXPECT_EQ(list_->ItemAt(i)->IsOddRow(), odd[static_cast<size_t>(i)]);
    }
    PRect full;
    list_->DataRect(&full);
    EXPECT_EQ(full, data);
    EXPECT_FALSE(hiddenLast->IsVisibleRow());
    EXPECT_GT(hiddenLast->HideCount(), list_->HideCount());
}

}  // namespace
