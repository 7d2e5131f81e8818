/*
 * Builds a menu from items or from text pieces, searches and marks it, and shows it through a
 * window. The text adders all end in AddByListRule, which decides what each piece becomes, while
 * AddItem places an item and ties it to this menu. The menu deletes its items when they are
 * removed or when it goes itself, so they must come from new and belong to no one else. built_ is
 * shared state: Go builds on demand, and marking treats entries with sub-menus differently from
 * then on.
 */
#include "ui/widgets/UIPopUp.h"

#include <cstring>

#include "base/messaging/PMessage.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIMenuItem.h"

UIPopUp::UIPopUp() = default;

UIPopUp* UIPopUp::UIPopUpFromStrings(TArray<PString> strings) {
    auto* menu = new UIPopUp();
    menu->AddItemsFromStrings(std::move(strings));
    return menu;
}

UIPopUp* UIPopUp::UIPopUpFromCStrings(TArray<const char*> strings) {
    auto* menu = new UIPopUp();
    menu->AddItemsFromCStrings(std::move(strings));
    return menu;
}

UIPopUp::~UIPopUp() {
    for (UIMenuItem* item : items_) delete item;
}

void UIPopUp::Link(UIMenuItem* item, int index) {
    if (index < 0 || index >= CountItems())
        items_.push_back(item);
    else
        items_.insert(items_.begin() + index, item);
}

UIMenuItem* UIPopUp::AddItem(UIMenuItem* item, int index) {
    if (item == nullptr) return nullptr;
    Link(item, index);
    item->menu_ = this;
    if (item->submenu_ != nullptr) item->submenu_->parent_ = this;
    return item;
}

void UIPopUp::AddSeparator() {
    items_.push_back(new UIMenuItem("-"));
}

UIPopUp* UIPopUp::AddSubmenu(const char* label, UIPopUp* submenu) {
    AddItem(UIMenuItem::UIMenuItemWithSubmenu(label, submenu));
    return submenu;
}

void UIPopUp::AddByListRule(const char* text) {
    if (text == nullptr) return;
    // The exact match comes first, since a lone dash would also pass the next test and become a
    // disabled item. "-Recent" becomes a disabled item labelled Recent.
    if (std::strcmp(text, "-") == 0) {
        AddSeparator();
    } else if (text[0] == '-') {
        AddItem(new UIMenuItem(text + 1))->SetEnabled(false);
    } else {
        AddItem(new UIMenuItem(text));
    }
}

void UIPopUp::AddItemsFromString(const char* list) {
    if (list == nullptr) return;
    const char* start = list;
    for (;;) {
        const char* bar = std::strchr(start, '|');
        const size_t length = bar ? static_cast<size_t>(bar - start) : std::strlen(start);
        // The piece is copied because it may end at a bar and not at a null byte; the temporary
        // lives until AddByListRule returns. "a||b" makes three items, the middle one with an
        // empty label.
        AddByListRule(PString(start, static_cast<int>(length)).String());
        if (bar == nullptr) break;
        start = bar + 1;
    }
}

void UIPopUp::AddItemsFromCStrings(TArray<const char*> strings) {
    for (int i = 0; i < strings.Count(); ++i) AddByListRule(strings[i]);
}

void UIPopUp::AddItemsFromStrings(TArray<PString> strings) {
    for (int i = 0; i < strings.Count(); ++i) AddByListRule(strings[i].String());
}

void UIPopUp::RemoveItemAt(int index) {
    RemoveItem(ItemAt(index));
}

void UIPopUp::RemoveItem(UIMenuItem* item) {
    // An unlisted or null pointer gives -1 and is left alone, so RemoveItemAt needs no range check
    // of its own: ItemAt hands over null for a bad index.
    const int index = IndexOf(item);
    if (index < 0) return;
    items_.erase(items_.begin() + index);
    delete item;
}

void UIPopUp::RemoveAllItems() {
    while (!items_.empty()) RemoveItemAt(0);
    built_ = false;
}

