// The viewer's worker thread and the link it shares with the viewer.
#include <chrono>
#include <thread>

#include "base/threads/PThread.h"
#include "editor/curves/viewer/ScopeLink.h"
#include "editor/curves/viewer/UIPartialViewer.h"

namespace {
std::atomic<int32_t> gLiveWorkers{0};
std::atomic<int32_t> gLiveLinks{0};
}  // namespace

ScopeLink::ScopeLink(UIPartialViewer* owner, PartialScope* watched)
    : viewer(owner), scope(watched) {
    gLiveLinks.fetch_add(1);
}

ScopeLink::~ScopeLink() {
    gLiveLinks.fetch_sub(1);
}

void ScopeLink::Drop(ScopeLink* link) {
    if (link->refs.fetch_sub(1) == 1) delete link;
}

int32_t UIPartialViewer::LiveWorkers() {
    return gLiveWorkers.load();
}

int32_t UIPartialViewer::LiveLinks() {
    return gLiveLinks.load();
}

void UIPartialViewer::StartWorker() {
    link_ = new ScopeLink(this, scope_);
    gLiveWorkers.fetch_add(1);
    worker_ = std::make_unique<PThread>("PartialScope", &UIPartialViewer::WorkerLoop,
                                        kWorkerPriority, link_);
    if (worker_->GetStatus() < 0 || worker_->Resume() != 0) {
        // No worker: the viewer draws what it has and its link has one owner.
        gLiveWorkers.fetch_sub(1);
        worker_.reset();
        link_->refs.fetch_sub(1);
    }
}

uint32_t UIPartialViewer::WorkerLoop(void* argument) {
    auto* link = static_cast<ScopeLink*>(argument);
    std::unique_lock<std::mutex> hold(link->lock);
    while (!link->stop) {
        if (link->refresh) {
            link->inCapture = true;
            PartialScope* scope = link->scope;
            hold.unlock();
            // Returns when the render thread has completed a snapshot, or null when the
            // viewer gave up on it.
            const TArray<ScopePoint>* points = scope->Capture();
            hold.lock();
            link->inCapture = false;
            if (link->stop) break;
            if (points != nullptr) {
                // The render thread leaves the points alone until the next Capture.
                link->viewer->TakeFrame(*points, scope->MaxAmplitude(), scope->MaxFrequency());
                link->refresh = false;
                // An ordinary invalidation: drawing at once would take the window lock,
                // which the viewer's destructor holds while it waits for this one.
                link->viewer->RequestRedraw();
            }
        }
        link->wake.wait_for(hold, std::chrono::microseconds(kRoundMicroseconds),
                            [link] { return link->stop; });
    }
    hold.unlock();
    ScopeLink::Drop(link);
    gLiveWorkers.fetch_sub(1);
    return 0;
}

void UIPartialViewer::CutLink() {
    if (link_ == nullptr) return;
    ScopeLink* link = link_;
    link_ = nullptr;
    PartialScope* scope = link->scope;
    {
        std::lock_guard<std::mutex> hold(link->lock);
        link->viewer = nullptr;
        link->stop = true;
    }
    link->wake.notify_all();
    // A worker inside Capture (or just entering it) waits for a snapshot that may never
    // come while nothing plays: release it until it has come out.
    const auto deadline =
        std::chrono::steady_clock::now() +
        std::chrono::milliseconds(PartialScope::kWaitRounds * PartialScope::kWaitStepMs);
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(link->lock);
            if (!link->inCapture) break;
        }
        if (std::chrono::steady_clock::now() > deadline) break;
        scope->Detach();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ScopeLink::Drop(link);
    worker_.reset();
}
