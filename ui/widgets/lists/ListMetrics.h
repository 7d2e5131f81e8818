#pragma once
// The system font's measures that list rows and lists size themselves by: ascent, descent
// (as a positive number), leading, the line height H = ascent + descent + leading and the
// text height T (of "TgMj" plus 1). All 0 without a font engine. Every row asks for them
// when it is made; measuring T each time cost lists of many rows a tenth of their building.

#include <cstdint>
#include <mutex>

#include "ui/core/text/PFont.h"
#include "ui/core/text/PFontEngine.h"

struct SystemTextMetrics {
    int32_t ascent = 0, descent = 0, leading = 0, lineHeight = 0;
    float textHeight = 0;

    // Measured again only when the engine, the system font or its size changed.
    static SystemTextMetrics Get() {
        SystemTextMetrics m;
        if (!PFontEngine::HasInstance()) return m;
        PFontEngine* engine = PFontEngine::Instance();
        PFont* font = engine->SystemFont();
        if (font == nullptr) return m;
        static std::mutex lock;
        static const PFontEngine* lastEngine = nullptr;
        static const PFont* lastFont = nullptr;
        static float lastSize = 0;
        static SystemTextMetrics last;
        std::lock_guard<std::mutex> hold(lock);
        if (engine == lastEngine && font == lastFont && font->Size() == lastSize) {
            font->Release();
            return last;
        }
        int32_t a = 0, d = 0, l = 0;
        font->GetHeight(&a, &d, &l);
        m.ascent = a;
        m.descent = d < 0 ? -d : d;
        m.leading = l;
        m.lineHeight = m.ascent + m.descent + m.leading;
        m.textHeight = engine->TextHeight(font);
        lastEngine = engine, lastFont = font, lastSize = font->Size(), last = m;
        font->Release();
        return m;
    }
};
