#pragma once
// UIUniversalController: the universal choice control for int values, which preference
// items, panels and dialogs use for their switches, choices and bit sets (a check box, a
// row of choice buttons or a menu field, as the width allows). It is the typed
// controller's int form under the name the editors know.

#include <cstdint>

#include "ui/controls/selectors/UIUniversalControllerT.h"

extern template class UIUniversalControllerT<int32_t>;

class UIUniversalController : public UIUniversalControllerT<int32_t> {
public:
    explicit UIUniversalController(int32_t kind = kChoiceOneOf, uint32_t flags = 6)
        : UIUniversalControllerT<int32_t>(kind, flags) {}

    // A controller over a processor option (UIUniversalControllerTForOption) with the
    // flags given. "No" and "Yes" make a check box, which keeps carrying the label itself
    // when the flags asked for that (kChoiceCheckBoxWithLabel).
    template <typename Descriptor>
    static UIUniversalController* UIUniversalControllerForOption(Descriptor& descriptor,
                                                                 uint32_t flags) {
        auto* controller = new UIUniversalController(kChoiceOneOf, flags);
        controller->TakeOption(descriptor, kChoiceCheckBox | (flags & kChoiceCheckBoxWithLabel));
        return controller;
    }

protected:
    // The label beside the control, or hidden (and left out of the layout) when the room
    // beside it is under 10 pixels: the control keeps the row.
    bool PlaceLabel(float beside) override;
};
