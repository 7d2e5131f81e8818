#pragma once
// Font files compiled into the program: the UI family in eight weights and slopes, the
// display face and the symbol faces used for characters the others lack: DejaVu Sans
// first, then Symbola for the symbols it lacks too (the arrows and shapes of
// U+2B00..U+2BFF among them).

#include <cstddef>
#include <cstdint>

struct BuiltInFontFile {
    const uint8_t* data;
    size_t size;
};

enum BuiltInFont {
    kFontUIRegular,
    kFontUIItalic,
    kFontUIBold,
    kFontUIBoldItalic,
    kFontUIMedium,
    kFontUIMediumItalic,
    kFontUILight,
    kFontUILightItalic,
    kFontDisplay,
    kFontSymbols,
    kFontMoreSymbols,
    kBuiltInFontCount
};

BuiltInFontFile BuiltInFontData(BuiltInFont which);
