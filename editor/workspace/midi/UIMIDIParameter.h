#pragma once
// UIMIDIParameter: the row with which a panel shows one MIDI-controllable parameter: its
// name, a button that shows whether controllers or automation drive the parameter, and its
// slider. The button's state follows the parameter's assignments, never a click; a click
// opens the assignments (OpenAssignments). The row keeps the slider's current value fresh:
// it listens to the MIDI-parameter roster (a controller that moved) and is listed in the
// roster's rows, whose timer redraws the shown rows of automated parameters.
//
// Threads: built, refreshed and destroyed on the window's threads with the window lock
// held. The roster calls the MIDIParameterRow side from its worker and timer threads; none
// of those calls waits for the window lock (the timer only tries it, TryLockRowWindow).

#include <atomic>
#include <cstdint>
#include <functional>

#include "engine/control/MIDIParameterRow.h"
#include "ui/core/element/UIElement.h"

class MIDIParameter;
class MIDIParameterRoster;
class UIButton;
class UILabelGroup;
class UIMIDISlider;
class UIMenuField;

class UIMIDIParameter : public UIElement, public MIDIParameterRow {
public:
    // labelWidth > 0: the label column's width (rows of a panel line up); else the label's
    // own width.
    UIMIDIParameter(MIDIParameter& parameter, float labelWidth);
    ~UIMIDIParameter() override;
    UIMIDIParameter(const UIMIDIParameter&) = delete;
    UIMIDIParameter& operator=(const UIMIDIParameter&) = delete;

    // Called with the row whenever the row changed the parameter's base value.
    void SetChangeHandler(std::function<void(UIMIDIParameter*)> handler) {
        changeHandler_ = std::move(handler);
    }
    // The slider reads the parameter anew and the button shows its assignments.
    void Refresh();
    virtual void SetEnabled(bool enabled);

    // "Controller Setup": fills the container (its children go first) with the editor of the
    // parameter's assignment that has the key: the transfer curve, range and mode of a MIDI
    // source; an automation is handed to CreateVirtualCCEditor, which gives the automation's
    // own editor, its name, range, trigger and mode. Every change is made on the assignment
    // found afresh under the parameter's lock, published at once and drawn into the preview
    // button's picture; sourceMenu (may be null) shows a renamed automation's name. Empty
    // when the assignment is gone or the parameter has no controller roster behind it (the
    // MIDI page is also built for "Attack Level", a parameter of the settings). On the
    // container's window threads; takes its window lock.
    static void CreateTransferFunctionEditor(MIDIParameter& parameter, UIElement* container,
                                             uint32_t assignmentKey, UIButton* previewButton,
                                             UIMenuField* sourceMenu);
    static void CreateVirtualCCEditor(MIDIParameter& parameter, UIElement* container,
                                      uint32_t assignmentKey, UIButton* previewButton,
                                      UIMenuField* sourceMenu);

    MIDIParameter& Parameter() const { return *parameter_; }
    UILabelGroup* Label() const { return label_; }
    UIButton* AssignButton() const { return assignButton_; }
    UIMIDISlider* Slider() const { return slider_; }

    // MIDIParameterRow.
    MIDIParameter* GetRowParameter() override { return parameter_; }
    const void* GetRowWindow() override { return rowWindow_.load(); }
    bool IsRowShown() override;
    RowWindowLock TryLockRowWindow() override;
    void UnlockRowWindow() override;
    void InvalidateRowValue() override;

    void WindowAttached(UIWindowBase* window) override;
    void WindowDetached() override;

protected:
    // The button's click: the assignments of the parameter open here. Nothing opens yet;
    // the button keeps showing the assignments the parameter has.
    virtual void OpenAssignments(UIButton* button);

private:
    // The button lit while the parameter has assignments.
    void ShowAssignments();
    void SetRowWindow(UIWindowBase* window);

    MIDIParameter* parameter_;
    UILabelGroup* label_ = nullptr;
    UIButton* assignButton_ = nullptr;
    UIMIDISlider* slider_ = nullptr;
    std::function<void(UIMIDIParameter*)> changeHandler_;
    MIDIParameterRoster* roster_ = nullptr;
    // The window while attached, for the roster's threads.
    std::atomic<UIWindowBase*> rowWindow_{nullptr};
};
