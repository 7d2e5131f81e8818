// The menu with text entry: which item is marked and whether the entry shows for listed
// and unlisted values, choosing "Other..." and listed values, typing a value, a menu
// refilled at every opening; and shortening texts with "..." between whole characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/attributes/DataItem.h"
#include "tests/support/Utf8Check.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/TypingTest.h"
#include "ui/controls/UIMenuWithTextEntry.h"
#include "ui/controls/UITextControl.h"
#include "ui/core/input/UIKeyCodes.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/widgets/TextEllipsis.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"
#include "ui/widgets/fields/UIMenuField.h"

namespace {

// Answers a menu with the item of the scripted label (none: dismissed).
class MenuWindow : public HeadlessWindow {
public:
    MenuWindow() : HeadlessWindow(360, 120) {}
    // The label is looked up while the menu opens, after any refill, so an answer may name an item
    // that was not there at the opening before.
    UIMenuItem* PopUpMenu(PPoint, UIPopUp* menu) override {
        ++shown;
        return answer.empty() ? nullptr : menu->FindItemByLabel(answer.c_str());
    }
    std::string answer;
    int shown = 0;
};

// Shows one element at a time and plays the user on it. Show lays the element out in the window
// and records the values it reports, Choose opens its menu with a scripted answer, and Marked
// reads back the marks.
class MenuWithTextEntry : public TypingTest {
protected:
    UIMenuWithTextEntry* Show(UIMenuWithTextEntry* element) {
        UIElement* root = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
        root->SetMargins(8, 8, 8, 8);
        window.SetRoot(root);
        window.ShowWindow();
        root->AddChild(element);
        window.Invalidate(window.Bounds(), 0, nullptr);
        EXPECT_TRUE(window.Draw());
        // Set only after the first drawing, so changes holds what the test's own actions cause and
        // nothing from building the element.
        element->changeHandler = [this](UIMenuWithTextEntry* e) {
            changes.push_back(e->Value().String());
        };
        return element;
    }
    // The value given for the other item, "12345", is not among the three choices, so choosing
    // that item always leads to an unlisted value. An empty otherLabel gives the item its default
    // label "Other...".
    static UIMenuWithTextEntry* Fixed(const char* value, const char* otherLabel = "") {
        TArray<const char*> choices;
        for (const char* c : {"44100", "48000", "96000"}) choices.AddItem(c);
        return UIMenuWithTextEntry::UIMenuWithTextEntryFromCStrings(choices, value, "12345",
                                                                    otherLabel);
    }
    void Choose(UIMenuWithTextEntry* e, const char* label) {
        // The answer must be set before the press, because MouseDown opens the menu and PopUpMenu
        // reads the answer within that call.
        window.answer = label;
        UIMenuField* field = e->MenuField();
        float x = 0, y = 0;
        field->GetTextArea(&x, &y, nullptr, nullptr);
        // The text area is relative to the field, so the frame's corner is added to reach window
        // coordinates; 4 more pixels put the press inside the area.
        field->MouseDown(PPoint(field->Frame().left + x + 4, field->Frame().top + y + 4), 1, 1, 0);
    }
    // Joins the labels of all marked items instead of stopping at the first, so a mark left behind
    // would give "44100 48000" and fail the comparison.
    static std::string Marked(UIPopUp* menu) {
        std::string out;
        for (int i = 0; i < menu->CountItems(); ++i)
            if (menu->ItemAt(i)->IsMarked())
                out += (out.empty() ? "" : " ") + std::string(menu->ItemAt(i)->Label());
        return out;
    }

