/*
 * Places a block of pixels in window coordinates and turns rectangles and points into addresses
 * inside it. Set-up runs through SetTo or Allocate, while ownsPixels alone decides whether the
 * block is freed. ClipSpanInto and PixelPointer take window coordinates and subtract the origin;
 * GetPixelAt and SetPixel take buffer columns and rows directly. Embedded images start as views
 * into their record and become owned copies only where alignment requires it.
 */
#include "base/chunks/PBufferWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

const PRect kNoSpan(0.0f, 0.0f, -1.0f, -1.0f);

// Frame sizes are truncated toward zero; negative, NaN and huge sizes give 0.
int32_t SizeFrom(float extent) {
    if (!(extent > 0.0f)) return 0;
    // As a float the constant rounds to 2147483648, so the cast below only sees values an int32
    // can hold; 12.9 becomes 12.
    if (extent >= 2147483647.0f) return 0;
    return static_cast<int32_t>(extent);
}

}  // namespace

PBufferWindow::PBufferWindow() : clip(0.0f, 0.0f, 0.0f, 0.0f) {}

PBufferWindow::PBufferWindow(const PBufferWindow& source)
    : origin(source.origin),
      width(source.width),
      height(source.height),
      clip(source.clip),
      bytesPerPixel(source.bytesPerPixel),
      pixels(source.pixels),
      ownsPixels(false) {}

PBufferWindow::PBufferWindow(PRect frame, int32_t bpp, void* px) {
    SetTo(frame, frame, bpp, px);
}

PBufferWindow::PBufferWindow(PRect frame, PRect clipRect, int32_t bpp, void* px) {
    SetTo(frame, clipRect, bpp, px);
}

PBufferWindow::PBufferWindow(PRect frame, int32_t bpp) {
    Allocate(frame, bpp);
}

PBufferWindow::~PBufferWindow() {
    FreePixels();
}

void PBufferWindow::FreePixels() {
    if (ownsPixels) std::free(pixels);
    pixels = nullptr;
    ownsPixels = false;
}

// Frees nothing, so Allocate calls FreePixels beforehand. The clip is stored as given and may
// reach past the frame; ClipSpanInto intersects with both.
void PBufferWindow::SetTo(PRect frame, PRect clipRect, int32_t bpp, void* px) {
    origin = frame.LeftTop();
    width = SizeFrom(frame.Width());
    height = SizeFrom(frame.Height());
    clip = clipRect;
    bytesPerPixel = bpp;
    pixels = px;
}

bool PBufferWindow::TryAllocate(PRect frame, int32_t bpp) {
    SetTo(frame, frame, bpp, nullptr);
    int64_t bytes = static_cast<int64_t>(width) * height * std::max(bpp, 0);
    // ByteSize is an int32; a larger buffer cannot be described.
    if (bytes > 0x7FFFFFFF) return false;
    // Zero bytes count as success with null pixels, so an empty frame does not trigger Allocate's
    // fallback.
    void* memory = bytes > 0 ? std::calloc(static_cast<size_t>(bytes), 1) : nullptr;
    if (bytes > 0 && memory == nullptr) return false;
    pixels = memory;
    ownsPixels = memory != nullptr;
    return true;
}

void PBufferWindow::Allocate(PRect frame, int32_t bpp) {
    FreePixels();
    if (TryAllocate(frame, bpp)) return;
    // The fallback also moves origin and clip to (0, 0), so callers must take the size from the
    // buffer, not from their request.
    if (TryAllocate(PRect(0.0f, 0.0f, 100.0f, 100.0f), bpp)) return;
    SetTo(PRect(0.0f, 0.0f, 0.0f, 0.0f), PRect(0.0f, 0.0f, 0.0f, 0.0f), bpp, nullptr);
}

PRect PBufferWindow::Frame() const {
    return PRect(origin.x, origin.y, origin.x + static_cast<float>(width),
                 origin.y + static_cast<float>(height));
}

PRect PBufferWindow::ClippedSpan(PRect r, void** first, int32_t* rowSkip) const {
    PRect result;
    ClipSpanInto(r, result, first, rowSkip);
    return result;
}

// Intersects r, clip and frame, then rounds outward. With a 100 x 100 frame at (10, 10) and the
// same clip, r = (12.3, 15, 20.6, 18) gives the span (12, 15, 21, 18), a first pixel at index 2 +
// 100 * 5 = 502 and a row skip of 100 - 9 = 91.
void PBufferWindow::ClipSpanInto(PRect r, PRect& result, void** first, int32_t* rowSkip) const {
    // Comparisons with NaN are false, so a NaN edge counts as no area.
    if (!r.HasArea() || !clip.HasArea()) {
        result = kNoSpan;
        return;
    }
    PRect frame = Frame();
    float left = std::max({r.left, clip.left, frame.left});
    float top = std::max({r.top, clip.top, frame.top});
    float right = std::min({r.right, clip.right, frame.right});
    float bottom = std::min({r.bottom, clip.bottom, frame.bottom});
    if (!(left < right) || !(top < bottom)) {
        result = kNoSpan;
        return;
    }
    left = std::floor(left);
    top = std::floor(top);
    right = std::ceil(right);
    bottom = std::ceil(bottom);
    result = PRect(left, top, right, bottom);
    if (first != nullptr) {
        if (pixels == nullptr) {
            *first = nullptr;
        } else {
            int64_t offset = static_cast<int64_t>(left - origin.x) +
                             static_cast<int64_t>(width) * static_cast<int64_t>(top - origin.y);
            *first = static_cast<uint8_t*>(pixels) + offset * bytesPerPixel;
        }
    }
    if (rowSkip != nullptr) *rowSkip = width - static_cast<int32_t>(right - left);
}

