#pragma once
// What a file dialog is asked for and what it answers, and the backend that shows it. The
// real backend runs the desktop's dialog program; tests install a scripted one.

#include <memory>
#include <string>
#include <vector>

enum class UIFileDialogKind { OpenOne, OpenSeveral, Save, Folder };

// A panel's mode bits: 0x4 without 0x2 picks a folder, else 0x1 saves, else 0x8 opens
// several files, else one file is opened.
UIFileDialogKind FileDialogKindForMode(int mode);

struct UIFileTypeFilter {
    std::string name;
    std::vector<std::string> masks;  // "*.wav", "*.aif", ...
};

constexpr size_t kMaxFileTypeFilters = 8;

// "Name:mask;mask:Name:mask..." split at every ':' into (name, masks) pairs; a name
// without a pattern is left out, and at most kMaxFileTypeFilters pairs are kept.
std::vector<UIFileTypeFilter> ParseFileTypes(const std::string& text);

struct UIFileDialogRequest {
    UIFileDialogKind kind = UIFileDialogKind::OpenOne;
    std::string title;
    std::string startFolder;
    std::string fileName;                   // proposed name, for saving
    std::vector<UIFileTypeFilter> filters;  // the first one is selected
    bool confirmOverwrite = false;
};

enum class UIFileDialogStatus { Chosen, Cancelled, CannotOpen, Failed };

struct UIFileDialogAnswer {
    UIFileDialogStatus status = UIFileDialogStatus::Cancelled;
    std::vector<std::string> paths;  // as the user chose them, byte for byte
    std::string error;               // for CannotOpen and Failed
};

class UIFileDialogBackend {
public:
    virtual ~UIFileDialogBackend() = default;
    // Shows the dialog and returns when the user has answered; runs on the panel's thread.
    virtual UIFileDialogAnswer Run(const UIFileDialogRequest& request) = 0;
};

// The backend panels use: the one installed, else the desktop's.
std::shared_ptr<UIFileDialogBackend> CurrentFileDialogBackend();
// Null goes back to the desktop's.
void SetFileDialogBackend(std::shared_ptr<UIFileDialogBackend> backend);
