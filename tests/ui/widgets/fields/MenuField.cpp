// Menu fields: what the flags set up, where the menu opens, what a choice does to the marks
// and the label, who hears of it, and the labels rebuilt from the marks, Latin-1 signs
// included.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/chunks/FourCC.h"
#include "base/messaging/PMessage.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"
#include "ui/widgets/fields/UIMenuField.h"

namespace {

// Answers every menu with the scripted item and records where menus were shown; `during`
// runs while the menu is up.
class MenuWindow : public HeadlessWindow {
public:
    MenuWindow() : HeadlessWindow(300, 240) {}
    UIMenuItem* PopUpMenu(PPoint where, UIPopUp*) override {
        shown.push_back(where);
        // Runs after the place is recorded and before the choice is read, so it can act on the
        // field or the script while the field is waiting for its answer.
        if (during) during();
        return choice;
    }
    std::vector<PPoint> shown;
    // Borrowed from the menu on show, not owned. Null answers as a dismissed menu would.
    UIMenuItem* choice = nullptr;
    std::function<void()> during;
};

// The result is handed on to a field or a parent menu; the tests never delete it themselves.
UIPopUp* MenuOf(std::vector<const char*> labels) {
    auto* menu = new UIPopUp();
    for (const char* label : labels) menu->AddItem(new UIMenuItem(label));
    return menu;
}

// Sets marks on the items directly, past the field, so no exclusive choice is applied. That is how
// a chooser can start with both 0 and 2 marked.
void Mark(UIPopUp* menu, std::vector<int> indices) {
    for (int i : indices) menu->ItemAt(i)->SetMarked(true);
}

// Indices come out in ascending order, so a result can be compared with a plain list. Items inside
// sub-menus are not visited; a test passes the sub-menu itself.
std::vector<int> Marked(UIPopUp* menu) {
    std::vector<int> marked;
    for (int i = 0; i < menu->CountItems(); ++i)
        if (menu->ItemAt(i)->IsMarked()) marked.push_back(i);
    return marked;
}

// Gives the tests a window whose menus answer by script. Win comes first, then PlaceField, then a
// press through Choose or MouseDown. The window is never run, so everything happens on the test's
// thread and posted messages stay queued, where HasMessageWaiting finds them.
class MenuFieldTest : public WidgetTest {
protected:
    void TearDown() override {
        // The window and its fields go before the base fixture takes down what they were built on.
        window_.reset();
        WidgetTest::TearDown();
    }
    MenuWindow& Win() {
        // A second call replaces the window and destroys the former one, so references and fields
        // from an earlier call are dead afterwards. The tests that loop over cases rely on this
        // for a fresh start.
        window_ = std::make_unique<MenuWindow>();
        window_->SetAnimationThreadEnabled(false);
        UIElement* root = UIElement::UIElementGroup(0, nullptr, 0, 0);
        root->SetFrame(PRect(0, 0, 300, 240));
        window_->SetRoot(root);
        return *window_;
    }
    UIMenuField* PlaceField(UIMenuField* field, float x, float y, float width = 200) {
        window_->Root()->AddChild(field);
        // Measured for its height only; the width is the caller's, so a field can be made narrower
        // than its label.
        field->ComputeOwnSize();
        field->SetFrame(PRect(x, y, x + width, y + field->PrefH()));
        return field;
    }
    // A point inside the field's box, and one left of it (in the caption).
    static PPoint InBox(UIMenuField* f) {
        float x = 0, y = 0;
        f->GetTextArea(&x, &y, nullptr, nullptr);
        // The text area is relative to the field, so the frame's corner is added, then 4 pixels to
        // be clear of the border.
        return PPoint(f->Frame().left + x + 4, f->Frame().top + y + 4);
    }
    // This lies in the caption only if the field has one wide enough. Without a caption the same
    // point may fall into the box.
    static PPoint InCaption(UIMenuField* f) {
        return PPoint(f->Frame().left + 2, f->Frame().top + 4);
    }
    void RedrawOn(uint32_t background) {
        PBufferWindow* b = window_->Bitmap();
        for (int32_t i = 0; i < b->width * b->height; ++i) b->Pixels()[i] = background;
        // Pending dirty areas are dropped and the whole window is marked instead, so the one Draw
        // below repaints all of it over the fresh background.
        window_->ClearDirtyRects();
        window_->Invalidate(window_->Bounds(), 0, nullptr);
        window_->Draw();
    }
    // Chooses the item through the field.
    void Choose(UIMenuField* field, UIMenuItem* item) {
        // Must be set before the press, because the menu opens and is answered inside MouseDown.
        window_->choice = item;
        field->MouseDown(InBox(field), 1, 1, 0);
    }

private:
    std::unique_ptr<MenuWindow> window_;
};

TEST_F(MenuFieldTest, FlagsSetUpTheButton) {
    struct Case {
        const char* what;
        uint32_t flags;
        uint64_t buttonFlags;
        bool adjustsMinimumWidth;
    };
    // The rows differ from the plain 3 by a bit each: 0x20000 adds the value selector face, and
    // 0x40000 takes away the adjusted minimum width. The last row, 0x800, looks like a chooser
    // here.
    const Case cases[] = {
        {"chooser", 3, kButtonCaption, true},
        {"box without fixed width", 0x20003, kButtonCaption | kButtonValueSelectorFace, true},
        {"no minimum width", 0x40003, kButtonCaption, false},
        {"switches", 0x800, kButtonCaption, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIMenuField field("Wave", "Sine", 0, nullptr, c.flags, nullptr);
        EXPECT_EQ(field.GetButtonFlags(), c.buttonFlags);
        EXPECT_EQ(field.Style(), kStyleMenuField);
        EXPECT_EQ(field.FieldFlags(), c.flags);
        EXPECT_EQ(field.Flags() & (UI_ALLOW_H_RESIZE | UI_ALLOW_V_RESIZE),
                  uint32_t{UI_ALLOW_H_RESIZE | UI_ALLOW_V_RESIZE});
        EXPECT_EQ((field.Flags() & UI_ADJUST_MINIMUM_WIDTH) != 0, c.adjustsMinimumWidth);
        EXPECT_FLOAT_EQ(field.MaxW(), UI_UNBOUNDED);
        EXPECT_STREQ(field.GetSecondText(), "Wave");
        EXPECT_STREQ(field.GetCaption(), "Sine");
        // The field was given a null menu, and later code may still use GetMenu without a check.
        ASSERT_NE(field.GetMenu(), nullptr) << "an empty menu of its own";
        EXPECT_EQ(field.GetMenu()->CountItems(), 0);
    }
    UIMenuField list(nullptr, "", 0, nullptr, 0x1000, nullptr);
    list.ComputeOwnSize();
    EXPECT_FLOAT_EQ(list.PrefW(), 100) << "a list of marked items prefers 100 pixels";

    // The two fields differ only in the minimum caption width, 0 against 80, and have no caption
    // text. The difference in x is therefore that width alone.
    UIMenuField narrow(nullptr, "A", 0, nullptr, 3, nullptr);
    UIMenuField wide(nullptr, "A", 80, nullptr, 3, nullptr);
    narrow.ComputeOwnSize();
    wide.ComputeOwnSize();
    float narrowX = 0, wideX = 0;
    narrow.GetTextArea(&narrowX, nullptr, nullptr, nullptr);
    wide.GetTextArea(&wideX, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(wideX - narrowX, 80) << "the minimum caption width moves the box";
}

TEST_F(MenuFieldTest, ConstructorTakesTheLabelOfTheMarkedItem) {
    struct Case {
        uint32_t flags;
        const char* label;
    };
    // The menu's mark is on "Saw (bright)". Flags 3 and 1 take its label over the given one, the
    // added 0x10 cuts it before the "(" and keeps the space, and 0x800 leaves the given label.
    const Case cases[] = {
        {3, "Saw (bright)"},
        {1, "Saw (bright)"},
        {0x13, "Saw "},
        {0x800, "Given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        UIPopUp* menu = MenuOf({"Sine", "Saw (bright)", "Square\xA9"});
        Mark(menu, {1});
        UIMenuField field(nullptr, "Given", 0, menu, c.flags, nullptr);
        EXPECT_STREQ(field.GetCaption(), c.label);
        EXPECT_EQ(field.GetMenu(), menu);
    }
    UIPopUp* menu = MenuOf({"A", "B\xA9"});
    Mark(menu, {1});
    std::unique_ptr<UIMenuField> field(UIMenuField::UIMenuFieldWithMenu(menu, 3));
    // The lone \xA9 is kept here. UpdateCaption and a choice are what turn such a byte into UTF-8.
    EXPECT_STREQ(field->GetCaption(), "B\xA9") << "the constructor leaves the bytes as they are";
    EXPECT_STREQ(field->GetSecondText(), "");
    std::unique_ptr<UIMenuField> empty(UIMenuField::UIMenuFieldWithHandler(3, nullptr));
    EXPECT_STREQ(empty->GetCaption(), "");
    ASSERT_NE(empty->GetMenu(), nullptr);
    // Clearing the menu must leave a usable one in its place, as constructing without a menu does.
    empty->SetMenu(nullptr);
    ASSERT_NE(empty->GetMenu(), nullptr) << "never without a menu";
}

TEST_F(MenuFieldTest, ChoiceChangesMarksAndLabel) {
    // A row gives the marks before, the item chosen, and the label and marks expected after.
    // "Pick" is the label the field starts with, so finding it again means the choice left the
    // label alone.
    struct Case {
        const char* what;
        uint32_t flags;
        std::vector<const char*> items;
        std::vector<int> markedBefore;
        int chosen;
        const char* label;
        std::vector<int> markedAfter;
    };
    // With 3 or 1 the chosen item ends up as the sole mark, even when two were set before. With
    // 0x800 a choice flips the chosen item and leaves the rest. 0x1800 adds 0x1000 to that, which
    // rebuilds the label from the marks: 0 marked and 2 chosen gives "A, C", and no marks give
    // "Select".
    const Case cases[] = {
        {"chooser: the whole label",
         3,
         {"Sine", "Saw (bright)", "Square"},
         {0},
         1,
         "Saw (bright)",
         {1}},
        {"chooser cut at '('", 0x13, {"Sine", "Saw (bright)", "Square"}, {0, 2}, 1, "Saw ", {1}},
        {"single choice keeps the label", 1, {"Sine", "Saw"}, {0}, 1, "Pick", {1}},
        {"switch turned off", 0x800, {"Mute", "Solo"}, {0, 1}, 0, "Pick", {1}},
        {"switch turned on", 0x800, {"Mute", "Solo"}, {}, 1, "Pick", {1}},
        {"marked list grows", 0x1800, {"A", "B", "C"}, {0}, 2, "A, C", {0, 2}},
        {"marked list empties", 0x1800, {"A", "B", "C"}, {1}, 1, "Select", {}},
        {"marked list fixes signs", 0x1800, {"A\xAE", "B"}, {1}, 0, "A\xC2\xAE, B", {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Win();
        UIPopUp* menu = MenuOf(c.items);
        Mark(menu, c.markedBefore);
        std::vector<std::string> heard;
        // The handler captures field by reference and runs only in Choose, by which time the
        // variable has been assigned. Its own check of the caption pins the order: label first,
        // then handler.
        UIMenuField* field = PlaceField(new UIMenuField("Wave", "Pick", 0, menu, c.flags,
                                                        [&](UIMenuField* f, UIMenuItem* item) {
                                                            EXPECT_EQ(f, field);
                                                            heard.push_back(item->Label());
                                                            EXPECT_STREQ(f->GetCaption(), c.label)
                                                                << "relabelled first";
                                                        }),
                                        20, 40);
        // With flag 1 the constructor has already taken the marked item's label, "Sine". Setting
        // "Pick" again makes it visible that the choice itself does not relabel.
        if (c.flags == 1) field->SetCaption("Pick");
        Choose(field, menu->ItemAt(c.chosen));
        EXPECT_EQ(Marked(menu), c.markedAfter);
        EXPECT_STREQ(field->GetCaption(), c.label);
        // Exactly one call, with the item's own label. In the row with \xAE the caption is
        // converted but the item keeps its raw byte, so the unconverted text is expected here.
        EXPECT_EQ(heard, std::vector<std::string>{c.items[static_cast<size_t>(c.chosen)]});
    }
}

TEST_F(MenuFieldTest, OneMarkPerSubmenu) {
    MenuWindow& w = Win();
    auto* menu = new UIPopUp();
    UIPopUp* osc = menu->AddSubmenu("Oscillator", MenuOf({"Sine", "Saw", "Square"}));
    UIPopUp* filter = menu->AddSubmenu("Filter", MenuOf({"Low", "High"}));
    Mark(osc, {0});
    Mark(filter, {1});
    // 0x8000 limits the exclusive mark to the sub-menu that holds the chosen item. Choosing
    // "Square" clears "Sine" but must not reach into the other sub-menu.
    UIMenuField* field = PlaceField(new UIMenuField(nullptr, "", 0, menu, 0x8000, nullptr), 20, 40);
    (void)w;
    Choose(field, osc->ItemAt(2));
    EXPECT_EQ(Marked(osc), std::vector<int>{2});
    EXPECT_EQ(Marked(filter), std::vector<int>{1}) << "the other sub-menu keeps its mark";
}

TEST_F(MenuFieldTest, ItemWithItsOwnHandlerRunsOnlyThat) {
    Win();
    UIPopUp* menu = MenuOf({"Sine", "Saw"});
    Mark(menu, {0});
    int own = 0, selected = 0;
    // The scripted PopUpMenu merely returns the item, so it is the field that has to notice the
    // item's handler and run it. Marks, label and the field's own handler are then left out.
    UIMenuItem* special =
        menu->AddItem(UIMenuItem::UIMenuItemWithHandler("Edit...", [&](UIMenuItem*) { ++own; }));
    UIMenuField* field = PlaceField(new UIMenuField(nullptr, "Sine", 0, menu, 3,
                                                    [&](UIMenuField*, UIMenuItem*) { ++selected; }),
                                    20, 40);
    Choose(field, special);
    EXPECT_EQ(own, 1);
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(Marked(menu), std::vector<int>{0});
    EXPECT_STREQ(field->GetCaption(), "Sine");
}

TEST_F(MenuFieldTest, ChoiceWithoutHandlerPostsTheItemsMessage) {
    MenuWindow& w = Win();
    auto* menu = new UIPopUp();
    PMessage wave(FourCC("wave"));
    UIMenuItem* item = menu->AddItem(new UIMenuItem("Saw", &wave));
    UIMenuField* plain = PlaceField(new UIMenuField(nullptr, "", 0, menu, 3, nullptr), 20, 40);
    // With no handler on the field, the message carried by the item is posted to the window.
    Choose(plain, item);
    EXPECT_TRUE(w.HasMessageWaiting(FourCC("wave")));

    // Replaces the first window, so w and plain must not be used from here on. The fresh queue
    // also cannot hold a message from the first half.
    MenuWindow& next = Win();
    auto* other = new UIPopUp();
    PMessage tri(FourCC("tri "));
    UIMenuItem* triangle = other->AddItem(new UIMenuItem("Triangle", &tri));
    int selected = 0;
    UIMenuField* handled = PlaceField(
        new UIMenuField(nullptr, "", 0, other, 3, [&](UIMenuField*, UIMenuItem*) { ++selected; }),
        20, 40);
    Choose(handled, triangle);
    EXPECT_EQ(selected, 1);
    EXPECT_FALSE(next.HasMessageWaiting(FourCC("tri "))) << "the handler takes the place of it";
}

TEST_F(MenuFieldTest, ClickOutsideTheBoxRunsOnlyTheOpenHandler) {
    struct Case {
        const char* what;
        uint32_t flags;
        bool inBox;
        bool opens;
    };
    // 7 is 3 with the bit 4 added, and that bit lets a press in the caption open the menu too.
    // Without it the caption opens nothing.
    const Case cases[] = {
        {"in the box", 3, true, true},
        {"in the caption", 3, false, false},
        {"in the caption, opening anywhere", 7, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuWindow& w = Win();
        UIPopUp* menu = MenuOf({"Sine"});
        int opened = 0, selected = 0;
        UIMenuField* field =
            PlaceField(new UIMenuField("Waveform", "", 0, menu, c.flags,
                                       [&](UIMenuField*, UIMenuItem*) { ++selected; }),
                       20, 40);
        // The handler is passed the field's own menu and runs before the decision to open, so it
        // is called even for a press that shows no menu.
        field->SetOpenHandler([&](UIPopUp* m) {
            EXPECT_EQ(m, menu);
            ++opened;
        });
        // The same answer is scripted for all rows. That selected stays 0 in the second row
        // therefore shows that no menu was asked for.
        w.choice = menu->ItemAt(0);
        field->MouseDown(c.inBox ? InBox(field) : InCaption(field), 1, 1, 0);
        EXPECT_EQ(opened, 1) << "the open handler runs at every click";
        EXPECT_EQ(w.shown.size(), c.opens ? 1u : 0u);
        EXPECT_EQ(selected, c.opens ? 1 : 0);
        EXPECT_EQ(w.InModalLoop(), !c.opens)
            << "a click that opens nothing leaves the modal-loop state to the next move";
    }
}

TEST_F(MenuFieldTest, OpenHandlerFillsTheMenu) {
    MenuWindow& w = Win();
    UIMenuField* field = PlaceField(UIMenuField::UIMenuFieldWithHandler(3, nullptr), 20, 40);
    // Works only because the open handler runs before the menu is shown: the choice it sets is the
    // answer to this very press. The item did not exist before the press, yet it is marked and
    // gives its label like any other.
    field->SetOpenHandler([&](UIPopUp* menu) {
        menu->RemoveAllItems();
        w.choice = menu->AddItem(new UIMenuItem("Fresh"));
    });
    field->MouseDown(InBox(field), 1, 1, 0);
    EXPECT_STREQ(field->GetCaption(), "Fresh");
    EXPECT_EQ(Marked(field->GetMenu()), std::vector<int>{0});
}

TEST_F(MenuFieldTest, MenuOpensWithTheMarkedEntryOverTheFieldButNotAboveTheTop) {
    struct Case {
        const char* what;
        uint32_t flags;
        float top;
        int marked;  // -1: none
        bool shifted;
    };
    // Flag 3 lifts the menu so that the marked entry covers the field. The last two rows have a
    // mark as well, but their flags ask for no lift, so the menu opens level with the box.
    const Case cases[] = {
        {"marked entry lifted over the field", 3, 150, 2, true},
        {"lifted past the top stays at 1", 3, 40, 9, true},
        {"first entry marked: no shift", 3, 150, 0, true},
        {"nothing marked", 3, 150, -1, false},
        {"single choice without the label", 1, 150, 5, false},
        {"switches", 0x800, 150, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuWindow& w = Win();
        UIPopUp* menu = MenuOf({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"});
        if (c.marked >= 0) Mark(menu, {c.marked});
        UIMenuField* field =
            PlaceField(new UIMenuField("Step", "", 0, menu, c.flags, nullptr), 20, c.top);
        field->MouseDown(InBox(field), 1, 1, 0);
        // Stops the case here if no menu was shown, since shown[0] is read below.
        ASSERT_EQ(w.shown.size(), 1u);
        float x = 0, y = 0;
        field->GetTextArea(&x, &y, nullptr, nullptr);
        EXPECT_FLOAT_EQ(w.shown[0].x, 20 + x) << "at the box's left";
        // The marked entry's offset down the menu is how far the menu must rise. It is read after
        // the press, when the menu has been laid out.
        const float lift =
            c.shifted && c.marked >= 0 ? menu->ItemAt(c.marked)->GetScreenFrame().top : 0;
        if (c.marked > 0 && c.shifted) {
            EXPECT_GT(lift, 0);
        }
        float expected = c.top + y - lift;
        // If entries were 20 pixels high, say, entry 9 would lift the menu by 180 from a field at
        // 40 and start it above the window. It is held at 1 instead.
        if (expected < 1) expected = 1;
        EXPECT_FLOAT_EQ(w.shown[0].y, expected);
        EXPECT_GE(w.shown[0].y, 1);
    }
}

TEST_F(MenuFieldTest, FieldRemovedWhileTheMenuIsOpenAppliesNothing) {
    MenuWindow& w = Win();
    UIPopUp* menu = MenuOf({"Sine", "Saw"});
    Mark(menu, {0});
    int selected = 0;
    UIMenuField* field = PlaceField(new UIMenuField(nullptr, "Sine", 0, menu, 3,
                                                    [&](UIMenuField*, UIMenuItem*) { ++selected; }),
                                    20, 40);
    UIElement* root = w.Root();
    // The field leaves the window while MouseDown is still waiting for the menu. When the answer
    // arrives the field has to notice this and drop the choice, with marks, label and handler
    // untouched.
    w.during = [&] { root->DetachChild(field, false); };
    w.choice = menu->ItemAt(1);
    field->MouseDown(InBox(field), 1, 1, 0);
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(Marked(menu), std::vector<int>{0});
    EXPECT_STREQ(field->GetCaption(), "Sine");
    // Detaching took the field from its parent without destroying it, so the test has to delete
    // it.
    delete field;
}

TEST_F(MenuFieldTest, SelectionHandlerMayDeleteTheField) {
    MenuWindow& w = Win();
    UIPopUp* menu = MenuOf({"Close"});
    UIElement* root = w.Root();
    UIMenuField* field = PlaceField(
        new UIMenuField(nullptr, "", 0, menu, 3,
                        [root](UIMenuField* f, UIMenuItem*) { root->RemoveChild(f, false); }),
        20, 40);
    // The handler removes the field in the middle of its own MouseDown, so nothing of the field
    // may be touched once the handler returns. After this line field is dangling, and just the
    // root is asked.
    Choose(field, menu->ItemAt(0));
    EXPECT_EQ(root->CountChildren(), 0);
}

TEST_F(MenuFieldTest, UpdateCaptionBuildsTheLabelFromTheMarks) {
    struct Case {
        const char* what;
        uint32_t flags;
        std::vector<const char*> items;
        std::vector<int> marked;
        const char* label;
    };
    const Case cases[] = {
        {"chooser", 3, {"Sine", "Saw (bright)"}, {1}, "Saw (bright)"},
        {"chooser cut at '('", 0x13, {"Sine", "Saw (bright)"}, {1}, "Saw "},
        {"chooser with nothing marked", 3, {"Sine"}, {}, "Select"},
        {"chooser with the sign fixed", 3, {"Reverb\xAE"}, {0}, "Reverb\xC2\xAE"},
        {"marked list, none", 0x1000, {"A", "B"}, {}, "Select"},
        {"marked list, two", 0x1000, {"A", "B", "C"}, {0, 2}, "A, C"},
        {"leading items", 0x2000, {"A", "B", "-", "D"}, {}, "A, B"},
        {"leading items, none", 0x2000, {"-", "A"}, {}, ""},
        {"counted, none", 0x6000, {"-Off", "A"}, {}, "<none>"},
        {"counted, three", 0x6000, {"A", "B", "C", "-", "D"}, {}, "(3) A, B, C"},
        {"counted, all", 0x6000, {"A", "B"}, {}, "(2) A, B"},
        {"nothing asked", 0x800, {"A"}, {0}, "Kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Win();
        UIPopUp* menu = MenuOf(c.items);
        Mark(menu, c.marked);
        UIMenuField* field =
            PlaceField(new UIMenuField(nullptr, "Kept", 0, menu, c.flags, nullptr), 20, 40);
        field->UpdateCaption();
        EXPECT_STREQ(field->GetCaption(), c.label);
    }
    std::unique_ptr<UIMenuField> detached(UIMenuField::UIMenuFieldWithMenu(MenuOf({"A"}), 3));
    // The field was made with nothing marked and is in no window, so the update must manage
    // without one to reach.
    detached->UpdateCaption();
    EXPECT_STREQ(detached->GetCaption(), "Select") << "also outside a window";
}

TEST_F(MenuFieldTest, LongListsStopGrowing) {
    Win();
    // Marked items: forty-one labels of fifty "é" (100 bytes) joined by ", " cross 4,095
    // bytes in the middle of a letter, which is not split.
    std::string letters;
    for (int i = 0; i < 50; ++i) letters += "\xC3\xA9";
    // 45 labels of 100 bytes with their separators come to 4,588 bytes, well past the limit, so
    // the cut has to happen.
    std::vector<std::string> labels(45, letters);
    auto* menu = new UIPopUp();
    for (const std::string& label : labels)
        menu->AddItem(new UIMenuItem(label.c_str()))->SetMarked(true);
    UIMenuField* marked =
        PlaceField(new UIMenuField(nullptr, "", 0, menu, 0x1000, nullptr), 20, 40);
    marked->UpdateCaption();
    const std::string shown = marked->GetCaption();
    // Forty labels with ", " behind them fill 4,080 bytes. Of the 15 left up to 4,095, seven
    // two-byte letters take 14, and the odd byte stays unused rather than hold half a letter.
    EXPECT_EQ(shown.size(), 4094u);
    // 104 bytes are one label of 100, the separator of 2 and the first letter of the next label.
    EXPECT_EQ(shown.substr(0, 104), letters + ", " + "\xC3\xA9");
    EXPECT_EQ(shown.substr(shown.size() - 2), "\xC3\xA9") << "ends on a whole letter";

    // Leading items: the label that crosses 200 bytes is the last, appended whole.
    const std::string sixty(60, 'x');
    auto* leading = new UIPopUp();
    for (int i = 0; i < 10; ++i) leading->AddItem(new UIMenuItem(sixty.c_str()));
    UIMenuField* lead =
        PlaceField(new UIMenuField(nullptr, "", 0, leading, 0x2000, nullptr), 20, 80);
    lead->UpdateCaption();
    // Three labels with two separators are 184 bytes, still under 200. The fourth brings it to 246
    // and is kept whole, and the other six are dropped.
    EXPECT_EQ(std::strlen(lead->GetCaption()), 4 * 60 + 3 * 2u);
}

// Only bytes that cannot be read as UTF-8 are taken for Latin-1 signs.
TEST_F(MenuFieldTest, LatinSignsGainTheirLeadByteButUtf8LettersStay) {
    struct Case {
        const char* what;
        const char* label;
        const char* fixed;
    };
    // \xA9, \xAE and \xB2 gain a \xC2 unless they belong to a valid sequence. \xE2 needs two bytes
    // behind it and \xE0 needs its second to be \xA0 or above, so neither makes a letter here and
    // the sign is converted alone. When adding rows, note that a hex escape swallows any hex
    // digits that follow, so the literal must be split before a letter from a to f or a digit.
    const Case cases[] = {
        {"copyright sign alone", "\xA9 2026", "\xC2\xA9 2026"},
        {"registered and squared", "Synth\xAE m\xB2", "Synth\xC2\xAE m\xC2\xB2"},
        {"already UTF-8", "\xC2\xA9\xC2\xAE\xC2\xB2", "\xC2\xA9\xC2\xAE\xC2\xB2"},
        {"e acute ends in A9", "Caf\xC3\xA9", "Caf\xC3\xA9"},
        {"i circumflex ends in AE", "Ma\xC3\xAEtre", "Ma\xC3\xAEtre"},
        {"prime ends in B2", "5\xE2\x80\xB2", "5\xE2\x80\xB2"},
        {"four-byte letter", "\xF0\x9F\x8E\xB2", "\xF0\x9F\x8E\xB2"},
        {"sequence cut short", "\xE2\xA9", "\xE2\xC2\xA9"},
        {"lead byte before a sign", "\xE9\xA9", "\xE9\xC2\xA9"},
        {"overlong form is no letter", "\xE0\x82\xA9", "\xE0\x82\xC2\xA9"},
        {"other bytes stay", "\xE9t\xE9", "\xE9t\xE9"},
        {"plain text", "Saw", "Saw"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(std::string(FixLatin1Signs(c.label).String()), std::string(c.fixed));
    }
    Win();
    // Holds both kinds of \xA9 in one label: the first ends an "é" and must stay, the second
    // stands alone and gains its lead byte.
    UIPopUp* menu = MenuOf({"Caf\xC3\xA9 \xA9"});
    Mark(menu, {0});
    UIMenuField* field = PlaceField(new UIMenuField(nullptr, "", 0, menu, 3, nullptr), 20, 40);
    field->UpdateCaption();
    EXPECT_STREQ(field->GetCaption(), "Caf\xC3\xA9 \xC2\xA9");
}

TEST_F(MenuFieldTest, Picture) {
    UseTheme();
    MenuWindow& w = Win();
    UIPopUp* menu = MenuOf({"Sine", "Saw (bright)", "Square"});
    Mark(menu, {1});
    PlaceField(new UIMenuField("Wave", "", 0, menu, 3, nullptr), 10, 10);
    // Nothing is marked in this menu, so the update shows "Select" rather than the item's label.
    PlaceField(new UIMenuField("Cut", "", 0, MenuOf({"Low (12 dB)"}), 0x13, nullptr), 10, 40)
        ->UpdateCaption();
    UIPopUp* switches = MenuOf({"Mute", "Solo", "Hold"});
    Mark(switches, {0, 2});
    // Items 0 and 2 are marked, so the update gives "Mute, Hold".
    PlaceField(new UIMenuField(nullptr, "", 0, switches, 0x1000, nullptr), 10, 70)->UpdateCaption();
    PlaceField(new UIMenuField("Off", "Disabled", 0, nullptr, 3, nullptr), 10, 100)
        ->SetEnabled(false);
    PlaceField(new UIMenuField(nullptr, "A label much too long for its narrow box", 0, nullptr, 3,
                               nullptr),
               10, 130, 120);
    RedrawOn(0xff1e1e1e);
    // The one thing asserted is that the picture could be saved; how the fields look is left to
    // the eye.
    EXPECT_TRUE(SavePicture(*w.Bitmap(), "menu-fields"));
}

}  // namespace
