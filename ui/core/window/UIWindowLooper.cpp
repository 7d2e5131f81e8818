// The window as a looper: running, quitting, close requests, the lock owner and the order
// in which a window comes apart.
#include <algorithm>

#include "base/messaging/PMessage.h"
#include "base/threads/PThread.h"
#include "base/threads/TimerManager.h"
#include "platform/Clock.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/window/UIHelpController.h"
#include "ui/core/window/UITextEditSession.h"
#include "ui/core/window/UIWindowBase.h"

namespace {
// Lets threads that were already inside the window finish before it is torn down.
constexpr int64_t kQuitSettleMilliseconds = 50;
}  // namespace

UIWindowBase::~UIWindowBase() {
    // Watchers learn first; a press that runs into this returns without touching the window.
    life_->End();
    // The platform class's part is gone by now (its destructor quit the window while it was
    // whole): only the base's own teardown is left, and it must not reach the platform.
    SetPlatform(nullptr);
    CloseWindow(false);
    EndMouseInput();
    delete timerManager_;
    timerManager_ = nullptr;
    if (root_) {
        root_->DetachFromWindow();
        delete root_;
        root_ = nullptr;
    }
    // Deleted by a thread inside it (a press that closes its window): the levels it still
    // holds go with the window.
    while (IsLockedByCaller()) UnlockWindow();
}

void UIWindowBase::Show() {
    Run();
    ShowWindow();
}

uint32_t UIWindowBase::Run() {
    if (ThreadId() != 0) return 0;
    if (root_ && !HasQuit() && LockWindow()) {
        root_->ComputeLimits();
        float w = root_->PrefW(), h = root_->PrefH();
        if (initialSize_[0] > 0 && initialSize_[1] > 0) {
            w = initialSize_[0];
            h = initialSize_[1];
        }
        if (initialPosition_.x >= 0 && initialPosition_.y >= 0) MoveTo(initialPosition_);
        float minW = root_->MinW(), maxW = root_->MaxW(), minH = root_->MinH(),
              maxH = root_->MaxH();
        // A maximum below the minimum wins.
        w = std::min(std::max(w, minW), maxW);
        h = std::min(std::max(h, minH), maxH);
        root_->ResizeTo(w, h, true);
        float s = displayScale_;
        SetSizeLimits(minW / s, maxW / s, minH / s, maxH / s);
        ResizeWindow(w / s, h / s);
        root_->LayoutChildren(w, h);
        root_->Invalidate(false);
        laidOut_ = true;
        UnlockWindow();
    }
    if (ThreadId() != 0) return 0;
    return PLooper::Run();
}

bool UIWindowBase::MessageReceived(PMessage* message) {
    if (message->what == kWhatQuitRequest && (flags_ & UI_WINDOW_HIDE_ON_CLOSE)) {
        HideWindow();
        message->AddBool("quit", false);
    }
    return PLooper::MessageReceived(message);
}

void UIWindowBase::SetLockOwner(uint32_t threadId) {
    lock_.SetOwnerThreadId(threadId);
    PLooper::SetLockOwner(threadId);
}

void UIWindowBase::Quit() {
    CloseWindow(true);
    if (ThreadId() == 0) return;
    // The looper's own quit ends its thread and deletes the window, so nobody could give
    // back the levels the quitting thread still holds.
    while (IsLockedByCaller()) UnlockWindow();
    PLooper::Quit();
}

void UIWindowBase::CloseWindow(bool destroyPlatform) {
    if (closed_.exchange(true)) return;
    std::function<void(UIWindowBase*)> quitHandler;
    {
        std::lock_guard<std::mutex> guard(handlerLock_);
        quitHandler = quitHandler_;
    }
    if (quitHandler) quitHandler(this);
    EndTextEditing(false);
    bool locked = LockWindow();
    while (!layers_.Empty()) CloseLayerRecord(layers_.Top(), true, true);
    mouse_.ClearTracked();
    if (locked) UnlockWindow();
    // Only told to stop here: the thread may be waiting for a lock that the caller holds,
    // and it lets go once the window is closed below.
    animator_.Stop();
    if (root_) root_->RemoveAllChildren(false, true);
    if (ThreadId() != 0 || animator_.ThreadStarted())
        platform::SleepMilliseconds(kQuitSettleMilliseconds);
    animator_.Close();
    lock_.Close();
    if (destroyPlatform) DestroyPlatformWindow();
    animator_.StopAndJoin();
    FreeAnimations();
    // From here only the quitting thread may lock; waiting once lets a thread that is
    // still inside the lock leave it.
    SetLockOwner(CurrentThreadId());
    lock_.WaitForHolders();
}

TimerManager* UIWindowBase::GetTimerManager() {
    std::lock_guard<std::mutex> guard(timerManagerLock_);
    if (!timerManager_) timerManager_ = new TimerManager(true, [this] { return Now(); });
    return timerManager_;
}
