// The universal menu: its steps over separators and headings, the pop-up it builds and
// where it opens it, which clicks open it, the held arrows' repeats and the wheel on the
// window's fake clock, when the change handlers run, the "<Invalid>" caption, labels cut
// to 247 bytes, and a menu that goes while its pop-up is shown.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/Utf8Check.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/selectors/UIUniversalMenu.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"
#include "ui/widgets/WidgetWindow.h"

namespace {

using ByteMenu = UIUniversalMenu<unsigned char>;
using WordMenu = UIUniversalMenu<unsigned short>;

// Answers each pop-up with the entry at the scripted index (none below 0) and keeps what
// the menu showed and where; a scripted action runs while the menu is shown.
class MenuWindow : public HeadlessWindow {
public:
    MenuWindow(int32_t w, int32_t h) : HeadlessWindow(w, h) {}
    struct Entry {
        std::string label;
        bool separator, enabled, marked;
    };
    // Stands in for the real pop-up loop: it copies the entries, runs the scripted action and then
    // answers. The entries are copied as plain values, so a test can read them after the pop-up
    // has changed or gone.
    UIMenuItem* PopUpMenu(PPoint where, UIPopUp* menu) override {
        ++openings;
        shownAt = where;
        // Holds the entries of the latest opening, so a reference into the list must not be kept
        // across a second press.
        shown.clear();
        // ItemAt gives null past the last entry, which ends the loop; separators and headings are
        // counted like other entries.
        for (int i = 0; UIMenuItem* item = menu->ItemAt(i); ++i)
            shown.push_back(
                {item->Label(), item->IsSeparator(), item->IsEnabled(), item->IsMarked()});
        // Runs after the entries are recorded and before the answer, while the menu's own code is
        // still waiting inside this call.
        if (whileShown) whileShown();
        return menu->ItemAt(choice);
    }
    // An index into the pop-up, not an item's value. It stays in force for later openings until a
    // test sets it again; -1 stands for a dismissed pop-up.
    int choice = -1;
    int openings = 0;
    PPoint shownAt;
    std::vector<Entry> shown;
    std::function<void()> whileShown;
};

class UniversalMenu : public WidgetTest {
protected:
    // Gives the fixture a MenuWindow for its root, which the cast in window() relies on.
    std::unique_ptr<HeadlessWindow> MakeWindow(int32_t width, int32_t height) override {
        return std::make_unique<MenuWindow>(width, height);
    }
    void SetUp() override {
        WidgetTest::SetUp();
        Window(400, 200).ShowWindow();
    }
    MenuWindow& window() { return static_cast<MenuWindow&>(*Root()->Window()); }

