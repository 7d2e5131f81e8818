/*
 * Edits and previews the noise snapshots held in a module's breakpoint array. Each edit changes
 * the array, the selection and the module's current breakpoint in one edit step, and the noise
 * editor is told only after that step has ended. For a preview, the sections at the pointer are
 * interpolated into a scratch module that a view copy of the editor displays. That scratch module
 * lives from CreatePreview until PreviewClosed.
 */
#include "editor/curves/timelines/NoiseTimeline.h"

#include <algorithm>

#include "editor/curves/noise/UINoiseEditor.h"
#include "engine/processors/sources/NoisePartials.h"
#include "synth/partials/PartialBreakpointArray.h"
#include "synth/partials/Partials.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"

namespace {

PartialBreakpointArray* TimelineOf(const UINoiseEditor* editor) {
    auto* module = editor != nullptr ? editor->Handle().Module<NoisePartials>() : nullptr;
    return module != nullptr ? module->Timeline() : nullptr;
}

}  // namespace

NoiseTimeline::NoiseTimeline(UINoiseEditor* noiseEditor)
    : BreakpointTimeline(TimelineOf(noiseEditor)), editor(noiseEditor) {
    if (Module() != nullptr) selectedIndex = Module()->currentBreakpoint;
}

NoiseTimeline::~NoiseTimeline() {
    if (previewModule_ != nullptr) previewModule_->Release();
}

// Null without a breakpoint array as well as without a module, so one test of the result covers
// both for the callers.
NoisePartials* NoiseTimeline::Module() const {
    return breakpoints != nullptr ? Handle().Module<NoisePartials>() : nullptr;
}

const ModuleHandle& NoiseTimeline::Handle() const {
    return editor != nullptr ? editor->Handle() : NoModule();
}

void NoiseTimeline::ShowKeyframe(int32_t k) {
    if (Module() == nullptr) return;
    // The editor draws the current breakpoint under the window lock.
    UIWindowLockGuard guard(Window(), false);
    editor->SetCurrentBreakpoint(std::clamp(k, 0, std::max(0, CountKeyframes() - 1)));
}

void NoiseTimeline::DeleteKeyframe(int32_t k) {
    NoisePartials* module = Module();
    if (module == nullptr) return;
    // Kept so that deletion can wait until both locks are released and the editor has moved to a
    // remaining set.
    Partials* removed;
    {
        UIWindowLockGuard guard(Window(), false);
        {
            auto step = Handle().Edit();
            if (!step) return;
            removed = breakpoints->breakpoints.RemoveItemAt(k);
            // The neighbour before takes over: removing 3 selects 2, and the editor follows to the
            // same index.
            MarkSelected(k - 1);
            module->currentBreakpoint = selectedIndex;
            breakpoints->AnalyzeBreakpoints();
        }
        editor->SetCurrentBreakpoint(selectedIndex);
    }
    // ownPartials is a member of the module, not a separate allocation, so it may leave the array
    // but must not be deleted.
    if (removed != &module->ownPartials) delete removed;
}

int32_t NoiseTimeline::CreateKeyframe(float x, bool copy) {
    NoisePartials* module = Module();
    if (module == nullptr) return 0;
    int32_t k;
    {
        UIWindowLockGuard guard(Window(), false);
        auto step = Handle().Edit();
        if (!step) return 0;
        k = breakpoints->InsertBreakpointAt(x, copy, true);
        // The new set plays the partials its sections make.
        module->currentBreakpoint = k;
        module->ReanalyzeBreakpoints(false);
    }
    // Outside the block above because ShowKeyframe takes the window lock itself and the editor
    // should not run inside the edit step.
    ShowKeyframe(k);
    return k;
}

void NoiseTimeline::DragEnded(int32_t k) {
    NoisePartials* module = Module();
    if (module == nullptr) return;
    UIWindowLockGuard guard(Window(), false);
    {
        auto step = Handle().Edit();
        if (!step) return;
        // The editor keeps the set it showed, the selection the dragged one; the check
        // sorts by position (and may drop a set crowding a position).
        const Partials* edited = module->GetEditedPartials();
        const Partials* dragged = Snapshot(k);
        breakpoints->CheckConsistency();
        // Sets are followed by pointer since sorting changes indices: with A, B, C and C dragged
        // between A and B, an editor on B goes from index 1 to 2 and the selection from 2 to 1. A
        // set the check dropped has no index, and 0 is used instead.
        module->currentBreakpoint = std::max(0, IndexOf(edited));
        breakpoints->AnalyzeBreakpoints();
        MarkSelected(std::max(0, IndexOf(dragged)));
    }
    editor->EditedSetChanged();
}

// Rebuilds the scratch set from the first snapshot on every call, so nothing carries over from the
// last pointer position. The edit step covers the reading of the shared array; a detached handle
// leaves the scratch as it was.
void NoiseTimeline::Interpolate(float x) {
    const Partials* first = Snapshot(0);
    if (first == nullptr || previewModule_ == nullptr) return;
    auto step = Handle().Edit();
    if (!step) return;
    Partials& scratch = previewModule_->ownPartials;
    scratch.InitFrom(*first, breakpoints->GetHighestPartialId());
    breakpoints->InterpolateNoiseSegments(x, scratch);
    scratch.ApplyTargets();
}

UIElement* NoiseTimeline::CreatePreview(float x, PPoint* at) {
    if (Module() == nullptr) return nullptr;
    if (previewModule_ == nullptr) previewModule_ = new NoisePartials();
    // Filled before the view is given the module, so its first drawing already has the sections at
    // x.
    Interpolate(x);
    auto* view = UINoiseEditor::UINoiseEditorCopy(editor);
    // The preview's own module: no other thread reads it.
    view->SetModule(ModuleHandle(previewModule_, nullptr), false);
    *at = editor->Frame().LeftTop();
    return view;
}

void NoiseTimeline::UpdatePreview(float x, UIElement* preview) {
    Interpolate(x);
    static_cast<UINoiseEditor*>(preview)->EditedSetChanged();
}

// Runs once the layer has deleted the view that showed this module. Clearing the pointer makes the
// next preview start with a new module and keeps the destructor from releasing this one twice.
void NoiseTimeline::PreviewClosed() {
    if (previewModule_ == nullptr) return;
    previewModule_->Release();
    previewModule_ = nullptr;
}
