// The colour control's selector bubbles: a column of sliders, one per colour component
// (HSV in bytes, or hue in degrees with chroma, lightness and transparency in percent),
// each of which updates the control's state and calls the given handler as it moves. The
// bubble opens as a transient layer with its arrow on the point, beside the swatch.
#include <functional>

#include "ui/controls/colors/UIColorControl.h"
#include "ui/controls/sliders/UISliderControl.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/element/UIElementWatcher.h"
#include "ui/core/window/UILayerStack.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIBubbleLayer.h"

namespace {

constexpr uint32_t kWindowBackground = 0xf00000;  // "Window background"
constexpr uint32_t kNoBackground = 0xff888888;
constexpr uint32_t kCornerToken = 0x3d0000;      // "Modal pop-up corner rounding"
constexpr uint32_t kEdgeColourToken = 0x3b0000;  // "Modal pop-up edge color"
constexpr uint32_t kEdgeWidthToken = 0x3c0000;   // "Modal pop-up edge width"
// What a theme without those entries gets.
constexpr int32_t kDefaultCorner = 8, kDefaultEdgeWidth = 2;
constexpr uint32_t kDefaultEdgeColour = 0xff089efd;
// Entries beyond these are no sizes but codes that were not resolved.
constexpr uint32_t kLargestCorner = 64, kLargestEdge = 8;

constexpr float kSliderWidth = 256;
constexpr float kArrowSize = 12;
constexpr uint32_t kSelectorLayerFlags =
    LAYER_MODAL | LAYER_CLOSE_ON_PRESS_OUTSIDE | LAYER_RAISE_ON_PRESS | LAYER_CLASS_1;

// A theme entry, or the fallback when the manager has none (the code comes back).
uint32_t Entry(UIColorManager* manager, uint32_t code, uint32_t fallback) {
    if (manager == nullptr) return fallback;
    const uint32_t value = manager->GetColor(code);
    return value == code ? fallback : value;
}

UIBubbleLayer* SelectorBubble(UIColorManager* manager) {
    auto* bubble = new UIBubbleLayer(Entry(manager, kWindowBackground, kNoBackground), 0);
    bubble->SetArrow(UIBubbleLayer::kLeft, 0, kArrowSize);
    const uint32_t corner = Entry(manager, kCornerToken, kDefaultCorner);
    const uint32_t edge = Entry(manager, kEdgeWidthToken, kDefaultEdgeWidth);
    bubble->cornerRadius = static_cast<int32_t>(corner <= kLargestCorner ? corner : kDefaultCorner);
    bubble->edgeColour = Entry(manager, kEdgeColourToken, kDefaultEdgeColour);
    bubble->edgeWidth = static_cast<int32_t>(edge <= kLargestEdge ? edge : kDefaultEdgeWidth);
    bubble->edgeStyle = 1;
    bubble->SetGroupType(UI_VERTICAL);
    bubble->showResizeGrip = true;
    bubble->SetSpacing(4);
    bubble->SetMargins(18, 6, 6, 6);
    return bubble;
}

struct SliderSpec {
    const char* name;
    float max;
    const char* maxLabel;
    uint8_t style;
    uint32_t colourA, colourB;
    float value;
    const char* help;
};

// Appends the slider; the component handler runs with its shown value at every action.
void AddSlider(UIElement* bubble, const SliderSpec& spec, std::function<void(float)> component) {
    auto* slider = new UISliderControl(kSliderWidth, spec.name, "%.0f", 0, spec.max, "0",
                                       spec.maxLabel, nullptr, 0);
    slider->SetStyle(spec.style, spec.colourA, spec.colourB);
    slider->SetValue(spec.value, 3);
    slider->SetActionHandler([component = std::move(component)](UISliderControl* s, ui_action) {
        component(s->GetDisplayValue());
    });
    slider->SetHelpText(spec.help);
    bubble->AddChild(slider);
}

}  // namespace

