#include "editor/curves/noise/NoiseSectionMenus.h"

#include <utility>

#include "ui/controls/UIURLString.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/frames/UIBorder.h"

namespace {

// The menu the entry stands in closes, deleting the entry: nothing of it is touched after.
void CloseMenuOf(UIElement* entry) {
    UIWindowBase* window = entry->Window();
    if (window == nullptr) return;
    const layer_id layer = window->LayerIdContaining(entry);
    if (layer != 0) window->CloseLayer(layer, true, true);
}

// An entry that runs the operation under the window lock (the editor draws the sections),
// then closes its menu.
UIURLString* Entry(const char* text, std::function<void()> operation) {
    return UIURLString::UIURLStringWithHandler(
        text,
        [operation = std::move(operation)](UIURLString* link) {
            UIWindowBase* window = link->Window();
            {
                const UIWindowLockGuard hold(window, false);
                if (window != nullptr && !hold.Locked()) return;
                operation();
            }
            CloseMenuOf(link);
        },
        true);
}

UIElement* Menu() {
    UIElement* menu = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    menu->SetSpacing(0);
    return menu;
}

}  // namespace

UIElement* BuildNoiseSectionMenu(const NoiseSectionTarget& target, int32_t index,
                                 std::function<void()> editSection) {
    UIElement* menu = Menu();
    auto* edit = UIURLString::UIURLStringWithHandler(
        "Edit Noise Section  [i](Alt+click)[/i]",
        [editSection = std::move(editSection)](UIURLString* link) {
            // The dialog takes the menu's place: the menu goes first, and with it this
            // entry, so the function runs from a copy.
            const std::function<void()> open = editSection;
            CloseMenuOf(link);
            if (open) open();
        },
        true);
    menu->AddChild(edit);
    menu->AddChild(UIBorder::UIBorderSeparator(1, 1, 64000));
    menu->AddChild(Entry("Remove Selected Noise Sections",
                         [target, index] { RemoveNoiseSections(target, index); }));
    const struct {
        const char* text;
        NoiseShape shape;
    } conversions[] = {
        {"Convert To Sinc", NoiseShape::kSinc},
        {"Convert To Rectangle", NoiseShape::kRectangle},
        {"Convert To Pink (-3 dB/octave)", NoiseShape::kPink},
        {"Convert To Brown (-6 dB/octave)", NoiseShape::kBrown},
    };
    for (const auto& c : conversions) {
        const NoiseShape shape = c.shape;
        menu->AddChild(
            Entry(c.text, [target, shape] { ConvertSelectedNoiseSections(target, shape); }));
    }
    return menu;
}

UIElement* BuildEmptySpaceNoiseMenu(const NoiseSectionTarget& target) {
    UIElement* menu = Menu();
    menu->AddChild(
        Entry("Remove Selected Noise", [target] { RemoveSelectedNoiseSections(target); }));
    return menu;
}
