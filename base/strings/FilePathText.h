#pragma once
// Path text helpers shared by PFile and its free functions. The separator is '/'; a
// backslash is an ordinary file-name character on this platform.

#include <string>

namespace filepath {

inline std::string WithSlashes(const char* text) {
    return text ? text : "";
}

// Without trailing separators, except for the root itself.
inline std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

inline std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// The text after the last '/'; the whole text when there is none.
inline std::string LeafOf(const std::string& path) {
    size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The text up to and including the last '/'; empty when there is none.
inline std::string FolderPrefixOf(const std::string& path) {
    size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

}  // namespace filepath
