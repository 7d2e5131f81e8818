// Making, sharing and sizing fonts, and the line metrics derived from them.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/threads/ScopedPLock.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"

namespace {

// Turns a name, style and size into a shared font, and derives line and text heights from the
// metrics of the sized face. Requests funnel into GetFont, which resolves name aliases, looks for
// an equal live font and makes one only when there is none. The standard fonts and the box fitters
// are built on it, and LineHeight in turn feeds the size of the small standard fonts. lock_ guards
// faces and settings, fontListLock_ the list and reference drops; where both are held, lock_ is
// taken first. Both are taken again by nested calls, so they must stay re-entrant.
struct NamedSize {
    const char* name;
    float size;
};

// Names with a size of their own, whatever size is asked for.
const NamedSize kFixedSizeNames[] = {
    {"system-6", 6},   {"system-5", 7},   {"system-4", 8},   {"system-3", 9},   {"system-2", 10},
    {"system-1", 11},  {"system+0", 12},  {"system+1", 13},  {"system+2", 14},  {"system+3", 15},
    {"system+4", 16},  {"system+5", 17},  {"system+6", 18},  {"system+7", 19},  {"system+8", 20},
    {"system+10", 22}, {"system+12", 24}, {"system+16", 28}, {"system+20", 32}, {"system+24", 36},
    {"system+36", 48}};

}  // namespace

// The sign of size picks its meaning: zero or more is a nominal character size, negative is a
// pixel height for the face's ascender-to-descender extent. A face keeps one current size, so
// callers must size it again before reading metrics or loading glyphs.
void PFontEngine::SizeFace(FT_Face face, float width, float size) {
    if (face == nullptr) return;
    // Sizes from markup can be anything; FreeType's fixed-point sizes cannot.
    size = std::clamp(size, -kLargestSize, kLargestSize);
    width = std::clamp(width, 0.0f, kLargestSize);
    if (size >= 0) {
        // FreeType takes 26.6 fixed point, so 12.5 becomes 800. A width of 0 makes it use the
        // height for both directions.
        FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(width * 64),
                         static_cast<FT_F26Dot6>(size * 64), kResolution, kResolution);
        return;
    }
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
    // The request leaves its resolutions at zero, so the values are pixels in 26.6 form. The
    // fraction is dropped first: -15.9 asks for 15 pixels, that is 960.
    request.width = -static_cast<FT_Long>(std::trunc(width)) * 64;
    request.height = -static_cast<FT_Long>(std::trunc(size)) * 64;
    FT_Request_Size(face, &request);
}

