// The widgets' side of the window's hooks: its help bubble, status label and feedback bubble.
#include "ui/core/window/UIWindowWidgetHooks.h"
#include "ui/widgets/HelpBubble.h"
#include "ui/widgets/UIFeedbackBubble.h"
#include "ui/widgets/UIString.h"

void InstallWidgetHooks(UIWindowWidgetHooks& hooks) {
    hooks.openHelpBubble = [](UIWindowBase* window, PPoint point, const char* text,
                              UIElement* element) {
        return std::make_shared<HelpBubble>(window, point, text, element);
    };
    hooks.closeHelpBubble = [](HelpBubble& bubble, bool immediately) { bubble.Close(immediately); };
    hooks.setStatusText = [](UIString* label, const char* text) { label->SetText(text, true); };
    hooks.buildFeedback = BuildFeedbackBubble;
}
