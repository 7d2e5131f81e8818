// The 'PRST' record, the older 'Prst' record and the bank parse.

#include <cstring>
#include <utility>

#include "base/attributes/DataItem.h"
#include "base/chunks/PBuffer.h"
#include "editor/context/presets/MachineIdentifier.h"
#include "editor/context/presets/PresetDB.h"
#include "platform/FileSystem.h"

namespace {

constexpr uint32_t kDataString = FourCC("PSTR");
constexpr uint32_t kDataLong = FourCC("LONG");
constexpr uint32_t kDataULong = FourCC("ULNG");
constexpr uint32_t kDataULongLong = FourCC("ULLG");
// The version number every record is written with: 1.5.4 read as one hexadecimal number.
constexpr int32_t kWrittenVersionNumber = kPresetWrittenVersion;
// Containers inside containers: more than a few levels is no bank of ours, and each
// level costs stack.
constexpr int32_t kMaxContainerNesting = 4;

// The item of the key when it has the expected type.
const DataItem* Item(const Object& metadata, const char* key, uint32_t type) {
    const DataItem* item = metadata.FindDataItem(key);
    return item != nullptr && item->Type() == type ? item : nullptr;
}

PString TextOf(const Object& metadata, const char* key, const char* fallback) {
    const DataItem* item = Item(metadata, key, kDataString);
    return item != nullptr ? item->AsPString() : PString(fallback);
}

void ClearDataItems(Object& metadata) {
    while (metadata.FindDataItem(nullptr) != nullptr) {
        for (int32_t i = 0; i < metadata.CountAttributes(); ++i) {
            const ObjectAttribute* attribute = metadata.AttributeAt(i);
            if (!attribute->IsDataItem()) continue;
            PString name(attribute->name);
            metadata.RemoveDataItem(name.String());
            break;
        }
    }
}

}  // namespace

void PresetDB::WriteRecord(SynthPreset* preset, PBuffer& dest, bool metadataOnly) {
    preset->version = kPresetWrittenVersion;
    Object& metadata = preset->metadata;
    metadata.SetDataItem(new DataItem(preset->name), "name", false);
    metadata.SetDataItem(new DataItem(preset->id), "id", false);
    metadata.SetDataItem(new DataItem(static_cast<int32_t>(preset->flags & ~kPresetHidden)), "flgs",
                         false);
    metadata.SetDataItem(new DataItem(preset->instrumentType), "inst", false);
    metadata.SetDataItem(new DataItem(preset->tags), "tags", false);
    metadata.SetDataItem(new DataItem(preset->author), "auth", false);
    metadata.SetDataItem(new DataItem(preset->note), "note", false);
    metadata.SetDataItem(new DataItem(kWrittenVersionNumber), "vers", false);

    int32_t soundLength = metadataOnly ? 0 : preset->soundData.position;
    if (soundLength < 0) soundLength = 0;
    dest.WriteUInt32(kRecordMagic);
    int32_t lengthAt = dest.position;
    dest.WriteInt32(0).WriteInt32(soundLength);
    int32_t metadataStart = dest.position;
    metadata.Flatten(dest);
    int32_t metadataLength = dest.position - metadataStart;
    std::memcpy(dest.data + lengthAt, &metadataLength, sizeof(metadataLength));
    if (soundLength > 0) dest.WriteBytes(preset->soundData.data, soundLength);
}

int32_t PresetDB::ReadRecord(SynthPreset* preset, PBuffer& src, bool metadataOnly) {
    if (src.position < 0 || src.Remaining() < 4) return -1;
    uint32_t magic = 0;
    src.ReadUInt32(magic);
    if (magic != kRecordMagic && magic != kLegacyRecordMagic) return -1;
    ClearDataItems(preset->metadata);

    int32_t soundStart = 0;
    int32_t soundLength = 0;
    if (magic == kRecordMagic) {
        int32_t metadataLength = -1;
        if (src.Remaining() >= 8) src.ReadInt32(metadataLength).ReadInt32(soundLength);
        // Lengths are checked against what is there before anything is read.
        if (metadataLength < 0 || soundLength < 0 || metadataLength > src.Remaining() ||
            soundLength > src.Remaining() - metadataLength) {
            return -1;
        }
        PBuffer block;
        block.Borrow(src.data + src.position, metadataLength);
        if (preset->metadata.Unflatten(block) != 0) return -1;
        soundStart = src.position + metadataLength;
    } else {
        if (preset->metadata.Unflatten(src) != 0) return -1;
        soundStart = src.position;
        soundLength = src.size - soundStart;
    }
    if (!metadataOnly) {
        // Exactly the sound's bytes, without the slack of a buffer being written: every
        // listed preset keeps its sound.
        PBuffer sound;
        if (soundLength > 0 && sound.Reserve(soundLength, 0)) {
            sound.WriteBytes(src.data + soundStart, soundLength);
        }
        preset->soundData = std::move(sound);
    }
    src.position = soundStart + soundLength;

    const Object& metadata = preset->metadata;
    preset->name = TextOf(metadata, "name", "Default Preset");
    const DataItem* id = Item(metadata, "id", kDataULongLong);
    preset->id = id != nullptr ? id->AsUInt64() : NewPresetId();
    const DataItem* flags = Item(metadata, "flgs", kDataLong);
    preset->flags = flags != nullptr ? flags->AsUInt32() & ~kPresetHidden : kPresetUser;
    const DataItem* instrument = Item(metadata, "inst", kDataULong);
    preset->instrumentType = instrument != nullptr ? instrument->AsUInt32() : 0;
    const DataItem* tags = Item(metadata, "tags", kDataULongLong);
    preset->tags = tags != nullptr ? tags->AsUInt64() : 0;
    preset->author = TextOf(metadata, "auth", "");
    preset->note = TextOf(metadata, "note", "");
    const DataItem* version = Item(metadata, "vers", kDataLong);
    preset->version =
        static_cast<uint16_t>(version != nullptr ? version->AsInt32() : kWrittenVersionNumber);

    if (preset->author == kLegacyFactoryAuthor) preset->author = kFactoryAuthor;
    if (preset->author == kFactoryAuthor) {
        preset->flags = (preset->flags & ~kPresetUser) | kPresetFactory;
    }
    return 0;
}