// The returned font carries a reference for the caller, or is null when no face matches. lock_ is
// held from the search to the insertion, so two threads asking for the same new font cannot both
// make one.
PFont* PFontEngine::GetFont(const char* name, int32_t style, float size, int32_t rotation) {
    ScopedPLock hold(lock_);
    const char* asked = name != nullptr ? name : "system";
    // NaN has to be caught before the clamp, which would let it through, and a NaN size would
    // never compare equal to a listed font.
    if (size == 0 || !std::isfinite(size)) size = static_cast<float>(BaseFontSize());
    size = std::clamp(size, -kLargestSize, kLargestSize);
    const char* lookupName = asked;
    int32_t lookupStyle = style;
    int32_t storedStyle = style;
    bool fixed = false;
    // A fixed-size name overrides the requested size and also ignores the base size: "system+2"
    // gives 14 even when BaseFontSize() is 24.
    for (const auto& named : kFixedSizeNames) {
        if (std::strcmp(asked, named.name) == 0) {
            lookupName = "system";
            size = named.size;
            fixed = true;
            break;
        }
    }
    if (!fixed) {
        // These aliases change only the face lookup. The font keeps the asked name and, except for
        // "systemnonaa", the asked style, so a "systembold" font made with style 0 does not record
        // bold in its style; the name carries it.
        if (std::strcmp(asked, "systemcond") == 0) {
            lookupName = "system";
            lookupStyle |= kStyleNarrow;
        } else if (std::strcmp(asked, "systemnonaa") == 0) {
            lookupName = "system";
            lookupStyle |= kStyleNonAntialiased;
            storedStyle |= kStyleNonAntialiased;
        } else if (std::strcmp(asked, "systembold") == 0) {
            lookupName = "system";
            lookupStyle |= kStyleBold;
        } else if (std::strcmp(asked, "systemmedium") == 0) {
            lookupName = "system";
            lookupStyle |= kStyleMedium;
        } else if (std::strcmp(asked, "systemfixed") == 0) {
            lookupName = "system";
        }
    }
    float width = 0;
    // Narrow is three quarters of the size, rounded, and wins over half width. At size 12 narrow
    // gives 9 and half width gives 6; 0 means natural proportions.
    if (lookupStyle & kStyleNarrow)
        width = std::floor(size * 0.75f + 0.5f);
    else if (lookupStyle & kStyleHalfWidth)
        width = std::floor((size + 1) * 0.5f);
    {
        // The reference is added while the list lock is held. ReleaseFont drops references under
        // the same lock, so a font found here cannot be deleted before it is retained.
        ScopedPLock listHold(fontListLock_);
        for (PFont* font : fonts_) {
            // The effective offset is part of the match, so a font made under another UI size is
            // not handed out even if its numeric size agrees.
            if (font->style_ == storedStyle && font->size_ == size && font->width_ == width &&
                font->rotation_ == rotation && font->sizeOffset_ == effectiveOffset_ &&
                font->name_ == asked)
                return font->Retain();
        }
    }
    FaceInfo* face = FindFace(lookupName, lookupStyle);
    if (face == nullptr) return nullptr;
    auto* font =
        new PFont(PString(asked), storedStyle, size, width, rotation, face->face, effectiveOffset_);
    ScopedPLock listHold(fontListLock_);
    fonts_.push_back(font);
    return font;
}

// The negated value selects the pixel-height branch of SizeFace. Zero pixels falls back to the
// base size in GetFont.
PFont* PFontEngine::GetFontByPixelHeight(int32_t pixels, const char* name, int32_t style) {
    return GetFont(name, style, static_cast<float>(-pixels), 0);
}

void PFontEngine::ReleaseFont(PFont* font) {
    ScopedPLock listHold(fontListLock_);
    // fetch_sub returns the count before the drop, so 1 means this was the last reference.
    // Unlisting and deleting under the same lock keeps GetFont from finding a dying font.
    if (font->references_.fetch_sub(1) != 1) return;
    RemoveFont(font);
    delete font;
}

void PFontEngine::RemoveFont(PFont* font) {
    ScopedPLock listHold(fontListLock_);
    for (auto it = fonts_.begin(); it != fonts_.end(); ++it) {
        if (*it == font) {
            // A font that still has references stays listed, so a direct call cannot hide a live
            // font from sharing.
            if (font->ReferenceCount() == 0) fonts_.erase(it);
            return;
        }
    }
}

