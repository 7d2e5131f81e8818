// The Partial Editor panel's quick preview: the keyframe being edited, played and followed
// through the drawn sources' shared preview.

#include "editor/workspace/QuickPreview.h"
#include "editor/workspace/UISourcePartials.h"
#include "engine/processors/sources/SourcePartials.h"

namespace {

// Connects the panel to its QuickPreview: a click goes to preview_, which calls back to start with
// the edited keyframe, and later edits are passed on with the module's timeline.
constexpr const char* kOptionsTitle = "Quick Partial Preview Options";

}  // namespace

uint8_t UISourcePartials::PreviewNote() const {
    return preview_.Note();
}

SourcePartials* UISourcePartials::PreviewSource() const {
    // The cast fits because StartQuickPreview gives preview_ a SourcePartials.
    return static_cast<SourcePartials*>(preview_.Source());
}

void UISourcePartials::HandlePreviewClick(UIButton* button) {
    preview_.Click(button, kOptionsTitle, [this] { StartQuickPreview(); });
}

void UISourcePartials::StartQuickPreview() {
    const Partials* keyframe = source != nullptr ? source->GetEditedPartials() : nullptr;
    // Without a module or an edited keyframe, the running preview is left alone.
    if (keyframe != nullptr) preview_.Start(new SourcePartials(), *keyframe);
}

void UISourcePartials::FollowEdit() {
    // No own set is passed, so the keyframe must be found among the breakpoints.
    if (source != nullptr) preview_.Follow(&source->Timeline(), nullptr);
}

UIElement* UISourcePartials::CreateQuickPreviewOptions(bool previewRunning) {
    return preview_.CreateOptions(kOptionsTitle, previewRunning);
}
