// Filtering, sorting and the info text of the browser.

#include <cstring>

#include "base/attributes/DataItem.h"
#include "editor/context/presets/PresetDB.h"

namespace {

// The cast to unsigned keeps bytes of 0x80 and above, as in UTF-8 text, after the ASCII ones. The
// folding goes to upper case because ContainsFolded compares with an upper-cased needle.
uint8_t FoldedByte(char c) {
    auto byte = static_cast<uint8_t>(c);
    return byte >= 'a' && byte <= 'z' ? static_cast<uint8_t>(byte - 'a' + 'A') : byte;
}

// ASCII letters without regard to case, other bytes in byte order, a prefix first.
bool LessFolded(const char* a, const char* b) {
    for (;; ++a, ++b) {
        uint8_t x = FoldedByte(*a);
        uint8_t y = FoldedByte(*b);
        if (x != y) return x < y;
        // Both strings ended together: equal names are not less than each other, which the sort
        // relies on. "Bass" against "bass 2" is decided one step earlier, where 0 meets the space.
        if (x == 0) return false;
    }
}

// Whether the upper-cased needle occurs in the text, its ASCII letters folded.
bool ContainsFolded(const char* text, const char* needle, size_t needleLength) {
    if (needleLength == 0) return true;
    for (; *text != 0; ++text) {
        size_t i = 0;
        // Only the text is folded here, so a needle with lower-case letters would never match
        // them.
        while (i < needleLength && text[i] != 0 &&
               FoldedByte(text[i]) == static_cast<uint8_t>(needle[i])) {
            ++i;
        }
        if (i == needleLength) return true;
        // The text ran out inside a match, and later starts have even fewer bytes left: "Pad"
        // searched for "ADS" ends here after matching "ad".
        if (text[i] == 0) return false;
    }
    return false;
}

void ResetCounts(PresetNode* node) {
    node->totalCount = 0;
    node->visibleCount = 0;
    for (PresetNode* child : node->children) ResetCounts(child);
}

int32_t FolderRank(const PresetNode* node) {
    PString leaf = node->Leaf();
    if (leaf == PresetDB::kLocalPresetsFolder) return 0;
    if (leaf == PresetDB::kOnlinePresetsFolder) return 1;
    return 2;
}

}  // namespace

// Tags must all be present: a filter of 0b0110 accepts 0b1110 but not 0b0100. Zero tags, type
// zero, an empty author and an empty text each let everything through. The result is kept in
// kPresetHidden, which CollectVisiblePresets reads.
void PresetDB::ApplyFilter(uint32_t instrumentType, uint64_t tags, const PString& author,
                           const PString& text) {
    Hold hold(*this);
    ResetCounts(root_);
    PString needle = text.Uppercased();
    const size_t needleLength = static_cast<size_t>(needle.Length());
    const bool anyAuthor = author.IsEmpty();
    for (SynthPreset* preset : presets_) {
        bool passes = (instrumentType == 0 || preset->instrumentType == instrumentType) &&
                      (preset->tags & tags) == tags && (anyAuthor || preset->author == author) &&
                      ContainsFolded(preset->name.String(), needle.String(), needleLength);
        if (passes) {
            preset->flags &= ~kPresetHidden;
        } else {
            preset->flags |= kPresetHidden;
        }
        // Each preset counts for its own folder and every ancestor. Without the reset above, the
        // counts would grow with each call.
        for (PresetNode* node = preset->folder; node != nullptr; node = node->parent) {
            ++node->totalCount;
            if (passes) ++node->visibleCount;
        }
    }
}

// Appends to the list without clearing it, in the order of presets_.
void PresetDB::CollectVisiblePresets(const PresetNode* topFolder, TList<SynthPreset*>& out) const {
    Hold hold(*this);
    for (SynthPreset* preset : presets_) {
        if ((preset->flags & kPresetHidden) != 0 || preset->folder == nullptr) continue;
        // Climbs to the folder directly below the root. A preset in the root itself stays there,
        // so it matches only when topFolder is the root.
        const PresetNode* top = preset->folder;
        while (top->parent != nullptr && top->parent != root_) top = top->parent;
        if (top == topFolder) out.AddItem(preset);
    }
}

void PresetDB::SortPresets() {
    Hold hold(*this);
    presets_.StableSort([](const SynthPreset* a, const SynthPreset* b) {
        return LessFolded(a->name.String(), b->name.String());
    });
}

// Sorts one level only; null stands for the root.
void PresetDB::SortNodes(PresetNode* node) {
    Hold hold(*this);
    if (node == nullptr) node = root_;
    node->children.StableSort([](const PresetNode* a, const PresetNode* b) {
        int32_t rankA = FolderRank(a);
        int32_t rankB = FolderRank(b);
        if (rankA != rankB) return rankA < rankB;
        // Equal ranks below 2 mean equal leaf names, so their existing order stays.
        if (rankA < 2) return false;
        return std::strcmp(a->Leaf().String(), b->Leaf().String()) < 0;
    });
}

PString PresetDB::PresetInfoText(const SynthPreset* preset) const {
    if (preset == nullptr) return PString();
    Hold hold(*this);
    PString text = "[b][*1.2]";
    text += preset->name;
    text += "[/*][/b]\n";
    text += "\n[b]Author:[/b]               [d1]";
    text += preset->author;
    const DataItem* created = preset->metadata.FindDataItem("datetime");
    text += "\n[b]Date:[/b] [t1]";
    text += created != nullptr && created->AsCString() != nullptr ? created->AsPString()
                                                                  : PString("Not Available");
    // The low two hex digits are the last two parts: 0x1A5 shows as v1.10.5.
    text += PString::Format("\n[b]Created with:[/b] [t1]v%d.%d.%d", preset->version >> 8,
                            (preset->version >> 4) & 0xF, preset->version & 0xF);
    text += "\n[b]Notes:[/b] [t1]\n";
    text += preset->note;
    return text;
}
