// The text entry control: its box and size, edits through the window's field with what
// reaches the owner, and the control drawn with its field in the headless window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/attributes/Context.h"
#include "base/chunks/FourCC.h"
#include "base/messaging/PMessage.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/TypingTest.h"
#include "ui/controls/UITextControl.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/input/UIKeyCodes.h"
#include "ui/core/input/UITextServices.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"

namespace {

// Exercises the text entry control as its owner and its user see it: sizes and rectangles without
// a window, then edits made with presses and keys in a headless one. Show puts controls in a
// column and draws them, which gives each the place that Click needs; the press opens the window's
// editing field over the box, and keys then go to that field. Tests that draw or click share the
// fixture's window, except the one that makes a fresh window for each case. Expected widths are
// measured with LabelWidth and not written as numbers, so they follow the loaded font.
class TextControl : public TypingTest {
protected:
    // A vertical form of the controls, laid out and drawn once.
    void Show(std::vector<UIElement*> controls) {
        UIElement* root = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
        root->SetMargins(8, 8, 8, 8);
        root->SetSpacing(8);
        window.SetRoot(root);
        window.ShowWindow();  // a hidden window takes no presses
        for (UIElement* c : controls) root->AddChild(c);
        window.Invalidate(window.Bounds(), 0, nullptr);
        ASSERT_TRUE(window.Draw());
    }
    // A press and release as the window's mouse-event worker handles them.
    static void Press(HeadlessWindow& w, PPoint p) {
        const auto x = static_cast<int32_t>(p.x), y = static_cast<int32_t>(p.y);
        // The third number tells a press (1) from a release (-1).
        w.HandleMouseButton({x, y, 1, 1, 0});
        w.HandleMouseButton({x, y, -1, 1, 0});
    }
    void Click(UITextControl* c) {
        // Read at each click, because layout may have moved the control. The offsets land inside
        // the editing field's area, clear of the border.
        PRect box = c->EntryRect();
        Press(window, PPoint(box.left + 6, box.top + 4));
    }
    static float LabelWidth(const char* text) {
        int32_t w = 0, h = 0;
        PTextLayout layout(text, nullptr, 0xff000000);
        layout.GetBounds(&w, &h);
        return static_cast<float>(w);
    }

