#include "editor/context/presets/ProcessorPresetFile.h"

#include <algorithm>

#include "base/attributes/DataItem.h"
#include "base/chunks/PBuffer.h"
#include "base/files/PFile.h"
#include "editor/context/presets/ProcessorPreset.h"
#include "editor/context/presets/ProcessorPresetDB.h"

namespace presetfile {
namespace {

constexpr const char* kPresetNameKey = "preset_name";
constexpr const char* kProcessorNameKey = "processor_name";
// The metadata the program writes takes a few hundred bytes: this much of a file is read to
// list it. A file whose metadata is longer is read whole once, then let go.
constexpr int32_t kHeaderProbe = 64 << 10;
// Large files are read in steps, so that one short read of the system is no failure.
constexpr int32_t kReadStep = 8 << 20;

// The text of the key when it is a text item.
bool TextItem(const Object& metadata, const char* key, PString& out) {
    const DataItem* item = metadata.FindDataItem(key);
    if (item == nullptr || item->Type() != DataItem::kString) return false;
    out = item->AsPString();
    return true;
}

// count bytes of the file from offset into a new buffer (position 0, size count).
bool ReadBytes(PFile& file, int64_t offset, int32_t count, PBuffer& out) {
    PBuffer bytes;
    if (!bytes.Reserve(count, 0)) return false;
    int32_t done = 0;
    while (done < count) {
        const int32_t step = std::min(kReadStep, count - done);
        if (file.ReadAt(offset + done, bytes.data + done, step) != step) return false;
        done += step;
    }
    bytes.position = 0;
    out.MoveAssign(bytes);
    out.position = 0;
    return true;
}

// The header of the open file of that size into the record: the offset of the state or -1.
int64_t ReadHeaderOf(PFile& file, int64_t fileSize, ProcessorPreset& preset) {
    if (fileSize < 4 || fileSize > ProcessorPresetDB::kMaxFileBytes) return -1;
    const auto probe = static_cast<int32_t>(std::min<int64_t>(fileSize, kHeaderProbe));
    PBuffer head;
    if (!ReadBytes(file, 0, probe, head)) return -1;
    if (probe == fileSize) return ParseHeader(head, preset);
    // The readers yield zeros past the end of what they have and check every length against
    // it: a parse that ends a number's width before the probe's end read only the file's
    // own bytes, and reads the same from the whole file.
    const int64_t offset = ParseHeader(head, preset);
    if (offset >= 0 && offset <= probe - static_cast<int64_t>(sizeof(int64_t))) return offset;
    if (!ReadBytes(file, 0, static_cast<int32_t>(fileSize), head)) return -1;
    return ParseHeader(head, preset);
}

}  // namespace

void CopyDataItems(const Object& from, Object& to) {
    for (int32_t i = 0; i < from.CountAttributes(); ++i) {
        const ObjectAttribute* attribute = from.AttributeAt(i);
        if (!attribute->IsDataItem() || attribute->value == nullptr) continue;
        to.SetDataItem(new DataItem(*static_cast<const DataItem*>(attribute->value)),
                       attribute->name, false);
    }
}

int64_t ParseHeader(PBuffer& content, ProcessorPreset& preset) {
    content.position = 0;
    if (content.data == nullptr || content.size < 4) return -1;
    uint32_t magic = 0;
    content.ReadUInt32(magic);
    if (magic != ProcessorPresetDB::kMagic) return -1;
    // Into an object of its own: a record is given only what a whole parse gave.
    Object metadata;
    PString presetName;
    PString processorName;
    if (metadata.Unflatten(content) != 0 || !TextItem(metadata, kPresetNameKey, presetName) ||
        !TextItem(metadata, kProcessorNameKey, processorName)) {
        return -1;
    }
    CopyDataItems(metadata, preset.metadata);
    preset.presetName = presetName;
    preset.processorName = processorName;
    return content.position;
}

int32_t ReadHeader(const std::string& path, int64_t fileSize, ProcessorPreset& preset) {
    PFile file(path.c_str(), PFile::kModeRead);
    if (file.InitCheck() != 0 || !file.IsFile()) return -1;
    const int64_t offset = ReadHeaderOf(file, fileSize, preset);
    if (offset < 0) return -1;
    preset.stateOffset = offset;
    preset.stateBytes = fileSize - offset;
    return 0;
}

int32_t ReadState(const ProcessorPreset& preset, PBuffer& state, PString* why) {
    auto fail = [why](const char* text) {
        if (why != nullptr) *why = text;
        return -1;
    };
    PFile file(preset.filePath, PFile::kModeRead);
    if (file.InitCheck() != 0 || !file.IsFile()) return fail("Its file is gone.");
    const int64_t size = file.GetSize();
    if (size > ProcessorPresetDB::kMaxFileBytes) {
        if (why != nullptr) {
            *why = PString::Format("Its file is now over %lld MiB.",
                                   static_cast<long long>(ProcessorPresetDB::kMaxFileBytes >> 20));
        }
        return -1;
    }
    // The file may have been written again since it was listed: its state is taken as it
    // is now, as long as it still holds the preset of these names.
    ProcessorPreset now;
    const int64_t offset = ReadHeaderOf(file, size, now);
    if (offset < 0) return fail("Its file is no module preset any more.");
    if (now.presetName != preset.presetName || now.processorName != preset.processorName)
        return fail("Its file holds another preset now.");
    if (!ReadBytes(file, offset, static_cast<int32_t>(size - offset), state))
        return fail("Its file could not be read.");
    return 0;
}

}  // namespace presetfile
