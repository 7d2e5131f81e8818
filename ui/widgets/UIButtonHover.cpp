// The button's drag-hover timer: a window animation that calls the hover handler after the
// delay and then at the interval, for as long as a drag stays over the button.
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/WidgetWindow.h"

UIButton* UIButton::SetHoverHandler(std::function<void(UIButton*)> handler, int64_t delay,
                                    int64_t interval) {
    hoverHandler_ = std::move(handler);
    hoverDelay_ = delay;
    hoverInterval_ = interval;
    return this;
}

void UIButton::StartHoverTimer() {
    UIWindowBase* window = Window();
    if (window == nullptr || hoverTimer_ != nullptr) return;
    hoverWindow_ = window;
    auto due = std::make_shared<int64_t>(hoverDelay_);
    const UIElementWatcher self(this);
    hoverTimer_ = window->AddAnimation(0, [this, window, due, self](int64_t elapsed) {
        if (elapsed < *due) return true;
        hoverHandler_(this);
        // The handler may have deleted the button, and with it the timer's owner.
        if (!self.Alive() || Window() != window) return false;
        if (hoverInterval_ > 0) {
            *due += hoverInterval_;
            return true;
        }
        hoverTimer_ = nullptr;
        hoverWindow_ = nullptr;
        return false;
    });
}

void UIButton::StopHoverTimer() {
    if (hoverTimer_ != nullptr && hoverWindow_ != nullptr)
        hoverWindow_->RemoveAnimation(hoverTimer_);
    hoverTimer_ = nullptr;
    hoverWindow_ = nullptr;
}

void UIButton::WindowDetached() {
    StopHoverTimer();
    UIElement::WindowDetached();
}
