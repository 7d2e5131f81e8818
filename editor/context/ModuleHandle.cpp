// ModuleHandle: the shared record of a panel's module and the edit steps over it.

#include "editor/context/ModuleHandle.h"

#include <utility>

// State that a handle and its edit steps reach through a shared_ptr. Detach empties the fields but
// leaves the record itself, so a step still open can see that the module is gone.
struct ModuleHandle::Record {
    PartialProcessor* processor = nullptr;
    std::mutex* soundMutex = nullptr;
    bool attached = true;
    std::function<void()> notice;
    std::function<void()> stepEnd;
};

ModuleHandle::EditStep::~EditStep() {
    // Unlocked first, so that stepEnd runs without the sound mutex and may open a step of its own;
    // a std::mutex must not be locked twice by one thread.
    if (lock_.owns_lock()) lock_.unlock();
    if (live_ && record_ != nullptr && record_->attached && record_->stepEnd) record_->stepEnd();
}

ModuleHandle::ModuleHandle(PartialProcessor* processor, std::mutex* soundMutex)
    : record_(std::make_shared<Record>()) {
    record_->processor = processor;
    record_->soundMutex = soundMutex;
}

PartialProcessor* ModuleHandle::Processor() const {
    return IsAttached() ? record_->processor : nullptr;
}

bool ModuleHandle::IsAttached() const {
    return record_ != nullptr && record_->attached;
}

ModuleHandle::EditStep ModuleHandle::Edit() const {
    // A detached handle gives a step that is not live, with neither lock nor record. With no sound
    // mutex the step is live but holds no lock, and stepEnd still runs.
    if (!IsAttached()) return EditStep(false, {}, nullptr);
    if (record_->soundMutex == nullptr) return EditStep(true, {}, record_);
    return EditStep(true, std::unique_lock<std::mutex>(*record_->soundMutex), record_);
}

void ModuleHandle::SetStepEnd(std::function<void()> hook) {
    if (IsAttached()) record_->stepEnd = std::move(hook);
}

void ModuleHandle::SetChangeNotice(std::function<void()> notice) {
    if (IsAttached()) record_->notice = std::move(notice);
}

void ModuleHandle::Changed() const {
    if (IsAttached() && record_->notice) record_->notice();
}

void ModuleHandle::Detach() {
    if (record_ == nullptr) return;
    record_->attached = false;
    record_->processor = nullptr;
    record_->notice = nullptr;
    record_->stepEnd = nullptr;
}
