// The partial viewer module's panel.

#include "editor/workspace/panels/UIPartialScope.h"

#include "editor/curves/scale/FrequencyScale.h"
#include "editor/curves/viewer/UIPartialViewer.h"
#include "editor/workspace/WorkspaceTheme.h"
#include "editor/workspace/panels/CurvePanelParts.h"
#include "engine/processors/routing/PartialScope.h"
#include "ui/widgets/UIBackground.h"

namespace {
constexpr float kStripHeight = 10;
}  // namespace

UIPartialScope::UIPartialScope(PartialScope* scope, UIWorkspace* workspace)
    : UIPartialProcessor(scope, workspace) {
    Build(scope);
}

void UIPartialScope::Build(PartialScope* scope) {
    viewer = new UIPartialViewer(scope);
    // The viewer takes the body's height.
    viewer->SetLimits(1, 64000, UIPartialProcessor::kCurveLeastHeight, 64000, 1, 0);
    // A sound that reports no rate counts as 48000, as the other panels count it: the axis
    // would otherwise end at the first snapshot's highest partial, or at 20 Hz before one.
    if (viewer->GetValueMaximum() <= 0) viewer->SetValueRange(0, HalfSampleRate(scope));
    scale = new FrequencyScale(viewer->GetAxisMaximum(), viewer->ScaleKind(), viewer);
    scale->allowKindSwitch = true;
    scale->allowMaxEdit = false;
    scale->zoomable = true;

    auto* strip = new UIBackground(kSynthBackgroundToken, 0);
    strip->SetGroupType(UI_HORIZONTAL);
    strip->SetFixedHeight(kStripHeight);
    // Straight in the body, which gives the viewer its height.
    body->SetSpacing(0);
    body->AddChildren({strip, viewer, scale});
}

void UIPartialScope::ProcessorLeaving() {
    if (viewer != nullptr) viewer->SetPartialScope(nullptr);
    detached_ = true;
}

void UIPartialScope::UpdateFromProcessor() {
    UIPartialProcessor::UpdateFromProcessor();
    if (!detached_ || viewer == nullptr) return;
    viewer->SetPartialScope(static_cast<PartialScope*>(processor));
    detached_ = false;
}

void UIPartialScope::ProcessorReplaced(PartialProcessor* replacement) {
    auto* scope = dynamic_cast<PartialScope*>(replacement);
    if (scope == nullptr) return;
    UIPartialProcessor::ProcessorReplaced(replacement);
    viewer = nullptr;
    scale = nullptr;
    detached_ = false;
    body->RemoveAllChildren(false, true);
    Build(scope);
}
