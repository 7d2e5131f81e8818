#pragma once
// PresetDB: the store of sound presets. It owns every preset the editor can browse: the
// bank files ("*.vorl") found under its root folder and its sub-folders, arranged in a
// tree of PresetNode folders, and the favourite and shared flags kept in "User.db" in the
// root folder. It reads and writes the 'PRST' preset record and the "001A"/"001B"
// containers of the bank files, saves and deletes presets as bank files, sorts them by
// name and filters them for the browser.
//
// Bank file: one or more compressed containers and records, little-endian:
//   container  int32 tag "001A" (saved) or "001B" (upload), int32 uncompressed length,
//              int32 compressed length, zlib stream of records
//   'PRST'     int32 magic, int32 metadata length M, int32 sound length S, M bytes of the
//              flattened metadata store, S bytes of the flattened sound
//   'Prst'     (older banks, read only) int32 magic, the flattened metadata store, then
//              the sound, which takes every remaining byte
// "User.db": 12-byte entries of uint64 id and int32 flags, no header.
//
// The folders and banks are the user's, or whatever was copied or linked into the folder:
// each folder is read once however many links lead to it, and what one bank and all banks
// together may take in (file bytes, what containers unpack to, what the listed presets hold)
// is bounded. What a scan leaves out is named in one message, and nothing of it is lost: a
// change to one preset of a bank of several rewrites only that preset's record, and the
// marks in "User.db" of presets never listed stay.
//
// The editor's thread and the download of the online presets share the store under its one
// lock (recursive): each public call takes it, and whoever walks a list an accessor
// answers holds a PresetDB::Hold for the walk. The download holds it only around its
// changes, never while it waits for the server.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/chunks/FourCC.h"
#include "base/containers/TList.h"
#include "base/containers/TObjectList.h"
#include "base/strings/PString.h"
#include "base/threads/PSemaphore.h"
#include "editor/context/presets/PresetNode.h"
#include "editor/context/presets/SynthPreset.h"

class PBuffer;
class PresetBankLayout;

class PresetDB {
public:
    static constexpr uint32_t kRecordMagic = FourCC("PRST");
    static constexpr uint32_t kLegacyRecordMagic = FourCC("Prst");
    // The container tags, as the bytes "001A" and "001B" read as one little-endian word.
    static constexpr uint32_t kBankContainerTag = 0x41313030;
    static constexpr uint32_t kUploadContainerTag = 0x42313030;
    // Folders nested deeper than this below the root are not read.
    static constexpr int32_t kMaxFolderDepth = 12;
    static constexpr const char* kBankExtension = ".vorl";
    static constexpr const char* kUserDatabaseName = "User.db";
    static constexpr const char* kLocalPresetsFolder = "Local Presets";
    static constexpr const char* kOnlinePresetsFolder = "Online Presets";
    static constexpr const char* kFactoryAuthor = "Factory Preset";
    // The author name of the older factory banks, read as kFactoryAuthor.
    static constexpr const char* kLegacyFactoryAuthor = "Vorl Factory";
    // Set in the identifiers of downloaded presets.
    static constexpr uint64_t kOnlineIdBit = 0x80000000ull;
    // The file path under which downloaded records are parsed.
    static constexpr const char* kOnlineFilePath = "online";
    // What the online folder is called after a failed download.
    static constexpr const char* kOnlineErrorFolder = "Online Presets (Error)";
    // In the root folder while a changed shared set still has to go up (the last upload
    // failed): the next close tries again.
    static constexpr const char* kUploadPendingName = "Upload.pending";

    // Bank file names are cut to this many bytes before the extension, so that the name
    // and the temporary name written beside it stay within what file systems allow (255).
    static constexpr int32_t kMaxBankNameBytes = 200;

