/*
 * Builds menu entries and keeps two texts for each: the label as the caller gave it, and the shown
 * text, where a tab sets off the shortcut and ampersands are doubled so that MenuRowText turns
 * them back into single ones. The factory functions share one constructor, which sets id and
 * texts, and then add a message, sub-menu, handler or value. Enabling and marking change separate
 * bits of one state word.
 */
#include "ui/widgets/UIMenuItem.h"

#include <atomic>
#include <string>

#include "base/messaging/PMessage.h"
#include "ui/widgets/UIMenuPanel.h"
#include "ui/widgets/UIPopUp.h"

namespace {

// Items made on different window threads never share an id; 0 stays "nothing chosen".
std::atomic<int32_t> nextMenuItemId{1};

// The modifier order is fixed by the tests below, not by the bit values: 's' with 0x3 gives
// "\tCtrl-Shift-s".
std::string ShortcutSuffix(char shortcut, uint32_t modifiers) {
    std::string s = "\t";
    if (modifiers & 0x2) s += "Ctrl-";
    if (modifiers & 0x4) s += "Alt-";
    if (modifiers & 0x1) s += "Shift-";
    if (modifiers & 0x8) s += "Option-";
    if (shortcut == ' ')
        s += "Space";
    else if (shortcut == 13)
        s += "Enter";
    else
        s += shortcut;
    return s;
}

// A lone '&' would be taken as a mnemonic marker; doubled it shows as itself.
std::string DoubleAmpersands(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '&') out += '&';
    }
    return out;
}

}  // namespace

UIMenuItem::UIMenuItem(const char* label, const PMessage* message, char shortcut,
                       uint32_t modifiers)
    : id_(nextMenuItemId.fetch_add(1)), label_(label ? label : "") {
    // The shortcut is joined on before the doubling, so a shortcut key of '&' also survives
    // MenuRowText.
    std::string display = label_.String();
    if (shortcut != 0) display += ShortcutSuffix(shortcut, modifiers);
    display_ = PString(DoubleAmpersands(display));
    if (message != nullptr) message_ = std::make_unique<PMessage>(*message);
}

UIMenuItem* UIMenuItem::UIMenuItemWithWhat(const char* label, uint32_t what, char shortcut,
                                           uint32_t modifiers) {
    auto* item = new UIMenuItem(label, nullptr, shortcut, modifiers);
    // A what of 0 leaves the entry without a message, so GetMessage answers null.
    if (what != 0) item->message_ = std::make_unique<PMessage>(what);
    return item;
}

UIMenuItem* UIMenuItem::UIMenuItemWithSubmenu(const char* label, UIPopUp* submenu) {
    auto* item = new UIMenuItem(label);
    item->submenu_ = submenu;
    return item;
}

UIMenuItem* UIMenuItem::UIMenuItemWithHandler(const char* label,
                                              std::function<void(UIMenuItem*)> handler) {
    auto* item = new UIMenuItem(label);
    item->handler_ = std::move(handler);
    return item;
}

UIMenuItem* UIMenuItem::UIMenuItemWithData(const char* label, const DataItem& data) {
    auto* item = new UIMenuItem(label);
    item->data_ = data;
    return item;
}

// The entry owns its sub-menu, so one UIPopUp must not be given to two entries or deleted
// elsewhere.
UIMenuItem::~UIMenuItem() {
    delete submenu_;
}

// Unlike the constructor this does not double ampersands, so callers can mark a mnemonic: "&Open"
// is drawn as "Open", while Label still answers "&Open".
void UIMenuItem::SetLabel(const char* label) {
    label_ = PString(label ? label : "");
    display_ = label_;
}

// The disabled mask has two bits and IsEnabled wants both clear, so enabling removes both at once.
void UIMenuItem::SetEnabled(bool enabled) {
    if (enabled)
        state_ &= ~static_cast<uint32_t>(UI_MENU_ITEM_DISABLED);
    else
        state_ |= UI_MENU_ITEM_DISABLED;
}

void UIMenuItem::SetMarkedOwn(bool marked) {
    if (marked)
        state_ |= UI_MENU_ITEM_MARKED;
    else
        state_ &= ~static_cast<uint32_t>(UI_MENU_ITEM_MARKED);
}

void UIMenuItem::SetMarked(bool marked) {
    // Once shown, an entry opening a sub-menu has no mark of its own: it stands for the
    // entries of its sub-menu.
    if (submenu_ != nullptr && menu_ != nullptr && menu_->IsBuilt()) {
        // Calls SetMarked rather than SetMarkedOwn, so that an entry with a built sub-menu level
        // of its own passes the mark further down.
        for (int i = 0; i < submenu_->CountItems(); ++i) submenu_->ItemAt(i)->SetMarked(marked);
        return;
    }
    SetMarkedOwn(marked);
}

void UIMenuItem::SetMessage(const PMessage* message) {
    message_.reset(message ? new PMessage(*message) : nullptr);
}

PRect UIMenuItem::GetScreenFrame() const {
    return MenuRowFrameRelative(this);
}
