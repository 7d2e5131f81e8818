#pragma once
// UIMenuWithTextEntry: picks a text from a list of choices or takes any other text. A
// horizontal group of a menu field, whose menu offers the choices, a separator and an
// "other" entry, and a text entry shown only while the value is none of the choices. The
// element keeps the current value as text and reports every change to its handler.
//
// Each menu item carries its value as its attached data (a text; an item without one gets
// its own label); the "other" entry carries the text "other".

#include <functional>

#include "base/containers/TArray.h"
#include "base/strings/PString.h"
#include "ui/core/element/UIElement.h"

class UIMenuField;
class UIMenuItem;
class UIPopUp;
class UITextControl;

class UIMenuWithTextEntry : public UIElement {
public:
    using FillFunction = std::function<void(UIPopUp*)>;

    // The menu is filled afresh by the function each time it opens. An empty other label
    // means "Other...".
    UIMenuWithTextEntry(FillFunction fill, PString value, PString otherValue, PString otherLabel);
    // A fixed menu of the choices, by the menu's list rule.
    static UIMenuWithTextEntry* UIMenuWithTextEntryFromStrings(TArray<PString> choices,
                                                               PString value, PString otherValue,
                                                               PString otherLabel);
    static UIMenuWithTextEntry* UIMenuWithTextEntryFromCStrings(TArray<const char*> choices,
                                                                PString value, PString otherValue,
                                                                PString otherLabel);
    ~UIMenuWithTextEntry() override;

    const PString& Value() const { return value_; }
    UIMenuField* MenuField() const { return menuField_; }
    UITextControl* TextEntry() const { return textEntry_; }
    // The text entry is shown (the value is not one of the choices).
    bool EntryShown() const;

    // Runs after each change of the value.
    std::function<void(UIMenuWithTextEntry*)> changeHandler;

    // Marks the top-level items whose attached text is the value (marks already set stay);
    // true when one was marked.
    bool MarkMatching(UIPopUp* menu);
    // Builds the children; the entry is hidden unless showEntry.
    void SetupUI(bool showEntry);

private:
    UIMenuWithTextEntry(PString value, PString otherValue, PString otherLabel);
    // Marks, then appends the separator and the "other" entry (marked when nothing else
    // is); true when nothing matched.
    bool CompleteMenu(UIPopUp* menu);
    void Choose(UIMenuItem* item);
    void Entered();
    void Changed();

    PString value_;
    PString otherLabel_;
    PString otherValue_;
    FillFunction fill_;
    UIMenuField* menuField_ = nullptr;
    UITextControl* textEntry_ = nullptr;
};