    // What the store takes in. A bank's file, and what its containers unpack to in all,
    // may each take bankBytes (they are read and let go); what its listed presets hold in
    // memory (MemoryOf each, their sounds and attribute stores) may take bankMemoryBytes,
    // and what the presets of every bank hold, storeBytes. A bank over one of them is
    // refused there: presets read from it before stay listed, the rest is not read.
    struct Allowances {
        int64_t bankBytes = int64_t{32} << 20;
        // A preset of every key and a sound of 1.1 KB takes 5.4 KB with its row: 12,000 of
        // them take 61 MiB. 1,500 sounds of 22 KB take 34 MiB. A bank of records of a few
        // bytes each stops at some 34,000 presets (4.4 KB each).
        int64_t bankMemoryBytes = int64_t{144} << 20;
        // One bank's: a few small files of sounds of zeros, each within its bank's
        // allowance, cannot make a start hold more than one large bank does. The program
        // itself holds some 50 MB; what a bank unpacks to (32 MiB at most) and the sound
        // read from it are held beside the store while it is read.
        int64_t storeBytes = int64_t{144} << 20;
    };
    // What a listed preset takes in memory: what it holds, counted from the preset as read
    // (the preset, its names, its sound and every item of its attribute store, each block
    // with the allocator's own few bytes), and the row the browser shows it in.
    static int64_t MemoryOf(const SynthPreset& preset);
    // The browser's row of a listed preset (its element, its texts, its client value and
    // its toggles' states; a toggle's button, some 2.3 KB more, is made only for a row the
    // pointer reaches), as measured: the rows of 13,259 listed presets of small records,
    // laid out, took 17.9 MB from the allocator, 1.35 KB each.
    static constexpr int64_t kBrowserRowBytes = 1350;
    // A sound this large is taken out of the buffer unpacked for it rather than copied.
    static constexpr int32_t kTakenSoundBytes = 1 << 20;
    // A bank that unpacked at least this much gives the freed memory back once it is read.
    static constexpr int64_t kReturnFreedAfterBytes = int64_t{8} << 20;
    // Why a folder or bank was left out.
    enum class Refused : uint8_t {
        kFolderReadAlready,    // a link to a folder read before (itself, a parent)
        kFolderTooDeep,        // nested deeper than kMaxFolderDepth below the root
        kBankTooLarge,         // the file alone is over the bank allowance
        kBankUnpacksTooLarge,  // its containers unpack to more than the bank allowance
        kStoreFull,            // the store's allowance is taken by the banks before it
        kBankListsTooMuch,     // its presets would take more memory than the bank allowance
    };
    struct Refusal {
        PString path;
        Refused why;
        // The presets listed from the bank before it was refused.
        int32_t listed = 0;
    };
    // The first this many refusals are kept with their paths; later ones are only counted.
    static constexpr int32_t kMaxKeptRefusals = 100;
    // The paths a message names; the rest are counted.
    static constexpr int32_t kMaxNamedRefusals = 8;

    // Reads every bank below the root folder (none for an empty path; a relative one is
    // taken from the current folder) and "User.db".
    explicit PresetDB(const PString& rootPath);
    PresetDB(const PString& rootPath, const Allowances& allowances);
    // Stops and waits for a running download, writes "User.db" and uploads the shared set
    // when it changed (or the last upload failed), then frees everything.
    ~PresetDB();
    PresetDB(const PresetDB&) = delete;
    PresetDB& operator=(const PresetDB&) = delete;

