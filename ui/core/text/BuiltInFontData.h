#pragma once
// Font files compiled into the program: the UI family in eight weights and slopes, the
// display face and the symbol face used for characters the others lack.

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
    kBuiltInFontCount
};

BuiltInFontFile BuiltInFontData(BuiltInFont which);
