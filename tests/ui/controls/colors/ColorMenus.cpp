// The colour control's token and transformation menus: which tokens the token menu offers
// and marks, what a choice in either menu writes into the token's link, and that a circle
// of links made through the menus draws the manager's fallback colour instead of hanging.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/chunks/FourCC.h"
#include "base/messaging/PMessage.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/colors/ColorLinkCodes.h"
#include "ui/controls/colors/UIColorControl.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"
#include "ui/widgets/fields/UIMenuField.h"

namespace {

// Tokens of the test's own, at indices the theme leaves free.
constexpr uint32_t kA = 0x500000, kB = 0x510000, kC = 0x520000, kD = 0x530000;

// Answers every menu with the item of the scripted label (nothing when it is not there) and
// keeps what the menu showed.
class MenuWindow : public HeadlessWindow {
public:
    // Stands in for the user: a test sets choice, presses a field, and reads back what the menu
    // contained.
    MenuWindow() : HeadlessWindow(500, 200) {}
    // Runs while the press on the field is being handled. Returning null is the answer for a menu
    // closed without a choice. Should a label occur twice, the last one wins.
    UIMenuItem* PopUpMenu(PPoint, UIPopUp* menu) override {
        // Both lists describe only the latest menu, so a test must read them before it opens
        // another.
        shown.clear();
        marked.clear();
        UIMenuItem* chosen = nullptr;
        for (int i = 0; UIMenuItem* item = menu->ItemAt(i); ++i) {
            // Separators are neither listed nor counted, which matters where a test checks the
            // number of items.
            if (item->IsSeparator()) continue;
            shown.push_back(item->Label());
            if (item->IsMarked()) marked.push_back(item->Label());
            if (choice == item->Label()) chosen = item;
        }
        return chosen;
    }
    std::string choice;
    // Copies of the labels, so they stay readable after the menu itself is gone.
    std::vector<std::string> shown;
    std::vector<std::string> marked;
};

// Compares whole labels, so "Lighten By 5%" is not found in a menu that only has "Lighten By 50%".
bool Lists(const std::vector<std::string>& labels, const std::string& label) {
    for (const std::string& l : labels)
        if (l == label) return true;
    return false;
}

class ColorMenusTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        UseTheme();
        // The fixture makes its own window because menus must go through the PopUpMenu override
        // above, which a plain HeadlessWindow does not have.
        window_ = std::make_unique<MenuWindow>();
        window_->SetAnimationThreadEnabled(false);
        UIElement* root = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
        root->SetFrame(PRect(0, 0, 500, 200));
        window_->SetRoot(root);
        // Three tokens with distinct own colours, so a resolved colour tells which token it came
        // from. The fourth has an empty name and should be listed as "(Unnamed)".
        Manager()->AddToken(kA, 0xff802020, "Token A");
        Manager()->AddToken(kB, 0xff208020, "Token B");
        Manager()->AddToken(kC, 0xff202080, "Token C");
        Manager()->AddToken(kD, 0xff808080, "");
    }
    void TearDown() override {
        // The window goes first, while everything the base fixture set up before it still stands.
        window_.reset();
        WidgetTest::TearDown();
    }
    static UIColorManager* Manager() { return UIColorManager::Current(); }

    // A control with menus bound to the token, laid out in a row of its own.
    UIColorControl* Control(uint32_t token, float swatchWidth = 0) {
        auto* control =
            new UIColorControl(Manager(), swatchWidth, 18, false, true, true, "Color", 40);
        // The row is taken from the number of children before this one is added: the first control
        // lies at y = 4, the second at 34, the third at 64.
        const float y = 4 + 30 * static_cast<float>(window_->Root()->CountChildren());
        window_->Root()->AddChild(control);
        control->SetColorToken(token);
        control->SetFrame(PRect(4, y, 5, y + 1));
        control->ComputeLimits();
        control->Relayout(control->PrefW(), control->PrefH());
        return control;
    }
    // Opens the field's menu and chooses the label (nothing when empty).
    void Choose(UIMenuField* field, const char* label) {
        // The text area's offset is relative to the field's frame, so the frame's corner is added
        // for the press. The extent is not needed, hence the two nulls.
        float x = 0, y = 0;
        field->GetTextArea(&x, &y, nullptr, nullptr);
        // Has to be set before the press, since the menu is answered inside MouseDown. When Choose
        // returns, the choice has already taken effect.
        window_->choice = label;
        field->MouseDown(PPoint(field->Frame().left + x + 4, field->Frame().top + y + 4), 1, 1, 0);
    }
    void Draw() {
        // The whole window is marked for drawing, so the picture does not depend on which areas
        // the controls invalidated themselves.
        window_->ClearDirtyRects();
        window_->Invalidate(window_->Bounds(), 0, nullptr);
        window_->Draw();
    }
    PPoint SwatchCentre(UIColorControl* c) {
        const PRect s = c->SwatchRect();
        return PPoint(s.left + s.Width() / 2, s.top + s.Height() / 2);
    }

    std::unique_ptr<MenuWindow> window_;
};

