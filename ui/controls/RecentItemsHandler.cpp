/*
 * Keeps a short list of texts in shared settings and lets the user pick one from a pop-up menu.
 * Operations work on entries_, a copy that Reload refreshes and StoreEntries writes back. Go turns
 * the chosen menu row into an index into that copy, so entries_ must not change between filling
 * the menu and the lookup.
 */
#include "ui/controls/RecentItemsHandler.h"

#include <cstring>
#include <memory>

#include "base/messaging/PMessage.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"

namespace {
constexpr const char* kField = "recent";

// Searches depth first and tests each child before its descendants, but not the starting context
// itself. Names are compared with case.
RecentItemsHandler* FindBelow(Context* context, const char* name) {
    for (int32_t i = 0; i < context->CountChildren(); ++i) {
        Context* child = context->ChildAt(i);
        auto* handler = dynamic_cast<RecentItemsHandler*>(child);
        if (handler && std::strcmp(handler->Name(), name) == 0) return handler;
        if (RecentItemsHandler* deeper = FindBelow(child, name)) return deeper;
    }
    return nullptr;
}
}  // namespace

RecentItemsHandler::RecentItemsHandler(const char* name, Context* parent)
    : Context(parent, name, false, kDefaultPriority) {}

RecentItemsHandler::~RecentItemsHandler() = default;

RecentItemsHandler* RecentItemsHandler::Find(const char* name, Context* parent) {
    if (!name || !parent) return nullptr;
    if (RecentItemsHandler* found = FindBelow(parent, name)) return found;
    return new RecentItemsHandler(name, parent);
}

void RecentItemsHandler::Reload() {
    // Cleared before loading, so a failed load leaves the list empty rather than stale.
    entries_.clear();
    PMessage shared;
    if (LoadSharedSettings(&shared) != 0) return;
    const char* text = nullptr;
    for (int32_t i = 0; shared.FindString(kField, &text, i) == 0; ++i) entries_.emplace_back(text);
}

void RecentItemsHandler::StoreEntries() {
    PMessage shared;
    LoadSharedSettings(&shared);
    // The message is loaded first to preserve its other fields. The old entries must go before the
    // loop, as AddString appends to a field.
    shared.RemoveName(kField);
    for (const PString& entry : entries_) shared.AddString(kField, entry.String());
    StoreSharedSettings(&shared);
}

const std::vector<PString>& RecentItemsHandler::Entries() {
    Reload();
    return entries_;
}

void RecentItemsHandler::AddItem(const char* text) {
    if (!text) return;
    Reload();
    const PString added(text);
    // A repeated text keeps its old place and nothing is stored.
    for (const PString& entry : entries_)
        if (entry.EqualsNoCase(added)) return;
    // Index 0 is the oldest, so a sixteenth entry pushes out the front one.
    entries_.push_back(added);
    while (static_cast<int32_t>(entries_.size()) > kMaximum) entries_.erase(entries_.begin());
    StoreEntries();
}

void RecentItemsHandler::SetupMenu(UIPopUp* menu) {
    if (!menu) return;
    menu->RemoveAllItems();
    menu->AddItem(new UIMenuItem("Recent entries:"))->SetEnabled(false);
    Reload();
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        menu->AddItem(new UIMenuItem(it->String()));
}

const char* RecentItemsHandler::Go(PPoint where, UIWindowBase* window, UIElement* source) {
    auto menu = std::make_unique<UIPopUp>();
    SetupMenu(menu.get());
    menu->AddSeparator();
    menu->AddItem(UIMenuItem::UIMenuItemWithData("Clear recent entries", DataItem(kClearCode)));
    UIMenuItem* chosen = menu->Go(where, window, source);
    if (!chosen) return nullptr;
    if (chosen->GetData().AsInt32() == kClearCode) {
        PMessage shared;
        LoadSharedSettings(&shared);
        shared.RemoveName(kField);
        StoreSharedSettings(&shared);
        return nullptr;
    }
    // Menu row 1 (the first under the title) is the newest entry.
    const int32_t index = static_cast<int32_t>(entries_.size()) - menu->IndexOf(chosen);
    if (index < 0 || index >= static_cast<int32_t>(entries_.size())) return nullptr;
    // Points into entries_ and not into the menu item, because the menu is destroyed on return.
    return entries_[static_cast<size_t>(index)].String();
}
