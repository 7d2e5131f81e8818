// The window's feedback members: the entries are the window's feedback list, and the
// widgets build the bubble and the panel that show them.
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowWidgetHooks.h"

void UIWindowBase::SetFeedbackHandler(std::function<void(UIWindowBase*)> handler) {
    feedback_.SetHandler(std::move(handler));
}
UIWindowBase::FeedbackEntry* UIWindowBase::AddFeedbackEntry(const char* text, bool hasProgress,
                                                            bool flag, bool visible) {
    return feedback_.Add(text, hasProgress, flag, visible);
}
void UIWindowBase::UpdateFeedbackEntry(FeedbackEntry* entry, const char* text, float progress) {
    feedback_.Update(entry, text, progress);
}
void UIWindowBase::RemoveFeedbackEntry(FeedbackEntry* entry) {
    feedback_.Remove(entry);
}
int UIWindowBase::CountFeedbackEntries() const {
    return feedback_.Count();
}
UIWindowBase::FeedbackEntry* UIWindowBase::FeedbackEntryAt(int index) const {
    return feedback_.At(index);
}
UIBubbleLayer* UIWindowBase::BuildFeedbackBubble() {
    return UIWindowWidgetHooks::Current().buildFeedback(feedback_, false);
}
UIBubbleLayer* UIWindowBase::BuildFeedbackPanel() {
    return UIWindowWidgetHooks::Current().buildFeedback(feedback_, true);
}
