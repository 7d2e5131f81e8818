/*
 * Checks how settings variables become preference controls and how a user's choice gets back into
 * them. Each PreferenceCollectionItem ties a variable to a category, a label and a kind, and joins
 * the collection of its owner, where ItemAt finds it by category and index. GenerateUI then builds
 * a control for the item's kind: a controller for choices, a value selector or text control for
 * numbers and text. The tests work that control directly and look for the result in the Owner's
 * variable, in the values its handler recorded, or in the buttons.
 */
#include "editor/context/PreferenceCollection.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/UITextControl.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UILabelGroup.h"
#include "ui/widgets/fields/UIButtonGroup.h"
#include "ui/widgets/fields/UICheckBox.h"

namespace {

// An owner with settings variables and the items that publish them, as the editor has.
struct Owner : Object {
    // 31 is 1+2+4+8+16, so every choice of centerItem starts ticked.
    int32_t center = 31;
    int32_t online = 1;
    int32_t help = 1;
    int32_t count = 4;
    int32_t level = 3;
    float rate = 10.0f;
    PString name{"Ada"};
    int8_t mode = 2;
    std::vector<int> heard;
    // Members are initialized in declaration order, so the variables and this handler must stay
    // above the items, whose initializers use them.
    PreferenceHandler record = [this](int v) { heard.push_back(v); };

