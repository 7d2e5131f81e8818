// Recent entries: kept in the settings tree, shown newest first, shared by handlers of one
// name, and offered and filled by text controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/attributes/Context.h"
#include "base/messaging/PMessage.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "tests/support/ui/TypingTest.h"
#include "ui/controls/RecentItemsHandler.h"
#include "ui/controls/UITextControl.h"
#include "ui/core/input/UIKeyCodes.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"

namespace {

// A window whose pop-up menus choose the row asked for (-1: nothing) and remember what
// they showed.
class MenuWindow : public HeadlessWindow {
public:
    MenuWindow() : HeadlessWindow(320, 120) {}
    // The labels are copied before the answer is given, so a test can still read them after the
    // handler has cleared or changed its list. choose counts every row, the title at 0 and the
    // separator included.
    UIMenuItem* PopUpMenu(PPoint, UIPopUp* menu) override {
        shown.clear();
        for (int i = 0; i < menu->CountItems(); ++i) shown.emplace_back(menu->ItemAt(i)->Label());
        ++menus;
        return choose >= 0 ? menu->ItemAt(choose) : nullptr;
    }
    int choose = -1;
    int menus = 0;
    std::vector<std::string> shown;
};

// Handlers get their entries from a settings tree held by the fixture. root refers to settings and
// so is declared after it; the window comes last and is destroyed first.
class RecentItems : public TypingTest {
protected:
    // Gives the stored order, oldest first, the reverse of what the menu shows.
    std::vector<std::string> Entries(RecentItemsHandler* h) {
        std::vector<std::string> out;
        for (const PString& e : h->Entries()) out.emplace_back(e.String());
        return out;
    }

    PMessage settings;
    Context root{&settings, "app", false};
    MenuWindow window;
};

TEST_F(RecentItems, KeepsTheNewestFifteenAndShowsThemNewestFirst) {
    auto* recents = new RecentItemsHandler("names", &root);
    // One more than the list keeps, so "name 1" drops out and "name 2" becomes the oldest.
    for (int i = 1; i <= 16; ++i) recents->AddItem(("name " + std::to_string(i)).c_str());
    std::vector<std::string> entries = Entries(recents);
    ASSERT_EQ(entries.size(), 15u);
    EXPECT_EQ(entries.front(), "name 2");
    EXPECT_EQ(entries.back(), "name 16");
    window.choose = 1;
    const char* chosen = recents->Go(PPoint(0, 0), &window, nullptr);
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(chosen, "name 16");
    // The title, 15 entries, a separator and the clear item make 18 rows, so the entries fill rows
    // 1 (newest) to 15 (oldest).
    ASSERT_EQ(window.shown.size(), 18u);
    EXPECT_EQ(window.shown[0], "Recent entries:");
    EXPECT_EQ(window.shown[1], "name 16");
    EXPECT_EQ(window.shown[15], "name 2");
    EXPECT_EQ(window.shown[17], "Clear recent entries");
    window.choose = 15;
    EXPECT_STREQ(recents->Go(PPoint(0, 0), &window, nullptr), "name 2");
}

TEST_F(RecentItems, ATextListedInAnotherCaseChangesNothing) {
    auto* recents = new RecentItemsHandler("names", &root);
    recents->AddItem("Pad");
    recents->AddItem("Bass");
    recents->AddItem("PAD");
    // "PAD" matches "Pad": the first spelling stays, and the entry does not move to the newest
    // place.
    EXPECT_EQ(Entries(recents), (std::vector<std::string>{"Pad", "Bass"}));
}

TEST_F(RecentItems, ClearingEmptiesTheList) {
    auto* recents = new RecentItemsHandler("names", &root);
    recents->AddItem("one");
    window.choose = 3;  // title, "one", separator, clear
    // Clearing gives null, the same as a dismissed menu, since no text was chosen.
    EXPECT_EQ(recents->Go(PPoint(0, 0), &window, nullptr), nullptr);
    window.choose = -1;
    // Opened only to record its rows; -1 chooses nothing.
    recents->Go(PPoint(0, 0), &window, nullptr);
    EXPECT_EQ(window.shown,
              (std::vector<std::string>{"Recent entries:", "-", "Clear recent entries"}));
}

TEST_F(RecentItems, HandlersOfOneNameShareTheList) {
    auto* first = new RecentItemsHandler("search", &root);
    auto* second = new RecentItemsHandler("search", &root);
    auto* other = new RecentItemsHandler("names", &root);
    first->AddItem("a");
    second->AddItem("b");
    EXPECT_EQ(Entries(first), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(Entries(other).empty());
    // Of two handlers with one name, the one made first is found.
    EXPECT_EQ(RecentItemsHandler::Find("search", &root), first);
}

TEST_F(RecentItems, TextControlsRecordAcceptedTextAndOfferTheEntries) {
    auto* control = UITextControl::UITextControlWithWidth(200, nullptr, 0, 0xC3);
    int taken = 0;
    // Counts entries taken from the menu; the edits typed below do not add to it.
    control->EnableRecents("names", &root, [&](RecentItemsHandler*) { ++taken; });
    window.SetRoot(control);
    window.ShowWindow();
    control->SetFrame(PRect(0, 0, 240, 24));
    RecentItemsHandler* recents = control->Recents();
    ASSERT_NE(recents, nullptr);
    PRect box = control->EntryRect();
    auto press = [&](float x) {
        window.HandleMouseButton({static_cast<int32_t>(x), 10, 1, 1, 0});
        window.HandleMouseButton({static_cast<int32_t>(x), 10, -1, 1, 0});
    };

    struct Step {
        const char* typed;
        int32_t endKey;
    };
    // The four edits cover an accepted text, an accepted empty one, a cancelled one and a second
    // accepted one, each starting from what the last left in the control.
    for (Step step : {Step{"Warm pad", UI_KEY_RETURN}, Step{"", UI_KEY_RETURN},
                      Step{"Cold", UI_KEY_ESCAPE}, Step{"Bright", UI_KEY_RETURN}}) {
        press(box.left + 10);
        ASSERT_TRUE(window.IsTextEditing());
        window.PressKey(UI_KEY_DELETE);  // the text selected on show goes
        window.TypeText(step.typed);
        window.PressKey(step.endKey);
    }
    // An empty text and a cancelled one are not recorded.
    EXPECT_EQ(Entries(recents), (std::vector<std::string>{"Warm pad", "Bright"}));

    // The arrow at the right end opens the menu instead of an edit.
    window.choose = 2;
    // Row 0 is the title and row 1 the newest entry, "Bright", so row 2 is "Warm pad".
    press(box.right - 3);
    EXPECT_FALSE(window.IsTextEditing());
    EXPECT_EQ(window.menus, 1);
    EXPECT_STREQ(control->Text(), "Warm pad");
    EXPECT_EQ(taken, 1);
    window.choose = -1;
    press(box.right - 3);
    // A dismissed menu leaves the text alone and does not run the callback.
    EXPECT_STREQ(control->Text(), "Warm pad");
    EXPECT_EQ(taken, 1);
}

}  // namespace
