#pragma once
// The picture of a drag cursor: the dragged element's image with rounded corners at three
// quarters of its opacity, and the pointer arrow blended on with its tip at the hot spot.

#include <cstdint>
#include <vector>

class PBufferWindow;

constexpr int32_t kDragPointerWidth = 17;
constexpr int32_t kDragPointerHeight = 23;

// ARGB pixels of the pointer arrow, row by row (transparent around it).
const std::vector<uint32_t>& DragPointerPixels();

// ARGB pixels of the cursor, row by row, of the image's size; empty for a missing or
// empty image.
std::vector<uint32_t> MakeDragCursorPixels(const PBufferWindow* image, int32_t hotspotX,
                                           int32_t hotspotY);
