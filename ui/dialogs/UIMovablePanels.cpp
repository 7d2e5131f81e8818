// Rounded panels with a title row and a close button: opened as movable layers, or built for
// a caller to place (a window's whole background, for example).
#include <cmath>

#include "base/messaging/PLooper.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/text/PFont.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/dialogs/ModalPanelParts.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIRoundedBackground.h"
#include "ui/widgets/UIString.h"

namespace {
// Builds rounded panels through one shared routine and either opens them as a window layer or
// returns them for the caller to place. Both routes create the background first, because the close
// handler needs its pointer, and then BuildPanel sets the look, puts the title row above the
// content and sizes the result. The children are laid out after that sizing, from the panel's own
// frame. The panel has no window while it is being built, so the handlers of the returned kind
// look the window up when they run.
constexpr uint32_t kIconHoverToken = 0xa30000;
constexpr uint32_t kCloseIcon = 0x636c6561;  // 'clea'
constexpr uint32_t kCloseColour = 0xffff4040;
constexpr float kResizeCorner = 16;

struct PanelLook {
    uint32_t fill, second;
    int32_t cornerRadius;
    uint32_t edgeColour;
    int32_t edgeWidth;
};

// The title row: the close button (when asked for), then the title (when given).
void AddTitleRow(UIRoundedBackground* panel, const char* title, bool closeButton,
                 std::function<void(UIButton*)> onClose) {
    // With neither a button nor a title no row is added at all, so the content becomes the panel's
    // first child.
    if (!closeButton && title == nullptr) return;
    UIElement* row = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    row->FixSizeToPreferred();
    if (closeButton) {
        PFontEngine* engine = PFontEngine::Instance();
        PFont* font = engine != nullptr ? engine->SmallSystemMediumFont() : nullptr;
        // The icon is sized from the font so that it follows the text: a height of 20 gives 16,
        // and the rounding of the hover shape below is then 8. Without an engine or a font, 12 is
        // used. The font is released once its height has been read.
        const int32_t h = font != nullptr ? static_cast<int32_t>(std::floor(
                                                font->GetHeight(nullptr, nullptr, nullptr) * 0.8f))
                                          : 12;
        if (font != nullptr) font->Release();
        UIButton* close = UIButton::UIButtonWithHandler("X", std::move(onClose));
        close->MakeIconButton(kCloseIcon, kCloseIcon, true, "Close", h, 1.2f, kCloseColour,
                              kCloseColour);
        close->MakeFlat(kIconHoverToken, static_cast<int32_t>(std::floor(h * 0.5f)), false);
        // Passes the button's present limits and weight back unchanged, so the last argument is
        // the one value set here. It has to follow MakeIconButton for the limits read to be those
        // of the finished icon button.
        close->SetLimits(close->MinW(), close->MaxW(), close->MinH(), close->MaxH(),
                         close->Weight(), 0.5f);
        row->AddChild(close);
    }
    if (title != nullptr) row->AddChild(MakeTitleLabel(title));
    panel->AddChild(row);
}

UIRoundedBackground* BuildPanel(UIRoundedBackground* panel, UIElement* content, const char* title,
                                bool closeButton, bool resizable, const PanelLook& look,
                                std::function<void(UIButton*)> onClose) {
    panel->cornerRadius = look.cornerRadius;
    panel->SetSpacing(0);
    panel->SetMargins(1, 0, 1, 0);
    panel->edgeColour = look.edgeColour;
    panel->edgeWidth = static_cast<float>(look.edgeWidth);
    panel->edgeStyle = 1;
    panel->SetGroupType(UI_VERTICAL);
    panel->showResizeGrip = resizable;
    // The group is vertical, so the order of adding is the order on screen: the title row has to
    // go in before the content.
    AddTitleRow(panel, title, closeButton, std::move(onClose));
    if (content != nullptr) panel->AddChild(content);
    // The limits are computed when all children are in, because the preferred size read on the
    // next line becomes the panel's size. A child added later would not be counted in it.
    panel->ComputeLimits();
    panel->ResizeTo(panel->PrefW(), panel->PrefH(), false);
    return panel;
}
}  // namespace

