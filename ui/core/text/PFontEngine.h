#pragma once
// PFontEngine: the process-wide maker and keeper of fonts. Holds FreeType, the registered
// faces (built-in ones and font files), the table of font function names ("system" ->
// family or files), the live fonts (equal requests share one), six cached standard fonts,
// the UI base size and the glyph cache. Measuring takes the engine lock itself; DrawString
// expects the caller to hold it (Lock / Unlock), because faces are shared and re-sized on
// every call and the glyph cache's view is shared.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/strings/PString.h"
#include "base/threads/PLock.h"
#include "ui/core/text/PAdvanceCache.h"
#include "ui/core/text/PFont.h"

struct FT_FaceRec_;
struct FT_LibraryRec_;
class PBufferWindow;
class PSmallBitmapCache;
class PTextLayout;

struct FaceInfo {
    PString family;
    PString styleName;
    int32_t style = 0;
    FT_FaceRec_* face = nullptr;
    PString path;  // empty for built-in faces
};

struct FontByFunction {
    PString function;
    PString family;
    PString file;
};

class PFontEngine {
public:
    static PFontEngine* Instance();
    static void AcquireInstance();
    static void ReleaseInstance();
    static bool HasInstance();

    PFontEngine();
    ~PFontEngine();
    PFontEngine(const PFontEngine&) = delete;
    PFontEngine& operator=(const PFontEngine&) = delete;

    bool Lock() { return lock_.Lock(); }
    void Unlock() { lock_.Unlock(); }

    // Faces and font functions.
    void LoadBuiltInFaces();
    void SetFontForFunction(const char* function, const PString& familyOrFile);
    FaceInfo* RegisterFontFile(const PString& path);
    FaceInfo* RegisterFontFiles(const PString& folder, const PString& pattern);
    void SetFallbackFontFile(const char* path);
    FaceInfo* FindFace(const char* name, int32_t style);
    FaceInfo* FaceInfoForFace(FT_FaceRec_* face);
    const char* ChordFontFamily();

    // Fonts, each returned with one reference for the caller.
    PFont* GetFont(const char* name, int32_t style, float size, int32_t rotation = 0);
    PFont* GetFontByPixelHeight(int32_t pixels, const char* name, int32_t style);
    PFont* SystemFont();
    PFont* SystemBoldFont();
    PFont* SystemMediumFont();
    PFont* SmallSystemFont();
    PFont* SmallSystemMediumFont();
    PFont* ReducedSystemFont();
    void RemoveFont(PFont* font);
    // Drops one reference; the last one removes the font from the list and deletes it.
    void ReleaseFont(PFont* font);

    // Sizes and metrics.
    void SetSizeOffset(int32_t offset, int32_t scale);
    void SetScale(int32_t scale, int32_t offset);
    void SetExtraLineSpacing(int32_t pixels) { extraLineSpacing_ = pixels; }
    int32_t ExtraLineSpacing() const { return extraLineSpacing_; }
    // Pixels added to the height of every standard text button (negative: narrower
    // buttons); the editor sets it from its settings before it builds its window.
    void SetButtonSizeOffset(int32_t pixels) { buttonSizeOffset_.store(pixels); }
    int32_t ButtonSizeOffset() const { return buttonSizeOffset_.load(); }
    int32_t BaseFontSize() const { return effectiveOffset_ + 12; }
    int32_t EffectiveSizeOffset() const { return effectiveOffset_; }
    static float ScaledSize(float factor);
    // The smallest nominal size at which the UI family still reads; texts meant to be
    // small are held to it.
    static constexpr float kSmallestLegibleSize = 9;
    static float ScaleFactor();
    static float PointsForPixels(int32_t pixels) { return pixels * 72.0f / kResolution; }
    void ComputeFontHeight(PFont* font, int32_t* ascent, int32_t* descent, int32_t* leading);
    float LineHeight(float* textOffset = nullptr, PFont* font = nullptr);
    float LineAndHalfHeight();
    float TextHeight(PFont* font = nullptr);
    float TextHeightWithLeading(PFont* font = nullptr);
    // The line height for given metrics: h + floor(0.35 h) + extra, h = a + d + l.
    static float LineHeightFor(int32_t ascent, int32_t descent, int32_t leading, int32_t extra,
                               float* textOffset);
    // Grows or shrinks the layout's font one size at a time until its text fits the box;
    // the layout keeps the font found, which is also returned with a reference.
    PFont* FitTextToBox(PTextLayout* layout, int32_t maxWidth, int32_t maxHeight);
    PFont* FitFontToBox(const char* text, int32_t maxWidth, int32_t maxHeight, const char* name,
                        int32_t style);

