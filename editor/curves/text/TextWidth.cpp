/*
 * Passes on the font engine's whole-number width as a float, without creating an engine.
 */
#include "editor/curves/text/TextWidth.h"

#include <cstdint>

#include "ui/core/text/PFontEngine.h"

float TextWidth(const char* text) {
    if (!PFontEngine::HasInstance()) return 0;
    uint32_t w = 0;
    PFontEngine::Instance()->StringWidth(text, &w);
    return static_cast<float>(w);
}
