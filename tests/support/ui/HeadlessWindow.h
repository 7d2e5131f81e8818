#pragma once
// A window without a display: it renders into a bitmap in memory, and tests script the
// pointer and the modifier keys as plain values.

#include <cstdint>

#include "base/chunks/PBufferWindow.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/window/UIWindowBase.h"

class HeadlessWindow : public UIWindowBase {
public:
    HeadlessWindow(int32_t width, int32_t height)
        : bitmap_(PRect(0, 0, static_cast<float>(width), static_cast<float>(height)), 4) {
        SetSize(static_cast<float>(width), static_cast<float>(height));
        SetShown(true);
    }

    // The animation thread and the tree go before the bitmap does.
    ~HeadlessWindow() override { Quit(); }

    // Renders what is dirty; false when the window lock was refused.
    bool Draw() { return Render(bitmap_); }
    const PBufferWindow& Bitmap() const { return bitmap_; }
    uint32_t PixelAt(int32_t x, int32_t y) const {
        return bitmap_.Pixels()[static_cast<size_t>(y) * static_cast<size_t>(bitmap_.width) + static_cast<size_t>(x)];
    }

    void SetPointer(PPoint p) { pointer_ = p; }
    PPoint Pointer() const { return pointer_; }
    void SetModifiers(int32_t modifiers) { modifiers_ = modifiers; }
    int32_t Modifiers() const { return modifiers_; }

private:
    PBufferWindow bitmap_;
    PPoint pointer_;
    int32_t modifiers_ = 0;
};
