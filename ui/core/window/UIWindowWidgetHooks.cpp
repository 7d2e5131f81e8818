// The hooks in force, installed from the widgets on first use. The first use installs
// them whether it reads or replaces them, so a replacement is never overwritten later.
#include "ui/core/window/UIWindowWidgetHooks.h"

#include <mutex>

namespace {
struct Registry {
    std::mutex lock;
    UIWindowWidgetHooks hooks;
};

Registry& Installed() {
    // Made, and filled from the widgets, by whichever thread comes first.
    static Registry* registry = [] {
        auto* r = new Registry;
        InstallWidgetHooks(r->hooks);
        return r;
    }();
    return *registry;
}
}  // namespace

UIWindowWidgetHooks UIWindowWidgetHooks::Current() {
    Registry& r = Installed();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.hooks;
}

void UIWindowWidgetHooks::Replace(UIWindowWidgetHooks hooks) {
    Registry& r = Installed();
    std::lock_guard<std::mutex> guard(r.lock);
    r.hooks = std::move(hooks);
}