namespace {
layer_id OpenMovablePanel(UIWindowBase& window, PPoint where, UIElement* content, const char* title,
                          bool closeButton, bool resizable, uint32_t fillColour,
                          uint32_t secondColour, int32_t cornerRadius, uint32_t edgeColour,
                          int32_t edgeWidth) {
    // A second colour of 0 stands for none: the fill is then used at both ends of the gradient,
    // which gives an even surface.
    auto* panel = UIRoundedBackground::UIRoundedBackgroundWithGradient(
        fillColour, secondColour != 0 ? secondColour : fillColour, true);
    // The handler captures the panel's pointer, which is why the panel is created before its title
    // row.
    BuildPanel(panel, content, title, closeButton, resizable,
               PanelLook{fillColour, secondColour, cornerRadius, edgeColour, edgeWidth},
               [panel](UIButton*) { ClosePanelLayer(panel); });
    panel->MoveTo(where, false);
    panel->LayoutChildren(panel->Frame().Width(), panel->Frame().Height());
    // The close button adds one bit to the layer flags: 0x1e0 with the button, 0x160 without it.
    const uint32_t flags = 0x160u | (closeButton ? 0x80u : 0);
    const layer_id id =
        window.AddLayer(panel, where, 1.0f, flags, 0, false, window.LayerGroups(), 0);
    // An id of 0 means that no layer was opened. The panel is deleted here, as the caller gets
    // just the 0 and has no pointer to free it with.
    if (id == 0) {
        delete panel;
        return 0;
    }
    window.RedrawAll();
    return id;
}
}  // namespace

layer_id UIWindowBase::OpenStandardMovableLayer(PPoint where, UIElement* content, const char* title,
                                                bool closeButton, bool resizable,
                                                uint32_t fillColour, uint32_t secondColour,
                                                int32_t cornerRadius, uint32_t edgeColour,
                                                int32_t edgeWidth) {
    return OpenMovablePanel(*this, where, content, title, closeButton, resizable, fillColour,
                            secondColour, cornerRadius, edgeColour, edgeWidth);
}

UIRoundedBackground* UIWindowBase::PrepareBackgroundWithTitle(
    bool closeQuitsWindow, UIElement* content, const char* title, bool closeButton, bool resizable,
    bool windowResizeCorner, uint32_t fillColour, uint32_t secondColour, int32_t cornerRadius,
    uint32_t edgeColour, int32_t edgeWidth) {
    UIRoundedBackground* panel =
        secondColour == 0
            ? new UIRoundedBackground(fillColour, 0)
            : UIRoundedBackground::UIRoundedBackgroundWithGradient(fillColour, secondColour, true);
    // The new flag is joined to the flags already set, so none of them is lost.
    if (windowResizeCorner) {
        panel->SetFlags(panel->Flags() | UI_REQUIRES_MOUSE_DOWN_EVENTS);
        // Both comparisons are strict. With a frame ending at 300, 200, a press at 290, 190 starts
        // the resize, since 290 > 284 and 190 > 184, but one at 284, 190 does not. The frame is
        // read at each press, so the corner follows a panel that has changed size.
        panel->mouseDownHook = [panel](PPoint point, int32_t buttons) {
            const PRect f = panel->Frame();
            if ((buttons & 1) != 0 && panel->Window() != nullptr &&
                point.x > f.right - kResizeCorner && point.y > f.bottom - kResizeCorner)
                panel->Window()->PlatformSmoothResize();
        };
    }
    BuildPanel(panel, content, title, closeButton, resizable,
               PanelLook{fillColour, secondColour, cornerRadius, edgeColour, edgeWidth},
               [panel, closeQuitsWindow](UIButton*) {
                   if (closeQuitsWindow && panel->Window() != nullptr)
                       panel->Window()->PostMessage(kWhatQuitRequest);
                   ClosePanelLayer(panel);
               });
    panel->LayoutChildren(panel->Frame().Width(), panel->Frame().Height());
    return panel;
}
