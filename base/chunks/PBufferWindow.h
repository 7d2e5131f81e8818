#pragma once
// PBufferWindow: a 32-bit ARGB bitmap placed at an origin in window coordinates, with a
// clip rectangle in the same space. It either owns its pixels or views memory owned by
// someone else. Rows follow each other without padding, top row first; a pixel is
// 0xAARRGGBB (bytes blue, green, red, alpha in memory), alpha straight, 255 opaque.
//
// The base layer holds the buffer, its clipping and addressing and the rectangle fill
// (the gradient fills need it); the toolkit's drawing operations are members too, but
// they are defined with the GUI (ui/core), which is the only layer that calls them.
// Nothing allocates while drawing and nothing reports an error: whatever lies outside
// the clip rectangle or the bitmap is silently not drawn.

#include <cstdint>

#include "base/containers/TArray.h"
#include "base/geometry/PRect.h"
#include "base/strings/PString.h"

struct ui_hcl_color;

class PBufferWindow {
public:
    // Empty: origin (0, 0), size 0 x 0, clip (0, 0, 0, 0), no pixels, not owning.
    PBufferWindow();
    // A view of the same pixels, never owning.
    PBufferWindow(const PBufferWindow& source);
    // A view over caller-owned pixels; the clip is the frame unless given.
    PBufferWindow(PRect frame, int32_t bytesPerPixel, void* pixels);
    PBufferWindow(PRect frame, PRect clip, int32_t bytesPerPixel, void* pixels);
    // An owning buffer with zeroed pixels.
    PBufferWindow(PRect frame, int32_t bytesPerPixel);
    ~PBufferWindow();

    // Assignment would copy the owning flag and so free the same pixels twice; copies of
    // pixels go through Clone.
    PBufferWindow& operator=(const PBufferWindow&) = delete;

    // Sets frame and clip and allocates zeroed pixels, owning them. When the memory cannot
    // be had it falls back to 100 x 100 pixels, and to an empty buffer when even that fails.
    void Allocate(PRect frame, int32_t bytesPerPixel);
    // Points the buffer at other pixels; the owning flag is not changed.
    void SetTo(PRect frame, PRect clip, int32_t bytesPerPixel, void* pixels);

    PRect Frame() const;
    PRect ClipRect() const { return clip; }
    void SetClipRect(PRect r) { clip = r; }
    int32_t Width() const { return width; }
    int32_t Height() const { return height; }
    int32_t ByteSize() const { return bytesPerPixel * width * height; }
    uint32_t* Pixels() const { return static_cast<uint32_t*>(pixels); }

    // The part of r inside the clip and the frame, rounded out to whole pixels, with the
    // address of its first pixel and the row skip in pixels (buffer width minus span
    // width); (0, 0, -1, -1) and no outputs written when nothing is left.
    PRect ClippedSpan(PRect r, void** first = nullptr, int32_t* rowSkip = nullptr) const;
    void ClipSpanInto(PRect r, PRect& result, void** first = nullptr,
                      int32_t* rowSkip = nullptr) const;

    // Pixel at (floor(x), floor(y)) when inside the clip (right and bottom edges out).
    uint32_t* ClippedPixelPointer(float x, float y) const;
    // Pixel at (floor(x), floor(y)) when inside the frame.
    uint32_t* PixelPointer(float x, float y) const;
    uint32_t GetPixel(PPoint p) const;
    // By buffer column and row, without clipping; 0 (nothing) outside the size.
    uint32_t GetPixelAt(int32_t column, int32_t row) const;
    void SetPixel(int32_t column, int32_t row, uint32_t value);

    // A new owning buffer with the pixels duplicated.
    PBufferWindow* Clone() const;
    // A quarter turn clockwise into a buffer height wide and width tall.
    void RotateClockwiseInto(PBufferWindow& destination) const;
    PBufferWindow& PaintTestColor();
    PBufferWindow& HalveAlpha();
    PString Dump() const { return PString(); }