// Each slot remembers the effective offset it was made for and is remade when that differs. The
// slot owns one reference and the caller gets another.
PFont* PFontEngine::CachedStandardFont(CachedFont which) {
    ScopedPLock hold(lock_);
    PFont*& cached = cachedFonts_[which];
    if (cached != nullptr && cachedOffsets_[which] == effectiveOffset_) return cached->Retain();
    PFont* made = nullptr;
    switch (which) {
        case kSystem:
            made = GetFont(nullptr, 0, static_cast<float>(BaseFontSize()));
            break;
        case kSystemBold:
            made = GetFont("systembold", 0, static_cast<float>(BaseFontSize()));
            break;
        case kSystemMedium:
            made = GetFont("systemmedium", 0, static_cast<float>(BaseFontSize()));
            break;
        case kSmall:
        case kSmallMedium: {
            // LineHeight may come back into this method for kSystem, which is a different slot and
            // does not need the small fonts, so the recursion ends. A line height of 19 gives a
            // 15-pixel font.
            const int32_t pixels = static_cast<int32_t>(LineHeight() - 4);
            made = GetFontByPixelHeight(pixels, nullptr, which == kSmall ? 0 : kStyleMedium);
            break;
        }
        case kReduced:
            // At base size 12 this is 10.32, cut to 10.
            made = GetFont(nullptr, 0, std::trunc(static_cast<float>(BaseFontSize()) * 0.86f));
            break;
        default:
            break;
    }
    // On failure the old font stays in its slot with its old offset, so the next call tries again.
    if (made == nullptr) return nullptr;
    if (cached != nullptr) cached->Release();
    cached = made;
    cachedOffsets_[which] = effectiveOffset_;
    return made->Retain();
}

PFont* PFontEngine::SystemFont() {
    return CachedStandardFont(kSystem);
}
PFont* PFontEngine::SystemBoldFont() {
    return CachedStandardFont(kSystemBold);
}
PFont* PFontEngine::SystemMediumFont() {
    return CachedStandardFont(kSystemMedium);
}
PFont* PFontEngine::SmallSystemFont() {
    return CachedStandardFont(kSmall);
}
PFont* PFontEngine::SmallSystemMediumFont() {
    return CachedStandardFont(kSmallMedium);
}
PFont* PFontEngine::ReducedSystemFont() {
    return CachedStandardFont(kReduced);
}

// An offset of -100 or less means "keep the present one", as does a scale of 0 or less for the
// scale. Scaling applies to the whole base size: offset 1 at scale 2 gives 2 * 13 - 12 = 14, hence
// a base size of 26. Live fonts are not resized here.
void PFontEngine::SetSizeOffset(int32_t offset, int32_t scale) {
    if (offset > -100) {
        userOffset_ = offset;
        effectiveOffset_ = offset;
    }
    if (scale > 0) scale_ = scale;
    if (scale > 1) effectiveOffset_ = scale_ * (userOffset_ + 12) - 12;
}

// Uses the same sentinels as SetSizeOffset, but also rescales the live fonts in place and discards
// the cached measurements.
void PFontEngine::SetScale(int32_t scale, int32_t offset) {
    ScopedPLock hold(lock_);
    const int32_t oldScale = scale_;
    const int32_t newUser = offset > -100 ? offset : userOffset_;
    const int32_t newScale = scale > 0 ? scale : scale_;
    const int32_t newEffective = newScale > 1 ? newScale * (newUser + 12) - 12 : newUser;
    if (newScale != oldScale || offset > -100) {
        ScopedPLock listHold(fontListLock_);
        // Rescale needs both the old and the new scale, so the members are overwritten only after
        // this loop.
        for (PFont* font : fonts_) font->Rescale(oldScale, newScale, newEffective);
    }
    userOffset_ = newUser;
    scale_ = newScale;
    effectiveOffset_ = newEffective;
    systemLineHeight_ = 0;
    systemTextOffset_ = 0;
    systemTextHeight_ = 0;
    // INT32_MIN marks every slot stale, so the standard fonts are requested again on next use. The
    // old fonts keep their slot reference until they are replaced.
    for (auto& recorded : cachedOffsets_) recorded = INT32_MIN;
}

float PFontEngine::ScaledSize(float factor) {
    const float base = HasInstance() ? static_cast<float>(Instance()->BaseFontSize()) : 12.0f;
    if (factor == 1) return base;
    // Rounds to the nearest whole size: base 12 with factor 1.2 is 14.4 and gives 14. Without an
    // engine the base is taken as 12.
    return std::floor(base * factor + 0.5f);
}

float PFontEngine::ScaleFactor() {
    if (!HasInstance()) return 1;
    // The constant is one twelfth, so a base size of 24 yields 2.
    return static_cast<float>(Instance()->BaseFontSize()) * 0.083333336f;
}

