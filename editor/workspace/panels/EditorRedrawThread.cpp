// The envelope editor's redraw thread.

#include "editor/workspace/panels/EditorRedrawThread.h"

#include <mutex>

#include "base/threads/PSemaphore.h"
#include "base/threads/PThread.h"
#include "editor/curves/envelopes/UIADSREnvelopeEditor.h"

struct EditorRedrawThread::Record {
    // Requests since the thread last woke; -1 while it waits.
    std::atomic<int32_t> pending{0};
    PSemaphore semaphore;
    std::atomic<bool> stop{false};
    std::mutex editorLock;
    UIADSREnvelopeEditor* editor = nullptr;
    std::atomic<int64_t> requests{0};
    std::atomic<int64_t> wakes{0};
    std::atomic<int64_t> redraws{0};
};

EditorRedrawThread::EditorRedrawThread(UIADSREnvelopeEditor* editor)
    : record_(std::make_shared<Record>()) {
    record_->editor = editor;
    // The thread holds its own reference: the record lives until both are done with it.
    thread_ = std::make_unique<PThread>([record = record_] { Run(record); });
    thread_->Resume();
}

EditorRedrawThread::~EditorRedrawThread() {
    SetEditor(nullptr);
    record_->stop.store(true);
    record_->semaphore.Release(1);
    thread_->WaitForExit();
}

void EditorRedrawThread::Request() {
    record_->requests.fetch_add(1);
    // Only a request that finds the thread waiting wakes it: the others are counted and
    // the running thread goes round once more for them.
    if (record_->pending.fetch_add(1) < 0) record_->semaphore.Release(1);
}

void EditorRedrawThread::SetEditor(UIADSREnvelopeEditor* editor) {
    std::lock_guard<std::mutex> hold(record_->editorLock);
    record_->editor = editor;
}

int64_t EditorRedrawThread::Requests() const {
    return record_->requests.load();
}
int64_t EditorRedrawThread::Wakes() const {
    return record_->wakes.load();
}
int64_t EditorRedrawThread::Redraws() const {
    return record_->redraws.load();
}

void EditorRedrawThread::Run(const std::shared_ptr<Record>& record) {
    while (!record->stop.load()) {
        if (record->pending.fetch_sub(1) - 1 < 0) {
            record->semaphore.Acquire();
            record->wakes.fetch_add(1);
            if (record->stop.load()) break;
        }
        record->pending.store(0);
        record->redraws.fetch_add(1);
        std::lock_guard<std::mutex> hold(record->editorLock);
        if (record->editor != nullptr) record->editor->RequestRebuild();
    }
}
