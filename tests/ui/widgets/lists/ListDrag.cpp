// Dragging rows: when a press starts a drag and when it stays a click, what the drag carries,
// reordering a list by dropping its own rows (also past collapsed rows), rows dropped onto
// another list in the same window, drops that must be ignored, the focus row and the drop
// indicator that follow the pointer, opening a row by hovering, and scrolling at the edges.
// The pointer is scripted and the clock is the test's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/widgets/lists/ListPointerKit.h"
#include "ui/core/dragdrop/UIDropDelivery.h"

namespace {

constexpr int kCtrl = 0x2;

// What the outside-drop handler was given.
struct OutsideDrop {
    UIList* list = nullptr;
    PPoint where;
    std::vector<UIListItem*> rows;
    // Tells a missing row list (null, as with files) from one that is there but empty.
    bool hadRows = false;
    uint32_t what = 0;
    // The list reports -1 when it shows no indicator, so -2 can only mean that the handler never
    // filled this in.
    int32_t dropIndex = -2;
    bool dropAfter = false;
};
// Global because RecordOutside is a free function without state of its own; SetUp clears it so
// that no test sees the drops of another.
std::vector<OutsideDrop> gOutside;
// The rows may be null but the message may not. The indicator has to be read during the call,
// because after the drop the list has reset it to -1. The row pointers are copied so that the
// record does not depend on the list that was handed in.
void RecordOutside(UIList* list, PPoint where, TList<UIListItem*>* rows, PMessage* message) {
    OutsideDrop d;
    d.list = list;
    d.where = where;
    d.hadRows = rows != nullptr;
    if (rows != nullptr)
        for (UIListItem* row : *rows) d.rows.push_back(row);
    d.what = message->what;
    d.dropIndex = list->DropIndex();
    d.dropAfter = list->DropAfter();
    gOutside.push_back(d);
}

// Runs whole drags inside a single call: the pointer's path is scripted first, then MouseDown
// consumes it, so results can be checked as soon as DragRow returns.
class ListDrag : public ListPointerTest {
protected:
    void SetUp() override {
        ListPointerTest::SetUp();
        gOutside.clear();
    }
    // Starts each case with a fresh list of r0, r1 and so on, and discards the events up to that
    // point, so that later checks see only what the drag caused.
    void Build(uint32_t flags, int rows = 6) {
        MakeList(flags);
        for (int i = 0; i < rows; ++i) Add(("r" + std::to_string(i)).c_str());
        TakeEvents();
    }
    // Goes by item index, so rows hidden under a collapsed parent are named too. The cast is
    // unchecked: use it only on lists made of string rows.
    std::string Names(UIList* list = nullptr) const {
        if (list == nullptr) list = list_;
        std::string out;
        for (int32_t i = 0; i < list->CountItems(); ++i)
            out += (out.empty() ? "" : " ") +
                   std::string(static_cast<UIStringItem*>(list->ItemAt(i))->Text());
        return out;
    }
    // Presses the row at the first point and drags along the rest, then releases.
    void DragRow(UIListItem* row, std::deque<Step> path, int modifiers = 0) {
        // The start must be copied before the path is moved into the script, and the path must not
        // be empty. The press point stays in the script as its first step.
        const PPoint start = path.front().where;
        Script(std::move(path));
        row->MouseDown(start, 1, 1, modifiers);
    }
    static std::vector<UIListItem*> Dragged(const PMessage& m) {
        std::vector<UIListItem*> out;
        void* p = nullptr;
        // The message holds one "itemptr" entry per row; the loop ends at the first index that is
        // not found, which keeps the order in which the rows were added.
        for (int32_t i = 0; m.FindPointer("itemptr", &p, i) == 0; ++i)
            out.push_back(static_cast<UIListItem*>(p));
        return out;
    }
};

TEST_F(ListDrag, APressStartsADragOnlyWhereRowsMayBeDragged) {
    struct Case {
        const char* what;
        uint32_t flags;
        uint8_t dragFlags;
        int drags;
    };
    // Of the drag flags, 1 forbids dragging the row and 2 adds its parent to the message. Whatever
    // the row says, the list itself needs UI_LIST_DRAG_ROWS.
    const Case cases[] = {
        {"a list without the drag flag", 0, 0, 0},
        {"a row that cannot be dragged", UI_LIST_DRAG_ROWS, 1, 0},
        {"a draggable row", UI_LIST_DRAG_ROWS, 0, 1},
        {"a row whose drag names its parent", UI_LIST_DRAG_ROWS, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(c.flags);
        UIListItem* row = list_->ItemAt(1);
        row->SetDragFlags(c.dragFlags);
        // The offsets are pixels below the row's middle. 3 px is too little to start a drag and 8
        // px is enough; the next test finds the exact limit.
        DragRow(row, {{At(1)}, {At(1, 3)}, {At(1, 8)}, {At(1, 8)}});
        EXPECT_EQ(Drags().drags, c.drags);
        // Either way the press selected the row and says so once.
        EXPECT_EQ(Selected(), "1");
        EXPECT_EQ(TakeEvents(), (Events{{UI_LIST_BIT_SELECTED, 1}}));
        if (c.drags == 0) continue;
        EXPECT_EQ(Dragged(Drags().dragged), std::vector<UIListItem*>{row});
        EXPECT_EQ(Drags().dragged.GetInt32("old_index"), 1);
        void* parent = reinterpret_cast<void*>(1);
        // Only the presence of the field is tested, not its value: the rows here are at top level
        // and have no parent to name.
        EXPECT_EQ(Drags().dragged.FindPointer("under_parent", &parent) == 0, c.dragFlags == 2);
    }
}

TEST_F(ListDrag, DraggingOneOfSeveralSelectedRowsKeepsTheSelection) {
    struct Case {
        const char* what;
        std::deque<Step> path;  // after the press at row 3
        int drags;
        const char* selected;
        Events events;
    };
    // 320 steps without any motion, so only elapsed time can start this drag. Together they have
    // to last at least kDragStartTimeout, which is checked at the end of the loop.
    std::deque<Step> held(320, Step{PPoint()});
    // The selection cannot be reduced at the press, since that would lose the rows to be dragged.
    // It waits until the press turns out to be a click: only then is row 1 deselected and row 3
    // reported as selected again. A drag leaves both selected and publishes nothing.
    const Case cases[] = {
        {"moving 6 px starts the drag", {{PPoint()}, {PPoint(0, 6)}}, 1, "13", {}},
        {"moving 5 px does not",
         {{PPoint()}, {PPoint(0, 5)}},
         0,
         "3",
         {{UI_LIST_BIT_DESELECTED, -1}, {UI_LIST_BIT_SELECTED_AGAIN, 3}}},
        {"releasing at once deselects the others",
         {{PPoint()}},
         0,
         "3",
         {{UI_LIST_BIT_DESELECTED, -1}, {UI_LIST_BIT_SELECTED_AGAIN, 3}}},
        {"holding the button 1.2 s starts the drag", held, 1, "13", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(UI_LIST_DRAG_ROWS | UI_LIST_DRAG_SELECTION);
        // Selecting through the rows themselves publishes nothing, so the drag cases can expect an
        // empty list of events.
        list_->ItemAt(1)->Select();
        list_->ItemAt(3)->Select();
        std::deque<Step> path;
        // The table's points are offsets from the middle of row 3, which can only be resolved once
        // the list has been built.
        for (const Step& s : c.path) path.push_back({At(3) + s.where, s.buttons});
        const int64_t start = Now();
        DragRow(list_->ItemAt(3), path);
        EXPECT_EQ(Drags().drags, c.drags);
        EXPECT_EQ(Selected(), c.selected);
        EXPECT_EQ(TakeEvents(), c.events);
        if (c.drags == 0) continue;
        // The drag carries every selected row, in row order.
        EXPECT_EQ(Dragged(Drags().dragged),
                  (std::vector<UIListItem*>{list_->ItemAt(1), list_->ItemAt(3)}));
        // Only the held case has more than two steps, so this picks it out: its drag must not have
        // started before the timeout.
        if (c.path.size() > 2) {
            EXPECT_GE(Now() - start, UIWindowBase::kDragStartTimeout);
        }
    }
}

TEST_F(ListDrag, TheDragImageShowsThePressedRowAndKeepsTheGrabPoint) {
    Build(UI_LIST_DRAG_ROWS);
    // Away from the middle in both directions, so a hotspot that was simply centred in the image
    // would fail.
    const PPoint press = At(2) + PPoint(-40, 3);
    DragRow(list_->ItemAt(2), {{press}, {press + PPoint(0, 10)}});
    ASSERT_EQ(Drags().drags, 1);
    const PRect row = list_->ItemAt(2)->Frame();
    EXPECT_EQ(Drags().imageWidth, static_cast<int32_t>(list_->Frame().Width()));
    EXPECT_EQ(Drags().imageHeight, static_cast<int32_t>(row.Height()));
    // The hotspot is the press point relative to the image's corner. The image is as wide as the
    // list and as high as the row, so x counts from the list's left edge and y from the row's top.
    EXPECT_EQ(Drags().dragHotspot, press - PPoint(list_->Frame().left, row.top));
    // The row drew itself (its selection and text) over white.
    int white = 0, other = 0;
    for (uint32_t p : Drags().imagePixels) (p == 0xFFFFFFFFu ? white : other)++;
    EXPECT_GT(other, 0);
    // Each pixel was counted as one or the other, so the sum proves that the buffer has exactly
    // width times height pixels.
    EXPECT_EQ(static_cast<size_t>(white + other),
              static_cast<size_t>(Drags().imageWidth * Drags().imageHeight));
}

TEST_F(ListDrag, DroppingOwnRowsReordersThem) {
    struct Case {
        const char* what;
        int from;
        int onto;
        float dy;  // from the middle of the row below the pointer
        const char* order;
        int32_t target;
    };
    // The target is the index, before the move, of the row that the dragged one will precede.
    // Dropping r1 on the lower half of r4 gives 5, in front of r5; the upper half gives 4. Below
    // the last row there is none to precede, so the target is -1.
    const Case cases[] = {
        {"below the lower half of a later row", 1, 4, 4, "r0 r2 r3 r4 r1 r5", 5},
        {"above the upper half of a later row", 1, 4, -4, "r0 r2 r3 r1 r4 r5", 4},
        {"before the first row", 3, 0, -4, "r3 r0 r1 r2 r4 r5", 0},
        {"after the last row", 0, 5, 4, "r1 r2 r3 r4 r5 r0", -1},
        {"onto itself", 2, 2, 4, "r0 r1 r2 r3 r4 r5", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(UI_LIST_DRAG_ROWS | UI_LIST_TAKE_DROPS);
        std::vector<std::pair<std::vector<UIListItem*>, int32_t>> moved;
        list_->movedHandler = [&](TList<UIListItem*>* rows, int32_t target) {
            moved.emplace_back(std::vector<UIListItem*>(rows->begin(), rows->end()), target);
        };
        list_->SetDropHandler(RecordOutside);
        UIListItem* row = list_->ItemAt(c.from);
        // The 8 px step starts the drag while the pointer is near its own row; the remaining steps
        // bring it to the place of the drop and end there.
        DragRow(row, {{At(c.from)}, {At(c.from, 8)}, {At(c.onto, c.dy)}, {At(c.onto, c.dy)}});
        EXPECT_EQ(Drags().outcome, UIDropOutcome::Element);
        EXPECT_EQ(Names(), c.order);
        // The handler hears of the drop exactly once, even when the row lands on itself and the
        // order stays the same.
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(moved[0].first, std::vector<UIListItem*>{row});
        EXPECT_EQ(moved[0].second, c.target);
        // Rows of the list's own are moved by the list and do not reach the drop handler.
        EXPECT_TRUE(gOutside.empty());
        // The pointer left with the drag: no indicator stays behind.
        EXPECT_EQ(list_->DropIndex(), -1);
    }
}

TEST_F(ListDrag, MovingRowsKeepsBlocksTogether) {
    // Flat: r0..r5 with tags 0 1 0 1 0 1. Tree: P (c1, c2), Q, R.
    struct Case {
        const char* what;
        bool tree;
        std::vector<int> rows;
        int32_t target;
        const char* order;
    };
    // Targets are indices before the move. With drag flag 4, r0 has tag 0 and target 3 is r3 with
    // tag 1, so it goes on to r4 with tag 0 and lands before that: r1 r2 r3 r0 r4 r5. In the veto
    // case r2 stays, but its place at 0 still counts as used, so r3 lands at 1, behind r0.
    const Case cases[] = {
        {"each row lands before the target row", false, {1, 2}, 5, "r0 r3 r4 r1 r2 r5"},
        {"rows moved up keep their order", false, {3, 4}, 1, "r0 r3 r4 r1 r2 r5"},
        {"-1 appends", false, {0, 2}, -1, "r1 r3 r4 r5 r0 r2"},
        {"a target inside the moved block skips the row", true, {0, 3}, 2, "P c1 c2 R Q"},
        {"a parent moves with its rows", true, {0}, 4, "Q P c1 c2 R"},
        {"drag flag 4 moves on to the next row with the tag", false, {-1}, 3, "r1 r2 r3 r0 r4 r5"},
        {"a vetoed row stays and the next goes after its place",
         false,
         {-2, 3},
         0,
         "r0 r3 r1 r2 r4 r5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeList(0);
        if (c.tree) {
            UIListItem* p = Add("P");
            Add("c1", p);
            Add("c2", p);
            Add("Q");
            Add("R");
        } else {
            // Alternating tags, so that the row after any target has the other tag; the flag 4
            // case depends on it.
            for (int i = 0; i < 6; ++i) Add(("r" + std::to_string(i)).c_str())->SetTag(i & 1);
        }
        TList<UIListItem*> rows;
        for (int i : c.rows) {
            // -1: row 0 re-targeted by its tag; -2: row 2, which the filter vetoes.
            UIListItem* row = list_->ItemAt(i < 0 ? (i == -1 ? 0 : 2) : i);
            if (i == -1) row->SetDragFlags(4);
            // The pointers are gathered before anything moves, because the indices shift with each
            // move.
            rows.AddItem(row);
        }
        if (c.rows[0] == -2) {
            // Returning false vetoes the move of that one row; the others are still moved.
            list_->SetMoveFilter([](UIList*, UIListItem* row, int32_t) {
                return static_cast<UIStringItem*>(row)->Text() != std::string("r2");
            });
        } else {
            list_->SetMoveFilter(nullptr);
        }
        list_->MoveItems(&rows, c.target, true);
        EXPECT_EQ(Names(), c.order);
        // The rows are laid out in their new order.
        EXPECT_LT(list_->ItemAt(0)->Frame().top, list_->ItemAt(1)->Frame().top);
    }
}

TEST_F(ListDrag, MovingOneRowLandsAfterTheTargetsSubtree) {
    struct Case {
        const char* what;
        bool tree;
        int row;
        int32_t target;
        const char* order;
    };
    // Unlike MoveItems, the meaning of the target depends on the direction. Moving down, the row
    // lands after it: r1 to 4 ends behind r4. Moving up, it takes the target's place: r4 to 1 ends
    // in front of r1. Subtrees count as a block in both cases.
    const Case cases[] = {
        {"down: after the target row", false, 1, 4, "r0 r2 r3 r4 r1 r5"},
        {"up: at the target", false, 4, 1, "r0 r4 r1 r2 r3 r5"},
        {"onto itself", false, 2, 2, "r0 r1 r2 r3 r4 r5"},
        {"-1 appends", false, 1, -1, "r0 r2 r3 r4 r5 r1"},
        {"up before a parent with its rows", true, 3, 0, "Q P c1 c2 R"},
        {"a parent with its rows, after the next parent", true, 0, 3, "Q P c1 c2 R"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeList(0);
        if (c.tree) {
            UIListItem* p = Add("P");
            Add("c1", p);
            Add("c2", p);
            Add("Q");
            Add("R");
        } else {
            for (int i = 0; i < 6; ++i) Add(("r" + std::to_string(i)).c_str());
        }
        // Moving a row onto itself also returns 0: leaving the order as it was is no failure.
        EXPECT_EQ(list_->MoveItem(list_->ItemAt(c.row), c.target, true), 0);
        EXPECT_EQ(Names(), c.order);
    }
    MakeList(0);
    UIListItem* p = Add("P");
    Add("c1", p);
    Add("Q");
    Add("R");
    EXPECT_EQ(list_->MoveItem(list_->ItemAt(3), 0, true), 0);
    EXPECT_EQ(Names(), "R P c1 Q");
    // Moved down onto P, R lands after P's rows.
    EXPECT_EQ(list_->MoveItem(list_->ItemAt(0), 1, true), 0);
    // Without regard for P's subtree, R would have come between P and c1.
    EXPECT_EQ(Names(), "P c1 R Q");
    // A null row is refused with -1.
    EXPECT_EQ(list_->MoveItem(nullptr, 1, true), -1);
}

TEST_F(ListDrag, ARowLandsWhereTheIndicatorShowedAlsoBelowACollapsedParent) {
    struct Case {
        const char* what;
        int from;
        int onto;
        float dy;
        const char* order;
    };
    // A (a1, a2 collapsed), B, C: the shown rows are A, B and C at item indices 0, 3, 4.
    const Case cases[] = {
        {"before the row below the collapsed parent", 4, 3, -4, "A a1 a2 C B"},
        {"after the collapsed parent", 4, 0, 4, "A a1 a2 C B"},
        {"before the collapsed parent", 3, 0, -4, "B A a1 a2 C"},
        {"the parent with its rows, after the last row", 0, 4, 4, "B C A a1 a2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeList(UI_LIST_DRAG_ROWS | UI_LIST_TAKE_DROPS);
        UIListItem* a = Add("A");
        Add("a1", a);
        Add("a2", a);
        Add("B");
        Add("C");
        list_->SetExpanded(a, false);
        // The row is given by its item index, so 3 is B although B is only the second row shown.
        const PPoint onto = At(c.onto, c.dy);
        std::vector<std::pair<int32_t, bool>> indicator;
        // The indicator is gone once the drop is over, so it is sampled during the drag, whenever
        // the scripted pointer pauses.
        onPause_ = [&] { indicator.emplace_back(list_->DropIndex(), list_->DropAfter()); };
        DragRow(list_->ItemAt(c.from), {{At(c.from)}, {At(c.from, 8)}, {onto}, {onto}});
        // The callback refers to a local of this iteration and must not outlive it.
        onPause_ = nullptr;
        EXPECT_EQ(Names(), c.order);
        // The indicator named the item index of the row under the pointer.
        ASSERT_FALSE(indicator.empty());
        // Only the last sample counts, taken over the final row. The flag says which half was hit:
        // true for the lower one, meaning after the row.
        EXPECT_EQ(indicator.back(), std::make_pair(int32_t{c.onto}, c.dy > 0));
    }
}

TEST_F(ListDrag, RowsOfAnotherListGoToItsDropHandlerAndMoveNothing) {
    Build(UI_LIST_DRAG_ROWS, 4);
    // Shortens the source list to make room for the target list, which starts at y = 160 in the
    // same window.
    list_->SetFrame(PRect(0, 0, 200, 140));
    UIList* source = list_;
    UIList* target = Place(new UIList(UI_LIST_TAKE_DROPS), PRect(0, 160, 200, 310));
    for (const char* name : {"t0", "t1", "t2"}) target->AddStringItem(name, -1, nullptr, nullptr);
    target->SetDropHandler(RecordOutside);
    bool moved = false;
    target->movedHandler = [&](TList<UIListItem*>*, int32_t) { moved = true; };
    // The rows must be laid out for the new frame before any points are computed from them.
    source->LayoutItems(true);
    UIListItem* row = source->ItemAt(1);
    const PPoint onto = At(target, 2, -4);
    // The path crosses t0 on its way to t2, so the indicator has to follow the pointer and not
    // stay at the first row it met.
    DragRow(row, {{At(1)}, {At(1, 8)}, {At(target, 0)}, {onto}, {onto}});
    ASSERT_EQ(gOutside.size(), 1u);
    const OutsideDrop& d = gOutside[0];
    EXPECT_EQ(d.list, target);
    EXPECT_EQ(d.where, onto);
    EXPECT_EQ(d.rows, std::vector<UIListItem*>{row});
    EXPECT_EQ(d.what, kListRowsDragged);
    // The handler can still read where the indicator was.
    EXPECT_EQ(d.dropIndex, 2);
    EXPECT_FALSE(d.dropAfter);
    EXPECT_FALSE(moved);
    // Neither list changes by itself: what becomes of foreign rows is left to the handler, and
    // until it acts the row belongs to its source.
    EXPECT_EQ(Names(source), "r0 r1 r2 r3");
    EXPECT_EQ(Names(target), "t0 t1 t2");
    EXPECT_EQ(target->DropIndex(), -1);
    EXPECT_EQ(row->List(), source);
}

TEST_F(ListDrag, DropsThatDoNotFitAreIgnored) {
    struct Case {
        const char* what;
        uint32_t code;
        bool point, inside, rows;
        bool handled;
    };
    // Each refused case breaks one condition of the proper drop, or uses another message code, and
    // must leave the order alone without calling the drop handler.
    const Case cases[] = {
        {"a proper drop of own rows", kListRowsDragged, true, true, true, true},
        {"outside the list", kListRowsDragged, true, false, true, false},
        {"without a drop point", kListRowsDragged, false, true, true, false},
        {"without rows", kListRowsDragged, true, true, false, false},
        {"a code the list does not take", 0x61626364, true, true, true, false},
        {"files on a list that takes no files", kDroppedFiles, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(UI_LIST_TAKE_DROPS, 4);
        list_->SetFrame(PRect(0, 0, 200, 150));
        list_->SetDropHandler(RecordOutside);
        bool moved = false;
        list_->movedHandler = [&](TList<UIListItem*>*, int32_t) { moved = true; };
        PMessage m(c.code);
        if (c.rows) m.AddPointer("itemptr", list_->ItemAt(0));
        // The list ends at y = 150, so a point at y = 200 lies below it.
        const PPoint where = c.inside ? At(2, -4) : PPoint(150, 200);
        if (c.point) m.AddPoint("drop_point", where);
        // Moves over a row first in every case, so that a refused drop cannot be explained by the
        // pointer never having been over the list.
        list_->MouseMoved(At(2, -4), UI_TRANSIT_INSIDE, &m);
        list_->MessageDropped(where, &m);
        EXPECT_EQ(moved, c.handled);
        // r0 dropped on the upper half of r2 goes in front of it: r1 r0 r2 r3.
        EXPECT_EQ(Names(), c.handled ? "r1 r0 r2 r3" : "r0 r1 r2 r3");
        EXPECT_TRUE(gOutside.empty());
    }
}

TEST_F(ListDrag, FilesReachTheDropHandlerOfAListThatTakesThem) {
    Build(UI_LIST_TAKE_DROPS | UI_LIST_TAKE_FILE_DROPS, 3);
    list_->SetDropHandler(RecordOutside);
    PMessage files = BuildDropMessage({"/tmp/a.wav"}, {});
    // Sent through the window and not straight to the list, so finding the element under the
    // pointer is tested along with the indicator.
    Drags().MouseMovedAt(150, static_cast<int>(At(1, 4).y), 0, &files);
    EXPECT_EQ(list_->DropIndex(), 1);
    EXPECT_EQ(DeliverDrop(&Drags(), files, At(1, 4), kDropEffectCopy), UIDropOutcome::Element);
    ASSERT_EQ(gOutside.size(), 1u);
    // Files come without rows: the handler gets null for them and has to go by the message.
    EXPECT_FALSE(gOutside[0].hadRows);
    EXPECT_EQ(gOutside[0].what, kDroppedFiles);
    EXPECT_EQ(gOutside[0].dropIndex, 1);
    EXPECT_TRUE(gOutside[0].dropAfter);
    EXPECT_EQ(Names(), "r0 r1 r2");
}

TEST_F(ListDrag, TheFocusRowFollowsTheDrag) {
    // P (c1 tag 1, c2 tag 2), Q tag 3, R tag 2.
    struct Case {
        const char* what;
        uint32_t flags;
        int focusP, focusC1, focusC2, focusQ, focusR;
    };
    // Each number is the row focused while the pointer is over P, c1, c2, Q or R. A row that does
    // not qualify passes the focus to its parent: over c2, whose tag is even, it is P at 0. With
    // odd tags alone, P gets it this way although the pointer over P itself gives -1. R has no
    // parent to fall back on.
    const Case cases[] = {
        {"rows with children", UI_LIST_FOCUS_PARENTS, 0, 0, 0, -1, -1},
        {"rows with odd tags", UI_LIST_FOCUS_ODD_TAGS, -1, 1, 0, 3, -1},
        {"both", UI_LIST_FOCUS_PARENTS | UI_LIST_FOCUS_ODD_TAGS, 0, 1, 0, 3, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeList(c.flags | UI_LIST_TAKE_DROPS);
        UIListItem* p = Add("P");
        Add("c1", p)->SetTag(1);
        Add("c2", p)->SetTag(2);
        Add("Q")->SetTag(3);
        Add("R")->SetTag(2);
        // The message carries no rows: its code alone is enough for the focus to follow the
        // pointer.
        PMessage m(kListRowsDragged);
        const int expected[] = {c.focusP, c.focusC1, c.focusC2, c.focusQ, c.focusR};
        for (int i = 0; i < 5; ++i) {
            list_->MouseMoved(At(i), UI_TRANSIT_INSIDE, &m);
            EXPECT_EQ(list_->FocusIndex(), expected[i]) << "over row " << i;
            // Focus mode shows no indicator.
            EXPECT_EQ(list_->DropIndex(), -1);
        }
        list_->MouseMoved(At(0), UI_TRANSIT_INSIDE, &m);
        // Motion without a message means that the drag is over, so the focus goes even though the
        // pointer has not left the row.
        list_->MouseMoved(At(0), UI_TRANSIT_INSIDE, nullptr);
        EXPECT_EQ(list_->FocusIndex(), -1);
        list_->MouseMoved(At(1), UI_TRANSIT_INSIDE, &m);
        list_->MouseMoved(PPoint(150, 400), UI_TRANSIT_EXITED, &m);
        EXPECT_EQ(list_->FocusIndex(), -1);
    }
}

TEST_F(ListDrag, HoveringARowWithTheChildrenHintOpensItAfterTheDelay) {
    Build(UI_LIST_TAKE_DROPS, 3);
    UIListItem* lazy = list_->ItemAt(1);
    // The row has no children in the list; the hint alone makes it a candidate for opening.
    lazy->SetHasChildrenHint(true);
    list_->SetExpanded(lazy, false);
    TakeEvents();
    // In microseconds, so the delay is one second.
    list_->SetHoverExpandDelay(1000000);
    PMessage m(kListRowsDragged);
    // Advancing the clock opens nothing by itself; the delay is noticed when the window runs its
    // animations, which is done here under the window's lock.
    const auto frameAfter = [&](int64_t us) {
        Advance(us);
        ASSERT_TRUE(list_->Window()->LockWindow());
        list_->Window()->RunAnimations();
        list_->Window()->UnlockWindow();
    };
    // Leaving the row before the delay forgets it.
    list_->MouseMoved(At(1), UI_TRANSIT_INSIDE, &m);
    frameAfter(900000);
    list_->MouseMoved(At(2), UI_TRANSIT_INSIDE, &m);
    list_->MouseMoved(At(1), UI_TRANSIT_INSIDE, &m);
    // In all 1.899 s have passed over this row, but only 0.999 s since the pointer came back,
    // which is still short of the delay.
    frameAfter(999000);
    EXPECT_FALSE(lazy->IsExpanded());
    // Staying put (further motion over the same row) does not restart the delay.
    list_->MouseMoved(At(1, 2), UI_TRANSIT_INSIDE, &m);
    // Brings the time since the return to 1.001 s. Had the small motion restarted the delay, the
    // row would still be closed.
    frameAfter(2000);
    EXPECT_TRUE(lazy->IsExpanded());
    EXPECT_EQ(TakeEvents(), (Events{{UI_LIST_BIT_EXPANDED, 1}}));
    // Without a drag, hovering opens nothing; neither does a row without the hint.
    list_->MouseMoved(At(0), UI_TRANSIT_INSIDE, nullptr);
    // Closed again while the pointer is on another row, so the next motion enters it afresh.
    list_->SetExpanded(lazy, false);
    list_->MouseMoved(At(1), UI_TRANSIT_INSIDE, nullptr);
    frameAfter(2000000);
    list_->MouseMoved(At(0), UI_TRANSIT_INSIDE, &m);
    frameAfter(2000000);
    EXPECT_FALSE(lazy->IsExpanded());
    // Row 0 was expanded all along, as rows are when added, so this shows that hovering has not
    // closed it either.
    EXPECT_TRUE(list_->ItemAt(0)->IsExpanded());
}

TEST_F(ListDrag, DraggingNearTheEdgesScrollsTheList) {
    MakeList(UI_LIST_GLOBAL_MOTION | UI_LIST_TAKE_DROPS, PRect(0, 20, 200, 120));
    for (int i = 0; i < 30; ++i) Add(("r" + std::to_string(i)).c_str());
    // Starts 100 px down, which leaves room to scroll in both directions.
    list_->SetDataPosition(PPoint(0, 100), true);
    PRect data;
    list_->DataRect(&data);
    // The furthest scroll position, at which the end of the data meets the list's lower edge.
    const float bottom = data.bottom - list_->Frame().Height();
    PMessage m(kListRowsDragged);
    HeadlessWindow& w = Drags();
    // Runs n animation frames and returns the vertical position reached, so two calls in a row
    // compare consecutive stretches.
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) AnimationFrame();
        return list_->DataPosition().y;
    };
    // Near the top it scrolls up, gathering speed.
    w.MouseMovedAt(100, 22, 1, &m);
    const float up = frames(10);
    EXPECT_LT(up, 100);
    // Both differences are negative, so the smaller one is the longer way: the second ten frames
    // must cover more than the first ten.
    EXPECT_LT(frames(10) - up, up - 100);
    // In the middle it coasts to a stop.
    w.MouseMovedAt(100, 70, 1, &m);
    const float coasted = frames(100);
    // The animation must remove itself once the list stands still, or the window would keep
    // running frames for nothing.
    EXPECT_EQ(w.CountAnimations(), 0u);
    EXPECT_EQ(frames(5), coasted);
    // Near the bottom it scrolls down, and stops exactly at the end.
    w.MouseMovedAt(100, 118, 1, &m);
    EXPECT_GT(frames(10), coasted);
    // 400 frames are more than the way needs, so the position must have been held at the limit and
    // not have run past it.
    EXPECT_EQ(frames(400), bottom);
    EXPECT_EQ(w.CountAnimations(), 0u);
    // Without a drag nothing scrolls; beside the list neither.
    w.MouseMovedAt(100, 22, 1, nullptr);
    // x = 205 is just right of the 200 px wide list. With global motion the list hears of this too
    // and has to check the horizontal position itself.
    w.MouseMovedAt(205, 22, 1, &m);
    EXPECT_EQ(frames(10), bottom);
    // A list that leaves the window stops listening.
    Root()->RemoveChild(list_, false);
    // The removed list must not be used again through the fixture. The motion below would reach it
    // if it were still registered with the window.
    list_ = nullptr;
    w.MouseMovedAt(100, 23, 1, &m);
    EXPECT_EQ(w.CountAnimations(), 0u);
}

}  // namespace
