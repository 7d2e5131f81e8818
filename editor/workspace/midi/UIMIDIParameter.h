#pragma once
// UIMIDIParameter: the row with which a panel shows one MIDI-controllable parameter: its
// name, a button that shows whether controllers or automation drive the parameter, and its
// slider. The button's state follows the parameter's assignments, never a click; a click
// opens the "Assign MIDI Controllers" pop-up (OpenAssignments), where the assignments are
// added, changed and removed, one found by learning among them. The row keeps the slider's
// current value fresh: it listens to the MIDI-parameter roster (a controller that moved)
// and is listed in the roster's rows, whose timer redraws the shown rows of automated
// parameters.
//
// Threads: built, refreshed and destroyed on the window's threads with the window lock
// held. The roster calls the MIDIParameterRow side from its worker and timer threads; none
// of those calls waits for the window lock (the timer only tries it, TryLockRowWindow).
// While the row learns, its LearnHook runs on the thread that hands MIDI to the sound
// manager, inside the manager's hook dispatch; the row unregisters it (which waits for a
// running dispatch) before the learning ends or the row goes.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/control/MIDIParameterRow.h"
#include "ui/core/element/UIElement.h"

class MIDIParameter;
class MIDIParameterRoster;
class SoundManager;
class UIButton;
class UILabelGroup;
class UIMIDISlider;
class UIMenuField;
struct LearnState;

// A toggle of one icon: off in the given colour, on in the selection colour, fixed to the
// icon's size; the help text may be null.
UIButton* CreateIconToggleButton(uint32_t icon, uint32_t offColour, const char* help);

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
    // That editor in a modal layer titled "Controller Setup" beside the transfer button,
    // which owns the layer (deleting the button closes it). closed (may be null) runs under
    // the window lock as the layer closes, with the button or null once it went. On the
    // button's window threads.
    static void OpenControllerSetup(MIDIParameter& parameter, uint32_t assignmentKey,
                                    UIButton* transferButton, UIMenuField* sourceMenu,
                                    std::function<void(UIButton* transferButton)> closed);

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
    // In a row narrower than its name column, the button and the slider's least width, the
    // column gives way and the name is shortened with "..." (never below its first letter).
    void ComputeLimits() override;
    bool LayoutChildren(float w, float h) override;

    // Fills the container with the assignment pop-up's content for the parameter, in place
    // of what it held; the assign button's state follows the assignments. Empty when no
    // controller roster stands behind the parameter. On the window's threads.
    void CreateAssignMIDIControllersDialog(UIElement* container, UIButton* assignButton);
    // Learning's MIDI input hook, registered with the row as its context while the
    // learning layer is open: 1 consumes the word, 0 passes it on (once a source is
    // learned). Allocates nothing and takes only the learn semaphore's lock.
    static int32_t LearnHook(void* row, uint32_t message);
    // The hook is registered; any thread may ask.
    bool IsLearning() const { return learnManager_.load() != nullptr; }

protected:
    // The button's click: the "Assign MIDI Controllers" pop-up opens at the button.
    virtual void OpenAssignments(UIButton* button);

private:
    friend struct AssignmentsDialog;

    // Learning from the moved controller: the layer at the learn button, the hook and the
    // job that closes the layer once a source is recognised (the layer's close handler
    // adds the assignment and rebuilds the container).
    void StartLearning(UIElement* container, UIButton* assignButton, UIButton* learnButton);
    // Unregisters the hook, waiting for a dispatch that runs it; false when none was.
    bool StopLearning();
    // A job rebuilds the container, which the handler asking for it lives in, once that
    // handler has returned; nothing when the container, the row or the window went first.
    void RebuildAssignmentsLater(UIElement* container, UIButton* assignButton);

    // The button lit while the parameter has assignments.
    void ShowAssignments();
    void SetRowWindow(UIWindowBase* window);

    MIDIParameter* parameter_;
    UILabelGroup* label_ = nullptr;
    // The name column's whole width and the least it gives way to, as last measured.
    float nameColumn_ = 0;
    float leastNameColumn_ = 0;
    UIButton* assignButton_ = nullptr;
    UIMIDISlider* slider_ = nullptr;
    std::function<void(UIMIDIParameter*)> changeHandler_;
    MIDIParameterRoster* roster_ = nullptr;
    // The window while attached, for the roster's threads.
    std::atomic<UIWindowBase*> rowWindow_{nullptr};
    // The learning under way, a fresh one each time: the hook counts into it, and the job
    // waiting on its semaphore holds it too, so that it outlives a row that goes first.
    std::shared_ptr<LearnState> learnState_;
    // The manager the hook is registered with; null while not learning. Set and cleared on
    // the window's threads under the window lock.
    std::atomic<SoundManager*> learnManager_{nullptr};
};
