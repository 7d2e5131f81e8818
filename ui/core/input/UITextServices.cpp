/*
 * Picks the text services in use from two atomic pointers, neither of which owns its object.
 */
#include "ui/core/input/UITextServices.h"

#include <atomic>

namespace {
std::atomic<UITextServices*> installed{nullptr};
std::atomic<UITextServices*> platformDefault{nullptr};
}  // namespace

UITextServices* UITextServices::Current() {
    // Resolved anew on each call, so Install takes effect at the next Current; a caller that keeps
    // the pointer misses the change.
    if (UITextServices* services = installed.load()) return services;
    if (UITextServices* services = platformDefault.load()) return services;
    // No platform: the clipboard stays inside the process.
    static UIMemoryTextServices memory;
    return &memory;
}

void UITextServices::Install(UITextServices* services) {
    installed.store(services);
}

void UITextServices::SetPlatformDefault(UITextServices* services) {
    platformDefault.store(services);
}
