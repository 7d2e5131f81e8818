#include "editor/curves/timelines/PartialTimeline.h"

#include <algorithm>

#include "editor/curves/partials/UIPartialEditor.h"
#include "engine/processors/sources/SourcePartials.h"
#include "synth/partials/PartialBreakpointArray.h"
#include "synth/partials/Partials.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"

PartialTimeline::PartialTimeline(UIPartialEditor* partialEditor)
    : BreakpointTimeline(partialEditor != nullptr && partialEditor->processor != nullptr
                             ? &partialEditor->processor->Timeline()
                             : nullptr),
      editor(partialEditor) {
    if (Module() != nullptr) selectedIndex = Module()->currentBreakpoint;
}

std::mutex* PartialTimeline::DataMutex() const {
    if (soundMutex == nullptr && editor != nullptr) return editor->soundMutex;
    return soundMutex;
}

PartialTimeline::~PartialTimeline() {
    if (previewModule_ != nullptr) previewModule_->Release();
}

SourcePartials* PartialTimeline::Module() const {
    return editor != nullptr ? editor->processor : nullptr;
}

void PartialTimeline::SelectBreakpoint(int32_t n) {
    MarkSelected(n);
    ShowKeyframe(selectedIndex);
    Invalidate(false);
}

void PartialTimeline::ShowKeyframe(int32_t k) {
    SourcePartials* module = Module();
    if (module == nullptr) return;
    // The editor draws the current breakpoint under the window lock.
    UIWindowLockGuard guard(Window(), false);
    module->currentBreakpoint = std::clamp(k, 0, std::max(0, CountKeyframes() - 1));
    editor->hoverIndex = -1;
    editor->waveformValid = false;
    editor->Invalidate(false);
}

void PartialTimeline::DeleteKeyframe(int32_t k) {
    SourcePartials* module = Module();
    if (module == nullptr) return;
    Partials* removed;
    {
        UIWindowLockGuard guard(Window(), false);
        auto lock = LockSound();
        removed = breakpoints->breakpoints.RemoveItemAt(k);
        MarkSelected(k - 1);
        module->currentBreakpoint = selectedIndex;
        module->ReanalyzeBreakpoints(true);
        editor->hoverIndex = -1;
        editor->waveformValid = false;
    }
    if (removed != &module->ownPartials) delete removed;
    editor->Invalidate(false);
}

int32_t PartialTimeline::CreateKeyframe(float x, bool copy) {
    SourcePartials* module = Module();
    if (module == nullptr) return 0;
    int32_t k;
    {
        UIWindowLockGuard guard(Window(), false);
        auto lock = LockSound();
        k = breakpoints->InsertBreakpointAt(x, copy, true);
        module->ReanalyzeBreakpoints(k != 0);
        module->currentBreakpoint = k;
    }
    ShowKeyframe(k);
    return k;
}

void PartialTimeline::DragEnded(int32_t k) {
    SourcePartials* module = Module();
    if (module == nullptr) return;
    UIWindowLockGuard guard(Window(), false);
    auto lock = LockSound();
    // The editor keeps the snapshot it showed, the selection the dragged one.
    const Partials* edited = module->GetEditedPartials();
    const Partials* dragged = Snapshot(k);
    SortSnapshots();
    module->currentBreakpoint = std::max(0, IndexOf(edited));
    module->ReanalyzeBreakpoints(false);
    breakpoints->CheckConsistency();
    module->currentBreakpoint = std::max(0, IndexOf(edited));
    MarkSelected(IndexOf(dragged));
    editor->waveformValid = false;
    editor->Invalidate(false);
}

bool PartialTimeline::PressIgnoresKeyframes(int buttons, int modifiers) const {
    return (modifiers & kShift) != 0 || buttons != 1;
}

void PartialTimeline::Interpolate(float x) {
    const Partials* first = Snapshot(0);
    if (first == nullptr || previewModule_ == nullptr) return;
    auto lock = LockSound();
    Partials& scratch = previewModule_->ownPartials;
    scratch.InitFrom(*first, breakpoints->GetHighestPartialId());
    breakpoints->InterpolateIntoNext(x, scratch, true);
    scratch.ApplyTargets();
}

UIElement* PartialTimeline::CreatePreview(float x, PPoint* at) {
    if (editor == nullptr || Module() == nullptr) return nullptr;
    if (previewModule_ == nullptr) previewModule_ = new SourcePartials();
    Interpolate(x);
    auto* view = new UIPartialEditor(UIPartialEditor::ViewCopy(), editor);
    view->displayMode = editor->displayMode;
    view->SetSourcePartials(previewModule_, false);
    *at = editor->Frame().LeftTop();
    return view;
}

void PartialTimeline::UpdatePreview(float x, UIElement* preview) {
    Interpolate(x);
    auto* view = static_cast<UIPartialEditor*>(preview);
    view->waveformValid = false;
}

void PartialTimeline::PreviewClosed() {
    if (previewModule_ == nullptr) return;
    previewModule_->Release();
    previewModule_ = nullptr;
}
