/*
 * Builds labels and a common button width for panels, and links a panel element to the window
 * layer that carries it, for closing it and for reporting its size.
 */
#include "ui/dialogs/ModalPanelParts.h"

#include "ui/core/element/UIElement.h"
#include "ui/core/text/PFont.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/UIString.h"

namespace {
constexpr uint32_t kNormalTextToken = 0xf30000;
}  // namespace

float ModalButtonWidth() {
    PFontEngine* engine = PFontEngine::Instance();
    if (engine == nullptr) return 0;
    PFont* font = engine->SystemFont();
    const float width =
        static_cast<float>(engine->StringWidth("____Cancel____", nullptr, nullptr, font));
    // Released only after measuring, since StringWidth still needs the font.
    if (font != nullptr) font->Release();
    return width;
}

UIString* MakeLabel(const char* text, PFont* font, uint32_t colour) {
    return new UIString(text, font, colour, true);
}

UIString* MakeTitleLabel(const char* title) {
    PFontEngine* engine = PFontEngine::Instance();
    // Without a font engine the font stays null and the label uses its default.
    PFont* font = engine != nullptr ? engine->SmallSystemMediumFont() : nullptr;
    UIString* label = MakeLabel(title, font, kNormalTextToken);
    if (font != nullptr) font->Release();
    return label;
}

void ClosePanelLayer(UIElement* panel) {
    UIWindowBase* window = panel->Window();
    // A panel that is in no window has no layer to close.
    if (window == nullptr) return;
    window->CloseLayerRecord(window->FindLayer(window->LayerIdOf(panel)), true, true);
}

void WatchPanelSize(UIWindowBase* window, layer_id id, float* outWidth, float* outHeight) {
    if (outWidth == nullptr && outHeight == nullptr) return;
    // The window and both outs are captured as plain pointers, so they must stay valid for as long
    // as the handler can run. The panel is looked up anew on each resize.
    window->SetLayerResizeHandler(id, [window, outWidth, outHeight](layer_id resized) {
        UIElement* panel = window->GetLayer(resized, nullptr, nullptr, nullptr);
        if (panel == nullptr) return;
        if (outWidth != nullptr) *outWidth = panel->Frame().Width();
        if (outHeight != nullptr) *outHeight = panel->Frame().Height();
    });
}
