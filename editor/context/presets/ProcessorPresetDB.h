#pragma once
// ProcessorPresetDB: the store of processor presets. It lists every preset found under its
// root folder (the data folder's "Modules"), one sub-folder per processor type and one
// ".pprst" file per preset, per processor type for the module panels, saves and deletes
// them, and picks random ones for preset mutation. At start only each file's metadata is
// read (names, type, where the state lies and its length); a preset's state is read from
// its file when the preset is applied, so that a folder of large presets costs their names,
// and one applied its state once.
//
// ".pprst" file, little-endian: int32 0x50725072 (the bytes "rPrP"), the flattened
// metadata Object, then the processor's state, which takes every remaining byte. A file
// lies at root/FOLDER/NAME.pprst, where FOLDER and NAME are the processor name and the
// preset name made file names (PresetFileName): "Even/Odd Harmonics Filter" is the folder
// "Even_Odd Harmonics Filter", not two nested folders, which the one-level scan would
// never read again. The folder's own name is never read back: the processor name comes
// from the metadata.
//
// Threads: the module panels call it on the threads of their windows (a module in its own
// window has its own), so the list is guarded by the store's mutex. Listed records are
// never changed and removed ones live until the store goes: a list handed out earlier
// stays valid.

#include <cstdint>
#include <mutex>
#include <vector>

#include "base/containers/TList.h"
#include "base/containers/TObjectList.h"
#include "base/strings/PString.h"
#include "editor/context/presets/ProcessorPreset.h"

class PBuffer;
class ProcessorMutateOption;
struct RandomState;

class ProcessorPresetDB {
public:
    static constexpr uint32_t kMagic = 0x50725072;
    static constexpr const char* kExtension = ".pprst";
    // The folder below the data folder that is the root of the program's store.
    static constexpr const char* kModulesFolder = "Modules";
    // A preset file larger than this is skipped unread, and named in the module-preset menu
    // of its type; a state is never read from a file larger than this either. The Partial Editor's
    // timeline is the largest state the program makes: an import of 2,048 keyframes of 1,400
    // partials saves some 33 MiB, one of 4,096 partials (the most an analysis gives) some 96 MiB. A
    // state over it is refused when saved.
    static constexpr int64_t kMaxFileBytes = int64_t{128} << 20;
    // A file of the store's folders that was not read, and why.
    struct Skipped {
        PString path;
        PString why;
    };

    // Stores the path and reads every preset in its sub-folders. A store with an empty
    // path reads nothing and writes nothing: its saves answer -1.
    explicit ProcessorPresetDB(const PString& rootPath);
    ~ProcessorPresetDB();
    ProcessorPresetDB(const ProcessorPresetDB&) = delete;
    ProcessorPresetDB& operator=(const ProcessorPresetDB&) = delete;

    // How many presets are listed for the processor name (exact comparison).
    int32_t CountProcessorPresets(const PString& processorName) const;
    // The processor's presets in store order; the records stay the store's.
    TList<ProcessorPreset*> GetProcessorPresets(const PString& processorName) const;
    // The same, appended to the caller's list.
    void GetProcessorPresets(const PString& processorName, TList<ProcessorPreset*>& out) const;

    // Lists the state as the processor's preset of that name, in place of one listed under
    // the same names or kept in the same file (names that differ only in characters a file
    // name cannot hold share it), and writes its file with metadata for the user and this
    // computer: 0, or -1 when the file cannot be written (the preset stays listed until the
    // store goes). The state's bytes 0 to its position are copied.
    // A state that with room for its metadata would be over kMaxFileBytes is refused (-1,
    // nothing listed or written). Why a save failed goes to why when given. The record
    // keeps the state it was given for the rest of the run.
    int32_t SaveProcessorPreset(const PString& processorName, const PString& presetName,
                                const PString& user, const PBuffer& state, PString* why = nullptr);
    // The files of the processor's folder that were not read, and why: the menu names them.
    std::vector<Skipped> SkippedFiles(const PString& processorName) const;
    // Unlists every preset of those names and deletes the file of those names and the
    // files the unlisted presets were read from; a missing file is no fault.
    void DeleteProcessorPreset(const PString& processorName, const PString& presetName);
    // Reads one file's content (the whole buffer, from byte 0) and lists the preset, which
    // keeps its state: 0, or
    // -1 for another magic, damaged metadata or metadata without "preset_name" or
    // "processor_name" (nothing listed).
    int32_t ReadProcessorPreset(PBuffer& content);

    // Preset mutation: for each enabled option, gives its processor a random preset of its
    // type or lets it mutate its parameters by amount, as the option allows; an option
    // whose processor has no presets can only mutate. Presets are applied through the
    // processor's sound; a processor outside a sound is not given one. Draws from the
    // state, or the process-wide generator when it is null.
    void ApplyRandomProcessorPresets(const TList<ProcessorMutateOption*>& options, float amount,
                                     RandomState* random = nullptr);

    // Where the preset of those names is saved; empty for a store without a root.
    PString PresetFilePath(const PString& processorName, const PString& presetName) const;
    const PString& RootPath() const { return rootPath_; }

private:
    void LoadFolder(const PString& folder);
    // Lists the record, or frees it when it lacks a name: 0 or -1.
    int32_t ListRead(ProcessorPreset* preset);

    const PString rootPath_;
    mutable std::mutex lock_;
    // Listed presets, owned, in the order found and added.
    TList<ProcessorPreset*> presets_;
    // Presets no longer listed, kept for the menus that may still show them.
    TObjectList<ProcessorPreset*> unlisted_;
    // Files of the folders left unread, with the folder's name (the processor's file name).
    struct SkippedFile {
        PString folder;
        Skipped skipped;
    };
    std::vector<SkippedFile> skipped_;
};
