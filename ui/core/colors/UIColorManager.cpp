/*
 * Keeps the table of colour tokens and turns a token value into a final colour by finding its
 * index, following references and applying the modifier. entries_ owns the entries and lookup_
 * points into them by index, so code that adds or removes one must rebuild lookup_ before it lets
 * go of lock_. Resolve, FindExact and the methods ending in Locked expect that lock to be held; it
 * is not recursive, so they must not call methods that take it. Themes and settings both enter
 * through ApplyThemeData. A separate lock guards creating and deleting the shared instance.
 */
#include "ui/core/colors/UIColorManager.h"

#include <cstring>
#include <mutex>

#include "base/chunks/FourCC.h"
#include "base/messaging/PMessage.h"
#include "base/pixels/ColorConversions.h"
#include "ui/core/colors/ColorTableImage.h"
#include "ui/core/colors/UIColorTokens.h"
#include "ui/core/draw/ColorFunctions.h"
#include "ui/core/draw/ColorResolution.h"
#include "ui/core/draw/ColorSpaces.h"

namespace {

std::atomic<UIColorManager*> gCurrent{nullptr};
std::atomic<int32_t> gReferences{0};
std::mutex gInstanceLock;

bool IsPlainColour(uint32_t value) {
    return (value & 0xFF000000u) != 0 || value < 0x100;
}
// Also accepts 1 to 0xFF, which Resolve hands back as plain. Zero is left out, so GetTokenLink can
// return it for no link.
bool IsReference(uint32_t value) {
    return value > 0 && value < 0x1000000;
}
bool IsNumeric(uint32_t token) {
    return (token & 0xFFFF) == 0xFFFF;
}
uint32_t IndexOf(uint32_t value) {
    return (value >> 16) & 0xFF;
}

// Drawing resolves tokens through the current manager, once a manager exists.
uint32_t ResolveThroughCurrent(uint32_t value) {
    UIColorManager* manager = UIColorManager::Current();
    return manager != nullptr ? manager->GetColor(value) : value;
}

// Clearing all 64 bytes first keeps the name terminated when 63 characters are copied, and makes a
// null name empty.
void CopyName(char (&to)[64], const char* name) {
    std::memset(to, 0, sizeof(to));
    if (name != nullptr) std::strncpy(to, name, sizeof(to) - 1);
}

}  // namespace

// --- instance ---

void UIColorManager::AcquireInstance(PMessage* settings, const char* themeName) {
    // The constructor runs under this lock, so nothing it calls may come back through Instance,
    // AcquireInstance or ReleaseInstance.
    std::lock_guard<std::mutex> hold(gInstanceLock);
    // A manager already made by Instance() is kept: the acquire then just counts, and its settings
    // and theme name are not applied.
    if (gReferences.fetch_add(1) + 1 == 1 && gCurrent.load() == nullptr)
        gCurrent.store(new UIColorManager(settings, themeName));
}

// Saves on each call that brings settings, not just the last. When the count runs out the manager
// is deleted, even one made by Instance(), which counts no reference.
int UIColorManager::ReleaseInstance(PMessage* settings) {
    std::lock_guard<std::mutex> hold(gInstanceLock);
    UIColorManager* current = gCurrent.load();
    if (current != nullptr && settings != nullptr) current->StoreInSettings(settings);
    int32_t count = gReferences.fetch_sub(1) - 1;
    if (count <= 0) {
        // A release without an acquire would leave -1; the reset lets the next acquire count as
        // the first.
        gReferences.store(0);
        gCurrent.store(nullptr);
        delete current;
        return 0;
    }
    return count;
}

UIColorManager* UIColorManager::Instance() {
    std::lock_guard<std::mutex> hold(gInstanceLock);
    if (gCurrent.load() == nullptr) gCurrent.store(new UIColorManager(nullptr, nullptr));
    return gCurrent.load();
}

UIColorManager* UIColorManager::Current() {
    return gCurrent.load();
}

// --- construction ---

UIColorManager::UIColorManager(PMessage* settings, const char* themeName) {
    // The order decides which value wins: defaults, then the theme over them, then stored settings
    // over both.
    RegisterDefaultTokens();
    ApplyBuiltInTheme(themeName != nullptr ? themeName : "Dark", false);
    if (settings != nullptr) LoadFromSettings(settings);
    SetColorResolver(&ResolveThroughCurrent);
}

UIColorManager::~UIColorManager() = default;

