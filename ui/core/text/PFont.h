#pragma once
// PFont: a reference-counted handle binding a face of the font engine to a size, a glyph
// width, style bits and a rotation. Made only by PFontEngine::GetFont, given back with
// Release. The rotation is kept and compared but text is always drawn unrotated.

#include <atomic>
#include <cstdint>

#include "base/strings/PString.h"

struct FT_FaceRec_;

// Style bits shared by fonts and the rich-text markup.
enum PFontStyle : int32_t {
    kStyleBold = 0x1,
    kStyleItalic = 0x2,
    kStyleUnderline = 0x4,
    kStyleUnused8 = 0x8,
    kStyleNonAntialiased = 0x10,
    kStyleNarrow = 0x20,
    kStyleHalfWidth = 0x40,
    kStyleBlack = 0x80,
    kStyleMedium = 0x100,
    kStyleLight = 0x200,
    kStyleThin = 0x400,
};

class PFont {
public:
    PFont* Retain();
    void Release();

    int32_t Style() const { return style_; }
    int32_t Rotation() const { return rotation_; }
    const PString& Name() const { return name_; }
    float Size() const { return size_; }
    float Width() const { return width_; }
    int32_t SizeOffset() const { return sizeOffset_; }
    FT_FaceRec_* Face() const { return face_; }
    int32_t ReferenceCount() const { return references_.load(); }

    int32_t Ascent();
    int32_t Descent();
    // Ascent + descent + leading; the descent is reported negative.
    int32_t GetHeight(int32_t* ascent, int32_t* descent, int32_t* leading);

    void Rescale(int32_t oldScale, int32_t newScale, int32_t newOffset);

private:
    friend class PFontEngine;
    PFont(const PString& name, int32_t style, float size, float width, int32_t rotation,
          FT_FaceRec_* face, int32_t sizeOffset);
    ~PFont() = default;
    void ComputeMetrics();

    FT_FaceRec_* face_;
    std::atomic<int32_t> references_{1};
    PString name_;
    int32_t style_;
    int32_t rotation_;
    int32_t sizeOffset_;
    float width_;
    float size_;
    int32_t ascent_ = -1;
    int32_t descent_ = -1;
    int32_t leading_ = -1;
};

// Opening and closing markup tags for the style bits, both in the same order.
void StyleFlagsToMarkup(int32_t style, PString& open, PString& close);
