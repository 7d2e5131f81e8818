#pragma once
// UIPopUp: a pop-up menu, a list of UIMenuItems (which may open sub-menus). It is shown at a
// point of a window by Go, which blocks the asking thread until the user has chosen or
// dismissed the menu. The menu is built (its entries fixed for showing) at the first
// showing; items added, removed or changed later show at the next showing.

#include <cstdint>
#include <functional>
#include <vector>

#include "base/containers/TArray.h"
#include "base/geometry/PRect.h"
#include "base/strings/PString.h"

class UIElement;
class UIMenuItem;
class UIWindowBase;

class UIPopUp {
public:
    UIPopUp();
    // The strings are added by the list rule: "-" is a separator, a leading '-' makes a
    // disabled item of the rest, anything else an item.
    static UIPopUp* UIPopUpFromStrings(TArray<PString> strings);
    static UIPopUp* UIPopUpFromCStrings(TArray<const char*> strings);
    ~UIPopUp();
    UIPopUp(const UIPopUp&) = delete;
    UIPopUp& operator=(const UIPopUp&) = delete;

    // Index below 0 (or past the end) appends. Null returns null and changes nothing.
    UIMenuItem* AddItem(UIMenuItem* item, int index = -1);
    void AddSeparator();
    // Appends an item opening the sub-menu, which the menu takes; returns the sub-menu.
    UIPopUp* AddSubmenu(const char* label, UIPopUp* submenu);
    // Pieces separated by '|', by the list rule.
    void AddItemsFromString(const char* list);
    void AddItemsFromCStrings(TArray<const char*> strings);
    void AddItemsFromStrings(TArray<PString> strings);

    void RemoveItemAt(int index);
    void RemoveItem(UIMenuItem* item);
    // Also makes the menu unbuilt again.
    void RemoveAllItems();

    void ClearMarks();
    void MarkAllWithLabel(const char* label);
    // Marks the first match of each menu level.
    void MarkFirstWithLabel(const char* label);

    UIMenuItem* ItemAt(int index) const;
    UIMenuItem* GetItem(int index) const { return ItemAt(index); }
    int IndexOf(const UIMenuItem* item) const;
    int CountItems() const { return static_cast<int>(items_.size()); }
    UIPopUp* GetParentMenu() const { return parent_; }
    // Depth first through sub-menus (whose own entries are not tested); null when none.
    UIMenuItem* FirstMarkedItem() const { return FindMarkedItemFrom(0); }
    UIMenuItem* FindMarkedItemFrom(int start) const;
    UIMenuItem* FindItemByLabel(const char* label) const;
    UIMenuItem* FindItemByWhat(uint32_t what) const;
    // The item with that id, this level first in order, each sub-menu searched right after
    // its own entry; null for 0 and for ids not in the menu.
    UIMenuItem* FindItemById(int32_t id) const;

    bool IsBuilt() const { return built_; }
    // Fixes the entries for showing, sub-menus first.
    void Build();

    // Shows the menu at the point (window coordinates) and waits for the choice. Null when
    // nothing was chosen, or when the chosen item had its own handler (which ran); else
    // the menu's handler (when set) runs with the item, and the item is returned.
    UIMenuItem* Go(PPoint where, UIWindowBase* window, UIElement* source);

    // Runs for a chosen item without a handler of its own.
    std::function<void(UIMenuItem*)> handler;

private:
    void AddByListRule(const char* text);
    void Link(UIMenuItem* item, int index);
    void ClearMarksOfLevel();
    void MarkWithLabel(const char* label, bool firstOnly);

    std::vector<UIMenuItem*> items_;
    UIPopUp* parent_ = nullptr;
    bool built_ = false;
};
