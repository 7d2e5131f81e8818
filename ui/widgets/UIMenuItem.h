#pragma once
// UIMenuItem: one entry of a pop-up menu (UIPopUp). An entry has a process-wide id that is
// never 0 and never reused, a label and the text the menu shows (label plus shortcut), a
// state (disabled, marked), and what it does when chosen: a message, a handler, an
// attached value or a sub-menu it opens.

#include <cstdint>
#include <functional>
#include <memory>

#include "base/attributes/DataItem.h"
#include "base/geometry/PRect.h"
#include "base/strings/PString.h"

class PMessage;
class UIPopUp;

enum UIMenuItemState : uint32_t {
    UI_MENU_ITEM_DISABLED = 0x3,
    UI_MENU_ITEM_MARKED = 0x8,
};

class UIMenuItem {
public:
    // The message is copied when given. Shortcut 0 means none; the modifier bits are
    // 0x1 Shift, 0x2 Ctrl, 0x4 Alt, 0x8 Option.
    UIMenuItem(const char* label, const PMessage* message = nullptr, char shortcut = 0,
               uint32_t modifiers = 0);
    static UIMenuItem* UIMenuItemWithWhat(const char* label, uint32_t what, char shortcut = 0,
                                          uint32_t modifiers = 0);
    // Takes the sub-menu.
    static UIMenuItem* UIMenuItemWithSubmenu(const char* label, UIPopUp* submenu);
    static UIMenuItem* UIMenuItemWithHandler(const char* label,
                                             std::function<void(UIMenuItem*)> handler);
    static UIMenuItem* UIMenuItemWithData(const char* label, const DataItem& data);
    ~UIMenuItem();
    UIMenuItem(const UIMenuItem&) = delete;
    UIMenuItem& operator=(const UIMenuItem&) = delete;

    int32_t Id() const { return id_; }
    const char* Label() const { return label_.String(); }
    // Label and shown text both become the text (no shortcut, ampersands kept as given).
    void SetLabel(const char* label);
    // What the menu shows: "&&" stands for one ampersand, a single '&' marks a mnemonic
    // and is not drawn, a tab separates the shortcut text.
    const char* DisplayText() const { return display_.String(); }
    bool IsSeparator() const { return label_ == "-"; }

    void SetEnabled(bool enabled);
    bool IsEnabled() const { return (state_ & UI_MENU_ITEM_DISABLED) == 0; }
    // On an entry that opens a sub-menu of a shown menu, marks every entry of the sub-menu
    // instead.
    void SetMarked(bool marked);
    bool IsMarked() const { return (state_ & UI_MENU_ITEM_MARKED) != 0; }
    uint32_t State() const { return state_; }

    void SetMessage(const PMessage* message);
    PMessage* GetMessage() const { return message_.get(); }
    DataItem& GetData() { return data_; }
    void SetData(const DataItem& data) { data_ = data; }
    UIPopUp* Submenu() const { return submenu_; }
    const std::function<void(UIMenuItem*)>& Handler() const { return handler_; }

    // The menu that holds the entry (null until added; separators stay unlinked).
    UIPopUp* Menu() const { return menu_; }
    // The entry's row relative to the first row of its menu; zeros when it is in no menu.
    PRect GetScreenFrame() const;

private:
    friend class UIPopUp;
    void SetMarkedOwn(bool marked);

    int32_t id_;
    PString label_;
    PString display_;
    UIPopUp* menu_ = nullptr;
    uint32_t state_ = 0;
    std::unique_ptr<PMessage> message_;
    UIPopUp* submenu_ = nullptr;
    std::function<void(UIMenuItem*)> handler_;
    DataItem data_;
};