// --- registry ---

UIColorManager::color_entry* UIColorManager::FindExact(uint32_t token) const {
    for (const auto& entry : entries_)
        if (entry->token == token) return entry.get();
    return nullptr;
}

// Required after an entry is erased, or its slot would keep a dangling pointer. Changing a value
// in place needs no rebuild.
void UIColorManager::RebuildLookupLocked() {
    std::memset(lookup_, 0, sizeof(lookup_));
    // Walking backwards leaves the first entry of each index in its slot.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        lookup_[IndexOf((*it)->token)] = it->get();
}

void UIColorManager::RebuildLookup() {
    std::lock_guard<std::mutex> hold(lock_);
    RebuildLookupLocked();
}

void UIColorManager::RegisterDefaultTokens() {
    for (const UIDefaultToken& t : DefaultColorTokens()) AddToken(t.token, t.value, t.name);
}

void UIColorManager::AddToken(uint32_t token, uint32_t defaultValue, const char* name) {
    std::lock_guard<std::mutex> hold(lock_);
    // Registering a token again leaves a theme's colour in place and names an entry that an image
    // added without a name.
    if (color_entry* existing = FindExact(token)) {
        CopyName(existing->name, name);
        return;
    }
    auto entry = std::make_unique<color_entry>();
    entry->token = token;
    entry->value = defaultValue;
    CopyName(entry->name, name);
    entries_.push_back(std::move(entry));
    RebuildLookupLocked();
}

// Matches by index alone, unlike FindExact: 0x120000 also removes 0x12FFFF if that comes first.
// One entry goes per call, and the rebuild gives the slot to the next one with that index.
void UIColorManager::RemoveToken(uint32_t token) {
    std::lock_guard<std::mutex> hold(lock_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (IndexOf((*it)->token) == IndexOf(token)) {
            entries_.erase(it);
            break;
        }
    }
    RebuildLookupLocked();
}

void UIColorManager::RemoveTokenRange(uint32_t first, uint32_t last) {
    // 64-bit so that a range ending near the top of the word cannot wrap around.
    for (uint64_t a = first; a <= last; a += 0x10000) RemoveToken(static_cast<uint32_t>(a));
}

void UIColorManager::RemoveInvalidColors() {
    std::lock_guard<std::mutex> hold(lock_);
    std::erase_if(entries_, [](const std::unique_ptr<color_entry>& e) {
        return e->name[0] == 0 || (e->token & 0x00FFF000u) == 0 || (e->token & 0xFF000000u) != 0;
    });
    RebuildLookupLocked();
}

// --- values ---

uint32_t UIColorManager::GetColor(uint32_t value) const {
    if (IsPlainColour(value)) return value;
    std::lock_guard<std::mutex> hold(lock_);
    return Resolve(value, 0);
}

uint32_t UIColorManager::Resolve(uint32_t value, int depth) const {
    if (IsPlainColour(value)) return value;
    const color_entry* entry = lookup_[IndexOf(value)];
    if (entry == nullptr) return value;
    if (IsNumeric(entry->token)) return entry->value;
    // Works on a copy, so the stored reference survives and later changes to the token it names
    // still show.
    color_entry base = *entry;
    if (IsReference(base.value)) {
        // A chain that goes round in a circle would never end.
        if (depth >= kMaxReferenceDepth) return kUnresolvableColor;
        base.value = Resolve(base.value, depth + 1);
    }
    // For 0x120180 with 0xFF000000 stored, the modifier is 0x180: kind 0x100, amount 0x80. Each
    // channel becomes 255 * 128 >> 8 = 127, giving 0xFF7F7F7F.
    uint16_t modifier = static_cast<uint16_t>(value & 0xFFF);
    return modifier == 0 ? base.value : ApplyColorModifier(&base, modifier);
}

uint32_t* UIColorManager::GetColorInto(uint32_t* out, uint32_t value) const {
    *out = GetColor(value);
    return out;
}

void UIColorManager::SetValueLocked(uint32_t token, uint32_t value) {
    // An unknown code is ignored, not added.
    if (color_entry* entry = FindExact(token)) entry->value = value;
}

void UIColorManager::SetColor(uint32_t token, uint32_t value) {
    std::lock_guard<std::mutex> hold(lock_);
    SetValueLocked(token, value);
}

void UIColorManager::SetColorHSV(uint32_t token, uint32_t packedHSV) {
    SetColor(token, PackedHSVToARGB(packedHSV));
}