    MenuWindow window;
    std::vector<std::string> changes;
};

TEST_F(MenuWithTextEntry, AListedValueIsMarkedAndHidesTheEntry) {
    struct Case {
        const char* value;
        const char* otherLabel;
        const char* marked;
        bool entryShown;
    };
    // 48000 is one of the choices and marks its own item. 22050 is not, so the mark falls to the
    // last item, under its default label or the given one, and the entry shows.
    const Case cases[] = {
        {"48000", "", "48000", false},
        {"22050", "", "Other...", true},
        {"22050", "Custom rate", "Custom rate", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        UIMenuWithTextEntry* e = Show(Fixed(c.value, c.otherLabel));
        UIPopUp* menu = e->MenuField()->GetMenu();
        EXPECT_EQ(Marked(menu), c.marked);
        EXPECT_STREQ(e->MenuField()->GetLabel(), c.marked);
        EXPECT_EQ(e->EntryShown(), c.entryShown);
        EXPECT_STREQ(e->TextEntry()->Text(), c.value) << "the entry holds the value either way";
        EXPECT_EQ(menu->CountItems(), 5) << "three choices, a separator, the other entry";
        // Items 0 to 2 are the choices and 3 is the separator, so the other item is at 4; its data
        // tells it apart whatever its label says.
        EXPECT_STREQ(menu->ItemAt(4)->GetData().AsCString(), "other");
        EXPECT_STREQ(menu->ItemAt(1)->GetData().AsCString(), "48000") << "labels become values";
        EXPECT_EQ(e->GroupType(), UI_HORIZONTAL);
        SavePicture(*window.Bitmap(), c.entryShown ? "menu-entry-other" : "menu-entry-listed");
    }
}

TEST_F(MenuWithTextEntry, ChoosingOtherShowsTheEntryAndAListedValueHidesIt) {
    UIMenuWithTextEntry* e = Show(Fixed("44100"));
    Choose(e, "Other...");
    // Choosing the other item replaces 44100 with the value given for it, and that is what the
    // handler sees.
    EXPECT_EQ(changes, std::vector<std::string>{"12345"}) << "once, with the other value";
    EXPECT_STREQ(e->Value().String(), "12345");
    EXPECT_TRUE(e->EntryShown());
    EXPECT_STREQ(e->TextEntry()->Text(), "12345");
    EXPECT_EQ(Marked(e->MenuField()->GetMenu()), "Other...");
    EXPECT_STREQ(e->MenuField()->GetLabel(), "Other...");

    Choose(e, "96000");
    EXPECT_EQ(changes.back(), "96000");
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_FALSE(e->EntryShown());
    EXPECT_EQ(Marked(e->MenuField()->GetMenu()), "96000") << "one mark";

    Choose(e, "");
    EXPECT_EQ(changes.size(), 2u) << "a dismissed menu changes nothing";
}

TEST_F(MenuWithTextEntry, ATypedValueReachesTheHandlerAndLeavesTheMarks) {
    UIMenuWithTextEntry* e = Show(Fixed("22050"));
    UITextControl* entry = e->TextEntry();
    const PRect box = entry->EntryRect();
    const auto x = static_cast<int32_t>(box.left + 6), y = static_cast<int32_t>(box.top + 4);
    window.HandleMouseButton({x, y, 1, 1, 0});
    window.HandleMouseButton({x, y, -1, 1, 0});
    ASSERT_TRUE(window.IsTextEditing());
    // End drops the selection an edit starts with and puts the caret last, so "0" is added to
    // "22050" instead of replacing it.
    window.PressKey(UI_KEY_END);
    window.TypeText("0");
    window.PressKey(UI_KEY_RETURN);
    EXPECT_EQ(changes, std::vector<std::string>{"220500"});
    EXPECT_STREQ(e->Value().String(), "220500");
    // 220500 is as unlisted as 22050 was, so the mark stays where it is.
    EXPECT_EQ(Marked(e->MenuField()->GetMenu()), "Other...");
    EXPECT_TRUE(e->EntryShown());
}

TEST_F(MenuWithTextEntry, AFilledMenuIsRebuiltAtEveryOpening) {
    std::vector<std::string> choices = {"Sine", "Saw"};
    int fills = 0;
    // The filler captures choices by reference, so each change the test makes to the vector
    // reaches the menu at its next opening.
    auto* e = new UIMenuWithTextEntry(
        [&](UIPopUp* menu) {
            ++fills;
            for (const std::string& c : choices) menu->AddItem(new UIMenuItem(c.c_str()));
        },
        "Square", "Noise", "");
    Show(e);
    EXPECT_EQ(fills, 1) << "filled once to find the state";
    // "Square" is neither "Sine" nor "Saw" at this first filling, so the value counts as unlisted.
    EXPECT_TRUE(e->EntryShown());
    choices.push_back("Square");
    // The empty answer dismisses the menu, but opening it has already refilled it and set the
    // marks again.
    Choose(e, "");
    EXPECT_EQ(fills, 2);
    UIPopUp* menu = e->MenuField()->GetMenu();
    // Three choices, the separator and the other item: the old items are replaced, not added to.
    EXPECT_EQ(menu->CountItems(), 5);
    EXPECT_EQ(Marked(menu), "Square") << "the value became a choice";
    choices = {"Pulse"};
    Choose(e, "Pulse");
    // One choice, the separator and the other item. The refill keeps the same UIPopUp, so the
    // pointer taken before this opening still serves.
    EXPECT_EQ(menu->CountItems(), 3);
    EXPECT_EQ(changes, std::vector<std::string>{"Pulse"});
    EXPECT_FALSE(e->EntryShown());
}

// The value "2" finds its item through the data, not the label "Slow", and choosing "Fast" reports
// its data "0.5".
TEST_F(MenuWithTextEntry, AnItemsOwnValueWinsOverItsLabel) {
    TArray<const char*> none;
    auto* e = new UIMenuWithTextEntry(
        [](UIPopUp* menu) {
            menu->AddItem(UIMenuItem::UIMenuItemWithData("Fast", DataItem(PString("0.5"))));
            menu->AddItem(UIMenuItem::UIMenuItemWithData("Slow", DataItem(PString("2"))));
        },
        "2", "", "");
    Show(e);
    EXPECT_EQ(Marked(e->MenuField()->GetMenu()), "Slow");
    Choose(e, "Fast");
    EXPECT_EQ(changes, std::vector<std::string>{"0.5"});
}

// ---- shortening with "..." ----

class Ellipsis : public TypingTest {
protected:
    // In the layout's font, as the function measures.
    int Width(const char* text) {
        int32_t w = 0, h = 0;
        PFontEngine::Instance()->MeasureString(text, static_cast<int32_t>(std::strlen(text)),
                                               layout_->Font(), &w, &h);
        return w;
    }
    void SetUp() override {
        TypingTest::SetUp();
        layout_ = std::make_unique<PTextLayout>("", nullptr, 0);
        // Every width in these tests is measured in this font, so without it they could not be
        // compared.
        ASSERT_NE(layout_->Font(), nullptr);
    }
    void TearDown() override {
        // The layout goes before the base fixture is torn down, the reverse of the order in SetUp.
        layout_.reset();
        TypingTest::TearDown();
    }
    std::unique_ptr<PTextLayout> layout_;
};

TEST_F(Ellipsis, CutsTheEndOrTheStartToFit) {
    char out[64];
    const int dots = Width("...");
    ASSERT_TRUE(TruncateWithEllipsis(layout_.get(), "Hello world", out, 1000, false));
    EXPECT_STREQ(out, "Hello world") << "what fits is copied whole";
    ASSERT_TRUE(
        TruncateWithEllipsis(layout_.get(), "Hello world", out, Width("Hello") + dots, false));
    EXPECT_STREQ(out, "Hello...");
    ASSERT_TRUE(
        TruncateWithEllipsis(layout_.get(), "Hello world", out, Width("world") + dots, true));
    EXPECT_STREQ(out, "...world");
    // The dots are the least result: they are written even where the width is too small for them.
    ASSERT_TRUE(TruncateWithEllipsis(layout_.get(), "Hello world", out, 1, false));
    EXPECT_STREQ(out, "...");
    ASSERT_TRUE(TruncateWithEllipsis(layout_.get(), "Hello world", out, 1, true));
    EXPECT_STREQ(out, "...");
    // A null text fails but still leaves an empty string in the buffer.
    EXPECT_FALSE(TruncateWithEllipsis(layout_.get(), nullptr, out, 10, false));
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(TruncateWithEllipsis(nullptr, "x", out, 10, false));
}

// Letters of two, three and four bytes: every width cuts between whole letters.
TEST_F(Ellipsis, CutsOnlyBetweenWholeLetters) {
    const char* texts[] = {"Grüße aus Köln", "ÄÖÜäöüß", "日本語のテキスト", "a€b€c€d€",
                           "x\xF0\x9F\x8E\xB9y\xF0\x9F\x8E\xB9z"};
    for (const char* text : texts) {
        for (bool keepEnd : {false, true}) {
            // Tries every pixel width from nothing to a little more than the whole text, so each
            // possible cut is met, and the uncut copy too.
            for (int width = 0; width <= Width(text) + 4; ++width) {
                SCOPED_TRACE(testing::Message()
                             << text << " width " << width << " keepEnd " << keepEnd);
                // The longest text is 24 bytes (eight letters of three), so the dots and the
                // terminator fit with room to spare.
                char out[64];
                ASSERT_TRUE(TruncateWithEllipsis(layout_.get(), text, out, width, keepEnd));
                const std::string s(out);
                ASSERT_TRUE(IsWholeUtf8(s)) << s;
                // The dots' own width is the floor, as a narrower limit still gives "...".
                ASSERT_LE(Width(out), std::max(width, Width("...")));
                if (s == text) continue;
                const std::string t(text);
                if (keepEnd) {
                    ASSERT_EQ(s.substr(0, 3), "...");
                    // What follows the dots must be the text's own tail, counted in bytes:
                    // "...world" has 8, so the last 5 of "Hello world" are compared.
                    ASSERT_EQ(t.substr(t.size() - (s.size() - 3)), s.substr(3));
                } else {
                    ASSERT_EQ(s.substr(s.size() - 3), "...");
                    // The same from the front: for "Hello..." the first 5 bytes must match.
                    ASSERT_EQ(t.substr(0, s.size() - 3), s.substr(0, s.size() - 3));
                }
            }
        }
    }
}

}  // namespace
