// UIWindowSDL's drags of messages between the program's own windows. The drag runs on the
// thread that started it (the mouse-event worker) and reads the pointer as the UI thread
// last saw it: SDL keeps the pointer captured by the pressed window, so its positions go
// on past the window's edges.
#include <chrono>
#include <thread>

#include "ui/core/dragdrop/UIDragSession.h"
#include "ui/core/platform/InputState.h"
#include "ui/core/platform/UIWindowSDL.h"

namespace {
constexpr auto kDragPollPeriod = std::chrono::milliseconds(10);
}  // namespace

void UIWindowSDL::DragMessage(PMessage* message, PBufferWindow*, PPoint, PBufferWindow* copyImage,
                              PBufferWindow*) {
    if (!message || dragging_.exchange(true)) return;
    escapePressed_ = false;
    UIDragLoopInput input;
    input.pointer = [this](PPoint* where, int* buttons) { pointer_.Get(where, buttons); };
    input.modifiers = [] { return GetModifierKeys(); };
    input.escape = [this] { return escapePressed_.load(); };
    input.pause = [] { std::this_thread::sleep_for(kDragPollPeriod); };
    RunDragLoop(*message, this, copyImage != nullptr, input);
    dragging_ = false;
}
