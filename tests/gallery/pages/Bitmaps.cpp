// Bitmap elements side by side, all showing one picture (a colour ramp with a translucent disc
// and a clear corner): copied opaque, blended over the page, with a colour key made clear, at
// an offset inside its frame, scrolled by its data position, and cropped to a larger size.

#include <cmath>
#include <cstdint>
#include <vector>

#include "base/chunks/PBufferWindow.h"
#include "tests/gallery/GalleryPage.h"
#include "ui/widgets/UIRasterGraphics.h"
#include "ui/widgets/frames/UIBorder.h"

namespace {

constexpr int32_t kW = 120;
constexpr int32_t kH = 80;
constexpr uint32_t kKey = 0xffff00ff;

// The picture's pixel: the top-right corner is `corner` (clear, or the key), a disc in the
// middle is half transparent white, the rest a ramp from red to blue across and green down.
uint32_t PicturePixel(int32_t x, int32_t y, uint32_t corner) {
    if (x - y > kW - 36) return corner;
    const float dx = static_cast<float>(x) - kW * 0.5f;
    const float dy = static_cast<float>(y) - kH * 0.5f;
    if (std::sqrt(dx * dx + dy * dy) < 22) return 0x80ffffff;
    const auto r = static_cast<uint32_t>(255 - x * 255 / kW);
    const auto g = static_cast<uint32_t>(y * 200 / kH);
    const auto b = static_cast<uint32_t>(x * 255 / kW);
    return 0xff000000u | (r << 16) | (g << 8) | b;
}

PBufferWindow* Picture() {
    auto* b = new PBufferWindow(PRect(0, 0, kW, kH), 4);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) b->SetPixel(x, y, PicturePixel(x, y, 0));
    return b;
}

// A thin frame just outside the element's frame, so that offset and scrolled pictures show
// where their element lies.
void Outline(UIElement* root, float x, float y, float w, float h) {
    GalleryPlace(root, UIBorder::UIBorderPlain(0xff808080, 1), x - 1, y - 1, w + 2, h + 2);
}

void BuildBitmapsPage(UIElement* root) {
    const float top = 44;
    const float step = 160;
    float x = 16;

    GalleryCaption(root, "opaque", x, 16);
    GalleryPlace(root, new UIRasterGraphics(PRect(0, 0, kW, kH), Picture(), true), x, top);
    x += step;

    GalleryCaption(root, "blended", x, 16);
    GalleryPlace(root, UIRasterGraphics::UIRasterGraphicsFromBitmap(Picture(), true), x, top);
    x += step;

    GalleryCaption(root, "keyed", x, 16);
    std::vector<uint32_t> block(static_cast<size_t>(kW) * kH);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t c = 0; c < kW; ++c)
            block[static_cast<size_t>(y * kW + c)] = PicturePixel(c, y, kKey);
    GalleryPlace(root,
                 UIRasterGraphics::UIRasterGraphicsFromPixels(
                     PRect(0, 0, kW, kH), nullptr, block.data(), kW, kH, false, PPoint(0, 0),
                     PRect(0, 0, -1, -1), -1, -1, true, kKey),
                 x, top);
    x += step;

    GalleryCaption(root, "offset (16, 8)", x, 16);
    Outline(root, x, top, kW, kH);
    GalleryPlace(root,
                 UIRasterGraphics::UIRasterGraphicsFull(PRect(0, 0, kW, kH), nullptr, Picture(),
                                                        true, PPoint(16, 8), -1, -1),
                 x, top);
    x += step;

    GalleryCaption(root, "scrolled (40, 20)", x, 16);
    Outline(root, x, top, 64, 48);
    auto* scrolled =
        GalleryPlace(root,
                     UIRasterGraphics::UIRasterGraphicsFull(PRect(0, 0, 64, 48), nullptr, Picture(),
                                                            true, PPoint(0, 0), -1, -1),
                     x, top);
    scrolled->SetDataPosition(PPoint(40, 20), false);

    x = 16;
    const float second = top + kH + 60;
    GalleryCaption(root, "160 x 100 of a 120 x 80 bitmap", x, second - 28);
    Outline(root, x, second, 160, 100);
    GalleryPlace(root,
                 UIRasterGraphics::UIRasterGraphicsFull(PRect(0, 0, 160, 100), nullptr, Picture(),
                                                        true, PPoint(0, 0), 160, 100),
                 x, second);
    x += 260;
    GalleryCaption(root, "block rectangle past its edge", x, second - 28);
    Outline(root, x, second, 100, 60);
    GalleryPlace(root,
                 UIRasterGraphics::UIRasterGraphicsFromPixels(
                     PRect(0, 0, 100, 60), nullptr, block.data(), kW, kH, false, PPoint(0, 0),
                     PRect(60, 40, 160, 100), -1, -1, false, 0),
                 x, second);
}

const GalleryPageRegistration kBitmaps("bitmaps", 120, BuildBitmapsPage);

}  // namespace
