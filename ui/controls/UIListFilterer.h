#pragma once
// UIListFilterer: the search field of a list, a search icon, a text field and a reset
// button in one row. As the user types, the list shows only the rows whose text holds
// the field's text (and the rows above them); the button clears the field and the filter.
// It lives with the controls because its field is one; it must not outlive its list.

#include "ui/core/element/UIElement.h"

class UIButton;
class UIList;
class UITextControl;

class UIListFilterer : public UIElement {
public:
    explicit UIListFilterer(UIList* list);

    UITextControl* Field() const { return field_; }
    UIButton* ResetButton() const { return reset_; }

private:
    // Hands the field's text to the list under the window lock; nothing when the list is in
    // no window or the lock is refused.
    void Filter();
    void Reset();

    UIList* list_;
    UITextControl* field_ = nullptr;
    UIButton* reset_ = nullptr;
};
