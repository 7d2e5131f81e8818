#pragma once
// The desktop tools behind the file context menu: "xdg-open" (or "gio open") shows a
// folder in the file manager, "gio trash" moves files to the trash. Tools are found on
// PATH and started with an argument vector, never through a shell, so that any file name
// (quotes, newlines, a leading '-') reaches the tool as it is.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// Where the tools were found; an empty path: not installed.
struct UIShellTools {
    std::string xdgOpen;
    std::string gio;

    // Looks the tools up on the PATH of the process.
    static UIShellTools Find();
    bool CanOpenFolder() const { return !xdgOpen.empty() || !gio.empty(); }
    bool CanTrash() const { return !gio.empty(); }

    // Argument vectors (the tool's path first); empty when the tool is missing or there
    // is nothing to act on.
    std::vector<std::string> OpenContainingFolder(const std::string& path) const;
    std::vector<std::string> MoveToTrash(const std::vector<std::string>& paths) const;
    std::vector<std::string> OpenTrash() const;
};

// The executable file of that name on the search path (colon-separated folders); empty
// when none.
std::string FindExecutable(const char* name, const char* searchPath);

// The path made absolute against the working folder (so that it never starts with '-').
std::string AbsolutePath(const std::string& path);
// The folder holding the path's last component ("/" for a top-level entry).
std::string ContainingFolder(const std::string& path);

// Starts argv[0] with the arguments and the process's environment. 0 with the child's
// id, or the negative errno (an empty vector gives -EINVAL).
int32_t SpawnTool(const std::vector<std::string>& argv, pid_t* child);
// Starts the tool and reaps it in the background once it ends.
int32_t StartTool(const std::vector<std::string>& argv);
