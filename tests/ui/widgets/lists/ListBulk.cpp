// Operations on many rows at once and the position queries: selecting all and by range,
// expanding and collapsing subtrees with what subscribers hear, sorting, handing rows to
// another list or to the caller (run under ASan: no row may be freed twice or leak), and
// finding rows by index, value and place.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/containers/TList.h"
#include "tests/ui/widgets/lists/ListTestKit.h"
#include "ui/core/element/UIElementWatcher.h"

namespace {

std::vector<std::pair<int32_t, int32_t>> gCalls;
void Record(UIList*, int32_t code, int32_t index) {
    gCalls.emplace_back(code, index);
}

class ListBulk : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        gCalls.clear();
    }
    std::string Selected() const {
        std::string out;
        for (int32_t i = 0; i < list_->CountItems(); ++i)
            if (list_->ItemAt(i)->IsSelected()) out += std::to_string(i);
        return out;
    }
    std::string Expanded() const {
        std::string out;
        for (int32_t i = 0; i < list_->CountItems(); ++i)
            out += list_->ItemAt(i)->IsExpanded() ? '+' : '-';
        return out;
    }
    // a (a1 (a11, a12), a2 (a21)), b (b1): every row collapsed.
    void BuildTree() {
        MakeList(0);
        UIListItem* a = Add("a");
        UIListItem* a1 = Add("a1", a);
        Add("a11", a1);
        Add("a12", a1);
        UIListItem* a2 = Add("a2", a);
        Add("a21", a2);
        UIListItem* b = Add("b");
        Add("b1", b);
        for (int32_t i = 0; i < list_->CountItems(); ++i) list_->ItemAt(i)->SetExpandedFlag(false);
        list_->UpdateAllRowVisibility();
        list_->LayoutItems(true);
        TakeEvents();
    }
};

TEST_F(ListBulk, SelectAllReportsUnselectableRowsButLeavesThemUnselected) {
    MakeList(0);
    for (const char* name : {"r0", "r1", "r2", "r3"}) Add(name);
    list_->ItemAt(1)->Select();
    list_->ItemAt(2)->SetSelectionMode(255);
    list_->SetCallback(Record);
    list_->SelectAll();
    EXPECT_EQ(Selected(), "013");
    // Row 1 was selected already; row 2 is reported although it stays unselected.
    EXPECT_EQ(gCalls, (std::vector<std::pair<int32_t, int32_t>>{{2, 0}, {2, 2}, {2, 3}}));
    EXPECT_EQ(TakeEvents(), (Events{{UI_LIST_BIT_SELECTED, -1}}));
    EXPECT_EQ(list_->CountSelected(), 3);
    EXPECT_EQ(list_->SelectedIndex(2), 3);
    EXPECT_EQ(list_->SelectedIndex(3), -1);
    EXPECT_EQ(list_->SelectedItem(1), list_->ItemAt(1));
    TList<UIListItem*>* selected = list_->GetSelectedItems();
    ASSERT_EQ(selected->CountItems(), 3);
    EXPECT_EQ(selected->ItemAt(2), list_->ItemAt(3));
    delete selected;

    // An empty list still tells its subscribers.
    UIList empty(0);
    std::vector<int32_t> heard;
    empty.Subscribe(this, 0x1ff,
                    [&](Publisher*, uint32_t bits, void*, int32_t) { heard.push_back(bits); });
    empty.SelectAll();
    EXPECT_EQ(heard, std::vector<int32_t>{UI_LIST_BIT_SELECTED});
}

TEST_F(ListBulk, SelectAllSurvivesACallbackThatRemovesTheRow) {
    MakeList(0);
    for (const char* name : {"r0", "r1", "r2"}) Add(name);
    // Removes r1 when told of it; r2 then stands at its index and is told next.
    list_->SetCallback([](UIList* list, int32_t code, int32_t index) {
        gCalls.emplace_back(code, index);
        if (gCalls.size() == 2) list->RemoveItem(list->ItemAt(index), false);
    });
    list_->SelectAll();
    ASSERT_EQ(list_->CountItems(), 2);
    EXPECT_EQ(Selected(), "01");
    EXPECT_EQ(gCalls, (std::vector<std::pair<int32_t, int32_t>>{{2, 0}, {2, 1}, {2, 1}}));
}

