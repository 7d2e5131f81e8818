// The colour control's two menus: the token menu (its own colour, or the same colour as
// another token) and the transformation menu, both rebuilt from the colour manager at every
// opening, and what a choice in either writes into the token's link.
#include <cstring>

#include "base/chunks/FourCC.h"
#include "base/messaging/PMessage.h"
#include "ui/controls/colors/ColorLinkCodes.h"
#include "ui/controls/colors/UIColorControl.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"
#include "ui/widgets/fields/UIMenuField.h"

namespace {

// Tags the token items' messages only; TokenChosen reads the "token" and "name" entries and does
// not test this code.
constexpr uint32_t kTokenWhat = FourCC("colr");
// TokenChosen recognises the choice of an own colour by this name, since the number 0 stored
// beside it is not tested there. The item and the comparison must therefore use the same constant.
constexpr const char* kCustomName = "Custom";

// One group of the transformation menu: items "<label> <value>%" of one kind.
struct TransformGroup {
    // Written into each item's message and looked up again when the item is chosen, so it must
    // differ between the groups and from the codes of "No Change" and "Auto Black Or White".
    uint32_t what;
    uint32_t kind;
    const char* format;
    // A value has to come back unchanged from EncodeLinkPercentage and DecodeLinkPercentage, or
    // its item would stay unmarked after being chosen.
    std::initializer_list<int32_t> values;
};

// Both directions use this table: BuildTransformMenu makes the items from it in this order, and
// ColorControlTransformChosen turns a choice back into a link. "Lighten By 20%" travels as the
// code "brig" with the value 20 and becomes UI_LINK_LIGHTEN with 20 encoded.
const TransformGroup kTransformGroups[] = {
    {FourCC("brig"), UI_LINK_LIGHTEN, "Lighten By %d%%", {5, 10, 20, 30, 40, 50}},
    {FourCC("dark"), UI_LINK_DARKEN, "Darken By %d%%", {5, 10, 20, 30, 40, 50}},
    {FourCC("satu"), UI_LINK_SATURATE, "Saturate By %d%%", {10, 20, 30, 40, 50}},
    {FourCC("desa"), UI_LINK_DESATURATE, "Desaturate By %d%%", {10, 20, 30, 40, 50}},
    {FourCC("alfa"), UI_LINK_OPACITY, "Set Opacity To %d%%", {20, 30, 40, 50, 60, 70, 80, 90, 100}},
    {FourCC("hue "),
     UI_LINK_HUE,
     "Change Hue By %d%%",
     {-50, -40, -30, -20, -10, 10, 20, 30, 40, 50}},
};

UIMenuItem* TokenItem(const char* label, uint32_t token, const char* name) {
    PMessage message(kTokenWhat);
    message.AddInt32("token", static_cast<int32_t>(token));
    message.AddString("name", name);
    return new UIMenuItem(label, &message);
}

UIColorControl* ControlOf(const UIMenuField* field) {
    return field != nullptr ? reinterpret_cast<UIColorControl*>(field->UserData()) : nullptr;
}

// Holds the window lock, when there is a window, for a change of what rendering reads.
class LockedIfShown {
public:
    explicit LockedIfShown(UIElement* element)
        : window_(element->Window()), locked_(window_ != nullptr && window_->LockWindow()) {}
    ~LockedIfShown() {
        // A lock that was not obtained must not be released.
        if (locked_) window_->UnlockWindow();
    }
    // A copy would release the same lock a second time.
    LockedIfShown(const LockedIfShown&) = delete;
    LockedIfShown& operator=(const LockedIfShown&) = delete;

private:
    // Kept from construction, so that the window unlocked is the one that was locked. Declared
    // before locked_, whose initialiser reads it.
    UIWindowBase* window_;
    bool locked_;
};

}  // namespace

void UIColorControl::BuildTokenMenu(UIPopUp* menu, uint32_t token) {
    if (menu == nullptr) return;
    menu->RemoveAllItems();
    menu->AddItem(TokenItem("Custom:", 0, kCustomName));
    const uint32_t link = manager_ != nullptr ? manager_->GetTokenLink(token) : 0;
    const int count = manager_ != nullptr ? manager_->CountTokens() : 0;
    char name[64] = {};
    for (int i = 0; i < count; ++i) {
        uint32_t code = 0;
        manager_->GetTokenAt(i, name, &code);
        // Neither the token itself nor a token that follows it, transformed or not: no
        // two-token circle.
        const uint32_t follows = manager_->GetTokenLink(code);
        // If B follows A, B is missing from A's menu, because choosing it would make each the
        // source of the other.
        if (code == token || (follows != 0 && LinkTarget(follows) == token)) continue;
        const char* shown = name[0] != 0 ? name : "(Unnamed)";
        menu->AddItem(TokenItem(PString::Format("Same As '%s'", shown).String(), code, shown));
    }

    // The marks and the caption belong to the field; without one the menu is still filled.
    if (tokenField_ == nullptr) return;
    tokenField_->GetMenu()->ClearMarks();
    if (link == 0) {
        menu->ItemAt(0)->SetMarked(true);
    } else {
        // Starts after "Custom:", whose stored token 0 is no target. When the followed token is
        // not in the menu, the loop ends at the null item and nothing is marked.
        for (int i = 1; UIMenuItem* item = menu->ItemAt(i); ++i) {
            if (static_cast<uint32_t>(item->GetMessage()->GetInt32("token")) == LinkTarget(link)) {
                item->SetMarked(true);
                break;
            }
        }
    }
    tokenField_->UpdateCaption();
}

