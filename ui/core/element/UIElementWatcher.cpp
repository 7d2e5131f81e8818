#include "ui/core/element/UIElementWatcher.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace {
// The gates this thread is inside, once per visit.
thread_local std::vector<const UILifeGate*> tVisiting;
}  // namespace

void UILifeGate::Enter() const {
    tVisiting.push_back(this);
    visitors_.fetch_add(1);
}

void UILifeGate::Leave() const {
    visitors_.fetch_sub(1);
    tVisiting.erase(std::find(tVisiting.begin(), tVisiting.end(), this));
}

void UILifeGate::WaitForVisitors() const {
    const auto own = std::count(tVisiting.begin(), tVisiting.end(), this);
    // Visits are short (a lock that is refused once the window has quit, a few calls).
    while (visitors_.load() > own) std::this_thread::yield();
}