    // A, a separator, the heading Group and B.
    template <typename Menu = ByteMenu>
    Menu* FourItems(uint32_t flags = kUniversalMenuStandard) {
        auto* menu = new Menu(flags);
        // The indexes are 0 for A, 1 for the separator, 2 for Group and 3 for B, while the values
        // are 1, 0, 0 and 2. A scripted choice of 3 therefore means B, and a step from value 1 to
        // value 2 crosses two entries.
        menu->AddItem(1, "A")->AddItem(0, "--")->AddItem(0, "--Group")->AddItem(2, "B");
        return menu;
    }
    // Sets the value (which sizes the menu) and places it at (20, top) in its own size.
    template <typename Menu>
    Menu* Show(Menu* menu, int value, float top = 20) {
        // The value arrives as an int and is narrowed to the menu's own type, so one helper serves
        // both the byte and the word instance.
        menu->SetValue(static_cast<decltype(menu->value)>(value));
        menu->ComputeOwnSize();
        Place(menu, PRect(20, top, 20 + menu->PrefW(), top + menu->PrefH()));
        return menu;
    }
    // Every pause of a loop advances the clock; the button is let go once the clock has
    // passed the release time. pause runs at each pause, before the clock moves.
    void HoldUntil(int64_t release, std::function<void()> pause = nullptr) {
        // The release time counts from this call, not from the press. With a release of 0 the
        // first pause already lets the button go, so a pressed arrow makes a single step.
        const int64_t start = Now();
        auto step = [this, start, release, pause](int64_t us) {
            if (pause) pause();
            Advance(us);
            if (Now() - start >= release) window().SetButtons(0);
        };
        // Both waiting hooks get the same step, so the clock moves whichever of them a loop uses.
        // They hold copies of it because they outlive this call; a later HoldUntil replaces them.
        window().SetSleepFunction([step](bigtime_t us) { step(us); });
        SetWidgetLoopPause([step](UIWindowBase*, int64_t us) { step(us); });
    }
    // The pointer and button state are set before the event, because a held arrow's loop runs
    // inside the first HandleMouseButton call and ends when the state says the button is up. A
    // test that presses an arrow therefore calls HoldUntil first. The release is sent as an event
    // with a click count of -1.
    void Press(PPoint p, int buttons = 1, int clicks = 1) {
        window().SetPointer(p);
        window().SetButtons(buttons);
        const auto x = static_cast<int32_t>(p.x), y = static_cast<int32_t>(p.y);
        window().HandleMouseButton({x, y, clicks, buttons, 0});
        window().SetButtons(0);
        window().HandleMouseButton({x, y, -1, buttons, 0});
    }
    void Wheel(PPoint p, float delta) {
        window().MouseWheelAt(static_cast<int32_t>(p.x), static_cast<int32_t>(p.y), 0, delta);
    }
    template <typename Menu>
    static PPoint UpperArrow(Menu* menu) {
        // Three pixels in from the right edge lies within the arrow zone, and two pixels from the
        // top lies in its upper half. LowerArrow mirrors this from the bottom edge.
        const PRect a = menu->TextAreaRect();
        return PPoint(a.right - 3, a.top + 2);
    }
    template <typename Menu>
    static PPoint LowerArrow(Menu* menu) {
        const PRect a = menu->TextAreaRect();
        return PPoint(a.right - 3, a.bottom - 2);
    }
    template <typename Menu>
    static PPoint Beside(Menu* menu) {
        // A point near the left edge, away from the arrow zone, where a press opens the pop-up
        // instead of stepping.
        const PRect a = menu->TextAreaRect();
        return PPoint(a.left + 4, a.top + 4);
    }
};

TEST_F(UniversalMenu, StepsPassOverSeparatorsAndHeadingsAndStopAtTheEnds) {
    struct Case {
        const char* what;
        uint32_t flags;
        int from;
        bool next;
        int expected;
    };
    // The entries between A and B both have the value 0, so a step that failed to pass over them
    // would show as 0. At an end the value stays as it is, without wrapping round, and a value
    // that no item has is left alone.
    const Case cases[] = {
        {"up from A", kUniversalMenuStandard, 1, true, 2},
        {"down from B", kUniversalMenuStandard, 2, false, 1},
        {"up from B, the last", kUniversalMenuStandard, 2, true, 2},
        {"down from A, the first", kUniversalMenuStandard, 1, false, 1},
        {"reversed: up from B", kUniversalMenuStandard | kUniversalMenuReversed, 2, true, 1},
        {"reversed: down from A", kUniversalMenuStandard | kUniversalMenuReversed, 1, false, 2},
        {"a value no item has", kUniversalMenuStandard, 7, true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own menu at the same place. They may lie over each other here because
        // the steps are called directly and no pointer has to find the menu.
        ByteMenu* menu = Show(FourItems(c.flags), c.from);
        if (c.next)
            menu->StepNext();
        else
            menu->StepPrevious();
        EXPECT_EQ(menu->value, c.expected);
    }
    // The word instance, on a longer list: one step each time.
    auto* words = new WordMenu(kUniversalMenuStandard);
    // The values 300 to 304 do not fit in a byte, so a value narrowed on its way through the word
    // instance would show up.
    for (unsigned short v = 0; v < 5; ++v)
        words->AddItem(static_cast<unsigned short>(300 + v), "x");
    Show(words, 300);
    words->StepNext();
    EXPECT_EQ(words->value, 301);
    words->StepNext();
    // The value goes 301, 302 and back to 301.
    words->StepPrevious();
    EXPECT_EQ(words->value, 301);
}

TEST_F(UniversalMenu, TheArrowsStepAndTheReversedFlagExchangesThem) {
    ByteMenu* menu = Show(FourItems(), 1);
    int changes = 0;
    menu->AddChangeHandler([&](ByteMenu*) { ++changes; });
    // The button is let go at the first pause, so each press below is one step and one report.
    HoldUntil(0);
    Press(UpperArrow(menu));
    EXPECT_EQ(menu->value, 2);
    EXPECT_STREQ(menu->GetLabel(), "B");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(menu->ArrowState(), 0) << "back to none at the release";
    Press(LowerArrow(menu));
    EXPECT_EQ(menu->value, 1);
    EXPECT_EQ(changes, 2);

    // Placed at 80, lower down than the first menu, so that the press reaches this one.
    ByteMenu* reversed = Show(FourItems(kUniversalMenuStandard | kUniversalMenuReversed), 2, 80);
    Press(UpperArrow(reversed));
    EXPECT_EQ(reversed->value, 1) << "the upper arrow moves from B to A";
}

TEST_F(UniversalMenu, TheArrowZoneIsTheRightmostHeightLessFourPixels) {
    ByteMenu* menu = Show(FourItems(), 1);
    const PRect a = menu->TextAreaRect();
    // An area 20 pixels high has a zone 16 pixels wide. The comparison is strict: the column at
    // right - 16 is still outside, and the next one to the right is inside.
    const float edge = a.right - (a.Height() - 4);
    HoldUntil(0);
    // The scripted choice is still -1, so the pop-up opens and is dismissed and the value stays 1.
    Press(PPoint(edge, a.top + 2));
    EXPECT_EQ(menu->value, 1) << "the zone's left edge is outside";
    EXPECT_EQ(window().openings, 1) << "a click there opens the menu";
    Press(PPoint(edge + 1, a.top + 2));
    EXPECT_EQ(menu->value, 2);
    // The upper half is the first floor(h / 2) rows.
    Press(PPoint(edge + 1, a.top + std::floor(a.Height() / 2)));
    EXPECT_EQ(menu->value, 1) << "the middle row steps down";
    // Without the arrows flag the zone is a click like any other.
    auto* plain = new ByteMenu(kUniversalMenuClickOpens);
    plain->AddItem(1, "A")->AddItem(2, "B");
    Show(plain, 1, 80);
    // The arrows flag also selects the drawing style: a plain menu field without it, a value
    // selector with it.
    EXPECT_EQ(plain->Style(), kStyleMenuField);
    EXPECT_EQ(menu->Style(), kStyleValueSelector);
    Press(UpperArrow(plain));
    EXPECT_EQ(plain->value, 1);
    // One opening came from the zone's left edge and the second from this press at the place where
    // the arrow would be.
    EXPECT_EQ(window().openings, 2);
}

TEST_F(UniversalMenu, AHeldArrowRepeatsAfter400Then200MillisecondsAndFaster) {
    auto* menu = new ByteMenu(kUniversalMenuStandard);
    // With 200 items the repeats of either hold do not come to an end of the list.
    for (int v = 0; v < 200; ++v) menu->AddItem(static_cast<unsigned char>(v), "item");
    Show(menu, 0);
    int changes = 0;
    menu->AddChangeHandler([&](ByteMenu*) { ++changes; });
    // A step happens in the loop between two pauses: the pause after it sees the new value
    // at the step's time.
    std::vector<int64_t> steps;
    const int64_t start = Now();
    unsigned char seen = 0;
    std::vector<int32_t> arrows;
    // Watches the value from inside the held loop. The first step is made before the first pause,
    // so it is recorded at 0 ms; the button goes up after 1000 ms.
    HoldUntil(1000000, [&] {
        if (menu->value != seen) steps.push_back((Now() - start) / 1000);
        seen = menu->value;
        arrows.push_back(menu->ArrowState());
    });
    Press(UpperArrow(menu));
    // The gaps are 400, 200, 190 and 180 ms: after the first wait each one is 10 ms shorter than
    // the one before. The next step would fall due 170 ms after 970, past the release.
    EXPECT_EQ(steps, (std::vector<int64_t>{0, 400, 600, 790, 970}));
    EXPECT_EQ(menu->value, 5);
    EXPECT_EQ(changes, 1) << "the handlers run once, at the release";
    for (int32_t arrow : arrows) EXPECT_EQ(arrow, 1) << "the upper arrow is lit while held";
    EXPECT_EQ(menu->ArrowState(), 0);

    // After 20 repeats the steps come every 50 ms.
    menu->SetValue(100);
    // Brought in line with the new value, or the first pause would take the SetValue for a step.
    seen = 100;
    steps.clear();
    HoldUntil(3000000, [&] {
        if (menu->value != seen) steps.push_back((Now() - start) / 1000);
        seen = menu->value;
    });
    const int64_t second = Now();
    Press(LowerArrow(menu));
    // An assertion that ends the test, since the lines below read up to index 21.
    ASSERT_GE(steps.size(), 22u);
    // The recorded times still count from the first hold's start, so the second press's own start
    // is taken as an offset. The first step is expected at exactly that time, with no wait before
    // it.
    const int64_t offset = (second - start) / 1000;
    // Index 0 is the step of the press itself, so index 20 is the 20th repeat.
    EXPECT_EQ(steps[20] - steps[19], 50);
    EXPECT_EQ(steps[21] - steps[20], 50);
    EXPECT_EQ(steps[0], offset);
}

TEST_F(UniversalMenu, HandlersRunAfterUserChangesOnly) {
    struct Case {
        const char* what;
        int from;
        std::function<void(ByteMenu*)> act;
        int expected;
        int changes;
    };
    // Takes an entry's index: 3 is B and 0 is A. The number is captured by value because the
    // returned function runs later, from the table.
    auto choose = [this](int entry) {
        return [this, entry](ByteMenu* m) {
            window().choice = entry;
            Press(Beside(m));
        };
    };
    auto wheel = [this](float delta) {
        return [this, delta](ByteMenu* m) { Wheel(Beside(m), delta); };
    };
    // The three ways of changing the value report differently. An arrow reports when the value has
    // changed, a choice from the pop-up reports even when it is the current item, and a wheel
    // notch reports even when it moves nothing.
    const Case cases[] = {
        {"an arrow released at the end of the list", 2,
         [this](ByteMenu* m) { Press(UpperArrow(m)); }, 2, 0},
        {"the current item chosen again", 2, choose(3), 2, 1},
        {"another item chosen", 2, choose(0), 1, 1},
        {"the menu dismissed", 2, choose(-1), 2, 0},
        {"a wheel notch of 0", 1, wheel(0), 1, 1},
        {"a wheel notch up at the end", 2, wheel(1), 2, 1},
        {"a wheel notch down", 2, wheel(-1), 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ByteMenu* menu = Show(FourItems(), c.from);
        int changes = 0;
        // Added after Show has set the starting value, so the count covers just what the case
        // does.
        menu->AddChangeHandler([&](ByteMenu*) { ++changes; });
        HoldUntil(0);
        c.act(menu);
        EXPECT_EQ(menu->value, c.expected);
        EXPECT_EQ(changes, c.changes);
        // Taken out of the root so that the next case's menu, placed at the same spot, receives
        // the pointer.
        Root()->RemoveChild(menu, false);
    }
}

TEST_F(UniversalMenu, TheWheelLightsItsArrowFor50Milliseconds) {
    ByteMenu* menu = Show(FourItems(), 1);
    std::vector<unsigned char> seenByHandler;
    menu->AddChangeHandler([&](ByteMenu* m) { seenByHandler.push_back(m->value); });
    std::vector<int32_t> lit;
    int64_t paused = 0;
    // A hook of its own instead of HoldUntil, since no button is held and the length of the pauses
    // is what is measured.
    SetWidgetLoopPause([&](UIWindowBase*, int64_t us) {
        lit.push_back(menu->ArrowState());
        paused += us;
        Advance(us);
    });
    Wheel(Beside(menu), 1);
    Wheel(Beside(menu), -1);
    // 1 is the upper arrow and 2 the lower one, lit in one pause for each notch. The two pauses
    // add up to 100000 microseconds, which is 50 ms each.
    EXPECT_EQ(lit, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(paused, 100000);
    // The value is already the new one when the handlers run.
    EXPECT_EQ(seenByHandler, (std::vector<unsigned char>{2, 1}));
    EXPECT_EQ(menu->ArrowState(), 0);
    // Outside the text area the wheel does nothing.
    Wheel(PPoint(menu->Frame().left - 5, menu->Frame().top + 2), 1);
    EXPECT_EQ(seenByHandler.size(), 2u);
}

TEST_F(UniversalMenu, ThePopUpShowsEveryItemAndMarksTheCurrentOne) {
    ByteMenu* menu = Show(FourItems(), 2);
    window().choice = -1;
    Press(Beside(menu));
    // Ends the test on a wrong count, as the entries are read by index below.
    ASSERT_EQ(window().shown.size(), 4u) << "one entry per item";
    const MenuWindow::Entry& a = window().shown[0];
    EXPECT_EQ(a.label, "A");
    EXPECT_TRUE(a.enabled);
    EXPECT_FALSE(a.marked);
    EXPECT_TRUE(window().shown[1].separator);
    EXPECT_EQ(window().shown[2].label, "Group");
    EXPECT_FALSE(window().shown[2].enabled) << "a heading";
    EXPECT_EQ(window().shown[3].label, "B");
    EXPECT_TRUE(window().shown[3].marked);
    // Items added later show at the next opening.
    menu->AddItem(9, "C");
    Press(Beside(menu));
    ASSERT_EQ(window().shown.size(), 5u);
    EXPECT_EQ(window().shown[4].label, "C");
}

TEST_F(UniversalMenu, ThePopUpOpensWithTheEntryLastChosenOverTheButton) {
    auto* menu = new ByteMenu(kUniversalMenuStandard);
    for (int v = 0; v < 10; ++v) menu->AddItem(static_cast<unsigned char>(v), "item");
    // At 150 in a window 200 high there is room above the button, so the pop-up can move up by
    // three rows without reaching the limit at the top.
    Show(menu, 0, 150);
    const PRect area = menu->TextAreaRect();
    // This choice affects the opening after the next press: the pop-up is placed before the answer
    // comes, so it still opens for entry 0.
    window().choice = 3;
    Press(Beside(menu));
    EXPECT_EQ(window().shownAt.x, area.left);
    EXPECT_EQ(window().shownAt.y, area.top) << "entry 0 is the first row";
    EXPECT_EQ(menu->chosenIndex, 3);
    // A dismissed pop-up leaves chosenIndex at 3, and the next opening is placed by it.
    window().choice = -1;
    Press(Beside(menu));
    // The distance from the pop-up's top to entry 3. If that were 60, the pop-up would open 60
    // above the text area and entry 3 would lie over the button.
    const float row = menu->PopUp()->ItemAt(3)->GetScreenFrame().top;
    EXPECT_GT(row, 0);
    EXPECT_EQ(window().shownAt.y, area.top - row);
    // Never above y = 1.
    menu->SetFrame(PRect(20, 2, 20 + menu->PrefW(), 2 + menu->PrefH()));
    Press(Beside(menu));
    EXPECT_EQ(window().shownAt.y, 1);
}

TEST_F(UniversalMenu, WhichClicksOpenThePopUp) {
    struct Case {
        const char* what;
        uint32_t flags;
        int buttons, clicks;
        bool opens;
    };
    // The buttons are bits: 1 is the left one, 2 the right one and 4 the middle one. The left
    // button depends on 0x08 and the others on 0x10, each without regard to the other flag.
    const Case cases[] = {
        {"a left click", kUniversalMenuStandard, 1, 1, true},
        {"a left double click", kUniversalMenuStandard, 1, 2, false},
        {"a left click without 0x08", kUniversalMenuArrows | kUniversalMenuOtherButtonsOpen, 1, 1,
         false},
        {"a right click with 0x10", kUniversalMenuArrows | kUniversalMenuOtherButtonsOpen, 2, 1,
         true},
        {"a right click without 0x10", kUniversalMenuStandard, 2, 1, false},
        {"a middle click with 0x10", kUniversalMenuOtherButtonsOpen, 4, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ByteMenu* menu = Show(FourItems(c.flags), 1);
        // The window counts across cases, so each one starts from zero.
        window().openings = 0;
        Press(Beside(menu), c.buttons, c.clicks);
        EXPECT_EQ(window().openings, c.opens ? 1 : 0);
        Root()->RemoveChild(menu, false);
    }
    // Below the text area nothing is handled.
    ByteMenu* tall = Show(FourItems(), 1);
    // Read before the frame grows, so that the points below refer to the original text area.
    const PRect a = tall->TextAreaRect();
    tall->SetFrame(PRect(a.left, a.top, a.right, a.bottom + 20));
    window().openings = 0;
    HoldUntil(0);
    // Inside the frame but 5 pixels below the text area; the second press does the same below the
    // arrows.
    Press(PPoint(a.left + 4, a.bottom + 5));
    EXPECT_EQ(window().openings, 0);
    Press(PPoint(a.right - 2, a.bottom + 5));
    EXPECT_EQ(tall->value, 1);
}

TEST_F(UniversalMenu, AValueWithoutItemShowsInvalid) {
    ByteMenu* menu = Show(FourItems(), 1);
    menu->SetValue(7);
    EXPECT_STREQ(menu->GetLabel(), "<Invalid>");
    HoldUntil(0);
    Press(UpperArrow(menu));
    EXPECT_EQ(menu->value, 7) << "stepping from it does nothing";
    window().choice = -1;
    Press(Beside(menu));
    // The separator and the heading have the value 0 and must stay unmarked too.
    for (const MenuWindow::Entry& e : window().shown) EXPECT_FALSE(e.marked) << e.label;

    // An empty menu shows it too, and is sized for it.
    auto* empty = new ByteMenu(kUniversalMenuStandard);
    empty->SetValue(0);
    EXPECT_STREQ(empty->GetLabel(), "<Invalid>");
    // A real item with the same caption gives the width to compare with, so no pixel count depends
    // on the font.
    auto* same = new ByteMenu(kUniversalMenuStandard);
    same->AddItem(0, "<Invalid>");
    same->SetValue(0);
    empty->ComputeOwnSize();
    same->ComputeOwnSize();
    EXPECT_EQ(empty->PrefW(), same->PrefW());
    // These two were not placed in the root, so the test deletes them itself.
    delete empty;
    delete same;
}

TEST_F(UniversalMenu, TheButtonKeepsTheWidthOfItsLongestLabel) {
    auto* menu = new ByteMenu(kUniversalMenuStandard);
    // Counted in characters: nine two-byte letters (18 bytes) are fewer than the 16 of
    // "Note On Velocity".
    menu->AddItem(1, "Pitch Bend")->AddItem(2, "Note On Velocity")->AddItem(3, "CC 1");
    // A comparison by bytes would take this label, 18 against 16, and size the button for nine
    // characters.
    menu->AddItem(4, "\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4");
    auto* longest = new ByteMenu(kUniversalMenuStandard);
    longest->AddItem(2, "Note On Velocity");
    longest->SetValue(2);
    longest->ComputeOwnSize();
    // The current label is the shortest of all, so a width taken from it would differ from the
    // reference menu's.
    menu->SetValue(3);
    EXPECT_STREQ(menu->GetLabel(), "CC 1");
    menu->ComputeOwnSize();
    EXPECT_EQ(menu->PrefW(), longest->PrefW()) << "as wide as the longest label needs";
    // Equal minimum and maximum widths keep a layout from stretching or shrinking the button.
    EXPECT_EQ(menu->MinW(), longest->PrefW()) << "and laid out so";
    EXPECT_EQ(menu->MaxW(), longest->PrefW());
    menu->SetValue(1);
    menu->ComputeOwnSize();
    EXPECT_EQ(menu->PrefW(), longest->PrefW()) << "a later value keeps the width";
    delete menu;
    delete longest;
}

TEST_F(UniversalMenu, LabelsAreCutTo247BytesBetweenCharacters) {
    struct Case {
        const char* what;
        std::string label;
        size_t kept;
    };
    std::string twoByte;
    for (int i = 0; i < 300; ++i) twoByte += "\xc3\xa9";
    std::string threeByte;
    for (int i = 0; i < 300; ++i) threeByte += "\xe2\x82\xac";
    // 123 two-byte characters make 246 bytes, and 82 three-byte ones make 246 as well; one more
    // would pass 247. In the last case 245 + 3 is 248, so the whole character is dropped and not
    // just its last byte.
    const Case cases[] = {
        {"300 plain characters", std::string(300, 'x'), 247},
        {"300 two-byte characters", twoByte, 246},
        {"300 three-byte characters", threeByte, 246},
        {"247 bytes exactly", std::string(247, 'y'), 247},
        {"one byte short of a three-byte character", std::string(245, 'z') + "\xe2\x82\xac", 245},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WordMenu menu(kUniversalMenuStandard);
        menu.AddItem(5, c.label.c_str());
        const std::string kept = menu.ItemAt(0)->label;
        EXPECT_EQ(kept.size(), c.kept);
        // What is kept is an unchanged start of the label, with no mark added for the cut.
        EXPECT_EQ(kept, c.label.substr(0, c.kept));
        EXPECT_TRUE(IsWholeUtf8(kept));
        menu.SetValue(5);
        EXPECT_EQ(std::string(menu.GetLabel()), kept);
    }
    WordMenu nullLabel(kUniversalMenuStandard);
    // A null label is stored as an empty text, so reading it back needs no null check.
    nullLabel.AddItem(1, nullptr);
    EXPECT_STREQ(nullLabel.ItemAt(0)->label, "");
}

TEST_F(UniversalMenu, AMenuRemovedWhileItsPopUpIsShownIsLeftAlone) {
    ByteMenu* menu = Show(FourItems(), 1);
    int changes = 0;
    menu->AddChangeHandler([&](ByteMenu*) { ++changes; });
    // Index 3 is B, which would normally change the value and report it. The count of 0 thus shows
    // that the answer is dropped once the menu has gone.
    window().choice = 3;
    window().whileShown = [&] {
        // As a rebuild of the menu's container would, on another thread, with the lock.
        ASSERT_TRUE(window().LockWindow());
        Root()->RemoveChild(menu, false);
        window().UnlockWindow();
    };
    // The menu is removed during this call, so its pointer must not be used afterwards.
    Press(Beside(menu));
    EXPECT_EQ(changes, 0);
    // The action refers to this test's local variables, so it is cleared before they go out of
    // scope.
    window().whileShown = nullptr;
}

TEST_F(UniversalMenu, AHandlerThatDeletesTheMenuEndsTheRound) {
    ByteMenu* menu = Show(FourItems(), 1);
    int later = 0;
    // Removes the menu from inside its own round of handlers. The second handler was added after
    // it, so the round has to notice the removal before going on.
    menu->AddChangeHandler([&](ByteMenu* m) { Root()->RemoveChild(m, false); });
    menu->AddChangeHandler([&](ByteMenu*) { ++later; });
    HoldUntil(0);
    Wheel(Beside(menu), 1);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(Root()->CountChildren(), 0);
}

}  // namespace
