// Filtering a list: a text that rows must hold in either case, with the rows above every
// match kept, and a predicate; both expand every row, and clearing shows every row again.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/ui/widgets/lists/ListTestKit.h"

namespace {

// Builds a small three-level tree, filters it and compares the surviving rows, read back as one
// string, with the expected ones. Build() must run before a filter is set, since it makes the list
// and folds two branches. Visible() and AllExpanded() then read the state that the filter left in
// list_.
class ListFilter : public ListTest {
protected:
    // Sounds / Bass (Deep Bass, Sub), Pads (Warm PAD), Empty ("").
    void Build() {
        MakeList(0);
        UIListItem* sounds = Add("Sounds");
        UIListItem* bass = Add("Bass", sounds);
        Add("Deep Bass", bass);
        Add("Sub", bass);
        UIListItem* pads = Add("Pads", sounds);
        Add("Warm PAD", pads);
        Add("");
        // With both branches folded, AllExpanded() is false until a filter opens them.
        list_->SetExpanded(bass, false);
        list_->SetExpanded(pads, false);
    }
    std::string Visible() const {
        std::string out;
        for (int32_t i = 0; i < list_->CountItems(); ++i) {
            auto* row = static_cast<UIStringItem*>(list_->ItemAt(i));
            if (!row->IsVisibleRow()) continue;
            // The row with empty text adds only its separator, so a trailing "|" means that it is
            // visible; if it were the sole visible row, the result would be "", as with no rows.
            out += (out.empty() ? "" : "|") + std::string(row->Text());
        }
        return out;
    }
    bool AllExpanded() const {
        for (int32_t i = 0; i < list_->CountItems(); ++i)
            if (!list_->ItemAt(i)->IsExpanded()) return false;
        return true;
    }
};

TEST_F(ListFilter, TextMatchesInAnyCaseAndKeepsTheRowsAbove) {
    struct Case {
        const char* filter;
        const char* visible;
    };
    const Case cases[] = {
        {"pad", "Sounds|Pads|Warm PAD"},
        {"BASS", "Sounds|Bass|Deep Bass"},
        {"sU", "Sounds|Bass|Sub"},
        {"b", "Sounds|Bass|Deep Bass|Sub"},
        {"zzz", ""},
        {"", "Sounds|Bass|Deep Bass|Sub|Pads|Warm PAD|"},
    };
    Build();
    // All cases share one list, so each filter replaces the last, "" clears "zzz", and only the
    // first case starts with folded rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        list_->SetFilterText(c.filter);
        EXPECT_EQ(Visible(), c.visible);
        EXPECT_TRUE(AllExpanded()) << "the filter expanded every row, and clearing keeps that";
    }
}

TEST_F(ListFilter, AnEmptyTextFailsEveryNonEmptyFilter) {
    MakeList(0);
    UIListItem* empty = Add("");
    EXPECT_TRUE(empty->FailsTextFilter("a"));
    EXPECT_FALSE(empty->FailsTextFilter(""));
    UIListItem* row = Add("Ab[1]");
    // Only ASCII letters fold; other bytes compare as they are.
    EXPECT_FALSE(row->FailsTextFilter("aB[1"));
    // '[' (0x5B) and '{' (0x7B) differ by 0x20, just as 'A' and 'a' do, so folding by that bit
    // without a letter check would match here.
    EXPECT_TRUE(row->FailsTextFilter("ab{1"));
}

TEST_F(ListFilter, APredicateHidesRowsAndExpandsAll) {
    Build();
    list_->SetFilterFunction([](UIListItem*) { return true; });
    EXPECT_EQ(Visible(), "");
    EXPECT_TRUE(AllExpanded());
    // True hides a row, so only "Sub" passes; "Bass" and "Sounds" stay as its ancestors.
    list_->SetFilterFunction([](UIListItem* row) {
        return std::strcmp(static_cast<UIStringItem*>(row)->Text(), "Sub") != 0;
    });
    EXPECT_EQ(Visible(), "Sounds|Bass|Sub");
    list_->SetFilterFunction(nullptr);
    EXPECT_EQ(Visible(), "Sounds|Bass|Deep Bass|Sub|Pads|Warm PAD|");
    float gap = 0;
    list_->GetRowMetrics(nullptr, nullptr, &gap);
    PRect data;
    list_->DataRect(&data);
    const float row = list_->ItemAt(0)->Frame().Height();
    // Seven rows have six gaps between them; hidden rows still taking up space, or rows of unequal
    // height, would break the sum.
    EXPECT_FLOAT_EQ(data.Height(), 7 * row + 6 * gap) << "the layout follows the filter";
}

}  // namespace
