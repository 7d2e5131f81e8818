#pragma once
// The registry's entries for the modules that set partial levels from MIDI controllers
// with a mode (UIHarmonicsSetterCC, UIEvenOddHarmonicsCC, the generated panel dressed by
// them): the harmonics setter (thirteen levels, for listed harmonics and the rest) and the
// even/odd filter (three levels). Each is a column of parameter rows whose sliders line up
// and the mode's generated menu (change the levels in, or replace them). The octave filter
// by controller is its table alone. UIControllerRowsPanel is what the panels of rows with
// controls of their own share, and AddRowsColumn the column the entries put their rows in.
//
// Threads: built, refreshed and edited on the window's threads with the window lock held.

#include <cstdint>
#include <functional>
#include <vector>

#include "base/strings/PString.h"
#include "editor/workspace/UIPartialProcessor.h"

class UIBackground;
class UIMIDIParameter;
template <typename T>
class UIUniversalControllerT;

// What the controller panels share: the rows column in the body, rows that line up at one
// label width and refresh with the panel.
class UIControllerRowsPanel : public UIPartialProcessor {
public:
    void UpdateFromProcessor() override;
    // The rows are made anew on the new processor.
    void ProcessorReplaced(PartialProcessor* replacement) override;

    // The row of the parameter of that name, null when there is none.
    UIMIDIParameter* Row(const char* name) const;
    // The panel's mode menu; null for a panel without one.
    UIUniversalControllerT<int32_t>* modeControl = nullptr;

protected:
    UIControllerRowsPanel(PartialProcessor* processor, UIWorkspace* workspace);
    // Fills the body (the panels' own construction).
    virtual void Build() = 0;
    // The rows column, appended to the body.
    UIBackground* AddRowsColumn();
    // The parameter's row at the width; nothing for a parameter the processor lacks.
    UIMIDIParameter* MakeRow(int32_t index, float labelWidth);

    std::vector<UIMIDIParameter*> rows_;
    std::vector<std::function<void()>> refresh_;

private:
    // The type shown: a replacement must be of it.
    int32_t typeId_;
};

// The rows column of a panel, appended to its body: a margin all round, in the panels' fill.
UIBackground* AddRowsColumn(UIPartialProcessor& panel);

void DressHarmonicsSetterCC(UIPartialProcessor& panel);
void DressEvenOddHarmonicsCC(UIPartialProcessor& panel);

// The label column of rows whose widest name is given: a row shows its name with a colon,
// and the column leaves a gap before the row's button, as the generated panels measure
// theirs; a column as wide as the bare name cuts the colon and the name's end off.
float RowLabelWidth(const PString& widestName);
// A "Label:" group around a control, in the label colour at the width.
UIElement* MakeLabelledControl(const char* label, float labelWidth, UIElement* control);
