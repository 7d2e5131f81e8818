// The universal menu's items, caption, pop-up and steps, and what the arrows and the wheel
// do with them.
#include "ui/controls/selectors/UIUniversalMenu.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/Utf.h"
#include "ui/core/text/Utf8Decode.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"
#include "ui/widgets/WidgetWindow.h"

namespace {

// Shown when no item has the current value. SetValue also compares against this pointer itself to
// tell that no label has been picked yet.
constexpr const char* kInvalid = "<Invalid>";
// How long a wheel step keeps its arrow lit, microseconds.
constexpr int64_t kWheelHighlight = 50000;

bool IsSeparator(const char* label) {
    return std::strcmp(label, "--") == 0;
}

// Separators and headings: shown in the menu, passed over by steps.
bool IsStructure(const char* label) {
    // The bare "--" passes this test too, while a label with a single leading dash does not and
    // stays an ordinary choice.
    return label[0] == '-' && label[1] == '-';
}

}  // namespace

template <typename T>
UIUniversalMenu<T>::UIUniversalMenu(uint32_t menuFlags)
    : UIButton("", nullptr, nullptr), menuFlags_(menuFlags), popUp_(std::make_shared<UIPopUp>()) {
    SetButtonFlags(kButtonValueSelectorFace);
    SetStyle((menuFlags & kUniversalMenuArrows) != 0 ? kStyleValueSelector : kStyleMenuField);
    SetFlags((Flags() & ~static_cast<uint32_t>(UI_ADJUST_MINIMUM_WIDTH)) |
             UI_ADJUST_MINIMUM_HEIGHT);
}

template <typename T>
UIUniversalMenu<T>::~UIUniversalMenu() = default;

template <typename T>
UIUniversalMenu<T>* UIUniversalMenu<T>::AddItem(T v, const char* label) {
    auto* item = new uiuni_value_info();
    item->value = v;
    if (label != nullptr) {
        // The terminator goes right after the kept bytes, so the label needs room for one byte
        // more than are kept.
        const size_t kept = platform::Utf8CutLength(label, kMaxLabel);
        std::memcpy(item->label, label, kept);
        item->label[kept] = 0;
    }
    items_.AddItem(item);
    return this;
}

template <typename T>
const char* UIUniversalMenu<T>::LabelFor(T v) const {
    // The first match wins: when two items share a value, the earlier one's label is shown.
    for (const uiuni_value_info* item : items_)
        if (item->value == v) return item->label;
    return kInvalid;
}

template <typename T>
void UIUniversalMenu<T>::SetValue(T v) {
    // The first call alone measures the items, so items added after it do not widen the button.
    if (!sized_) {
        const char* longest = kInvalid;
        int32_t length = 0;
        for (const uiuni_value_info* item : items_) {
            const int32_t n = Utf8Length(item->label);
            // Length is Utf8Length's count, not pixels, and a tie keeps the earlier label: of
            // "Off", "Auto" and "Slow", "Auto" is measured. With no items, the invalid text is.
            if (longest == kInvalid || n > length) longest = item->label, length = n;
        }
        // The button family's limits (1 .. unbounded, sized by its rules) stay as they are.
        SetLabel(longest, false);
        // This must run while sized_ is still false; otherwise the override would apply widest_
        // before it has been measured.
        ComputeOwnSize();
        widest_ = PrefW();
        sized_ = true;
    }
    // The value is kept even if no item has it. No change handler runs here; callers that report a
    // change call them afterwards.
    value = v;
    SetLabel(LabelFor(v), false);
    Invalidate(false);
}

template <typename T>
void UIUniversalMenu<T>::ComputeOwnSize() {
    UIButton::ComputeOwnSize();
    if (!sized_ || PrefW() >= widest_) return;
    // A shorter current label keeps the width the longest one gave.
    SetPreferredSize(widest_, PrefH());
    // The maximum is raised along with the preferred width so that it cannot fall below it: with
    // widest_ 80 and a label needing 50, the preferred width becomes 80 and the maximum at least
    // 80.
    SetCurrentLimits(MinW(), std::max(MaxW(), widest_), MinH(), MaxH());
    ApplyLayoutRules();
}

