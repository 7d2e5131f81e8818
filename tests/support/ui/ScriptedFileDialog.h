#pragma once
// A file dialog backend for tests: answers from a list in order (cancel when the list is
// empty) and keeps every request it was given.

#include <deque>
#include <mutex>
#include <vector>

#include "ui/dialogs/UIFileDialogBackend.h"

class ScriptedFileDialog : public UIFileDialogBackend {
public:
    void Answer(UIFileDialogAnswer answer) {
        std::lock_guard<std::mutex> hold(lock_);
        answers_.push_back(std::move(answer));
    }
    void Choose(std::vector<std::string> paths) {
        UIFileDialogAnswer a;
        a.status = UIFileDialogStatus::Chosen;
        a.paths = std::move(paths);
        Answer(std::move(a));
    }
    UIFileDialogAnswer Run(const UIFileDialogRequest& request) override {
        std::lock_guard<std::mutex> hold(lock_);
        requests_.push_back(request);
        if (answers_.empty()) return UIFileDialogAnswer{};
        UIFileDialogAnswer a = std::move(answers_.front());
        answers_.pop_front();
        return a;
    }
    std::vector<UIFileDialogRequest> Requests() {
        std::lock_guard<std::mutex> hold(lock_);
        return requests_;
    }

private:
    std::mutex lock_;
    std::deque<UIFileDialogAnswer> answers_;
    std::vector<UIFileDialogRequest> requests_;
};
