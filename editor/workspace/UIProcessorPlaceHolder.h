#pragma once
// UIProcessorPlaceHolder: what stands in the workspace for a module that is open in a
// window of its own: the module's header colours and title over "Opened in its own
// window". A press raises that window; deleting the placeholder closes it.

#include "ui/core/element/UIElement.h"

class UIPartialProcessor;

class UIProcessorPlaceHolder : public UIElement {
public:
    static constexpr const char* kText =
        "Opened in its own window.\nClick to bring window to front.";

    // The frame is the layout's business.
    explicit UIProcessorPlaceHolder(UIPartialProcessor* box);
    ~UIProcessorPlaceHolder() override;
    UIProcessorPlaceHolder(const UIProcessorPlaceHolder&) = delete;
    UIProcessorPlaceHolder& operator=(const UIProcessorPlaceHolder&) = delete;

    void MouseDown(PPoint where, int buttons, int clicks, int modifiers) override;
    UIPartialProcessor* Box() const { return box_; }

private:
    UIPartialProcessor* box_;
};
