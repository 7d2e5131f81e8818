#pragma once
// UIMenuField: the toolkit's drop-down chooser. A button drawn as a menu field (an optional
// caption at its left, its label in the box) that opens its pop-up menu when clicked. Its
// field flags decide what a choice does to the menu's marks (one mark, toggled marks, one
// mark per sub-menu) and what the label shows (the chosen item, every marked item, or the
// leading items). The field owns its menu; the marks live in the menu's items, and the
// label follows them when a choice is made through the field or when the owner calls
// UpdateCaption after changing marks itself.

#include <cstdint>
#include <functional>

#include "base/strings/PString.h"
#include "ui/widgets/UIButton.h"

class UIMenuItem;
class UIPopUp;

enum UIMenuFieldFlags : uint32_t {
    // A choice unmarks every top-level item and marks the chosen one.
    UI_MENU_FIELD_SINGLE = 0x1,
    // With UI_MENU_FIELD_SINGLE: the label is the chosen item's, and the menu opens with
    // the marked item over the field.
    UI_MENU_FIELD_SHOW_CHOICE = 0x2,
    UI_MENU_FIELD_CHOOSER = 0x3,
    // Any click on the field opens the menu, not only one in its box.
    UI_MENU_FIELD_OPEN_ANYWHERE = 0x4,
    // With UI_MENU_FIELD_CHOOSER: the label is the item's label up to its first '('.
    UI_MENU_FIELD_CUT_AT_PARENTHESIS = 0x10,
    // A choice toggles the chosen item's mark.
    UI_MENU_FIELD_TOGGLE = 0x800,
    // The label lists every marked item; the preferred width is 100.
    UI_MENU_FIELD_LIST_MARKED = 0x1000,
    // The label lists the items before the first one whose label starts with '-'.
    UI_MENU_FIELD_LIST_LEADING = 0x2000,
    // With UI_MENU_FIELD_LIST_LEADING: "(count) " first, "<none>" for no items.
    UI_MENU_FIELD_COUNT_LEADING = 0x4000,
    // One mark per menu level: a choice unmarks the rest of the chosen item's own menu.
    UI_MENU_FIELD_MARK_PER_LEVEL = 0x8000,
    // The box has no fixed width.
    UI_MENU_FIELD_FREE_BOX_WIDTH = 0x20000,
    // The field does not take its measured width as its minimum.
    UI_MENU_FIELD_NO_MINIMUM_WIDTH = 0x40000,
};

class UIMenuField : public UIButton {
public:
    using SelectionHandler = std::function<void(UIMenuField*, UIMenuItem*)>;
    using OpenHandler = std::function<void(UIPopUp*)>;

    // The field takes the menu; a null menu gives it an empty one. With a menu and
    // UI_MENU_FIELD_SINGLE or UI_MENU_FIELD_SHOW_CHOICE the first marked item gives the label.
    UIMenuField(const char* secondText, const char* label, float minCaptionWidth, UIPopUp* menu,
                uint32_t flags, SelectionHandler handler);
    static UIMenuField* UIMenuFieldWithMenu(UIPopUp* menu, uint32_t flags);
    static UIMenuField* UIMenuFieldWithHandler(uint32_t flags, SelectionHandler handler);
    ~UIMenuField() override;
    UIMenuField(const UIMenuField&) = delete;
    UIMenuField& operator=(const UIMenuField&) = delete;

    UIPopUp* GetMenu() const { return menu_; }
    // Takes the menu and deletes the old one; null gives an empty menu.
    void SetMenu(UIPopUp* menu);
    uint32_t FieldFlags() const { return fieldFlags_; }
    // Runs after a choice made through the field, after its marks and label changed.
    void SetSelectionHandler(SelectionHandler handler);
    // Runs with the menu at every click, before the menu opens: the owner fills or
    // refreshes the menu there.
    void SetOpenHandler(OpenHandler handler);

    void SetCaption(const char* caption);
    const char* GetCaption() const { return GetLabel(); }
    UIMenuField* SetSecondText(const char* text);
    using UIButton::GetSecondText;

    // Rebuilds the label from the menu's marks by the field flags; "Select" when the label
    // should show marked items and none is marked.
    void UpdateCaption();

    // Opens the menu (blocking until the user chose or dismissed it) and applies the choice.
    void MouseDown(PPoint point, int buttons, int clicks, int modifiers) override;

private:
    UIMenuField(const char* label, UIPopUp* menu, uint32_t flags, SelectionHandler handler);
    // The label a chosen or marked item gives, cut at '(' when the flags ask for it.
    PString ItemCaption(const UIMenuItem* item, bool fixSigns) const;
    void ApplyChoice(UIMenuItem* chosen);

    UIPopUp* menu_ = nullptr;
    uint32_t fieldFlags_ = 0;
    SelectionHandler selectionHandler_;
    OpenHandler openHandler_;
};

// Menu labels may carry ®, ² and © as single Latin-1 bytes: those bytes get the 0xC2 lead
// byte that makes them UTF-8, while every byte that belongs to a valid UTF-8 sequence
// (such as the 0xA9 of "é", C3 A9) is kept as it is.
PString FixLatin1Signs(const char* text);
