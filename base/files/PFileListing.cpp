/*
 * Directory walking for PFile: a stepped search, one-shot scans that fill lists or records, and
 * the recursive emptying of a directory. The stepped search lives in search_ and searchPattern_,
 * so an object runs one of them at a time, while the one-shot scans use a local search and leave
 * it undisturbed. FindFirstEntry must come first, since it opens search_ and stores the pattern
 * that FindNextEntry goes on using. Scans read the disk only when the object is a directory with
 * status 0.
 */
#include <vector>

#include "base/containers/PList.h"
#include "base/files/PFile.h"
#include "base/strings/FilePathText.h"
#include "platform/FileSystem.h"

namespace {

// Splits a pattern that names a subfolder ("sub/*.wav") into folder and leaf pattern.
void SplitPattern(const std::string& folder, const char* pattern, std::string& directory,
                  std::string& leafPattern) {
    std::string text = filepath::WithSlashes(pattern && *pattern ? pattern : "*");
    size_t cut = text.find_last_of('/');
    if (cut == std::string::npos) {
        directory = folder;
        leafPattern = text;
    } else {
        directory = filepath::Join(folder, text.substr(0, cut));
        leafPattern = text.substr(cut + 1);
    }
    // A pattern such as "sub/" leaves no leaf, and an empty pattern would match no name at all.
    if (leafPattern.empty()) leafPattern = "*";
}

}  // namespace

// Both filters run before anything is written, so name and isDirectory keep their old values when
// no entry is left.
bool PFile::NextMatch(PString& name, bool* isDirectory, bool includeHidden) {
    platform::DirectoryEntry entry;
    while (search_.Next(entry)) {
        if (entry.hidden && !includeHidden) continue;
        if (!MatchWildcard(searchPattern_.c_str(), entry.name.c_str())) continue;
        name = entry.name.c_str();
        if (isDirectory) *isDirectory = entry.isDirectory;
        return true;
    }
    return false;
}

int32_t PFile::FindFirstEntry(PString& name, const char* pattern, bool* isDirectory,
                              bool includeHidden) {
    // Closed ahead of the guard, so that after a failed start FindNextEntry cannot carry on with
    // an earlier search.
    search_.Close();
    if (kind_ != kKindDirectory || status_ != 0) return -1;
    std::string directory;
    SplitPattern(path_.String(), pattern, directory, searchPattern_);
    if (!search_.Open(directory)) return -1;
    return NextMatch(name, isDirectory, includeHidden) ? 0 : -1;
}

int32_t PFile::FindNextEntry(PString& name, bool* isDirectory, bool includeHidden) {
    if (!search_.IsOpen()) return -1;
    return NextMatch(name, isDirectory, includeHidden) ? 0 : -1;
}

void PFile::CollectSubdirectories(PList& list, bool fullPaths, bool includeHidden) {
    if (kind_ != kKindDirectory || status_ != 0) return;
    // Every name starting with '.' is hidden here, so includeHidden adds nothing more.
    (void)includeHidden;
    platform::DirectorySearch search;
    if (!search.Open(path_.String())) return;
    platform::DirectoryEntry entry;
    while (search.Next(entry)) {
        if (!entry.isDirectory || entry.name[0] == '.') continue;
        std::string text = fullPaths ? filepath::Join(path_.String(), entry.name) : entry.name;
        list.AddItem(new PString(text.c_str()));
    }
}

void PFile::CollectFiles(PList& list, const PString& pattern, bool fullPaths) {
    if (kind_ != kKindDirectory || status_ != 0) return;
    std::string directory, leafPattern;
    SplitPattern(path_.String(), pattern.String(), directory, leafPattern);
    platform::DirectorySearch search;
    if (!search.Open(directory)) return;
    platform::DirectoryEntry entry;
    while (search.Next(entry)) {
        if (entry.isDirectory || entry.name[0] == '.') continue;
        if (!MatchWildcard(leafPattern.c_str(), entry.name.c_str())) continue;
        // Joined to the searched directory rather than to path_, so a pattern with a subfolder
        // yields paths that include it. Without fullPaths the subfolder is lost and only the leaf
        // name is listed.
        std::string text = fullPaths ? filepath::Join(directory, entry.name) : entry.name;
        list.AddItem(new PString(text.c_str()));
    }
}

