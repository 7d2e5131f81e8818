#pragma once
// ScopeLink: what a partial viewer and its worker thread share. Each of the two holds one
// reference; the last to let go frees it, so that neither has to wait for the other. The
// viewer cuts the link (viewer null, stop set) under its lock when it closes, and the
// worker touches the viewer only under that lock while the link still names it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class PartialScope;
class UIPartialViewer;

struct ScopeLink {
    ScopeLink(UIPartialViewer* owner, PartialScope* watched);
    ~ScopeLink();
    ScopeLink(const ScopeLink&) = delete;
    ScopeLink& operator=(const ScopeLink&) = delete;

    // Drops one reference; frees the link when it was the last.
    static void Drop(ScopeLink* link);

    std::mutex lock;
    // Wakes the worker's pause early when the link is cut.
    std::condition_variable wake;
    UIPartialViewer* viewer;
    PartialScope* scope;
    bool stop = false;
    // The viewer has drawn the last snapshot: the worker may ask for the next.
    bool refresh = true;
    // The worker is inside the scope's Capture (or about to enter it).
    bool inCapture = false;
    // The viewer and the worker.
    std::atomic<int32_t> refs{2};
};
