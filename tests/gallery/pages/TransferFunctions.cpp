// The transfer-curve editor in its states: a replacing straight curve with its end handles
// in the corners, an adding curve over the 50 % line, a curve of power and S-curve
// segments with a hovered point and the value label a drag shows, a curve at 0 keeping its
// base line; a point's exact value entry; and the assignment previews as the transfer
// buttons show them (a curve, an adding curve with its plus sign, an automation), on a
// transparent ground and on the button background.

#include <memory>
#include <vector>

#include "base/chunks/PBufferWindow.h"
#include "editor/workspace/WorkspaceTheme.h"
#include "editor/workspace/midi/AssignmentPreview.h"
#include "editor/workspace/midi/UITransferFunction.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/control/MIDIParameter.h"
#include "engine/control/VirtualControllerRoster.h"
#include "synth/curves/MultiSegmentCurve.h"
#include "tests/gallery/GalleryPage.h"
#include "tests/gallery/pages/GalleryModules.h"
#include "tests/gallery/pages/PreviewButton.h"
#include "ui/widgets/FloatingValueLabel.h"
#include "ui/widgets/UIButton.h"

namespace {

constexpr int32_t kGain = 20;
constexpr float kEditorSize = 160;

// The value labels outlive the page's build; a rebuilt page replaces them.
std::vector<std::unique_ptr<FloatingValueLabel>> labels;

MultiSegmentCurve Straight(float from, float to) {
    MultiSegmentCurve curve;
    curve.InsertPoint(0, from, 1, kCurvePower, 0);
    curve.InsertPoint(1, to, 1, kCurvePower, 0);
    return curve;
}

MultiSegmentCurve Shaped() {
    MultiSegmentCurve curve;
    curve.InsertPoint(0, 0.1f, 3, kCurveSCurve, 0);
    curve.InsertPoint(0.35f, 0.8f, 0.3f, kCurvePower, 0);
    curve.InsertPoint(0.7f, 0.45f, 2, kCurvePower, 0);
    curve.InsertPoint(1, 0.95f, 1, kCurvePower, 0);
    return curve;
}

UITransferFunction* PlaceEditor(UIElement* root, const char* caption, MultiSegmentCurve curve,
                                bool middleLine, float x, float y) {
    GalleryCaption(root, caption, x, y);
    auto* editor = new UITransferFunction(std::move(curve));
    editor->SetFixedWidth(kEditorSize);
    editor->SetFixedHeight(kEditorSize);
    editor->SetMiddleLine(middleLine);
    return GalleryPlace(root, editor, x, y + 24, kEditorSize, kEditorSize);
}

// A transfer button's picture of the assignment.
void PlacePreview(UIElement* root, MIDIParameter& parameter, uint32_t key, uint32_t background,
                  float x, float y) {
    UIButton* button = PreviewButton();
    GalleryPlace(root, button, x, y);
    DrawAssignmentPreview(parameter, key, button, background);
}

void PlacePreviews(UIElement* root, float x, float y) {
    GalleryModules& modules = GalleryModules::Shared();
    MIDIParameter& gain = *modules.Add(kGain)->Parameter(0);
    const uint32_t replacing = gain.AddController(80, static_cast<uint32_t>(-1))->key;
    const uint32_t adding = gain.AddController(128, static_cast<uint32_t>(-1))->key;
    const int32_t lfo =
        modules.manager->GetVirtualControllerRoster()->CreateVirtualController(1, nullptr);
    const uint32_t automation =
        gain.AddController(kSourceAutomation, static_cast<uint32_t>(lfo))->key;
    const struct {
        const char* caption;
        uint32_t background;
    } grounds[] = {{"transparent", 0}, {"on the button background", 0xB00000}};
    GalleryCaption(root, "Previews: replacing, adding, automation", x, y);
    for (const auto& g : grounds) {
        y += 28;
        float px = x;
        for (uint32_t key : {replacing, adding, automation}) {
            PlacePreview(root, gain, key, g.background, px, y);
            px += 40;
        }
        GalleryCaption(root, g.caption, px + 8, y + 2);
    }
}

void BuildTransferFunctionsPage(UIElement* root) {
    RegisterWorkspaceColors();
    labels.clear();
    PlaceEditor(root, "Replacing, straight", Straight(0, 1), false, 16, 16);
    PlaceEditor(root, "Adding, 50 % line", Straight(0.25f, 0.75f), true, 216, 16);
    UITransferFunction* shaped =
        PlaceEditor(root, "Power and S-curves, hovered", Shaped(), false, 416, 16);
    PlaceEditor(root, "At 0: the base line", Straight(0, 0), true, 616, 16);

    // The second point hovered, with the label a drag of it shows.
    const CurvePoint& point = *shaped->Curve()->GetPoint(1);
    const PRect f = shaped->Frame();
    const PPoint at(f.left + f.Width() * point.x, f.bottom - f.Height() * point.value);
    shaped->MouseMoved(at, UI_TRANSIT_INSIDE, nullptr);
    if (root->Window() != nullptr)
        labels.push_back(std::make_unique<FloatingValueLabel>(
            root->Window(), PPoint(at.x + 6, at.y - 4), "44 ▸ 16.80 dB", 0xFFFFFF00, nullptr, 0, 0,
            4, 0x80FFFFFF, 2, 4));

    GalleryCaption(root, "Exact values of a point (CC 0..127, -60..36 dB)", 16, 240);
    shaped->rangeProvider = [](float& ccMin, float& ccMax, float& valueMin, float& valueMax) {
        ccMin = 0;
        ccMax = 127;
        valueMin = -60;
        valueMax = 36;
    };
    GalleryPlace(root, shaped->GenerateCurveValueEditor(1), 16, 264);
    GalleryCaption(root, "An end point: its CC value stays", 416, 240);
    GalleryPlace(root, shaped->GenerateCurveValueEditor(0), 416, 264);
    PlacePreviews(root, 16, 360);
}

const GalleryPageRegistration kTransferFunctions("transfer-functions", 243,
                                                 BuildTransferFunctionsPage);

}  // namespace