void PresetDB::ListPreset(SynthPreset* preset) {
    presets_.AddItem(preset);
    if (preset->folder != nullptr) {
        ++bankFiles_[BankFilePath(preset, preset->folder).String()];
    }
}

int32_t PresetDB::ReadBankRecord(PBuffer& src, PresetNode* folder, const PString& filePath) {
    auto* preset = new SynthPreset;
    if (ReadRecord(preset, src, false) != 0) {
        delete preset;
        return -1;
    }
    preset->folder = folder;
    preset->fileName = filePath.Leaf();
    if (filePath == kOnlineFilePath) {
        preset->id |= 0x80000000ull;
        preset->flags = (preset->flags & ~kPresetUser) | kPresetOnline | kPresetFactory;
    }
    // Favourite and shared come only from "User.db".
    preset->flags &= ~(kPresetFavourite | kPresetShared);
    // New identifiers must never repeat one of this computer's stored ones.
    uint32_t low = static_cast<uint32_t>(preset->id);
    if (static_cast<uint32_t>(preset->id >> 32) == GetMachineIdentifier() && low != 0xFFFFFFFFu &&
        counter_ < low + 1) {
        counter_ = low + 1;
    }
    AddAuthor(preset->author);
    if ((preset->tags & kPresetTagNeverListed) != 0) {
        delete preset;
        return 0;
    }
    ListPreset(preset);
    return 0;
}

int32_t PresetDB::ParseBank(PBuffer& src, PresetNode* folder, const PString& filePath) {
    Hold hold(*this);
    bankBytes_ = 0;
    if (!TakeIn(src.size, filePath, Refused::kBankTooLarge)) return -1;
    return ParseBank(src, folder, filePath, 0);
}

int32_t PresetDB::ParseBank(PBuffer& src, PresetNode* folder, const PString& filePath,
                            int32_t nesting) {
    if (src.position < 0) return -1;
    for (;;) {
        int32_t left = src.Remaining();
        if (left == 0) return 0;
        if (left < 4) return -1;
        uint32_t word = 0;
        std::memcpy(&word, src.data + src.position, sizeof(word));
        if (word == kBankContainerTag || word == kUploadContainerTag) {
            if (nesting >= kMaxContainerNesting) return -1;
            // What it unpacks to is taken in before anything is unpacked: a small bank may
            // hold containers of zeros that unpack to a hundred megabytes each.
            uint32_t unpacked = 0;
            if (left >= 8) std::memcpy(&unpacked, src.data + src.position + 4, sizeof(unpacked));
            if (!TakeIn(unpacked, filePath, Refused::kBankUnpacksTooLarge)) return -1;
            src.position += 4;
            // The framework's reader refuses lengths beyond its limit or the data.
            PBuffer inner;
            if (inner.Uncompress(src, true) != 0) return -1;
            if (ParseBank(inner, folder, filePath, nesting + 1) != 0) return -1;
        } else if (word == kRecordMagic || word == kLegacyRecordMagic) {
            // Taken in before it is read: records of a few bytes each would otherwise list
            // hundreds of thousands of presets out of a bank of a megabyte.
            if (!TakeIn(kListedPresetBytes, filePath, Refused::kBankListsTooMuch)) return -1;
            if (ReadBankRecord(src, folder, filePath) != 0) return -1;
        } else {
            return -1;
        }
    }
}

void PresetDB::LoadBankFile(PresetNode* folder, const PString& filePath) {
    Hold hold(*this);
    if (bankFiles_.count(filePath.String()) != 0) return;
    // The size is weighed before anything is read: a bank of gigabytes is refused unread.
    platform::PathInfo info;
    if (!platform::GetPathInfo(filePath.String(), info) || info.isDirectory) return;
    bankBytes_ = 0;
    if (!Fits(info.size, filePath, Refused::kBankTooLarge)) return;
    PBuffer bytes;
    if (bytes.LoadFromFile(filePath) != 0) return;
    bytes.position = 0;
    ParseBank(bytes, folder, filePath);
}

int32_t PresetDB::WriteBankFile(SynthPreset* preset, PresetNode* folder) {
    if (preset == nullptr || folder == nullptr) return -1;
    PBuffer record;
    WriteRecord(preset, record, false);
    PBuffer bank;
    if (record.Compress(bank, kBankContainerTag) != 0) return -1;
    return bank.SaveToFile(BankFilePath(preset, folder));
}
