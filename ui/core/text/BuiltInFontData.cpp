// The font files are pulled in by the assembler, so the program carries no font files of
// its own and needs none installed at run time. VORL_FONT_DIR_* come from the build.
#include "ui/core/text/BuiltInFontData.h"

// Lays one file's bytes into read-only data between the labels symbol and symbolEnd, so their
// distance is the file's length; the zero byte after End is not counted. `.previous` returns the
// assembler to the section it was in, as what follows would otherwise land in .rodata.
#define VORL_EMBED_FONT(symbol, path)      \
    asm(".section .rodata\n"               \
        ".balign 16\n"                     \
        ".global " #symbol "\n" #symbol    \
        ":\n"                              \
        ".incbin \"" path                  \
        "\"\n"                             \
        ".global " #symbol "End\n" #symbol \
        "End:\n"                           \
        ".byte 0\n"                        \
        ".previous\n");                    \
    extern "C" const uint8_t symbol[];     \
    extern "C" const uint8_t symbol##End[];

// The directory macro has to be a string literal, since it is joined to the file name and to the
// asm text at compile time. The assembler reads the file, so a missing one stops the build.
VORL_EMBED_FONT(vorlFontUIRegular, VORL_FONT_DIR_UI "/Roboto-Regular.ttf")
VORL_EMBED_FONT(vorlFontUIItalic, VORL_FONT_DIR_UI "/Roboto-Italic.ttf")
VORL_EMBED_FONT(vorlFontUIBold, VORL_FONT_DIR_UI "/Roboto-Bold.ttf")
VORL_EMBED_FONT(vorlFontUIBoldItalic, VORL_FONT_DIR_UI "/Roboto-BoldItalic.ttf")
VORL_EMBED_FONT(vorlFontUIMedium, VORL_FONT_DIR_UI "/Roboto-Medium.ttf")
VORL_EMBED_FONT(vorlFontUIMediumItalic, VORL_FONT_DIR_UI "/Roboto-MediumItalic.ttf")
VORL_EMBED_FONT(vorlFontUILight, VORL_FONT_DIR_UI "/Roboto-Light.ttf")
VORL_EMBED_FONT(vorlFontUILightItalic, VORL_FONT_DIR_UI "/Roboto-LightItalic.ttf")
VORL_EMBED_FONT(vorlFontDisplay, VORL_FONT_DIR_DISPLAY "/Comfortaa-Bold.ttf")
VORL_EMBED_FONT(vorlFontSymbols, VORL_FONT_DIR_SYMBOLS "/DejaVuSans.ttf")
VORL_EMBED_FONT(vorlFontMoreSymbols, VORL_FONT_DIR_MORE_SYMBOLS "/Symbola_hint.ttf")

BuiltInFontFile BuiltInFontData(BuiltInFont which) {
    // Rows stand in the order of BuiltInFont, which indexes them: kFontDisplay is 8 and takes the
    // ninth row. A row left out would shift those after it and leave the last one zeroed, without
    // a compile error.
    static const BuiltInFontFile files[kBuiltInFontCount] = {
        {vorlFontUIRegular, size_t(vorlFontUIRegularEnd - vorlFontUIRegular)},
        {vorlFontUIItalic, size_t(vorlFontUIItalicEnd - vorlFontUIItalic)},
        {vorlFontUIBold, size_t(vorlFontUIBoldEnd - vorlFontUIBold)},
        {vorlFontUIBoldItalic, size_t(vorlFontUIBoldItalicEnd - vorlFontUIBoldItalic)},
        {vorlFontUIMedium, size_t(vorlFontUIMediumEnd - vorlFontUIMedium)},
        {vorlFontUIMediumItalic, size_t(vorlFontUIMediumItalicEnd - vorlFontUIMediumItalic)},
        {vorlFontUILight, size_t(vorlFontUILightEnd - vorlFontUILight)},
        {vorlFontUILightItalic, size_t(vorlFontUILightItalicEnd - vorlFontUILightItalic)},
        {vorlFontDisplay, size_t(vorlFontDisplayEnd - vorlFontDisplay)},
        {vorlFontSymbols, size_t(vorlFontSymbolsEnd - vorlFontSymbols)},
        {vorlFontMoreSymbols, size_t(vorlFontMoreSymbolsEnd - vorlFontMoreSymbols)},
    };
    // The count itself is out of range too. Callers test for null data before they hand the bytes
    // to FreeType.
    if (which < 0 || which >= kBuiltInFontCount) return {nullptr, 0};
    return files[which];
}