TEST_F(ColorMenusTest, TokenMenuLeavesOutTheTokenAndItsFollowers) {
    // A bare token code is a link without transformation: kind and amount are both 0.
    Manager()->SetColor(kB, kA);                              // B follows A
    Manager()->SetColor(kC, kB | UI_LINK_LIGHTEN << 8 | 26);  // C follows B, lightened
    UIColorControl* a = Control(kA);
    Choose(a->TokenField(), "");
    // A reference to the window's list, not a copy. The next Choose overwrites it, so the later
    // checks read window_->shown afresh.
    const std::vector<std::string>& shown = window_->shown;
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "Custom:");
    EXPECT_FALSE(Lists(shown, "Same As 'Token A'")) << "never the token itself";
    EXPECT_FALSE(Lists(shown, "Same As 'Token B'")) << "nor a token following it";
    EXPECT_TRUE(Lists(shown, "Same As 'Token C'")) << "a token two links away stays";
    EXPECT_TRUE(Lists(shown, "Same As '(Unnamed)'")) << "an entry without a name";
    EXPECT_TRUE(Lists(shown, "Same As 'Window background'"));
    EXPECT_TRUE(Lists(shown, "Same As 'Button corner rounding'")) << "numeric entries too";
    EXPECT_EQ(window_->marked, std::vector<std::string>{"Custom:"}) << "A holds its own colour";

    // C's link to B carries a kind and an amount in its low 16 bits. Finding C as a follower
    // therefore means comparing only the token part of the link.
    UIColorControl* b = Control(kB);
    Choose(b->TokenField(), "");
    EXPECT_FALSE(Lists(window_->shown, "Same As 'Token C'"))
        << "a token following it through a transformation is left out too";
    EXPECT_TRUE(Lists(window_->shown, "Same As 'Token A'")) << "the token it follows stays";

    UIColorControl* c = Control(kC);
    Choose(c->TokenField(), "");
    EXPECT_EQ(window_->marked, std::vector<std::string>{"Same As 'Token B'"});
    EXPECT_STREQ(c->TokenField()->GetCaption(), "Same As 'Token B'");

    // The followed token goes: nothing is marked.
    Manager()->RemoveToken(kB);
    // Not even "Custom:" is marked, and no item can name B any longer.
    Choose(c->TokenField(), "");
    EXPECT_TRUE(window_->marked.empty());
}

TEST_F(ColorMenusTest, TokenChoiceLinksOrKeepsTheLookAsOwnColour) {
    UIColorControl* a = Control(kA);
    EXPECT_FALSE(a->TransformField()->IsEnabled());
    // GetTokenLink gives the stored link and GetColor the colour it resolves to, so the two checks
    // cover what was written and what it looks like.
    Choose(a->TokenField(), "Same As 'Token C'");
    EXPECT_EQ(Manager()->GetTokenLink(kA), kC);
    EXPECT_EQ(Manager()->GetColor(kA), 0xff202080u);
    EXPECT_TRUE(a->TransformField()->IsEnabled());
    EXPECT_STREQ(a->TokenField()->GetCaption(), "Same As 'Token C'");

    Choose(a->TransformField(), "Lighten By 50%");
    // The resolved colour is remembered here because "Custom:" has to store exactly this one,
    // neither C's plain blue nor the red A had at the start.
    const uint32_t lightened = Manager()->GetColor(kA);
    EXPECT_NE(lightened, 0xff202080u);
    Choose(a->TokenField(), "Custom:");
    EXPECT_EQ(Manager()->GetTokenLink(kA), 0u) << "no link any more";
    EXPECT_EQ(Manager()->GetColor(kA), lightened) << "the token keeps the look it had";
    EXPECT_FALSE(a->TransformField()->IsEnabled());
    EXPECT_STREQ(a->TransformField()->GetCaption(), "+");
}

