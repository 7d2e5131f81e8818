#pragma once
// A transfer button as the assignment pop-up makes it: an icon toggle whose picture is a
// bitmap of its own, as large as the icon, which the assignment's preview is drawn into.

#include "base/chunks/FourCC.h"
#include "base/chunks/PBufferWindow.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/UIButton.h"

inline UIButton* PreviewButton() {
    UIButton* button = CreateIconButton(FourCC("plus"), FourCC("plus"), false, nullptr, 0, 0, 0);
    const PBufferWindow* icon = button->OffImage();
    const float w = icon != nullptr ? static_cast<float>(icon->Width()) : 16;
    const float h = icon != nullptr ? static_cast<float>(icon->Height()) : 16;
    auto* picture = new PBufferWindow(PRect(0, 0, w, h), 4);
    button->SetImagesOwned(picture, true, picture, false, nullptr, false);
    return button;
}
