// The menu field's construction, its menu and handlers, and what a click does: open the
// menu over the field, then mark, relabel and report the choice.
#include "ui/widgets/fields/UIMenuField.h"

#include <utility>

#include "base/messaging/PMessage.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"

namespace {

// Layout rule: the preferred width from the rule's value.
constexpr uint16_t kPreferredWidthRule = 0x0100;
constexpr float kListPreferredWidth = 100;
// SetLimits leaves the weight alone below this.
constexpr float kKeepWeight = -10;

}  // namespace

UIMenuField::UIMenuField(const char* label, UIPopUp* menu, uint32_t flags, SelectionHandler handler)
    : UIButton(label, nullptr, nullptr) {
    ClearLayoutRules();
    SetButtonFlags((flags & UI_MENU_FIELD_FREE_BOX_WIDTH) != 0
                       ? kButtonCaption | kButtonValueSelectorFace
                       : kButtonCaption);
    SetStyle(kStyleMenuField);
    SetFlags(Flags() | UI_ALLOW_H_RESIZE | UI_ALLOW_V_RESIZE);
    if ((flags & UI_MENU_FIELD_NO_MINIMUM_WIDTH) != 0) SetFlags(Flags() & ~UI_ADJUST_MINIMUM_WIDTH);
    fieldFlags_ = flags;
    menu_ = menu != nullptr ? menu : new UIPopUp();
    if (menu != nullptr && (flags & UI_MENU_FIELD_CHOOSER) != 0) {
        if (UIMenuItem* marked = menu_->FirstMarkedItem())
            SetLabelString(ItemCaption(marked, false), true);
    }
    selectionHandler_ = std::move(handler);
}

UIMenuField::UIMenuField(const char* secondText, const char* label, float minCaptionWidth,
                         UIPopUp* menu, uint32_t flags, SelectionHandler handler)
    : UIMenuField(label, menu, flags, std::move(handler)) {
    UIButton::SetSecondText(secondText);
    SetMinCaptionWidth(minCaptionWidth);
    if ((flags & UI_MENU_FIELD_LIST_MARKED) != 0)
        AddLayoutRule(kPreferredWidthRule, kListPreferredWidth);
    SetLimits(-1, UI_UNBOUNDED, -1, -1, kKeepWeight, Ortho());
}

UIMenuField* UIMenuField::UIMenuFieldWithMenu(UIPopUp* menu, uint32_t flags) {
    return new UIMenuField("", menu, flags, nullptr);
}

UIMenuField* UIMenuField::UIMenuFieldWithHandler(uint32_t flags, SelectionHandler handler) {
    return new UIMenuField("", nullptr, flags, std::move(handler));
}

UIMenuField::~UIMenuField() {
    delete menu_;
}

void UIMenuField::SetMenu(UIPopUp* menu) {
    if (menu == menu_) return;
    delete menu_;
    menu_ = menu != nullptr ? menu : new UIPopUp();
}

void UIMenuField::SetSelectionHandler(SelectionHandler handler) {
    selectionHandler_ = std::move(handler);
}

void UIMenuField::SetOpenHandler(OpenHandler handler) {
    openHandler_ = std::move(handler);
}

void UIMenuField::SetCaption(const char* caption) {
    SetLabel(caption, true);
}

UIMenuField* UIMenuField::SetSecondText(const char* text) {
    UIButton::SetSecondText(text);
    return this;
}

void UIMenuField::MouseDown(PPoint point, int, int, int) {
    UIWindowBase* window = Window();
    if (window == nullptr) return;
    const UIWindowWatcher windowAlive(window);
    const UIElementWatcher self(this);
    window->SetInModalLoop(true);
    if (openHandler_) openHandler_(menu_);
    if (!self.Alive() || !windowAlive.Alive() || Window() != window) return;

    float x = 0, y = 0, w = 0, h = 0;
    GetTextArea(&x, &y, &w, &h);
    const PRect f = Frame();
    const PRect box(f.left + x, f.top + y, f.left + x + w, f.top + y + h);
    // Without the flag only a click in the box opens the menu; the modal-loop state stays
    // until the next mouse move clears it.
    if ((fieldFlags_ & UI_MENU_FIELD_OPEN_ANYWHERE) == 0 && !box.Contains(point)) return;

    // A chooser opens with its marked entry over the field.
    float offset = 0;
    if ((fieldFlags_ & UI_MENU_FIELD_CHOOSER) == UI_MENU_FIELD_CHOOSER &&
        menu_->GetParentMenu() == nullptr) {
        if (const UIMenuItem* marked = menu_->FirstMarkedItem())
            offset = marked->GetScreenFrame().top;
    }
    PPoint where(box.left, box.top - offset);
    if (where.y < 1) where.y = 1;
    UIMenuItem* chosen = menu_->Go(where, window, this);
    if (!windowAlive.Alive()) return;
    window->SetInModalLoop(false);
    // Nothing chosen, or the item's own handler ran (and may have removed the field).
    if (chosen == nullptr || !self.Alive()) return;
    ApplyChoice(chosen);
}

void UIMenuField::ApplyChoice(UIMenuItem* chosen) {
    UIWindowBase* window = Window();
    if (window == nullptr) return;
    // Refused on a thread that is not the window's registered owner: applied unlocked.
    const bool locked = window->LockWindow();
    if (!window->ContainsElement(this)) {
        if (locked) window->UnlockWindow();
        return;
    }
    if ((fieldFlags_ & UI_MENU_FIELD_TOGGLE) != 0) chosen->SetMarked(!chosen->IsMarked());
    if ((fieldFlags_ & UI_MENU_FIELD_SINGLE) != 0) {
        for (int i = 0; UIMenuItem* item = menu_->ItemAt(i); ++i) item->SetMarked(false);
        chosen->SetMarked(true);
    }
    UIPopUp* level = chosen->Menu();
    if ((fieldFlags_ & UI_MENU_FIELD_MARK_PER_LEVEL) != 0 && level != nullptr &&
        level->GetParentMenu() != nullptr) {
        for (int i = 0; UIMenuItem* item = level->ItemAt(i); ++i)
            if (item->Submenu() == nullptr) item->SetMarked(false);
        chosen->SetMarked(true);
    }
    if ((fieldFlags_ & UI_MENU_FIELD_CHOOSER) == UI_MENU_FIELD_CHOOSER)
        SetLabelString(ItemCaption(chosen, false), true);
    if ((fieldFlags_ & UI_MENU_FIELD_LIST_MARKED) != 0) UpdateCaption();
    if (locked) window->UnlockWindow();

    if (selectionHandler_) {
        // A copy: the handler may replace itself or delete the field.
        SelectionHandler handler = selectionHandler_;
        handler(this, chosen);
    } else if (PMessage* message = chosen->GetMessage()) {
        PMessage copy(*message);
        window->PostMessage(&copy, FindContext());
    }
}