    // -- records and banks --
    // Appends a 'PRST' record of the preset; the metadata store is brought up to date
    // first. A metadata-only record carries no sound (S = 0).
    void WriteRecord(SynthPreset* preset, PBuffer& dest, bool metadataOnly);
    // Reads the record at the buffer's position into the preset (fields from its metadata,
    // defaults for missing keys, the factory author rule): 0, or -1 at the end of the data,
    // on an unknown magic (its four bytes consumed) or on lengths that are negative or
    // beyond the data. With metadataOnly the preset's sound data is left as it is. With
    // mayTakeSource, a sound of at least kTakenSoundBytes that ends src and is nearly all
    // of it (all but a sixteenth) takes src's block instead of a copy, and src is left
    // empty.
    int32_t ReadRecord(SynthPreset* preset, PBuffer& src, bool metadataOnly,
                       bool mayTakeSource = false);
    // Adds the presets of a bank's bytes to the folder: 0, or -1 when the parse failed or
    // a container would unpack beyond the allowances (presets read before stay). The bytes
    // count against the allowances. filePath names the file the records came from.
    int32_t ParseBank(PBuffer& src, PresetNode* folder, const PString& filePath);
    // Reads a bank file into the folder, unless a listed preset came from it already or it
    // is over the allowances.
    void LoadBankFile(PresetNode* folder, const PString& filePath);
    // Writes the preset's record into its bank file in the folder (a "001A" container around
    // it): in place of the record it was read from when the bank is the preset's own, else
    // after the records a bank of that name holds already. Every other record of the file
    // stays as it was. 0, or -1 when it cannot be written (SaveError says why).
    int32_t WriteBankFile(SynthPreset* preset, PresetNode* folder);
    // The bank file name a preset of that name is saved under.
    static PString BankFileNameOf(const PString& name);
    // Writes the listed preset's record under the new file name in its folder, then takes it
    // out of the old bank (deleted when nothing else is in it): 0, or -1 (nothing changed)
    // when either cannot be written or another preset of the folder has that file.
    int32_t RenameBankFile(SynthPreset* preset, const PString& fileName);

    // -- saving, deleting, new presets --
    // Saves a copy of the record into the folder (the local presets folder when the path
    // is empty), replacing a preset of the same file name there. The record and newId get
    // the stored preset's new identifier. 0, or -1 for a folder outside the root or a file
    // that cannot be written.
    int32_t SavePreset(SynthPreset* record, const PString& folderPath, uint64_t* newId);
    // Takes the preset's record out of its bank file (the file is deleted when nothing else
    // is in it) and unlists it: 0, or -1 (still listed) for online, factory and unsaved
    // presets and when the file cannot be changed. The record lives on until the
    // store is destroyed, but is no longer the current preset.
    int32_t DeletePreset(SynthPreset* preset);
    // A new record (not listed): new identifier, "New Preset", user flag, creation time.
    SynthPreset* NewPreset();
    uint64_t NewPresetId();

    // -- lookups --
    SynthPreset* FindPresetById(uint64_t id) const;
    SynthPreset* FindPresetByName(const PresetNode* folder, const PString& name) const;
    SynthPreset* FindPresetInFolder(const char* folderPath, const PString& name) const;
    SynthPreset* FindPresetByFileName(const PresetNode* folder, const PString& fileName) const;
    // The node of a folder path; null outside the root or when not there.
    PresetNode* FindNode(const PString& path) const;
    // The node of a folder path, made with its missing parents; null for a path outside
    // the root or one with "." or ".." parts.
    PresetNode* GetOrCreateNode(const PString& path);
    PresetNode* GetLocalPresetsNode();

    // -- filtering and sorting --
    // Hides the presets that fail any given criterion (0 or empty passes all) and counts
    // per folder what is under it and what passes: the instrument type equals, every tag
    // bit is set, the author equals, the text occurs in the name without regard to ASCII
    // case.
    void ApplyFilter(uint32_t instrumentType, uint64_t tags, const PString& author,
                     const PString& text);
    // Appends, in list order, the presets that are not hidden and lie in the top-level
    // folder (the root stands for presets stored in the root folder itself).
    void CollectVisiblePresets(const PresetNode* topFolder, TList<SynthPreset*>& out) const;
    // Stable sort by name, ASCII letters without regard to case.
    void SortPresets();
    // Stable sort of a node's children (the root's when null): "Local Presets", then
    // "Online Presets", then the others by name in byte order.
    void SortNodes(PresetNode* node = nullptr);
    // Rich text of the preset's name, author, date, version and notes.
    PString PresetInfoText(const SynthPreset* preset) const;
    // Sum of the identifiers of the shared user presets that did not come from the
    // exchange: a change means the shared set must be uploaded again.
    uint64_t SharedSetChecksum() const;

