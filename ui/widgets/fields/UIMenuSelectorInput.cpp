// What the menu selector does with the mouse: the held spin arrows, typing the value, the
// entry and item menus, and the wheel. Presses arrive on the window's mouse worker; every
// change reports through the handler, the message and the plain callback in that order.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "base/messaging/PMessage.h"
#include "base/strings/PString.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"
#include "ui/widgets/WidgetWindow.h"
#include "ui/widgets/fields/UIMenuSelector.h"

namespace {

// The spin arrows' zone at the right end, pixels.
constexpr float kArrowZone = 20;
// Both pauses are in microseconds: 50 ms for the arrow lit by the wheel, 100 ms before the plain
// callback after a menu choice.
constexpr int64_t kWheelHighlight = 50000;
constexpr int64_t kCallbackPause = 100000;
// The style bits of a numeric field: one line, everything selected, digits first.
constexpr int kNumericEditStyle = 0x603;

}  // namespace

// A double holds every int32_t and float exactly, so Spin can compare two states with !=. Item
// mode lands in the default case and yields the entry index, not selectedItem_, so Spin leaves
// that mode out of its comparison.
double UIMenuSelector::State() const {
    switch (mode_) {
        case kInt:
            return intValue_;
        case kFloat:
            return floatValue_;
        default:
            return selectedEntry_;
    }
}

// The handler and the callback can delete the selector, so the window pointer and the watcher are
// taken first and members are read again only after an Alive check. A caller that gets false must
// not touch the selector any more.
bool UIMenuSelector::Report(int32_t index, int64_t callbackPause) {
    UIWindowBase* window = Window();
    const UIElementWatcher self(this);
    // Copies: the handler may delete the selector.
    if (auto handler = handler_) handler(this);
    if (!self.Alive()) return false;
    if (callback_ == nullptr && message_ != nullptr && window != nullptr) {
        PMessage copy(*message_);
        if (mode_ == kFloat || mode_ == kFloatList)
            copy.ReplaceFloat("value", GetFloatValue());
        else
            copy.ReplaceInt32("value", mode_ == kItems ? selectedItem_ : GetIntValue());
        window->PostMessage(&copy, FindContext());
    }
    // Read only after the handler has run, so a callback the handler sets or clears already counts
    // for this report.
    if (UIMenuSelectorCallback callback = callback_) {
        if (callbackPause > 0) {
            WidgetLoopPause(window, callbackPause);
            if (!self.Alive()) return false;
        }
        callback(this, index);
    }
    return self.Alive() && window != nullptr && window->ContainsElement(this);
}

// The arrows are tested before the click count, so quick repeated clicks on them keep stepping
// instead of counting as a double click.
void UIMenuSelector::MouseDown(PPoint point, int buttons, int clicks, int) {
    UIWindowBase* window = Window();
    const PRect area = TextAreaRect();
    if (window == nullptr || !area.Contains(point)) return;
    window->SetInModalLoop(true);
    if (buttons == 1) {
        const bool arrows =
            (flags_ & UI_MENU_SELECTOR_SPIN_ARROWS) != 0 &&
            (point.x >= area.right - kArrowZone || point.x >= Frame().right - kArrowZone);
        if (arrows) {
            // With top 100 and height 21 the split lies at 100 + floor(10.5) = 110, and y = 110
            // already steps down.
            Spin(point.y >= area.top + std::floor(area.Height() / 2));
            return;
        }
        if (clicks == 2) {
            if ((flags_ & UI_MENU_SELECTOR_DOUBLE_CLICK_EDITS) != 0) Edit();
            return;
        }
        if ((flags_ & UI_MENU_SELECTOR_NO_CLICK) != 0) return;
        const bool lists = mode_ == kIntList || mode_ == kFloatList || CountEntries() > 0;
        if ((flags_ & UI_MENU_SELECTOR_CLICK_OPENS_MENU) != 0 && lists)
            EntryMenu();
        else
            Edit();
        return;
    }
    if ((flags_ & UI_MENU_SELECTOR_NO_OTHER_BUTTONS) != 0) return;
    if (mode_ == kIntList || mode_ == kFloatList)
        EntryMenu();
    else
        ItemMenu();
}

// The value steps while the button is held, but Report is called at most once, after the release.
// A hold that ends on the state it began with skips that call.
void UIMenuSelector::Spin(bool down) {
    UIWindowBase* window = Window();
    const double before = State();
    SetSpin(down ? 2 : 1);
    const UIElementWatcher self(this);
    RepeatWhileHeld(window, [&] {
        if (!self.Alive()) return;
        if (down)
            StepDown();
        else
            StepUp();
        // The area shows the new value at once, while the button is still held.
        window->Invalidate(TextAreaRect(), 3, this);
    });
    if (!self.Alive()) return;
    SetSpin(0);
    if (State() != before && mode_ != kItems && !Report(0, 0)) return;
    window->SetInModalLoop(false);
    Invalidate(false);
}

