// The recent-files panel: rows newest first and capped, their texts, and what the open and
// remove buttons do.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "base/messaging/PMessage.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/widgets/UIBubbleLayer.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"

namespace {

using RecentsTest = WidgetTest;

// One row as the tests write it. Only info2 and info3 may be left null: Recents() turns those two
// into empty strings and passes info and path on unchanged.
struct Entry {
    const char* info;
    int64_t date;
    const char* info2;
    const char* info3;
    const char* path;
};

// Packs the rows as parallel arrays: entry i puts its five fields at index i under five names, so
// a row is put together again by index. An empty list gives a message without any of these fields.
PMessage Recents(const std::vector<Entry>& entries) {
    PMessage m(0);
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto index = static_cast<int32_t>(i);
        m.AddString("info", entries[i].info, index);
        m.AddInt64("date", entries[i].date, index);
        // An empty string is added instead of skipping the field, so that index i means the same
        // entry under every name.
        m.AddString("info2", entries[i].info2 != nullptr ? entries[i].info2 : "", index);
        m.AddString("info3", entries[i].info3 != nullptr ? entries[i].info3 : "", index);
        m.AddString("path", entries[i].path, index);
    }
    return m;
}

// Gathers the buttons as a side effect of the search: the callback never reports a match, so the
// walk goes on past the first hit. A null label takes every button, otherwise the whole label must
// be equal. The pointers belong to the tree and must not be used once their row or the panel is
// gone.
std::vector<UIButton*> Buttons(UIElement* tree, const char* label = nullptr) {
    std::vector<UIButton*> found;
    tree->FindElement([&](UIElement* e) {
        auto* b = dynamic_cast<UIButton*>(e);
        if (b != nullptr && (label == nullptr || std::string(b->GetLabel()) == label))
            found.push_back(b);
        return false;
    });
    return found;
}

std::vector<std::string> Texts(UIElement* tree) {
    std::vector<std::string> found;
    tree->FindElement([&](UIElement* e) {
        if (auto* s = dynamic_cast<UIString*>(e)) found.emplace_back(s->Text());
        return false;
    });
    return found;
}

// Compares whole strings, so a text that is merely part of a longer line does not count.
bool Contains(const std::vector<std::string>& texts, const std::string& text) {
    for (const std::string& t : texts)
        if (t == text) return true;
    return false;
}

class RecentsPanelTest : public RecentsTest {
protected:
    // Opens the panel and returns its element, or null unless exactly one layer is open; win and
    // id are set for the later checks. The message may be a temporary that dies with the calling
    // statement, so it can only be relied on during this call. Without withRemove the remove
    // callback stays an empty function, which the panel takes as a list without Remove buttons.
    UIElement* Open(const PMessage& m, int32_t maxRows, bool withRemove) {
        HeadlessWindow& w = Window(500, 400);
        win = &w;
        std::function<void(const char*)> remove;
        if (withRemove) remove = [this](const char* path) { removed.emplace_back(path); };
        w.OpenRecentsPanel(
            nullptr, PRect(10, 10, 60, 30), &m, maxRows, "Recent sounds",
            [this](const char* path) { opened.emplace_back(path); }, remove);
        if (w.CountLayers() != 1) return nullptr;
        id = w.LayerAt(0)->id;
        return w.LayerAt(0)->element;
    }
    std::vector<std::string> opened, removed;
    layer_id id = 0;
    HeadlessWindow* win = nullptr;
};

TEST_F(RecentsPanelTest, RowsAreSortedNewestFirstAndCapped) {
    // The dates run 100, 300, 200 so that sorting has to come before the cap of 2: capping first
    // would keep "old" and lose "middle".
    const PMessage m = Recents({{"old", 100, nullptr, nullptr, "/a"},
                                {"newest", 300, nullptr, nullptr, "/c"},
                                {"middle", 200, nullptr, nullptr, "/b"}});
    UIElement* panel = Open(m, 2, false);
    ASSERT_NE(panel, nullptr);
    std::vector<std::string> labels;
    for (UIButton* b : Buttons(panel)) labels.emplace_back(b->GetLabel());
    EXPECT_EQ(labels, (std::vector<std::string>{"newest", "middle"}));
    EXPECT_TRUE(Buttons(panel, "Remove").empty()) << "no remove buttons without a remove callback";
    auto* bubble = dynamic_cast<UIBubbleLayer*>(panel);
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->ArrowSideValue(), 0) << "opens right of the anchor";
    // The arrow point is relative to the bubble, so its top left corner is added to get window
    // coordinates. The anchor spans 10 to 60 across and 10 to 30 down, which puts the middle of
    // its right edge at (60, 20).
    EXPECT_EQ(bubble->Frame().LeftTop() + bubble->GetArrowPoint(), PPoint(60, 20));
    // Both bits of the mask have to be set; other flags are ignored.
    EXPECT_EQ(win->GetLayerFlags(id) & 0x84u, 0x84u) << "modal, closed by a press outside";
}

