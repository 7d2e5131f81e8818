// Built-in themes by name and "*.Theme" files: one colour table image each.
#include <cstring>
#include <vector>

#include "platform/WholeFile.h"
#include "ui/core/colors/ColorTableImage.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/colors/UIThemes.h"

void UIColorManager::ApplyBuiltInTheme(const char* name, bool onlyExisting) {
    if (name == nullptr) return;
    for (const UIBuiltInTheme& theme : BuiltInThemes())
        if (std::strcmp(theme.name, name) == 0)
            ApplyThemeData(theme.image.data(), static_cast<int>(theme.image.size()), onlyExisting);
}

namespace {

// A token code as the program writes them: no bits above 23, an index other than 0 and
// a colour (0x0000) or numeric (0xFFFF) low half.
bool IsTokenCode(uint32_t token) {
    uint32_t low = token & 0xFFFF;
    return (token & 0xFF000000u) == 0 && (token & 0xFF0000u) != 0 && (low == 0 || low == 0xFFFF);
}

}  // namespace

bool UIColorManager::IsThemeImage(const void* data, int size) {
    if (data == nullptr || size < 4) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    int first = 0, record = 12, tokenAt = 0;
    if (ReadImageWord(bytes) == kImageMagic) {
        first = 4;
        record = 8;
    }
    // Whole records only, and every token in the form the program writes; an image stops
    // at a token of index 0, so what follows it is never applied and not judged.
    if ((size - first) % record != 0) return false;
    for (int at = first; at + record <= size; at += record) {
        uint32_t token = ReadImageWord(bytes + at + tokenAt);
        if (record == 8 && (token & 0xFF0000u) == 0) break;
        if (!IsTokenCode(token)) return false;
    }
    return true;
}

int UIColorManager::LoadThemeFile(const char* utf8Path) {
    if (utf8Path == nullptr) return -1;
    std::vector<uint8_t> bytes;
    if (platform::ReadWholeFile(utf8Path, bytes) < 0) return -1;
    if (!IsThemeImage(bytes.data(), static_cast<int>(bytes.size()))) return -1;
    ApplyThemeData(bytes.data(), static_cast<int>(bytes.size()), false);
    return 0;
}

int UIColorManager::SaveThemeFile(const char* utf8Path) const {
    if (utf8Path == nullptr) return -1;
    std::vector<uint8_t> image = FlattenedImage();
    int64_t size = static_cast<int64_t>(image.size());
    return platform::WriteWholeFile(utf8Path, image.data(), size) == size ? 0 : -1;
}
