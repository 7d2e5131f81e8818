// Pop-up menus: the item model (ids, shown texts, list rule, marks, removal, lookup), the
// tracker that turns pointer and key input into a choice, showing through a window's
// shower with the caller blocked, and the drawn panels.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/chunks/FourCC.h"
#include "base/messaging/PMessage.h"
#include "tests/support/ui/FontEngine.h"
#include "tests/support/ui/HeadlessMenuShower.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "tests/support/ui/SavePicture.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIMenuPanel.h"
#include "ui/widgets/UIMenuRunner.h"
#include "ui/widgets/UIPopUp.h"

namespace {

// Covers pop-up menus from the data up to the pixels. A menu holds items with ids, and a tracker
// opened on it keeps one panel for each open level, turns input into a chosen id and reports when
// it is done. Go passes the menu to a window, waits for the answer and runs a handler; with a real
// shower the caller waits on a second thread while the test thread feeds the tracker. Tests that
// only build and query menus use plain TEST, while those that lay out, show or draw rows use this
// fixture.
class PopUpMenus : public FontEngineTest {};

// "Open", "Recent" > ("a.txt", "-", "b.txt"), "-", "Disabled" (off), "Close".
UIPopUp* SampleMenu() {
    // Tests address these rows by index, and separators count: Open 0, Recent 1, separator 2,
    // Disabled 3, Close 4. Changing the order breaks them. The caller owns the returned menu.
    auto* menu = new UIPopUp();
    menu->AddItem(new UIMenuItem("Open"));
    auto* recent = new UIPopUp();
    // The submenu's indices are a.txt 0, separator 1 and b.txt 2.
    recent->AddItemsFromString("a.txt|-|b.txt");
    menu->AddSubmenu("Recent", recent);
    menu->AddSeparator();
    menu->AddItem(new UIMenuItem("Disabled"))->SetEnabled(false);
    menu->AddItem(new UIMenuItem("Close"));
    return menu;
}

PPoint Centre(PRect r) {
    return PPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}
// The level must already be open: a submenu's panel exists only after its parent row was hovered
// or opened by key. The result can be fed straight back to the tracker as a pointer position.
PPoint RowCentre(UIMenuTracker& t, int level, int row) {
    return Centre(t.Level(level)->RowFrame(row));
}

// Maps an id to a comparable text; an id that names no choosable item, such as 0, gives "(none)".
const char* LabelOf(UIPopUp* menu, int32_t id) {
    UIMenuItem* item = menu->FindItemById(id);
    return item ? item->Label() : "(none)";
}

TEST(MenuItems, IdsFollowOneAnotherAndSeparatorsUseOne) {
    UIPopUp menu;
    UIMenuItem* a = menu.AddItem(new UIMenuItem("a"));
    menu.AddSeparator();
    UIMenuItem* b = menu.AddItem(new UIMenuItem("b"));
    EXPECT_NE(a->Id(), 0);
    // The separator between the two took the id in the middle. Only the distance is checked, so
    // the test doesn't depend on where numbering starts.
    EXPECT_EQ(b->Id(), a->Id() + 2);
    // The separator's id names nothing that can be chosen.
    EXPECT_EQ(menu.FindItemById(a->Id() + 1), nullptr);
    EXPECT_EQ(menu.FindItemById(0), nullptr);
    EXPECT_TRUE(menu.ItemAt(1)->IsSeparator());
    EXPECT_EQ(menu.ItemAt(1)->Menu(), nullptr);
}

// The constructor doubles each ampersand in the shown text, so that none is taken for a mnemonic
// marker, and adds the shortcut after a tab. MenuRowText splits at the tab and halves the pairs
// again: "R&&B" becomes "R&&&&B" and is drawn as "R&&B".
TEST(MenuItems, ShownTextCarriesShortcutAndShowsAmpersands) {
    struct Case {
        const char* label;
        char key;
        // Bits as the cases use them: 0x1 Shift, 0x2 Ctrl, 0x4 Alt, 0x8 Option. The names appear
        // in the order Ctrl, Alt, Shift, Option, which is not the order of the bits. A key of 0
        // means no shortcut, and then there is no tab either.
        uint32_t modifiers;
        const char* display;
        const char* drawnLabel;
        const char* drawnShortcut;
    } cases[] = {
        {"Save", 'S', 0x2 | 0x1, "Save\tCtrl-Shift-S", "Save", "Ctrl-Shift-S"},
        {"Play", ' ', 0, "Play\tSpace", "Play", "Space"},
        {"Apply", 13, 0x4, "Apply\tAlt-Enter", "Apply", "Alt-Enter"},
        {"All", 'A', 0x8 | 0x4 | 0x2 | 0x1, "All\tCtrl-Alt-Shift-Option-A", "All",
         "Ctrl-Alt-Shift-Option-A"},
        {"Salt & Pepper", 0, 0, "Salt && Pepper", "Salt & Pepper", ""},
        {"R&&B", 'R', 0x2, "R&&&&B\tCtrl-R", "R&&B", "Ctrl-R"},
    };
    for (const Case& c : cases) {
        UIMenuItem item(c.label, nullptr, c.key, c.modifiers);
        EXPECT_STREQ(item.DisplayText(), c.display) << c.label;
        EXPECT_STREQ(item.Label(), c.label);
        const UIMenuRowText drawn = MenuRowText(item.DisplayText());
        EXPECT_EQ(drawn.label, c.drawnLabel) << c.label;
        EXPECT_EQ(drawn.shortcut, c.drawnShortcut) << c.label;
    }
    // A relabel keeps the text as given: a lone ampersand is a mnemonic marker again.
    UIMenuItem item("x", nullptr, 'X', 0x2);
    // The item was made with Ctrl-X, yet the new shown text has no tab and no shortcut part.
    item.SetLabel("&File");
    EXPECT_STREQ(item.DisplayText(), "&File");
    EXPECT_EQ(MenuRowText(item.DisplayText()).label, "File");
}

TEST(MenuItems, ConstructorsKeepWhatTheyAreGiven) {
    PMessage message(FourCC("Msg1"));
    UIMenuItem copied("m", &message);
    ASSERT_NE(copied.GetMessage(), nullptr);
    // The item holds its own copy, so the message on the stack stays the caller's.
    EXPECT_NE(copied.GetMessage(), &message);
    EXPECT_EQ(copied.GetMessage()->what, FourCC("Msg1"));
    std::unique_ptr<UIMenuItem> withWhat(UIMenuItem::UIMenuItemWithWhat("w", FourCC("Wha1")));
    EXPECT_EQ(withWhat->GetMessage()->what, FourCC("Wha1"));
    // A what of 0 makes an item without a message, not one whose message has a zero code.
    std::unique_ptr<UIMenuItem> noWhat(UIMenuItem::UIMenuItemWithWhat("w", 0));
    EXPECT_EQ(noWhat->GetMessage(), nullptr);
    std::unique_ptr<UIMenuItem> withData(
        UIMenuItem::UIMenuItemWithData("d", DataItem(int32_t{42})));
    EXPECT_EQ(withData->GetData().Type(), DataItem::kLong);
    copied.SetMessage(nullptr);
    EXPECT_EQ(copied.GetMessage(), nullptr);
}

// A lone "-" becomes a separator; a leading "-" before other text is stripped and disables the
// item, so "-Greyed" is shown as "Greyed".
TEST(PopUpMenuModel, ListRuleMakesItemsSeparatorsAndDisabledItems) {
    TArray<const char*> strings;
    strings.AddItem("Plain");
    strings.AddItem("-");
    strings.AddItem("-Greyed");
    std::unique_ptr<UIPopUp> menu(UIPopUp::UIPopUpFromCStrings(std::move(strings)));
    ASSERT_EQ(menu->CountItems(), 3);
    EXPECT_STREQ(menu->ItemAt(0)->Label(), "Plain");
    EXPECT_TRUE(menu->ItemAt(0)->IsEnabled());
    EXPECT_TRUE(menu->ItemAt(1)->IsSeparator());
    EXPECT_STREQ(menu->ItemAt(2)->Label(), "Greyed");
    EXPECT_FALSE(menu->ItemAt(2)->IsEnabled());

    UIPopUp fromString;
    fromString.AddItemsFromString("one|two|-|three");
    // A null string adds nothing: the count below is still the four entries of the first call.
    fromString.AddItemsFromString(nullptr);
    ASSERT_EQ(fromString.CountItems(), 4);
    EXPECT_STREQ(fromString.ItemAt(3)->Label(), "three");
    EXPECT_TRUE(fromString.ItemAt(2)->IsSeparator());
    EXPECT_EQ(fromString.FindItemByLabel("two"), fromString.ItemAt(1));
    EXPECT_EQ(fromString.FindItemByLabel("nope"), nullptr);
}

TEST(PopUpMenuModel, AddingRemovingAndIndices) {
    UIPopUp menu;
    EXPECT_EQ(menu.AddItem(nullptr), nullptr);
    UIMenuItem* b = menu.AddItem(new UIMenuItem("b"));
    // Inserting at 0 pushes "b" to index 1. An index past the end, such as 99 below, appends.
    UIMenuItem* a = menu.AddItem(new UIMenuItem("a"), 0);
    UIMenuItem* c = menu.AddItem(new UIMenuItem("c"), 99);
    EXPECT_EQ(menu.IndexOf(a), 0);
    EXPECT_EQ(menu.IndexOf(b), 1);
    EXPECT_EQ(menu.IndexOf(c), 2);
    EXPECT_EQ(menu.ItemAt(-1), nullptr);
    EXPECT_EQ(menu.GetItem(3), nullptr);
    EXPECT_EQ(b->Menu(), &menu);
    // An index out of range is ignored, and the count below shows that only "b" went.
    menu.RemoveItemAt(7);
    menu.RemoveItem(b);
    EXPECT_EQ(menu.CountItems(), 2);
    // After its removal b serves only as an address to search for; it is not read through.
    EXPECT_EQ(menu.IndexOf(b), -1);
    menu.RemoveItemAt(0);
    // The same index is used twice because the remaining item moves up to 0.
    menu.RemoveItemAt(0);
    EXPECT_EQ(menu.CountItems(), 0);
    menu.AddItem(new UIMenuItem("again"));
    EXPECT_EQ(menu.CountItems(), 1);

    auto* sub = new UIPopUp();
    // The call returns the submenu itself, not the entry that was made for it.
    EXPECT_EQ(menu.AddSubmenu("sub", sub), sub);
    EXPECT_EQ(sub->GetParentMenu(), &menu);
    menu.AddItem(UIMenuItem::UIMenuItemWithWhat("w", FourCC("Fnd1")));
    EXPECT_STREQ(menu.FindItemByWhat(FourCC("Fnd1"))->Label(), "w");
    EXPECT_EQ(menu.FindItemByWhat(FourCC("None")), nullptr);
}

// One id is enough to find an item at either depth, so the id a tracker reports can be looked up
// from the top menu.
TEST(PopUpMenuModel, IdLookupDescendsIntoSubmenusInOrder) {
    std::unique_ptr<UIPopUp> menu(SampleMenu());
    UIPopUp* recent = menu->ItemAt(1)->Submenu();
    UIMenuItem* b = recent->ItemAt(2);
    EXPECT_EQ(menu->FindItemById(b->Id()), b);
    EXPECT_EQ(menu->FindItemById(menu->ItemAt(1)->Id()), menu->ItemAt(1));
    EXPECT_EQ(menu->FindItemById(menu->ItemAt(4)->Id()), menu->ItemAt(4));
    EXPECT_EQ(menu->FindItemById(999999), nullptr);
}

TEST(PopUpMenuModel, MarksAcrossSubmenus) {
    std::unique_ptr<UIPopUp> menu(SampleMenu());
    UIPopUp* recent = menu->ItemAt(1)->Submenu();
    EXPECT_EQ(menu->FirstMarkedItem(), nullptr);
    recent->ItemAt(2)->SetMarked(true);
    EXPECT_EQ(menu->FirstMarkedItem(), recent->ItemAt(2));
    // The search starts at index 2. The marked item lies under entry 1, so it is passed over.
    EXPECT_EQ(menu->FindMarkedItemFrom(2), nullptr);

    // One mark per level with the first-match rule; every match with the other.
    auto* more = new UIPopUp();
    // With the entries added here, the top level has "Close" at 4 and 6 and "More" at 5, whose own
    // two items carry the same label. That lets one call show its effect both within a level and
    // across levels.
    more->AddItemsFromString("Close|Close");
    menu->AddSubmenu("More", more);
    menu->AddItem(new UIMenuItem("Close"));
    menu->MarkFirstWithLabel("Close");
    EXPECT_TRUE(menu->ItemAt(4)->IsMarked());
    EXPECT_FALSE(menu->ItemAt(6)->IsMarked());
    EXPECT_TRUE(more->ItemAt(0)->IsMarked());
    EXPECT_FALSE(more->ItemAt(1)->IsMarked());
    EXPECT_FALSE(recent->ItemAt(2)->IsMarked()) << "marking clears the old marks";
    menu->MarkAllWithLabel("Close");
    EXPECT_TRUE(menu->ItemAt(6)->IsMarked());
    EXPECT_TRUE(more->ItemAt(1)->IsMarked());
    // Before the first showing only this level's own marks are cleared; once shown, the
    // entries of sub-menus too.
    menu->ClearMarks();
    // The marks at 4 and 6 are gone, but those inside "More" remain, and the search goes into
    // submenus, so it finds the first of them.
    EXPECT_EQ(menu->FirstMarkedItem(), more->ItemAt(0));
    menu->Build();
    menu->ClearMarks();
    EXPECT_EQ(menu->FirstMarkedItem(), nullptr);
}

// Before Build the mark stays on the entry itself. After Build, marking the entry passes the mark
// on to the items below it and leaves the entry unmarked.
TEST(PopUpMenuModel, MarkingASubmenuEntryMarksItsItemsOnceShown) {
    std::unique_ptr<UIPopUp> menu(SampleMenu());
    UIMenuItem* recentEntry = menu->ItemAt(1);
    recentEntry->SetMarked(true);
    EXPECT_TRUE(recentEntry->IsMarked());
    EXPECT_FALSE(recentEntry->Submenu()->ItemAt(0)->IsMarked());
    // The early mark is taken off first, so that the checks after Build see only what the second
    // call does.
    recentEntry->SetMarked(false);
    menu->Build();
    recentEntry->SetMarked(true);
    EXPECT_FALSE(recentEntry->IsMarked());
    EXPECT_TRUE(recentEntry->Submenu()->ItemAt(0)->IsMarked());
    EXPECT_TRUE(recentEntry->Submenu()->ItemAt(2)->IsMarked());
    // A mark set before the first showing is kept, not lost on the way to the screen.
    UIPopUp fresh;
    UIMenuItem* item = fresh.AddItem(new UIMenuItem("x"));
    item->SetMarked(true);
    fresh.Build();
    EXPECT_TRUE(item->IsMarked());
}

TEST_F(PopUpMenus, RowFramesRelativeToTheFirstRow) {
    std::unique_ptr<UIPopUp> menu(SampleMenu());
    UIMenuItem loose("loose");
    // An item that belongs to no menu has no row, and its frame is empty.
    EXPECT_EQ(loose.GetScreenFrame(), PRect(0, 0, 0, 0));
    const PRect first = menu->ItemAt(0)->GetScreenFrame();
    const PRect close = menu->ItemAt(4)->GetScreenFrame();
    EXPECT_EQ(first.top, 0);
    EXPECT_GT(first.Height(), 10);
    // Two rows, a separator and the disabled row lie above "Close".
    EXPECT_GT(close.top, 3 * first.Height());
    EXPECT_EQ(close.Height(), first.Height());
    EXPECT_EQ(close.left, 0);
}

// Scripted input against the tracker: what it ends with.
TEST_F(PopUpMenus, TrackerTurnsInputIntoChoices) {
    enum Step { kMove, kPress, kRelease, kUp, kDown, kLeft, kRight, kEnter, kEscape };
    // Only the pointer steps use level and row; key steps leave them at 0. A level of -1 stands
    // for a point outside the menu.
    struct Action {
        Step step;
        int level = 0;
        int row = 0;
    };
    struct Case {
        const char* what;
        std::vector<Action> actions;
        bool done;
        const char* chosen;
    };
    // Down from no highlight goes to row 0, then 1, then past the separator and the disabled row
    // to 4. Up from no highlight starts at the last row. Right opens the submenu with "a.txt" lit,
    // so one Down, skipping the separator, reaches "b.txt". Enter on a submenu entry opens it
    // instead of choosing, which is why Enter after Escape leaves the menu open. A release on a
    // row that can't be chosen doesn't end the menu either.
    const std::vector<Case> cases = {
        {"click on an entry", {{kMove, 0, 0}, {kPress, 0, 0}, {kRelease, 0, 0}}, true, "Open"},
        {"entry of a sub-menu", {{kMove, 0, 1}, {kMove, 1, 2}, {kRelease, 1, 2}}, true, "b.txt"},
        {"release on a separator", {{kMove, 0, 2}, {kRelease, 0, 2}}, false, "(none)"},
        {"release on a disabled entry", {{kMove, 0, 3}, {kRelease, 0, 3}}, false, "(none)"},
        {"release on a sub-menu entry", {{kMove, 0, 1}, {kRelease, 0, 1}}, false, "(none)"},
        {"separator in a sub-menu", {{kMove, 0, 1}, {kRelease, 1, 1}}, false, "(none)"},
        {"press outside", {{kMove, 0, 0}, {kPress, -1, 0}}, true, "(none)"},
        {"escape", {{kDown}, {kEscape}}, true, "(none)"},
        {"keys skip separator and disabled", {{kDown}, {kDown}, {kDown}, {kEnter}}, true, "Close"},
        {"keys wrap upwards", {{kUp}, {kEnter}}, true, "Close"},
        {"right opens, enter chooses",
         {{kDown}, {kDown}, {kRight}, {kDown}, {kEnter}},
         true,
         "b.txt"},
        {"escape closes the sub-menu first",
         {{kDown}, {kDown}, {kRight}, {kEscape}, {kEnter}},
         false,
         "(none)"},
        {"left closes the sub-menu",
         {{kDown}, {kDown}, {kEnter}, {kLeft}, {kUp}, {kEnter}},
         true,
         "Open"},
        {"enter without highlight", {{kEnter}}, false, "(none)"},
    };
    // Each case gets a new menu and tracker, so no highlight, open level or result carries over.
    for (const Case& c : cases) {
        std::unique_ptr<UIPopUp> menu(SampleMenu());
        menu->Build();
        UIMenuTracker tracker(menu.get(), PPoint(100, 100), PRect(0, 0, 800, 600));
        for (const Action& a : c.actions) {
            PPoint p(5, 5);  // outside the menu at (100, 100)
            if (a.level >= 0 && (a.step == kMove || a.step == kPress || a.step == kRelease)) {
                // A script must open a level before it points into it: the move to level 1, row 2
                // works only because a move to level 0, row 1 came before.
                ASSERT_LT(a.level, tracker.CountLevels()) << c.what;
                p = RowCentre(tracker, a.level, a.row);
            }
            switch (a.step) {
                case kMove:
                    tracker.PointerMoved(p);
                    break;
                case kPress:
                    tracker.Pressed(p);
                    break;
                case kRelease:
                    tracker.Released(p);
                    break;
                case kUp:
                    tracker.Key(UIMenuKey::kUp);
                    break;
                case kDown:
                    tracker.Key(UIMenuKey::kDown);
                    break;
                case kLeft:
                    tracker.Key(UIMenuKey::kLeft);
                    break;
                case kRight:
                    tracker.Key(UIMenuKey::kRight);
                    break;
                case kEnter:
                    tracker.Key(UIMenuKey::kEnter);
                    break;
                case kEscape:
                    tracker.Key(UIMenuKey::kEscape);
                    break;
            }
        }
        EXPECT_EQ(tracker.IsDone(), c.done) << c.what;
        // The result is an id, so it is turned into a label through the top menu, which also finds
        // items inside the submenu.
        EXPECT_STREQ(LabelOf(menu.get(), tracker.Result()), c.chosen) << c.what;
    }
}

TEST_F(PopUpMenus, SubmenusOpenAndCloseWithThePointer) {
    std::unique_ptr<UIPopUp> menu(SampleMenu());
    UIMenuTracker tracker(menu.get(), PPoint(100, 100), PRect(0, 0, 800, 600));
    // Hovering alone opens the submenu; no press is needed.
    tracker.PointerMoved(RowCentre(tracker, 0, 1));
    ASSERT_EQ(tracker.CountLevels(), 2);
    EXPECT_EQ(tracker.Level(1)->Menu(), menu->ItemAt(1)->Submenu());
    // The submenu opens to the right and may overlap its parent by up to 2 px.
    EXPECT_GE(tracker.Level(1)->Frame().left, tracker.Level(0)->Frame().right - 2);
    // Off every panel the open sub-menu stays; on another entry of its parent it closes.
    tracker.PointerMoved(PPoint(5, 5));
    EXPECT_EQ(tracker.CountLevels(), 2);
    tracker.PointerMoved(RowCentre(tracker, 0, 4));
    EXPECT_EQ(tracker.CountLevels(), 1);
    EXPECT_EQ(tracker.Level(0)->Highlight(), 4);
    // The highlight that was on row 4 is dropped, not kept, when the pointer reaches the
    // separator.
    tracker.PointerMoved(RowCentre(tracker, 0, 2));
    EXPECT_EQ(tracker.Level(0)->Highlight(), -1) << "a separator is never lit";
}

TEST_F(PopUpMenus, PanelsStayInsideTheDisplay) {
    std::unique_ptr<UIPopUp> menu(SampleMenu());
    const PRect area(0, 0, 400, 300);
    // The requested corner leaves just 10 px to the right and below in a 400 by 300 area, so the
    // panel has to be moved back to fit.
    UIMenuTracker tracker(menu.get(), PPoint(390, 290), area);
    const PRect top = tracker.Level(0)->Frame();
    EXPECT_LE(top.right, area.right);
    EXPECT_LE(top.bottom, area.bottom);
    tracker.PointerMoved(RowCentre(tracker, 0, 1));
    ASSERT_EQ(tracker.CountLevels(), 2);
    const PRect sub = tracker.Level(1)->Frame();
    EXPECT_LE(sub.right, top.left + 2) << "no room at the right: the sub-menu opens to the left";
    EXPECT_GE(sub.left, area.left);
}

// A window whose pop-up operation shows menus through its shower, as a platform window's does.
class ShowingWindow : public HeadlessWindow {
public:
    ShowingWindow() : HeadlessWindow(400, 300) {}
    // Blocks the calling thread until the shower delivers a choice, a dismissal or its own end.
    // The base window instead answers from ScriptMenuChoice, as GoRunsTheRightHandler uses it.
    UIMenuItem* PopUpMenu(PPoint where, UIPopUp* menu) override {
        return PopUpMenuAndWait(this, where, menu);
    }
};

// A caller blocked in Go while the test thread plays the main thread.
struct ShowRun {
    // Written by the caller thread and read only after the join, which orders the two accesses
    // without a lock.
    UIMenuItem* result = nullptr;
    std::thread caller;
    // The thread starts at once and keeps a pointer to this object, so the object must stay at its
    // address and live until Join; the menu and the window must outlive the call too.
    ShowRun(UIPopUp* menu, UIWindowBase* window, PPoint where) {
        caller =
            std::thread([this, menu, window, where] { result = menu->Go(where, window, nullptr); });
    }
    // Call it exactly once: a std::thread destroyed while still joinable ends the process, and a
    // second join is an error.
    UIMenuItem* Join() {
        caller.join();
        return result;
    }
};

TEST_F(PopUpMenus, GoRunsTheRightHandler) {
    HeadlessWindow window(200, 200);
    std::unique_ptr<UIPopUp> menu(SampleMenu());
    int itemHandlerRuns = 0;
    std::vector<std::string> menuHandlerSaw;
    // This item has its own handler, which takes precedence over the menu's handler set below.
    UIMenuItem* own = menu->AddItem(
        UIMenuItem::UIMenuItemWithHandler("Own", [&](UIMenuItem*) { ++itemHandlerRuns; }));
    menu->handler = [&](UIMenuItem* item) { menuHandlerSaw.push_back(item->Label()); };
    UIMenuItem* inSubmenu = menu->ItemAt(1)->Submenu()->ItemAt(2);

    window.ScriptMenuChoice(inSubmenu);
    // The menu's handler runs and Go still returns the item.
    EXPECT_EQ(menu->Go(PPoint(1, 1), &window, nullptr), inSubmenu);
    EXPECT_TRUE(menu->IsBuilt());
    window.ScriptMenuChoice(own);
    // When the item's own handler has dealt with the choice, Go returns null, just as it does for
    // a dismissed menu or a null window. A null result therefore doesn't mean that nothing was
    // chosen.
    EXPECT_EQ(menu->Go(PPoint(1, 1), &window, nullptr), nullptr);
    window.ScriptMenuChoice(nullptr);
    EXPECT_EQ(menu->Go(PPoint(1, 1), &window, nullptr), nullptr);
    EXPECT_EQ(menu->Go(PPoint(1, 1), nullptr, nullptr), nullptr);
    // The shown menu's handler sees the sub-menu's item; the item handler ran once.
    EXPECT_EQ(menuHandlerSaw, std::vector<std::string>{"b.txt"});
    EXPECT_EQ(itemHandlerRuns, 1);
}

TEST_F(PopUpMenus, ShownMenuBlocksTheCallerUntilChosenOrDismissed) {
    ShowingWindow window;
    HeadlessMenuShower shower(&window);
    std::unique_ptr<UIPopUp> menu(SampleMenu());
    {  // an entry inside a sub-menu comes back
        ShowRun run(menu.get(), &window, PPoint(20.7f, 30.2f));
        // Waits for the other thread's request and shows it; the tracker must be fed from this
        // thread.
        UIMenuTracker* t = shower.WaitForMenu();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Level(0)->Frame().left, 20) << "the point is truncated";
        EXPECT_EQ(t->Level(0)->Frame().top, 30);
        // The move opens the submenu, so level 1 exists when the next line asks for its row.
        t->PointerMoved(RowCentre(*t, 0, 1));
        t->Released(RowCentre(*t, 1, 0));
        // Complete hands the finished result to the blocked caller, so it has to come before Join,
        // which would otherwise wait for ever.
        ASSERT_TRUE(shower.Complete());
        UIMenuItem* chosen = run.Join();
        ASSERT_NE(chosen, nullptr);
        EXPECT_STREQ(chosen->Label(), "a.txt");
    }
    {  // dismissed: nothing
        // The same menu and shower serve a second showing, so the first must have left nothing
        // pending.
        ShowRun run(menu.get(), &window, PPoint(20, 30));
        UIMenuTracker* t = shower.WaitForMenu();
        ASSERT_NE(t, nullptr);
        EXPECT_FALSE(shower.Complete()) << "not done yet";
        // (5, 5) lies outside the panel at (20, 30), and a press there dismisses the menu.
        t->Pressed(PPoint(5, 5));
        ASSERT_TRUE(shower.Complete());
        EXPECT_EQ(run.Join(), nullptr);
    }
}