    // Embedded images: an uncompressed 32-bit TGA record (18-byte header, then pixels
    // blue, green, red, alpha, top row first).
    static void SetToEmbeddedImage(const uint8_t* record, PBufferWindow& buffer);
    static PBufferWindow* FromTGAData(const uint8_t* record);
    // One buffer per record for the whole process.
    static PBufferWindow* FromEmbeddedImageCached(const uint8_t* record);

    // Drawing modes: 0 store, 1 blend (weight alpha / 256), 2 set the alpha byte, 3 scale
    // the alpha byte. Every fill clips once and then runs the span routines row by row.
    PRect FillRect(PRect r, int32_t mode, uint32_t colour);

    // --- Toolkit drawing, defined in ui/core ---
    void StrokeRect(PRect r, int32_t mode, uint32_t colour);
    void FillRectStriped(PRect r, int32_t mode, uint32_t colour, uint8_t w);
    void PlotPixel(float x, float y, int32_t mode, uint32_t colour);
    void DrawGradientRow(float x1, float x2, float y, uint32_t colour1, uint32_t colour2);
    void DrawAlphaRampRow(float x1, float x2, float y, uint32_t colour, uint8_t alpha1,
                          uint8_t alpha2, int32_t mode);
    PRect FillRectAlphaRamp(PRect r, int32_t mode, uint32_t colour, uint8_t alphaLeft,
                            uint8_t alphaRight);
    PRect FillRectHCLHorizontal(PRect r, const ui_hcl_color& from, const ui_hcl_color& to);
    PRect FillRectHCLVertical(PRect r, const ui_hcl_color& from, const ui_hcl_color& to);
    PRect FadeAlphaVertical(PRect r, uint8_t alphaTop, uint8_t alphaBottom);
    void DrawBitmap(const PBufferWindow* source, PRect r, int32_t mode);
    void DrawBitmapAlpha(const PBufferWindow* source, PRect r, int32_t mode, int32_t opacity);
    void DrawAlphaMask(const PBufferWindow* mask, PRect r, uint32_t colour);
    void CopyColorChannels(const PBufferWindow* source, PRect r);
    void CopyAlphaChannel(const PBufferWindow* source, PRect r);

    void DrawLine(float x1, float y1, float x2, float y2, uint32_t colour, int32_t width,
                  int32_t mode);
    void DrawLineAA(float x1, float y1, float x2, float y2, uint32_t colour, int32_t mode);
    void PlotSplitVertical(float x, float y, int32_t mode, uint32_t colour);
    void PlotSplitHorizontal(float x, float y, int32_t mode, uint32_t colour);
    void DrawCircleAA(bool limitToClip, float cx, float cy, float radius, float ringWidth,
                      uint32_t colour, int32_t mode, int32_t gradientKind, float gradientStart,
                      uint32_t gradientColour1, float gradientEnd, uint32_t gradientColour2,
                      bool clearHole);
    void DrawDiscSampled(bool limitToClip, float cx, float cy, float radius, float side);
    void DrawBall(float cx, float cy, float radius, uint32_t colour, bool shaded);
    void FillConicGradient(bool limitToClip, float cx, float cy, float angleWidth, float angleTo,
                           uint32_t baseColour, uint32_t outsideColour, float slopeRed,
                           float slopeGreen, float slopeBlue, float slopeAlpha);

    void DrawLineClipped(PRect clipRect, PPoint p1, PPoint p2, int32_t mode, uint32_t colour);
    // Segments are PRects read as (x1, y1, x2, y2); w is the half-width.
    void DrawPolylineAA(const TArray<PRect>& segments, float w, uint32_t colour, int32_t mode);
    // The segments ordered from left to right (x1 <= x2, increasing x).
    void DrawCurveAA(const TArray<PRect>& segments, float w, uint32_t colour, int32_t mode);

    PPoint origin;
    int32_t width = 0;
    int32_t height = 0;
    PRect clip;
    int32_t bytesPerPixel = 0;
    void* pixels = nullptr;
    bool ownsPixels = false;

private:
    void FreePixels();
    bool TryAllocate(PRect frame, int32_t bytesPerPixel);
};