    // -- the online exchange --
    // Starts the download of everyone's shared presets into "Online Presets" on an
    // "async" thread; done is called there with 0 (an answer came) or -1, unless the store
    // is closing by then. Once per store.
    void LoadSharedPresets(std::function<void(int32_t)> done);
    // Sends the shared user presets (an empty set too while presets of this computer are
    // online, so that they are withdrawn): 0 when sent or when there is nothing to send,
    // -1 when the request failed.
    int32_t UploadSharedPresets();
    // The uploader's name as the upload's query carries it: spaces become underscores and
    // every byte but ASCII letters, digits and "-._~" is percent-encoded.
    static PString QueryName(const PString& name);

    // Holds the store's lock for a scope.
    class Hold {
    public:
        explicit Hold(const PresetDB& store) : hold_(store.lock_) {}

    private:
        std::lock_guard<std::recursive_mutex> hold_;
    };

    // Why the last save, rename or delete failed; empty when it did not.
    const PString& SaveError() const { return saveError_; }
    // Forgets it: a save that fails before it reaches the store has a reason of its own.
    void ClearSaveError() { saveError_ = PString(); }

    // -- what a scan left out --
    const std::vector<Refusal>& Refusals() const { return refusals_; }
    // What the listed presets of every bank hold as the store counts it (MemoryOf each),
    // against the store's allowance.
    int64_t HeldBytes() const { return storeBytes_; }
    int32_t RefusedCount() const { return refusedCount_; }
    // One text for the user naming what was left out and why; empty when nothing was.
    PString RefusalMessage() const;

    // -- "User.db" --
    // Replaces the favourite and shared bits of the listed presets by the file's entries.
    void ReadUserDatabase();
    // One entry per favourite or shared user preset, and the file's entries of presets this
    // store never listed (banks left out or not read, online presets while no download
    // brought them): 0, or -1 when it cannot be written.
    int32_t WriteUserDatabase() const;

    // -- accessors --
    const PString& RootPath() const { return rootPath_; }
    const TList<SynthPreset*>& Presets() const { return presets_; }
    PresetNode* RootNode() const { return root_; }
    const TObjectList<PString*>& Authors() const { return authors_; }
    // The authors again from the presets as they are now, once each and sorted: after a
    // save, a rename or a delete changed whose presets there are. The strings Authors()
    // handed out before are gone. The caller holds the store.
    void CollectAuthors();
    SynthPreset* CurrentPreset() const { return current_; }
    void SetCurrentPreset(SynthPreset* preset) { current_ = preset; }
    uint64_t StoredSharedChecksum() const { return sharedChecksum_; }
    void SetStoredSharedChecksum(uint64_t checksum) { sharedChecksum_ = checksum; }
    bool OnlineLoading() const { return onlineLoading_ != 0; }
    void SetOnlineLoading(bool loading) { onlineLoading_ = loading ? 1 : 0; }

private:
    // Folders read by a scan, by device and inode.
    using FolderSet = std::set<std::pair<uint64_t, uint64_t>>;
    void ScanFolder(const PString& path, int32_t depth, FolderSet& read);
    void Refuse(const PString& path, Refused why);
    // Whether the bytes fit into what is left of the bank's and the store's allowance;
    // the bank is named when they do not, for overBank when it is the bank's.
    bool Fits(int64_t bytes, const PString& filePath, Refused overBank);
    // Fits, and then the bytes are counted as taken in.
    bool TakeIn(int64_t bytes, const PString& filePath, Refused overBank);
    // Whether what a preset holds fits into what is left of the bank's and the store's
    // allowance for presets; the bank is named when it does not.
    bool HasRoomFor(int64_t bytes, const PString& filePath);
    // Charges a preset read from the bank being parsed; false (refused) when it is over.
    bool TakeInPreset(const SynthPreset& preset, const PString& filePath);
    // Puts the preset's record into the bank at path as record n (after its records when n
    // is past them or negative): the number it has there, or -1 with saveError_ set.
    int32_t PutIntoBank(SynthPreset* preset, const std::string& path, int32_t n);
    // Takes record n out of the bank at path, deleting a file left empty: 0 or -1.
    int32_t TakeOutOfBank(const std::string& path, int32_t n);
    // The record the listed preset is in its bank, or -1.
    int32_t RecordOf(const SynthPreset* preset) const;
    // After record n of the bank at path was taken out: the listed presets after it move up.
    void RecordTakenOut(const std::string& path, int32_t n);
    // Reads a bank into a layout of records: false, with saveError_ set, when it cannot.
    bool ReadLayout(const std::string& path, PresetBankLayout& layout);
    int32_t WriteBank(SynthPreset* preset, PresetNode* folder, int32_t* at);
    // Reads one record of a bank into a new preset and lists it. With ownsSource, src was
    // unpacked for this parse alone, and the record may take its block (ReadRecord).
    int32_t ReadBankRecord(PBuffer& src, PresetNode* folder, const PString& filePath,
                           bool ownsSource);
    // The preset's fields from its metadata, once ReadRecord has read it.
    int32_t ReadRecordItems(SynthPreset* preset);
    // Gives the listed presets whose records hold no identifier each a new one that no
    // other listed preset holds.
    void IdentifyPresets();
    void AddAuthor(const PString& author);
    PString BankFilePath(const SynthPreset* preset, const PresetNode* folder) const;
    // The node below parent whose path is the given one, made when missing.
    PresetNode* ChildNode(PresetNode* parent, const PString& path);
    // Lists a preset read from or saved into a bank file.
    void ListPreset(SynthPreset* preset);
    int32_t ParseBank(PBuffer& src, PresetNode* folder, const PString& filePath, int32_t nesting);
    void DownloadOnlinePresets(const std::function<void(int32_t)>& done);
    // Stable, in byte order.
    void SortAuthors();
    // Only the online presets take their bits when onlineOnly (the others may have been
    // changed since the start).
    void ReadUserDatabase(bool onlineOnly);
    PString UploadPendingPath() const;