    HeadlessWindow window{320, 160};
};

TEST_F(TextControl, Construction) {
    std::unique_ptr<UITextControl> plain(new UITextControl("", -1, 0xC3));
    EXPECT_EQ(plain->Flags(), 0xC004Au);
    EXPECT_EQ(plain->GetLabelText(), nullptr);
    // A width of -1 comes out as 10, as does the -4 below, while the 5 given with a message comes
    // out as 32.
    EXPECT_EQ(plain->EntryWidth(), 10);
    EXPECT_STREQ(plain->Text(), "");
    std::unique_ptr<UITextControl> wide(
        UITextControl::UITextControlWithWidth(120, "Name", 60, 0xC3));
    EXPECT_STREQ(wide->GetLabelText(), "Name");
    EXPECT_EQ(wide->EntryWidth(), 120);
    PMessage message(FourCC("name"));
    std::unique_ptr<UITextControl> messaged(
        UITextControl::UITextControlWithMessage(5, nullptr, 0, 0xC3, &message));
    EXPECT_EQ(messaged->EntryWidth(), 32);
    ASSERT_NE(messaged->Message(), nullptr);
    EXPECT_EQ(messaged->Message()->what, FourCC("name"));
    std::unique_ptr<UITextControl> narrow(UITextControl::UITextControlNoLabel(-4, 0xC3));
    EXPECT_EQ(narrow->EntryWidth(), 10);
    // Null is taken as an empty text.
    narrow->SetText(nullptr);
    EXPECT_STREQ(narrow->Text(), "");
}

TEST_F(TextControl, EntryRectangle) {
    const float name = LabelWidth("Name");
    int32_t lw = 0, lh = 0;
    PTextLayout("Name", nullptr, 0xff000000).GetBounds(&lw, &lh);
    const float labelHeight = static_cast<float>(lh);
    struct Case {
        const char* what;
        const char* label;
        float labelWidth;
        uint32_t style;
        PRect expected;  // for the frame (10, 20, 210, 60)
    };
    // 0xC3 is 0x83 with 0x40 added, the bit that insets the box by one on each side; 0x183 adds
    // 0x100, which puts the label above. Beside the box, a label takes its column off the left: 10
    // + 50 = 60, and 61 with the border. A negative width makes the column as wide as the label
    // plus a gap of 8.
    const std::vector<Case> cases = {
        {"no label", nullptr, 50, 0x83, PRect(10, 20, 210, 60)},
        {"an empty label is none", "", 50, 0x83, PRect(10, 20, 210, 60)},
        {"a label column of the width asked", "Name", 50, 0x83, PRect(60, 20, 210, 60)},
        {"a negative width fits the label", "Name", -1, 0x83, PRect(10 + name + 8, 20, 210, 60)},
        {"the border insets the box", "Name", 50, 0xC3, PRect(61, 21, 209, 59)},
        {"a label above", "Name", 50, 0x183, PRect(10, 20 + labelHeight + 8, 210, 60)},
        {"no label above", nullptr, 50, 0x183, PRect(10, 20, 210, 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<UITextControl> control(
            UITextControl::UITextControlWithWidth(100, c.label, c.labelWidth, c.style));
        // Placed by hand with no window, so the rectangle depends on nothing but the frame, the
        // label and the style.
        control->MoveTo(PPoint(10, 20), false);
        control->ResizeTo(200, 40, false);
        EXPECT_EQ(control->EntryRect(), c.expected);
    }
}

TEST_F(TextControl, OwnSize) {
    float offset = 0;
    const float d = PFontEngine::Instance()->LineHeight(&offset, nullptr);
    // The label's column includes the gap of 8 before the box.
    const float name = LabelWidth("Name") + 8;
    struct Case {
        const char* what;
        const char* label;
        float labelWidth;
        uint32_t style;
        float prefW, minW;
    };
    // Beside the box the widths add up: a column of 90 gives 90 + 100 = 190 preferred and 90 + 32
    // = 122 at least, 32 being the least box. With the label above they do not add: the box alone
    // sets the preferred width and the label the least.
    const std::vector<Case> cases = {
        {"label beside", "Name", -1, 0xC3, name + 100, name + 32},
        {"a wider label column", "Name", 90, 0xC3, 190, 122},
        {"without label", nullptr, 0, 0xC3, 100, 32},
        {"label above", "Name", -1, 0x1C3, 100, name},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<UITextControl> control(
            UITextControl::UITextControlWithWidth(100, c.label, c.labelWidth, c.style));
        control->ComputeOwnSize();
        EXPECT_EQ(control->PrefW(), c.prefW);
        EXPECT_EQ(control->MinW(), c.minW);
        EXPECT_GE(control->MinH(), d);
        EXPECT_GE(control->MaxW(), control->MinW());
    }
    // One line high whatever the frame.
    std::unique_ptr<UITextControl> oneLine(UITextControl::UITextControlNoLabel(100, 0x1));
    oneLine->ComputeOwnSize();
    EXPECT_EQ(oneLine->MinH(), d);
    // With this style the control cannot grow: its least, preferred and greatest heights are all
    // one line.
    EXPECT_EQ(oneLine->MaxH(), d);
    EXPECT_EQ(oneLine->PrefH(), d);
}

TEST_F(TextControl, EditsEndInTheirOwnWays) {
    struct Case {
        const char* what;
        std::function<void(HeadlessWindow&)> end;
        const char* text;  // the control's text afterwards
        bool windowGotKey;
    };
    // Each case begins with "old" and types " new", then ends the edit in its own way. Only Escape
    // drops what was typed, and only the shortcut is passed on to the window.
    const std::vector<Case> cases = {
        {"Enter takes the text", [](HeadlessWindow& w) { w.PressKey(UI_KEY_RETURN); }, "old new",
         false},
        {"Escape keeps the old text", [](HeadlessWindow& w) { w.PressKey(UI_KEY_ESCAPE); }, "old",
         false},
        {"focus loss takes the text", [](HeadlessWindow& w) { w.SetKeyboardFocus(false, false); },
         "old new", false},
        {"a press elsewhere takes the text", [](HeadlessWindow& w) { Press(w, PPoint(300, 150)); },
         "old new", false},
        {"a Ctrl shortcut takes the text and reaches the window",
         [](HeadlessWindow& w) { w.PressKey('S', UI_MOD_CTRL); }, "old new", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* control = UITextControl::UITextControlWithWidth(150, "Name", -1, 0xC3);
        int entered = 0;
        std::string seenInHandler;
        // Runs once for every ending, Escape too, so an owner cannot take the call to mean that
        // Enter was pressed. The text is settled by then: after Escape the handler already reads
        // "old".
        control->SetEnterHandler([&](UITextControl* t) {
            ++entered;
            seenInHandler = t->Text();
        });
        control->SetText("old");
        Show({control});
        // The window is shared by all cases and its record of keys grows, so only the difference
        // counts.
        const size_t keysBefore = window.Told().windowKeys.size();
        Click(control);
        ASSERT_TRUE(window.IsTextEditing());
        EXPECT_TRUE(control->IsEditing());
        window.PressKey(UI_KEY_END);
        window.TypeText(" new");
        // While the edit runs, the control already answers with the text being typed, not with the
        // one it started from.
        EXPECT_STREQ(control->Text(), "old new");
        PString running;
        EXPECT_EQ(control->GetText(running), PString("old new"));
        c.end(window);
        EXPECT_FALSE(window.IsTextEditing());
        EXPECT_FALSE(control->IsEditing());
        EXPECT_EQ(entered, 1);
        EXPECT_EQ(seenInHandler, c.text);
        EXPECT_STREQ(control->Text(), c.text);
        EXPECT_EQ(window.Told().windowKeys.size() > keysBefore, c.windowGotKey);
    }
}

TEST_F(TextControl, TheFieldLiesOverTheBox) {
    auto* control = UITextControl::UITextControlWithWidth(150, "Name", -1, 0xC3);
    Show({control});
    Click(control);
    PRect box = control->EntryRect();
    // The field is inset by one on the left, top and right but by two at the bottom.
    EXPECT_EQ(window.TextEditingRect(),
              PRect(box.left + 1, box.top + 1, box.right - 1, box.bottom - 2));
    window.AbortTextEditing();
}

TEST_F(TextControl, KeysInTheEditReachTheOwner) {
    struct Case {
        const char* what;
        bool tabHandler, changeHandler, message;
        int tabs, changes;
        bool posted;
    };
    // Each case types "a" and presses Tab.
    const std::vector<Case> cases = {
        {"Tab goes to the tab handler", true, true, false, 1, 1, false},
        {"without one Tab is an ordinary key", false, true, false, 0, 2, false},
        {"without handlers the message is posted", false, false, true, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A window for each case, so a message left waiting by one cannot pass for the next one's.
        HeadlessWindow w(320, 160);
        auto* control = UITextControl::UITextControlWithWidth(150, nullptr, 0, 0xC3);
        int tabs = 0, changes = 0;
        if (c.tabHandler) control->SetTabHandler([&](UITextControl*) { ++tabs; });
        if (c.changeHandler) control->SetChangeHandler([&](UITextControl*) { ++changes; });
        if (c.message) {
            PMessage m(FourCC("edit"));
            control->SetMessage(&m);
        }
        w.SetRoot(control);
        w.ShowWindow();
        // The control is the root itself and gets its frame by hand; the press at (5, 5) lies
        // inside it.
        control->SetFrame(PRect(0, 0, 200, 24));
        Press(w, PPoint(5, 5));
        ASSERT_TRUE(w.IsTextEditing());
        w.TypeText("a");
        w.PressKey(UI_KEY_TAB);
        EXPECT_EQ(tabs, c.tabs);
        EXPECT_EQ(changes, c.changes);
        EXPECT_EQ(w.HasMessageWaiting(FourCC("edit")), c.posted);
        if (c.message) {
            // Starts as the opposite of the expected value, so a lookup that writes nothing fails
            // the check. The second lookup, after Return, starts from false for the same reason.
            bool enter = true;
            EXPECT_EQ(control->Message()->FindBool("enterpressed", &enter), 0);
            EXPECT_FALSE(enter);
            void* element = nullptr;
            // The message carries the control it came from, so a receiver can tell which one was
            // edited.
            control->Message()->FindPointer("element", &element);
            EXPECT_EQ(element, control);
        }
        w.PressKey(UI_KEY_RETURN);
        if (c.message) {
            bool enter = false;
            control->Message()->FindBool("enterpressed", &enter);
            EXPECT_TRUE(enter);
        }
    }
}

TEST_F(TextControl, ClicksAreIgnoredWithTheirStyleBit) {
    // The 0x800 bit keeps the user's clicks from starting an edit; the owner can still set the
    // text.
    auto* control = UITextControl::UITextControlWithWidth(150, nullptr, 0, 0xC3 | 0x800);
    Show({control});
    Click(control);
    EXPECT_FALSE(window.IsTextEditing());
    control->SetText("set by the owner");
    EXPECT_STREQ(control->Text(), "set by the owner");
}

TEST_F(TextControl, AnotherControlsClickCommitsTheFirst) {
    auto* first = UITextControl::UITextControlWithWidth(150, "First", -2, 0xC3);
    auto* second = UITextControl::UITextControlWithWidth(150, "Second", -2, 0xC3);
    second->SetText("two");
    Show({first, second});
    Click(first);
    window.TypeText("one");
    // One press does both jobs: it ends the first control's edit, keeping "one", and starts an
    // edit in the second.
    Click(second);
    EXPECT_STREQ(first->Text(), "one");
    EXPECT_FALSE(first->IsEditing());
    EXPECT_TRUE(second->IsEditing());
    EXPECT_STREQ(second->Text(), "two");
    window.PressKey(UI_KEY_ESCAPE);
    EXPECT_STREQ(second->Text(), "two");
}

TEST_F(TextControl, DestroyingAControlEndsOnlyItsOwnEdit) {
    auto* editing = UITextControl::UITextControlWithWidth(150, nullptr, 0, 0xC3);
    auto* other = UITextControl::UITextControlWithWidth(150, nullptr, 0, 0xC3);
    int entered = 0;
    editing->SetEnterHandler([&](UITextControl*) { ++entered; });
    Show({editing, other});
    Click(editing);
    window.TypeText("typed");
    // Taking out a control that is not being edited must leave the running edit alone.
    window.Root()->RemoveChild(other, false);
    EXPECT_TRUE(window.IsTextEditing());
    // This ends the edit without a report: the enter handler does not run now, nor at the Return
    // that follows.
    window.Root()->RemoveChild(editing, false);
    EXPECT_FALSE(window.IsTextEditing());
    window.PressKey(UI_KEY_RETURN);
    EXPECT_EQ(entered, 0);
}

TEST_F(TextControl, ALateReportOfAnEndedEditIsIgnored) {
    auto* control = UITextControl::UITextControlWithWidth(150, nullptr, 0, 0xC3);
    int entered = 0;
    control->SetEnterHandler([&](UITextControl*) { ++entered; });
    Show({control});
    Click(control);
    window.TypeText("x");
    // Clicking the box's edge ends the edit and starts the next one from its text.
    PRect box = control->EntryRect();
    // The box's corner belongs to the control but not to the field, which starts one pixel further
    // in. The press therefore counts as one outside the edit and ends it, then starts a new one in
    // the same control. A report of the first edit must not close the second.
    Press(window, PPoint(box.left, box.top));
    EXPECT_EQ(entered, 1);
    EXPECT_TRUE(control->IsEditing());
    // The new edit starts with its text selected; End keeps the "x", so that "y" follows it.
    window.PressKey(UI_KEY_END);
    window.TypeText("y");
    window.PressKey(UI_KEY_RETURN);
    EXPECT_EQ(entered, 2);
    EXPECT_STREQ(control->Text(), "xy");
}

TEST_F(TextControl, StartingAnEdit) {
    // The 0x400 bit asks for an edit at the control's first drawing, so Show alone starts it.
    auto* atStart = UITextControl::UITextControlWithWidth(150, nullptr, 0, 0xC3 | 0x400);
    auto* asked = UITextControl::UITextControlWithWidth(150, nullptr, 0, 0xC3);
    Show({atStart, asked});
    EXPECT_TRUE(atStart->IsEditing());
    EXPECT_TRUE(window.IsTextEditing());
    window.PressKey(UI_KEY_ESCAPE);
    window.Invalidate(window.Bounds(), 0, nullptr);
    window.Draw();
    EXPECT_FALSE(window.IsTextEditing());  // only at the first drawing
    // StartEditing works through a posted click on the box's corner, not by opening the field at
    // once.
    asked->StartEditing();
    ASSERT_FALSE(window.Told().postedClicks.empty());
    EXPECT_EQ(window.Told().postedClicks.back(), asked->EntryRect().LeftTop());

    // While another edit runs, drawing does not end it: the new edit waits for a press.
    Click(asked);
    window.TypeText("kept");
    const size_t clicks = window.Told().postedClicks.size();
    auto* later = UITextControl::UITextControlWithWidth(150, nullptr, 0, 0xC3 | 0x400);
    window.Root()->AddChild(later);
    window.Draw();  // the layout grows the window to hold the new control
    window.Invalidate(window.Bounds(), 0, nullptr);
    window.Draw();
    EXPECT_TRUE(asked->IsEditing());
    EXPECT_STREQ(asked->Text(), "kept");
    // Exactly one click is posted although the window is drawn twice, because the wish to start is
    // spent at the first drawing.
    ASSERT_EQ(window.Told().postedClicks.size(), clicks + 1);
    EXPECT_EQ(window.Told().postedClicks.back(), later->EntryRect().LeftTop());
    window.AbortTextEditing();
}

TEST_F(TextControl, Picture) {
    auto* name = UITextControl::UITextControlWithWidth(180, "Name", -2, 0xC3);
    auto* bordered = UITextControl::UITextControlWithWidth(180, "Comment", -2, 0xC3 | 0x40);
    auto* above = UITextControl::UITextControlWithWidth(180, "Label above", -1, 0x1C3);
    auto* off = UITextControl::UITextControlWithWidth(180, "Disabled", -2, 0xC3);
    name->SetText("Bright pad");
    bordered->SetText("[b]not bold[/b]");
    PMessage settings;
    Context root(&settings, "app", false);
    bordered->EnableRecents("comments", &root, nullptr);
    above->SetText("\xC3\xA9t\xC3\xA9");
    off->SetText("greyed");
    off->SetEnabled(false);
    // Gives the bitmap a known grey ground before anything is drawn. The count must match the size
    // of the fixture's window, 320 by 160.
    for (int32_t i = 0; i < 320 * 160; ++i) window.Bitmap()->Pixels()[i] = 0xFFD8D8D8;
    Show({name, bordered, above, off});
    Click(name);
    window.PressKey(UI_KEY_END);
    window.TypeText(" 2");
    window.Invalidate(window.Bounds(), 0, nullptr);
    ASSERT_TRUE(window.Draw());
    SavePicture(*window.Bitmap(), "text_controls");
    // The border around the second box.
    PRect box = bordered->EntryRect();
    // With a border the entry rectangle is already inset by one, so the column just left of it
    // lies on the border; three rows down keeps clear of the corner.
    const uint32_t border =
        window.PixelAt(static_cast<int32_t>(box.left) - 1, static_cast<int32_t>(box.top) + 3);
    // The border's colour comes from the theme when there is one (the icon of the recent
    // entries makes one).
    UIColorManager* manager = UIColorManager::Current();
    const uint32_t expected = manager ? manager->GetColor(0xec0000) : 0xFF0000FF;
    // Compares the three colour bytes one by one with a tolerance of 2 and leaves the top byte
    // out.
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(static_cast<int>((border >> shift) & 0xFF),
                    static_cast<int>((expected >> shift) & 0xFF), 2);
    // The running field shows the new text, whose end lies beyond the old text's.
    PRect field = window.TextEditingRect();
    // The columns are scanned from left to right, so this ends as the rightmost one with a dark
    // pixel. If there is none it stays -1 and the check below fails.
    int32_t lastDark = -1;
    for (int32_t x = static_cast<int32_t>(field.left); x < static_cast<int32_t>(field.right); ++x)
        for (int32_t y = static_cast<int32_t>(field.top); y < static_cast<int32_t>(field.bottom);
             ++y)
            if ((window.PixelAt(x, y) & 0xFF) < 0x60) lastDark = x;
    // The old text "Bright pad" ends at its own measured width, so dark pixels beyond that can
    // only come from the added " 2".
    EXPECT_GT(static_cast<float>(lastDark), field.left + LabelWidth("Bright pad"));
    window.AbortTextEditing();
}

TEST_F(TextControl, PopUpHelpWaitsWhileTheUserTypes) {
    auto* control = UITextControl::UITextControlWithWidth(150, nullptr, 0, 0xC3);
    control->SetFlags(control->Flags() | UI_SHOW_HELP_TEXT);
    control->SetHelpText("The preset's name");
    Show({control});
    window.SetHelpMode(2, 0, nullptr);
    // The pointer rests on the box for the whole test, so only the state of the edit differs
    // between the steps.
    window.SetPointer(PPoint(control->EntryRect().left + 20, control->EntryRect().top + 4));
    struct Step {
        const char* what;
        std::function<void()> act;
        bool helpShows;
    };
    // The order matters: the second step ends the edit that the first one starts.
    const std::vector<Step> steps = {
        {"while editing", [&] { Click(control); }, false},
        {"after the edit", [&] { window.PressKey(UI_KEY_RETURN); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Each step begins without a bubble, so one that shows afterwards was opened by this
        // step's HelpCheck.
        window.HideHelpBubble(true);
        step.act();
        window.HelpCheck();
        EXPECT_EQ(window.IsHelpShowing(), step.helpShows);
    }
}

}  // namespace
