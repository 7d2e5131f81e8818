// The rectangle fill: clip once, then one span per row, no allocation.
#include "base/chunks/PBufferWindow.h"
#include "base/pixels/PixelSpans.h"

PRect PBufferWindow::FillRect(PRect r, int32_t mode, uint32_t colour) {
    void* first = nullptr;
    int32_t skip = 0;
    PRect span;
    ClipSpanInto(r, span, &first, &skip);
    // A null first comes from an empty span or a buffer without pixels; the span is returned
    // either way.
    if (!span.IsValid() || first == nullptr || bytesPerPixel != 4) return span;
    auto* row = static_cast<uint32_t*>(first);
    int32_t columns = static_cast<int32_t>(span.right - span.left);
    int32_t rows = static_cast<int32_t>(span.bottom - span.top);
    // columns + skip is the buffer width, so each step lands one row down: 9 + 91 = 100.
    for (int32_t y = 0; y < rows; ++y, row += columns + skip) {
        switch (mode) {
            case 0:
                FillPixelSpan(row, columns, colour);
                break;
            case 1:
                BlendPixelSpan(row, columns, colour);
                break;
            case 2:
                SetAlphaSpan(row, columns, colour);
                break;
            case 3:
                MultiplyAlphaSpan(row, colour, columns);
                break;
            // An unknown mode stops at the first row with nothing drawn, yet the span is still
            // returned.
            default:
                return span;
        }
    }
    return span;
}
