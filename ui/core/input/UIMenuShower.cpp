/*
 * Maps each registered window to its menu shower under one mutex, without owning either.
 */
#include "ui/core/input/UIMenuShower.h"

#include <map>
#include <mutex>

namespace {

std::mutex showersLock;
std::map<UIWindowBase*, UIMenuShower*>& Showers() {
    static std::map<UIWindowBase*, UIMenuShower*> showers;
    return showers;
}

}  // namespace

void SetMenuShower(UIWindowBase* window, UIMenuShower* shower) {
    std::lock_guard<std::mutex> hold(showersLock);
    if (shower == nullptr)
        Showers().erase(window);
    else
        Showers()[window] = shower;
}

// Null for a window without a shower. The lock covers the lookup only, not later use of the
// returned pointer.
UIMenuShower* MenuShowerFor(UIWindowBase* window) {
    std::lock_guard<std::mutex> hold(showersLock);
    auto found = Showers().find(window);
    return found == Showers().end() ? nullptr : found->second;
}
