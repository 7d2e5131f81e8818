// The colour control's construction, its value and token binding, the swatch it draws and
// what a press on the swatch and a colour picked in the selector do.
#include "ui/controls/colors/UIColorControl.h"

#include <cmath>
#include <cstring>

#include "base/chunks/FourCC.h"
#include "base/chunks/PBufferWindow.h"
#include "base/messaging/PMessage.h"
#include "base/pixels/ColorBlend.h"
#include "base/pixels/ColorConversions.h"
#include "ui/controls/colors/ColorLinkCodes.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/draw/ColorFunctions.h"
#include "ui/core/element/UIElementWatcher.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/DrawShadedBox.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"
#include "ui/widgets/fields/UIMenuField.h"

namespace {

constexpr uint32_t kOpaque = 0xff000000;
// The square swatch's inner frame: light on dark colours, dark on light ones.
constexpr uint32_t kLightRim = 0x40ffffff, kDarkRim = 0x40000000;
constexpr uint32_t kRoundRim = 0xff000000;
constexpr const char* kTokenHelp =
    "Set color, or use another color with an optional transformation.\n"
    "Please avoid circular dependency.";
constexpr const char* kTransformHelp =
    "It is possible to apply one tranformation on the source color.";

}  // namespace

// Builds either a bare swatch or a group of token field, transformation field and swatch. The bare
// form returns before any field is made, which is why later methods test tokenField_ before they
// touch either field.
UIColorControl::UIColorControl(UIColorManager* manager, float swatchWidth, float swatchHeight,
                               bool allowAlpha, bool withMenus, bool horizontal, const char* label,
                               float labelWidth)
    : UIElement(PRect(0, 0, 1, 1), nullptr, UI_WILL_DRAW | UI_REQUIRES_MOUSE_DOWN_EVENTS, 1,
                UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0),
      manager_(manager),
      allowAlpha_(allowAlpha),
      horizontal_(horizontal),
      swatchWidth_(swatchWidth),
      swatchHeight_(swatchHeight),
      withMenus_(withMenus) {
    // A swatch width of 0 asks for the round swatch, laid out as wide as it is high: 0 by 20 takes
    // 20 by 20. Render and SwatchRect read the same zero from swatchWidth_.
    const float w = swatchWidth != 0 ? swatchWidth : swatchHeight, h = swatchHeight;
    if (!withMenus) {
        SetGroupType(0);
        SetLimits(w, w, h, h, -2, 0);
        return;
    }
    SetGroupType(horizontal ? UI_HORIZONTAL : UI_VERTICAL);

    auto* tokens = new UIPopUp();
    PMessage custom(FourCC("colr"));
    custom.AddInt32("token", 0);
    custom.AddString("name", "Custom");
    // This entry has to stay first in the menu as built here, since ShowOwnColour marks the item
    // at index 0 to show that the colour is the token's own.
    tokens->AddItem(new UIMenuItem("Custom:", &custom));
    tokenField_ =
        label != nullptr
            ? new UIMenuField(label, nullptr, labelWidth, tokens, UI_MENU_FIELD_CHOOSER, nullptr)
            : UIMenuField::UIMenuFieldWithMenu(tokens, UI_MENU_FIELD_CHOOSER);
    tokenField_->SetSelectionHandler(
        [this](UIMenuField* field, UIMenuItem* item) { TokenChosen(field, item); });
    tokenField_->SetUserData(reinterpret_cast<uintptr_t>(this));
    tokenField_->SetHelpText(kTokenHelp);

    auto* transforms = new UIPopUp();
    transforms->AddItem(UIMenuItem::UIMenuItemWithWhat("No Change", FourCC("none")));
    transforms->AddSeparator();
    transformField_ = new UIMenuField(nullptr, "+", -1, transforms, UI_MENU_FIELD_CHOOSER,
                                      &ColorControlTransformChosen);
    // The transformation callback is a free function and captures nothing, so the field carries
    // the control's address as user data.
    transformField_->SetUserData(reinterpret_cast<uintptr_t>(this));
    transformField_->SetHelpText(kTransformHelp);

    AddChild(tokenField_);
    AddChild(transformField_);
    // An empty element that only reserves the swatch's room in the layout; Render paints the
    // swatch itself. SwatchRect finds the place by adding up the two fields and two gaps, so a
    // child added before this one must be counted there too.
    AddChild(new UIElement(PRect(0, 0, 1, 1), nullptr, 0, w, w, h, h, 0, 0));
}

UIColorControl::~UIColorControl() {
    changeHandler = nullptr;
}

uint32_t UIColorControl::Resolve(uint32_t value) const {
    return manager_ != nullptr ? manager_->GetColor(value) : value;
}

// In token mode the result is the token's code, not a colour; Resolve turns it into one. A free
// colour in HCL mode is converted from customHCL_ on each call, because SetCustomHCL does not
// update value_.
uint32_t UIColorControl::GetValue() const {
    if (hclMode && !tokenMode_) {
        uint32_t argb = 0;
        return *HCLToARGB(&argb, &customHCL_);
    }
    return value_;
}

