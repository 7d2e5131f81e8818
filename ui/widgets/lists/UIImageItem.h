#pragma once
// UIImageItem: a list row showing a bitmap followed by a text. The row grows to hold the
// image, places it by a vertical alignment, and offers the image as its drag image so
// that a dragged row shows its picture under the pointer where it was grabbed.

#include <cstdint>
#include <memory>

#include "ui/core/text/PTextLayout.h"
#include "ui/widgets/lists/UIListItem.h"

class UIImageItem : public UIListItem {
public:
    // Without ownsImage the row draws the caller's image, which must outlive it.
    UIImageItem(const char* text, PBufferWindow* image, bool ownsImage, float verticalAlignment);
    ~UIImageItem() override;

    const char* Text() const { return text_->Text(); }
    void SetText(const char* text);
    // ARGB colours; a background of 0 is not painted.
    void SetColors(uint32_t text, uint32_t selectedText, uint32_t background,
                   uint32_t selectedBackground);
    // Each output may be null.
    PBufferWindow* Image(bool* owns, float* alignment) const;
    // With take the row owns the image from now on; without, it keeps a copy of its own.
    void SetImage(PBufferWindow* image, bool take, float alignment);

    float TextY() const { return textY_; }
    // Where Render puts the image (window coordinates); empty without an image.
    PRect ImageRect() const;

    void Render(PBufferWindow* target) override;
    void ComputeOwnSize() override;
    bool GetDragImage(PBufferWindow* image, bool* freePixels, PPoint* hotspot,
                      PPoint where) override;

private:
    void FreeImage();

    std::unique_ptr<PTextLayout> text_;
    uint32_t textColor_ = 0xFF000000, selectedTextColor_ = 0xFF000000;
    uint32_t background_ = 0xFFFFFFFF, selectedBackground_ = 0xFFD2D2D2;
    float textY_ = 0;
    PBufferWindow* image_ = nullptr;
    bool ownsImage_ = false;
    float alignment_ = 0;
};
