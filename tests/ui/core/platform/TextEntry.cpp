// The window's text entry field in the headless window: what keys, typed and composed
// text and presses do, how edits end and what reaches the caller, the length limit with
// multi-byte text, and the field drawn over the window.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "tests/support/ui/HeadlessWindow.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/TypingTest.h"
#include "ui/core/input/UIKeyCodes.h"
#include "ui/core/input/UITextServices.h"
#include "ui/core/platform/UIKeyInput.h"
#include "ui/core/platform/UIWindowKeys.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/UIEditText.h"
#include "ui/core/window/UIFlyingTextControl.h"

namespace {

// What the caller of an edit was told.
struct Caller {
    // One entry per call of the done handler, so an edit that ended twice would show up as two
    // entries.
    std::vector<std::pair<std::string, bool>> done;
    // The text after the change with the character code reported for it; keys that leave the text
    // as it was add entries too.
    std::vector<std::pair<std::string, char>> changes;

    // The handler captures this, so the Caller must stay at the same address and outlive the edits
    // it was given to, or its window must drop them untold first.
    UIWindowBase::TextEditDoneHandler Done() {
        return [this](const PString& text, bool accepted) {
            done.emplace_back(text.String(), accepted);
        };
    }
    UIWindowBase::TextEditChangedHandler Changed() {
        return
            [this](const PString& text, char code) { changes.emplace_back(text.String(), code); };
    }
};

// A key press; a step written without modifiers is a plain press.
struct Key {
    int32_t key;
    uint32_t modifiers = 0;
};
// Text as an input method or keyboard delivers it, in UTF-8. It may hold several characters at
// once; the pointer is not owned, and the steps here use string literals.
struct Type {
    const char* text;
};
using Step = std::variant<Key, Type>;

// Runs one field in a headless window. Tests feed it keys, text and presses, then compare the
// text, the window's state and what the Caller was told.
class TextEntry : public TypingTest {
protected:
    // Starts the usual 200 by 22 field with its handlers bound to the fixture's caller. The
    // default 0x1 gives a single line; 0x0 and 0x8000 give the multi-line kinds, where Enter
    // commits or breaks the line.
    void Begin(const char* text, int flags = 0x1, bool centred = false) {
        window.BeginTextEditing(PRect(10, 30, 210, 52), text, caller.Done(), caller.Changed(),
                                false, nullptr, centred, flags);
    }
    void Run(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            if (const Key* k = std::get_if<Key>(&step))
                window.PressKey(k->key, k->modifiers);
            else
                window.TypeText(std::get<Type>(step).text);
        }
    }
    // Gives an empty string when no edit is running, which is what the cases with a finished edit
    // expect.
    std::string Current() {
        PString text;
        window.CurrentEditText(text);
        return text.String();
    }

    // The window goes first: quitting ends a running edit, which tells its caller.
    Caller caller;
    // The pixel loops below run over exactly 240 * 80 pixels, so this size and those loops must
    // change together.
    HeadlessWindow window{240, 80};
};

