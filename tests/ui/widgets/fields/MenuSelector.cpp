// The menu selector: labels in each mode, steps and their ends, named values and nearest
// entries, the entry sets, the entry limit, display-name formats and UTF-8 cuts, and what
// the held arrows (fake clock), the wheel, the menus and typing do and report.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/strings/Utf8Cut.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/core/input/UIKeyCodes.h"
#include "ui/core/input/UITextServices.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"
#include "ui/widgets/fields/UIMenuSelector.h"

namespace {

// Drives one selector at a time in a headless window on a fake clock. Show places and draws the
// selector and hooks up the report counter, HoldUntil scripts what happens during pauses, and
// Press sends the click that runs through them. Tests call these in that order, because the text
// area exists after the draw and HoldUntil takes its start time when it is called.
class MenuSelector : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        UITextServices::Install(&services_);
    }
    void TearDown() override {
        // The installed pointer refers to a member of this fixture, so it is withdrawn before the
        // fixture is destroyed.
        UITextServices::Install(nullptr);
        WidgetTest::TearDown();
    }
    // A shown window with the selector drawn (which lays out its text area).
    UIMenuSelector* Show(UIMenuSelector* selector) {
        HeadlessWindow& w = Window(240, 120);
        w.ShowWindow();
        Place(selector, PRect(20, 20, 180, 44));
        Redraw();
        // The handler is in place before a test sets a range or value, so tests zero reports_
        // after their setup to count just the action under test.
        selector->SetHandler([this](UIMenuSelector*) { ++reports_; });
        return selector;
    }
    // Reaches the window through the root widget, so a window must have been made first. The cast
    // is unchecked and relies on that window being a HeadlessWindow.
    HeadlessWindow& window() { return static_cast<HeadlessWindow&>(*Root()->Window()); }
    // Every pause advances the fake clock; the button is let go once `release` has passed.
    // At each pause the selector's value is noted with the time since the press.
    void HoldUntil(UIMenuSelector* s, int64_t release) {
        // Time counts from this call rather than from the press itself, so call it right before
        // the press with no clock movement between.
        const int64_t start = Now();
        seen_.clear();
        // The captures are copies because the hooks outlive this call. The selector is held as a
        // raw pointer and must still exist whenever a pause runs. Both copies of the step write to
        // the same seen_.
        auto step = [this, s, start, release](int64_t us) {
            const int32_t v = s->GetIntValue();
            // Notes a value just when it differs from the last one, with the time in milliseconds.
            // The value is read before the clock advances, so a step made before the first pause
            // appears at 0.
            if (seen_.empty() || seen_.back().second != v)
                seen_.emplace_back((Now() - start) / 1000, v);
            Advance(us);
            // Letting go of the button is what ends a held press. With a release of 0 the button
            // is already up after the first pause.
            if (Now() - start >= release) window().SetButtons(0);
        };
        // The same step serves the window's sleep and the widget loop's pause, so time moves
        // whichever of the two the selector waits in.
        window().SetSleepFunction([step](bigtime_t us) { step(us); });
        SetWidgetLoopPause([step](UIWindowBase*, int64_t us) { step(us); });
    }
    void Press(PPoint p, int buttons = 1, int clicks = 1) { PressAndRelease(p, buttons, clicks); }

    UIMemoryTextServices services_;
    int reports_ = 0;
    // Milliseconds since HoldUntil was called, paired with the value first seen then.
    std::vector<std::pair<int64_t, int32_t>> seen_;
};

UIPopUp* MenuOf(std::vector<const char*> labels) {
    auto* menu = new UIPopUp();
    for (const char* label : labels) menu->AddItem(new UIMenuItem(label));
    return menu;
}

