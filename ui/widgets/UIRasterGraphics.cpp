#include "ui/widgets/UIRasterGraphics.h"

#include <cmath>
#include <cstdlib>

#include "base/chunks/PBufferWindow.h"
#include "ui/core/window/UIWindowBase.h"

namespace {

constexpr uint32_t kFlags = UI_WILL_DRAW | UI_ADJUST_MINIMUM_WIDTH | UI_ADJUST_MINIMUM_HEIGHT |
                            UI_ADJUST_MAXIMUM_WIDTH | UI_ADJUST_MAXIMUM_HEIGHT;
// A picture side beyond the largest element is a caller's mistake, not a request for memory.
constexpr int32_t kLargestSide = 64000;

// A requested side when it is given (> 0), else the fallback; NaN counts as not given.
int32_t SideOr(float requested, int32_t fallback) {
    if (!(requested > 0)) return fallback;
    if (requested >= static_cast<float>(kLargestSide)) return kLargestSide;
    return static_cast<int32_t>(requested);
}

// A view of w x h pixels over memory that stays someone else's.
PBufferWindow* ViewOver(void* pixels, int32_t w, int32_t h) {
    return new PBufferWindow(PRect(0, 0, static_cast<float>(w), static_cast<float>(h)), 4, pixels);
}

// A private w x h picture holding the part of the n x m block (read from column `left`, row
// `top`) that falls inside it; the rest is transparent. Null when the size is empty or too large
// for a buffer, or the memory cannot be had.
PBufferWindow* CroppedCopy(const uint32_t* block, int32_t n, int32_t m, int64_t left, int64_t top,
                           int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return nullptr;
    const int64_t bytes = static_cast<int64_t>(w) * h * 4;
    if (bytes > 0x7FFFFFFF) return nullptr;
    auto* memory = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(bytes), 1));
    if (memory == nullptr) return nullptr;
    PBufferWindow* picture = ViewOver(memory, w, h);
    picture->ownsPixels = true;
    if (block == nullptr || n <= 0 || m <= 0) return picture;
    // Only the columns and rows that lie inside both the picture and the block are read.
    const int64_t firstColumn = std::max<int64_t>(0, -left);
    const int64_t lastColumn = std::min<int64_t>(w, n - left);
    const int64_t firstRow = std::max<int64_t>(0, -top);
    const int64_t lastRow = std::min<int64_t>(h, m - top);
    for (int64_t y = firstRow; y < lastRow; ++y) {
        const uint32_t* from = block + (top + y) * n + left;
        uint32_t* to = memory + y * w;
        for (int64_t x = firstColumn; x < lastColumn; ++x) to[x] = from[x];
    }
    return picture;
}

}  // namespace

void SetAlphaForColor(uint32_t colour, uint8_t alpha, uint32_t* pixels, int64_t count) {
    if (pixels == nullptr) return;
    const uint32_t a = static_cast<uint32_t>(alpha) << 24;
    for (int64_t i = 0; i < count; ++i)
        if (pixels[i] == colour) pixels[i] = (pixels[i] & 0x00ffffffu) | a;
}

UIRasterGraphics::UIRasterGraphics(PRect frame, const char* name, bool opaque, float width,
                                   float height)
    : UIElement(frame, name, kFlags, 1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0),
      opaque_(opaque),
      width_(width),
      height_(height) {}

UIRasterGraphics::UIRasterGraphics(PRect frame, PBufferWindow* bitmap, bool ownsBitmap)
    : UIRasterGraphics(frame, nullptr, true, frame.Width(), frame.Height()) {
    SetBitmap(bitmap, ownsBitmap, PPoint(0, 0), -1, -1);
}

UIRasterGraphics* UIRasterGraphics::UIRasterGraphicsFromBitmap(PBufferWindow* bitmap,
                                                               bool ownsBitmap) {
    const float w = bitmap ? static_cast<float>(bitmap->Width()) : 0;
    const float h = bitmap ? static_cast<float>(bitmap->Height()) : 0;
    auto* element = new UIRasterGraphics(PRect(0, 0, 16, 16), nullptr, false, w, h);
    element->SetBitmap(bitmap, ownsBitmap, PPoint(0, 0), -1, -1);
    return element;
}

UIRasterGraphics* UIRasterGraphics::UIRasterGraphicsFull(PRect frame, const char* name,
                                                         PBufferWindow* bitmap, bool ownsBitmap,
                                                         PPoint offset, float width, float height) {
    auto* element = new UIRasterGraphics(frame, name, false, frame.Width(), frame.Height());
    element->SetBitmap(bitmap, ownsBitmap, offset, width, height);
    return element;
}

UIRasterGraphics* UIRasterGraphics::UIRasterGraphicsFromPixels(
    PRect frame, const char* name, uint32_t* pixels, int32_t rowLength, int32_t rows, bool inPlace,
    PPoint offset, PRect sourceRect, float width, float height, bool keyOn, uint32_t key) {
    auto* element = new UIRasterGraphics(frame, name, false, frame.Width(), frame.Height());
    element->SetPixels(pixels, rowLength, rows, inPlace, offset, sourceRect, width, height, keyOn,
                       key);
    return element;
}

