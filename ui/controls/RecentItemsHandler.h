#pragma once
// RecentItemsHandler: the recently used texts of one purpose (entered names, searches),
// kept in the settings tree so that they survive restarts, and shown as a pop-up menu.
// The list lives in the parent context's settings under the handler's name + "_shared";
// handlers of the same name under the same parent share it, and every operation reads it
// again first, so each sees the others' additions.

#include <cstdint>
#include <vector>

#include "base/attributes/Context.h"
#include "base/chunks/FourCC.h"
#include "base/geometry/PPoint.h"
#include "base/strings/PString.h"

class UIElement;
class UIPopUp;
class UIWindowBase;

class RecentItemsHandler : public Context {
public:
    static constexpr int32_t kMaximum = 15;
    // The attached value of the menu's clearing item.
    static constexpr int32_t kClearCode = static_cast<int32_t>(FourCC("Clr!"));

    RecentItemsHandler(const char* name, Context* parent);
    ~RecentItemsHandler() override;

    // Shows the entries, newest first, with an item that clears them. The chosen entry
    // (valid until the handler's next operation), or null.
    const char* Go(PPoint where, UIWindowBase* window, UIElement* source);
    // Fills the menu with a disabled title and the entries, newest first.
    void SetupMenu(UIPopUp* menu);
    // Appends the text unless an entry equals it ignoring case; the oldest entries go
    // beyond the maximum.
    void AddItem(const char* text);
    // The entries, oldest first, as stored now.
    const std::vector<PString>& Entries();

    // The handler of that name among the parent's descendants, else a new one under it.
    static RecentItemsHandler* Find(const char* name, Context* parent);

private:
    void Reload();
    void StoreEntries();

    std::vector<PString> entries_;
};