    // Measuring and drawing text (UTF-8; a tab counts as a space).
    void MeasureString(const char* text, int32_t byteLength, PFont* font, int32_t* width,
                       int32_t* height);
    uint32_t StringWidth(const char* text, uint32_t* width = nullptr, int32_t* height = nullptr,
                         PFont* font = nullptr);
    void DrawString(const char* text, int32_t byteLength, PFont* font, int32_t width,
                    int32_t height, uint32_t colour, PBufferWindow* target, int32_t x, int32_t y);

    PSmallBitmapCache* GlyphCache() { return glyphCache_.get(); }
    // For tests: FreeType glyph renders done so far.
    int64_t RenderCount() const { return renders_; }

    static constexpr int32_t kResolution = 72;
    // Larger sizes, in either sign, are taken as this one.
    static constexpr float kLargestSize = 2000.0f;

private:
    enum CachedFont {
        kSystem,
        kSystemBold,
        kSystemMedium,
        kSmall,
        kSmallMedium,
        kReduced,
        kCachedFontCount
    };
    PFont* CachedStandardFont(CachedFont which);
    FaceInfo* FindFaceOfFamily(const PString& family, int32_t style);
    FaceInfo* AddFace(FT_FaceRec_* face, const PString& path, int32_t style);
    FontByFunction* FunctionNamed(const char* function);
    static void SizeFace(FT_FaceRec_* face, float width, float size);
    FT_FaceRec_* SymbolFace();
    // The face that draws a character the font's own face lacks: the built-in symbol
    // faces, then the fallback file's; the first symbol face (for its missing-glyph box)
    // when none has it, null without one. index: the glyph's in the face answered.
    FT_FaceRec_* FallbackFace(int32_t code, uint32_t* index);
    PFont* MakeFontLike(PFont* font, float size);

    PLock lock_;
    PLock fontListLock_;
    FT_LibraryRec_* library_ = nullptr;
    std::unique_ptr<PSmallBitmapCache> glyphCache_;
    // Advances measured of glyphs the glyph cache does not hold; under lock_.
    PAdvanceCache advances_;
    std::vector<std::unique_ptr<FaceInfo>> faces_;
    std::vector<std::unique_ptr<FontByFunction>> functions_;
    std::vector<PFont*> fonts_;  // holds no references
    FT_FaceRec_* symbolFace_ = nullptr;
    FT_FaceRec_* moreSymbolFace_ = nullptr;
    FT_FaceRec_* fileFallbackFace_ = nullptr;
    bool symbolFaceTried_ = false;
    bool moreSymbolFaceTried_ = false;
    PString fallbackFontFile_;
    bool builtInLoaded_ = false;

    int32_t userOffset_ = 0;
    int32_t scale_ = 1;
    int32_t effectiveOffset_ = 0;
    int32_t extraLineSpacing_ = 0;
    std::atomic<int32_t> buttonSizeOffset_{0};
    PFont* cachedFonts_[kCachedFontCount] = {};
    int32_t cachedOffsets_[kCachedFontCount] = {};
    float systemTextHeight_ = 0;
    float systemLineHeight_ = 0;
    float systemTextOffset_ = 0;
    int64_t renders_ = 0;

    friend class PFontEngineTextAccess;
    friend class PFont;
};