template <typename T>
void UIUniversalMenu<T>::AddChangeHandler(ChangeHandler handler) {
    changeHandlers_.push_back(std::move(handler));
}

template <typename T>
void UIUniversalMenu<T>::CallChangeHandlers() {
    const UIElementWatcher self(this);
    // By index, each a copy: a handler may add handlers or delete the menu.
    for (size_t i = 0; i < changeHandlers_.size(); ++i) {
        ChangeHandler handler = changeHandlers_[i];
        handler(this);
        // Once the menu is gone so is the handler list, so the loop must end before its condition
        // reads the size again.
        if (!self.Alive()) return;
    }
}

template <typename T>
void UIUniversalMenu<T>::BuildMenu() {
    popUp_ = std::make_shared<UIPopUp>();
    // One entry per item, so that an entry's index is its item's.
    for (const uiuni_value_info* item : items_) {
        // Tested before IsStructure, which would also accept "--" and turn it into a disabled
        // entry with empty text.
        if (IsSeparator(item->label)) {
            popUp_->AddSeparator();
        } else if (IsStructure(item->label)) {
            // Skips the two dashes: "--Size" appears as a disabled "Size".
            popUp_->AddItem(new UIMenuItem(item->label + 2))->SetEnabled(false);
        } else {
            UIMenuItem* entry = popUp_->AddItem(new UIMenuItem(item->label));
            if (item->value == value) entry->SetMarked(true);
        }
    }
}

template <typename T>
void UIUniversalMenu<T>::Step(bool forward) {
    const int32_t n = items_.CountItems();
    // One step from the first item of the value.
    for (int32_t i = 0; i < n; ++i) {
        if (items_.ItemAt(i)->value != value) continue;
        int32_t target = i;
        // Walks past separators and headings without wrapping. With items A, "--", B and the value
        // at A, a forward step tries index 1, skips it and stops at 2. At either end the target
        // stays i, so the value is unchanged.
        for (int32_t k = forward ? i + 1 : i - 1; k >= 0 && k < n; k += forward ? 1 : -1) {
            if (!IsStructure(items_.ItemAt(k)->label)) {
                target = k;
                break;
            }
        }
        SetValue(items_.ItemAt(target)->value);
        return;
    }
}

template <typename T>
void UIUniversalMenu<T>::StepNext() {
    // With the reversed flag, the next step goes towards lower indexes.
    Step((menuFlags_ & kUniversalMenuReversed) == 0);
}

template <typename T>
void UIUniversalMenu<T>::StepPrevious() {
    Step((menuFlags_ & kUniversalMenuReversed) != 0);
}

template <typename T>
PRect UIUniversalMenu<T>::TextAreaRect() const {
    float x = 0, y = 0, w = 0, h = 0;
    GetTextArea(&x, &y, &w, &h);
    const PRect f = Frame();
    // GetTextArea's position is taken relative to the frame: a frame left of 10 with x 4 and w 50
    // gives 14 to 64.
    return PRect(f.left + x, f.top + y, f.left + x + w, f.top + y + h);
}

template <typename T>
void UIUniversalMenu<T>::SetArrowState(int32_t state) {
    arrowState_ = state;
    SetSpinHalf(state);
}

template <typename T>
void UIUniversalMenu<T>::MouseDown(PPoint point, int buttons, int clicks, int modifiers) {
    (void)modifiers;
    UIWindowBase* window = Window();
    const PRect area = TextAreaRect();
    if (window == nullptr || !area.Contains(point)) return;
    window->SetInModalLoop(true);
    if (buttons == 1) {
        if ((menuFlags_ & kUniversalMenuArrows) != 0) {
            const float h = area.Height();
            // The arrows take a strip h - 4 wide at the right edge: with the edge at 100 and h 20,
            // a press beyond x 84 is on them.
            if (point.x > std::min(area.right, Frame().right) - (h - 4)) {
                HoldArrow(point.y < area.top + std::floor(h / 2));
                return;
            }
        }
        // The second press of a double click does not open the menu again.
        if (clicks == 2 || (menuFlags_ & kUniversalMenuClickOpens) == 0) return;
        OpenMenu();
        return;
    }
    if ((menuFlags_ & kUniversalMenuOtherButtonsOpen) != 0) OpenMenu();
}

