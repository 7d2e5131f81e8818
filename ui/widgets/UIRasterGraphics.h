#pragma once
// UIRasterGraphics: an element that shows a 32-bit picture, either a bitmap handed in by its
// owner or a block of raw pixels. It is exactly its preferred size; the picture is drawn in its
// own size at an offset from the frame's top-left and scrolls with the data position. After
// drawing, the picture's rectangle is opaque in the target's alpha channel.
//
// Ownership: a bitmap passed with owns = true is drawn from its own pixels and deleted (with
// its pixels, which must then come from malloc when the bitmap does not own them) together
// with the element; a bitmap passed with owns = false is copied, so the caller may delete it
// at once. Raw pixels are copied unless the caller asks for them to be shown in place.
//
// A picture size other than the source's crops: the picture takes the requested size, shows
// the part of the source that lies inside it and stays transparent elsewhere; no pixel outside
// the source is ever read.

#include <cstdint>

#include "ui/core/element/UIElement.h"

class PBufferWindow;

// Every one of the `count` pixels equal to `colour` gets `alpha` as its alpha byte.
void SetAlphaForColor(uint32_t colour, uint8_t alpha, uint32_t* pixels, int64_t count);

class UIRasterGraphics : public UIElement {
public:
    // An opaque picture (copied into the target) in an element of the frame's size.
    UIRasterGraphics(PRect frame, PBufferWindow* bitmap, bool ownsBitmap);
    // A blended picture in an element of the bitmap's size.
    static UIRasterGraphics* UIRasterGraphicsFromBitmap(PBufferWindow* bitmap, bool ownsBitmap);
    // A blended picture in an element of the frame's size; width and height <= 0 take the
    // bitmap's.
    static UIRasterGraphics* UIRasterGraphicsFull(PRect frame, const char* name,
                                                  PBufferWindow* bitmap, bool ownsBitmap,
                                                  PPoint offset, float width, float height);
    // A blended picture of raw pixels in an element of the frame's size (see SetPixels).
    static UIRasterGraphics* UIRasterGraphicsFromPixels(PRect frame, const char* name,
                                                        uint32_t* pixels, int32_t rowLength,
                                                        int32_t rows, bool inPlace, PPoint offset,
                                                        PRect sourceRect, float width, float height,
                                                        bool keyOn, uint32_t key);
    ~UIRasterGraphics() override;
    UIRasterGraphics(const UIRasterGraphics&) = delete;
    UIRasterGraphics& operator=(const UIRasterGraphics&) = delete;

    // Replaces the picture; does nothing when the element is in a window whose lock cannot be
    // taken. Width and height <= 0 take the bitmap's.
    void SetBitmap(PBufferWindow* bitmap, bool owns, PPoint offset, float width, float height);
    // Replaces the picture with `rows` rows of `rowLength` pixels each. The picture's size is
    // width x height where given, else the source rectangle's size when it is valid, else the
    // whole block; it shows the block from the rectangle's top-left (or from (0, 0)). With the
    // key on, every pixel of the caller's block equal to the key becomes transparent first.
    // In place shows the caller's block itself (which must then outlive the picture) when the
    // picture is the whole block; every other request is copied. Refused like SetBitmap.
    void SetPixels(uint32_t* pixels, int32_t rowLength, int32_t rows, bool inPlace, PPoint offset,
                   PRect sourceRect, float width, float height, bool keyOn, uint32_t key);

    const PBufferWindow* Source() const { return source_; }
    bool OwnsSource() const { return ownsSource_; }
    const PBufferWindow* Picture() const { return picture_; }
    bool OwnsCopy() const { return ownsCopy_; }
    PPoint Offset() const { return offset_; }
    bool Opaque() const { return opaque_; }
    void SetOpaque(bool opaque) { opaque_ = opaque; }

    void ComputeOwnSize() override;
    void Render(PBufferWindow* buffer) override;

private:
    UIRasterGraphics(PRect frame, const char* name, bool opaque, float width, float height);
    // Takes the window lock when attached; false when it was refused.
    bool BeginChange();
    void EndChange();
    void ReleasePicture();

    PBufferWindow* source_ = nullptr;
    bool ownsSource_ = false;
    PPoint offset_;
    PBufferWindow* picture_ = nullptr;
    bool opaque_ = false;
    bool ownsCopy_ = false;
    float width_ = 0;
    float height_ = 0;
};
