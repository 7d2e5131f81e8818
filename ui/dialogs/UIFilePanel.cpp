/*
 * Runs one file dialog at a time on a thread owned by the panel. Go marks the panel as running and
 * starts the thread, which builds the request, waits for the backend's answer, stores the result
 * and calls the completion before the running mark is cleared. The setters and result fields are
 * not covered by doneLock_, which guards only running_, so they belong before Go or after the
 * dialog has ended.
 */
#include "ui/dialogs/UIFilePanel.h"

#include <pthread.h>
#include <sys/stat.h>

#include <cstdio>

#include "base/strings/PString.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"

namespace {

bool IsFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

const char kAlertTitle[] = "Critical error";

}  // namespace

UIFilePanel::UIFilePanel(int mode, const char* startFolder, const char* fileName, const char* title,
                         std::function<void(UIFilePanel*)> completion)
    : mode_(mode),
      startFolder_(startFolder ? startFolder : ""),
      fileName_(fileName ? fileName : ""),
      title_(title ? title : ""),
      completion_(std::move(completion)) {}

// Every wait for the dialog's thread lets the window locks go: its completion and its
// error box may need the window.
UIFilePanel::~UIFilePanel() {
    // Declared before the join, so the window locks come back only after the thread has ended.
    UIWindowUnlockedWait unlocked;
    if (thread_.joinable()) thread_.join();
}

void UIFilePanel::SetFileTypes(const char* types) {
    fileTypes_ = types ? types : "";
}
void UIFilePanel::SetStartFolder(const char* folder) {
    startFolder_ = folder ? folder : "";
}
void UIFilePanel::SetFileName(const char* name) {
    fileName_ = name ? name : "";
}

UIFileDialogRequest UIFilePanel::BuildRequest() const {
    UIFileDialogRequest request;
    request.kind = Kind();
    request.title = title_;
    request.fileName = fileName_;
    request.startFolder = startFolder_;
    // A save dialog whose folder is gone opens at the root; the others where the dialog
    // program likes.
    if (!IsFolder(request.startFolder))
        request.startFolder = request.kind == UIFileDialogKind::Save ? "/" : "";
    // A folder dialog gets no filters, whatever SetFileTypes was given.
    if (request.kind != UIFileDialogKind::Folder) request.filters = ParseFileTypes(fileTypes_);
    request.confirmOverwrite = request.kind == UIFileDialogKind::Save;
    return request;
}

bool UIFilePanel::Go(UIWindowBase* window) {
    {
        std::lock_guard<std::mutex> hold(doneLock_);
        // The completion runs while running_ is still true, so a Go from inside it returns false.
        if (running_) return false;
        running_ = true;
    }
    // A finished thread stays joinable until joined, and assigning to a joinable std::thread ends
    // the program.
    if (thread_.joinable()) {
        UIWindowUnlockedWait unlocked;
        thread_.join();
    }
    // Only the result is reset: path_ and paths_ keep the previous choice until another succeeds,
    // so Result has to be looked at first.
    result_ = -1;
    window_ = window;
    thread_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "filepanell");
        RunDialog();
        std::lock_guard<std::mutex> hold(doneLock_);
        running_ = false;
        doneSignal_.notify_all();
    });
    return true;
}

void UIFilePanel::WaitUntilDone() {
    UIWindowUnlockedWait unlocked;
    std::unique_lock<std::mutex> hold(doneLock_);
    // The predicate makes this return at once when no dialog runs. The completion must not call
    // it, since running_ is cleared only after the completion returns.
    doneSignal_.wait(hold, [this] { return !running_; });
}

void UIFilePanel::RunDialog() {
    request_ = BuildRequest();
    error_.clear();
    UIFileDialogAnswer answer = CurrentFileDialogBackend()->Run(request_);
    // A Chosen answer without paths is treated as no choice: result_ stays -1 and the completion
    // is not called.
    if (answer.status == UIFileDialogStatus::Chosen && !answer.paths.empty()) {
        paths_ = std::move(answer.paths);
        if (request_.kind == UIFileDialogKind::OpenSeveral) {
            path_.clear();
            for (const std::string& p : paths_) path_ += p + "\n";
        } else {
            // The other kinds promise one path, so extra ones from the backend are dropped.
            paths_.resize(1);
            path_ = paths_[0];
        }
        result_ = 0;
        if (completion_) completion_(this);
        return;
    }
    // Cancelling says nothing; a dialog that cannot open says so always, a failed one
    // only when saving (the user would otherwise believe the file was written).
    error_ = answer.error;
    bool tell =
        answer.status == UIFileDialogStatus::CannotOpen ||
        (answer.status == UIFileDialogStatus::Failed && request_.kind == UIFileDialogKind::Save);
    if (!tell) return;
    if (window_)
        window_->ShowAlert(kAlertTitle, error_.c_str(), true);
    else
        std::fprintf(stderr, "%s: %s\n", kAlertTitle, error_.c_str());
}

const char* UIFilePanel::Folder() {
    // The text is copied into folder_ because the returned pointer must outlive the temporary
    // PString.
    folder_ = PString(path_.c_str()).ParentPath().String();
    return folder_.c_str();
}

const char* UIFilePanel::FileName() {
    leaf_ = PString(path_.c_str()).Leaf().String();
    return leaf_.c_str();
}
