// The noise editor's pop-ups: the section dialog (Alt-click) and the context menus
// (right-click), opened in a bubble next to the pointer, working on the editor's module
// through the section operations.

#include "editor/curves/noise/NoiseSectionDialog.h"
#include "editor/curves/noise/NoiseSectionMenus.h"
#include "editor/curves/noise/UINoiseEditor.h"
#include "ui/core/window/UIWindowBase.h"

namespace {

void OpenAt(UIWindowBase* window, UIElement* content, PPoint where) {
    if (window == nullptr || content == nullptr) {
        delete content;
        return;
    }
    window->OpenStandardModalLayer(PRect(where.x, where.y, where.x, where.y), 0, content, nullptr,
                                   UIWindowBase::kModalNoButtons, 0, std::function<void()>(), true,
                                   false, false, false, -1, -1, nullptr, nullptr);
}

}  // namespace

NoiseSectionTarget UINoiseEditor::SectionTarget() {
    NoiseSectionTarget target;
    target.module = module_;
    const UIElementWatcher watcher(this);
    const NoisePartials* shown = Noise();
    target.alive = [watcher, shown] {
        auto* editor = static_cast<UINoiseEditor*>(watcher.Get());
        return editor != nullptr && editor->Noise() == shown;
    };
    // The operations made the partials anew under the lock: the editor's own side is left.
    target.changed = [watcher] {
        if (auto* editor = static_cast<UINoiseEditor*>(watcher.Get())) {
            editor->UpdateAmplitudeScale();
            editor->RefreshMaxFrequency();
            editor->preview_.Invalidate();
            editor->Invalidate(false);
        }
    };
    return target;
}

UIElement* UINoiseEditor::GenerateNoiseEditor(int32_t index) {
    return GenerateNoiseSectionDialog(SectionTarget(), index);
}

void UINoiseEditor::OpenSectionDialog(int32_t index, PPoint where) {
    OpenAt(Window(), GenerateNoiseEditor(index), where);
}

void UINoiseEditor::OpenSectionMenu(int32_t index, PPoint where) {
    const UIElementWatcher watcher(this);
    auto edit = [watcher, index, where] {
        if (auto* editor = static_cast<UINoiseEditor*>(watcher.Get()))
            editor->OpenSectionDialog(index, where);
    };
    OpenAt(Window(), BuildNoiseSectionMenu(SectionTarget(), index, edit), where);
}

void UINoiseEditor::OpenEmptySpaceMenu(PPoint where) {
    OpenAt(Window(), BuildEmptySpaceNoiseMenu(SectionTarget()), where);
}