void UIColorControl::SetSwatchSize(float width, float height) {
    swatchWidth_ = width;
    swatchHeight_ = height;
}

void UIColorControl::SetCustomColor(uint32_t argb, bool redraw) {
    value_ = argb;
    tokenMode_ = false;
    // GetValue and MouseDown read customHCL_ in HCL mode, so it must follow value_. The conversion
    // happens only if hclMode is already on, so the mode has to be set before the colour.
    if (hclMode) ARGBToHCL(&customHCL_, &argb);
    if (redraw) Invalidate(false);
}

void UIColorControl::SetCustomHCL(ui_hcl_color colour, bool redraw) {
    tokenMode_ = false;
    customHCL_ = colour;
    if (redraw) Invalidate(false);
}

void UIColorControl::SetColorToken(uint32_t token) {
    value_ = token;
    tokenMode_ = true;
    if (tokenField_ != nullptr) {
        // The menus are filled when opened, for the token captured here. Both handlers are
        // therefore replaced at every call; an old one would still build the menu for the previous
        // token.
        tokenField_->SetOpenHandler([this, token](UIPopUp* menu) { BuildTokenMenu(menu, token); });
        transformField_->SetOpenHandler(
            [this, token](UIPopUp* menu) { BuildTransformMenu(menu, token); });

        // The token's own name, and the name of the token it follows.
        const uint32_t link = manager_ != nullptr ? manager_->GetTokenLink(token) : 0;
        const int count = manager_ != nullptr ? manager_->CountTokens() : 0;
        bool ownFound = false, targetFound = false;
        char name[64] = {};
        // One pass looks for both names and stops once they are found; without a link the token's
        // own name is enough. The two tests in the body are independent, so one entry can satisfy
        // both.
        for (int i = 0; i < count && !(ownFound && (targetFound || link == 0)); ++i) {
            uint32_t code = 0;
            manager_->GetTokenAt(i, name, &code);
            const char* shown = name[0] != 0 ? name : "(Unnamed)";
            if (!ownFound && code == token) {
                tokenField_->SetSecondText(shown);
                ownFound = true;
            }
            // Token codes are compared in their shifted form. A link of 0x00050134 follows token
            // 0x00050000 with kind 1 and amount 0x34, which is 52, and so reads "Lighten By 20%".
            if (link != 0 && !targetFound && code == LinkTarget(link)) {
                tokenField_->SetCaption(PString::Format("Same As '%s'", shown).String());
                targetFound = true;
            }
        }
        if (link != 0) {
            // Starts from the caption now shown, because LinkCaption leaves it alone for a kind it
            // does not offer.
            PString caption(transformField_->GetCaption());
            LinkCaption(link, caption);
            ShowTransformation(true, caption.String());
        } else {
            tokenField_->SetCaption("Custom");
            ShowTransformation(false, "+");
        }
    }
    Invalidate(false);
}

// Uses transformField_ unchecked, so it may be called only on a control built with menus; both
// callers here test tokenField_ first.
void UIColorControl::ShowTransformation(bool enabled, const char* caption) {
    transformField_->SetCaption(caption);
    transformField_->SetEnabled(enabled);
}

// Puts the fields in the state of a token that follows no other, after a colour was picked for it.
// Only the display changes here; the colour itself has already gone to the manager.
void UIColorControl::ShowOwnColour() {
    if (tokenField_ == nullptr) return;
    UIPopUp* menu = tokenField_->GetMenu();
    menu->ClearMarks();
    if (UIMenuItem* first = menu->ItemAt(0)) first->SetMarked(true);
    tokenField_->UpdateCaption();
    ShowTransformation(false, "+");
}

// Derived from the current frames, so it is right only after layout. In a row with fields 100 and
// 60 wide and a spacing of 4, the swatch starts 168 from the left edge. A row's swatch takes the
// frame's full height, a column's takes swatchHeight_.
PRect UIColorControl::SwatchRect() const {
    const PRect f = Frame();
    const float s = Spacing();
    PRect swatch;
    if (horizontal_) {
        swatch.left = f.left;
        if (withMenus_)
            swatch.left += tokenField_->Frame().Width() + transformField_->Frame().Width() + 2 * s;
        swatch.top = f.top;
        swatch.bottom = f.top + f.Height();
    } else {
        swatch.left = f.left;
        swatch.top = f.top;
        if (withMenus_)
            swatch.top += tokenField_->Frame().Height() + transformField_->Frame().Height() + 2 * s;
        swatch.bottom = swatch.top + swatchHeight_;
    }
    swatch.right = swatch.left + (swatchWidth_ != 0 ? swatchWidth_ : swatchHeight_);
    return swatch;
}