template <typename T>
void UIUniversalMenu<T>::HoldArrow(bool upper) {
    UIWindowBase* window = Window();
    const T start = value;
    SetArrowState(upper ? 1 : 2);
    const UIElementWatcher self(this);
    RepeatWhileHeld(window, [&] {
        // Tested on every repeat, because the menu can be deleted between two steps and the lambda
        // works through its this pointer.
        if (!self.Alive()) return;
        if (upper)
            StepNext();
        else
            StepPrevious();
        // The lit arrow and the new label show while the button is still held.
        window->Invalidate(Frame(), 3, this);
    });
    if (!self.Alive()) return;
    SetArrowState(0);
    // Handlers run once after the hold, not per step, and not at all when the value was already at
    // the end of the list.
    if (value != start) {
        CallChangeHandlers();
        if (!self.Alive()) return;
    }
    Invalidate(false);
}

template <typename T>
void UIUniversalMenu<T>::OpenMenu() {
    UIWindowBase* window = Window();
    BuildMenu();
    // The entry last chosen lies over the button.
    float offset = 0;
    if (const UIMenuItem* entry = popUp_->ItemAt(chosenIndex)) offset = entry->GetScreenFrame().top;
    const PRect area = TextAreaRect();
    // With the area's top at 200 and an offset of 60 the pop-up opens at 140; with the top at 30
    // the result of -30 is raised to 1.
    const PPoint where(area.left, std::max(area.top - offset, 1.0f));
    const UIWindowWatcher windowAlive(window);
    const UIElementWatcher self(this);
    // Shown while the window is unlocked: the menu may go meanwhile (a rebuild of its
    // container), and the pop-up must outlive the showing.
    const std::shared_ptr<UIPopUp> shown = popUp_;
    UIMenuItem* chosen = shown->Go(where, window, this);
    if (!windowAlive.Alive() || !self.Alive() || chosen == nullptr) return;
    // Looked up in the pop-up that was shown, since popUp_ may have been replaced meanwhile.
    // BuildMenu's one entry per item makes this index valid for items_, and the range check covers
    // a list that has shrunk.
    const int32_t index = shown->IndexOf(chosen);
    if (index < 0 || index >= items_.CountItems()) return;
    chosenIndex = index;
    SetValue(items_.ItemAt(index)->value);
    // Runs even when the entry chosen has the value already set.
    CallChangeHandlers();
}

template <typename T>
void UIUniversalMenu<T>::MouseWheel(PPoint point, float delta, int modifiers) {
    (void)modifiers;
    UIWindowBase* window = Window();
    if (window == nullptr || !TextAreaRect().Contains(point)) return;
    window->SetInModalLoop(true);
    if (delta != 0) {
        SetArrowState(delta > 0 ? 1 : 2);
        window->Invalidate(Frame(), 3, this);
        if (delta > 0)
            StepNext();
        else
            StepPrevious();
    }
    const UIElementWatcher self(this);
    // Unlike a held arrow, the wheel reports without comparing values, so handlers also run at the
    // end of the list.
    CallChangeHandlers();
    if (!self.Alive()) return;
    // The lit arrow stays visible for a moment.
    WidgetLoopPause(window, kWheelHighlight);
    if (!self.Alive()) return;
    // The lock is tried, not waited for. Existence and membership in the window are tested again
    // once it is held, as both may have changed since the pause.
    std::unique_lock<UIWindowMutex> lock(window->WindowMutex(), std::try_to_lock);
    if (!lock.owns_lock() || !self.Alive() || !window->ContainsElement(this)) return;
    SetArrowState(0);
    Invalidate(false);
}

// The member templates are defined in this source file, so another value type needs its own
// instantiation here to link.
template class UIUniversalMenu<unsigned char>;
template class UIUniversalMenu<unsigned short>;