TEST_F(PopUpMenus, ShowingRefusesOnTheShowingThreadAndWithoutShower) {
    ShowingWindow window;
    std::unique_ptr<UIPopUp> menu(SampleMenu());
    bool ran = false;
    menu->handler = [&](UIMenuItem*) { ran = true; };
    // No shower exists yet, so the call returns at once instead of waiting.
    EXPECT_EQ(menu->Go(PPoint(1, 1), &window, nullptr), nullptr);
    HeadlessMenuShower shower(&window);
    // The test thread is the showing thread here: waiting would wait for itself.
    EXPECT_EQ(menu->Go(PPoint(1, 1), &window, nullptr), nullptr);
    EXPECT_FALSE(ran);
}

TEST_F(PopUpMenus, ShowerGoingAwayReleasesTheCaller) {
    ShowingWindow window;
    std::unique_ptr<UIPopUp> menu(SampleMenu());
    for (bool shown : {true, false}) {
        // Declared outside the inner block so that the waiting thread outlives the shower, whose
        // destruction at the block's end is what releases it. The run is held by pointer because
        // its thread refers to its address.
        std::unique_ptr<ShowRun> run;
        {
            HeadlessMenuShower shower(&window);
            run = std::make_unique<ShowRun>(menu.get(), &window, PPoint(1, 1));
            // While shown, or while the request still waits for the main thread.
            if (shown)
                ASSERT_NE(shower.WaitForMenu(), nullptr);
            else
                ASSERT_TRUE(shower.WaitForRequest());
        }
        // If the shower went away without answering, this join would hang instead of failing.
        EXPECT_EQ(run->Join(), nullptr) << shown;
    }
}

