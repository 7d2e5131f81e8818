#pragma once
// PFile: the handle on one file or directory through a UTF-8 path. Byte access,
// positioning and size for files; listing, creation, renaming, moving and deletion for
// directories. Paths are stored absolute with '/' separators ('\' in a given path is read
// as a separator too). Answers are 0, -1 or one of the kStatus codes; nothing throws.

#include <cstdint>
#include <string>

#include "base/containers/TArray.h"
#include "base/containers/TObjectList.h"
#include "base/strings/PString.h"
#include "platform/DirectorySearch.h"
#include "platform/File.h"

class PList;

class PFile {
public:
    // Open modes (bit set).
    static constexpr int kModeRead = 0x000;
    static constexpr int kModeWrite = 0x001;
    static constexpr int kModeReadWrite = 0x002;
    static constexpr int kModeCreateAlways = 0x100;
    static constexpr int kModeTruncateExisting = 0x200;
    // Creates or empties a file for writing.
    static constexpr int kModeCreate = kModeCreateAlways | kModeReadWrite;

    static constexpr int32_t kStatusNotFound = static_cast<int32_t>(0x80006002);
    static constexpr int32_t kStatusIsDirectory = static_cast<int32_t>(0x80006004);
    static constexpr int32_t kStatusNotDirectory = static_cast<int32_t>(0x80006005);

    static constexpr int32_t kKindFile = 0;
    static constexpr int32_t kKindDirectory = 1;

    // ReadAll refuses files larger than this (256 MiB).
    static constexpr int64_t kMaxReadAllSize = 0x10000000;

    PFile() = default;
    PFile(const PString& path, int mode);
    PFile(const char* path, int mode);
    // folder + "/" + name; the folder alone when name is null.
    PFile(const char* folder, const char* name, int mode);
    PFile(const PFile&) = delete;
    PFile& operator=(const PFile&) = delete;

    virtual ~PFile();
    // Byte access. A directory answers kStatusIsDirectory, a failed open its status, a
    // closed file kStatusNotFound.
    virtual int32_t Read(void* buffer, int32_t count);
    // Reads at a position from the start; the file position is left where it was.
    virtual int32_t ReadAt(int64_t position, void* buffer, int32_t count);
    virtual int32_t Write(const void* buffer, int32_t count);
    virtual int32_t WriteAt(int64_t position, const void* buffer, int32_t count);
    // whence: 0 from the start, 1 from the current position, anything else from the end.
    virtual int64_t Seek(int64_t offset, int whence);
    virtual int64_t Rewind();
    virtual int64_t GetSize();

    // Closes what is held, then opens the path; the new status.
    int32_t SetTo(const char* path, int mode);
    int32_t SetTo(const PString& path, int mode) { return SetTo(path.String(), mode); }
    int32_t SetTo(const char* folder, const char* name, int mode);
    void Unset();

    const PString& Path() const { return path_; }
    PString Leaf() const;
    int32_t InitCheck() const { return status_; }
    bool Exists() const { return exists_; }
    bool IsFile() const { return kind_ == kKindFile; }
    bool IsDirectory() const { return kind_ == kKindDirectory; }

    // Ends an open file at the current position.
    void Truncate();
    // Returns once what was written is on the storage device. 0, -1 when the device
    // reports an error, or the guard status of a directory or closed file.
    int32_t Flush();
    // Reads a whole file of 1 to kMaxReadAllSize bytes into a new block the caller frees
    // with std::free. A null block pointer only checks the size. count receives what the
    // read answered. 0, -1 for a size out of range, or the file's status.
    int32_t ReadAll(uint8_t** block, int32_t* count);
    // The same with two zero bytes after the data, so the block is a terminated text.
    int32_t ReadAllText(char** block, int32_t* count);

    // Directory listing. Patterns use '*' and '?' (ASCII letters without regard to case);
    // null means "*". Names starting with '.' are hidden. 0, or -1 when the object is not
    // a readable directory or nothing (more) matches; the search is then closed.
    int32_t FindFirstEntry(PString& name, const char* pattern, bool* isDirectory,
                           bool includeHidden);
    int32_t FindNextEntry(PString& name, bool* isDirectory, bool includeHidden);
    // Appends new PString items to the list (the caller owns them).
    void CollectSubdirectories(PList& list, bool fullPaths, bool includeHidden);
    void CollectFiles(PList& list, const PString& pattern, bool fullPaths);
    TObjectList<PString*>* GetSubdirectories(bool fullPaths);
    TObjectList<PString*>* GetFiles(const PString& pattern, bool fullPaths);
    bool HasSubdirectory();
    int32_t ReadDirectory(TArray<platform::FileFindRecord>& records);
    int32_t FindFirstRecord(const char* pattern, platform::FileFindRecord* record);

    // Entry operations.
    int32_t Delete();
    // Deletes everything inside a directory; symbolic links are removed, never followed.
    int32_t DeleteContents();
    // New leaf name in the same folder; an existing entry of that name is not replaced.
    int32_t Rename(const char* newName);
    int32_t MoveToDirectory(const char* folder);
    int32_t CreateFileIn(const char* name, PFile* target);
    int32_t CreateSubdirectory(const char* name, PFile* target);
    // Opens a handle on the path as given (a handle still held is closed first) and sets
    // the state flags; the stored path stays as it is.
    int32_t ReopenHandle(const char* path, int mode);

    // Conversions; each result stays valid until the next conversion of the same kind.
    const char16_t* ToWide(const char* text);
    const char* ToNarrow(const char16_t* text);

private:
    void CloseHandle();
    int32_t ByteAccessGuard() const;
    int32_t OpenOn(const std::string& path, int mode);
    bool NextMatch(PString& name, bool* isDirectory, bool includeHidden);

    int32_t status_ = -1;
    PString path_;
    bool open_ = false;
    bool exists_ = false;
    int32_t kind_ = kKindFile;
    platform::FileHandle handle_ = platform::kInvalidFile;
    platform::DirectorySearch search_;
    std::string searchPattern_;
    std::u16string wideText_;
    std::string narrowText_;
};

// Creates a directory and every missing parent ('/' or '\' separators): 0 when the
// directory exists afterwards, -1 when it could not be made (a file in the way included).
int32_t CreateDirectoryPath(const char* path);
// '*' matches any run, '?' any character but '.'; ASCII letters compare without case.
bool MatchWildcard(const char* pattern, const char* text);
// "*.wav" compares "wav" with the end of the name, without regard to case.
bool MatchesExtension(const char* name, const char* pattern);
// Every out pointer may be null. Times are seconds since 1970, cut to 32 bits.
bool GetFileInfo(const char* path, int* isDirectory, int64_t* size, uint32_t* creationTime,
                 uint32_t* modificationTime);
// Copies a file into folder/leaf; true on success.
bool CopyFileToFolder(const char* source, const char* folder, bool failIfExists);
// Copies a file (or a folder's files) into folder/leaf, replacing nothing; true on success.
bool CopyToFolder(const char* source, const char* folder);
// An existing directory that is not a symbolic link.
bool IsDirectoryPath(const char* path);
// When something exists at the path, replaces it by the first free "base(n).ext" with n
// from 1 to 300. 0, or -1 with an empty path when every candidate is taken.
int32_t MakeUniquePath(PString& path);
// Replaces every '/' by '\' in place.
void ToBackslashes(char* text);