    // The number between the label and the first choice sets this list apart from the plain
    // choices below: it makes a kBitSet, whose values are single bits that combine. Label and
    // value pairs follow until the null label, which leaves the help empty.
    PreferenceCollectionItem centerItem{this, &center,          "Editing", "Center layout when:",
                                        0,    "Adding module",  1,         "Removing module",
                                        2,    "Connection",     4,         "Disconnection",
                                        8,    "Loading preset", 16,        nullptr};
    // A string starting with ":" ends the pairs and, without the colon, becomes the help text.
    PreferenceCollectionItem onlineItem{this, &online, "Presets", "Load online presets:",     "No",
                                        0,    "Yes",   1,         ":You can disable loading."};
    PreferenceCollectionItem helpItem{this,   &help,          "Help", "Enable pop-up help",
                                      record, "Help bubbles."};
    PreferenceCollectionItem countItem{
        this, &count, "Editing", "Count:", record, 1, 9, "How many."};
    // The string after the handler is the number format; countItem, also an integer with a
    // handler, goes without one.
    PreferenceCollectionItem levelItem{this,    &level, "Editing", "Level:",   record,
                                       "%d dB", 0,      60,        "Decibels."};
    PreferenceCollectionItem rateItem{this,      &rate, "Editing", "Rate:", record,
                                      "%.0f Hz", 5.0f,  100.0f,    "Rate."};
    PreferenceCollectionItem nameItem{this, &name, "Presets", "nolabel", "Author."};
    PreferenceCollectionItem modeItem{this,  &mode, "Editing", "Mode:", "One",    1,
                                      "Two", 2,     "Three",   3,       ":Which."};
};

// The index counts only items of the asked category, in declaration order: "Editing" holds center,
// count, level, rate and mode at 0 to 4, so 5 gives null, as do a negative index and an unknown
// category.
TEST(PreferenceCollection, ItemsAreFoundByExactCategoryInTheirOrder) {
    Owner owner;
    PreferenceCollection* collection = PreferenceCollection::Of(&owner);
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(collection->ItemAt(0, "Editing"), &owner.centerItem);
    EXPECT_EQ(collection->ItemAt(1, "Editing"), &owner.countItem);
    EXPECT_EQ(collection->ItemAt(4, "Editing"), &owner.modeItem);
    EXPECT_EQ(collection->ItemAt(5, "Editing"), nullptr);
    EXPECT_EQ(collection->ItemAt(1, "Presets"), &owner.nameItem);
    EXPECT_EQ(collection->ItemAt(0, "editing"), nullptr) << "the comparison is case-sensitive";
    EXPECT_EQ(collection->ItemAt(0, "Rendering"), nullptr);
    EXPECT_EQ(collection->ItemAt(-1, "Help"), nullptr);
    EXPECT_FALSE(PreferenceCategoryIs{"Help "}(&owner.helpItem));
}

// The inner scope ends the item's life, and its destructor must take it out of the collection, or
// the last lookup would return a dangling pointer. The collection itself has to outlast the item,
// since that lookup dereferences it.
TEST(PreferenceCollection, ItemsWithoutOwnerShareOneCollectionAndLeaveIt) {
    int32_t value = 0;
    {
        PreferenceCollectionItem item(nullptr, &value, "Orphans", "Orphan:", "Help.");
        ASSERT_NE(PreferenceCollection::Of(nullptr), nullptr);
        EXPECT_EQ(PreferenceCollection::Of(nullptr)->ItemAt(0, "Orphans"), &item);
    }
    EXPECT_EQ(PreferenceCollection::Of(nullptr)->ItemAt(0, "Orphans"), nullptr);
}

TEST(PreferenceCollection, ChoicesEndAtTheHelpTerminatorOrANullLabel) {
    Owner owner;
    ASSERT_EQ(owner.onlineItem.choices.CountItems(), 2);
    EXPECT_STREQ(owner.onlineItem.choices.ItemAt(1)->label.String(), "Yes");
    EXPECT_EQ(owner.onlineItem.choices.ItemAt(1)->value, 1);
    EXPECT_STREQ(owner.onlineItem.help.String(), "You can disable loading.");
    EXPECT_EQ(owner.onlineItem.kind, PreferenceCollectionItem::kChoice);

    ASSERT_EQ(owner.centerItem.choices.CountItems(), 5);
    EXPECT_EQ(owner.centerItem.choices.ItemAt(4)->value, 16);
    EXPECT_TRUE(owner.centerItem.help.IsEmpty());
    EXPECT_EQ(owner.centerItem.kind, PreferenceCollectionItem::kBitSet);

    EXPECT_EQ(owner.modeItem.choices.CountItems(), 3);
    EXPECT_STREQ(owner.modeItem.help.String(), "Which.");
}

// Helpers to lay a generated control out in a window and to unpack the labelled row that number
// and text items come in.
class PreferenceControls : public WidgetTest {
protected:
    // The control in a shown window, laid out wide enough for a button row.
    UIElement* Show(UIElement* control) {
        HeadlessWindow& w = Window(700, 200);
        w.ShowWindow();
        Root()->SetGroupType(UI_VERTICAL);
        Root()->AddChild(control);
        EXPECT_TRUE(w.LockWindow());
        control->ComputeLimits();
        control->Relayout(680, 40);
        w.UnlockWindow();
        return control;
    }
    // The label group's control inside a wrapping row.
    template <typename T>
    static T* Wrapped(UIElement* row, const char* label) {
        EXPECT_EQ(row->CountChildren(), 1);
        auto* group = dynamic_cast<UILabelGroup*>(row->ChildAt(0));
        // The ASSERT macros return void and can't be used in a function with a result, so a
        // missing group is reported here and null returned; the caller's ASSERT_NE then ends the
        // test.
        EXPECT_NE(group, nullptr);
        if (group == nullptr) return nullptr;
        EXPECT_STREQ(group->Label(), label);
        return dynamic_cast<T*>(group->ChildAt(0));
    }
};

TEST_F(PreferenceControls, ChoicesWriteTheVariableAndTellTheHandler) {
    Owner owner;
    // A switch is a check box of "off" and "on".
    auto* help = dynamic_cast<UIUniversalController*>(owner.helpItem.GenerateUI(100));
    ASSERT_NE(help, nullptr);
    // Declared after the owner, the control is destroyed before the variable and item it works on.
    std::unique_ptr<UIElement> helpOwned(help);
    EXPECT_EQ(help->Representation(), kChoiceCheckBox);
    ASSERT_EQ(help->Choices().CountItems(), 2);
    EXPECT_STREQ(help->Choices().ItemAt(1)->label.String(), "on");
    EXPECT_STREQ(help->HelpText(), "Help bubbles.");
    help->ChooseValue(0);
    EXPECT_EQ(owner.help, 0);
    EXPECT_EQ(owner.heard, std::vector<int>{0});

    auto* online = dynamic_cast<UIUniversalController*>(owner.onlineItem.GenerateUI(100));
    ASSERT_NE(online, nullptr);
    std::unique_ptr<UIElement> onlineOwned(online);
    // "No" and "Yes" make a check box when they come from a processor option, but not when they
    // come from a preference item.
    EXPECT_EQ(online->Representation(), 6u);
    EXPECT_EQ(online->GetValue(), 1) << "the variable's value shows";
    online->ChooseValue(0);
    EXPECT_EQ(owner.online, 0);

    // The variable's type picks the template: an int8_t needs the signed char controller, and a
    // cast to the int32_t one would give null.
    auto* mode = dynamic_cast<UIUniversalControllerT<signed char>*>(owner.modeItem.GenerateUI(100));
    ASSERT_NE(mode, nullptr);
    std::unique_ptr<UIElement> modeOwned(mode);
    EXPECT_EQ(mode->GetValue(), 2);
    mode->ChooseValue(3);
    EXPECT_EQ(owner.mode, 3);
}

TEST_F(PreferenceControls, ABitSetShowsEverySetBitTicked) {
    Owner owner;
    auto* center = dynamic_cast<UIUniversalController*>(Show(owner.centerItem.GenerateUI(100)));
    ASSERT_NE(center, nullptr);
    EXPECT_EQ(center->Kind(), kChoiceBits);
    // Checked first because the loop goes through ButtonGroup() without a null test.
    ASSERT_EQ(center->ElementMode(), UIUniversalController::kButtons);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(static_cast<UIButton*>(center->ButtonGroup()->ChildAt(i))->GetState(), 1)
            << "bit " << i;
    // Clearing bit 4 leaves 31 - 4 = 27. That bit belongs to the third choice, so the button at
    // index 2 goes off.
    center->ChooseValue(31 & ~4);
    EXPECT_EQ(owner.center, 27);
    EXPECT_EQ(static_cast<UIButton*>(center->ButtonGroup()->ChildAt(2))->GetState(), 0);
}

TEST_F(PreferenceControls, NumbersSitInLabelGroupsWithTheirFormat) {
    Owner owner;
    std::unique_ptr<UIElement> countRow(owner.countItem.GenerateUI(100));
    auto* count = Wrapped<UIValueSelector<int32_t>>(countRow.get(), "Count:");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->Minimum(), 1);
    EXPECT_EQ(count->Maximum(), 9);
    EXPECT_EQ(count->GetValue(), 4);
    // ValueText formats the number it is given, not the current value, which is 4 here. Without a
    // format the digits stand alone.
    EXPECT_STREQ(count->ValueText(5).String(), "5");

