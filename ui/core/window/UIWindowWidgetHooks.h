#pragma once
// UIWindowWidgetHooks: what the window asks of the widgets without including them. The
// window opens and closes its help bubble, sets the text of its help status label and
// builds its feedback bubble through these; the widgets fill them in (InstallWidgetHooks,
// defined with the widgets). The hooks are installed once, before they are first read or
// replaced, so no window ever meets an empty hook; a test may replace them with its own.

#include <functional>
#include <memory>

#include "base/geometry/PPoint.h"

class HelpBubble;
class UIBubbleLayer;
class UIElement;
class UIFeedbackList;
class UIString;
class UIWindowBase;

struct UIWindowWidgetHooks {
    // A help bubble beside the point, showing the text or, without one, the element (which
    // it takes over); it fades in as a layer of the window.
    std::function<std::shared_ptr<HelpBubble>(UIWindowBase* window, PPoint point, const char* text,
                                              UIElement* element)>
        openHelpBubble;
    // Fades the bubble out and closes it, or closes it at once.
    std::function<void(HelpBubble& bubble, bool immediately)> closeHelpBubble;
    // Shows the help text in the window's status label.
    std::function<void(UIString* label, const char* text)> setStatusText;
    // A bubble (panel false) or a laid-out panel with a line per entry, or null when no
    // entry is visible; the caller owns it.
    std::function<UIBubbleLayer*(UIFeedbackList& entries, bool panel)> buildFeedback;

    // A copy of the hooks in force.
    static UIWindowWidgetHooks Current();
    // Replaces the hooks (after the widgets' own were installed, so they stay replaced).
    static void Replace(UIWindowWidgetHooks hooks);
};

// Defined with the widgets: fills in their hooks. The window calls it once, itself.
void InstallWidgetHooks(UIWindowWidgetHooks& hooks);
