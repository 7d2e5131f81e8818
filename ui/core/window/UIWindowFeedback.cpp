// The window's feedback entries: a list of text lines with optional progress.
#include <algorithm>

#include "ui/core/window/UIWindowBase.h"

void UIWindowBase::SetFeedbackHandler(std::function<void(UIWindowBase*)> handler) {
    std::lock_guard<std::mutex> guard(feedbackLock_);
    feedbackHandler_ = std::move(handler);
}

UIWindowBase::FeedbackEntry* UIWindowBase::AddFeedbackEntry(const char* text, bool hasProgress, bool flag,
                                                           bool visible) {
    auto entry = std::make_unique<FeedbackEntry>();
    entry->text = text ? text : "";
    entry->hasProgress = hasProgress;
    entry->flag = flag;
    entry->visible = visible;
    FeedbackEntry* added = entry.get();
    std::function<void(UIWindowBase*)> handler;
    {
        std::lock_guard<std::mutex> guard(feedbackLock_);
        feedback_.push_back(std::move(entry));
        handler = feedbackHandler_;
    }
    // Outside the lock: the handler may read the entries.
    if (handler)
        handler(this);
    return added;
}

void UIWindowBase::UpdateFeedbackEntry(FeedbackEntry* entry, const char* text, float progress) {
    std::function<void(UIWindowBase*)> handler;
    {
        std::lock_guard<std::mutex> guard(feedbackLock_);
        auto it = std::find_if(feedback_.begin(), feedback_.end(), [entry](const auto& e) { return e.get() == entry; });
        if (it == feedback_.end())
            return;
        if (text)
            entry->text = text;
        if (entry->hasProgress) {
            if (progress >= 0) {
                entry->progress = progress;
            } else {
                entry->hasProgress = false;
                entry->progress = -1;
            }
        }
        handler = feedbackHandler_;
    }
    if (handler)
        handler(this);
}

void UIWindowBase::RemoveFeedbackEntry(FeedbackEntry* entry) {
    std::function<void(UIWindowBase*)> handler;
    {
        std::lock_guard<std::mutex> guard(feedbackLock_);
        size_t from = 0;
        if (entry) {
            auto it = std::find_if(feedback_.begin(), feedback_.end(),
                                   [entry](const auto& e) { return e.get() == entry; });
            if (it == feedback_.end())
                return;
            from = static_cast<size_t>(it - feedback_.begin());
        }
        feedback_.erase(feedback_.begin() + static_cast<ptrdiff_t>(from), feedback_.end());
        handler = feedbackHandler_;
    }
    if (handler)
        handler(this);
}

int UIWindowBase::CountFeedbackEntries() const {
    std::lock_guard<std::mutex> guard(feedbackLock_);
    return static_cast<int>(feedback_.size());
}

UIWindowBase::FeedbackEntry* UIWindowBase::FeedbackEntryAt(int index) const {
    std::lock_guard<std::mutex> guard(feedbackLock_);
    if (index < 0 || static_cast<size_t>(index) >= feedback_.size())
        return nullptr;
    return feedback_[static_cast<size_t>(index)].get();
}