TEST_F(MenuSelector, HeldArrowsStepFasterAndStopAtTheEnds) {
    struct Case {
        const char* what;
        int32_t start;
        bool lower;
        std::vector<std::pair<int64_t, int32_t>> seen;
        int reports;
    };
    // With a step of 3 the value goes 0, 3, 6, 9 and then stops at 10 instead of 12. The waits
    // shrink from 400 to 200 to 190 ms, which is the speeding up. Going down mirrors this, ending
    // at 0 instead of -2.
    const Case cases[] = {
        {"up from 0", 0, false, {{0, 3}, {400, 6}, {600, 9}, {790, 10}}, 1},
        {"down from 10", 10, true, {{0, 7}, {400, 4}, {600, 1}, {790, 0}}, 1},
        {"down at the minimum", 0, true, {{0, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* s = Show(new UIMenuSelector("", "", nullptr, UI_MENU_SELECTOR_SPIN_ARROWS, nullptr));
        s->SetIntRange(0, 10, 3, false);
        s->SetIntValue(c.start);
        reports_ = 0;
        // Release comes at 1.5 s, well after the end is reached at 790 ms, so the list also shows
        // that nothing changes while the arrow stays held at the end.
        HoldUntil(s, 1500000);
        const PRect a = s->TextAreaRect();
        // The arrows sit at the right edge of the text area, one above the other: a point near the
        // top steps up, one near the bottom steps down.
        Press(PPoint(a.right - 3, c.lower ? a.bottom - 2 : a.top + 1));
        EXPECT_EQ(seen_, c.seen);
        EXPECT_EQ(s->GetIntValue(), c.seen.back().second);
        EXPECT_EQ(reports_, c.reports) << "one report at the release, none without a change";
        EXPECT_FALSE(window().InModalLoop());
    }
}

TEST_F(MenuSelector, IntegerLabelsNamedValuesAndSigns) {
    UIMenuSelector s("Vol", nullptr, nullptr, 0, nullptr);
    s.SetIntRange(-5, 5, 1, true);
    s.AddIntEntry("Off", 0);
    // A named value replaces the number, so 0 reads "Off" without a sign. The range's last
    // argument asks for a plus on positive values. 9 lies beyond the range and is clamped to 5.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "Vol: Off"}, {3, "Vol: +3"}, {-2, "Vol: -2"}, {9, "Vol: +5"}};
    for (const auto& [value, label] : cases) {
        s.SetIntValue(value);
        EXPECT_STREQ(s.GetLabel(), label) << value;
    }
    UIMenuSelector bare(nullptr, nullptr, nullptr, 0, nullptr);
    bare.SetFloatRange(0, 1, 0.25f, "%.2f", false);
    bare.SetFloatValue(0.5f);
    EXPECT_STREQ(bare.GetLabel(), "0.50");
    bare.StepUp();
    EXPECT_FLOAT_EQ(bare.GetFloatValue(), 0.75f);
    bare.SetFloatValue(7);
    EXPECT_FLOAT_EQ(bare.GetFloatValue(), 1);
}

TEST_F(MenuSelector, DisplayNameFormatsPrintOnlyWhatFits) {
    // A display name is the caller's text: conversions that take no number print as
    // written instead of reading an argument that is not there.
    const std::pair<const char*, const char*> cases[] = {
        {"%d dB", "7 dB"},        {"%d of %d", "7 of 7"}, {"50% sat", "50% sat"},
        {"%s %n %p", "%s %n %p"}, {"%5.1f%%", "  7.0%"},  {"100%", "100%"},
    };
    for (const auto& [format, label] : cases) {
        SCOPED_TRACE(format);
        UIMenuSelector s(nullptr, format, nullptr, UI_MENU_SELECTOR_DISPLAY_FORMAT, nullptr);
        s.SetIntRange(0, 10, 1, false);
        s.SetIntValue(7);
        EXPECT_STREQ(s.GetLabel(), label);
    }
}

TEST_F(MenuSelector, LongNamesAndLabelsAreCutBetweenCharacters) {
    const std::string a126(126, 'a');
    // The limit is 127 bytes, and a character that would cross it is dropped whole. For example
    // 125 letters plus a three-byte character make 128 bytes, so 125 are kept; cutting at 127
    // would leave a broken sequence.
    const struct {
        std::string text;
        size_t kept;
    } cases[] = {
        {a126 + "\xc3\xa9", 126},      // é would end at byte 128
        {a126 + "b\xc3\xa9", 127},     // ends exactly at 127
        {a126 + "\xe2\x82\xac", 126},  // € (three bytes) from byte 127
        {std::string(125, 'a') + "\xe2\x82\xac", 125},
        {std::string(200, 'x'), 127},
    };
    for (const auto& c : cases) {
        UIMenuSelector s(c.text.c_str(), c.text.c_str(), nullptr, 0, nullptr);
        EXPECT_EQ(std::string(s.GetName()), c.text.substr(0, c.kept));
        EXPECT_EQ(std::string(s.GetDisplayName()).size(), c.kept);
        s.AddIntListEntry(c.text.c_str(), 1, nullptr);
        EXPECT_EQ(std::string(s.EntryLabel(0)).size(), c.kept);
    }
    // A null text gives an empty string, so callers may pass null names.
    EXPECT_EQ(CutUtf8(nullptr, 4), "");
}

TEST_F(MenuSelector, ListStepsSkipSeparatorsAndStopAtTheEnds) {
    UIMenuSelector s("Shape", nullptr, nullptr, UI_MENU_SELECTOR_ASCENDING, nullptr);
    s.AddIntListEntry("Sine", 1, nullptr);
    s.AddIntListEntry("-", 0, nullptr);
    // The third argument is the text shown in the selector's label, while "Saw" stays the entry's
    // own label. Where it is null the entry label is shown.
    s.AddIntListEntry("Saw", 2, "Sawtooth");
    s.AddIntListEntry("-Noise", 5, nullptr);
    s.AddIntListEntry("Square", 3, nullptr);
    EXPECT_EQ(s.Mode(), UIMenuSelector::kIntList);
    s.SetIntValue(1);
    // From Sawtooth the step up passes "-Noise" as well as plain separators, as a leading '-'
    // marks an entry that can't be chosen. Steps follow the order of entries, not their values,
    // and repeat the end entry once there.
    const std::vector<std::pair<bool, const char*>> steps = {
        {true, "Shape: Sawtooth"},  {true, "Shape: Square"}, {true, "Shape: Square"},
        {false, "Shape: Sawtooth"}, {false, "Shape: Sine"},  {false, "Shape: Sine"}};
    for (const auto& [up, label] : steps) {
        if (up)
            s.StepUp();
        else
            s.StepDown();
        EXPECT_STREQ(s.GetLabel(), label);
    }
    // Without the ascending flag up moves towards the start.
    UIMenuSelector down(nullptr, nullptr, nullptr, 0, nullptr);
    for (int32_t v : {30, 20, 10}) down.AddIntListEntry(std::to_string(v).c_str(), v, nullptr);
    down.SetIntValue(20);
    // 20 is at index 1, so up goes to index 0, which holds 30. This suits lists written with the
    // largest value first.
    down.StepUp();
    EXPECT_EQ(down.GetIntValue(), 30);
}

TEST_F(MenuSelector, ValuesBetweenEntriesPickTheNearer) {
    UIMenuSelector s(nullptr, nullptr, nullptr, 0, nullptr);
    for (int32_t v : {0, 10, 20}) s.AddIntListEntry(std::to_string(v).c_str(), v, nullptr);
    // 14 is 4 away from 10 and 6 from 20, so 10 wins. 15 is a tie and stays with 10. Values
    // outside the list take the entry at that end.
    const std::pair<int32_t, int32_t> cases[] = {{14, 10}, {16, 20}, {15, 10}, {-50, 0}, {99, 20}};
    for (const auto& [set, picked] : cases) {
        s.SetIntValue(set);
        EXPECT_EQ(s.GetIntValue(), picked) << set;
    }
    UIMenuSelector f(nullptr, nullptr, nullptr, 0, nullptr);
    for (float v : {0.5f, 1.0f, 2.0f}) f.AddFloatListEntry(std::to_string(v).c_str(), v);
    f.SetFloatValue(1.4f);
    EXPECT_EQ(f.GetFloatValue(), 1.0f);
    EXPECT_EQ(f.FindFloatEntry(2.0f), 2);
    // Setting a value picks the nearest entry, but finding one needs a match: 1.5 lies between
    // entries and gives -1.
    EXPECT_EQ(f.FindFloatEntry(1.5f), -1);
}

TEST_F(MenuSelector, EntrySets) {
    UIMenuSelector notes(nullptr, nullptr, nullptr, 0, nullptr);
    // The last argument picks the spelling: 0 gives both names, 1 sharps, and 7 below gives a
    // flat. The octave is the note divided by 12, less one, so 60 is C4.
    notes.SetNoteNames(0, 127, 0);
    EXPECT_EQ(notes.CountEntries(), 128);
    EXPECT_EQ(notes.Mode(), UIMenuSelector::kIntList);
    EXPECT_NE(notes.SelectorFlags() & UI_MENU_SELECTOR_ASCENDING, 0u);
    const std::pair<int32_t, const char*> both[] = {
        {0, "C-1"}, {1, "C#-1/Db-1"}, {3, "D#-1//Eb-1"}, {15, "D#0/Eb0"}, {60, "C4"}, {127, "G9"}};
    for (const auto& [n, name] : both) {
        EXPECT_STREQ(notes.EntryLabel(n), name);
        EXPECT_EQ(notes.EntryInt(n), n);
    }
    notes.SetNoteNames(60, 62, 1);
    EXPECT_EQ(notes.CountEntries(), 3) << "replaced";
    // The list now starts at note 60, so index 1 is note 61; index and note agree just when the
    // range starts at 0.
    EXPECT_STREQ(notes.EntryLabel(1), "C#4");
    notes.SetNoteNames(1, 1, 7);
    EXPECT_STREQ(notes.EntryLabel(0), "Db-1");

    UIMenuSelector keys(nullptr, nullptr, nullptr, 0, nullptr);
    keys.AddKeyNames(0);
    keys.AddKeyNames(1);
    keys.AddKeyNames(2);
    EXPECT_EQ(keys.CountEntries(), 36) << "appended";
    EXPECT_STREQ(keys.EntryLabel(1), "C#/Db");
    EXPECT_STREQ(keys.EntryLabel(11), "B");
    // Twelve entries per call, so index 13 is the second name of the second set and 27 the fourth
    // of the third. Values restart at 0 in each set, which is why entry 27 holds 3.
    EXPECT_STREQ(keys.EntryLabel(13), "C#");
    EXPECT_STREQ(keys.EntryLabel(27), "Eb");
    EXPECT_EQ(keys.EntryInt(27), 3);

    UIMenuSelector roman(nullptr, nullptr, nullptr, 0, nullptr);
    roman.AddRomanNumerals();
    roman.AddRomanNumeralsNegative();
    roman.AddRomanNumeralPairs(2);
    // Plain numerals hold 0 to 11 and the negative set holds -2 to -13, that is, minus the numeral
    // less one. Each pair puts the flat first with a further -100: bII is -103 and II is -3.
    // Labels therefore repeat, and the value tells the sets apart.
    const std::pair<int32_t, std::pair<const char*, int32_t>> numerals[] = {
        {0, {"I", 0}},      {11, {"XII", 11}}, {12, {"I", -2}},     {23, {"XII", -13}},
        {24, {"bI", -102}}, {25, {"I", -2}},   {26, {"bII", -103}}, {27, {"II", -3}}};
    for (const auto& [i, entry] : numerals) {
        EXPECT_STREQ(roman.EntryLabel(i), entry.first) << i;
        EXPECT_EQ(roman.EntryInt(i), entry.second) << i;
    }
}

TEST_F(MenuSelector, AtMost128Entries) {
    UIMenuSelector s(nullptr, nullptr, nullptr, 0, nullptr);
    for (int32_t i = 0; i < 128; ++i) EXPECT_TRUE(s.AddIntListEntry("x", i, nullptr));
    EXPECT_FALSE(s.AddIntListEntry("y", 200, nullptr));
    EXPECT_FALSE(s.AddIntEntry("z", 201));
    // The list is full, so the bulk fillers must leave the count at 128 too.
    s.AddKeyNames(0);
    s.AddRomanNumeralPairs(12);
    EXPECT_EQ(s.CountEntries(), 128);
    EXPECT_EQ(s.FindIntEntry(200), -1);
}

TEST_F(MenuSelector, WheelStepsOnceAndClearsTheArrowAfter50Milliseconds) {
    const std::pair<float, int32_t> cases[] = {{1, 6}, {-1, 4}, {0, 5}};
    for (const auto& [delta, expected] : cases) {
        SCOPED_TRACE(delta);
        auto* s = Show(new UIMenuSelector("", "", nullptr, 0, nullptr));
        s->SetIntRange(0, 10, 1, false);
        s->SetIntValue(5);
        reports_ = 0;
        // The release time doesn't matter here, as no button is held; the call is for its pause
        // hooks, which let the arrow's pause show on the fake clock.
        HoldUntil(s, 0);
        const int64_t before = Now();
        const PRect a = s->TextAreaRect();
        window().MouseWheelAt(a.left + 2, a.top + 2, 0, delta);
        EXPECT_EQ(s->GetIntValue(), expected);
        EXPECT_EQ(reports_, 1) << "even a notch of 0 reports";
        EXPECT_EQ(Now() - before, 50000);
    }
}

TEST_F(MenuSelector, EntryMenuChoices) {
    auto* s = Show(
        new UIMenuSelector("Key", nullptr, nullptr, UI_MENU_SELECTOR_CLICK_OPENS_MENU, nullptr));
    s->AddKeyNames(1);
    s->SetIntValue(4);
    // Builds the menu from the entries, one item per entry in the same order, and marks the
    // current one. Key values equal their indexes here, so value 4 marks item 4.
    s->RebuildMenu();
    UIPopUp* menu = s->GetMenu();
    ASSERT_EQ(menu->CountItems(), 12);
    EXPECT_TRUE(menu->ItemAt(4)->IsMarked());
    HoldUntil(s, 0);
    for (int button : {1, 2}) {
        SCOPED_TRACE(button);
        reports_ = 0;
        // The choice is queued before the press because the menu opens and closes inside the
        // press. Button 1 reaches the menu through the click-opens-menu flag.
        window().ScriptMenuChoice(menu->ItemAt(button == 1 ? 7 : 9));
        const PRect a = s->TextAreaRect();
        Press(PPoint(a.left + 3, a.top + 3), button);
        EXPECT_EQ(s->GetIntValue(), button == 1 ? 7 : 9);
        EXPECT_STREQ(s->GetLabel(), button == 1 ? "Key: G" : "Key: A");
        EXPECT_EQ(reports_, 1);
        EXPECT_EQ(s->GetMenu(), menu) << "a current menu is only re-marked";
    }
    // A separator entry makes a separator, a leading '-' a disabled item.
    s->AddIntListEntry("-", 0, nullptr);
    s->AddIntListEntry("-Off", 0, nullptr);
    // Entries were added since the last build, so the menu is built again and fetched anew from
    // the selector instead of through the earlier pointer.
    s->RebuildMenu();
    EXPECT_TRUE(s->GetMenu()->ItemAt(12)->IsSeparator());
    EXPECT_STREQ(s->GetMenu()->ItemAt(13)->Label(), "Off");
    EXPECT_FALSE(s->GetMenu()->ItemAt(13)->IsEnabled());
    EXPECT_TRUE(s->GetMenu()->ItemAt(9)->IsMarked());
}

// A global because the callback lambda captures nothing. It starts at -1, which is no item's
// index.
int gCallbackIndex = -1;

TEST_F(MenuSelector, ItemMenuNamesItsItemsAndReportsTheIndex) {
    // The two names serve different places: "Q" goes in front of the menu's items and "Quality" in
    // front of the selector's label.
    auto* s =
        Show(new UIMenuSelector("Q", "Quality", MenuOf({"Low", "High"}), 0,
                                [](UIMenuSelector*, int32_t index) { gCallbackIndex = index; }));
    s->SelectItem(0);
    EXPECT_STREQ(s->GetLabel(), "Quality: Low");
    HoldUntil(s, 0);
    window().ScriptMenuChoice(s->GetMenu()->ItemAt(1));
    const int64_t before = Now();
    const PRect a = s->TextAreaRect();
    Press(PPoint(a.left + 3, a.top + 3), 2);
    EXPECT_STREQ(s->GetMenu()->ItemAt(0)->Label(), "Q: Low");
    EXPECT_STREQ(s->GetLabel(), "Quality: High") << "the name is cut off the item's label";
    EXPECT_EQ(s->SelectedItemIndex(), 1);
    EXPECT_TRUE(s->GetMenu()->ItemAt(1)->IsMarked());
    EXPECT_FALSE(s->GetMenu()->ItemAt(0)->IsMarked());
    EXPECT_EQ(gCallbackIndex, 1);
    // The callback's pause is 100 ms on the fake clock, which moves through the hooks set by
    // HoldUntil.
    EXPECT_EQ(Now() - before, 100000) << "the callback runs after a pause";
    EXPECT_EQ(reports_, 1);
}

TEST_F(MenuSelector, TypedValues) {
    struct Case {
        const char* what;
        const char* typed;
        int32_t key;
        int32_t expected;
        int reports;
    };
    // The value before typing is 5. Text that isn't a number reads as 0 and is still reported, a
    // number past the end is clamped to 100, and escape keeps 5 without a report.
    const Case cases[] = {
        {"decimal", "42", UI_KEY_RETURN, 42, 1},
        {"hexadecimal", "0x10", UI_KEY_RETURN, 16, 1},
        {"beyond the range", "500", UI_KEY_RETURN, 100, 1},
        {"not a number", "abc", UI_KEY_RETURN, 0, 1},
        {"cancelled", "7", UI_KEY_ESCAPE, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* s = Show(new UIMenuSelector("Level", nullptr, nullptr, 0, nullptr));
        s->SetIntRange(0, 100, 1, false);
        s->SetIntValue(5);
        reports_ = 0;
        const PRect a = s->TextAreaRect();
        Press(PPoint(a.left + 3, a.top + 3));
        ASSERT_TRUE(window().IsTextEditing());
        PString shown;
        window().CurrentEditText(shown);
        EXPECT_EQ(shown, PString("5")) << "the value without the name";
        window().TypeText(c.typed);
        window().PressKey(c.key);
        EXPECT_EQ(s->GetIntValue(), c.expected);
        EXPECT_EQ(reports_, c.reports);
    }
    // Clicks that do not type.
    auto* quiet = Show(new UIMenuSelector("", "", nullptr, UI_MENU_SELECTOR_NO_CLICK, nullptr));
    quiet->SetIntRange(0, 10, 1, false);
    Press(PPoint(quiet->TextAreaRect().left + 3, quiet->TextAreaRect().top + 3));
    EXPECT_FALSE(window().IsTextEditing());
    // The last argument makes this a double click; the flag that would let it open the editor
    // isn't set.
    Press(PPoint(quiet->TextAreaRect().left + 3, quiet->TextAreaRect().top + 3), 1, 2);
    EXPECT_FALSE(window().IsTextEditing()) << "a double click types only when asked";
}

TEST_F(MenuSelector, FacesInEachModeDraw) {
    UseTheme();
    HeadlessWindow& w = Window(260, 200);
    w.ShowWindow();
    auto* ints =
        Place(new UIMenuSelector("Octave", "", nullptr, UI_MENU_SELECTOR_SPIN_ARROWS, nullptr),
              PRect(10, 10, 200, 34));
    ints->SetIntRange(-2, 2, 1, true);
    ints->SetIntValue(1);
    auto* notes =
        Place(new UIMenuSelector("Note", "", nullptr, UI_MENU_SELECTOR_SPIN_ARROWS, nullptr),
              PRect(10, 50, 200, 74));
    notes->SetNoteNames(0, 127, 0);
    // Note 61 has two names, so the face is drawn with a longer label.
    notes->SetIntValue(61);
    auto* items = Place(new UIMenuSelector("Q", "Quality", MenuOf({"Low", "High"}), 0, nullptr),
                        PRect(10, 90, 200, 114));
    items->SelectItem(1);
    Redraw(0xff000000);
    SavePicture(*w.Bitmap(), "menu-selectors");
    // The point lies inside the first selector, and the redraw started from opaque black, so
    // another colour means a face was painted there. The other two faces are drawn for the saved
    // picture and aren't checked by pixel.
    EXPECT_NE(Pixel(100, 22), 0xff000000u);
}

}  // namespace