    PString rootPath_;
    uint32_t counter_ = 1;
    // Listed presets, owned.
    TList<SynthPreset*> presets_;
    PresetNode* root_ = nullptr;
    uint8_t onlineLoading_ = 0;
    SynthPreset* current_ = nullptr;
    uint64_t sharedChecksum_ = 0;
    TObjectList<PString*> authors_;
    // The names in authors_, so that collecting them stays linear.
    std::unordered_set<std::string> authorNames_;
    // Set when the store closes: a download under way stops.
    std::atomic<bool> closing_{false};
    PSemaphore downloadSemaphore_;
    mutable std::recursive_mutex lock_;
    // Whether a download brought the online presets, so that "User.db" may forget the
    // marks of those that are gone.
    bool onlineLoaded_ = false;
    // Deleted presets, kept alive for whoever still points at them.
    TObjectList<SynthPreset*> unlisted_;
    // How many listed presets came from each bank file, so that a file is read once.
    std::unordered_map<std::string, int32_t> bankFiles_;
    Allowances allowances_;
    // What the bank being parsed has unpacked and its presets hold, and what the presets of
    // every bank so far hold.
    int64_t bankBytes_ = 0;
    int64_t bankMemory_ = 0;
    int32_t bankListed_ = 0;
    int64_t storeBytes_ = 0;
    // Which record of its bank each listed preset was read from or written as, and how many
    // records the bank being parsed has given so far.
    std::unordered_map<const SynthPreset*, int32_t> records_;
    int32_t bankRecordsRead_ = 0;
    // While the constructor reads the folders: presets read without an identifier wait
    // for theirs until every bank is read.
    bool scanning_ = false;
    std::vector<SynthPreset*> unidentified_;
    // Identifiers this store listed and let go (deleted, replaced): their marks in
    // "User.db" go too. Those of presets never listed are kept.
    std::unordered_set<uint64_t> forgottenIds_;
    PString saveError_;
    std::vector<Refusal> refusals_;
    // The banks refused whole or in part: they take no new presets, which would not be
    // listed at the next start.
    std::unordered_set<std::string> refusedBanks_;
    int32_t refusedCount_ = 0;
};