void PFontEngine::ComputeFontHeight(PFont* font, int32_t* ascent, int32_t* descent,
                                    int32_t* leading) {
    ScopedPLock hold(lock_);
    int32_t a = 0, d = 0, l = 0;
    if (font != nullptr && font->face_ != nullptr) {
        // Other fonts may have left this shared face at their own size, so it is sized again
        // before its metrics are read.
        SizeFace(font->face_, font->width_, font->size_);
        const FT_Size_Metrics& m = font->face_->size->metrics;
        a = static_cast<int32_t>(m.ascender >> 6);
        // FreeType's descender is negative below the baseline; the result is positive. The shift
        // rounds down before the negation, so -200 (3.125 pixels) becomes 4.
        d = -static_cast<int32_t>(m.descender >> 6);
        l = static_cast<int32_t>((m.height - m.ascender + m.descender) >> 6);
        if (l < 0) l = 0;
    }
    if (ascent != nullptr) *ascent = a;
    if (descent != nullptr) *descent = d;
    if (leading != nullptr) *leading = l;
}

float PFontEngine::LineHeightFor(int32_t ascent, int32_t descent, int32_t leading, int32_t extra,
                                 float* textOffset) {
    const int32_t h = ascent + descent + leading;
    const float line = static_cast<float>(h + static_cast<int32_t>(std::floor(0.35 * h)) + extra);
    if (textOffset != nullptr)
        *textOffset = std::floor((line - static_cast<float>(ascent + descent)) / 2);
    return line;
}

float PFontEngine::LineHeight(float* textOffset, PFont* font) {
    if (font != nullptr) {
        int32_t a = 0, d = 0, l = 0;
        font->GetHeight(&a, &d, &l);
        return LineHeightFor(a, -d, l, extraLineSpacing_, textOffset);
    }
    ScopedPLock hold(lock_);
    // Zero means not measured yet, which is why SetScale resets it. Without a system font the
    // method returns 0 and leaves textOffset unwritten.
    if (systemLineHeight_ <= 0) {
        PFont* system = SystemFont();
        if (system == nullptr) return 0;
        int32_t a = 0, d = 0, l = 0;
        system->GetHeight(&a, &d, &l);
        system->Release();
        systemLineHeight_ = LineHeightFor(a, -d, l, extraLineSpacing_, &systemTextOffset_);
    }
    if (textOffset != nullptr) *textOffset = systemTextOffset_;
    return systemLineHeight_;
}

float PFontEngine::LineAndHalfHeight() {
    return std::floor(1.5f * LineHeight());
}

float PFontEngine::TextHeight(PFont* font) {
    if (font != nullptr) {
        int32_t w = 0, h = 0;
        // MeasureString takes its height from the face's size metrics, so the sample letters
        // affect only the unused width.
        MeasureString("TgMj", 4, font, &w, &h);
        return static_cast<float>(h + 1);
    }
    ScopedPLock hold(lock_);
    if (systemTextHeight_ > 0) return systemTextHeight_;
    PFont* system = SystemFont();
    if (system == nullptr) return 0;
    const float height = TextHeight(system);
    system->Release();
    if (height > 0) systemTextHeight_ = height;
    return height;
}

float PFontEngine::TextHeightWithLeading(PFont* font) {
    // Retaining a passed font lets both cases end with the same Release.
    PFont* used = font != nullptr ? font->Retain() : SystemFont();
    if (used == nullptr) return 0;
    int32_t leading = 0;
    used->GetHeight(nullptr, nullptr, &leading);
    const float height = static_cast<float>(leading) + TextHeight(used);
    used->Release();
    return height;
}

// Passes the asked name, not the resolved one, so aliases such as "systembold" take effect again
// at the new size.
PFont* PFontEngine::MakeFontLike(PFont* font, float size) {
    return GetFont(font->Name().String(), font->Style(), size, font->Rotation());
}

