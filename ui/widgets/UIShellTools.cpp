/*
 * Builds command lines for the desktop's own file tools and launches them. Find fills in the tool
 * paths from PATH, the other member functions turn user paths into a vector headed by the tool,
 * and StartTool spawns that vector through SpawnTool and leaves the child to a waiting thread. An
 * empty vector stands for "nothing to run", and SpawnTool answers it with -EINVAL.
 */
#include "ui/widgets/UIShellTools.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

extern char** environ;

std::string FindExecutable(const char* name, const char* searchPath) {
    if (name == nullptr || *name == 0 || searchPath == nullptr) return {};
    const std::string path = searchPath;
    size_t start = 0;
    // The bound includes the end of the string so that a trailing empty entry counts: for "/bin:"
    // the second pass starts at 5, equal to the size, and looks in the working folder.
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        // An empty entry means the working folder.
        std::string folder = path.substr(start, end - start);
        if (folder.empty()) folder = ".";
        const std::string candidate = folder + "/" + name;
        struct stat info {};
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

UIShellTools UIShellTools::Find() {
    const char* path = std::getenv("PATH");
    UIShellTools tools;
    tools.xdgOpen = FindExecutable("xdg-open", path);
    tools.gio = FindExecutable("gio", path);
    return tools;
}

std::string AbsolutePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    std::string cwd(4096, '\0');
    if (getcwd(cwd.data(), cwd.size()) == nullptr) return "./" + path;
    cwd.resize(cwd.find('\0'));
    return cwd == "/" ? "/" + path : cwd + "/" + path;
}

std::string ContainingFolder(const std::string& path) {
    std::string p = AbsolutePath(path);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    const size_t slash = p.rfind('/');
    // "/a" and "/" both have their last slash at 0 and give "/"; "/a/b//" was trimmed to "/a/b"
    // above and gives "/a".
    return slash == 0 || slash == std::string::npos ? "/" : p.substr(0, slash);
}

std::vector<std::string> UIShellTools::OpenContainingFolder(const std::string& path) const {
    if (path.empty()) return {};
    if (!xdgOpen.empty()) return {xdgOpen, ContainingFolder(path)};
    if (!gio.empty()) return {gio, "open", ContainingFolder(path)};
    return {};
}

std::vector<std::string> UIShellTools::MoveToTrash(const std::vector<std::string>& paths) const {
    if (gio.empty() || paths.empty()) return {};
    // "--" ends gio's options; the absolute paths could not be taken for options anyway.
    std::vector<std::string> argv = {gio, "trash", "--"};
    for (const std::string& p : paths)
        if (!p.empty()) argv.push_back(AbsolutePath(p));
    // Three entries are fixed, so a vector of that size holds no file, as when every given path
    // was empty.
    return argv.size() > 3 ? argv : std::vector<std::string>{};
}

std::vector<std::string> UIShellTools::OpenTrash() const {
    if (!xdgOpen.empty()) return {xdgOpen, "trash:///"};
    if (!gio.empty()) return {gio, "open", "trash:///"};
    return {};
}

int32_t SpawnTool(const std::vector<std::string>& argv, pid_t* child) {
    if (argv.empty() || argv[0].empty()) return -EINVAL;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers borrow from argv, which must stay unchanged until posix_spawn returns.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (error != 0) return -error;
    if (child != nullptr) *child = pid;
    return 0;
}

int32_t StartTool(const std::vector<std::string>& argv) {
    pid_t pid = 0;
    const int32_t status = SpawnTool(argv, &pid);
    if (status != 0) return status;
    // A child that ended stays a zombie until it is waited for. The id is captured by value
    // because StartTool may return before the thread is done.
    std::thread([pid] {
        int ignored = 0;
        while (waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 0;
}