void UIMenuSelector::Edit() {
    UIWindowBase* window = Window();
    PRect grown = Frame();
    grown.InsetBy(-1, -1);
    window->Invalidate(grown, 0, this);
    PRect field = Frame();
    field.InsetBy(2, 2);
    const UIElementWatcher self(this);
    // The field offers the value alone: a typed "name: 5" would read as no number.
    window->BeginTextEditing(
        field, ValueText().c_str(),
        [self](const PString& typed, bool accepted) {
            // This can run after Edit has returned, so the lambda keeps its own copy of the
            // watcher and asks it for the selector; null means the selector is gone.
            auto* selector = static_cast<UIMenuSelector*>(self.Get());
            if (selector == nullptr) return;
            UIWindowBase* w = selector->Window();
            if (accepted && !typed.IsEmpty()) {
                const bool locked = w != nullptr && w->LockWindow();
                if (selector->mode_ == kInt) selector->SetIntValue(typed.ToInt());
                if (selector->mode_ == kFloat) {
                    const double v = typed.ToDouble();
                    selector->SetFloatValue(std::isnan(v) ? 0.0f : static_cast<float>(v));
                }
                // Unlocking comes before Report, so the handler and callback do not run under the
                // lock taken here. Only a lock that was really obtained is given back.
                if (locked) w->UnlockWindow();
                if (!selector->Report(0, 0)) return;
            }
            selector->Invalidate(false);
        },
        [](const PString&, char) {}, false, nullptr, true, kNumericEditStyle);
}

void UIMenuSelector::EntryMenu() {
    UIWindowBase* window = Window();
    // Must come first: the chosen item's position in the menu is used below as the index into
    // entries_.
    RebuildMenu();
    float offset = 0;
    if (menu_->GetParentMenu() == nullptr)
        if (const UIMenuItem* item = menu_->ItemAt(selectedEntry_))
            offset = item->GetScreenFrame().top;
    const PRect area = TextAreaRect();
    // Raises the menu so that the selected item lies over the text area, but never above 1: area
    // top 200 and item top 36 give 164, while area top 20 gives max(-16, 1) = 1.
    PPoint where(area.left, std::max(area.top - offset, 1.0f));
    const UIWindowWatcher windowAlive(window);
    const UIElementWatcher self(this);
    UIMenuItem* chosen = menu_->Go(where, window, this);
    // The window or the selector may go away while the menu is open. The window is checked first
    // because its modal state has to end even when nothing was chosen.
    if (!windowAlive.Alive()) return;
    window->SetInModalLoop(false);
    if (chosen == nullptr || !self.Alive()) return;
    const int32_t index = menu_->IndexOf(chosen);
    if (index < 0 || index >= CountEntries()) return;
    selectedEntry_ = index;
    if (mode_ == kInt) intValue_ = entries_[static_cast<size_t>(index)].intValue;
    if (mode_ == kFloat) floatValue_ = entries_[static_cast<size_t>(index)].floatValue;
    SetLabel(WithName(EntryText(index)).c_str(), true);
    Report(0, kCallbackPause);
}

void UIMenuSelector::ItemMenu() {
    UIWindowBase* window = Window();
    float offset = 0;
    if (menu_->GetParentMenu() == nullptr)
        if (const UIMenuItem* marked = menu_->FirstMarkedItem())
            offset = marked->GetScreenFrame().top;
    // The flag lets the prefix go on only once; a second pass would turn "Wave: Saw" into "Wave:
    // Wave: Saw".
    if (!itemLabelsNamed_) {
        // The menu names what it sets.
        itemLabelsNamed_ = true;
        for (int32_t i = 0; UIMenuItem* item = menu_->ItemAt(i); ++i)
            if (!item->IsSeparator()) item->SetLabel((name_ + ": " + item->Label()).c_str());
    }
    const PRect area = TextAreaRect();
    PPoint where(area.left, std::max(area.top - offset, 1.0f));
    const UIWindowWatcher windowAlive(window);
    const UIElementWatcher self(this);
    UIMenuItem* chosen = menu_->Go(where, window, this);
    if (!windowAlive.Alive()) return;
    window->SetInModalLoop(false);
    if (chosen == nullptr || !self.Alive()) return;
    const int32_t index = menu_->IndexOf(chosen);
    menu_->ClearMarks();
    chosen->SetMarked(true);
    selectedItem_ = index;
    // The item's own prefix is cut before the display name goes on: with name "Wave" and display
    // name "Osc", the item "Wave: Saw" becomes "Saw" and the face shows "Osc: Saw".
    const std::string text = ItemText(chosen->Label());
    SetLabel((displayName_.empty() ? text : displayName_ + ": " + text).c_str(), true);
    if (auto handler = handler_) handler(this);
    if (!self.Alive()) return;
    if (callback_ == nullptr) {
        if (const PMessage* message = chosen->GetMessage()) {
            PMessage copy(*message);
            window->PostMessage(&copy, FindContext());
        }
        return;
    }
    WidgetLoopPause(window, kCallbackPause);
    if (self.Alive() && callback_ != nullptr) callback_(this, index);
}

void UIMenuSelector::SetSpin(int32_t half) {
    spin_ = half;
    SetSpinHalf(half);
}

void UIMenuSelector::MouseUp(PPoint) {
    if (spin_ == 0) return;
    SetSpin(0);
    Invalidate(false);
}

void UIMenuSelector::MouseWheel(PPoint point, float delta, int) {
    UIWindowBase* window = Window();
    if (window == nullptr || !TextAreaRect().Contains(point)) return;
    if (delta != 0) {
        SetSpin(delta > 0 ? 1 : 2);
        if (delta > 0)
            StepUp();
        else
            StepDown();
        window->Invalidate(TextAreaRect(), 3, this);
    }
    const UIElementWatcher self(this);
    if (!Report(0, 0)) return;
    // The lit arrow stays visible for a moment.
    WidgetLoopPause(window, kWheelHighlight);
    if (!self.Alive()) return;
    // After the pause the window mutex is only tried, never waited for. The selector is checked
    // again once the lock is held, since it may have been removed up to that moment. MouseUp also
    // turns off an arrow that is still lit.
    std::unique_lock<UIWindowMutex> lock(window->WindowMutex(), std::try_to_lock);
    if (!lock.owns_lock() || !self.Alive() || !window->ContainsElement(this)) return;
    SetSpin(0);
    Invalidate(false);
}
