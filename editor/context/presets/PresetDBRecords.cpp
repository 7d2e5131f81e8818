// The 'PRST' record, the older 'Prst' record, the bank parse and the records of a bank
// written, replaced and taken out.

#include <cstring>
#include <unordered_set>
#include <utility>

#include "base/attributes/DataItem.h"
#include "base/chunks/PBuffer.h"
#include "editor/context/presets/MachineIdentifier.h"
#include "editor/context/presets/PresetBankLayout.h"
#include "editor/context/presets/PresetDB.h"
#include "platform/FileSystem.h"
#include "platform/FreedMemory.h"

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

int32_t PresetDB::ReadRecord(SynthPreset* preset, PBuffer& src, bool metadataOnly,
                             bool mayTakeSource) {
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
    const int32_t soundEnd = soundStart + soundLength;
    if (!metadataOnly && mayTakeSource && !src.borrowed && soundEnd == src.size &&
        soundLength >= kTakenSoundBytes && src.size - soundLength <= src.size / 16) {
        // The sound ends the buffer and is nearly all of it: it takes the buffer's block
        // (the little left over is given back or kept), so that a bank unpacked to a large
        // sound is never held twice, unpacked and copied.
        PBuffer sound;
        sound.MoveAssign(src);
        if (sound.KeepOnly(soundStart, soundLength)) {
            preset->soundData = std::move(sound);
            return ReadRecordItems(preset);
        }
        src.MoveAssign(sound);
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
    src.position = soundEnd;
    return ReadRecordItems(preset);
}

int32_t PresetDB::ReadRecordItems(SynthPreset* preset) {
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

int32_t PresetDB::ReadBankRecord(PBuffer& src, PresetNode* folder, const PString& filePath,
                                 bool ownsSource) {
    // A sound that with its row alone is over what is left is refused before it is copied:
    // a bank of zeros would otherwise hold it twice, unpacked and copied, to be let go.
    int32_t soundLength = 0;
    if (src.Remaining() >= 12) {
        uint32_t magic = 0;
        std::memcpy(&magic, src.data + src.position, sizeof(magic));
        if (magic == kRecordMagic)
            std::memcpy(&soundLength, src.data + src.position + 8, sizeof(soundLength));
    }
    if (soundLength > 0 && !HasRoomFor(soundLength + kBrowserRowBytes, filePath)) return -1;
    auto* preset = new SynthPreset;
    if (ReadRecord(preset, src, false, ownsSource) != 0) {
        delete preset;
        return -1;
    }
    // Counted whether it is listed or not: the n-th record is the n-th a change finds.
    const int32_t record = bankRecordsRead_++;
    // A record without one is given its identifier once every bank is read, above every
    // stored one: one given now could be the identifier of a preset of a later bank.
    const bool identified = Item(preset->metadata, "id", kDataULongLong) != nullptr;
    preset->folder = folder;
    preset->fileName = filePath.Leaf();
    if (filePath == kOnlineFilePath) {
        preset->id |= kOnlineIdBit;
        preset->flags = (preset->flags & ~kPresetUser) | kPresetOnline | kPresetFactory;
    }
    // Favourite and shared come only from "User.db".
    preset->flags &= ~(kPresetFavourite | kPresetShared);
    // New identifiers must never repeat one of this computer's stored ones.
    uint32_t low = static_cast<uint32_t>(preset->id);
    if (identified && static_cast<uint32_t>(preset->id >> 32) == GetMachineIdentifier() &&
        low != 0xFFFFFFFFu && counter_ < low + 1) {
        counter_ = low + 1;
    }
    AddAuthor(preset->author);
    if ((preset->tags & kPresetTagNeverListed) != 0) {
        delete preset;
        return 0;
    }
    // What it holds is counted once it is read; one over the allowance is let go again and
    // ends the bank.
    if (!TakeInPreset(*preset, filePath)) {
        delete preset;
        return -1;
    }
    ListPreset(preset);
    records_[preset] = record;
    if (!identified) unidentified_.push_back(preset);
    return 0;
}

void PresetDB::IdentifyPresets() {
    if (unidentified_.empty()) return;
    std::unordered_set<const SynthPreset*> pending(unidentified_.begin(), unidentified_.end());
    std::unordered_set<uint64_t> taken;
    for (const SynthPreset* preset : presets_) {
        if (pending.count(preset) == 0) taken.insert(preset->id);
    }
    for (SynthPreset* preset : unidentified_) {
        const uint64_t online = (preset->flags & kPresetOnline) != 0 ? kOnlineIdBit : 0;
        uint64_t id = 0;
        do {
            id = NewPresetId() | online;
        } while (!taken.insert(id).second);
        preset->id = id;
    }
    unidentified_.clear();
}

int32_t PresetDB::ParseBank(PBuffer& src, PresetNode* folder, const PString& filePath) {
    Hold hold(*this);
    bankBytes_ = 0;
    bankMemory_ = 0;
    bankListed_ = 0;
    bankRecordsRead_ = 0;
    // The file is read and let go: it counts against the allowance on its own, not
    // together with what it unpacks to.
    if (src.size > allowances_.bankBytes) {
        Refuse(filePath, Refused::kBankTooLarge);
        return -1;
    }
    const int32_t parsed = ParseBank(src, folder, filePath, 0);
    // What it unpacked is let go by now, but the allocator would keep blocks that large
    // for the next bank, and the program would hold them beside what the store counts.
    if (bankBytes_ >= kReturnFreedAfterBytes) platform::ReturnFreedMemory();
    // The scan gives the identifiers once it has read every bank.
    if (!scanning_) IdentifyPresets();
    return parsed;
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
            // Nor is a container unpacked whose bytes are over what is left for presets:
            // they would be held beside the store while it is read, and unpacking the
            // containers of zeros of bank after bank only to refuse them takes seconds.
            if (unpacked > allowances_.storeBytes - storeBytes_) {
                Refuse(filePath, Refused::kStoreFull);
                return -1;
            }
            src.position += 4;
            // The framework's reader refuses lengths beyond its limit or the data.
            PBuffer inner;
            if (inner.Uncompress(src, true) != 0) return -1;
            if (ParseBank(inner, folder, filePath, nesting + 1) != 0) return -1;
        } else if (word == kRecordMagic || word == kLegacyRecordMagic) {
            // An inner buffer was unpacked for this parse alone: a record may take it.
            if (ReadBankRecord(src, folder, filePath, nesting > 0) != 0) return -1;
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
    bankListed_ = 0;
    if (info.size > allowances_.bankBytes) {
        Refuse(filePath, Refused::kBankTooLarge);
        return;
    }
    if (storeBytes_ >= allowances_.storeBytes) {
        Refuse(filePath, Refused::kStoreFull);
        return;
    }
    PBuffer bytes;
    if (bytes.LoadFromFile(filePath) != 0) return;
    bytes.position = 0;
    ParseBank(bytes, folder, filePath);
}

int32_t PresetDB::WriteBankFile(SynthPreset* preset, PresetNode* folder) {
    return WriteBank(preset, folder, nullptr);
}

int32_t PresetDB::WriteBank(SynthPreset* preset, PresetNode* folder, int32_t* at) {
    if (preset == nullptr || folder == nullptr) return -1;
    Hold hold(*this);
    saveError_ = PString();
    const bool listed = presets_.IndexOf(preset) >= 0;
    // Its own record when the bank is the one it came from; else a record added to it.
    const int32_t record = listed && preset->folder == folder ? RecordOf(preset) : -1;
    const int32_t written = PutIntoBank(preset, BankFilePath(preset, folder).String(), record);
    if (written < 0) return -1;
    if (listed) records_[preset] = written;
    if (at != nullptr) *at = written;
    return 0;
}

int32_t PresetDB::RecordOf(const SynthPreset* preset) const {
    auto found = records_.find(preset);
    return found != records_.end() ? found->second : -1;
}

bool PresetDB::ReadLayout(const std::string& path, PresetBankLayout& layout) {
    platform::PathInfo info;
    if (!platform::GetPathInfo(path, info)) return true;  // no bank yet
    if (info.isDirectory) {
        saveError_ = PString("A folder has the bank's name: ") + path.c_str();
        return false;
    }
    if (info.size == 0) return true;
    // A bank the store would not read is not read to be changed either: what it holds
    // beyond the allowance would be lost.
    if (info.size > allowances_.bankBytes) {
        saveError_ = PString::Format("The bank is over %lld MiB and cannot be changed: ",
                                     static_cast<long long>(allowances_.bankBytes >> 20)) +
                     path.c_str();
        return false;
    }
    PBuffer bytes;
    if (bytes.LoadFromFile(path.c_str()) != 0) {
        saveError_ = PString("The bank could not be read: ") + path.c_str();
        return false;
    }
    layout = PresetBankLayout(bytes.data, bytes.size, allowances_.bankBytes);
    return true;
}

int32_t PresetDB::PutIntoBank(SynthPreset* preset, const std::string& path, int32_t n) {
    if (n < 0 && refusedBanks_.count(path) != 0) {
        saveError_ =
            PString("The bank was not read whole, so it takes no more presets: ") + path.c_str();
        return -1;
    }
    PresetBankLayout layout;
    if (!ReadLayout(path, layout)) return -1;
    PBuffer record;
    WriteRecord(preset, record, false);
    const int32_t at = layout.PutRecord(n, record);
    PBuffer bank;
    if (layout.Join(bank) != 0 || bank.SaveToFile(path.c_str()) != 0) {
        saveError_ = PString("The bank could not be written: ") + path.c_str();
        return -1;
    }
    return at;
}

int32_t PresetDB::TakeOutOfBank(const std::string& path, int32_t n) {
    PresetBankLayout layout;
    if (!ReadLayout(path, layout)) return -1;
    // A record that is gone already counts as taken out.
    if (!layout.RemoveRecord(n)) return 0;
    if (layout.IsEmpty()) {
        if (platform::RemoveFile(path) || platform::PathIsAbsent(path)) return 0;
        saveError_ = PString("The bank could not be deleted: ") + path.c_str();
        return -1;
    }
    PBuffer bank;
    if (layout.Join(bank) != 0 || bank.SaveToFile(path.c_str()) != 0) {
        saveError_ = PString("The bank could not be written: ") + path.c_str();
        return -1;
    }
    return 0;
}

void PresetDB::RecordTakenOut(const std::string& path, int32_t n) {
    for (SynthPreset* preset : presets_) {
        auto found = records_.find(preset);
        if (found == records_.end() || found->second <= n || preset->folder == nullptr) continue;
        if (BankFilePath(preset, preset->folder) == path.c_str()) --found->second;
    }
}