UIRasterGraphics::~UIRasterGraphics() {
    ReleasePicture();
}

bool UIRasterGraphics::BeginChange() {
    UIWindowBase* window = Window();
    return window == nullptr || window->LockWindow();
}

void UIRasterGraphics::EndChange() {
    UIWindowBase* window = Window();
    if (window != nullptr) window->UnlockWindow();
    Invalidate(false);
}

void UIRasterGraphics::ReleasePicture() {
    // The picture frees a private copy itself: it was made owning its pixels.
    delete picture_;
    picture_ = nullptr;
    if (ownsSource_ && source_ != nullptr) {
        if (!source_->ownsPixels) std::free(source_->pixels);
        delete source_;
    }
    source_ = nullptr;
    ownsSource_ = false;
    ownsCopy_ = false;
}

void UIRasterGraphics::SetBitmap(PBufferWindow* bitmap, bool owns, PPoint offset, float width,
                                 float height) {
    if (!BeginChange()) return;
    ReleasePicture();
    source_ = bitmap;
    ownsSource_ = owns && bitmap != nullptr;
    offset_ = offset;
    if (bitmap != nullptr && bitmap->bytesPerPixel == 4) {
        const int32_t bw = bitmap->Width();
        const int32_t bh = bitmap->Height();
        const int32_t w = SideOr(width, bw);
        const int32_t h = SideOr(height, bh);
        if (owns && w == bw && h == bh) {
            picture_ = ViewOver(bitmap->pixels, w, h);
        } else {
            // A bitmap that stays the caller's may be deleted at once, and a picture of another
            // size cannot share the bitmap's rows: both draw from a copy.
            picture_ = CroppedCopy(bitmap->Pixels(), bw, bh, 0, 0, w, h);
            ownsCopy_ = picture_ != nullptr;
        }
    }
    EndChange();
}

void UIRasterGraphics::SetPixels(uint32_t* pixels, int32_t rowLength, int32_t rows, bool inPlace,
                                 PPoint offset, PRect sourceRect, float width, float height,
                                 bool keyOn, uint32_t key) {
    if (!BeginChange()) return;
    ReleasePicture();
    offset_ = offset;
    const int32_t n = rowLength;
    const int32_t m = rows;
    // An empty rectangle selects nothing and so stands for the whole block, as an inverted one.
    const bool rectGiven =
        sourceRect.IsValid() && sourceRect.Width() >= 1 && sourceRect.Height() >= 1;
    const int32_t w = SideOr(width, rectGiven ? SideOr(sourceRect.Width(), 0) : n);
    const int32_t h = SideOr(height, rectGiven ? SideOr(sourceRect.Height(), 0) : m);
    if (pixels != nullptr && n > 0 && m > 0) {
        if (keyOn) SetAlphaForColor(key, 0, pixels, static_cast<int64_t>(n) * m);
        if (inPlace && !rectGiven && w == n && h == m) {
            picture_ = ViewOver(pixels, w, h);
        } else {
            const auto left = rectGiven ? static_cast<int64_t>(std::floor(sourceRect.left)) : 0;
            const auto top = rectGiven ? static_cast<int64_t>(std::floor(sourceRect.top)) : 0;
            picture_ = CroppedCopy(pixels, n, m, left, top, w, h);
            ownsCopy_ = picture_ != nullptr;
        }
    }
    EndChange();
}

void UIRasterGraphics::ComputeOwnSize() {
    const uint32_t flags = Flags();
    float minW = MinW(), maxW = MaxW(), minH = MinH(), maxH = MaxH();
    if (flags & UI_ADJUST_MINIMUM_WIDTH) minW = width_;
    if (flags & UI_ADJUST_MAXIMUM_WIDTH) maxW = width_;
    if (flags & UI_ADJUST_MINIMUM_HEIGHT) minH = height_;
    if (flags & UI_ADJUST_MAXIMUM_HEIGHT) maxH = height_;
    SetCurrentLimits(minW, maxW, minH, maxH);
    SetPreferredSize(width_, height_);
    SetDataRect(PRect(0, 0, width_, height_), 1, 1, true);
    ApplyLayoutRules();
}

void UIRasterGraphics::Render(PBufferWindow* buffer) {
    if (picture_ == nullptr) return;
    const PPoint data = DataPosition();
    const float dx = std::floor(data.x + 0.499f);
    const float dy = std::floor(data.y + 0.499f);
    const PRect f = Frame();
    const float left = f.left + offset_.x - dx;
    const float top = f.top + offset_.y - dy;
    const PRect d(left, top, left + static_cast<float>(picture_->Width()),
                  top + static_cast<float>(picture_->Height()));
    buffer->DrawBitmap(picture_, d, opaque_ ? 0 : 1);
    buffer->FillRect(d, 2, 0xff000000);
}
