// Clicks on a list and what subscribers and the C callback hear of them: the selection
// rules with ctrl, shift and alt, selection modes, secondary and double clicks, presses on
// empty space, and client code that deletes the row or the list while a press runs.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/ui/widgets/lists/ListTestKit.h"
#include "ui/core/element/UIElementWatcher.h"

namespace {

// Presses rows of a real list with chosen buttons, click counts and modifiers, then compares which
// rows are selected and which events were heard. Press() hands the press straight to the row's
// MouseDown, and the subscriber that MakeList() adds records a pair of bit and index in events_.
// TakeEvents() returns that record and empties it, so an expectation covers what happened since
// the last call. Table tests build a fresh list per case; steps inside a case build on one
// another. The later tests let the callback or a subscriber act while the list is still reporting.
constexpr int kShift = 0x1, kCtrl = 0x2, kAlt = 0x4;

// Build() appends to rows_ and never empties it, so a test that builds more than once must clear
// rows_ first; otherwise rows_[0] would still be a row of the earlier list.
class ListSelection : public ListTest {
protected:
    // Five rows r0..r4.
    void Build(uint32_t flags = 0) {
        MakeList(flags);
        for (const char* name : {"r0", "r1", "r2", "r3", "r4"}) rows_.push_back(Add(name));
    }
    // Joins the indexes of the selected rows without a separator, so "13" means rows 1 and 3. That
    // stays readable because Build() makes five rows, all with one-digit indexes.
    std::string Selected() const {
        std::string out;
        for (int32_t i = 0; i < list_->CountItems(); ++i)
            if (list_->ItemAt(i)->IsSelected()) out += std::to_string(i);
        return out;
    }
    std::vector<UIListItem*> rows_;
};

TEST_F(ListSelection, ClicksSelectAndReport) {
    // One press and the state expected right after it. Each event is a pair of bit and row index;
    // the index is -1 when the event is about the other rows being deselected rather than one row.
    struct Step {
        int row, buttons, modifiers;
        const char* selected;
        Events events;
    };
    struct Case {
        const char* what;
        uint32_t flags;
        std::vector<Step> steps;
    };
    // In the third case, row 1 is clicked, ctrl adds row 3 for "13", and a plain click on row 3
    // then leaves "3". It reports {4, -1} for the others and {16, 3} for the row that was already
    // selected, in that order, and no new 2.
    const Case cases[] = {
        {"a plain click selects one row", 0, {{1, 1, 0, "1", {{2, 1}}}, {3, 1, 0, "3", {{2, 3}}}}},
        {"ctrl adds, ctrl on a selected row deselects it",
         0,
         {{1, 1, 0, "1", {{2, 1}}}, {3, 1, kCtrl, "13", {{2, 3}}}, {1, 1, kCtrl, "3", {{4, 1}}}}},
        {"a plain click on one of several selected rows keeps it, the others go at once",
         0,
         {{1, 1, 0, "1", {{2, 1}}},
          {3, 1, kCtrl, "13", {{2, 3}}},
          {3, 1, 0, "3", {{4, -1}, {16, 3}}}}},
        {"alt on one of several selected rows keeps them all",
         0,
         {{1, 1, 0, "1", {{2, 1}}}, {3, 1, kCtrl, "13", {{2, 3}}}, {3, 1, kAlt, "13", {{16, 3}}}}},
        {"shift extends from the nearest selected row",
         0,
         {{1, 1, 0, "1", {{2, 1}}},
          {3, 1, kShift, "123", {{2, 3}}},
          {4, 1, kShift, "1234", {{2, 4}}}}},
        {"shift with nothing selected acts like ctrl", 0, {{2, 1, kShift, "2", {{2, 2}}}}},
        {"single selection: ctrl does not add, shift does not extend",
         UI_LIST_SINGLE_SELECTION,
         {{1, 1, 0, "1", {{2, 1}}}, {3, 1, kCtrl, "3", {{2, 3}}}, {0, 1, kShift, "0", {{2, 0}}}}},
        {"a right click reports 8 and leaves the selection",
         0,
         {{1, 1, 0, "1", {{2, 1}}}, {3, 2, 0, "1", {{8, 3}}}}},
        {"with 0x200 a right click selects first, but only 8 is heard",
         UI_LIST_SECONDARY_SELECTS,
         {{1, 1, 0, "1", {{2, 1}}}, {3, 2, 0, "3", {{8, 3}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rows_.clear();
        Build(c.flags);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            const Step& s = c.steps[i];
            // The steps share one list, so the selection left by step i is the starting point of
            // step i + 1.
            Press(rows_[static_cast<size_t>(s.row)], s.buttons, 1, s.modifiers);
            EXPECT_EQ(Selected(), s.selected);
            // Taking the events at each step also clears them, so an event too many fails at the
            // step that caused it.
            EXPECT_EQ(TakeEvents(), s.events);
        }
    }
}

TEST_F(ListSelection, DoubleAndTripleClicks) {
    Build(0);
    Press(rows_[2], 1, 2);
    EXPECT_EQ(TakeEvents(), (Events{{1, 2}}));
    EXPECT_EQ(Selected(), "") << "a double click only reports";
    Press(rows_[2], 1, 3);
    EXPECT_TRUE(TakeEvents().empty()) << "a triple click does nothing";
    // Without the flag set below, a secondary double click is reported as bit 1, just like a
    // primary one.
    Press(rows_[2], 2, 2);
    EXPECT_EQ(TakeEvents(), (Events{{1, 2}}));
    list_->SetListFlags(UI_LIST_SECONDARY_DOUBLE_IS_SECONDARY);
    Press(rows_[2], 2, 2);
    EXPECT_EQ(TakeEvents(), (Events{{8, 2}})) << "with 0x400 a second secondary click";
}

TEST_F(ListSelection, SelectionModesDecideWhatAClickDeselects) {
    // The clicked row's own mode decides which other rows lose their selection; the others keep
    // the mode they were made with.
    struct Case {
        const char* what;
        uint8_t mode;
        int modifiers;
        const char* selected;
    };
    // c0 (tag 1), c1 (tag 2) and q (tag 1) are selected; c2 (tag 1, under p) is clicked.
    const Case cases[] = {
        {"mode 1: all rows, ctrl or not", 1, kCtrl, "c2"},
        {"mode 2: only those with the row's tag", 2, 0, "c1 c2"},
        {"mode 3: only those with another tag", 3, 0, "c0 c2 q"},
        {"mode 4 with ctrl keeps the others", 4, kCtrl, "c0 c1 c2 q"},
        {"mode 5: only those under the same parent", 5, 0, "c2 q"},
        {"mode 6: same parent and tag", 6, 0, "c1 c2 q"},
        {"mode 7: same parent, other tag", 7, 0, "c0 c2 q"},
        {"mode 254 is never selected", 254, 0, "c0 c1 q"},
        {"mode 200 does nothing", 200, 0, "c0 c1 q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeList(0);
        UIListItem* p = Add("p");
        // Item order is p, c0, c1, c2, q, so c2 has index 3, the index expected in the event
        // below. q stands at the top level, which is what tells the parent rules of modes 5 to 7
        // apart from the tag rules.
        UIStringItem* rows[] = {Add("c0", p), Add("c1", p), Add("c2", p), Add("q")};
        const uint32_t tags[] = {1, 2, 1, 1};
        for (int i = 0; i < 4; ++i) rows[i]->SetTag(tags[i]);
        // Selects c0, c1 and q but not c2. In mode 6 the click then drops c0 alone: c1 has tag 2
        // and q has another parent, which leaves "c1 c2 q".
        for (int i : {0, 1, 3}) rows[i]->Select();
        rows[2]->SetSelectionMode(c.mode);
        Press(rows[2], 1, 1, c.modifiers);
        std::string selected;
        for (UIStringItem* r : rows)
            if (r->IsSelected()) selected += (selected.empty() ? "" : " ") + std::string(r->Text());
        EXPECT_EQ(selected, c.selected);
        // Mode 200 ends the click without a report, while mode 254 leaves the row unselected and
        // still reports it.
        if (c.mode == 200)
            EXPECT_TRUE(TakeEvents().empty());
        else
            EXPECT_EQ(TakeEvents(), (Events{{2, 3}})) << "also mode 254 reports 2";
    }
}

TEST_F(ListSelection, UnselectableRowsReportButStayUnselected) {
    Build(0);
    // The click leaves the row unselected but is still reported, so a subscriber to bit 2 must not
    // take the row for selected.
    rows_[1]->SetSelectable(false);
    Press(rows_[1]);
    EXPECT_EQ(Selected(), "");
    EXPECT_EQ(TakeEvents(), (Events{{2, 1}}));
    rows_[2]->SetSelectionMode(255);
    // Row 2 is still selectable and is selected directly, without a click, so the mode alone is
    // what refuses it.
    rows_[2]->Select();
    EXPECT_FALSE(rows_[2]->IsSelected()) << "mode 255 is never selected";
}

TEST_F(ListSelection, EmptySpacePresses) {
    struct Case {
        const char* what;
        uint32_t flags;
        int buttons;
        const char* selected;
        Events events;
    };
    const Case cases[] = {
        {"primary", 0, 1, "13", {{128, 0}}},
        {"secondary", 0, 2, "13", {{256, 0}}},
        {"with 0x2 the selection goes first",
         UI_LIST_EMPTY_PRESS_DESELECTS,
         1,
         "",
         {{4, -1}, {128, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rows_.clear();
        Build(c.flags);
        // Selecting the rows directly records no event, so the lists above hold just what the
        // press itself reports.
        rows_[1]->Select(), rows_[3]->Select();
        // y 290 is near the bottom of the 300 high list and below its five short rows, so the
        // press meets no row.
        list_->MouseDown(PPoint(100, 290), c.buttons, 1, 0);
        EXPECT_EQ(Selected(), c.selected);
        EXPECT_EQ(TakeEvents(), c.events);
    }
    // An empty list with 0x2 deselects nothing and says only that.
    MakeList(UI_LIST_EMPTY_PRESS_DESELECTS);
    list_->MouseDown(PPoint(100, 100), 1, 1, 0);
    EXPECT_EQ(TakeEvents(), (Events{{128, 0}}));
}

// The C callback hears codes, before the subscribers hear the bits.
std::vector<std::pair<int32_t, int32_t>>* gCodes = nullptr;
// A plain function cannot capture, so it writes through gCodes, which must point at a vector
// before the list makes its first report.
void RecordCode(UIList*, int32_t code, int32_t index) {
    gCodes->emplace_back(code, index);
}

TEST_F(ListSelection, TheCallbackHearsCodesFirst) {
    std::vector<std::pair<int32_t, int32_t>> codes;
    gCodes = &codes;
    Build(0);
    list_->SetCallback(RecordCode);
    // Bits are stored negated in the same vector as the callback's codes. One sequence then shows
    // both who was told and in which order: {2, 1} followed by {-2, 1} is the callback and then
    // the subscriber.
    list_->Subscribe(&codes, 0x1ff, [&](Publisher*, uint32_t bits, void*, int32_t index) {
        codes.emplace_back(-static_cast<int32_t>(bits), index);
    });
    Press(rows_[1]);
    Press(rows_[3], 1, 1, kCtrl);
    Press(rows_[3]);
    list_->MouseDown(PPoint(100, 290), 2, 1, 0);
    // Codes and bits are numbered differently: bit 4 comes with code 3, bit 16 with code 5 and bit
    // 256 with code 7. The index can differ too: for the deselection the callback gets 1, the row
    // that lost its selection, and the subscribers get -1.
    EXPECT_EQ(codes, (std::vector<std::pair<int32_t, int32_t>>{{2, 1},
                                                               {-2, 1},
                                                               {2, 3},
                                                               {-2, 3},
                                                               {3, 1},
                                                               {-4, -1},
                                                               {5, 3},
                                                               {-16, 3},
                                                               {7, 0},
                                                               {-256, 0}}));
    // The vector is local to this test, so the global must not go on pointing at it.
    gCodes = nullptr;
}

TEST_F(ListSelection, APendingEventIsDeliveredOnce) {
    Build(0);
    Press(rows_[1]);
    EXPECT_EQ(TakeEvents(), (Events{{2, 1}}));
    // The press has already delivered its event, so a flush must find nothing left to send.
    list_->FlushPendingEvent();
    EXPECT_TRUE(TakeEvents().empty()) << "a later flush has nothing to say";
    // A shift click that selects nothing new reports nothing, not the last click again.
    Press(rows_[1], 1, 1, kShift);
    EXPECT_EQ(Selected(), "1");
    EXPECT_TRUE(TakeEvents().empty());
}

// Subscribers that delete the pressed row or the list, on each kind of press.
TEST_F(ListSelection, ASubscriberMayDeleteTheRowOrTheList) {
    // bit is the event during which the subscriber deletes something; row, buttons and clicks
    // describe the press that leads to it.
    struct Case {
        const char* what;
        uint32_t bit;
        int row, buttons, clicks;
        bool wholeList;
    };
    // Rows 0 and 2 are selected.
    const Case cases[] = {
        {"row, on its selection", 2, 1, 1, 1, false},
        {"list, on a selection", 2, 1, 1, 1, true},
        {"row, on a right click that selects it first", 8, 1, 2, 1, false},
        {"list, on a right click", 8, 2, 2, 1, true},
        {"row, on the others' deselection", 4, 2, 1, 1, false},
        {"list, on the others' deselection", 4, 2, 1, 1, true},
        {"row, on a click on it selected", 16, 2, 1, 1, false},
        {"row, on a double click", 1, 3, 1, 2, false},
        {"list, on a double click", 1, 3, 1, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rows_.clear();
        // The flag is needed for the case where a right click selects row 1 before 8 is reported;
        // the other cases run with it as well.
        Build(UI_LIST_SECONDARY_SELECTS);
        rows_[0]->Select(), rows_[2]->Select();
        UIListItem* target = rows_[static_cast<size_t>(c.row)];
        // The watchers tell whether an element still exists without touching it. After the press
        // the raw pointers may dangle, so the checks below go through the watchers.
        const UIElementWatcher listWatch(list_), rowWatch(target);
        UIList* list = list_;
        // &rows_ is the subscriber's key, distinct from the fixture's own subscription under this,
        // so Unsubscribe() below removes just this one.
        list->Subscribe(&rows_, c.bit, [&](Publisher*, uint32_t, void*, int32_t) {
            if (c.wholeList) {
                // Removing the list must end its rows too: rowWatch is expected dead in these
                // cases as well.
                list->Parent()->RemoveChild(list, false);
            } else if (rowWatch.Alive()) {
                // Runs while the row's own press is still on the stack. In the bit 4 case the list
                // would next report 16 for row 2, which no longer exists by then. The Alive() test
                // keeps a repeated event from removing target twice.
                list->RemoveItem(target, false);
            }
        });
        Press(target, c.buttons, c.clicks);
        EXPECT_FALSE(rowWatch.Alive());
        EXPECT_EQ(listWatch.Alive(), !c.wholeList);
        // Must be null again in each case, or it would still point at the deleted row.
        EXPECT_EQ(PressedListItem.load(), nullptr);
        // The lambda refers to variables of this loop pass, so it has to come off a list that
        // survives. A deleted list must not be touched.
        if (listWatch.Alive()) list->Unsubscribe(&rows_);
        // Drops this case's events, since events_ is shared by all cases.
        TakeEvents();
    }
}

TEST_F(ListSelection, ADoubleClickSubscriberMayDoubleClickAgain) {
    Build(0);
    int depth = 0;
    list_->Subscribe(&rows_, UI_LIST_BIT_DOUBLE_CLICKED, [&](Publisher*, uint32_t, void*, int32_t) {
        // Calls 1 and 2 each start another double click from inside the report and call 3 stops,
        // so three reports nest and each must be recorded once.
        if (++depth < 3) list_->DoubleClickItem(rows_[1]);
    });
    list_->DoubleClickItem(rows_[1]);
    EXPECT_EQ(depth, 3);
    EXPECT_EQ(TakeEvents(), (Events{{1, 1}, {1, 1}, {1, 1}}));
}

}  // namespace
