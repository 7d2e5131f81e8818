/*
 * Chooses folders by trying one source after another until one gives a usable value.
 * GetEnvironment turns an unset variable into an empty string, so a variable that is unset and one
 * that is set to nothing both pass the choice on to the next source. The result is only a path:
 * the folder is neither created nor checked for existence.
 */
#include "platform/Folders.h"

#include <cstdlib>
#include <fstream>

namespace platform {

namespace {

// "/a//" becomes "/a", while a lone "/" is kept because it names the root.
std::string WithoutTrailingSeparator(std::string path) {
    while (path.size() > 1 && path.back() == kPathSeparator) path.pop_back();
    return path;
}

// Reads XDG_DOCUMENTS_DIR="$HOME/..." from the user-dirs file; empty when absent.
std::string DocumentsFromUserDirs(const std::string& home) {
    std::string config = GetEnvironment("XDG_CONFIG_HOME");
    if (config.empty()) config = home + "/.config";
    std::ifstream file(config + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(file, line)) {
        // The key must start the line, so commented-out lines are passed over, and the first match
        // decides.
        if (line.compare(0, key.size(), key) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // With home "/h", the value "$HOME/Docs" becomes "/h/Docs".
        if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
        // The user-dirs convention: a value equal to $HOME means "not set".
        if (value.empty() || value[0] != '/' || WithoutTrailingSeparator(value) == home) return {};
        return value;
    }
    return {};
}

}  // namespace

std::string GetEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string DocumentsFolder() {
    std::string dir = GetEnvironment("VORL_DOCUMENTS_DIR");
    if (!dir.empty()) return WithoutTrailingSeparator(dir);
    std::string home = GetEnvironment("HOME");
    if (home.empty()) home = "/tmp";
    dir = DocumentsFromUserDirs(home);
    if (!dir.empty()) return WithoutTrailingSeparator(dir);
    return WithoutTrailingSeparator(home) + "/Documents";
}

std::string TempFolder() {
    std::string dir = GetEnvironment("VORL_TEMP_DIR");
    if (dir.empty()) dir = GetEnvironment("TMPDIR");
    if (dir.empty()) dir = "/tmp";
    return WithoutTrailingSeparator(dir);
}

}  // namespace platform
