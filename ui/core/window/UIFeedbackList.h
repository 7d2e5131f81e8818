#pragma once
// UIFeedbackList: a window's feedback entries, lines of text with optional progress that
// the window can show (the widgets build the bubble or panel that shows them). The list
// has its own lock; its handler hears of every change, called without that lock so that it
// may read the entries.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class UIProgressBar;
class UIString;
class UIWindowBase;

struct UIFeedbackEntry {
    std::string text;
    float progress = 0;  // -1 = none
    bool visible = false;
    bool flag = false;  // kept for the caller
    bool hasProgress = false;
    // Made for the entry by the last bubble or panel built from the entries; not owned.
    UIString* string = nullptr;
    UIProgressBar* progressBar = nullptr;
};

class UIFeedbackList {
public:
    // The owner is what the handler is called with.
    explicit UIFeedbackList(UIWindowBase* owner) : owner_(owner) {}
    UIFeedbackList(const UIFeedbackList&) = delete;
    UIFeedbackList& operator=(const UIFeedbackList&) = delete;

    // Called after every change of the entries.
    void SetHandler(std::function<void(UIWindowBase*)> handler);
    // A null text is empty; progress starts at 0.
    UIFeedbackEntry* Add(const char* text, bool hasProgress, bool flag, bool visible);
    // Nothing for an entry that is not listed. A null text keeps the text; a negative progress
    // ends the entry's progress.
    void Update(UIFeedbackEntry* entry, const char* text, float progress);
    // Removes the entry and every one after it; null (or the first) removes all. An entry
    // that is not listed changes nothing.
    void Remove(UIFeedbackEntry* entry);
    int Count() const;
    // Null out of range.
    UIFeedbackEntry* At(int index) const;
    // Runs the function on the entries, in order, with the list's lock held: it may change
    // the entries' fields, but must not call the list.
    void WithEntries(
        const std::function<void(const std::vector<std::unique_ptr<UIFeedbackEntry>>&)>& function);

private:
    // Calls the handler (outside the lock) after a change.
    void Changed(std::function<void(UIWindowBase*)> handler);

    UIWindowBase* owner_;
    mutable std::mutex lock_;
    std::vector<std::unique_ptr<UIFeedbackEntry>> entries_;
    std::function<void(UIWindowBase*)> handler_;
};
