// What the store takes in from its banks, and the folders and banks it leaves out.

#include <cstring>
#include <string>

#include "base/attributes/DataItem.h"
#include "base/attributes/Object.h"
#include "editor/context/presets/PresetDB.h"

namespace {

// What the allocator keeps beside each block it hands out.
constexpr int64_t kBlockOverhead = 16;

int64_t TextMemory(const PString& text) {
    return text.Length() + 1 + kBlockOverhead;
}

// An allowance as the user reads it.
PString SizeText(int64_t bytes) {
    const auto value = static_cast<long long>(bytes);
    if (bytes % (1 << 20) == 0) return PString::Format("%lld MiB", value >> 20);
    if (bytes % (1 << 10) == 0) return PString::Format("%lld KiB", value >> 10);
    return PString::Format("%lld bytes", value);
}

// How many presets of the bank were listed before it stopped.
PString ListedText(int32_t listed) {
    if (listed == 0) return ", none listed";
    return PString::Format(", the first %d listed, the rest not read", listed);
}

PString ReasonText(const PresetDB::Refusal& refusal, const PresetDB::Allowances& allowances) {
    const PString bank = SizeText(allowances.bankBytes);
    switch (refusal.why) {
        case PresetDB::Refused::kFolderReadAlready:
            return "a link to a folder read already";
        case PresetDB::Refused::kFolderTooDeep:
            return PString::Format("more than %d folders deep", PresetDB::kMaxFolderDepth);
        case PresetDB::Refused::kBankTooLarge:
            return PString("a bank over ") + bank + ", not read";
        case PresetDB::Refused::kBankUnpacksTooLarge:
            return PString("a bank that unpacks to over ") + bank + ListedText(refusal.listed);
        case PresetDB::Refused::kBankListsTooMuch:
            return PString("a bank whose presets take over ") +
                   SizeText(allowances.bankMemoryBytes) + " in memory" + ListedText(refusal.listed);
        case PresetDB::Refused::kStoreFull:
            return PString("the banks before it fill the ") + SizeText(allowances.storeBytes) +
                   " for presets" + ListedText(refusal.listed);
    }
    return PString();
}

// The message is shown as it is set, line by line: a line is kept to this many bytes,
// which the window shows whole at its smallest size.
constexpr int32_t kMessageLineBytes = 64;

// The text on lines of at most kMessageLineBytes bytes (a word longer than that alone),
// broken after a space or a folder separator, never inside a UTF-8 character; lines after
// the first are indented by indent, which takes from their room.
PString OnLines(const PString& text, const char* indent) {
    const std::string all = text.String();
    const size_t room = kMessageLineBytes;
    std::string out;
    size_t start = 0;
    bool first = true;
    while (start < all.size()) {
        const size_t width = first ? room : room - std::strlen(indent);
        size_t end = all.size();
        if (end - start > width) {
            // The last break that fits, else the first character boundary at the width.
            size_t at = std::string::npos;
            for (size_t i = start; i < start + width; ++i) {
                if (all[i] == ' ' || all[i] == '/') at = i + 1;
            }
            if (at == std::string::npos || at <= start) {
                at = start + width;
                while (at > start + 1 && (static_cast<unsigned char>(all[at]) & 0xC0) == 0x80) --at;
            }
            end = at;
        }
        // A space a line ends with stays at its end: without the breaks and indents the
        // text is as it was.
        if (!first) out += std::string("\n") + indent;
        out += all.substr(start, end - start);
        start = end;
        first = false;
    }
    return PString(out.c_str());
}

}  // namespace

void PresetDB::Refuse(const PString& path, Refused why) {
    ++refusedCount_;
    const bool bank = why != Refused::kFolderReadAlready && why != Refused::kFolderTooDeep;
    if (bank) refusedBanks_.insert(path.String());
    if (refusals_.size() < static_cast<size_t>(kMaxKeptRefusals))
        refusals_.push_back({path, why, bank ? bankListed_ : 0});
}

bool PresetDB::Fits(int64_t bytes, const PString& filePath, Refused overBank) {
    if (bytes > allowances_.bankBytes - bankBytes_) {
        Refuse(filePath, overBank);
        return false;
    }
    return true;
}

bool PresetDB::TakeIn(int64_t bytes, const PString& filePath, Refused overBank) {
    if (!Fits(bytes, filePath, overBank)) return false;
    bankBytes_ += bytes;
    return true;
}

bool PresetDB::HasRoomFor(int64_t bytes, const PString& filePath) {
    if (bytes > allowances_.bankMemoryBytes - bankMemory_) {
        Refuse(filePath, Refused::kBankListsTooMuch);
        return false;
    }
    if (bytes > allowances_.storeBytes - storeBytes_) {
        Refuse(filePath, Refused::kStoreFull);
        return false;
    }
    return true;
}

bool PresetDB::TakeInPreset(const SynthPreset& preset, const PString& filePath) {
    const int64_t bytes = MemoryOf(preset);
    if (!HasRoomFor(bytes, filePath)) return false;
    bankMemory_ += bytes;
    storeBytes_ += bytes;
    ++bankListed_;
    return true;
}

int64_t PresetDB::MemoryOf(const SynthPreset& preset) {
    int64_t bytes = kBrowserRowBytes + static_cast<int64_t>(sizeof(SynthPreset)) + kBlockOverhead;
    // Its places in the list and in the table of records.
    bytes += static_cast<int64_t>(sizeof(void*)) + 4 * static_cast<int64_t>(sizeof(void*)) +
             kBlockOverhead;
    bytes += TextMemory(preset.name) + TextMemory(preset.author) + TextMemory(preset.note) +
             TextMemory(preset.fileName);
    if (preset.soundData.data != nullptr && preset.soundData.borrowed == 0)
        bytes += preset.soundData.size + kBlockOverhead;
    const Object& metadata = preset.metadata;
    for (int32_t i = 0; i < metadata.CountAttributes(); ++i) {
        const ObjectAttribute* attribute = metadata.AttributeAt(i);
        bytes += static_cast<int64_t>(sizeof(ObjectAttribute)) + kBlockOverhead +
                 static_cast<int64_t>(sizeof(void*));
        if (!attribute->IsDataItem() || attribute->value == nullptr) continue;
        const auto* item = static_cast<const DataItem*>(attribute->value);
        bytes += static_cast<int64_t>(sizeof(DataItem)) + kBlockOverhead;
        if (item->IsBound()) continue;
        if (item->Type() == DataItem::kString) {
            const char* text = item->AsCString();
            bytes += static_cast<int64_t>(sizeof(PString)) + kBlockOverhead +
                     (text != nullptr ? static_cast<int64_t>(std::strlen(text)) : 0) + 1 +
                     kBlockOverhead;
        } else if (item->BlockSize() > 8) {
            bytes += item->BlockSize() + kBlockOverhead;
        }
    }
    if (metadata.CountAttributes() > 0) bytes += 64 + kBlockOverhead;  // the list of attributes
    return bytes;
}

PString PresetDB::RefusalMessage() const {
    if (refusedCount_ == 0) return PString();
    PString text = "Some presets were not read:";
    int32_t named = 0;
    for (const Refusal& refusal : refusals_) {
        if (named == kMaxNamedRefusals) break;
        // The path on lines of its own, the reason on the lines after it.
        text += "\n";
        text += OnLines(refusal.path, "  ");
        text += "\n";
        text += OnLines(PString("(") + ReasonText(refusal, allowances_) + ")", "  ");
        ++named;
    }
    if (refusedCount_ > named) text += PString::Format("\nand %d more", refusedCount_ - named);
    return text;
}