void UIColorManager::SetColorHCL(uint32_t token, const ui_hcl_color* colour) {
    uint32_t argb = 0;
    SetColor(token, *HCLToARGB(&argb, colour));
}

int UIColorManager::CountTokens() const {
    std::lock_guard<std::mutex> hold(lock_);
    return static_cast<int>(entries_.size());
}

// nameOut needs room for 64 bytes. An index out of range gives an empty name and token 0, and
// either output may be null.
void UIColorManager::GetTokenAt(int index, char* nameOut, uint32_t* tokenOut) const {
    std::lock_guard<std::mutex> hold(lock_);
    bool inside = index >= 0 && index < static_cast<int>(entries_.size());
    if (nameOut != nullptr) {
        if (inside) {
            std::memcpy(nameOut, entries_[index]->name, sizeof(color_entry::name));
        } else {
            nameOut[0] = 0;
        }
    }
    if (tokenOut != nullptr) *tokenOut = inside ? entries_[index]->token : 0;
}

uint32_t UIColorManager::GetTokenLink(uint32_t value) const {
    std::lock_guard<std::mutex> hold(lock_);
    // Drops the modifier, so 0x120180 asks about 0x120000. The link comes back one step along,
    // unresolved.
    const color_entry* entry = FindExact(value & ~0xFFFu);
    return entry != nullptr && IsReference(entry->value) ? entry->value : 0;
}

// base->value must already be a final colour, since nothing here follows references.
uint32_t UIColorManager::ApplyColorModifier(const color_entry* base, uint16_t modifier) const {
    uint32_t colour = base->value;
    uint32_t kind = modifier & 0xF00;
    uint32_t n = modifier & 0xFF;
    uint32_t luminance = ColorLuminance(colour);
    bool light = luminance > 0x8C;
    switch (kind) {
        case 0x100: {
            uint32_t out = colour & 0xFF000000u;
            // Moves each channel towards white by n/256 and keeps alpha; n 255 takes a channel of
            // 0 to 254.
            for (int shift = 0; shift < 24; shift += 8)
                out |= ((((colour >> shift) & 0xFF) * (256 - n) + 255 * n) >> 8) << shift;
            return out;
        }
        case 0x200:
            return BlendColor(colour, n << 24);
        case 0x300:
            return (n << 24) | (colour & 0x00FFFFFFu);
        case 0x400:
            return ColorIncreaseSaturation(colour, static_cast<uint8_t>(n));
        case 0x500:
            return ColorReduceSaturation(colour, static_cast<uint8_t>(n));
        case 0x600:
            return ColorSetSaturation(colour, static_cast<uint8_t>(n));
        case 0x700:
            return HSVToRGBLimitSaturation(ARGBToPackedHSV(colour), static_cast<uint8_t>(n));
        case 0x800:
            return luminance > n ? 0xFF000000u : 0xFFFFFFFFu;
        case 0x900: {
            // Holds two greys in one byte, the low nibble for light colours and the high one for
            // dark. Times 17 spreads 0 to 15 over 0 to 255, so 0xE2 gives 0x22 on light and 0xEE
            // on dark.
            uint32_t grey = (light ? (n & 0x0F) : (n >> 4)) * 17;
            return 0xFF000000u | grey * 0x010101u;
        }
        case 0xB00: {
            uint32_t shifted = 0;
            ColorShiftHue(&colour, &shifted, static_cast<uint8_t>(n));
            return shifted;
        }
        case 0xC00:
            return light ? 0xFF000000u : 0xFFFFFFFFu;
        case 0xD00:
            return light ? (n << 24) : ((n << 24) | 0x00FFFFFFu);
        default:
            return colour;
    }
}

// --- images ---

int UIColorManager::FlattenedSize() const {
    std::lock_guard<std::mutex> hold(lock_);
    return static_cast<int>(8 * entries_.size() + 4);
}

// Writes words in the machine's byte order, where FlattenedImage writes little-endian bytes. The
// table must not grow between FlattenedSize and this call, as each takes the lock by itself.
int UIColorManager::FlattenTo(uint32_t* buffer) const {
    std::lock_guard<std::mutex> hold(lock_);
    buffer[0] = kImageMagic;
    for (size_t i = 0; i < entries_.size(); ++i) {
        buffer[1 + 2 * i] = entries_[i]->token;
        buffer[2 + 2 * i] = entries_[i]->value;
    }
    return static_cast<int>(entries_.size());
}

