/*
 * Draws a bitmap with the text to its right and keeps that bitmap either borrowed or owned.
 * ImageRect alone works out where the bitmap goes; painting and the drag hotspot both use it, so
 * the two agree. ComputeOwnSize makes room for the image and stores textY_, so it has to run
 * before Render.
 */
#include "ui/widgets/lists/UIImageItem.h"

#include <algorithm>
#include <cmath>

#include "base/chunks/PBufferWindow.h"
#include "ui/widgets/lists/ListRowText.h"
#include "ui/widgets/lists/RowSizeLimits.h"

UIImageItem::UIImageItem(const char* text, PBufferWindow* image, bool ownsImage,
                         float verticalAlignment)
    : UIListItem(nullptr, nullptr),
      text_(std::make_unique<PTextLayout>(text != nullptr ? text : "", nullptr, 0xFF000000)),
      image_(image),
      ownsImage_(ownsImage && image != nullptr),
      alignment_(verticalAlignment) {
    SetFlags(Flags() | UI_WILL_DRAW | UI_ADJUST_MINIMUM_WIDTH | UI_ADJUST_MINIMUM_HEIGHT |
             UI_ADJUST_MAXIMUM_WIDTH | UI_ADJUST_MAXIMUM_HEIGHT);
}

UIImageItem::~UIImageItem() {
    FreeImage();
}

void UIImageItem::FreeImage() {
    // A borrowed image is only forgotten. Clearing both fields makes a second call harmless.
    if (ownsImage_) delete image_;
    image_ = nullptr;
    ownsImage_ = false;
}

void UIImageItem::SetText(const char* text) {
    text_->SetText(text != nullptr ? text : "");
    ListRowTextChanged(*this, text_.get(), false);
}

void UIImageItem::SetColors(uint32_t text, uint32_t selectedText, uint32_t background,
                            uint32_t selectedBackground) {
    textColor_ = text;
    selectedTextColor_ = selectedText;
    background_ = background;
    selectedBackground_ = selectedBackground;
}

PBufferWindow* UIImageItem::Image(bool* owns, float* alignment) const {
    if (owns != nullptr) *owns = ownsImage_;
    if (alignment != nullptr) *alignment = alignment_;
    return image_;
}

void UIImageItem::SetImage(PBufferWindow* image, bool take, float alignment) {
    FreeImage();
    alignment_ = alignment;
    // A null image leaves the row with text only; the alignment is stored all the same.
    if (image == nullptr) return;
    // A private copy keeps the row independent of the caller's pixels.
    image_ = take ? image : image->Clone();
    // If the copy came back null, the row has no image and owns nothing.
    ownsImage_ = image_ != nullptr;
}

PRect UIImageItem::ImageRect() const {
    if (image_ == nullptr) return PRect();
    const PRect frame = Frame();
    const float imageHeight = static_cast<float>(image_->height);
    // The alignment shares out the spare height: a frame 40 high with an image of 20 and alignment
    // 0.5 puts the image 10 down. Alignment 0, or an image taller than the row, gives the minimum
    // of 1.
    const float u = std::floor((frame.Height() - imageHeight) * alignment_);
    const float left = frame.left + ListRowContentOffset(*this);
    const float top = frame.top + std::max(u, 1.0f);
    const PRect clip = image_->ClipRect();
    return PRect(left, top, left + clip.Width(), top + clip.Height());
}

void UIImageItem::ComputeOwnSize() {
    const RowTextMeasure m = RowTextMeasure::Of(text_.get());
    textY_ = m.TextY();
    float h = m.RowHeight();
    // The extra 2 leaves one pixel above and one below the image.
    if (image_ != nullptr) h = std::max(h, static_cast<float>(image_->height) + 2);
    SetRowPreferredSize(*this, RowPreferredWidth(*this, m.width), h);
}

void UIImageItem::Render(PBufferWindow* target) {
    const PRect row = ListRowSpan(*this);
    const bool selected = IsSelected();
    const uint32_t fill = selected ? selectedBackground_ : background_;
    if (fill != 0) target->FillRect(row, 1, fill);
    const PRect frame = Frame();
    float textX = frame.left + ListRowContentOffset(*this);
    if (image_ != nullptr) {
        const PRect where = ImageRect();
        target->DrawBitmap(image_, where, 1);
        // The text starts 10 past the image's full width; without an image it starts at the
        // content edge.
        textX += static_cast<float>(image_->width) + 10;
    }
    text_->SetColor(selected ? selectedTextColor_ : textColor_);
    text_->Draw(target, PPoint(textX, frame.top + textY_));
}

bool UIImageItem::GetDragImage(PBufferWindow* image, bool* freePixels, PPoint* hotspot,
                               PPoint where) {
    if (image_ == nullptr || image == nullptr) return false;
    // Passes on the row's own pixel pointer, so freePixels is cleared below to keep the receiver
    // from freeing it.
    image->SetTo(image_->Frame(), image_->ClipRect(), image_->bytesPerPixel, image_->pixels);
    if (freePixels != nullptr) *freePixels = false;
    const PRect r = ImageRect();
    if (hotspot != nullptr) {
        // Grabbing at (110, 55) an image placed at (100, 50) gives the hotspot (10, 5). A grab
        // outside the image, such as on the text, takes the image's middle instead.
        if (r.Contains(where))
            *hotspot = PPoint(where.x - r.left, where.y - r.top);
        else
            *hotspot = PPoint(std::floor(r.Width() / 2), std::floor(r.Height() / 2));
    }
    return true;
}
