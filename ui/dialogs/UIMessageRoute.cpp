/*
 * Steers message boxes by a state that moves from waiting to window to terminal and never back.
 * The constructor puts Show in as the sink; Show then holds a message, puts it in the window or
 * passes it on. WindowMade and WindowGone change the state, and one mutex guards it together with
 * the window pointer and the held messages.
 */
#include "ui/dialogs/UIMessageRoute.h"

#include "base/strings/PString.h"
#include "ui/core/window/UIWindowBase.h"

namespace {

// A panel shows no empty last line for a text's own line feeds.
std::string WithoutLastLineFeeds(const std::string& text) {
    size_t end = text.size();
    while (end > 0 && text[end - 1] == '\n') --end;
    return text.substr(0, end);
}

}  // namespace

UIMessageRoute::UIMessageRoute() {
    // The sink captures this, so the object must stay where it is until the destructor replaces
    // the sink.
    previous_ = platform::SetMessageBoxSink(
        [this](const std::string& title, const std::string& text) { Show(title, text); });
}

UIMessageRoute::~UIMessageRoute() {
    WindowGone();
    platform::SetMessageBoxSink(std::move(previous_));
}

void UIMessageRoute::WindowMade(UIWindowBase* window) {
    std::lock_guard<std::mutex> hold(mutex_);
    // Only the first window counts, and none is taken after WindowGone.
    if (state_ != State::kWaiting || window == nullptr) return;
    state_ = State::kWindow;
    window_ = window;
    if (held_.empty()) return;
    // Messages of the start-up become one panel, in the order they came.
    std::string texts;
    // Titles are left out in the window: "a\n" and "b" become "a\nb".
    for (const auto& [title, text] : held_)
        texts += (texts.empty() ? "" : "\n") + WithoutLastLineFeeds(text);
    held_.clear();
    ShowInWindow(texts);
}

void UIMessageRoute::WindowGone() {
    std::vector<std::pair<std::string, std::string>> held;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        state_ = State::kTerminal;
        window_ = nullptr;
        held.swap(held_);
    }
    // Written after the lock is released, so a sink that raises a message itself does not block on
    // mutex_.
    for (const auto& [title, text] : held) ToTerminal(title, text);
}

void UIMessageRoute::Show(const std::string& title, const std::string& text) {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        // The window is not released while a message goes into it: WindowGone waits.
        if (state_ == State::kWindow) {
            ShowInWindow(text);
            return;
        }
        if (state_ == State::kWaiting) {
            held_.emplace_back(title, text);
            return;
        }
    }
    ToTerminal(title, text);
}

void UIMessageRoute::ToTerminal(const std::string& title, const std::string& text) {
    if (previous_)
        previous_(title, text);
    else
        platform::WriteMessageToTerminal(title, text);
}

// Called with mutex_ held, which is not recursive, so nothing reached from here may call Show on
// the same thread.
void UIMessageRoute::ShowInWindow(const std::string& text) {
    UIWindowBase::ShowErrorMessageString(window_, PString(WithoutLastLineFeeds(text).c_str()));
}
