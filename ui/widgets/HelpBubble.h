#pragma once
// HelpBubble: the handle of one pop-up help bubble. It builds a small rounded panel holding
// the help text (or a caller's element), adds it to the window as a layer kept inside the
// window, and fades it in; Close fades it out and closes it, or closes it at once.

#include <cstdint>

#include "base/geometry/PPoint.h"
#include "base/geometry/PRect.h"

class UIElement;
class UIWindowBase;

class HelpBubble {
public:
    static constexpr int64_t kFadeTime = 300000;
    static constexpr uint32_t kLayerFlags = 0x418;

    // text may be null; element (taken over) is shown when there is no text.
    HelpBubble(UIWindowBase* window, PPoint point, const char* text, UIElement* element);
    HelpBubble(const HelpBubble&) = delete;
    HelpBubble& operator=(const HelpBubble&) = delete;

    void Close(bool immediately);

    int32_t LayerId() const { return layerId_; }
    PPoint Position() const { return position_; }
    UIElement* Element() const { return element_; }
    // The opacity the fade-in ends at: the help background's alpha.
    float FinalOpacity() const { return finalOpacity_; }

private:
    PRect BubbleRect() const;

    UIWindowBase* window_;
    int32_t layerId_ = 0;
    PPoint position_;
    UIElement* element_ = nullptr;
    float finalOpacity_ = 1;
};
