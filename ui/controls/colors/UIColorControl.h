#pragma once
// UIColorControl: shows and edits one colour: a token of a colour manager or a free colour
// of its own. It is a swatch, round or square, optionally after two menu fields: the token
// field chooses whether the token holds its own colour ("Custom:") or follows another token
// ("Same As '...'"), the transformation field applies one transformation to the followed
// colour ("Lighten By 20%", "Auto Black Or White", ...). A press on the swatch opens a
// bubble of sliders (HSV or HCL) that changes the colour while the user drags. Token
// changes go straight into the colour manager and redraw the whole window, since every
// element drawn with the token changes with it.
//
// Threads: presses, menus and the selector's sliders run on the window's mouse-event
// worker; the control takes the window lock where it changes what rendering reads.

#include <cstdint>
#include <functional>

#include "base/geometry/PRect.h"
#include "ui/core/draw/ColorSpaces.h"
#include "ui/core/element/UIElement.h"

class UIColorManager;
class UIMenuField;
class UIMenuItem;
class UIPopUp;
class UIWindowBase;

class UIColorControl : public UIElement {
public:
    using HSVHandler = std::function<void(UIColorControl*, unsigned)>;
    using HCLHandler = std::function<void(UIColorControl*, ui_hcl_color)>;

    // Swatch width 0 makes a round swatch as wide as it is high. Without menus the control is
    // the swatch alone, at a fixed size; with them the fields and the swatch lie side by side
    // (horizontal) or stacked. The label (may be null) is the token field's caption, in a
    // column labelWidth wide.
    UIColorControl(UIColorManager* manager, float swatchWidth, float swatchHeight, bool allowAlpha,
                   bool withMenus, bool horizontal, const char* label, float labelWidth);
    ~UIColorControl() override;
    UIColorControl(const UIColorControl&) = delete;
    UIColorControl& operator=(const UIColorControl&) = delete;

    // Binds the control to the token: the menus edit its link, the selector its colour.
    void SetColorToken(uint32_t token);
    void SetCustomColor(uint32_t argb, bool redraw);
    // The value field is left as it is; in HCL mode the swatch shows this colour.
    void SetCustomHCL(ui_hcl_color colour, bool redraw);
    ui_hcl_color GetCustomHCL() const { return customHCL_; }
    // The token code in token mode; the colour otherwise (in HCL mode the custom HCL's).
    uint32_t GetValue() const;
    void SetSwatchSize(float width, float height);

    bool IsTokenMode() const { return tokenMode_; }
    bool AllowsAlpha() const { return allowAlpha_; }
    bool IsHorizontal() const { return horizontal_; }
    UIColorManager* Manager() const { return manager_; }
    // The selectors' working state: A | H << 16 | S << 8 | V, and the HCL colour.
    uint32_t HSVState() const { return hsvState_; }
    ui_hcl_color HCLState() const { return hclState_; }
    // Null without menus.
    UIMenuField* TokenField() const { return tokenField_; }
    UIMenuField* TransformField() const { return transformField_; }
    // Where the swatch is drawn and takes presses, in window coordinates.
    PRect SwatchRect() const;

    // Opens a bubble of sliders next to the point (the arrow's tip) in the window; each
    // slider movement updates the state and calls the handler. allComponents false shows the
    // hue alone; alpha adds the transparency slider.
    void OpenHSVColorSelectorLayer(uint32_t packedHSV, UIWindowBase* window, PPoint point,
                                   bool allComponents, bool alpha, HSVHandler handler);
    void OpenHCLColorSelectorLayer(ui_hcl_color colour, UIWindowBase* window, PPoint point,
                                   bool allComponents, bool alpha, HCLHandler handler);

    // The token field's menu rebuilt for the token, and its choice; the transformation
    // field's menu rebuilt. Installed as the fields' handlers.
    void BuildTokenMenu(UIPopUp* menu, uint32_t token);
    void TokenChosen(UIMenuField* field, UIMenuItem* item);
    void BuildTransformMenu(UIPopUp* menu, uint32_t token);

    void Render(PBufferWindow* buffer) override;
    void MouseDown(PPoint point, int buttons, int clicks, int modifiers) override;

    // Settings that owners assign directly.
    bool hueOnly = false;
    bool hclMode = false;
    int32_t fixedSaturation = 128;
    int32_t fixedValue = 128;
    float fixedChroma = 0;
    float fixedLightness = 0;
    // Runs after every colour picked in a selector.
    std::function<void(UIColorControl*)> changeHandler;

private:
    friend void ColorControlTransformChosen(UIMenuField* field, UIMenuItem* item);

    uint32_t Resolve(uint32_t value) const;
    // What the selectors' handlers do with a picked colour.
    void PickedHSV(uint32_t packedHSV);
    void PickedHCL(ui_hcl_color colour);
    void Picked();
    // The token holds its own colour now: "Custom:" marked, no transformation.
    void ShowOwnColour();
    void ShowTransformation(bool enabled, const char* caption);
    // Adds the bubble as a layer with its arrow's tip at the point.
    void PlaceSelector(UIElement* bubble, UIWindowBase* window, PPoint point);

    uint32_t hsvState_ = 0;
    ui_hcl_color hclState_{0, 0, 0, 1};
    UIColorManager* manager_;
    bool tokenMode_ = false;
    bool allowAlpha_;
    bool horizontal_;
    uint32_t value_ = 0xffffffff;
    float swatchWidth_;
    float swatchHeight_;
    bool withMenus_;
    ui_hcl_color customHCL_{0, 0, 0, 1};
    UIMenuField* tokenField_ = nullptr;
    UIMenuField* transformField_ = nullptr;
};

// The transformation field's selection handler: stores the chosen transformation in the
// link of the field's control's token (the field's user data is the control).
void ColorControlTransformChosen(UIMenuField* field, UIMenuItem* item);
