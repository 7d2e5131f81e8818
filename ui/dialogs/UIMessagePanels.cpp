// Centred message panels for errors and information: they fade in, let presses through to
// what lies below, and fade out by themselves after a time that grows with their text.
#include <cmath>
#include <cstring>

#include "base/pixels/ColorBlend.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/text/PFont.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/dialogs/ModalPanelParts.h"
#include "ui/widgets/UIRoundedBackground.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/WidgetColors.h"

namespace {
constexpr uint32_t kErrorToken = 0xae0000, kInfoToken = 0xaf0000;
constexpr uint32_t kErrorDefault = 0xffed4b4b, kInfoDefault = 0xff0070d3;
constexpr uint32_t kWhite = 0xffffffff;
constexpr uint32_t kPanelFlags = 0x818;
// These spans are added to the window's Now(), so they share its unit.
constexpr int64_t kShortDisplay = 3000000, kLongDisplay = 6000000;
constexpr size_t kShortTextBytes = 100;
constexpr int64_t kFadeIn = 300000, kFadeOut = 500000;
constexpr float kShownOpacity = 0.8f;
// The name by which the window finds its message panels among its layers.
constexpr const char* kMessagePanelName = "messagepanel";

// Counts bytes, not characters, and takes null as empty, which lets the detail text be left out.
size_t Length(const char* text) {
    return text != nullptr ? std::strlen(text) : 0;
}

UIString* LabelInFont(const char* text, const char* fontName, int32_t style, float size,
                      uint32_t colour) {
    PFontEngine* engine = PFontEngine::Instance();
    PFont* font = engine != nullptr ? engine->GetFont(fontName, style, size) : nullptr;
    // Colour 0 stands for white, so a caller who wants black has to pass it with its alpha bits,
    // as ShowErrorMessage does.
    UIString* label = MakeLabel(text, font, colour != 0 ? colour : kWhite);
    if (font != nullptr) font->Release();
    return label;
}

float BaseFontSize() {
    PFontEngine* engine = PFontEngine::Instance();
    return static_cast<float>(engine != nullptr ? engine->BaseFontSize() : 12);
}

// The panel's label named by its user value (main text) or user element (detail). Layers
// of other kinds keep other things there, so the label must be one of the panel's own.
UIString* LabelOf(UIWindowBase* window, layer_id id, bool detail) {
    // The id may belong to a layer that has closed meanwhile; the setters then change nothing.
    UIElement* panel = window->GetLayer(id, nullptr, nullptr, nullptr);
    if (panel == nullptr) return nullptr;
    // The detail label sits inside a row, not directly in the panel, so the whole subtree is
    // searched. The stored pointer is cast only after it was found there.
    if (detail)
        return panel->UserElement() != nullptr && panel->HasDescendant(panel->UserElement())
                   ? dynamic_cast<UIString*>(panel->UserElement())
                   : nullptr;
    UIElement* first = panel->ChildAt(0);
    // The user value is only compared as a number and never followed. It matches just when it
    // holds the address of the first child, which is what BuildMessagePanel stores.
    if (first == nullptr || panel->UserData() != reinterpret_cast<uintptr_t>(first)) return nullptr;
    return dynamic_cast<UIString*>(first);
}
}  // namespace

