#pragma once
// PDirectRenderer: a small retained picture of at most 31 drawing commands whose corners
// are anchored to the renderer's bounds, to another command or to the command itself.
// Setting new bounds re-lays-out the picture; Draw replays it onto any bitmap. Tabs draw
// their faces with it. Adding, resolving and drawing allocate nothing except a text
// command's layout and a copied bitmap's pixels.
//
// Anchor code (16 bits) beside every coordinate: bits 0-6 a percentage p; bits 7-13 the
// reference (0 the bounds, 1-31 command reference - 1, 127 the command itself); bits
// 14-15 the anchor: 0 start + value, 1 centre + value, 2 end + value, 3 start + p% of
// the span + value. Text and bitmaps centred on x1 / y1 are centred on that point.

#include <cstdint>
#include <vector>

#include "base/geometry/PPoint.h"
#include "base/geometry/PRect.h"

class PBufferWindow;
class PFont;
class PTextLayout;

enum PDirectCommandKind : int32_t {
    kDrawPixel = 0,
    kDrawHLine = 1,
    kDrawVLine = 2,
    kDrawLine = 3,
    kDrawFrame = 4,
    kDrawFill = 5,
    kDrawText = 6,
    kDrawNothing = 7,
    kDrawGradient = 8,
    kDrawBitmap = 9,
    kDrawFrameColors = 10,
    kDrawCornerPixels = 11,
    kDrawRoundTopGradient = 12,
};

constexpr uint16_t kAnchorStart = 0x0000;
constexpr uint16_t kAnchorCentre = 0x4000;
constexpr uint16_t kAnchorEnd = 0x8000;
constexpr uint16_t kAnchorProportional = 0xC000;
constexpr uint16_t kReferenceSelf = 127;
// An anchor code: anchor, reference and percentage.
constexpr uint16_t AnchorCode(uint16_t anchor, uint16_t reference = 0, uint16_t percent = 0) {
    return static_cast<uint16_t>(anchor | (reference & 0x7F) << 7 | (percent & 0x7F));
}

struct PDirectCommand {
    int32_t kind = 0;
    uint16_t codeX1 = 0, codeY1 = 0, codeX2 = 0, codeY2 = 0;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    float left = 0, top = 0, right = 0, bottom = 0;
    uint32_t colour1 = 0, colour2 = 0, colour3 = 0, colour4 = 0;  // bitmaps: copy flag in colour1
    int32_t mode = 0;
    uint16_t codeGX1 = 0, codeGY1 = 0, codeGX2 = 0, codeGY2 = 0;
    float gx1 = 0, gy1 = 0, gx2 = 0, gy2 = 0;  // a rounded-top box keeps its spare value in gx1
    PPoint gradientPoint1, gradientPoint2;
    void* object = nullptr;  // PTextLayout (text) or PBufferWindow (bitmap)
};

class PDirectRenderer {
public:
    static constexpr int32_t kMaxCommands = 31;

    explicit PDirectRenderer(PRect bounds);
    PDirectRenderer(const PDirectRenderer& other);
    PDirectRenderer& operator=(const PDirectRenderer&) = delete;
    virtual ~PDirectRenderer();

    PRect Bounds() const { return bounds_; }
    void SetBounds(PRect bounds);
    int32_t Count() const { return count_; }
    const PDirectCommand& Command(int32_t index) const { return commands_[index]; }

    // Each returns the new command's index, or 0 (adding nothing) when the list is full.
    int32_t AddPixel(float x1, uint16_t cx1, float y1, uint16_t cy1, uint32_t colour, int32_t mode);
    int32_t AddHLine(float x1, uint16_t cx1, float y1, uint16_t cy1, float x2, uint16_t cx2,
                     uint32_t colour, int32_t mode);
    int32_t AddVLine(float x1, uint16_t cx1, float y1, uint16_t cy1, float y2, uint16_t cy2,
                     uint32_t colour, int32_t mode);
    int32_t AddLine(float x1, uint16_t cx1, float y1, uint16_t cy1, float x2, uint16_t cx2,
                    float y2, uint16_t cy2, uint32_t colour, int32_t mode);
    int32_t AddFrame(float x1, uint16_t cx1, float y1, uint16_t cy1, float x2, uint16_t cx2,
                     float y2, uint16_t cy2, uint32_t colour, int32_t mode);
    int32_t AddFill(float x1, uint16_t cx1, float y1, uint16_t cy1, float x2, uint16_t cx2,
                    float y2, uint16_t cy2, uint32_t colour, int32_t mode);
    int32_t AddText(float x1, uint16_t cx1, float y1, uint16_t cy1, uint32_t colour,
                    const char* text, PFont* font, int32_t mode);
    int32_t AddGradient(float x1, uint16_t cx1, float y1, uint16_t cy1, float x2, uint16_t cx2,
                        float y2, uint16_t cy2, uint32_t colour1, uint32_t colour2, float gx1,
                        uint16_t cgx1, float gy1, uint16_t cgy1, float gx2, uint16_t cgx2,
                        float gy2, uint16_t cgy2, int32_t mode);
    int32_t AddBitmap(float x1, uint16_t cx1, float y1, uint16_t cy1, PBufferWindow* bitmap,
                      bool copy, int32_t mode);
    int32_t AddFrameColors(float x1, uint16_t cx1, float y1, uint16_t cy1, float x2, uint16_t cx2,
                           float y2, uint16_t cy2, uint32_t top, uint32_t right, uint32_t bottom,
                           uint32_t left, int32_t mode);
    int32_t AddCornerPixels(float x1, uint16_t cx1, float y1, uint16_t cy1, float x2, uint16_t cx2,
                            float y2, uint16_t cy2, uint32_t topLeft, uint32_t topRight,
                            uint32_t bottomRight, uint32_t bottomLeft, int32_t mode);
    int32_t AddRoundTopGradient(float x1, uint16_t cx1, float y1, uint16_t cy1, float x2,
                                uint16_t cx2, float y2, uint16_t cy2, uint32_t top, uint32_t bottom,
                                float spare, int32_t mode);

    PRect Draw(PBufferWindow* target);
    void SetText(const char* text, int32_t index);
    void SetFont(PFont* font, int32_t index);
    void* FindObject(int32_t kind, int32_t n) const;
    void Measure(float* width, float* height);
    void Resolve();
    float ResolveX(int32_t index, float value, uint16_t code) const;
    float ResolveY(int32_t index, float value, uint16_t code) const;

private:
    PDirectCommand* Next(int32_t kind, float x1, uint16_t cx1, float y1, uint16_t cy1, float x2,
                         uint16_t cx2, float y2, uint16_t cy2, int32_t mode);
    void ResolveCommand(int32_t index, bool keepBitmapCorners);
    void FreeObject(PDirectCommand& command);

    int32_t count_ = 0;
    PDirectCommand commands_[kMaxCommands + 1];
    PRect bounds_;
};

// The rounded-top gradient box of tabs: rows fade from colourTop toward colourBottom; the
// top four rows have rounded corners. The spare value is not used.
void FillRoundTopGradient(PBufferWindow* target, float x1, float y1, float x2, float y2,
                          uint32_t colourTop, uint32_t colourBottom, float spare, int32_t mode);