TEST_F(PopUpMenus, RemovingAllItemsShowsOnlyTheNewOnes) {
    std::unique_ptr<UIPopUp> menu(SampleMenu());
    menu->Build();
    menu->RemoveAllItems();
    // Removal also resets the built state, so the next Build makes rows from the new items alone:
    // two, not seven.
    EXPECT_FALSE(menu->IsBuilt());
    menu->AddItemsFromString("x|y");
    menu->Build();
    UIMenuTracker tracker(menu.get(), PPoint(0, 0), PRect(0, 0, 800, 600));
    EXPECT_EQ(tracker.Level(0)->CountChildren(), 2);
}

TEST_F(PopUpMenus, DrawnMenuShowsRowsHighlightAndSubmenu) {
    std::unique_ptr<UIPopUp> menu(SampleMenu());
    menu->ItemAt(0)->SetLabel("Open…");
    // Becomes row 5, below "Close", and brings a mark and a shortcut into the picture.
    menu->AddItem(new UIMenuItem("Save", nullptr, 'S', 0x2))->SetMarked(true);
    menu->ItemAt(1)->Submenu()->ItemAt(0)->SetMarked(true);
    UIMenuTracker tracker(menu.get(), PPoint(10, 10), PRect(0, 0, 320, 200));
    tracker.PointerMoved(RowCentre(tracker, 0, 1));
    // The pointer ends on "b.txt", which leaves row 1 of the parent lit along with row 2 of the
    // submenu.
    tracker.PointerMoved(RowCentre(tracker, 1, 2));
    ASSERT_EQ(tracker.CountLevels(), 2);

    PBufferWindow bitmap(PRect(0, 0, 320, 200), 4);
    bitmap.FillRect(PRect(0, 0, 320, 200), 0, 0xff404040);
    // Parents are drawn first, so that a submenu lies on top where the panels overlap.
    for (int i = 0; i < tracker.CountLevels(); ++i) tracker.Level(i)->Draw(&bitmap);
    EXPECT_TRUE(SavePicture(bitmap, "PopUpMenu"));

    auto pixel = [&](PPoint p) {
        // The pixels lie row by row, 320 to a row, so the factor must match the bitmap's width.
        // Fractions of a position are cut off.
        return bitmap.Pixels()[static_cast<int>(p.y) * 320 + static_cast<int>(p.x)];
    };
    const PRect top = tracker.Level(0)->Frame();
    EXPECT_EQ(pixel(PPoint(top.left, top.top)), menu_look::kBorder);
    // The parent's sub-menu row and the sub-menu's lit row wear the highlight at their right end.
    const PRect lit = tracker.Level(1)->RowFrame(2);
    // 3 px in from the right and 2 px down keeps the sample clear of the label and the frame line.
    EXPECT_EQ(pixel(PPoint(lit.right - 3, lit.top + 2)), menu_look::kHighlight);
    const PRect close = tracker.Level(0)->RowFrame(4);
    // "Close" isn't under the pointer, so the same spot in its row shows the plain background.
    EXPECT_EQ(pixel(PPoint(close.right - 3, close.top + 2)), menu_look::kBackground);
    // Label text darkens part of a plain row.
    int dark = 0;
    // Samples the first 80 px of the row over its full height and counts pixels whose lowest
    // colour byte is under half. More than 10 prove that text was drawn without tying the test to
    // exact glyph shapes.
    for (float x = close.left; x < close.left + 80; ++x)
        for (float y = close.top; y < close.bottom; ++y)
            if ((pixel(PPoint(x, y)) & 0xff) < 0x80) ++dark;
    EXPECT_GT(dark, 10);
}

}  // namespace
