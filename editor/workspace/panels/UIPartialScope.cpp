// The partial viewer module's panel.

#include "editor/workspace/panels/UIPartialScope.h"

#include "editor/curves/scale/FrequencyScale.h"
#include "editor/curves/viewer/UIPartialViewer.h"
#include "editor/workspace/WorkspaceTheme.h"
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
    scale = new FrequencyScale(viewer->GetAxisMaximum(), viewer->ScaleKind(), viewer);
    scale->allowKindSwitch = true;
    scale->allowMaxEdit = false;
    scale->zoomable = true;

    auto* strip = new UIBackground(kSynthBackgroundToken, 0);
    strip->SetGroupType(UI_HORIZONTAL);
    strip->SetFixedHeight(kStripHeight);
    UIElement* column = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 1, 0);
    column->SetSpacing(0);
    column->AddChildren({viewer, scale});
    body->SetSpacing(0);
    body->AddChildren({strip, column});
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
