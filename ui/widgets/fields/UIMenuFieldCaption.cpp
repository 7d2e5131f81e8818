// The menu field's label built from its menu: the marked item, every marked item or the
// leading items, and the repair of Latin-1 signs in item labels.
#include <cstddef>
#include <cstring>

#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"
#include "ui/widgets/fields/UIMenuField.h"

namespace {

constexpr const char* kNothingMarked = "Select";
constexpr const char* kNoLeadingItems = "<none>";
constexpr const char* kJoin = ", ";
// The list of marked items stops growing at this many bytes.
constexpr int kMarkedListBytes = 4095;
// The list of leading items takes no further label once it is longer than this.
constexpr int kLeadingListBytes = 200;

bool IsContinuation(unsigned char c) {
    return (c & 0xc0) == 0x80;
}

// The length of the well-formed UTF-8 sequence that starts at s (no overlong forms, no
// surrogates, nothing above U+10FFFF), 0 when none starts there.
size_t SequenceLength(const unsigned char* s) {
    const unsigned char c = s[0];
    if (c < 0x80) return 1;
    if (c >= 0xc2 && c <= 0xdf) return IsContinuation(s[1]) ? 2 : 0;
    if (c >= 0xe0 && c <= 0xef) {
        const unsigned char low = c == 0xe0 ? 0xa0 : 0x80, high = c == 0xed ? 0x9f : 0xbf;
        return s[1] >= low && s[1] <= high && IsContinuation(s[2]) ? 3 : 0;
    }
    if (c >= 0xf0 && c <= 0xf4) {
        const unsigned char low = c == 0xf0 ? 0x90 : 0x80, high = c == 0xf4 ? 0x8f : 0xbf;
        return s[1] >= low && s[1] <= high && IsContinuation(s[2]) && IsContinuation(s[3]) ? 4 : 0;
    }
    return 0;
}

bool IsLatin1Sign(unsigned char c) {
    return c == 0xae || c == 0xb2 || c == 0xa9;
}

// Cut to at most limit bytes without splitting a character.
void CutAt(PString& text, int limit) {
    if (text.Length() <= limit) return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.String());
    int cut = limit;
    while (cut > 0 && IsContinuation(bytes[cut])) --cut;
    text = PString(text.String(), cut);
}

}  // namespace

PString FixLatin1Signs(const char* text) {
    PString fixed;
    if (text == nullptr) return fixed;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    // A sequence cut short by the end meets the terminating zero, which is no
    // continuation byte, so the checks never read past it.
    while (*s != 0) {
        const size_t length = SequenceLength(s);
        if (length > 0) {
            fixed.Append(reinterpret_cast<const char*>(s), static_cast<int>(length));
            s += length;
            continue;
        }
        if (IsLatin1Sign(*s)) fixed += static_cast<char>(0xc2);
        fixed += static_cast<char>(*s);
        ++s;
    }
    return fixed;
}

PString UIMenuField::ItemCaption(const UIMenuItem* item, bool fixSigns) const {
    PString label = fixSigns ? FixLatin1Signs(item->Label()) : PString(item->Label());
    const uint32_t cut = UI_MENU_FIELD_CHOOSER | UI_MENU_FIELD_CUT_AT_PARENTHESIS;
    if ((fieldFlags_ & cut) == cut) {
        if (const char* parenthesis = std::strchr(label.String(), '('))
            label = PString(label.String(), static_cast<int>(parenthesis - label.String()));
    }
    return label;
}

void UIMenuField::UpdateCaption() {
    UIWindowBase* window = Window();
    // Refused on a thread that is not the window's registered owner: built unlocked.
    const bool locked = window != nullptr && window->LockWindow();
    if ((fieldFlags_ & UI_MENU_FIELD_CHOOSER) != 0) {
        const UIMenuItem* marked = menu_->FirstMarkedItem();
        SetLabelString(marked != nullptr ? ItemCaption(marked, true) : PString(kNothingMarked),
                       true);
        Invalidate(false);
    }
    if ((fieldFlags_ & UI_MENU_FIELD_LIST_MARKED) != 0) {
        PString list;
        bool any = false;
        for (int i = 0; const UIMenuItem* item = menu_->ItemAt(i); ++i) {
            if (!item->IsMarked()) continue;
            if (any) list += kJoin;
            list += FixLatin1Signs(item->Label());
            any = true;
            if (list.Length() >= kMarkedListBytes) break;
        }
        CutAt(list, kMarkedListBytes);
        SetLabelString(any ? list : PString(kNothingMarked), true);
        Invalidate(false);
    }
    if ((fieldFlags_ & UI_MENU_FIELD_LIST_LEADING) != 0) {
        int count = 0;
        while (const UIMenuItem* item = menu_->ItemAt(count)) {
            if (item->Label()[0] == '-') break;
            ++count;
        }
        PString list;
        if ((fieldFlags_ & UI_MENU_FIELD_COUNT_LEADING) != 0) {
            if (count == 0)
                list = kNoLeadingItems;
            else
                list = PString::Format("(%d) ", count);
        }
        for (int i = 0; i < count && list.Length() <= kLeadingListBytes; ++i) {
            if (i > 0) list += kJoin;
            list += menu_->ItemAt(i)->Label();
        }
        SetLabelString(list, true);
        Invalidate(false);
    }
    if (locked) window->UnlockWindow();
}