TEST_F(ListBulk, RangesAreClampedAndTakeEitherOrder) {
    struct Case {
        int32_t from, to;
        bool select, notify;
        const char* selected;
        Events events;
    };
    const Case cases[] = {
        {1, 3, true, false, "123", {}}, {3, 1, true, true, "123", {{UI_LIST_BIT_SELECTED, -1}}},
        {-5, 1, true, false, "01", {}}, {3, 99, true, false, "34", {}},
        {99, 99, true, false, "4", {}}, {0, 4, false, true, "", {{UI_LIST_BIT_DESELECTED, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
        MakeList(0);
        for (const char* name : {"r0", "r1", "r2", "r3", "r4"}) Add(name);
        if (!c.select) list_->SelectRange(0, 4, false);
        TakeEvents();
        if (c.select)
            list_->SelectRange(c.from, c.to, c.notify);
        else
            list_->DeselectRange(c.from, c.to, c.notify);
        EXPECT_EQ(Selected(), c.selected);
        EXPECT_EQ(TakeEvents(), c.events);
    }
    // Nothing happens on an empty list, nor for indices outside one.
    MakeList(0);
    list_->SelectRange(0, 3, true);
    list_->SelectIndex(0, true);
    list_->DeselectIndex(-1);
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(ListBulk, SelectIndexReportsAtOnceOrLeavesThePendingEvent) {
    MakeList(0);
    for (const char* name : {"r0", "r1", "r2"}) Add(name);
    list_->SetCallback(Record);
    list_->SelectIndex(2, true);
    EXPECT_EQ(TakeEvents(), (Events{{UI_LIST_BIT_SELECTED, 2}}));
    list_->SelectIndex(1, false);
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_EQ(list_->PendingEventCode(), UI_LIST_SELECTED);
    EXPECT_EQ(list_->PendingEventIndex(), 1);
    EXPECT_TRUE(gCalls.empty());
    list_->DeselectIndex(2);
    EXPECT_EQ(Selected(), "1");
    EXPECT_EQ(TakeEvents(), (Events{{UI_LIST_BIT_DESELECTED, 2}}));
}

TEST_F(ListBulk, ExpandItemPublishesForTheRowAndEachChildItExpands) {
    BuildTree();
    // a, a1, a2 expand (the row and its direct children); a11 and the rest stay.
    list_->ExpandItem(list_->ItemAt(0), false, 0);
    EXPECT_EQ(Expanded(), "++--+---");
    EXPECT_EQ(
        TakeEvents(),
        (Events{{UI_LIST_BIT_EXPANDED, 0}, {UI_LIST_BIT_EXPANDED, 1}, {UI_LIST_BIT_EXPANDED, 4}}));
    EXPECT_EQ(Rows(), "a:0 a1:1 a11:2 a12:2 a2:1 a21:2 b:0 [b1:1]");
    // Already expanded rows say nothing; the recursive form takes the whole subtree.
    list_->ExpandItem(list_->ItemAt(0), true, 0);
    EXPECT_EQ(
        TakeEvents(),
        (Events{{UI_LIST_BIT_EXPANDED, 2}, {UI_LIST_BIT_EXPANDED, 3}, {UI_LIST_BIT_EXPANDED, 5}}));
    list_->ExpandItem(nullptr, true, 0);
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(ListBulk, CollapseChildrenQuietOrLoud) {
    BuildTree();
    list_->ExpandAll();
    EXPECT_EQ(TakeEvents(), (Events{{UI_LIST_BIT_EXPANDED, -1}}));
    UIListItem* a = list_->ItemAt(0);

    // Quiet: flags change, nothing is laid out or published.
    EXPECT_EQ(list_->CollapseChildren(a, false, 1), 8);
    EXPECT_EQ(Expanded(), "+-++-+++");
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_EQ(Rows(), "a:0 a1:1 a11:2 a12:2 a2:1 a21:2 b:0 b1:1");

    // Recursive and loud: each level publishes for its own row, deepest first (leaf rows
    // carry an expanded flag too).
    list_->ExpandAll();
    TakeEvents();
    list_->CollapseChildren(nullptr, true, 0);
    EXPECT_EQ(Expanded(), "--------");
    EXPECT_EQ(TakeEvents(), (Events{{UI_LIST_BIT_COLLAPSED, 2},
                                    {UI_LIST_BIT_COLLAPSED, 3},
                                    {UI_LIST_BIT_COLLAPSED, 1},
                                    {UI_LIST_BIT_COLLAPSED, 5},
                                    {UI_LIST_BIT_COLLAPSED, 4},
                                    {UI_LIST_BIT_COLLAPSED, 0},
                                    {UI_LIST_BIT_COLLAPSED, 7},
                                    {UI_LIST_BIT_COLLAPSED, 6},
                                    {UI_LIST_BIT_COLLAPSED, -1}}));
    EXPECT_EQ(Rows(), "a:0 [a1:1] [a11:2] [a12:2] [a2:1] [a21:2] b:0 [b1:1]");

    list_->ExpandAll();
    list_->CollapseAll();
    EXPECT_EQ(Expanded(), "--------");
    EXPECT_EQ(TakeEvents(), (Events{{UI_LIST_BIT_EXPANDED, -1}, {UI_LIST_BIT_COLLAPSED, 0}}));
}

TEST_F(ListBulk, SortingReordersRowsAndKeepsTheirHierarchy) {
    BuildTree();
    list_->ExpandAll();
    list_->SortItems([](const void* a, const void* b) {
        const auto* x = *static_cast<UIStringItem* const*>(a);
        const auto* y = *static_cast<UIStringItem* const*>(b);
        return -std::strcmp(x->Text(), y->Text());
    });
    EXPECT_EQ(Rows(), "b1:1 b:0 a21:2 a2:1 a12:2 a11:2 a1:1 a:0");
    EXPECT_EQ(list_->ItemAt(0)->ParentItem(), list_->ItemAt(1));
    // The rows are laid out in their new order.
    for (int32_t i = 1; i < list_->CountItems(); ++i)
        EXPECT_GT(list_->ItemAt(i)->Frame().top, list_->ItemAt(i - 1)->Frame().top);
}

TEST_F(ListBulk, AdoptedRowsChangeOwnerOnce) {
    MakeList(0);
    UIList* other = Place(new UIList(0), PRect(0, 0, 200, 100));
    UIListItem* p = other->AddStringItem("p", -1, nullptr, nullptr);
    other->AddStringItem("c", -1, p, nullptr);
    auto* label = new UIElement(PRect(0, 0, 50, 12), "label", 0, 50, 50, 12, 12, 0, 0);
    other->AddElementItem(label, -1, nullptr);
    Add("mine");
    list_->AdoptItemsFrom(other);
    EXPECT_EQ(other->CountItems(), 0);
    EXPECT_EQ(other->CountChildren(), 0);
    ASSERT_EQ(list_->CountItems(), 3);
    EXPECT_EQ(static_cast<UIStringItem*>(list_->ItemAt(1))->Text(), std::string("c"));
    EXPECT_EQ(list_->ItemAt(1)->Level(), 1u);
    EXPECT_EQ(list_->ItemAt(1)->List(), list_);
    EXPECT_EQ(label->Parent(), list_);
    EXPECT_EQ(list_->CountChildren(), 3);
    // The other list is deleted first, then ours with the adopted rows: ASan checks that
    // each goes exactly once.
    Root()->RemoveChild(other, false);
}

TEST_F(ListBulk, TakenRowsBelongToTheCallerOnlyWhenDetached) {
    for (bool detach : {true, false}) {
        SCOPED_TRACE(detach ? "detach" : "keep in tree");
        MakeList(0);
        UIListItem* p = Add("p");
        Add("c", p);
        auto* label = new UIElement(PRect(0, 0, 50, 12), "label", 0, 50, 50, 12, 12, 0, 0);
        UIListItem* elementRow = list_->AddElementItem(label, -1, nullptr);
        const UIElementWatcher labelWatch(label);
        TList<UIListItem*> taken;
        list_->TakeAllItems(&taken, detach);
        EXPECT_EQ(list_->CountItems(), 0);
        ASSERT_EQ(taken.CountItems(), 3);
        EXPECT_EQ(taken.ItemAt(2), elementRow);
        if (detach) {
            EXPECT_EQ(list_->CountChildren(), 0);
            EXPECT_EQ(label->Parent(), nullptr);
            // Each row and the element of the element row are ours now.
            delete label;
            for (UIListItem* row : taken) delete row;
        } else {
            // What the list shows stays in its tree; the element row's own record is ours.
            EXPECT_EQ(list_->CountChildren(), 3);
            delete elementRow;
            Root()->RemoveChild(list_, false);
            EXPECT_FALSE(labelWatch.Alive());
        }
        list_ = nullptr;
    }
}

TEST_F(ListBulk, ResetEmptiesTheList) {
    MakeList(0);
    Add("a");
    Add("b");
    list_->Reset(10, true);
    EXPECT_EQ(list_->CountItems(), 0);
    EXPECT_EQ(list_->CountChildren(), 0);
    Add("c");
    EXPECT_EQ(Rows(), "c:0");
}

TEST_F(ListBulk, QueriesByIndexValueAndHierarchy) {
    BuildTree();
    list_->ExpandItem(list_->ItemAt(0), false, 0);  // shown: a a1 a11 a12 a2 a21 b
    list_->ItemAt(4)->SetUserValue(77);
    list_->ItemAt(6)->SetUserValue(77);
    UIListItem* a = list_->ItemAt(0);
    UIListItem* a1 = list_->ItemAt(1);
    UIListItem* a2 = list_->ItemAt(4);
    EXPECT_EQ(list_->IndexOfVisibleRow(6), 6);
    EXPECT_EQ(list_->IndexOfVisibleRow(7), -1);
    EXPECT_EQ(list_->VisibleItemAt(-1), nullptr);
    list_->CollapseIndex(1);  // shown: a a1 a2 a21 b
    EXPECT_EQ(list_->IndexOfVisibleRow(2), 4);
    EXPECT_EQ(list_->VisibleItemAt(4), list_->ItemAt(6));
    list_->ExpandIndex(1);
    EXPECT_EQ(list_->IndexOfUserValue(77), 4);
    EXPECT_EQ(list_->IndexOfUserValue(78), -1);
    EXPECT_EQ(list_->FirstChildOf(a), a1);
    EXPECT_EQ(list_->FirstChildOf(list_->ItemAt(2)), nullptr);
    EXPECT_EQ(list_->FirstChildOf(nullptr), nullptr);
    EXPECT_EQ(list_->ChildOrdinal(a2, a), 1);
    EXPECT_EQ(list_->ChildOrdinal(a1, a), 0);
    EXPECT_EQ(list_->ChildOrdinal(list_->ItemAt(2), a), -1);
    struct Case {
        int32_t index, direction, expected;
    };
    const Case neighbours[] = {{1, 1, 4}, {1, -1, 0}, {4, 1, 6}, {2, 1, 3},
                               {6, 1, 6}, {0, -1, 0}, {3, 0, 3}, {99, 1, 99}};
    for (const Case& c : neighbours) {
        SCOPED_TRACE(std::to_string(c.index) + " " + std::to_string(c.direction));
        EXPECT_EQ(list_->SubtreeNeighbour(c.index, c.direction), c.expected);
    }
}

TEST_F(ListBulk, QueriesByPlaceOnScreen) {
    MakeList(0, PRect(0, 0, 200, 50));
    for (int i = 0; i < 10; ++i) Add(("r" + std::to_string(i)).c_str());
    const float h = list_->ItemAt(1)->Frame().top - list_->ItemAt(0)->Frame().top;
    ASSERT_GT(h, 0);
    // Every row starts inside a list as high as all of them.
    list_->SetFrame(PRect(0, 0, 200, 10 * h));
    list_->LayoutItems(true);
    EXPECT_EQ(list_->LastRowAboveBottom(), 9);
    list_->SetFrame(PRect(0, 0, 200, 50));
    list_->LayoutItems(true);
    const int32_t last = list_->LastRowAboveBottom();
    EXPECT_EQ(last, static_cast<int32_t>(50 / h));
    EXPECT_EQ(list_->FirstRowBelowTop(), 0);
    EXPECT_TRUE(list_->IsItemFullyVisible(0));
    EXPECT_FALSE(list_->IsItemFullyVisible(9));
    EXPECT_FALSE(list_->IsItemFullyVisible(10));
    float fraction = -1;
    const int32_t middle = list_->IndexAtMiddle(&fraction);
    const PRect m = list_->ItemAt(middle)->Frame();
    EXPECT_LE(m.top, 25);
    EXPECT_GT(m.bottom, 25);
    EXPECT_FLOAT_EQ(fraction, (25 - m.top) / m.Height());

    // Scrolled by half a row, the first row starting inside is row 1.
    list_->ScrollItemToTop(list_->ItemAt(3));
    EXPECT_EQ(list_->ItemAt(3)->Frame().top, 0);
    EXPECT_EQ(list_->FirstRowBelowTop(), 3);
    list_->SetDataPosition(PPoint(0, std::floor(h / 2)), true);
    EXPECT_EQ(list_->FirstRowBelowTop(), 1);
}

}  // namespace
