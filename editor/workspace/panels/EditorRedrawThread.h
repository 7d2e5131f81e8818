#pragma once
// EditorRedrawThread: the thread that redraws an envelope editor after its parameters
// changed on the window's threads (a row dragged, a value typed, automation). Requests are
// coalesced: a burst of them while the thread sleeps wakes it once and costs one redraw,
// and a request while it redraws costs one more. Idle, it sleeps on its semaphore.
//
// The thread reaches the editor only through RequestRebuild, which takes no window lock,
// and only under the record's small lock, which the owner takes to change or clear the
// editor: so the owner may stop the thread, or swap the editor, while it holds the window
// lock, and a cleared editor is never touched again.

#include <atomic>
#include <cstdint>
#include <memory>

class PThread;
class UIADSREnvelopeEditor;

class EditorRedrawThread {
public:
    // Starts the thread (it waits for the first request).
    explicit EditorRedrawThread(UIADSREnvelopeEditor* editor);
    // Clears the editor, wakes the thread and waits for its end.
    ~EditorRedrawThread();
    EditorRedrawThread(const EditorRedrawThread&) = delete;
    EditorRedrawThread& operator=(const EditorRedrawThread&) = delete;

    // From any thread: the editor is to be redrawn.
    void Request();
    // The editor to redraw from now on (null: none); the old one is not touched after.
    void SetEditor(UIADSREnvelopeEditor* editor);

    // For tests: requests made, times the thread woke from its wait, and its rounds of
    // redrawing (with or without an editor).
    int64_t Requests() const;
    int64_t Wakes() const;
    int64_t Redraws() const;

private:
    struct Record;
    static void Run(const std::shared_ptr<Record>& record);
    std::shared_ptr<Record> record_;
    std::unique_ptr<PThread> thread_;
};
