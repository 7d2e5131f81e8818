#pragma once
// UIADSREnvelope: the panel of an ADSR envelope: a column of the envelope's parameter rows
// (attack, decay, sustain, release and their shapes) with the reset switch its table row makes,
// beside the graphic editor of the envelope. Both edit the same parameters and follow each
// other: a dragged handle refreshes the rows it moves, a changed row redraws the editor
// (through a redraw thread that coalesces bursts). A status line says "Decay Inactive"
// while the sustain level is exactly 1, where the decay has nothing to do.
//
// Threads: built, refreshed and edited on the window's threads with the window lock held;
// the redraw thread only asks the editor for a redraw (EditorRedrawThread).

#include <memory>

#include "editor/workspace/UIPartialProcessor.h"

class ADSREnvelopeProcessor;
class EditorRedrawThread;
class UIADSREnvelopeEditor;
class UIMIDIParameter;
class UIString;
template <typename T>
class UIUniversalControllerT;

class UIADSREnvelope : public UIPartialProcessor {
public:
    UIADSREnvelope(ADSREnvelopeProcessor* processor, UIWorkspace* workspace);
    // Ends the redraw thread before the editor goes.
    ~UIADSREnvelope() override;

    void UpdateFromProcessor() override;
    void SetLiveMode(bool on) override;
    // The rows and the editor are made anew on the new envelope.
    void ProcessorReplaced(PartialProcessor* replacement) override;

    // The row of a parameter by its index in the processor (null for Hold Time).
    UIMIDIParameter* Row(int32_t parameterIndex) const;
    const EditorRedrawThread& RedrawThread() const { return *redraw_; }

    ADSREnvelopeProcessor* envelope;
    UIADSREnvelopeEditor* editor = nullptr;
    UIUniversalControllerT<int32_t>* resetControl = nullptr;
    UIString* status = nullptr;

private:
    void Build();
    // What a dragged handle changed: the rows of its values.
    void EditorChanged(int32_t mode);
    // A row changed its value: the editor redraws, the status follows the sustain.
    void RowChanged();
    void UpdateStatus();

    // Rows by parameter index (0 to 7).
    UIMIDIParameter* rows_[8] = {};
    float lastSustain_ = -1;
    std::unique_ptr<EditorRedrawThread> redraw_;
};