// Starts at a size equal to the box height, then grows or shrinks by one. The result is a font
// even when the text still does not fit at size 1; null means no text or no font.
PFont* PFontEngine::FitFontToBox(const char* text, int32_t maxWidth, int32_t maxHeight,
                                 const char* name, int32_t style) {
    if (text == nullptr) return nullptr;
    const auto length = static_cast<int32_t>(std::strlen(text));
    float size = std::floor(static_cast<float>(maxHeight) * 72 / kResolution);
    if (size < 1) size = 1;
    PFont* font = GetFont(name, style, size);
    if (font == nullptr) return nullptr;
    int32_t w = 0, h = 0;
    MeasureString(text, length, font, &w, &h);
    if (h < maxHeight && w < maxWidth) {
        // Grow while the width allows, stop once the height is reached.
        while (w < maxWidth && h < maxHeight && size < 1000) {
            PFont* bigger = MakeFontLike(font, size + 1);
            if (bigger == nullptr) break;
            font->Release();
            font = bigger;
            size += 1;
            MeasureString(text, length, font, &w, &h);
        }
        // Only an overshoot is undone; text that exactly meets a limit keeps its font.
        if (w > maxWidth || h > maxHeight) {
            PFont* smaller = MakeFontLike(font, size - 1);
            if (smaller != nullptr) {
                font->Release();
                font = smaller;
            }
        }
        return font;
    }
    while ((w > maxWidth || h > maxHeight) && size > 1) {
        PFont* smaller = MakeFontLike(font, size - 1);
        if (smaller == nullptr) break;
        font->Release();
        font = smaller;
        size -= 1;
        MeasureString(text, length, font, &w, &h);
    }
    return font;
}

PFont* PFontEngine::FitTextToBox(PTextLayout* layout, int32_t maxWidth, int32_t maxHeight) {
    if (layout == nullptr || layout->Font() == nullptr) return nullptr;
    int32_t w0 = 0, h0 = 0;
    layout->GetTextSize(&w0, &h0);
    int32_t w = w0, h = h0;
    int32_t unchanged = 0;
    // A pixel-height font (negative size) grows by going more negative.
    auto step = [](PFont* font, float by) {
        return font->Size() < 0 ? font->Size() - by : font->Size() + by;
    };
    auto measure = [&] {
        layout->GetTextSize(&w, &h);
        // Counts every measurement equal to the starting one, not just consecutive ones. Five of
        // them stop the search, which covers names whose size cannot change.
        if (w == w0 && h == h0) ++unchanged;
    };
    if (h0 < maxHeight && w0 < maxWidth) {
        PFont* previous = nullptr;
        while (h < maxHeight) {
            PFont* font = layout->Font();
            if (std::fabs(font->Size()) > 200) break;
            PFont* bigger = MakeFontLike(font, step(font, 1));
            if (bigger == nullptr) break;
            if (previous != nullptr) previous->Release();
            // The extra reference keeps the current font alive for the step back, since replacing
            // it in the layout may drop the layout's own.
            previous = font->Retain();
            layout->SetFont(bigger);
            bigger->Release();
            measure();
            if (w >= maxWidth || unchanged >= 5) break;
        }
        if (previous != nullptr) {
            layout->SetFont(previous);  // undo the last step
            previous->Release();
        }
    } else {
        while (w > maxWidth || h > maxHeight) {
            PFont* font = layout->Font();
            // Shrinking stops once the size is below 4 in either sign, so a font of size 4 can
            // still go to 3. The text may then remain larger than the box.
            if (std::fabs(font->Size()) < 4) break;
            PFont* smaller = MakeFontLike(font, step(font, -1));
            if (smaller == nullptr) break;
            layout->SetFont(smaller);
            smaller->Release();
            measure();
            if (unchanged >= 5) break;
        }
    }
    return layout->Font()->Retain();
}
