// Icon buttons as panels, headers and browser rows make them (off, on, disabled; at the
// header size and larger, the flash with its dimmed picture, two built-in pictures), and
// the LFO waveform chooser in its icon and text forms beside the button that opens it.

#include "ui/widgets/IconButtons.h"

#include <atomic>

#include "editor/curves/lfo/LFOShapeEditor.h"
#include "synth/dsp/LFOShapeNames.h"
#include "tests/gallery/GalleryPage.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"

namespace {

// The shapes the choosers write; they live as long as the gallery.
std::atomic<int32_t> gIconShape{kLFOSawDown};
std::atomic<int32_t> gTextShape{kLFORandomSine2};

// The icons shown, one column each.
constexpr const char* kCodes[] = {"powr", "dele", "info", "live", "hear", "clea", "timl",
                                  "slid", "lpma", "phi_", "flsh", "Addr", "Splt"};

void PlaceIconRows(UIElement* root, float y, int32_t size) {
    const char* states[] = {"off", "on", "disabled"};
    for (int state = 0; state < 3; ++state) {
        const float rowY = y + 36.0f * static_cast<float>(state);
        GalleryCaption(root, states[state], 16, rowY);
        float x = 120;
        for (const char* c : kCodes) {
            const uint32_t code = IconCode({c[0], c[1], c[2], c[3], 0});
            UIButton* b = CreateIconButton(code, code, false, nullptr, size, 0, 0);
            GalleryPlace(root, b, x, rowY);
            if (state == 1) b->SetStateQuiet(1);
            if (state == 2) b->SetEnabled(false);
            x += 64;
        }
    }
}

// The chooser as its pop-up shows it: on the modal background, beside its button.
void PlaceChooser(UIElement* root, UIButton* button, std::atomic<int32_t>* shape, bool textMode,
                  float x, float y) {
    UIElement* frame = new UIBackground(0xFF2A2F38, 0);
    frame->SetGroupType(UI_VERTICAL);
    frame->SetMargins(8, 6, 8, 6);
    frame->AddChild(UIString::UIStringPlain("LFO Waveform", false));
    frame->AddChild(CreateLFOShapeEditor(button, shape, textMode));
    GalleryPlace(root, frame, x, y);
}

void BuildIconButtonsPage(UIElement* root) {
    float x = 120;
    for (const char* c : kCodes) {
        GalleryCaption(root, c, x, 16);
        x += 64;
    }
    GalleryCaption(root, "Line height - 4", 16, 40);
    PlaceIconRows(root, 64, -4);
    GalleryCaption(root, "24 pixels", 16, 176);
    PlaceIconRows(root, 200, 24);

    GalleryCaption(root, "LFO waveform, icon mode", 16, 330);
    UIButton* icon = CreateIconButton(GetLFOShapeIcon(gIconShape), GetLFOShapeIcon(gIconShape),
                                      true, "Select LFO waveform", -5, 0, 0);
    ShowLFOShapeIcon(icon, gIconShape);
    GalleryPlace(root, icon, 16, 360);
    PlaceChooser(root, icon, &gIconShape, false, 72, 356);

    GalleryCaption(root, "LFO waveform, text mode", 420, 330);
    auto* text = new UIButton(GetLFOShapeLabel(gTextShape).String(), nullptr, nullptr);
    GalleryPlace(root, text, 420, 360);
    PlaceChooser(root, text, &gTextShape, true, 600, 356);
}

const GalleryPageRegistration kIconButtons("icon-buttons", 5, BuildIconButtonsPage);

}  // namespace