void UIColorControl::TokenChosen(UIMenuField*, UIMenuItem* item) {
    // Outside token mode value_ is a colour, which SetColor would take for a token code.
    if (!tokenMode_ || manager_ == nullptr || item == nullptr || item->GetMessage() == nullptr)
        return;
    const PMessage* message = item->GetMessage();
    const char* name = message->GetString("name");
    const LockedIfShown hold(this);
    if (name != nullptr && std::strcmp(name, kCustomName) != 0) {
        // The code of the followed token is stored in place of a colour, and that makes the link.
        manager_->SetColor(value_, static_cast<uint32_t>(message->GetInt32("token")));
        // A new link starts without a transformation.
        ShowTransformation(true, "+");
    } else {
        // The token keeps its present look as a colour of its own.
        manager_->SetColor(value_, manager_->GetColor(value_));
        ShowTransformation(false, "+");
    }
    Invalidate(false);
    if (Window() != nullptr) Window()->RedrawAll();
}

void UIColorControl::BuildTransformMenu(UIPopUp* menu, uint32_t token) {
    if (menu == nullptr) return;
    menu->RemoveAllItems();
    if (transformField_ != nullptr && transformField_->GetMenu() != menu)
        transformField_->GetMenu()->RemoveAllItems();
    const uint32_t link = manager_ != nullptr ? manager_->GetTokenLink(token) : 0;
    const uint32_t k = LinkKind(link);
    const int32_t d = DecodeLinkPercentage(LinkAmount(link));

    UIMenuItem* none = UIMenuItem::UIMenuItemWithWhat("No Change", FourCC("none"));
    // Marked for an own colour as well as for a link that follows its target unchanged.
    none->SetMarked(link == 0 || (k == UI_LINK_NONE && d == 0));
    menu->AddItem(none);
    menu->AddSeparator();
    UIMenuItem* blackOrWhite =
        UIMenuItem::UIMenuItemWithWhat("Auto Black Or White", FourCC("blac"));
    // The amount is not compared: for this kind it holds a threshold, not a percentage.
    blackOrWhite->SetMarked(link != 0 && k == UI_LINK_BLACK_OR_WHITE);
    menu->AddItem(blackOrWhite);
    for (const TransformGroup& group : kTransformGroups) {
        menu->AddSeparator();
        for (int32_t value : group.values) {
            PMessage message(group.what);
            message.AddInt32("value", value);
            auto* item = new UIMenuItem(PString::Format(group.format, value).String(), &message);
            // The link is tested too, because kind and amount are also decoded from 0, when there
            // is no link to describe. A link that darkens by 20 marks just the item where both
            // kind and value agree.
            item->SetMarked(link != 0 && k == group.kind && d == value);
            menu->AddItem(item);
        }
    }
}

void ColorControlTransformChosen(UIMenuField* field, UIMenuItem* item) {
    UIColorControl* control = ControlOf(field);
    if (control == nullptr || item == nullptr || item->GetMessage() == nullptr) return;
    UIColorManager* manager = control->manager_;
    if (!control->tokenMode_ || manager == nullptr) return;
    const uint32_t token = control->value_;
    const uint32_t link = manager->GetTokenLink(token);
    // A token that holds its own colour has nothing to transform; a link without a target
    // would point at the first token.
    if (link == 0) return;

    const PMessage* message = item->GetMessage();
    // These values stand when "No Change" is chosen, as its code matches no branch below: the
    // transformation goes, the followed token stays.
    uint32_t kind = UI_LINK_NONE;
    uint8_t amount = 0;
    if (message->what == FourCC("blac")) {
        kind = UI_LINK_BLACK_OR_WHITE;
        amount = kBlackOrWhiteThreshold;
    } else {
        for (const TransformGroup& group : kTransformGroups) {
            if (message->what != group.what) continue;
            kind = group.kind;
            amount = EncodeLinkPercentage(message->GetInt32("value"));
        }
    }
    const LockedIfShown hold(control);
    if (kind == UI_LINK_NONE) field->SetCaption("+");
    // Keeps the target and replaces both kind and amount, so transformations do not add up:
    // "Darken By 10%" chosen after "Lighten By 20%" leaves only the darkening. The amount fills
    // the low byte and the kind starts at bit 8.
    manager->SetColor(token, LinkTarget(link) | kind << 8 | amount);
    control->Invalidate(false);
    if (control->Window() != nullptr) control->Window()->RedrawAll();
}