void UIColorControl::Render(PBufferWindow* buffer) {
    // The alpha bits are forced on for drawing only, so a translucent colour shows as solid while
    // the stored value keeps its alpha.
    const uint32_t c = (tokenMode_ ? Resolve(value_) : GetValue()) | kOpaque;
    const PRect s = SwatchRect();
    if (swatchWidth_ != 0) {
        buffer->FillRect(s, 0, c);
        const uint32_t e = BlendColor(c, ColorLuminance(c) <= 140 ? kLightRim : kDarkRim);
        buffer->FillRect(PRect(s.left, s.top, s.right, s.top + 1), 0, e);
        buffer->FillRect(PRect(s.left, s.bottom - 1, s.right, s.bottom), 0, e);
        buffer->FillRect(PRect(s.left, s.top, s.left + 1, s.bottom), 0, e);
        buffer->FillRect(PRect(s.right - 1, s.top, s.right, s.bottom), 0, e);
        return;
    }
    // The radius is rounded down to whole pixels: a height of 20 gives 9.5, then 9.
    const auto radius = static_cast<int32_t>(std::floor((swatchHeight_ - 1) * 0.5f));
    DrawShadedBox(buffer, s, 1, kRoundRim, radius, c, 1, false, false, 3);
}

void UIColorControl::MouseDown(PPoint point, int, int, int) {
    const PRect s = SwatchRect();
    // The right and bottom edges are excluded, and presses elsewhere in the frame, such as on the
    // gaps beside the fields, do nothing.
    if (!(point.x >= s.left && point.x < s.right && point.y >= s.top && point.y < s.bottom)) return;
    UIWindowBase* window = Window();
    if (window == nullptr) return;
    const PPoint tip(s.right, s.top + std::floor(s.Height() * 0.5f));
    if (hclMode) {
        // A token's selector starts from the token's colour, a free colour's from its own.
        ui_hcl_color colour = customHCL_;
        if (tokenMode_) {
            const uint32_t c = Resolve(value_);
            ARGBToHCL(&colour, &c);
        }
        // Only the hue and alpha of the current colour survive here; chroma and lightness are
        // replaced before the selector opens.
        if (hueOnly) {
            colour.chroma = fixedChroma;
            colour.lightness = fixedLightness;
        }
        OpenHCLColorSelectorLayer(
            colour, window, tip, !hueOnly, allowAlpha_,
            [](UIColorControl* control, ui_hcl_color picked) { control->PickedHCL(picked); });
        return;
    }
    const uint32_t c = tokenMode_ ? Resolve(value_) : value_;
    uint32_t hsv = ARGBToPackedHSV(c);
    if (hueOnly) {
        // Keeps the upper two bytes, alpha and hue, and replaces the lower two: 0xFF55C0A0 with a
        // fixed saturation of 0x80 and value of 0xFF becomes 0xFF5580FF.
        hsv = (hsv & 0xffff0000u) | (static_cast<uint32_t>(fixedSaturation & 0xff) << 8) |
              static_cast<uint32_t>(fixedValue & 0xff);
    }
    OpenHSVColorSelectorLayer(
        hsv, window, tip, !hueOnly, allowAlpha_,
        [](UIColorControl* control, unsigned picked) { control->PickedHSV(picked); });
}

void UIColorControl::PickedHSV(uint32_t packedHSV) {
    if (tokenMode_) {
        if (!allowAlpha_) packedHSV |= kOpaque;
        // value_ stays the token's code; the new colour is stored in the manager under it. Without
        // a manager the pick changes no colour, yet Picked still runs.
        if (manager_ != nullptr) manager_->SetColorHSV(value_, packedHSV);
    } else {
        value_ = PackedHSVToARGB(packedHSV) | (allowAlpha_ ? 0 : kOpaque);
    }
    Picked();
}

void UIColorControl::PickedHCL(ui_hcl_color colour) {
    if (!allowAlpha_) colour.alpha = 1;
    if (tokenMode_) {
        if (manager_ != nullptr) manager_->SetColorHCL(value_, &colour);
    } else {
        customHCL_ = colour;
        // value_ is kept in step with customHCL_, so the ARGB form is current as well.
        HCLToARGB(&value_, &colour);
    }
    Picked();
}

void UIColorControl::Picked() {
    UIWindowBase* window = Window();
    if (tokenMode_) {
        // Remembers whether the lock was obtained so that only a successful LockWindow is matched
        // by an unlock. It is released before changeHandler runs.
        const bool locked = window != nullptr && window->LockWindow();
        ShowOwnColour();
        if (locked) window->UnlockWindow();
    }
    const UIElementWatcher self(this);
    if (changeHandler) {
        // Calls a copy, since the handler may replace changeHandler or delete the control, which
        // would destroy the callable while it runs. After a deletion no member may be touched,
        // hence the watcher's test.
        const auto handler = changeHandler;
        handler(this);
        if (!self.Alive()) return;
    }
    // Asked for again because the handler may have taken the control out of its window.
    window = Window();
    if (window == nullptr) return;
    Invalidate(false);
    window->RedrawAll();
}
