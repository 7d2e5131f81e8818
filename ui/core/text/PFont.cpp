/*
 * Counts the references to a font and answers for its line metrics. The metric getters all pass
 * through ComputeMetrics, which asks the font engine once and keeps the result until Rescale
 * discards it. Release goes through the engine while there is one; after that the handle counts
 * down and deletes itself.
 */
#include "ui/core/text/PFont.h"

#include "ui/core/text/PFontEngine.h"

PFont::PFont(const PString& name, int32_t style, float size, float width, int32_t rotation,
             FT_FaceRec_* face, int32_t sizeOffset)
    : face_(face),
      name_(name),
      style_(style),
      rotation_(rotation),
      sizeOffset_(sizeOffset),
      width_(width),
      size_(size) {}

PFont* PFont::Retain() {
    references_.fetch_add(1);
    return this;
}

void PFont::Release() {
    // The last release and a lookup that would hand the font out again must not cross:
    // both happen under the engine's font-list lock.
    if (PFontEngine::HasInstance()) {
        PFontEngine::Instance()->ReleaseFont(this);
        return;
    }
    if (references_.fetch_sub(1) == 1) delete this;
}

void PFont::ComputeMetrics() {
    // A negative ascent marks metrics not measured yet.
    if (ascent_ >= 0) return;
    int32_t a = 0, d = 0, l = 0;
    if (PFontEngine::HasInstance()) PFontEngine::Instance()->ComputeFontHeight(this, &a, &d, &l);
    // Lines stay at least 2 apart; with no engine the metrics become 0, 0 and 2.
    leading_ = l < 2 ? 2 : l;
    descent_ = d;
    ascent_ = a;
}

int32_t PFont::Ascent() {
    ComputeMetrics();
    return ascent_;
}

int32_t PFont::Descent() {
    ComputeMetrics();
    return descent_;
}

int32_t PFont::GetHeight(int32_t* ascent, int32_t* descent, int32_t* leading) {
    ComputeMetrics();
    if (ascent != nullptr) *ascent = ascent_;
    // Only the reported descent is negated: ascent 12, descent 3 and leading 2 give -3 here and a
    // height of 17.
    if (descent != nullptr) *descent = -descent_;
    if (leading != nullptr) *leading = leading_;
    return ascent_ + descent_ + leading_;
}

void PFont::Rescale(int32_t oldScale, int32_t newScale, int32_t newOffset) {
    if (oldScale > 0 && newScale > 0 && oldScale != newScale) {
        const float factor = static_cast<float>(newScale) / static_cast<float>(oldScale);
        size_ *= factor;
        width_ *= factor;
    } else if (oldScale == newScale && newOffset != sizeOffset_ && size_ > 0) {
        // Same scale, new offset: follow the base size, keeping the width proportion.
        const float size = size_ + static_cast<float>(newOffset - sizeOffset_);
        if (size > 0) {
            // Width goes first because the ratio needs the old size: size 12, width 6 and an
            // offset raised by 4 give width 8, then size 16.
            width_ *= size / size_;
            size_ = size;
        }
    }
    sizeOffset_ = newOffset;
    // Makes the next metric getter measure at the new size.
    ascent_ = descent_ = leading_ = -1;
}

void StyleFlagsToMarkup(int32_t style, PString& open, PString& close) {
    static const struct {
        int32_t bit;
        const char* open;
        const char* close;
    } tags[] = {{kStyleBold, "[b]", "[/b]"},      {kStyleItalic, "[i]", "[/i]"},
                {kStyleMedium, "[m]", "[/m]"},    {kStyleBlack, "[k]", "[/k]"},
                {kStyleLight, "[l]", "[/l]"},     {kStyleNarrow, "[n]", "[/n]"},
                {kStyleUnderline, "[u]", "[/u]"}, {kStyleThin, "[t]", "[/t]"}};
    open = "";
    close = "";
    for (const auto& tag : tags) {
        // Bits without a tag, such as kStyleHalfWidth, add nothing.
        if ((style & tag.bit) == 0) continue;
        open += tag.open;
        close += tag.close;
    }
}
