#pragma once
// The desktop's file dialog: zenity, or kdialog on a KDE desktop (or when zenity is
// missing), started with an argument vector. Without either the dialog cannot open and
// its error names both programs.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/dialogs/UIFileDialogBackend.h"

// zenity prints several chosen files joined by this: a path never holds an empty
// component, so it cannot occur inside one, newlines and quotes in names included.
inline constexpr const char* kZenitySeparator = "//";

std::vector<std::string> ZenityArguments(const std::string& program,
                                         const UIFileDialogRequest& request);
std::vector<std::string> KDialogArguments(const std::string& program,
                                          const UIFileDialogRequest& request);
// The chosen paths from a program's output: the one line ending is taken off the end,
// and several files are split at the separator (empty: nothing is split).
std::vector<std::string> SplitDialogOutput(std::string output, const std::string& separator);

class UIDesktopFileDialog : public UIFileDialogBackend {
public:
    UIFileDialogAnswer Run(const UIFileDialogRequest& request) override;

    // Told the process id once the dialog program runs (tests use it to close it).
    void SetStartedHandler(std::function<void(pid_t)> handler) { started_ = std::move(handler); }

private:
    std::function<void(pid_t)> started_;
};
