#pragma once
// UIPeakFilterPanel: what the panels of the filter and the resonance filter by controller
// share. Their rows stand beside a small read-only preview of the response, with the
// mode choice (harmonics or frequency) above and the shape's generated menu below. Choosing
// a mode gives the module's two frequency parameters that mode's ranges and starting
// values; a shape, stored through the menu's binding, enables the "Curve" row for the two
// exponential shapes only at the refresh that follows; a refresh keeps the values a preset
// brought and shows its mode's ranges.
//
// Threads: built, refreshed and edited on the window's threads with the window lock held.

#include <atomic>
#include <cstdint>
#include <functional>

#include "editor/workspace/panels/FrequencyModeParts.h"
#include "editor/workspace/panels/UILevelPanels.h"
#include "synth/curves/MultiSegmentCurve.h"

class UICurveEditor;

// The module's fields the shared part reads and writes.
struct PeakFilterFields {
    std::atomic<int32_t>* mode;
    std::atomic<int32_t>* shape;
    // The rows of the mode and the shape in the module's settings table.
    int32_t modeSetting;
    int32_t shapeSetting;
    // The parameters (indices) a mode gives its ranges and starting values.
    int32_t first;
    int32_t second;
    // The curve parameter (index), which only the two exponential shapes use.
    int32_t curve;
    // Gives the two parameters the ranges of the module's mode.
    std::function<void()> adaptRanges;
};

class UIPeakFilterPanel : public UIControllerRowsPanel {
public:
    // Where a mode starts the two frequency parameters, in both filters: 4000 and 500 Hz,
    // 6 and 3 harmonics.
    static constexpr FrequencyModeStart kHertzStart{4000, 500};
    static constexpr FrequencyModeStart kHarmonicsStart{6, 3};

    void UpdateFromProcessor() override;
    // A mode the user chose: 0 (frequency) or 3 (harmonics) sets the ranges and the
    // starting values; another value is stored and nothing else changes.
    void SetMode(int32_t mode);
    // The preview follows the module.
    void UpdatePreview();

    const MultiSegmentCurve& PreviewCurve() const { return preview_; }

    UIUniversalControllerT<int32_t>* shapeControl = nullptr;
    UICurveEditor* previewEditor = nullptr;

protected:
    UIPeakFilterPanel(PartialProcessor* processor, UIWorkspace* workspace);
    // The fields of the module shown now (a preset replaces it).
    virtual PeakFilterFields Fields() = 0;
    virtual void BuildPreview(MultiSegmentCurve& curve) = 0;
    // The body: the mode above, the rows beside the preview, the shape below, all labels
    // at the width.
    void Assemble(UIElement* rows, float labelWidth, const char* previewHelp);

private:
    void EnableCurveRow(int32_t shape);

    MultiSegmentCurve preview_;
};
