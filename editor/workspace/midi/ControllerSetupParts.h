#pragma once
// What the two pages of "Controller Setup" share: the assignment named by its key, the
// page's range selectors and curve editor, and the steps both pages take (range
// selectors, the mode switch, the preview). Each change is made on the assignment found
// afresh under the parameter's lock and published at once (AssignmentAccess.h); the
// range selectors keep their own value and write it through.
//
// Built and used on the window's threads with the window lock held.

#include <cstdint>
#include <memory>

#include "ui/core/element/UIElementWatcher.h"

class MIDIParameter;
class UIElement;
class UIButton;
class UIMenuField;
class UITransferFunction;
class UIUniversalController;
template <typename T>
class UIValueSelector;

struct AssignmentSetup {
    MIDIParameter* parameter = nullptr;
    uint32_t key = 0;
    bool automation = false;
    // In the assignment pop-up, which may rebuild while this page is open.
    UIElementWatcher previewButton;
    UIElementWatcher sourceMenu;
    // The page's controls; set as the page is built.
    UIValueSelector<float>* maxSelector = nullptr;
    UIValueSelector<float>* minSelector = nullptr;
    UITransferFunction* curveEditor = nullptr;
    // Set while the page moves its selectors itself: the assignment is written once.
    bool quiet = false;

    // The picture in the preview button; background 0 leaves its ground transparent.
    void RedrawPreview(uint32_t background) const;
    // The range of the maximum's or the minimum's selector in the mode: the parameter's
    // range to replace it, minus to plus its span to add to it. On the automation page a
    // decibel parameter's maximum stays at or below 0.
    void SelectorRange(bool maximum, int32_t mode, float* low, float* high) const;
};
using SetupState = std::shared_ptr<AssignmentSetup>;

SetupState NewSetup(MIDIParameter& parameter, uint32_t key, bool automation,
                    UIButton* previewButton, UIMenuField* sourceMenu);

// A range selector showing the value, in the range for the mode, writing the assignment's
// maximum or minimum. The value, brought into the range, is written at once: the selector
// shows what the engine plays.
UIValueSelector<float>* RangeSelector(const SetupState& state, bool maximum, int32_t mode,
                                      float value);
// The label in the label column before the control, the column as wide as its group's.
UIElement* LabelledControl(const char* label, UIElement* control);
// "Mode:": replace (1) or add (0), switching the page's ranges and values (and on the MIDI
// page the curve) as ChangeMode does. labelWidth <= 0: the label's own width.
UIUniversalController* ModeSwitch(const SetupState& state, int32_t mode, const char* help,
                                  float labelWidth);
// Replace: the ranges and values become the parameter's range; add: minus to plus the
// span. The MIDI page's curve starts again straight from 0 to 1 (replace) or from 0.25 to
// 0.75 (add, so that the controller's middle adds nothing).
void ChangeMode(AssignmentSetup& state, int32_t mode);
