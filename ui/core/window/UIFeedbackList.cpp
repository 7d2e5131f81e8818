// The window's feedback entries: a list of text lines with optional progress.
#include "ui/core/window/UIFeedbackList.h"

#include <algorithm>

void UIFeedbackList::SetHandler(std::function<void(UIWindowBase*)> handler) {
    std::lock_guard<std::mutex> guard(lock_);
    handler_ = std::move(handler);
}

void UIFeedbackList::Changed(std::function<void(UIWindowBase*)> handler) {
    // Outside the lock: the handler may read the entries.
    if (handler) handler(owner_);
}

// The entry is filled before it joins entries_, so no other thread sees it half made. The vector
// holds pointers, so the returned address survives its growth, until Remove erases the entry.
UIFeedbackEntry* UIFeedbackList::Add(const char* text, bool hasProgress, bool flag, bool visible) {
    auto entry = std::make_unique<UIFeedbackEntry>();
    entry->text = text ? text : "";
    entry->hasProgress = hasProgress;
    entry->flag = flag;
    entry->visible = visible;
    UIFeedbackEntry* added = entry.get();
    std::function<void(UIWindowBase*)> handler;
    {
        std::lock_guard<std::mutex> guard(lock_);
        entries_.push_back(std::move(entry));
        // Copied under the lock, so a SetHandler on another thread cannot replace the function
        // while it runs. std::mutex is not recursive: with Changed called inside this block, a
        // handler that uses Count or At would deadlock.
        handler = handler_;
    }
    Changed(std::move(handler));
    return added;
}

void UIFeedbackList::Update(UIFeedbackEntry* entry, const char* text, float progress) {
    std::function<void(UIWindowBase*)> handler;
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [entry](const auto& e) { return e.get() == entry; });
        // Only the address has been compared so far, so a pointer to an entry already removed ends
        // here without being read.
        if (it == entries_.end()) return;
        if (text) entry->text = text;
        if (entry->hasProgress) {
            if (progress >= 0) {
                entry->progress = progress;
            } else {
                // Ended for good: later calls skip this block, so a progress of 0.5 after a -1
                // leaves the -1 in place.
                entry->hasProgress = false;
                entry->progress = -1;
            }
        }
        handler = handler_;
    }
    Changed(std::move(handler));
}

void UIFeedbackList::Remove(UIFeedbackEntry* entry) {
    std::function<void(UIWindowBase*)> handler;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // With four entries, Remove of the third gives 2 and erases the last two; null keeps 0 and
        // empties the list.
        size_t from = 0;
        if (entry) {
            auto it = std::find_if(entries_.begin(), entries_.end(),
                                   [entry](const auto& e) { return e.get() == entry; });
            if (it == entries_.end()) return;
            from = static_cast<size_t>(it - entries_.begin());
        }
        entries_.erase(entries_.begin() + static_cast<ptrdiff_t>(from), entries_.end());
        handler = handler_;
    }
    Changed(std::move(handler));
}

int UIFeedbackList::Count() const {
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<int>(entries_.size());
}

UIFeedbackEntry* UIFeedbackList::At(int index) const {
    std::lock_guard<std::mutex> guard(lock_);
    if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return nullptr;
    // The pointer holds until Remove erases the entry; a visit that must keep out changes from
    // other threads goes through WithEntries.
    return entries_[static_cast<size_t>(index)].get();
}

void UIFeedbackList::WithEntries(
    const std::function<void(const std::vector<std::unique_ptr<UIFeedbackEntry>>&)>& function) {
    std::lock_guard<std::mutex> guard(lock_);
    function(entries_);
}
