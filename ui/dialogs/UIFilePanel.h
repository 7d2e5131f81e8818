#pragma once
// UIFilePanel: asks the user for files or a folder to open, or a file to save, without
// blocking the window's threads. Go runs the dialog on a thread of the panel's own
// ("filepanell"); when the user chose something the completion function runs there with
// the panel, which stays valid afterwards so that it can read the result.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ui/dialogs/UIFileDialogBackend.h"

class UIWindowBase;

class UIFilePanel {
public:
    // Mode bits: see FileDialogKindForMode (0 opens a file, 1 saves). Null texts are empty.
    UIFilePanel(int mode, const char* startFolder, const char* fileName, const char* title,
                std::function<void(UIFilePanel*)> completion);
    // Waits for a dialog still open.
    virtual ~UIFilePanel();
    UIFilePanel(const UIFilePanel&) = delete;
    UIFilePanel& operator=(const UIFilePanel&) = delete;

    // Names and patterns alternating, colon-separated; a pattern's masks split by ';'.
    void SetFileTypes(const char* types);
    void SetStartFolder(const char* folder);
    void SetFileName(const char* name);

    // Starts the dialog and returns at once; a panel runs one dialog at a time (a second
    // Go while one is open does nothing and returns false). The window (may be null) gets
    // the error messages.
    bool Go(UIWindowBase* window);
    // Returns once the dialog started by Go has ended and its completion has run.
    void WaitUntilDone();

    // -1 until a dialog succeeded, 0 then.
    int Result() const { return result_; }
    UIFileDialogKind Kind() const { return FileDialogKindForMode(mode_); }
    // The chosen path; for several files each path followed by a line feed (a name that
    // holds a line feed is only told apart through Paths).
    const char* Path() const { return path_.c_str(); }
    const std::vector<std::string>& Paths() const { return paths_; }
    // The result's parent folder and last component; valid until the next call.
    const char* Folder();
    const char* FileName();
    // Why the last dialog failed or could not open; empty otherwise.
    const std::string& ErrorText() const { return error_; }
    // What the backend was asked last (for tests and diagnostics).
    const UIFileDialogRequest& LastRequest() const { return request_; }

private:
    void RunDialog();
    UIFileDialogRequest BuildRequest() const;

    int mode_;
    std::string startFolder_, fileName_, title_, fileTypes_;
    std::string path_, folder_, leaf_;
    std::vector<std::string> paths_;
    std::string error_;
    UIFileDialogRequest request_;
    std::function<void(UIFilePanel*)> completion_;
    int result_ = -1;
    UIWindowBase* window_ = nullptr;
    std::thread thread_;
    std::mutex doneLock_;
    std::condition_variable doneSignal_;
    bool running_ = false;
};
