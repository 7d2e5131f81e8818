// The curve editor on each kind of axis (linear Hz, log Hz, harmonics, a mapped octave and
// time) with the value labels of its kind and the floating read-out of one of its points,
// as a drag shows it; and the two pop-ups of the phase curve over harmonics: its context
// menu with the random values on, and the value editor of a point in degrees.

#include <memory>
#include <vector>

#include "editor/curves/colors/EditorColorTokens.h"
#include "editor/curves/curve/UICurveEditor.h"
#include "synth/curves/MultiSegmentCurve.h"
#include "tests/gallery/GalleryPage.h"
#include "ui/widgets/FloatingValueLabel.h"
#include "ui/widgets/UIString.h"

namespace {

struct EditorSample {
    const char* caption;
    int32_t xKind;
    int32_t valueKind;
    float xMin, xMax, yMin, yMax;
    const char* format;
    // Points (x, value) of the sample curve; the read-out shows the second.
    float points[4][2];
};

const EditorSample kSamples[] = {
    {"Linear Hz, percentage",
     kAxisLinearHz,
     kCurvePercentage,
     0,
     20000,
     0,
     1,
     "%.0f Hz ▸ %.1f %%",
     {{0, 0.2f}, {4000, 0.9f}, {9000, 0.45f}, {20000, 0.7f}}},
    {"Log Hz, rate in Hz",
     kAxisLog10,
     kCurveFrequency,
     1,
     20000,
     0,
     20,
     "%.0f Hz ▸ %.2f Hz",
     {{1, 2}, {440, 14}, {3000, 6}, {20000, 10}}},
    {"Harmonics, phase",
     kAxisHarmonics,
     kCurvePhase,
     1,
     64,
     0,
     1,
     "%.0f ▸ %.2f",
     {{1, 0}, {16, 0.75f}, {40, 0.25f}, {64, 0.5f}}},
    {"Octave semitones, plain",
     kAxisOctaveSemitones,
     kCurvePlainValue,
     1,
     2,
     0,
     1,
     "%.3f ▸ %.3f",
     {{1, 0.5f}, {1.25f, 0.8f}, {1.6f, 0.3f}, {2, 0.5f}}},
    {"Time, rate in Hz",
     kAxisTime,
     kCurveFrequency,
     0,
     2,
     0,
     10,
     "%.0f ms ▸ %.2f Hz",
     {{0, 1}, {0.5f, 8}, {1.2f, 3}, {2, 5}}},
};

// The curves and read-outs outlive the page's build; a rebuilt page replaces them.
std::vector<std::unique_ptr<MultiSegmentCurve>> curves;
std::vector<std::unique_ptr<FloatingValueLabel>> readouts;

// The pop-ups a right-click opens on the phase editor, placed as plain elements.
void PlacePopUps(UIElement* root, UICurveEditor* phase, MultiSegmentCurve* curve) {
    GalleryPlace(root, UIString::UIStringPlain("Context menu, random values on", false), 516, 416);
    curve->randomAmount = 0.1f;
    curve->SetRandomResolution(4);
    phase->EnableRandomValues(true);
    GalleryPlace(root, phase->GenerateCurveContextMenu(*curve->GetPoint(1), 1), 516, 440);
    GalleryPlace(root, UIString::UIStringPlain("Value editor, degrees", false), 780, 416);
    CurveDisplayOptions::SetDegrees(true);
    GalleryPlace(root, phase->GenerateCurveValueEditor(1), 780, 440);
    CurveDisplayOptions::SetDegrees(false);
}

void BuildCurveEditorsPage(UIElement* root) {
    RegisterEditorColorTokens();
    readouts.clear();
    curves.clear();
    for (size_t i = 0; i < std::size(kSamples); ++i) {
        const EditorSample& s = kSamples[i];
        const float x = 16 + 500.0f * static_cast<float>(i % 2);
        const float y = 16 + 200.0f * static_cast<float>(i / 2);
        GalleryPlace(root, UIString::UIStringPlain(s.caption, false), x, y);
        auto curve = std::make_unique<MultiSegmentCurve>();
        curve->ResetToSinglePoint(s.points[0][0], s.points[0][1], 1, kCurveSCurve);
        for (int p = 1; p < 4; ++p) curve->InsertPoint(s.points[p][0], s.points[p][1], 1, 0, 0);
        curve->GetPoint(1)->shape = 2.5f;
        auto* editor =
            GalleryPlace(root, new UICurveEditor(curve.get(), s.xMin, s.xMax, s.yMin, s.yMax), x,
                         y + 24, 470, 150);
        editor->xKind = s.xKind;
        editor->valueKind = s.valueKind;
        editor->readoutFormat = s.format;
        if (s.xKind == kAxisHarmonics) editor->centreLine = true;
        const CurvePoint* point = curve->GetPoint(1);
        const PPoint at(editor->Frame().left + editor->XToPixel(point->x),
                        editor->ValueToRow(point->value));
        editor->MouseMoved(at, UI_TRANSIT_INSIDE, nullptr);  // hovered
        if (root->Window()) {
            PString text;
            editor->ReadoutText(1, PPoint(), text);
            readouts.push_back(std::make_unique<FloatingValueLabel>(
                root->Window(), PPoint(at.x + 6, at.y - 4), text.String(), 0xffffff00, nullptr, 0,
                0, 4, 0x80ffffff, 2, 4));
        }
        if (s.xKind == kAxisHarmonics) PlacePopUps(root, editor, curve.get());
        curves.push_back(std::move(curve));
    }
}

const GalleryPageRegistration kCurveEditors("curve-editors", 210, BuildCurveEditorsPage);

}  // namespace
