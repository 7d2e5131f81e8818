/*
 * Keeps one text value in step with a menu of choices and a free text entry. Each way of building
 * it completes a menu first, which marks the choice equal to the value or else the "other" entry,
 * and then SetupUI makes the entry and connects the handlers. Picking an item goes through Choose
 * and typing through Entered; both store the value and then report through Changed.
 */
#include "ui/controls/UIMenuWithTextEntry.h"

#include <cstring>
#include <utility>

#include "base/attributes/DataItem.h"
#include "ui/controls/UITextControl.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"
#include "ui/widgets/fields/UIMenuField.h"

namespace {

constexpr const char* kOtherData = "other";

bool HasText(const DataItem& data) {
    return data.Type() == DataItem::kString;
}

}  // namespace

// Leaves the menu field and the text entry null: whoever uses this constructor must set menuField_
// and then call SetupUI.
UIMenuWithTextEntry::UIMenuWithTextEntry(PString value, PString otherValue, PString otherLabel)
    : UIElement(PRect(0, 0, 1, 1), nullptr, 0, 1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0),
      value_(std::move(value)),
      otherLabel_(std::move(otherLabel)),
      otherValue_(std::move(otherValue)) {
    SetGroupType(UI_HORIZONTAL);
}

UIMenuWithTextEntry::UIMenuWithTextEntry(FillFunction fill, PString value, PString otherValue,
                                         PString otherLabel)
    : UIMenuWithTextEntry(std::move(value), std::move(otherValue), std::move(otherLabel)) {
    fill_ = std::move(fill);
    menuField_ = UIMenuField::UIMenuFieldWithMenu(nullptr, UI_MENU_FIELD_CHOOSER);
    // Each opening rebuilds the choices, so that a value that became one is marked.
    auto refill = [this](UIPopUp* menu) {
        // Emptied first, since the fill function and CompleteMenu only add items and a second
        // opening would double the list.
        menu->RemoveAllItems();
        if (fill_) fill_(menu);
        return CompleteMenu(menu);
    };
    // The result is dropped here: opening the menu renews its items and marks but does not show or
    // hide the text entry.
    menuField_->SetOpenHandler([refill](UIPopUp* menu) { refill(menu); });
    // The first fill runs at once, so that the caption and the entry's visibility suit the initial
    // value before the menu is ever opened.
    SetupUI(refill(menuField_->GetMenu()));
}

UIMenuWithTextEntry* UIMenuWithTextEntry::UIMenuWithTextEntryFromStrings(TArray<PString> choices,
                                                                         PString value,
                                                                         PString otherValue,
                                                                         PString otherLabel) {
    auto* element =
        new UIMenuWithTextEntry(std::move(value), std::move(otherValue), std::move(otherLabel));
    UIPopUp* menu = UIPopUp::UIPopUpFromStrings(std::move(choices));
    element->menuField_ = UIMenuField::UIMenuFieldWithMenu(menu, UI_MENU_FIELD_CHOOSER);
    element->SetupUI(element->CompleteMenu(menu));
    return element;
}

UIMenuWithTextEntry* UIMenuWithTextEntry::UIMenuWithTextEntryFromCStrings(
    TArray<const char*> choices, PString value, PString otherValue, PString otherLabel) {
    auto* element =
        new UIMenuWithTextEntry(std::move(value), std::move(otherValue), std::move(otherLabel));
    UIPopUp* menu = UIPopUp::UIPopUpFromCStrings(std::move(choices));
    element->menuField_ = UIMenuField::UIMenuFieldWithMenu(menu, UI_MENU_FIELD_CHOOSER);
    element->SetupUI(element->CompleteMenu(menu));
    return element;
}

UIMenuWithTextEntry::~UIMenuWithTextEntry() {
    // The handlers go first: deleting the children must not call back into this element.
    changeHandler = nullptr;
    fill_ = nullptr;
}

// Answers false before SetupUI has made the entry.
bool UIMenuWithTextEntry::EntryShown() const {
    return textEntry_ != nullptr && !textEntry_->IsHiddenWithin(this);
}

// Compares attached texts, not labels, byte for byte. An item without a text gets its label
// attached as a lasting change, which Choose later reads. The loop does not stop at a match, so
// duplicates of the value are all marked.
bool UIMenuWithTextEntry::MarkMatching(UIPopUp* menu) {
    if (menu == nullptr) return false;
    bool matched = false;
    for (int i = 0; i < menu->CountItems(); ++i) {
        UIMenuItem* item = menu->ItemAt(i);
        if (item == nullptr || item->IsSeparator()) continue;
        DataItem& data = item->GetData();
        if (!HasText(data)) item->SetData(DataItem(PString(item->Label())));
        if (std::strcmp(item->GetData().AsCString(), value_.String()) == 0) {
            item->SetMarked(true);
            matched = true;
        }
    }
    return matched;
}

// With choices "5" and "7", a value of "7" marks that item and returns false, so the entry starts
// hidden; a value of "9" marks the "other" entry and returns true. Matching runs before that entry
// is appended, so the entry itself is not compared with the value.
bool UIMenuWithTextEntry::CompleteMenu(UIPopUp* menu) {
    const bool matched = MarkMatching(menu);
    menu->AddSeparator();
    UIMenuItem* other = UIMenuItem::UIMenuItemWithData(
        otherLabel_.IsEmpty() ? "Other..." : otherLabel_.String(), DataItem(PString(kOtherData)));
    if (!matched) other->SetMarked(true);
    menu->AddItem(other);
    return !matched;
}

// Needs menuField_ set and its menu already marked, because the caption is updated here.
void UIMenuWithTextEntry::SetupUI(bool showEntry) {
    textEntry_ = UITextControl::UITextControlNoLabel(EmSize(10), 0xC3);
    menuField_->SetSelectionHandler([this](UIMenuField*, UIMenuItem* item) { Choose(item); });
    menuField_->UpdateCaption();
    textEntry_->SetTextString(value_);
    textEntry_->SetEnterHandler([this](UITextControl*) { Entered(); });
    AddChild(menuField_);
    AddChild(textEntry_);
    if (!showEntry) textEntry_->Hide();
}

// The "other" entry is told by its attached data, so its label can be any text. Picking it starts
// from otherValue_, replacing whatever was typed before.
void UIMenuWithTextEntry::Choose(UIMenuItem* item) {
    if (item == nullptr) return;
    const char* chosen = HasText(item->GetData()) ? item->GetData().AsCString() : item->Label();
    if (std::strcmp(chosen, kOtherData) == 0) {
        value_ = otherValue_;
        textEntry_->SetTextString(value_);
        if (!EntryShown()) textEntry_->Show();
    } else {
        value_ = chosen;
        if (EntryShown()) textEntry_->Hide();
    }
    menuField_->UpdateCaption();
    // Comes last because the handler may delete this element.
    Changed();
}

// Takes any text, even one equal to a choice, and leaves the entry shown. Marks are not touched
// here; with a fill function the next opening sets them anew.
void UIMenuWithTextEntry::Entered() {
    value_ = textEntry_->Text();
    Changed();
}

void UIMenuWithTextEntry::Changed() {
    if (!changeHandler) return;
    // A copy: the handler may replace itself or delete this element.
    auto handler = changeHandler;
    handler(this);
}
