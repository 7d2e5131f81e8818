// Per-window attachments, found by the address that stands for their type.
#include "ui/core/window/UIWindowAttachments.h"

UIWindowAttachment& UIWindowAttachments::Get(
    const void* key, const std::function<std::unique_ptr<UIWindowAttachment>()>& make) {
    std::lock_guard<std::mutex> guard(lock_);
    for (const auto& item : items_)
        if (item.first == key) return *item.second;
    // Made under the lock: two threads asking at once get the same attachment.
    items_.emplace_back(key, make());
    return *items_.back().second;
}

UIWindowAttachment* UIWindowAttachments::Lookup(const void* key) const {
    std::lock_guard<std::mutex> guard(lock_);
    for (const auto& item : items_)
        if (item.first == key) return item.second.get();
    return nullptr;
}
