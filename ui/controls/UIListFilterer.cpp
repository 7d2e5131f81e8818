/*
 * Builds a search row of icon, field and reset button, and hands the field's text to a list as its
 * filter. Typing and resetting share one path: both end in the field's change handler, which sets
 * the filter under the lock of the list's window.
 */
#include "ui/controls/UIListFilterer.h"

#include <cmath>

#include "ui/controls/UITextControl.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/lists/UIList.h"

UIListFilterer::UIListFilterer(UIList* list)
    : UIElement(PRect(0, 0, 1, 1), nullptr, UI_WILL_DRAW | UI_REQUIRES_MOUSE_DOWN_EVENTS, 1, 64000,
                1, 64000, 0, 0),
      list_(list) {
    SetGroupType(UI_HORIZONTAL);
    AddChild(new UIString("['sear']", nullptr, 0xff0000, true));

    field_ = UITextControl::UITextControlWithWidth(160, nullptr, -1, 0xe3);
    field_->SetText("");
    field_->SetLimits(80, 2000, 10, 200, 0, 0);
    field_->FixHeightToPreferred();
    field_->SetHelpText("Search by text");
    field_->SetChangeHandler([this](UITextControl*) { Filter(); });
    AddChild(field_);

    reset_ = new UIButton("X", nullptr, nullptr);
    reset_->MakeIconButton(IconCode("clea"), IconCode("clea"), true, "Reset search", -1, 1, 0, 0);
    const float line = PFontEngine::HasInstance() ? PFontEngine::Instance()->LineHeight() : 16;
    reset_->MakeFlat(0xa30000, static_cast<int32_t>(0.5f * line), false);
    reset_->SetClickHandler([this](UIButton*) { Reset(); });
    AddChild(reset_);
}

// While the user types, Text() gives the text of the running edit, so the filter follows before
// Enter is pressed.
void UIListFilterer::Filter() {
    if (list_ == nullptr) return;
    UIWindowBase* window = list_->Window();
    if (window == nullptr || !window->LockWindow()) return;
    list_->SetFilterText(field_->Text());
    window->UnlockWindow();
}

// SetText runs no handler, so the change handler is run by hand; otherwise the list would keep its
// old filter.
void UIListFilterer::Reset() {
    field_->SetText("");
    field_->RunChangeHandler();
}