TEST_F(RecentsPanelTest, RowTextsAndEmptyLists) {
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        int32_t maxRows;
        // Compared as the complete list in order, whereas each of the lines below only has to be
        // present, since the panel shows other texts too.
        std::vector<std::string> buttons;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"info2 in parentheses, info3 as its own line",
         {{"Pad", 50, "bank 2", "Strings, warm", "/p"}},
         5,
         {"Pad  (bank 2)"},
         {"Recent sounds", "Strings, warm"}},
        {"no entries: None", {}, 5, {}, {"Recent sounds", "None"}},
        {"a maximum of 0 empties the list", {{"Pad", 50, nullptr, nullptr, "/p"}}, 0, {}, {"None"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIElement* panel = Open(Recents(c.entries), c.maxRows, false);
        ASSERT_NE(panel, nullptr);
        std::vector<std::string> labels;
        for (UIButton* b : Buttons(panel)) labels.emplace_back(b->GetLabel());
        EXPECT_EQ(labels, c.buttons);
        const std::vector<std::string> texts = Texts(panel);
        for (const std::string& line : c.lines) EXPECT_TRUE(Contains(texts, line)) << line;
    }
}

TEST_F(RecentsPanelTest, LastOpenedLineInLocalTime) {
    // Date 0 is a real time and gets formatted like any other, not treated as missing.
    const struct { int64_t date; } cases[] = {{0}, {1700000000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        UIElement* panel = Open(Recents({{"Pad", c.date, nullptr, nullptr, "/p"}}), 5, false);
        const auto seconds = static_cast<time_t>(c.date);
        // The expected text goes through the local time zone as well, so the test holds in
        // whatever zone it runs.
        std::tm local{};
        localtime_r(&seconds, &local);
        char expected[64];
        std::strftime(expected, sizeof expected, "Last opened %Y-%m-%d %H:%M:%S", &local);
        EXPECT_TRUE(Contains(Texts(panel), expected)) << expected;
    }
    // That many seconds is about 292 billion years, more than the int year in std::tm can hold, so
    // no calendar date exists for it.
    UIElement* panel = Open(Recents({{"Far", INT64_MAX, nullptr, nullptr, "/f"}}), 5, false);
    EXPECT_TRUE(Contains(Texts(panel), "Last opened at an unknown time"))
        << "a date beyond the calendar";
}

TEST_F(RecentsPanelTest, OpenClosesThePanelAndRemoveTakesOutTheRow) {
    const PMessage m =
        Recents({{"one", 2, nullptr, nullptr, "/one"}, {"two", 1, nullptr, nullptr, "/two"}});
    UIElement* panel = Open(m, 5, true);
    ASSERT_NE(panel, nullptr);
    // "one" has the later date, 2 against 1, so its row comes first and removes[0] belongs to
    // "/one".
    std::vector<UIButton*> removes = Buttons(panel, "Remove");
    ASSERT_EQ(removes.size(), 2u);
    EXPECT_STREQ(removes[0]->HelpText(), "Remove entry");
    removes[0]->Click(1);
    EXPECT_EQ(removed, (std::vector<std::string>{"/one"}));
    ASSERT_TRUE(win->HasLayer(id)) << "removing leaves the panel open";
    // Searches the tree again because the pointers collected before the click may refer to the
    // removed row.
    EXPECT_EQ(Buttons(panel, "one").size(), 0u) << "the row is gone";
    win->PerformPendingLayouts();

    int closes = 0;
    // Set after the removal, so the count covers only the close caused by opening "two".
    win->SetLayerCloseHandler(id, [&](layer_id) { ++closes; });
    Buttons(panel, "two")[0]->Click(1);
    EXPECT_EQ(opened, (std::vector<std::string>{"/two"}));
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(win->HasLayer(id));
}

TEST_F(RecentsPanelTest, PictureOfTheRecentsPanel) {
    UseTheme();
    // One row with both extra texts and one with neither; the later date puts "Glass Bells" on
    // top.
    const PMessage m =
        Recents({{"Warm Pad", 1700000000, "bank 2", "Strings and pads", "/s/warm.vorl"},
                 {"Glass Bells", 1700100000, nullptr, nullptr, "/s/bells.vorl"}});
    Open(m, 5, true);
    Redraw(0xff404040);
    EXPECT_TRUE(SavePicture(*win->Bitmap(), "recents_panel"));
}

}  // namespace
