// The window's side of its animations: the animator's step under the window lock, and the
// layer animations that the window merges, removes and frees with their records.
#include "ui/core/window/UIWindowBase.h"

namespace {
UILayerAnimation* LayerRecord(const UIAnimation& a) {
    return a.callback == UIWindowBase::LayerAnimationStep
               ? static_cast<UILayerAnimation*>(a.userData)
               : nullptr;
}
}  // namespace

bool UIWindowBase::AnimationStep() {
    if (!LockWindow()) return false;
    RunAnimations();
    UnlockWindow();
    return true;
}

UIAnimation* UIWindowBase::AddAnimationCallbackAt(UIAnimationCallback callback, bigtime_t start,
                                                  bigtime_t duration, void* userData) {
    auto animation = UIWindowAnimator::Make(callback, userData, start, duration);
    UILayerAnimation* request = LayerRecord(*animation);
    if (!request) return animator_.Add(std::move(animation));
    // A running animation of the same layer, within its time, takes the request over.
    return animator_.AddOrMerge(std::move(animation),
                                [request, start, duration](UIAnimation& listed) {
                                    UILayerAnimation* running = LayerRecord(listed);
                                    if (!running || running->layer != request->layer ||
                                        listed.start > start || start >= listed.end)
                                        return false;
                                    running->TakeOver(*request);
                                    running->duration = duration;
                                    listed.start = start;
                                    listed.end = duration == 0 ? 0 : start + duration;
                                    return true;
                                });
}

void UIWindowBase::RemoveAnimationsFor(const layer_info* layer) {
    animator_.RemoveIf([layer](UIAnimation& a) {
        UILayerAnimation* record = LayerRecord(a);
        if (!record || record->layer != layer) return false;
        delete record;
        return true;
    });
}

void UIWindowBase::FreeAnimations() {
    animator_.Clear([](UIAnimation& a) { delete LayerRecord(a); });
}
