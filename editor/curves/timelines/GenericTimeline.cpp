/*
 * Runs a timeline whose inserting, removing, showing and previewing are left to optional
 * callbacks, each tested before its call. The timeline itself keeps the selection and the order of
 * the snapshots, changing them under the module's handle.
 */
#include "editor/curves/timelines/GenericTimeline.h"

#include <algorithm>
#include <utility>

#include "synth/partials/PartialBreakpointArray.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"

GenericTimeline::GenericTimeline(PartialBreakpointArray* array) : BreakpointTimeline(array) {}

GenericTimeline::~GenericTimeline() = default;

void GenericTimeline::SetModule(ModuleHandle module) {
    module_ = std::move(module);
    Invalidate(false);
}

void GenericTimeline::ShowKeyframe(int32_t k) {
    if (onSelect) onSelect(k);
}

void GenericTimeline::DeleteKeyframe(int32_t k) {
    if (!module_.IsAttached()) return;
    if (onRemove) onRemove(k);
    // Comes after the removal so that it clamps against the new count; removing the first keyframe
    // selects 0.
    MarkSelected(k - 1);
    ShowKeyframe(k - 1);
}

int32_t GenericTimeline::CreateKeyframe(float x, bool copy) {
    return onInsert && module_.IsAttached() ? onInsert(x, copy) : 0;
}

void GenericTimeline::DragEnded(int32_t k) {
    {
        UIWindowLockGuard guard(Window(), false);
        auto step = module_.Edit();
        if (!step) return;
        // Sorting changes the indices, so the snapshot is remembered by pointer: dragged from
        // index 1 past its neighbour, it is found at 2.
        const Partials* dragged = Snapshot(k);
        SortSnapshots();
        MarkSelected(IndexOf(dragged));
    }
    // Called between the two blocks, with this method's lock and edit step released.
    if (onDragEnd) onDragEnd();
    UIWindowLockGuard guard(Window(), false);
    auto step = module_.Edit();
    if (!step) return;
    breakpoints->CheckConsistency();
    // Clamps the selection again in case the list has become shorter.
    MarkSelected(selectedIndex);
}

void GenericTimeline::PressStarts() {
    UIWindowBase* window = Window();
    if (window == nullptr) return;
    window->HideHelpBubble(true);
    window->SetInModalLoop(true);
}

UIElement* GenericTimeline::CreatePreview(float x, PPoint* at) {
    UIElement* preview = onPreviewCreate ? onPreviewCreate(x) : nullptr;
    if (preview != nullptr) *at = preview->Frame().LeftTop();
    return preview;
}

void GenericTimeline::UpdatePreview(float x, UIElement* preview) {
    if (onPreviewUpdate) onPreviewUpdate(x, preview);
}
