// ModuleHandle: the shared record of a panel's module and the edit steps over it.

#include "editor/context/ModuleHandle.h"

#include <utility>

struct ModuleHandle::Record {
    PartialProcessor* processor = nullptr;
    std::mutex* soundMutex = nullptr;
    bool attached = true;
    std::function<void()> notice;
};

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
    if (!IsAttached()) return EditStep(false, {});
    if (record_->soundMutex == nullptr) return EditStep(true, {});
    return EditStep(true, std::unique_lock<std::mutex>(*record_->soundMutex));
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
}
