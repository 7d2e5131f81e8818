/*
 * Turns icon codes and colours into bitmaps and gives them to a button. IconButtonImagesOf picks
 * the images, SetupIconButton applies them together with flags, style and a fixed size, and
 * CreateIconButton does the same for a new button.
 */
#include "ui/widgets/IconButtons.h"

#include "base/chunks/PBufferWindow.h"
#include "base/pixels/ColorBlend.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIButtonFlags.h"
#include "ui/widgets/WidgetColors.h"

IconButtonImages IconButtonImagesOf(uint32_t icon, uint32_t onIcon, int32_t size, uint32_t colour,
                                    uint32_t onColour) {
    // Black or white by the button background's luminance, as the theme is now.
    if (colour == 0) colour = ResolveWidgetColor(0xB00C00, 0xffffffff);
    IconButtonImages images;
    images.off = GetIcon(icon, colour, size, 0);
    // The factory has no icon for this code, so both images come from the embedded set as they
    // are: colours and size have no effect and third stays null.
    if (images.off == nullptr) {
        images.off = GetEmbeddedImage(icon);
        images.on = GetEmbeddedImage(onIcon);
        return images;
    }
    // The two codes handled below replace even a tint that the caller gave.
    uint32_t onTint = onColour != 0 ? onColour : 0xF10000;
    if (icon == IconCode("flsh")) {
        // The colour may still be a token, so it is resolved first; the blend with black at alpha
        // 0x40, about a quarter, needs real ARGB.
        images.third =
            GetIcon(icon, BlendColor(ResolveWidgetColor(colour, colour), 0x40000000), size, 0);
        onTint = 0xF10000;
    } else if (icon == IconCode("clea")) {
        onTint = 0xFFFF6060;
    }
    images.on = GetIcon(onIcon, onTint, size, 0);
    return images;
}

void SetupIconButton(UIButton* button, uint32_t icon, uint32_t onIcon, bool push, const char* help,
                     int32_t size, uint32_t colour, uint32_t onColour) {
    if (button == nullptr) return;
    button->SetButtonFlags(push ? kButtonPush : kButtonToggle);
    button->SetStyle(kStyleImage | kStyleNoBox);
    const IconButtonImages images = IconButtonImagesOf(icon, onIcon, size, colour, onColour);
    // The cache and the embedded images own the bitmaps; the button only points.
    auto* normal = const_cast<PBufferWindow*>(images.off);
    button->SetImages(normal, const_cast<PBufferWindow*>(images.on),
                      const_cast<PBufferWindow*>(images.third));
    // Without an off image the button keeps the limits it had. Otherwise minimum and maximum are
    // equal, so a 24 x 20 image gives a button of 24 x 20.
    if (normal != nullptr) {
        const auto w = static_cast<float>(normal->width), h = static_cast<float>(normal->height);
        button->SetLimits(w, w, h, h, button->Weight(), 0.5f);
        button->SetFixedWidth(w);
        button->SetFixedHeight(h);
    }
    if (help != nullptr) button->SetHelpText(help);
}

UIButton* CreateIconButton(uint32_t icon, uint32_t onIcon, bool push, const char* help,
                           int32_t size, uint32_t colour, uint32_t onColour) {
    auto* button = new UIButton("X", nullptr, nullptr);
    SetupIconButton(button, icon, onIcon, push, help, size, colour, onColour);
    return button;
}