// Builds, measures and lays out a panel that belongs to no window yet; the caller owns it until a
// layer takes it. Zero sizes and colours pick defaults: a radius of 0.66 em, a margin of 1.3 em,
// main text 4 above the base font size, bold detail text at the base size, white text. Without a
// font engine the base size counts as 12, so the main text would ask for 16.
UIRoundedBackground* UIWindowBase::BuildMessagePanel(uint32_t colour, int32_t cornerRadius,
                                                     int32_t margin, const char* text,
                                                     float textSize, uint32_t textColour,
                                                     const char* detail, float detailSize,
                                                     uint32_t detailColour, int64_t* displayTime) {
    const uint32_t fill = ResolveWidgetColor(colour, colour);
    auto* panel = UIRoundedBackground::UIRoundedBackgroundWithGradient(BlendColor(fill, 0x40ffffff),
                                                                       fill, true);
    panel->cornerRadius = cornerRadius != 0 ? cornerRadius : static_cast<int32_t>(EmSize(0.66f));
    panel->edgeColour = 0x80ffffff;
    panel->edgeStyle = 2;
    panel->SetGroupType(UI_VERTICAL);
    panel->SetName(kMessagePanelName);
    const float m = margin != 0 ? static_cast<float>(margin) : EmSize(1.3f);
    panel->SetMargins(m, m, m, m);

    UIString* main = LabelInFont(text, "systemmedium", 0x100,
                                 textSize > 0 ? textSize : BaseFontSize() + 4, textColour);
    // The main label has to be the first child, because LabelOf compares the user value with child
    // 0.
    panel->AddChild(main);
    panel->SetUserData(reinterpret_cast<uintptr_t>(main));
    // Only null leaves the detail row out; an empty string still makes one, which SetMessageDetail
    // can fill later.
    if (detail != nullptr) {
        UIElement* row = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
        panel->AddChild(row);
        row->SetLimits(1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 1, 0.5f);
        UIString* label = detailSize > 0
                              ? LabelInFont(detail, "system", 1, detailSize, detailColour)
                              : LabelInFont(detail, "systembold", 1, BaseFontSize(), detailColour);
        row->AddChild(label);
        // Kept as the user element since the label is a grandchild of the panel and LabelOf could
        // not reach it by child index.
        panel->SetUserElement(label);
    }
    // Both texts count together and the limit is included: 60 + 40 bytes give the short time, 60 +
    // 41 the long one.
    if (displayTime != nullptr)
        *displayTime =
            Length(text) + Length(detail) <= kShortTextBytes ? kShortDisplay : kLongDisplay;
    // The preferred size exists only after the limits are computed, and the children are laid out
    // in the size just set. Callers rely on PrefW and PrefH being current to centre the panel.
    panel->ComputeLimits();
    panel->ResizeTo(panel->PrefW(), panel->PrefH(), false);
    panel->LayoutChildren(panel->PrefW(), panel->PrefH());
    return panel;
}

namespace {
// A group takes its labels' sizes as they were measured: each is measured again first.
void MeasureLabelsAgain(UIElement* element) {
    for (int32_t i = 0; i < element->CountChildren(); ++i) {
        UIElement* child = element->ChildAt(i);
        MeasureLabelsAgain(child);
        // Only leaves are measured here. The groups between them are left to the ComputeLimits
        // call that the caller makes on the whole panel afterwards.
        if (child->GroupType() == UI_NOT_GROUP) child->ComputeLimits();
    }
}

// Where a panel of that size stands: in the middle of the window.
PPoint CentreIn(UIWindowBase& window, UIElement* panel) {
    // Rounded down to whole coordinates: a 300 wide panel in an 801 wide window starts at 250, not
    // 250.5. A panel larger than the window gets a negative start and sticks out on both sides.
    const PRect bounds = window.Bounds();
    return PPoint(std::floor((bounds.Width() - panel->PrefW()) * 0.5f),
                  std::floor((bounds.Height() - panel->PrefH()) * 0.5f));
}

layer_id ShowMessagePanelIn(UIWindowBase& window, uint32_t colour, int32_t cornerRadius,
                            int32_t margin, const char* text, float textSize, uint32_t textColour,
                            const char* detail, float detailSize, uint32_t detailColour,
                            bool autoClose) {
    int64_t displayTime = 0;
    UIRoundedBackground* panel =
        UIWindowBase::BuildMessagePanel(colour, cornerRadius, margin, text, textSize, textColour,
                                        detail, detailSize, detailColour, &displayTime);
    // The panel comes in with opacity 0 and becomes visible through the first animation below.
    const layer_id id = window.AddLayer(panel, CentreIn(window, panel), 0.0f, kPanelFlags, 0, false,
                                        window.LayerGroups(), 0);
    // A refused panel was not taken over by the window, so it is freed here and 0 tells the caller
    // that there is no message.
    if (id == 0) {
        delete panel;
        return 0;
    }
    const bigtime_t now = window.Now();
    const PRect frame = panel->Frame();
    window.AnimateLayerAt(id, now, kFadeIn, true, 0.0f, kShownOpacity, false, false, frame, frame,
                          false, false, false);
    // Both animations are set up now, the second with a later start. For a short text the fade out
    // begins 3000000 + 300000 after now and ends 500000 later. Without autoClose the panel stays
    // until something else closes it, such as FadeOutMessage.
    if (autoClose)
        window.AnimateLayerAt(id, now + displayTime + kFadeIn, kFadeOut, true, kShownOpacity, 0.0f,
                              false, false, frame, frame, true, true, false);
    return id;
}
}  // namespace