TEST_F(ColorMenusTest, TransformationChoicesStoreKindAndAmount) {
    struct Case {
        const char* item;
        uint32_t kind;
        uint8_t amount;
        const char* caption;
    };
    // Amounts again take 13 per 5 %: 30 % is 6 * 13 = 78, and -20 % is 255 - 52 = 203. "No Change"
    // is the one item whose caption differs from its label, as the field then shows "+".
    const Case cases[] = {
        {"Change Hue By -20%", UI_LINK_HUE, 203, "Change Hue By -20%"},
        {"Change Hue By 50%", UI_LINK_HUE, 130, "Change Hue By 50%"},
        {"Set Opacity To 100%", UI_LINK_OPACITY, 255, "Set Opacity To 100%"},
        {"Set Opacity To 20%", UI_LINK_OPACITY, 52, "Set Opacity To 20%"},
        {"Lighten By 5%", UI_LINK_LIGHTEN, 13, "Lighten By 5%"},
        {"Darken By 30%", UI_LINK_DARKEN, 78, "Darken By 30%"},
        {"Saturate By 10%", UI_LINK_SATURATE, 26, "Saturate By 10%"},
        {"Desaturate By 50%", UI_LINK_DESATURATE, 130, "Desaturate By 50%"},
        {"Auto Black Or White", UI_LINK_BLACK_OR_WHITE, 140, "Auto Black Or White"},
        {"No Change", UI_LINK_NONE, 0, "+"},
    };
    // Starts with a transformation in place, and all cases share one control, so each choice must
    // clear the bits before it. Merely combining 13 with 203 would store 207.
    Manager()->SetColor(kA, kB | UI_LINK_DARKEN << 8 | 13);
    UIColorControl* a = Control(kA);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Choose(a->TransformField(), c.item);
        EXPECT_EQ(Manager()->GetTokenLink(kA), kB | c.kind << 8 | c.amount)
            << "the followed token stays, the transformation is replaced";
        EXPECT_STREQ(a->TransformField()->GetCaption(), c.caption);
        // Opens the menu once more without choosing, which leaves the link as it is and refreshes
        // the marks. The item count after the loop comes from the last of these openings.
        Choose(a->TransformField(), "");
        EXPECT_EQ(window_->marked, std::vector<std::string>{c.item}) << "reopened, it is marked";
    }
    EXPECT_EQ(window_->shown.size(), 43u) << "No Change, black or white and 41 percentages";
}

TEST_F(ColorMenusTest, BlackOrWhiteIgnoresTheItemsValueAndOwnColourTakesNoTransformation) {
    Manager()->SetColor(kA, kB);
    UIColorControl* a = Control(kA);
    // The value 50 would encode to 130 if it were used. The stored amount must be 140 all the
    // same, the one the menu's own item gives.
    PMessage odd(FourCC("blac"));
    odd.AddInt32("value", 50);
    UIMenuItem item("Auto Black Or White", &odd);
    // Calls the handler directly with a handmade item, since the menu itself offers none with such
    // a value.
    ColorControlTransformChosen(a->TransformField(), &item);
    EXPECT_EQ(Manager()->GetTokenLink(kA), kB | UI_LINK_BLACK_OR_WHITE << 8 | 140);

    // A token with its own colour: a transformation would make its colour a link to the
    // first token.
    Manager()->SetColor(kC, 0xff405060);
    UIColorControl* c = Control(kC);
    PMessage lighten(FourCC("brig"));
    lighten.AddInt32("value", 20);
    UIMenuItem lightenItem("Lighten By 20%", &lighten);
    ColorControlTransformChosen(c->TransformField(), &lightenItem);
    EXPECT_EQ(Manager()->GetColor(kC), 0xff405060u);
    EXPECT_EQ(Manager()->GetTokenLink(kC), 0u);
}

TEST_F(ColorMenusTest, CircleOfLinksMadeThroughTheMenusDrawsTheFallbackColour) {
    UIColorControl* a = Control(kA, 24);
    UIColorControl* b = Control(kB, 24);
    UIColorControl* c = Control(kC, 24);
    // The circle is A to B, B to C and C to A. The menu leaves out only direct followers, so C's
    // menu lacks B but still offers A, which reaches C through B.
    Choose(a->TokenField(), "Same As 'Token B'");
    Choose(b->TokenField(), "Same As 'Token C'");
    Choose(c->TokenField(), "");
    EXPECT_FALSE(Lists(window_->shown, "Same As 'Token B'")) << "B follows C";
    ASSERT_TRUE(Lists(window_->shown, "Same As 'Token A'")) << "a longer circle is offered";
    Choose(c->TokenField(), "Same As 'Token A'");
    // The rest of the test means nothing unless the circle is closed, so it stops here if the link
    // was not stored.
    ASSERT_EQ(Manager()->GetTokenLink(kC), kA);

    Draw();
    SavePicture(*window_->Bitmap(), "color-menus-circle");
    // All three tokens are in the circle, so none has a colour to resolve to. Alpha is masked out
    // and only the painted colour is compared.
    for (UIColorControl* control : {a, b, c}) {
        const PPoint p = SwatchCentre(control);
        EXPECT_EQ(window_->PixelAt(static_cast<int32_t>(p.x), static_cast<int32_t>(p.y)) & 0xffffff,
                  UIColorManager::kUnresolvableColor & 0xffffff);
    }
    // The menus of a token in the circle still open and name its link.
    Choose(a->TokenField(), "");
    EXPECT_EQ(window_->marked, std::vector<std::string>{"Same As 'Token B'"});
    // Custom breaks the circle, keeping what the token showed; the others follow it again.
    Choose(a->TokenField(), "Custom:");
    EXPECT_EQ(Manager()->GetTokenLink(kA), 0u);
    EXPECT_EQ(Manager()->GetColor(kA), UIColorManager::kUnresolvableColor);
    // A now holds its own colour, while the links of B and C were never touched. B reaches the new
    // colour through C, which shows that the chain resolves again.
    Manager()->SetColor(kA, 0xff336699);
    EXPECT_EQ(Manager()->GetColor(kB), 0xff336699u);
}

}  // namespace
