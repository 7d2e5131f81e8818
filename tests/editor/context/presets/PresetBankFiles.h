#pragma once
// Bank files written byte by byte for the preset store's tests: records with exactly the
// metadata keys a test gives, containers around them, and a preset store folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/attributes/DataItem.h"
#include "base/attributes/Object.h"
#include "base/chunks/PBuffer.h"
#include "editor/context/presets/MachineIdentifier.h"
#include "editor/context/presets/PresetDB.h"
#include "tests/support/TestFolder.h"

namespace presettest {

// Every test program plays the same computer.
constexpr uint32_t kMachine = 0x1234567;
inline const bool kMachineSet = [] {
    setenv(kMachineIdentifierVariable, "0x1234567", 1);
    return true;
}();

// A metadata key and its value; the value's type picks the item's type.
struct Key {
    const char* name;
    DataItem* item;
};

inline Key Text(const char* name, const char* value) {
    return {name, new DataItem(PString(value))};
}
inline Key Long(const char* name, int32_t value) {
    return {name, new DataItem(value)};
}
inline Key ULong(const char* name, uint32_t value) {
    return {name, new DataItem(value)};
}
inline Key ULongLong(const char* name, uint64_t value) {
    return {name, new DataItem(value)};
}

inline PBuffer Metadata(std::initializer_list<Key> keys) {
    Object metadata;
    for (const Key& key : keys) metadata.SetDataItem(key.item, key.name, false);
    PBuffer bytes;
    metadata.Flatten(bytes);
    return bytes;
}

inline void AppendBytes(PBuffer& dest, const std::string& bytes) {
    dest.WriteBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
}

// A 'PRST' record with the given keys and sound bytes.
inline void AppendRecord(PBuffer& dest, std::initializer_list<Key> keys,
                         const std::string& sound = "") {
    PBuffer metadata = Metadata(keys);
    dest.WriteUInt32(PresetDB::kRecordMagic);
    dest.WriteInt32(metadata.position).WriteInt32(static_cast<int32_t>(sound.size()));
    dest.Append(metadata);
    AppendBytes(dest, sound);
}

// An older 'Prst' record: the metadata, then the sound up to the end.
inline void AppendLegacyRecord(PBuffer& dest, std::initializer_list<Key> keys,
                               const std::string& sound) {
    dest.WriteUInt32(PresetDB::kLegacyRecordMagic);
    dest.Append(Metadata(keys));
    AppendBytes(dest, sound);
}

// A container of the given tag around the payload's bytes.
inline void AppendContainer(PBuffer& dest, const PBuffer& payload,
                            uint32_t tag = PresetDB::kBankContainerTag) {
    ASSERT_EQ(payload.Compress(dest, tag), 0);
}

// A view of what was written (bytes 0 to the write position), to be read from its start.
inline PBuffer ForReading(const PBuffer& written) {
    PBuffer view;
    view.Borrow(written.data, written.position);
    return view;
}

// The buffer wrapped in n containers.
inline PBuffer Nested(const PBuffer& payload, int n) {
    PBuffer level = payload;
    for (int i = 0; i < n; ++i) {
        PBuffer outer;
        EXPECT_EQ(level.Compress(outer, PresetDB::kBankContainerTag), 0);
        level = outer;
    }
    return level;
}

inline std::string SoundText(const SynthPreset* preset) {
    return std::string(reinterpret_cast<const char*>(preset->soundData.data),
                       static_cast<size_t>(preset->soundData.position));
}

inline void WriteFile(const std::string& path, const PBuffer& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_EQ(bytes.SaveToFile(path.c_str()), 0) << path;
}

// Names of the listed presets, in list order.
inline std::vector<std::string> Names(const PresetDB& db) {
    std::vector<std::string> names;
    for (const SynthPreset* preset : db.Presets()) names.emplace_back(preset->name.String());
    return names;
}

inline const SynthPreset* Named(const PresetDB& db, const char* name) {
    for (const SynthPreset* preset : db.Presets()) {
        if (preset->name == name) return preset;
    }
    return nullptr;
}

// Every file below the folder, as paths relative to it, sorted.
inline std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files.push_back(std::filesystem::relative(entry.path(), folder));
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The store's message of what it left out without the breaks and indents that set it on
// lines: each path, then on the next line its reason.
inline std::string Unwrapped(const PString& message) {
    std::string text = message.String();
    for (size_t at = text.find("\n  "); at != std::string::npos; at = text.find("\n  ", at))
        text.erase(at, 3);
    return text;
}

// The "Presets" folder of a test, made on demand.
inline std::string PresetsRoot() {
    std::string root = TestFolder::OfCurrentTest().Path() + "/Presets";
    std::filesystem::create_directories(root);
    return root;
}

}  // namespace presettest
