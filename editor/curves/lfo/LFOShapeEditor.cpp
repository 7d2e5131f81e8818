#include "editor/curves/lfo/LFOShapeEditor.h"

#include "synth/dsp/LFOShapeNames.h"
#include "ui/controls/UIURLString.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/element/UIElementWatcher.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/WidgetColors.h"

namespace {

constexpr int32_t kShapeIconSize = -5;

// The pop-up holding the link goes, and the link with it: nothing of it is touched after.
void CloseShowingLayer(UIWindowBase* window) {
    if (window != nullptr) window->CloseTopLayer(true);
}

}  // namespace

// The row is laid out again at once so that the panel does not show the old width until
// the next layout pass.
void ShowLFOShapeName(UIButton* button, int32_t shape) {
    button->SetFlags(button->Flags() | UI_ALLOW_H_RESIZE | UI_ADJUST_MINIMUM_WIDTH |
                     UI_ADJUST_MAXIMUM_WIDTH);
    button->SetLabelString(GetLFOShapeLabel(shape), true);
    UIElement* parent = button->Parent();
    if (parent == nullptr) return;
    parent->RequestLayout(0, PPoint());
    parent->ComputeLimits();
    parent->LayoutChildren(parent->PrefW(), parent->PrefH());
    parent->Invalidate(false);
}

void ShowLFOShapeIcon(UIButton* button, int32_t shape) {
    const uint32_t icon = GetLFOShapeIcon(shape);
    // The icon cache owns the bitmaps; the button only points at them.
    auto* normal = const_cast<PBufferWindow*>(
        GetIcon(icon, ResolveWidgetColor(0xB00C00, 0xffffffff), kShapeIconSize, 0));
    auto* on = const_cast<PBufferWindow*>(GetIcon(icon, 0xF10000, kShapeIconSize, 0));
    button->SetImages(normal, on, nullptr);
    button->Invalidate(false);
}

UIElement* CreateLFOShapeEditor(UIButton* button, std::atomic<int32_t>* shape, bool textMode) {
    UIElement* column = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    const UIElementWatcher watched(button);
    ForEachLFOShape([&](int32_t choice) {
        const PString label = GetLFOShapeLabel(choice);
        column->AddChild(UIURLString::UIURLStringWithHandler(
            label.String(),
            [watched, shape, choice, textMode](UIURLString* link) {
                UIWindowBase* shown = link->Window();
                UIButton* target = static_cast<UIButton*>(watched.Get());
                if (target != nullptr) {
                    // The button's life bounds its panel's, and so the shape's.
                    shape->store(choice, std::memory_order_release);
                    const UIWindowScopedLock lock(target->Window());
                    if (lock.Held()) {
                        if (textMode)
                            ShowLFOShapeName(target, choice);
                        else
                            ShowLFOShapeIcon(target, choice);
                    }
                }
                CloseShowingLayer(shown);
            },
            true));
    });
    return column;
}