std::vector<uint8_t> UIColorManager::FlattenedImage() const {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<uint8_t> image;
    image.reserve(4 + 8 * entries_.size());
    AppendImageWord(image, kImageMagic);
    for (const auto& entry : entries_) {
        AppendImageWord(image, entry->token);
        AppendImageWord(image, entry->value);
    }
    return image;
}

// Does not touch lookup_, so the caller rebuilds after its last record.
void UIColorManager::ApplyRecordLocked(uint32_t token, uint32_t value, bool onlyExisting) {
    if (color_entry* entry = FindExact(token)) {
        entry->value = value;
    } else if (!onlyExisting) {
        auto added = std::make_unique<color_entry>();
        added->token = token;
        added->value = value;
        entries_.push_back(std::move(added));
    }
}

int UIColorManager::ApplyThemeData(const void* data, int size, bool onlyExisting) {
    if (data == nullptr || size < 4) return 0;
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::lock_guard<std::mutex> hold(lock_);
    int applied = 0;
    if (ReadImageWord(bytes) == kImageMagic) {
        // With 30 bytes, records start at 4, 12 and 20, and the last two bytes are left over.
        for (int at = 4; at + 8 <= size; at += 8) {
            uint32_t token = ReadImageWord(bytes + at);
            if (IndexOf(token) == 0) break;
            ApplyRecordLocked(token, ReadImageWord(bytes + at + 4), onlyExisting);
            ++applied;
        }
    } else {
        // Without the magic, a record is three words: token, a word that is skipped, and value.
        for (int at = 0; at + 12 <= size; at += 12) {
            ApplyRecordLocked(ReadImageWord(bytes + at), ReadImageWord(bytes + at + 8),
                              onlyExisting);
            ++applied;
        }
    }
    RebuildLookupLocked();
    // Includes records that onlyExisting passed over.
    return applied;
}

// --- settings ---

void UIColorManager::FlattenToMessage(PMessage* message) const {
    std::vector<uint8_t> image = FlattenedImage();
    message->ReplaceData("colormgr", FourCC("DATA"), image.data(),
                         static_cast<uint32_t>(image.size()), 0);
}

void UIColorManager::StoreInSettings(PMessage* settings) const {
    if (settings == nullptr) return;
    PMessage theme;
    FlattenToMessage(&theme);
    settings->RemoveName("theme");
    settings->AddMessage("theme", &theme, 0);
}

void UIColorManager::AddToSettings(PMessage* settings) const {
    StoreInSettings(settings);
}

void UIColorManager::LoadFromThemeMessage(const PMessage* theme) {
    LoadFromThemeMessageDepth(theme, 0);
}

void UIColorManager::LoadFromThemeMessageDepth(const PMessage* theme, int depth) {
    // Settings are read from a file: a chain of nested "theme" messages is bounded.
    if (theme == nullptr || depth > 8) return;
    PMessage nested;
    // The search goes down to the innermost "theme", and data beside a nested one is not used.
    if (theme->FindMessage("theme", &nested) == 0) {
        LoadFromThemeMessageDepth(&nested, depth + 1);
        return;
    }
    const void* data = nullptr;
    uint32_t size = 0;
    // ApplyThemeData takes an int, so a size that would not fit is refused.
    if (theme->FindData("colormgr", FourCC("DATA"), &data, &size) == 0 && size <= 0x7FFFFFFF)
        ApplyThemeData(data, static_cast<int>(size), false);
}

// Tries three places in turn, starting where StoreInSettings writes, and stops at the first hit. 0
// says that a theme message was found, not that it held colours.
int UIColorManager::LoadFromSettings(const PMessage* settings) {
    if (settings == nullptr) return -1;
    PMessage theme;
    if (settings->FindMessage("theme", &theme) == 0) {
        LoadFromThemeMessage(&theme);
        return 0;
    }
    PMessage manager;
    if (settings->FindMessage("ColorManager", &manager) == 0 &&
        manager.FindMessage("theme", &theme) == 0) {
        LoadFromThemeMessage(&theme);
        return 0;
    }
    PMessage editor;
    if (settings->FindMessage("Editor", &editor) == 0 &&
        editor.FindMessage("ColorManager", &manager) == 0 &&
        manager.FindMessage("theme", &theme) == 0) {
        LoadFromThemeMessage(&theme);
        return 0;
    }
    return -1;
}
