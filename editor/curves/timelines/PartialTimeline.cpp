/*
 * Edits and previews the spectrum snapshots held in a module's breakpoint array. Two indices are
 * kept in step here: the strip's selection and the module's current breakpoint, which decides what
 * the editor above edits. Edits change both inside one edit step and re-analyse the array before
 * the editor is told. A preview interpolates into a scratch module shown by a view copy of the
 * editor, and PreviewClosed releases it.
 */
#include "editor/curves/timelines/PartialTimeline.h"

#include <algorithm>

#include "editor/curves/partials/UIPartialEditor.h"
#include "engine/processors/sources/SourcePartials.h"
#include "synth/partials/PartialBreakpointArray.h"
#include "synth/partials/Partials.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"

namespace {

// Runs before the base class is constructed; without an editor or a matching module the strip
// starts with a null array.
PartialBreakpointArray* TimelineOf(const UIPartialEditor* editor) {
    auto* module = editor != nullptr ? editor->Handle().Module<SourcePartials>() : nullptr;
    return module != nullptr ? &module->Timeline() : nullptr;
}

}  // namespace

PartialTimeline::PartialTimeline(UIPartialEditor* partialEditor)
    : BreakpointTimeline(TimelineOf(partialEditor)), editor(partialEditor) {
    if (Module() != nullptr) selectedIndex = Module()->currentBreakpoint;
}

const ModuleHandle& PartialTimeline::Handle() const {
    return editor != nullptr ? editor->Handle() : NoModule();
}

PartialTimeline::~PartialTimeline() {
    if (previewModule_ != nullptr) previewModule_->Release();
}

SourcePartials* PartialTimeline::Module() const {
    return Handle().Module<SourcePartials>();
}

// ShowKeyframe gets selectedIndex rather than n because MarkSelected clamps: with 4 snapshots, n =
// 9 selects and shows 3.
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
    // The inner max keeps the upper bound from falling to -1 on an empty store, where std::clamp
    // would have its bounds reversed.
    module->currentBreakpoint = std::clamp(k, 0, std::max(0, CountKeyframes() - 1));
    editor->EditedSetChanged();
}

void PartialTimeline::DeleteKeyframe(int32_t k) {
    SourcePartials* module = Module();
    if (module == nullptr) return;
    // Deleted only after the locks are released, and after the editor has been told to leave it.
    Partials* removed;
    {
        UIWindowLockGuard guard(Window(), false);
        {
            auto step = Handle().Edit();
            if (!step) return;
            removed = breakpoints->breakpoints.RemoveItemAt(k);
            MarkSelected(k - 1);
            module->currentBreakpoint = selectedIndex;
            module->ReanalyzeBreakpoints(true);
        }
        editor->EditedSetChanged();
    }
    // The module's own set is a member of it and is left alone; the other snapshots are heap
    // objects that this strip now owns.
    if (removed != &module->ownPartials) delete removed;
}

int32_t PartialTimeline::CreateKeyframe(float x, bool copy) {
    SourcePartials* module = Module();
    if (module == nullptr) return 0;
    int32_t k;
    {
        UIWindowLockGuard guard(Window(), false);
        auto step = Handle().Edit();
        if (!step) return 0;
        k = breakpoints->InsertBreakpointAt(x, copy, true);
        module->ReanalyzeBreakpoints(k != 0);
        module->currentBreakpoint = k;
    }
    // Called after the edit step has ended; it takes the window lock again for the editor's
    // update.
    ShowKeyframe(k);
    return k;
}

void PartialTimeline::DragEnded(int32_t k) {
    SourcePartials* module = Module();
    if (module == nullptr) return;
    UIWindowLockGuard guard(Window(), false);
    {
        auto step = Handle().Edit();
        if (!step) return;
        // The editor keeps the snapshot it showed, the selection the dragged one.
        const Partials* edited = module->GetEditedPartials();
        const Partials* dragged = Snapshot(k);
        SortSnapshots();
        // Set before the analysis so that it runs with the index of the edited snapshot in the
        // sorted order.
        module->currentBreakpoint = std::max(0, IndexOf(edited));
        module->ReanalyzeBreakpoints(false);
        breakpoints->CheckConsistency();
        // Looked up a second time because the consistency check can change the array again; a
        // snapshot no longer found gives 0.
        module->currentBreakpoint = std::max(0, IndexOf(edited));
        MarkSelected(IndexOf(dragged));
    }
    editor->EditedSetChanged();
}

// True for a right click on a marker, say: MouseDown then treats it as a left click on the empty
// strip and previews. Shift with a double click likewise creates a copy even on top of a keyframe.
bool PartialTimeline::PressIgnoresKeyframes(int buttons, int modifiers) const {
    return (modifiers & kShift) != 0 || buttons != 1;
}

// The scratch set is started afresh from snapshot 0, with room up to the highest partial id in the
// array, before the values at x are written into it. The shared array is read under the edit step;
// when the handle is detached the scratch keeps its last contents.
void PartialTimeline::Interpolate(float x) {
    const Partials* first = Snapshot(0);
    if (first == nullptr || previewModule_ == nullptr) return;
    auto step = Handle().Edit();
    if (!step) return;
    Partials& scratch = previewModule_->ownPartials;
    scratch.InitFrom(*first, breakpoints->GetHighestPartialId());
    breakpoints->InterpolateIntoNext(x, scratch, true);
    scratch.ApplyTargets();
}

UIElement* PartialTimeline::CreatePreview(float x, PPoint* at) {
    if (editor == nullptr || Module() == nullptr) return nullptr;
    // Made on the first need and kept for the whole press, so UpdatePreview refills the same
    // module the view is showing.
    if (previewModule_ == nullptr) previewModule_ = new SourcePartials();
    Interpolate(x);
    auto* view = new UIPartialEditor(UIPartialEditor::ViewCopy(), editor);
    // The preview's own module: no other thread reads it.
    view->SetModule(ModuleHandle(previewModule_, nullptr), false);
    *at = editor->Frame().LeftTop();
    return view;
}

void PartialTimeline::UpdatePreview(float x, UIElement* preview) {
    Interpolate(x);
    // The cast holds because the element passed in is the one CreatePreview returned.
    static_cast<UIPartialEditor*>(preview)->EditedSetChanged();
}

// The view is gone by now, so the module can be released; the null pointer keeps the destructor
// from doing it again.
void PartialTimeline::PreviewClosed() {
    if (previewModule_ == nullptr) return;
    previewModule_->Release();
    previewModule_ = nullptr;
}