// Once the menu is built, an entry with a sub-menu has that sub-menu's direct entries unmarked
// instead of itself; deeper levels are not reached.
void UIPopUp::ClearMarksOfLevel() {
    for (UIMenuItem* item : items_) {
        if (item->submenu_ != nullptr && built_) {
            for (UIMenuItem* sub : item->submenu_->items_) sub->SetMarked(false);
        } else {
            item->SetMarkedOwn(false);
        }
    }
}

void UIPopUp::ClearMarks() {
    ClearMarksOfLevel();
}

void UIPopUp::MarkWithLabel(const char* label, bool firstOnly) {
    if (label == nullptr) return;
    bool found = false;
    // Each entry is cleared before it is tested, so one pass both drops old marks and sets new
    // ones. found belongs to this call and each sub-menu runs its own, so a match here does not
    // stop one there.
    for (UIMenuItem* item : items_) {
        if (item->submenu_ != nullptr && built_) {
            for (UIMenuItem* sub : item->submenu_->items_) sub->SetMarked(false);
        } else {
            item->SetMarkedOwn(false);
        }
        if (item->submenu_ != nullptr) {
            item->submenu_->MarkWithLabel(label, firstOnly);
        } else if (!(firstOnly && found) && item->label_ == label) {
            item->SetMarked(true);
            found = true;
        }
    }
}

void UIPopUp::MarkAllWithLabel(const char* label) {
    MarkWithLabel(label, false);
}

void UIPopUp::MarkFirstWithLabel(const char* label) {
    MarkWithLabel(label, true);
}

UIMenuItem* UIPopUp::ItemAt(int index) const {
    if (index < 0 || index >= CountItems()) return nullptr;
    return items_[static_cast<size_t>(index)];
}

int UIPopUp::IndexOf(const UIMenuItem* item) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == item) return static_cast<int>(i);
    return -1;
}

// start counts on this level only; each sub-menu reached is searched from its beginning. A
// negative start means 0, and one past the end gives null.
UIMenuItem* UIPopUp::FindMarkedItemFrom(int start) const {
    for (int i = start < 0 ? 0 : start; i < CountItems(); ++i) {
        UIMenuItem* item = items_[static_cast<size_t>(i)];
        if (item->submenu_ != nullptr) {
            if (UIMenuItem* found = item->submenu_->FirstMarkedItem()) return found;
        } else if (item->IsMarked()) {
            return item;
        }
    }
    return nullptr;
}

// Looks at this level only, unlike FindItemById, which also goes into sub-menus.
UIMenuItem* UIPopUp::FindItemByLabel(const char* label) const {
    if (label == nullptr) return nullptr;
    for (UIMenuItem* item : items_)
        if (item->label_ == label) return item;
    return nullptr;
}

UIMenuItem* UIPopUp::FindItemByWhat(uint32_t what) const {
    for (UIMenuItem* item : items_)
        if (item->message_ != nullptr && item->message_->what == what) return item;
    return nullptr;
}

UIMenuItem* UIPopUp::FindItemById(int32_t id) const {
    if (id == 0) return nullptr;
    for (UIMenuItem* item : items_) {
        // Separators are never chosen, whatever their own id.
        if (item->id_ == id && !item->IsSeparator()) return item;
        if (item->submenu_ != nullptr)
            if (UIMenuItem* found = item->submenu_->FindItemById(id)) return found;
    }
    return nullptr;
}

void UIPopUp::Build() {
    for (UIMenuItem* item : items_)
        if (item->submenu_ != nullptr) item->submenu_->Build();
    built_ = true;
}

UIMenuItem* UIPopUp::Go(PPoint where, UIWindowBase* window, UIElement* source) {
    (void)source;
    if (!built_) Build();
    // No window counts as a dismissed menu, though Build has run by then.
    UIMenuItem* chosen = window ? window->PopUpMenu(where, this) : nullptr;
    if (chosen == nullptr) return nullptr;
    if (chosen->handler_) {
        chosen->handler_(chosen);
        return nullptr;
    }
    if (handler) handler(chosen);
    return chosen;
}