uint32_t* PBufferWindow::ClippedPixelPointer(float x, float y) const {
    if (!(clip.left <= x && x < clip.right && clip.top <= y && y < clip.bottom)) return nullptr;
    return PixelPointer(x, y);
}

uint32_t* PBufferWindow::PixelPointer(float x, float y) const {
    if (!Frame().Contains(PPoint(x, y)) || pixels == nullptr) return nullptr;
    int64_t column = static_cast<int64_t>(std::floor(x) - origin.x);
    int64_t row = static_cast<int64_t>(std::floor(y) - origin.y);
    // Catches the far edges whatever Contains answers: with origin 10 and width 100, x = 110 gives
    // column 100, one past the row.
    if (column < 0 || row < 0 || column >= width || row >= height) return nullptr;
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) +
                                       (row * width + column) * bytesPerPixel);
}

uint32_t PBufferWindow::GetPixel(PPoint p) const {
    uint32_t* pixel = PixelPointer(p.x, p.y);
    return pixel != nullptr ? *pixel : 0;
}

uint32_t PBufferWindow::GetPixelAt(int32_t column, int32_t row) const {
    if (column < 0 || row < 0 || column >= width || row >= height || pixels == nullptr) return 0;
    return Pixels()[static_cast<int64_t>(row) * width + column];
}

void PBufferWindow::SetPixel(int32_t column, int32_t row, uint32_t value) {
    if (column < 0 || row < 0 || column >= width || row >= height || pixels == nullptr) return;
    Pixels()[static_cast<int64_t>(row) * width + column] = value;
}

// The caller owns the result, which is never null: when the pixel memory cannot be had it is an
// empty 0 x 0 buffer.
PBufferWindow* PBufferWindow::Clone() const {
    auto* copy = new PBufferWindow(*this);
    int32_t bytes = ByteSize();
    if (bytes > 0 && pixels != nullptr) {
        void* memory = std::malloc(static_cast<size_t>(bytes));
        if (memory == nullptr) {
            copy->SetTo(PRect(0.0f, 0.0f, 0.0f, 0.0f), PRect(0.0f, 0.0f, 0.0f, 0.0f), bytesPerPixel,
                        nullptr);
            return copy;
        }
        std::memcpy(memory, pixels, static_cast<size_t>(bytes));
        copy->pixels = memory;
        copy->ownsPixels = true;
    } else {
        copy->pixels = nullptr;
    }
    return copy;
}

// In a 3 x 2 picture the top left pixel lands at column 1, row 0. The destination must be another
// buffer, since writing in place would overwrite pixels not yet read, and must already have its
// size, since SetPixel drops what falls outside.
void PBufferWindow::RotateClockwiseInto(PBufferWindow& destination) const {
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            destination.SetPixel(height - 1 - y, x, GetPixelAt(x, y));
}

PBufferWindow& PBufferWindow::PaintTestColor() {
    uint32_t* p = Pixels();
    if (p == nullptr || bytesPerPixel != 4) return *this;
    for (int64_t i = 0, n = static_cast<int64_t>(width) * height; i < n; ++i)
        p[i] = (p[i] & 0xFF000000u) | 0x001E96FFu;
    return *this;
}

PBufferWindow& PBufferWindow::HalveAlpha() {
    uint32_t* p = Pixels();
    if (p == nullptr || bytesPerPixel != 4) return *this;
    // Shifting by 25 drops alpha's lowest bit: 255 becomes 127, 200 becomes 100; the colour bits
    // stay.
    for (int64_t i = 0, n = static_cast<int64_t>(width) * height; i < n; ++i)
        p[i] = (p[i] & 0x00FFFFFFu) | (((p[i] >> 25) & 0x7Fu) << 24);
    return *this;
}

// Width and height are little-endian byte pairs: 0x40, 0x01 gives 320. Origin and ownsPixels are
// left alone, so the buffer should be a fresh, non-owning one, and the record must outlive it.
void PBufferWindow::SetToEmbeddedImage(const uint8_t* record, PBufferWindow& buffer) {
    int32_t w = record[12] | (record[13] << 8);
    int32_t h = record[14] | (record[15] << 8);
    buffer.width = w;
    buffer.height = h;
    buffer.bytesPerPixel = 4;
    buffer.clip = PRect(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h));
    buffer.pixels = const_cast<uint8_t*>(record + 18);
}

PBufferWindow* PBufferWindow::FromTGAData(const uint8_t* record) {
    auto* buffer = new PBufferWindow();
    SetToEmbeddedImage(record, *buffer);
    // The pixels start 18 bytes into the record; where that leaves them off a 4-byte
    // boundary the span routines could not read them as words, so they are copied.
    if ((reinterpret_cast<uintptr_t>(buffer->pixels) & 3u) != 0) {
        // A record on a 4-byte boundary leaves its pixels at remainder 2, so it is copied; one at
        // remainder 2 is used in place. Deleting the view leaves the record untouched.
        PBufferWindow* aligned = buffer->Clone();
        delete buffer;
        buffer = aligned;
    }
    return buffer;
}

// Matches records by address, not content, so a record must stay in place for the life of the
// process. The cache keeps ownership: callers must not delete the result, and a change to its
// pixels shows for everyone using that record.
PBufferWindow* PBufferWindow::FromEmbeddedImageCached(const uint8_t* record) {
    static std::mutex lock;
    static std::vector<std::pair<const uint8_t*, std::unique_ptr<PBufferWindow>>> made;
    std::lock_guard<std::mutex> hold(lock);
    for (const auto& [source, buffer] : made)
        if (source == record) return buffer.get();
    made.emplace_back(record, FromTGAData(record));
    // Growth of the vector moves the unique_ptrs, not the buffers, so pointers handed out earlier
    // stay valid.
    return made.back().second.get();
}
