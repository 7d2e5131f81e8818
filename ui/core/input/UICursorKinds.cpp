/*
 * Passes a cursor kind to whichever display function is installed, and answers the main-thread
 * question through a replaceable check.
 */
#include "ui/core/input/UICursorKinds.h"

#include <atomic>

namespace {
std::atomic<UICursorDisplay> gDisplay{nullptr};
std::atomic<bool (*)()> gIsMainThread{nullptr};
}  // namespace

void SetCursorDisplay(UICursorDisplay display) {
    gDisplay.store(display);
}

void DisplayCursorKind(int32_t kind) {
    // Loaded once into a local, so clearing the display between test and call cannot yield a null
    // call.
    if (UICursorDisplay display = gDisplay.load()) display(kind);
}

void SetCursorThreadCheck(bool (*isMainThread)()) {
    gIsMainThread.store(isMainThread);
}

bool OnCursorThread() {
    bool (*check)() = gIsMainThread.load();
    return check == nullptr || check();
}