void UIColorControl::OpenHSVColorSelectorLayer(uint32_t packedHSV, UIWindowBase* window,
                                               PPoint point, bool allComponents, bool alpha,
                                               HSVHandler handler) {
    if (window == nullptr) return;
    hsvState_ = packedHSV;
    UIBubbleLayer* bubble = SelectorBubble(manager_);
    const UIElementWatcher self(this);
    // Each slider owns the byte of the packed state at shift.
    auto component = [self, handler](int shift) {
        return [self, handler, shift](float v) {
            auto* control = static_cast<UIColorControl*>(self.Get());
            if (control == nullptr) return;
            control->hsvState_ = (control->hsvState_ & ~(0xffu << shift)) |
                                 (static_cast<uint32_t>(static_cast<int32_t>(v)) & 0xff) << shift;
            if (handler) handler(control, control->hsvState_);
        };
    };
    auto byte = [packedHSV](int shift) { return static_cast<float>((packedHSV >> shift) & 0xff); };
    AddSlider(bubble, {"Hue", 255, "255", 1, 128, 206, byte(16), "Set hue"}, component(16));
    if (allComponents) {
        AddSlider(bubble, {"Saturation", 255, "255", 0, 0, 0, byte(8), "Set saturation"},
                  component(8));
        AddSlider(bubble, {"Brightness", 255, "255", 2, 0, 0, byte(0), "Set brightness"},
                  component(0));
    }
    if (alpha)
        AddSlider(bubble, {"Transparency", 255, "255", 0, 0, 0, byte(24), "Set transparency"},
                  component(24));
    PlaceSelector(bubble, window, point);
}

void UIColorControl::OpenHCLColorSelectorLayer(ui_hcl_color colour, UIWindowBase* window,
                                               PPoint point, bool allComponents, bool alpha,
                                               HCLHandler handler) {
    if (window == nullptr) return;
    hclState_ = colour;
    UIBubbleLayer* bubble = SelectorBubble(manager_);
    const UIElementWatcher self(this);
    // Each slider sets one field of the state from its shown value.
    auto component = [self, handler](float ui_hcl_color::*field, float scale) {
        return [self, handler, field, scale](float v) {
            auto* control = static_cast<UIColorControl*>(self.Get());
            if (control == nullptr) return;
            control->hclState_.*field = v * scale;
            if (handler) handler(control, control->hclState_);
        };
    };
    AddSlider(bubble, {"Hue", 360, "360", 10, 0, 0, colour.hue, "Set hue"},
              component(&ui_hcl_color::hue, 1));
    if (allComponents) {
        AddSlider(bubble, {"Chroma", 100, "100", 0, 0, 0, colour.chroma * 100, "Set chroma"},
                  component(&ui_hcl_color::chroma, 0.01f));
        AddSlider(bubble,
                  {"Lightness", 100, "100", 2, 0, 0, colour.lightness * 100, "Set luminosity"},
                  component(&ui_hcl_color::lightness, 0.01f));
    }
    if (alpha)
        AddSlider(bubble,
                  {"Transparency", 100, "100", 0, 0, 0, colour.alpha * 100, "Set transparency"},
                  component(&ui_hcl_color::alpha, 0.01f));
    PlaceSelector(bubble, window, point);
}

void UIColorControl::PlaceSelector(UIElement* element, UIWindowBase* window, PPoint point) {
    auto* bubble = static_cast<UIBubbleLayer*>(element);
    if (window->LockWindow()) {
        bubble->ComputeLimits();
        bubble->SetContext(nullptr);
        if (point.y < 0) point.y = 0;
        const float height = bubble->PrefH(), bounds = window->Bounds().Height();
        // Kept inside at the bottom; a bubble that reaches past the right edge stays.
        if (point.y + height > bounds) point.y = bounds - height;
        bubble->MoveTo(point, false);
        bubble->ResizeTo(bubble->PrefW(), height, false);
        bubble->LayoutChildren(bubble->PrefW(), height);
        window->UnlockWindow();
    }
    const layer_id id = window->AddLayer(bubble, point - bubble->GetArrowPoint(), 1.0f,
                                         kSelectorLayerFlags, 0, false, window->LayerGroups(), 0);
    if (id == 0) {
        delete bubble;
        return;
    }
    window->RedrawAll();
}