layer_id UIWindowBase::ShowMessagePanel(uint32_t colour, int32_t cornerRadius, int32_t margin,
                                        const char* text, float textSize, uint32_t textColour,
                                        const char* detail, float detailSize, uint32_t detailColour,
                                        bool autoClose) {
    return ShowMessagePanelIn(*this, colour, cornerRadius, margin, text, textSize, textColour,
                              detail, detailSize, detailColour, autoClose);
}

void UIWindowBase::FitMessagePanels() {
    // The window lock is held over the whole walk, so each way out after this point must pass
    // UnlockWindow.
    if (!LockWindow()) return;
    for (int i = 0; i < CountLayers(); ++i) {
        layer_info* layer = LayerAt(i);
        UIElement* panel = layer != nullptr ? layer->element : nullptr;
        // Layers without an element or a name are passed over; the name given in BuildMessagePanel
        // is the only mark of a message panel.
        if (panel == nullptr || panel->Name() == nullptr ||
            std::strcmp(panel->Name(), kMessagePanelName) != 0)
            continue;
        // Taken before the resize and move, because the area the panel used to cover must be
        // redrawn as well as the new one.
        const PRect old = panel->Frame();
        // Works from the inside out: labels, then the group's limits, then its size and the
        // children's places. An earlier ComputeLimits would add up outdated label sizes.
        MeasureLabelsAgain(panel);
        panel->ComputeLimits();
        panel->ResizeTo(panel->PrefW(), panel->PrefH(), false);
        panel->LayoutChildren(panel->PrefW(), panel->PrefH());
        panel->MoveTo(CentreIn(*this, panel), false);
        InvalidateLayerChange(layer, old);
    }
    UnlockWindow();
}

void UIWindowBase::ShowErrorMessage(UIWindowBase* window, const char* text) {
    if (window == nullptr) return;
    // Radius 8, margin 10 and opaque black text replace the defaults; text size 0 keeps the
    // default size. The layer id is dropped, so the panel has to close by itself.
    window->ShowMessagePanel(ResolveWidgetColor(kErrorToken, kErrorDefault), 8, 10, text, 0,
                             0xff000000, nullptr, 0, 0, true);
}

void UIWindowBase::ShowErrorMessageString(UIWindowBase* window, const PString& text) {
    ShowErrorMessage(window, text.String());
}

layer_id UIWindowBase::ShowInfoMessage(UIWindowBase* window, const char* title, const char* detail,
                                       bool autoClose) {
    if (window == nullptr) return 0;
    // The zeros select the defaults of BuildMessagePanel, so both texts are white. The returned id
    // is what SetMessageText, SetMessageDetail and FadeOutMessage take.
    return window->ShowMessagePanel(ResolveWidgetColor(kInfoToken, kInfoDefault), 0, 0, title, 0, 0,
                                    detail, 0, 0, autoClose);
}

layer_id UIWindowBase::ShowInfoMessageString(UIWindowBase* window, const PString& text,
                                             bool autoClose) {
    // The null detail leaves out the second row, so SetMessageDetail has no label to change in
    // such a panel.
    return ShowInfoMessage(window, text.String(), nullptr, autoClose);
}

void UIWindowBase::SetMessageText(layer_id id, const char* text) {
    if (UIString* label = LabelOf(this, id, false)) label->SetText(text, true);
}

void UIWindowBase::SetMessageDetail(layer_id id, const char* text) {
    if (UIString* label = LabelOf(this, id, true)) label->SetText(text, true);
}

namespace {
void FadeOutMessageIn(UIWindowBase& window, layer_id id) {
    UIElement* panel = window.GetLayer(id, nullptr, nullptr, nullptr);
    // A message that has already closed is no error, so a caller may keep an id longer than its
    // panel lives.
    if (panel == nullptr) return;
    const PRect frame = panel->Frame();
    // The same fade as the automatic one, but starting now; the frame is given as both start and
    // end, so the panel does not move.
    window.AnimateLayerAt(id, window.Now(), kFadeOut, true, kShownOpacity, 0.0f, false, false,
                          frame, frame, true, true, false);
}
}  // namespace

void UIWindowBase::FadeOutMessage(layer_id id) {
    FadeOutMessageIn(*this, id);
}
