/*
 * Free functions on path text that keep no state between calls. Those that reach the disk turn
 * their paths to '/' separators first and then ask the platform layer, while the two matchers and
 * ToBackslashes work on the characters alone. Both copy functions build their destination through
 * TargetInFolder, so they name the copy in the same way.
 */
#include <cstring>
#include <string>

#include "base/files/PFile.h"
#include "base/strings/FilePathText.h"
#include "platform/FileSystem.h"

namespace {

char FoldCase(char c) {
    // Only 'a' to 'z' change, whatever the locale; bytes of multi-byte UTF-8 characters pass
    // through and must match exactly.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

int32_t CreateDirectoryPath(const char* path) {
    if (!path || !*path) return -1;
    std::string full = platform::AbsolutePath(filepath::WithSlashes(path));
    if (platform::IsDirectory(full)) return 0;
    // Each missing folder from the root down; one another thread made meanwhile counts too.
    for (size_t cut = full.find('/', 1);; cut = full.find('/', cut + 1)) {
        // For "/a/b/c" the prefixes are "/a", "/a/b" and, once no '/' is left, the full path. The
        // search starts at index 1 so that the leading '/' gives no empty prefix.
        std::string prefix = cut == std::string::npos ? full : full.substr(0, cut);
        if (!platform::IsDirectory(prefix)) {
            if (platform::PathExists(prefix)) return -1;  // a file in the way
            if (!platform::MakeDirectory(prefix) && !platform::IsDirectory(prefix)) return -1;
        }
        if (cut == std::string::npos) break;
    }
    return platform::IsDirectory(full) ? 0 : -1;
}

// Goes back only to the latest '*': starPattern is the pattern after it, starText the end of the
// run it covers, and each mismatch lengthens that run by one character. With "*.wav" and "a.b.wav"
// the first '.' matches but 'w' fails on 'b', so the run grows until it covers "a.b" and the rest
// fits.
bool MatchWildcard(const char* pattern, const char* text) {
    if (!pattern || !text) return false;
    const char* p = pattern;
    const char* t = text;
    const char* starPattern = nullptr;
    const char* starText = nullptr;
    while (*t) {
        if (*p == '*') {
            if (p[1] == 0) return true;
            starPattern = ++p;
            starText = t;
            continue;
        }
        if (*p && (FoldCase(*p) == FoldCase(*t) || (*p == '?' && *t != '.'))) {
            ++p;
            ++t;
            continue;
        }
        if (!starPattern) return false;
        p = starPattern;
        t = ++starText;
    }
    // A '*' may match an empty run: with "a*" and "a" the text ends while the '*' is still unread.
    return *p == 0 || (p[0] == '*' && p[1] == 0);
}

bool MatchesExtension(const char* name, const char* pattern) {
    if (!name || !pattern) return false;
    // "*" and "*." leave nothing to compare, so they match every name. A pattern without '*' is
    // compared whole, its dot included.
    if (*pattern == '*') {
        ++pattern;
        if (*pattern == '.') ++pattern;
    }
    size_t count = std::strlen(pattern);
    size_t length = std::strlen(name);
    if (length < count) return false;
    const char* tail = name + length - count;
    for (size_t i = 0; i < count; ++i) {
        if (FoldCase(tail[i]) != FoldCase(pattern[i])) return false;
    }
    return true;
}

bool GetFileInfo(const char* path, int* isDirectory, int64_t* size, uint32_t* creationTime,
                 uint32_t* modificationTime) {
    if (!path) return false;
    platform::PathInfo info;
    if (!platform::GetPathInfo(filepath::WithSlashes(path), info)) return false;
    if (isDirectory) *isDirectory = info.isDirectory ? 1 : 0;
    if (size) *size = info.size;
    if (creationTime) *creationTime = static_cast<uint32_t>(info.creationTime);
    if (modificationTime) *modificationTime = static_cast<uint32_t>(info.modificationTime);
    return true;
}

namespace {

std::string TargetInFolder(const char* source, const char* folder) {
    // The trailing '/' is cut first so that "x/b/" still yields the leaf "b" for the destination.
    std::string from = filepath::WithoutTrailingSlash(filepath::WithSlashes(source));
    std::string into = filepath::WithoutTrailingSlash(filepath::WithSlashes(folder));
    return filepath::Join(into, filepath::LeafOf(from));
}

}  // namespace

bool CopyFileToFolder(const char* source, const char* folder, bool failIfExists) {
    if (!source || !folder || !*source || !*folder) return false;
    return platform::CopyFile(filepath::WithSlashes(source), TargetInFolder(source, folder),
                              failIfExists);
}

bool CopyToFolder(const char* source, const char* folder) {
    if (!source || !folder || !*source || !*folder) return false;
    return platform::CopyEntry(filepath::WithSlashes(source), TargetInFolder(source, folder));
}

bool IsDirectoryPath(const char* path) {
    if (!path || !*path) return false;
    return platform::IsPlainDirectory(filepath::WithSlashes(path));
}

int32_t MakeUniquePath(PString& path) {
    std::string text = path.String();
    if (!platform::PathExists(filepath::WithSlashes(text.c_str()))) return 0;
    std::string leaf = filepath::LeafOf(text);
    // The dot is looked for in the leaf only, so one in a folder name is not taken for an
    // extension. "a.tar.gz" splits at the last dot and becomes "a.tar(1).gz".
    size_t dot = leaf.find_last_of('.');
    std::string extension = dot == std::string::npos ? std::string() : leaf.substr(dot);
    std::string base = text.substr(0, text.size() - extension.size());
    for (int n = 1; n <= 300; ++n) {
        std::string candidate = base + "(" + std::to_string(n) + ")" + extension;
        if (!platform::PathExists(filepath::WithSlashes(candidate.c_str()))) {
            path = candidate.c_str();
            return 0;
        }
    }
    // Handing back a taken name would have the caller overwrite it.
    path = nullptr;
    return -1;
}

void ToBackslashes(char* text) {
    if (!text) return;
    // Going byte by byte suits UTF-8, since the bytes of a multi-byte character are all 128 or
    // more and never equal '/'.
    for (; *text; ++text) {
        if (*text == '/') *text = '\\';
    }
}