TObjectList<PString*>* PFile::GetSubdirectories(bool fullPaths) {
    // The caller receives a new list even when the directory cannot be read; an empty list
    // therefore does not tell failure from no match.
    auto* list = new TObjectList<PString*>();
    CollectSubdirectories(*list, fullPaths, true);
    return list;
}

TObjectList<PString*>* PFile::GetFiles(const PString& pattern, bool fullPaths) {
    auto* list = new TObjectList<PString*>();
    CollectFiles(*list, pattern, fullPaths);
    return list;
}

bool PFile::HasSubdirectory() {
    if (kind_ != kKindDirectory || status_ != 0) return false;
    platform::DirectorySearch search;
    if (!search.Open(path_.String())) return false;
    platform::DirectoryEntry entry;
    while (search.Next(entry)) {
        // The name is not looked at, so a folder starting with '.' counts here although
        // CollectSubdirectories leaves it out.
        if (entry.isDirectory) return true;
    }
    return false;
}

int32_t PFile::ReadDirectory(TArray<platform::FileFindRecord>& records) {
    // The array is reset before the guard, so a caller that gets -1 finds no records of an earlier
    // call in it.
    records.AllocateZeroed(128);
    records.SetGrowStep(256);
    records.SetCount(0);
    if (kind_ != kKindDirectory || status_ != 0) return -1;
    platform::DirectorySearch search;
    if (!search.Open(path_.String())) return -1;
    platform::DirectoryEntry entry;
    platform::FileFindRecord record;
    while (search.Next(entry)) {
        if (search.FillRecord(entry.name, record)) records.AddItem(record);
    }
    return 0;
}

int32_t PFile::FindFirstRecord(const char* pattern, platform::FileFindRecord* record) {
    if (kind_ != kKindDirectory || status_ != 0) return -1;
    std::string directory, leafPattern;
    SplitPattern(path_.String(), pattern, directory, leafPattern);
    platform::DirectorySearch search;
    if (!search.Open(directory)) return -1;
    platform::DirectoryEntry entry;
    while (search.Next(entry)) {
        if (!MatchWildcard(leafPattern.c_str(), entry.name.c_str())) continue;
        // Filled locally first: the caller's record changes only on success, and a null record
        // turns the call into a test for a match.
        platform::FileFindRecord found;
        if (!search.FillRecord(entry.name, found)) continue;
        if (record) *record = found;
        return 0;
    }
    return -1;
}

namespace {

// Empties a directory; links are removed, never followed. Single failures are skipped.
void DeleteTree(const std::string& directory, int depth) {
    platform::DirectorySearch search;
    if (!search.Open(directory)) return;
    // The entries are gathered before the first removal, because changing a directory while it is
    // being read can skip or repeat entries.
    std::vector<platform::DirectoryEntry> entries;
    platform::DirectoryEntry entry;
    while (search.Next(entry)) entries.push_back(entry);
    for (const platform::DirectoryEntry& item : entries) {
        std::string path = filepath::Join(directory, item.name);
        // A link to a directory takes the other branch, so the link itself goes and the contents
        // of its target stay.
        if (item.isDirectory && !item.isLink) {
            // Limits the recursion, which holds a search and an entry list on each level. A folder
            // below the limit goes to RemoveDirectory without being emptied.
            if (depth < 512) DeleteTree(path, depth + 1);
            platform::RemoveDirectory(path);
        } else {
            platform::RemoveFile(path);
        }
    }
}

}  // namespace

int32_t PFile::DeleteContents() {
    if (kind_ != kKindDirectory || status_ != 0) return -1;
    // The stepped search may still be reading this directory, so it ends before the entries
    // disappear. The 0 returned below only says that the pass was made, not that the directory is
    // empty.
    search_.Close();
    DeleteTree(path_.String(), 0);
    return 0;
}
