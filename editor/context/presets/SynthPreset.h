#pragma once
// SynthPreset: one sound preset as the preset store keeps it: its names and notes, its
// identifier, classification and flags, the flattened sound and the attribute store that
// its record carries, and where its bank file lies.

#include <cstdint>

#include "base/attributes/Object.h"
#include "base/chunks/PBuffer.h"
#include "base/strings/PString.h"

class PresetNode;

// Flag bits of a preset.
constexpr uint32_t kPresetFavourite = 0x1;  // kept in "User.db" only
constexpr uint32_t kPresetShared = 0x2;     // kept in "User.db" only
constexpr uint32_t kPresetOnline = 0x4;
constexpr uint32_t kPresetUser = 0x8;
constexpr uint32_t kPresetFactory = 0x10;
constexpr uint32_t kPresetHidden = 0x1000;  // hidden by the browser's filter; never stored
// Presets whose tags carry this bit are never listed.
constexpr uint64_t kPresetTagNeverListed = 0x8000000000000000ull;
// The version records are written with (1.5.4, one hexadecimal digit per part) and the
// one a new preset starts at.
constexpr uint16_t kPresetWrittenVersion = 0x154;
constexpr uint16_t kPresetNewVersion = 0x100;

class SynthPreset {
public:
    SynthPreset() = default;
    // The metadata store cannot be shared: CopyFrom makes a real copy.
    SynthPreset(const SynthPreset&) = delete;
    SynthPreset& operator=(const SynthPreset&) = delete;

    // Takes every field of the other preset; its metadata attributes are copied.
    void CopyFrom(const SynthPreset& other);

    PString name;
    PString author;
    PString note;
    // High word: the creating computer's identifier; low word: that computer's counter.
    uint64_t id = 0;
    uint32_t flags = 0;
    uint32_t instrumentType = 0;
    uint64_t tags = 0;
    uint16_t version = kPresetNewVersion;
    // The flattened sound; its position is its length.
    PBuffer soundData;
    Object metadata;
    // Leaf name of the bank file.
    PString fileName;
    // The folder that holds the bank file (not owned); null until saved.
    PresetNode* folder = nullptr;
};