// Runs all cases in one window and one fixture, so the loop has to clear the caller, the clipboard
// and the running edit between them.
TEST_F(TextEntry, KeySequences) {
    struct Case {
        const char* what;
        const char* initial;
        int flags;
        std::vector<Step> steps;
        std::vector<std::pair<std::string, bool>> done;  // empty: the edit still runs
        std::string running;                             // the text while it runs
        // Key presses the field let through to the window while this case ran.
        std::vector<std::pair<int32_t, uint32_t>> windowKeys;
    };
    // The initial text starts selected, which several cases build on: Ctrl+C copies "ab" at once,
    // End drops the selection, and two pastes give "ababab". In the Ctrl+X case End and Left put
    // the caret after "b", Shift+Left selects it, the cut leaves "ac", and pasting over the full
    // selection leaves "b". In the whole-character case "aéz€" loses the euro sign, then the é
    // before the caret, then the z after it.
    const std::vector<Case> cases = {
        {"typing replaces the text selected on show; Enter commits",
         "old",
         0x1,
         {Type{"new"}, Key{UI_KEY_RETURN}},
         {{"new", true}},
         "",
         {}},
        {"Escape ends unaccepted with the text as last changed",
         "old",
         0x1,
         {Key{UI_KEY_END}, Type{"er"}, Key{UI_KEY_ESCAPE}},
         {{"older", false}},
         "",
         {}},
        {"a Ctrl shortcut commits and goes on to the window",
         "abc",
         0x1,
         {Key{UI_KEY_END}, Type{"d"}, Key{'S', UI_MOD_CTRL}},
         {{"abcd", true}},
         "",
         {{'S', UI_MOD_CTRL}}},
        {"Ctrl+C and Ctrl+V stay in the field",
         "ab",
         0x1,
         {Key{'C', UI_MOD_CTRL}, Key{UI_KEY_END}, Key{'V', UI_MOD_CTRL}, Key{'V', UI_MOD_CTRL}},
         {},
         "ababab",
         {}},
        {"Ctrl+X cuts, Ctrl+A selects all",
         "abc",
         0x1,
         {Key{UI_KEY_END}, Key{UI_KEY_LEFT}, Key{UI_KEY_LEFT, UI_MOD_SHIFT}, Key{'X', UI_MOD_CTRL},
          Key{'A', UI_MOD_CTRL}, Key{'V', UI_MOD_CTRL}},
         {},
         "b",
         {}},
        {"Tab is swallowed", "ab", 0x1, {Key{UI_KEY_TAB}, Key{UI_KEY_TAB}}, {}, "ab", {}},
        {"Backspace and Delete take whole characters",
         "a\xC3\xA9z\xE2\x82\xAC",
         0x1,
         {Key{UI_KEY_END}, Key{UI_KEY_BACKSPACE}, Key{UI_KEY_LEFT}, Key{UI_KEY_BACKSPACE},
          Key{UI_KEY_DELETE}},
         {},
         "a",
         {}},
        {"Shift+arrows select, typing replaces the selection",
         "hello",
         0x1,
         {Key{UI_KEY_HOME}, Key{UI_KEY_RIGHT}, Key{UI_KEY_RIGHT, UI_MOD_SHIFT},
          Key{UI_KEY_RIGHT, UI_MOD_SHIFT}, Type{"EL"}},
         {},
         "hELlo",
         {}},
        {"Shift+Delete cuts and Shift+Insert pastes",
         "xy",
         0x1,
         {Key{UI_KEY_DELETE, UI_MOD_SHIFT}, Type{"1"}, Key{UI_KEY_INSERT, UI_MOD_SHIFT},
          Key{UI_KEY_INSERT, UI_MOD_SHIFT}},
         {},
         "1xyxy",
         {}},
        {"a single-line field ignores Up and Down",
         "ab",
         0x1,
         {Key{UI_KEY_HOME}, Key{UI_KEY_DOWN}, Key{UI_KEY_UP}, Type{"<"}},
         {},
         "<ab",
         {}},
        {"a multi-line field with line breaks on Enter keeps going",
         "",
         0x8000,
         {Type{"one"}, Key{UI_KEY_RETURN}, Type{"two"}, Key{UI_KEY_UP}, Key{UI_KEY_END}, Type{"!"}},
         {},
         "one!\ntwo",
         {}},
        {"a multi-line field without them commits on Enter",
         "",
         0x0,
         {Type{"one"}, Key{UI_KEY_RETURN}},
         {{"one", true}},
         "",
         {}},
        {"typed line breaks end a single line", "", 0x1, {Type{"first\nsecond"}}, {}, "first", {}},
        {"control characters are dropped",
         "",
         0x1,
         {Type{"a\x01\x7f"
               "b"}},
         {},
         "ab",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Assigning a fresh value keeps the object's address, which the handlers rely on, and
        // clears what the previous case recorded.
        caller = Caller();
        // Otherwise text copied by an earlier case could be pasted by this one.
        services.SetClipboardText("");
        window.BeginTextEditing(PRect(10, 30, 210, 52), c.initial, caller.Done(), caller.Changed(),
                                false, nullptr, false, c.flags);
        // The window's list of keys grows over all cases, so only the entries after this position
        // belong to the current one.
        const size_t keysBefore = window.Told().windowKeys.size();
        Run(c.steps);
        EXPECT_EQ(caller.done, c.done);
        // A case either expects a done call or expects the edit to be still running, so an empty
        // done list stands for the latter.
        EXPECT_EQ(window.IsTextEditing(), c.done.empty());
        EXPECT_EQ(Current(), c.running);
        std::vector<std::pair<int32_t, uint32_t>> keys(
            window.Told().windowKeys.begin() + keysBefore, window.Told().windowKeys.end());
        EXPECT_EQ(keys, c.windowKeys);
        // Aborting tells nobody. An edit left running would be committed by the next
        // BeginTextEditing, adding an entry to the freshly cleared caller.
        window.AbortTextEditing();
    }
}

// The code is a single char: é arrives as two UTF-8 bytes but is reported once as 0xE9, its code
// point. Tab and Ctrl+C leave the text alone and are still reported, the latter with the letter
// 'C'.
TEST_F(TextEntry, ChangesReportEveryKeyAndText) {
    Begin("");
    Run({Type{"a"}, Key{UI_KEY_TAB}, Type{"\xC3\xA9"}, Key{'C', UI_MOD_CTRL}});
    const std::vector<std::pair<std::string, char>> expected = {
        {"a", 'a'}, {"a", '\t'}, {"a\xC3\xA9", static_cast<char>(0xE9)}, {"a\xC3\xA9", 'C'}};
    EXPECT_EQ(caller.changes, expected);
    // Ending keys report no change.
    window.PressKey(UI_KEY_RETURN);
    EXPECT_EQ(caller.changes.size(), expected.size());
}

TEST_F(TextEntry, LengthLimitCountsUtf16UnitsAndNeverSplitsCharacters) {
    // Leaves room for exactly two UTF-16 units.
    const std::string base(UIFlyingTextControl::kMaximumLength - 2, 'a');
    struct Case {
        const char* what;
        const char* typed;
        std::string expectedTail;  // what follows the base text
    };
    // A euro sign has three bytes but is one unit, so two of them fit. The four-byte character
    // needs a surrogate pair and fills both units by itself; after "b" just one unit is left, so
    // it is dropped whole instead of being cut.
    const std::vector<Case> cases = {
        {"two units fit", "\xE2\x82\xAC\xE2\x82\xAC", "\xE2\x82\xAC\xE2\x82\xAC"},
        {"a four-byte character counts two units", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"the text stops before what does not fit", "b\xF0\x9F\x98\x80", "b"},
        {"nothing of a third unit", "xyz", "xy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window.BeginTextEditing(PRect(10, 30, 210, 52), base.c_str(), nullptr, nullptr, false,
                                nullptr, false, 0);
        // Drops the selection made on show; without this the typed text would replace the base
        // text and the limit would not be reached.
        window.PressKey(UI_KEY_END);
        window.TypeText(c.typed);
        EXPECT_EQ(Current(), base + c.expectedTail);
        window.AbortTextEditing();
    }
}

// The starting text may exceed kMaximumLength by 10, and its own length then acts as the limit.
// The first "r" finds no room; Backspace frees one unit and the second "r" takes it, although the
// text is still longer than kMaximumLength.
TEST_F(TextEntry, InitialTextBeyondTheLimitIsKeptWhole) {
    const std::string longer(UIFlyingTextControl::kMaximumLength + 10, 'q');
    Begin(longer.c_str());
    EXPECT_EQ(Current(), longer);
    window.PressKey(UI_KEY_END);
    window.TypeText("r");
    EXPECT_EQ(Current(), longer);
    window.PressKey(UI_KEY_BACKSPACE);
    window.TypeText("r");
    // Backspace removed the last q, but all letters are equal, so dropping the first one here
    // gives the same string.
    EXPECT_EQ(Current(), longer.substr(1) + "r");
}

TEST_F(TextEntry, ComposedInputStaysOutOfTheTextUntilFinished) {
    Begin("x", 0);
    // Puts the caret after "x" and drops the selection, so that the finished text is added and
    // does not replace it.
    window.PressKey(UI_KEY_END);
    window.ComposeText("\xE3\x81\xAB\xE3\x81\xBB", 2);  // "niho" being composed
    EXPECT_EQ(Current(), "x");
    // The input method owns the keys meanwhile: Enter does not end the edit.
    window.PressKey(UI_KEY_RETURN);
    EXPECT_TRUE(window.IsTextEditing());
    window.TypeText("\xE6\x97\xA5\xE6\x9C\xAC");  // finished: "Nihon"
    // The empty composition hands the keys back to the field, so the next Enter commits the edit
    // where the earlier one was ignored.
    window.ComposeText("", 0);
    EXPECT_EQ(Current(), "x\xE6\x97\xA5\xE6\x9C\xAC");
    window.PressKey(UI_KEY_RETURN);
    ASSERT_EQ(caller.done.size(), 1u);
    EXPECT_EQ(caller.done[0], std::make_pair(std::string("x\xE6\x97\xA5\xE6\x9C\xAC"), true));
}

// The text is still selected from the start when the composition begins. Cancelling must leave it
// in place, and Escape must work again afterwards.
TEST_F(TextEntry, ACompositionCancelledLeavesTheText) {
    Begin("keep", 0);
    window.ComposeText("\xE3\x81\x8B", 9);  // a cursor beyond the composition is clamped
    window.ComposeText("", 0);
    window.PressKey(UI_KEY_ESCAPE);
    EXPECT_EQ(caller.done, (std::vector<std::pair<std::string, bool>>{{"keep", false}}));
}

TEST_F(TextEntry, ASecondEditCommitsTheFirst) {
    // A local is destroyed before the fixture's window, so the edit that reports to it has to end
    // inside this test; the Escape below does that.
    Caller second;
    Begin("first");
    window.TypeText("one");
    window.BeginTextEditing(PRect(0, 0, 50, 20), "second", second.Done(), second.Changed(), false,
                            nullptr, false, 0x1);
    EXPECT_EQ(caller.done, (std::vector<std::pair<std::string, bool>>{{"one", true}}));
    EXPECT_EQ(Current(), "second");
    window.PressKey(UI_KEY_ESCAPE);
    EXPECT_EQ(second.done, (std::vector<std::pair<std::string, bool>>{{"second", false}}));
    // Ending the second edit must not report to the first caller again.
    EXPECT_EQ(caller.done.size(), 1u);
}

// Enter calls the handler, which calls BeginTextEditing while the first edit is still being ended.
// The new edit must survive the rest of that ending, and the old one must not be committed a
// second time, which would run the handler again.
TEST_F(TextEntry, ADoneHandlerMayStartTheNextEdit) {
    Caller next;
    window.BeginTextEditing(
        PRect(10, 30, 210, 52), "a",
        [&](const PString&, bool) {
            window.BeginTextEditing(PRect(0, 0, 40, 20), "b", next.Done(), nullptr, false, nullptr,
                                    false, 0x1);
        },
        nullptr, false, nullptr, false, 0x1);
    window.PressKey(UI_KEY_RETURN);
    EXPECT_TRUE(window.IsTextEditing());
    EXPECT_EQ(Current(), "b");
    // Ends the edit while next still exists; the window outlives it and would otherwise report to
    // it when quitting.
    window.AbortTextEditing();
}

// Each case gets a window of its own, because quitting or losing focus would carry over into the
// next one. The checks after the ending are the same for all cases, so every case must leave the
// window without an edit.
TEST_F(TextEntry, WaysToEndAnEdit) {
    struct Case {
        const char* what;
        std::function<void(HeadlessWindow&)> end;
        std::vector<std::pair<std::string, bool>> done;
    };
    const std::vector<Case> cases = {
        {"focus loss commits",
         [](HeadlessWindow& w) { w.SetKeyboardFocus(false, false); },
         {{"t", true}}},
        {"a press elsewhere commits",
         [](HeadlessWindow& w) { EXPECT_FALSE(w.TextEditingPress(PPoint(5, 5), 1, 0)); },
         {{"t", true}}},
        {"closing a layer under the field commits",
         [](HeadlessWindow& w) {
             UIElement* panel = UIElement::UIElementGroup(0, nullptr, 0, 0);
             layer_id id = w.AddLayer(panel, PPoint(0, 0), 1, 0, 0, false, 0, 0);
             // Rows 20 to 60 overlap the field at rows 30 to 52, so closing this layer takes the
             // ground from under the field.
             panel->SetFrame(PRect(0, 20, 240, 60));
             w.CloseLayer(id, true, true);
         },
         {{"t", true}}},
        {"closing a layer elsewhere does not",
         [](HeadlessWindow& w) {
             UIElement* note = UIElement::UIElementGroup(0, nullptr, 0, 0);
             layer_id id = w.AddLayer(note, PPoint(0, 0), 1, 0, 0, false, 0, 0);
             // Starts at row 60, below the field's bottom at 52, so the edit goes on.
             note->SetFrame(PRect(0, 60, 100, 80));
             w.CloseLayer(id, true, true);
             EXPECT_TRUE(w.IsTextEditing());
             // Ends the edit by hand, since the checks shared by all cases expect none to be
             // running.
             w.PressKey(UI_KEY_RETURN);
         },
         {{"t", true}}},
        {"the window ending the edit does not accept",
         [](HeadlessWindow& w) { w.EndTextEditing(false); },
         {{"t", false}}},
        {"quitting does not accept", [](HeadlessWindow& w) { w.Quit(); }, {{"t", false}}},
        {"aborting tells nobody", [](HeadlessWindow& w) { w.AbortTextEditing(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the window so that it outlives it and can still be told when the window
        // goes.
        Caller told;
        HeadlessWindow w(240, 80);
        w.BeginTextEditing(PRect(10, 30, 210, 52), "t", told.Done(), told.Changed(), false, nullptr,
                           false, 0x1);
        c.end(w);
        EXPECT_EQ(told.done, c.done);
        EXPECT_FALSE(w.IsTextEditing());
        // Filled beforehand to show that CurrentEditText empties the string when there is no edit,
        // instead of leaving it untouched.
        PString text("left over");
        w.CurrentEditText(text);
        EXPECT_TRUE(text.IsEmpty());
        EXPECT_EQ(w.TextEditingRect(), PRect(0, 0, 0, 0));
        // Ending again tells nobody a second time.
        w.EndTextEditing(true);
        EXPECT_EQ(told.done, c.done);
    }
}

TEST_F(TextEntry, AClosedWindowStartsNoEdit) {
    window.Quit();
    Begin("x");
    EXPECT_FALSE(window.IsTextEditing());
}

TEST_F(TextEntry, FieldPlacement) {
    window.BeginTextEditing(PRect(10, 30, 110, 50), "", nullptr, nullptr, false, nullptr, false,
                            0x1);
    // The window's rectangle reaches one pixel further right and down than the control's frame:
    // for the same 100 by 20 area the frame ends at 109 and 48, this one at 110 and 49. The frame
    // also drops the fractions of its corners.
    EXPECT_EQ(window.TextEditingRect(), PRect(10, 30, 110, 49));
    UIFlyingTextControl field(PRect(10.7f, 30.2f, 110.7f, 50.2f), "", 10, 0x1);
    EXPECT_EQ(field.Frame(), PRect(10, 30, 109, 48));
}

TEST_F(TextEntry, PressesPlaceTheCaretAndSelectWords) {
    Begin("alpha beta gamma");
    // The press puts the caret before the first character and drops the selection made on show, so
    // ">" is inserted and replaces nothing.
    EXPECT_TRUE(window.TextEditingPress(PPoint(12, 40), 1, 0));  // left of the text
    window.TypeText(">");
    EXPECT_EQ(Current(), ">alpha beta gamma");
    EXPECT_TRUE(window.TextEditingPress(PPoint(200, 40), 1, 0));  // beyond its end
    window.TypeText("<");
    EXPECT_EQ(Current(), ">alpha beta gamma<");
    // A double click on the middle word selects it.
    int32_t w = 0;
    PFont* font = PFontEngine::Instance()->SystemFont();
    // Measures the nine bytes up to the middle of "beta", so the click below lands inside that
    // word whatever the system font's widths are.
    PFontEngine::Instance()->MeasureString(">alpha be", 9, font, &w, nullptr);
    // SystemFont hands out a reference that the caller has to give back.
    font->Release();
    EXPECT_TRUE(window.TextEditingPress(PPoint(13.0f + static_cast<float>(w), 40), 2, 0));
    window.TypeText("B");
    EXPECT_EQ(Current(), ">alpha B gamma<");
    // A drag from the start to beyond the end selects everything.
    EXPECT_TRUE(window.TextEditingPress(PPoint(12, 40), 1, 0));
    // A move with the button held extends the selection and is taken by the field; the move with
    // no button that follows ends the drag and is not.
    EXPECT_TRUE(window.TextEditingPointer(PPoint(205, 40), 1));
    EXPECT_FALSE(window.TextEditingPointer(PPoint(205, 40), 0));
    // The pointer shows the text cursor over the field only.
    EXPECT_EQ(window.CursorKind(), 8);
    EXPECT_FALSE(window.TextEditingPointer(PPoint(5, 5), 0));
    EXPECT_EQ(window.CursorKind(), 0);
    window.TextEditingPointer(PPoint(50, 40), 0);
    EXPECT_EQ(window.CursorKind(), 8);
    // The moves without a button have not disturbed the selection from the drag, so this replaces
    // the whole text.
    window.TypeText("all");
    EXPECT_EQ(Current(), "all");
    window.PressKey(UI_KEY_RETURN);
    // Ending the edit resets the cursor at once, although the pointer has not moved.
    EXPECT_EQ(window.CursorKind(), 0);
}

// Bytes that form no valid sequence count as one character each, so the caret can step over broken
// text without getting stuck. The literals are split because a hex escape would otherwise swallow
// the letters b and c that follow.
TEST_F(TextEntry, EditTextWalksCharactersOfAnyBytes) {
    // A lone continuation byte, a cut-short sequence and a valid one.
    UIEditText edit(
        "a\x80"
        "b\xE2\x82"
        "c\xE2\x82\xAC",
        100, false);
    std::vector<int32_t> backwards;
    // Walks from the end at 9 down to the start, which is not recorded. The valid euro sign is one
    // step from 9 to 6, while the cut-short pair at 3 and 4 takes two.
    for (int32_t at = static_cast<int32_t>(edit.Text().size()); at > 0;
         at = edit.PreviousBoundary(at))
        backwards.push_back(at);
    EXPECT_EQ(backwards, (std::vector<int32_t>{9, 6, 5, 4, 3, 2, 1}));
    // Seven units: a, the lone byte, b, the two bytes of the cut-short sequence, c and the euro
    // sign.
    EXPECT_EQ(edit.Units(), 7);
    edit.SetCaret(8, false);  // inside the euro sign: moved back to its start
    EXPECT_EQ(edit.Caret(), 6);

    UIEditText words("one, two_2 three", 100, false);
    // Digits and underscores belong to a word. A comma is selected by itself, and position 16, the
    // end of the text, selects the last word.
    words.SelectWordAt(6);
    EXPECT_EQ(words.SelectedText(), "two_2");
    words.SelectWordAt(3);
    EXPECT_EQ(words.SelectedText(), ",");
    words.SelectWordAt(16);
    EXPECT_EQ(words.SelectedText(), "three");
}

TEST_F(TextEntry, ClipboardFallsBackToTheProcessWithoutADisplay) {
    // Takes out the services installed for the test, so Current returns the default ones, which
    // keep the clipboard text in the process.
    UITextServices::Install(nullptr);
    UITextServices* sdl = UITextServices::Current();
    EXPECT_TRUE(sdl->SetClipboardText("kept here"));
    EXPECT_EQ(sdl->ClipboardText(), PString("kept here"));
    sdl->SetInputArea(PRect(0, 0, 10, 10));  // no display: nothing to tell
}

TEST_F(TextEntry, TheInputMethodLearnsWhereTheFieldIs) {
    window.SetScale(2);
    Begin("x");
    // The frame from 10, 30 to 209, 50 divided by the scale of 2; the halved right edge of 104.5
    // is not rounded.
    EXPECT_EQ(services.InputArea(), PRect(5, 15, 104.5f, 25));
    // Pop-up help waits meanwhile.
    EXPECT_TRUE(window.InModalLoop());
}

TEST_F(TextEntry, TheFieldIsDrawnOverTheWindow) {
    UIElement* root = UIElement::UIElementGroup(0, nullptr, 0, 0);
    window.SetRoot(root);
    // A known grey makes any pixel the field draws outside its frame stand out.
    for (int32_t i = 0; i < 240 * 80; ++i) window.Bitmap()->Pixels()[i] = 0xFF808080;
    Begin(
        "Gr\xC3\xBC\xC3\x9F"
        "e aus K\xC3\xB6ln",
        0x1);
    window.PressKey(UI_KEY_END);
    // Four steps to the left select "Köln", which gives the picture a highlighted part to count.
    window.PressKey(UI_KEY_LEFT, UI_MOD_SHIFT);
    window.PressKey(UI_KEY_LEFT, UI_MOD_SHIFT);
    window.PressKey(UI_KEY_LEFT, UI_MOD_SHIFT);
    window.PressKey(UI_KEY_LEFT, UI_MOD_SHIFT);
    ASSERT_TRUE(window.Draw());
    SavePicture(*window.Bitmap(), "text_entry_field");
    // The frame of the 200 by 22 field: one pixel less on the right and two less at the bottom.
    const PRect frame(10, 30, 209, 50);
    int dark = 0, selected = 0, outside = 0;
    for (int32_t y = 0; y < 80; ++y)
        for (int32_t x = 0; x < 240; ++x) {
            const uint32_t p = window.PixelAt(x, y);
            if (!frame.Contains(PPoint(static_cast<float>(x), static_cast<float>(y)))) {
                outside += p != 0xFF808080;
                continue;
            }
            // Tests the lowest and the third byte. The selection colour has 0xD8 in its lowest
            // byte and the background is white, so neither counts as dark.
            dark += (p & 0xFF) < 0x60 && ((p >> 16) & 0xFF) < 0x60;
            // Counts exact matches, so pixels where the text's edges blend into the highlight are
            // left out.
            selected += p == 0xFF3874D8;
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(dark, 40);
    EXPECT_GT(selected, 100);
    EXPECT_EQ(window.PixelAt(12, 32), 0xFFFFFFFFu);

    // Ending the edit gives the area back to the window.
    window.EndTextEditing(true);
    const std::vector<PRect> dirty = window.DirtyRects();
    ASSERT_EQ(dirty.size(), 1u);
    // A union that equals the dirty rectangle means that the rectangle covers the whole frame; it
    // may be larger.
    EXPECT_EQ(dirty[0] | frame, dirty[0]);
}

}  // namespace

namespace {

// Columns of the field that hold dark (text or caret) pixels.
std::vector<int32_t> DarkColumns(HeadlessWindow& window, PRect frame) {
    std::vector<int32_t> columns;
    // Goes from left to right with the right and bottom edges excluded, so front and back of the
    // result are the outermost dark columns.
    for (int32_t x = static_cast<int32_t>(frame.left); x < static_cast<int32_t>(frame.right); ++x)
        for (int32_t y = static_cast<int32_t>(frame.top); y < static_cast<int32_t>(frame.bottom);
             ++y)
            if ((window.PixelAt(x, y) & 0xFF) < 0x60 &&
                ((window.PixelAt(x, y) >> 16) & 0xFF) < 0x60) {
                columns.push_back(x);
                // One dark pixel is enough; going on would list the column again.
                break;
            }
    return columns;
}

TEST_F(TextEntry, ALongTextScrollsToKeepTheCaretInView) {
    window.SetRoot(UIElement::UIElementGroup(0, nullptr, 0, 0));
    window.BeginTextEditing(PRect(10, 30, 110, 52), "", nullptr, nullptr, false, nullptr, false,
                            0x1);
    const PRect frame(10, 30, 109, 50);
    window.TypeText("The quick brown fox jumps over the lazy dog");
    ASSERT_TRUE(window.Draw());
    SavePicture(*window.Bitmap(), "text_entry_scrolled_end");
    std::vector<int32_t> atEnd = DarkColumns(window, frame);
    ASSERT_FALSE(atEnd.empty());
    // The caret stands at the right end, inside the field.
    EXPECT_GE(atEnd.back(), 100);
    EXPECT_LT(atEnd.back(), 109);
    // Moving the caret to the start has to scroll the text back, or the left edge would show the
    // middle of the sentence.
    window.PressKey(UI_KEY_HOME);
    ASSERT_TRUE(window.Draw());
    std::vector<int32_t> atStart = DarkColumns(window, frame);
    ASSERT_FALSE(atStart.empty());
    EXPECT_LE(atStart.front(), 14);  // the caret before the first letter
}

TEST_F(TextEntry, ACentredFieldCentresItsText) {
    window.SetRoot(UIElement::UIElementGroup(0, nullptr, 0, 0));
    window.BeginTextEditing(PRect(10, 30, 110, 52), "mm", nullptr, nullptr, false, nullptr, true,
                            0x1);
    // Drops the selection and leaves the caret behind the second m. The caret counts as dark too,
    // so it belongs to the measured width.
    window.PressKey(UI_KEY_END);
    ASSERT_TRUE(window.Draw());
    const PRect frame(10, 30, 109, 50);
    std::vector<int32_t> dark = DarkColumns(window, frame);
    ASSERT_FALSE(dark.empty());
    // Compares the gap on the left with the gap on the right; they may differ by up to 3 pixels.
    EXPECT_NEAR(static_cast<float>(dark.front()) - frame.left,
                frame.right - static_cast<float>(dark.back()), 3);
}

TEST_F(TextEntry, MultiLineTextAndAComposition) {
    window.SetRoot(UIElement::UIElementGroup(0, nullptr, 0, 0));
    // Grey 0x80 lies above the 0x60 threshold, so undrawn pixels are not taken for text.
    for (int32_t i = 0; i < 240 * 80; ++i) window.Bitmap()->Pixels()[i] = 0xFF808080;
    window.BeginTextEditing(PRect(10, 6, 230, 76), "first line\nsecond ", nullptr, nullptr, false,
                            nullptr, false, 0x8000);
    window.ComposeText("\xE3\x81\xAB\xE3\x81\xBB\xE3\x82\x93", 1);
    ASSERT_TRUE(window.Draw());
    SavePicture(*window.Bitmap(), "text_entry_multiline_composing");
    // Two lines of text: dark rows in two bands.
    int32_t bands = 0;
    bool inBand = false;
    for (int32_t y = 6; y < 75; ++y) {
        bool dark = false;
        for (int32_t x = 10; x < 229; ++x) dark |= (window.PixelAt(x, y) & 0xFF) < 0x60;
        // Counts a band when a dark row follows one that is not dark. Dark rows 10 to 20 and 26 to
        // 36 would give two; lines touching without a clear row between them would give one.
        bands += dark && !inBand;
        inBand = dark;
    }
    EXPECT_EQ(bands, 2);
}

}  // namespace

namespace {

// The window's key input as the platform feeds it, with the 10 ms waits run by hand.
TEST_F(TextEntry, KeysAndTextFromThePlatformReachTheFieldFirst) {
    // Holds the waits that UIKeyInput schedules, so the test decides when they run out and does
    // not depend on real time.
    std::vector<std::function<void()>> expiries;
    uint32_t modifiers = 0;
    UIKeyInput::Handlers handlers = WindowKeyHandlers(&window);
    // Replaces the real modifier state with the local variable, which the test sets before a key
    // press.
    handlers.modifiers = [&] { return modifiers; };
    UIKeyInput keys(handlers);
    keys.SetScheduler(
        [&](int64_t, std::function<void()> fn) { expiries.push_back(std::move(fn)); });
    Begin("", 0x1);
    keys.KeyDown('h');
    keys.TextInput("h");
    keys.TextEditing("\xC3\xA9", 1, 0);
    EXPECT_EQ(Current(), "h");
    keys.TextInput("\xC3\xA9");
    keys.TextEditing("", 0, 0);
    EXPECT_EQ(Current(), "h\xC3\xA9");
    // Lets the wait for 'h' run out. The field has already taken the key as text, so no key press
    // may reach the window.
    for (auto& expire : expiries) expire();
    EXPECT_FALSE(window.HasMessageWaiting(kKeyDownWhat));
    // Ctrl+S ends the edit and becomes the window's key press.
    modifiers = UI_MOD_CTRL;
    // The edit is committed during KeyDown itself; the window's key message is checked after the
    // waits have run.
    keys.KeyDown('s');
    EXPECT_EQ(caller.done, (std::vector<std::pair<std::string, bool>>{{"h\xC3\xA9", true}}));
    for (auto& expire : expiries) expire();
    EXPECT_TRUE(window.HasMessageWaiting(kKeyDownWhat));
}

}  // namespace

namespace {

// Edits start and end on one thread while another types, reads and draws: every edit ends
// exactly once and nothing is touched after its field is gone.
TEST_F(TextEntry, EditsStartOnOneThreadWhileAnotherTypes) {
    window.SetRoot(UIElement::UIElementGroup(0, nullptr, 0, 0));
    constexpr int kEdits = 200;
    // Shared between the two threads, like the counters and the flag below, and therefore atomic.
    std::atomic<int> ended{0};
    std::atomic<int> rounds{0};
    std::atomic<bool> starting{true};
    std::thread typist([&] {
        while (starting.load()) {
            window.TypeText("x\xC3\xA9");
            // Leaves the é selected, so the next round also replaces a selection instead of just
            // appending.
            window.PressKey(UI_KEY_LEFT, UI_MOD_SHIFT);
            PString text;
            window.CurrentEditText(text);
            // Marks the whole window as needing a redraw, so that Draw has the field to paint in
            // each round.
            window.Invalidate(window.Bounds(), 0, nullptr);
            window.Draw();
            // Counted after the last step, so a higher count means a complete round has finished.
            ++rounds;
        }
    });
    // Each start commits the edit before it, which makes 199 endings, and the EndTextEditing after
    // the loop adds the last. Waiting for two more rounds matters because the first may have begun
    // before this edit did; the second then runs entirely within it. Single-line and multi-line
    // fields take turns.
    for (int i = 0; i < kEdits; ++i) {
        window.BeginTextEditing(
            PRect(10, 30, 210, 52), "start",
            [&](const PString&, bool accepted) {
                EXPECT_TRUE(accepted);
                ++ended;
            },
            nullptr, false, nullptr, false, i % 2 ? 0x1 : 0x8000);
        // Let the typist work on this edit before the next one replaces it.
        const int target = rounds.load() + 2;
        while (rounds.load() < target) std::this_thread::yield();
    }
    // Ends the last edit while the typist is still running, so this ending is exercised against
    // the other thread too.
    window.EndTextEditing(true);
    starting.store(false);
    // The thread uses this function's locals by reference, so it must finish before they go out of
    // scope.
    typist.join();
    EXPECT_EQ(ended.load(), kEdits);
}

}  // namespace