    std::unique_ptr<UIElement> levelRow(owner.levelItem.GenerateUI(100));
    auto* level = Wrapped<UIValueSelector<int32_t>>(levelRow.get(), "Level:");
    ASSERT_NE(level, nullptr);
    EXPECT_STREQ(level->ValueText(7).String(), "7 dB");

    std::unique_ptr<UIElement> rateRow(owner.rateItem.GenerateUI(100));
    auto* rate = Wrapped<UIValueSelector<float>>(rateRow.get(), "Rate:");
    ASSERT_NE(rate, nullptr);
    EXPECT_FLOAT_EQ(rate->GetValue(), 10.0f);
    EXPECT_FLOAT_EQ(rate->Maximum(), 100.0f);
    EXPECT_STREQ(rate->HelpText(), "Rate.");
}

TEST_F(PreferenceControls, ATextItemTakesTheTextOnEnter) {
    Owner owner;
    // "nolabel": the bare text control.
    auto* bare = dynamic_cast<UITextControl*>(owner.nameItem.GenerateUI(100));
    ASSERT_NE(bare, nullptr);
    std::unique_ptr<UIElement> bareOwned(bare);
    EXPECT_STREQ(bare->Text(), "Ada");
    bare->SetText("Grace");
    // With no handler on the item, Enter copies the control's text into the variable.
    bare->RunEnterHandler();
    EXPECT_STREQ(owner.name.String(), "Grace");

    PString other("x");
    // Starts at -1 so that the 0 a text item passes shows that the handler was called.
    int heard = -1;
    PreferenceCollectionItem labelled(&owner, &other, "Presets", "Author:", "Who.");
    labelled.handler = [&heard](int v) { heard = v; };
    std::unique_ptr<UIElement> row(labelled.GenerateUI(100));
    auto* text = Wrapped<UITextControl>(row.get(), "Author:");
    ASSERT_NE(text, nullptr);
    text->SetText("y");
    text->RunEnterHandler();
    EXPECT_EQ(heard, 0);
    EXPECT_STREQ(other.String(), "x") << "a handler takes the text itself";
}

TEST_F(PreferenceControls, AnUnknownKindMakesNothing) {
    Owner owner;
    // GenerateUI goes by the kind at the time of the call, so changing it after construction is
    // enough to get null.
    owner.countItem.kind = 42;
    EXPECT_EQ(owner.countItem.GenerateUI(100), nullptr);
}

}  // namespace
