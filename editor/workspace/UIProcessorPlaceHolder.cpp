#include "editor/workspace/UIProcessorPlaceHolder.h"

#include "base/chunks/FourCC.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/WorkspaceTheme.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UIString.h"

UIProcessorPlaceHolder::UIProcessorPlaceHolder(UIPartialProcessor* box)
    : UIElement(PRect(0, 0, 1, 1), nullptr, UI_REQUIRES_MOUSE_DOWN_EVENTS, 1, 64000, 1, 64000, 0,
                0),
      box_(box) {
    SetGroupType(UI_VERTICAL);
    SetSpacing(0);
    UIBackground* header = CreateModuleHeader(box != nullptr ? box->processor : nullptr);
    header->AddChild(CreateModuleTitle(box != nullptr ? box->GetTitle() : PString()));
    header->AddChild(UIElement::UIElementLimits(0, 1, 64000, 1, 1, 1, 0));
    auto* body = new UIBackground(kSynthBackgroundToken, 0);
    body->SetGroupType(UI_VERTICAL);
    // Black or white by the background's luminance, half see-through.
    body->AddChild(new UIString(kText, nullptr, 0x020D80, true));
    body->AddChild(UIElement::UIElementLimits(0, 1, 1, 1, 64000, 0, 0));
    AddChild(header);
    AddChild(body);
}

UIProcessorPlaceHolder::~UIProcessorPlaceHolder() {
    // The module's own window goes with its placeholder (not when the box came back and
    // the placeholder is merely thrown away).
    if (box_ != nullptr && box_->ownWindow && box_->placeholder == this &&
        box_->Window() != nullptr) {
        // A plain close request: a forced one ("quit" set) would end the window without
        // its close handling, which frees the box the workspace no longer holds.
        box_->Window()->PostMessage(FourCC("_QRQ"));
    }
}

void UIProcessorPlaceHolder::MouseDown(PPoint, int, int, int) {
    if (box_ != nullptr && box_->Window() != nullptr) box_->Window()->Raise();
}
