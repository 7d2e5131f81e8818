#pragma once
// UIButton: the clickable element and the base of the button family. One class covers
// push, toggle, three-state, radio, joined-row, icon, flat, check-box and radio-check
// buttons and the faces of menu fields and value selectors; which one an instance is
// follows from its behaviour flags and style code (UIButtonFlags.h) and its colours.
// A click is reported to the first that is set of: the click handler, the plain callback
// (which may decline), the posted message. Sizing and drawing are in UIButtonDraw.cpp.

#include <cstdint>
#include <functional>
#include <memory>

#include "base/strings/PString.h"
#include "ui/core/element/UIElement.h"
#include "ui/widgets/UIButtonFlags.h"

class PBufferWindow;
class PFont;
class PMessage;
class PTextLayout;
class UIButton;
struct UIAnimation;

// (button, press point, buttons, clicks, modifiers) -> handled.
using UIButtonCallback = bool (*)(UIButton* button, PPoint* point, int32_t buttons, int32_t clicks,
                                  int32_t modifiers);

class UIButton : public UIElement {
public:
    UIButton(const char* label, const PMessage* message, UIButtonCallback callback);
    static UIButton* UIButtonWithWhat(const char* label, uint32_t what, UIButtonCallback callback);
    static UIButton* UIButtonWithHandler(const char* label, std::function<void(UIButton*)> handler);
    static UIButton* UIButtonIcon(uint32_t icon, bool push, const char* helpText, int32_t size,
                                  float scale, uint32_t offColour, uint32_t onColour);
    ~UIButton() override;

    UIButton* SetClickHandler(std::function<void(UIButton*)> handler);
    UIButton* SetMessage(const PMessage* message);
    const PMessage* Message() const { return message_.get(); }
    UIButton* SetCallback(UIButtonCallback callback);

    UIButton* SetState(int32_t state);
    UIButton* SetStateQuiet(int32_t state);
    int32_t GetState() const { return state_; }
    // The mouse buttons of the press being reported (1 left, 2 right); a handler that
    // answers a right-click differently reads it.
    int32_t LastButtons() const { return lastButtons_; }
    bool IsPressed() const { return pressed_; }
    bool IsHovered() const { return hovered_; }
    UIButton* BindStateByte(int8_t* variable);
    UIButton* BindStateInt(int32_t* variable);

    UIButton* SetButtonFlags(uint64_t flags);
    uint64_t GetButtonFlags() const { return buttonFlags_; }
    UIButton* SetStyle(int32_t style);
    int32_t Style() const { return style_; }

    // Under the window lock; false (nothing changed) when it is refused.
    bool SetLabel(const char* label, bool redraw);
    bool SetLabelString(const PString& label, bool redraw);
    const char* GetLabel() const { return label_.String(); }
    // The text the label layout currently holds (shortened with "..." when it did not fit).
    const char* ShownLabel() const;
    bool IsTruncated() const { return truncated_; }

    UIButton* SetSecondText(const char* text);
    const char* GetSecondText() const { return secondString_.String(); }
    UIButton* SetValueText(const PString& text);
    UIButton* SetSecondTextBelow(bool below);
    UIButton* SetSideTexts(const char* left, uint32_t leftColour, const char* right,
                           uint32_t rightColour);
    UIButton* SetFont(PFont* labelFont, PFont* secondFont);
    UIButton* SetPadding(float extraHeight, float extraWidth);
    UIButton* SetTextX(float x);
    UIButton* SetTextRightMargin(float margin);
    UIButton* SetTextYOffset(float offset);
    UIButton* SetMinCaptionWidth(float width);
    UIButton* SetTruncationMode(int32_t mode);
    int32_t GetTruncationMode() const { return truncationMode_; }
    void GetTextArea(float* x, float* y, float* width, float* height) const;
    PPoint TextPosition() const { return PPoint(textX_, textY_); }

    UIButton* SetImages(PBufferWindow* off, PBufferWindow* on, PBufferWindow* disabled);
    UIButton* SetImagesOwned(PBufferWindow* off, bool ownsOff, PBufferWindow* on, bool ownsOn,
                             PBufferWindow* disabled, bool ownsDisabled);
    UIButton* SetOnImage(PBufferWindow* on);
    UIButton* SetDisabledImage(PBufferWindow* disabled);
    const PBufferWindow* OffImage() const { return offImage_; }
    // The image to draw into, for a button whose picture its owner repaints.
    PBufferWindow* OffImage() { return offImage_; }
    const PBufferWindow* OnImage() const { return onImage_; }
    const PBufferWindow* DisabledImage() const { return disabledImage_; }

    UIButton* SetBackgroundColor(uint32_t colour);
    UIButton* SetOnBackgroundColor(uint32_t colour);
    UIButton* SetDisabledBackgroundColor(uint32_t colour);
    UIButton* SetTextColors(uint32_t off, uint32_t on);
    UIButton* SetActiveColors(uint32_t fill, uint32_t text);
    UIButton* SetOffStateLook(uint32_t edgeColour, int32_t edgeWidth, int32_t radius);
    UIButton* SetOnStateLook(uint32_t edgeColour, int32_t edgeWidth, int32_t radius);
    UIButton* SetBottomLineColor(uint32_t colour);
    uint32_t OffText() const { return offText_; }

    UIButton* MakeFlat(uint32_t activeFill, int32_t radius, bool keepOnFill);
    UIButton* MakeIconButton(uint32_t offIcon, uint32_t onIcon, bool push, const char* helpText,
                             int32_t size, float scale, uint32_t offColour, uint32_t onColour);
    UIButton* MakeIconToggle(uint32_t icon, int32_t size, float scale, uint32_t colour);
    UIButton* MakeRadioCheck();
    UIButton* MakeSegment(int32_t state, const char* helpText, bool neighbourRight,
                          bool neighbourLeft);
    UIButton* MakeFlatRow(const char* helpText);

    // Reports a click as if the button had been pressed.
    void Click(int32_t buttons);
    void ClearRadioSiblings();
    // Highlighted spin arrow of a value-selector face: 0 none, 1 upper, 2 lower.
    void SetSpinHalf(int32_t half) { spinHalf_ = half; }

    // While something is dragged onto the button, the handler runs delay microseconds after
    // the entry and then every interval (once with interval 0) until the drag leaves.
    UIButton* SetHoverHandler(std::function<void(UIButton*)> handler, int64_t delay,
                              int64_t interval);
    bool HoverTimerRunning() const { return hoverTimer_ != nullptr; }

    void ComputeOwnSize() override;
    void Render(PBufferWindow* buffer) override;
    void WindowDetached() override;
    void MouseDown(PPoint point, int buttons, int clicks, int modifiers) override;
    void MouseUp(PPoint point) override;
    void MouseMoved(PPoint point, UITransitMode transit, PMessage* dragMessage) override;
    virtual void Hide();
    virtual void SetEnabled(bool enabled);

private:
    friend void ClearRadioGroup(UIElement* container, int32_t depth, UIElement* except);

    void MirrorState();
    void StartHoverTimer();
    void StopHoverTimer();
    void FlatLook(int32_t radius);
    void ChangeState(int32_t state);
    // Handler, else callback, else the posted message, unless the button left its window.
    void Report(PPoint point, int32_t buttons, int32_t clicks, int32_t modifiers,
                bool keepOwnTarget, bool mouseDown, bool release);
    void PostReport(UIWindowBase* window, bool mouseDown, bool release, bool keepOwnTarget);
    void TargetMessage(bool keepOwnTarget);
    void ClearRadioGroupOnPress(int32_t modifiers);
    void Redraw();
    bool ChangeLabel(const PString& label, bool redraw);
    void EnsureSecondLayout();
    struct Look;
    Look StateLook(bool on, bool enabled, int32_t kind) const;
    void LabelPositions(PRect box, int32_t kind, float& x, float& y, float& v, float& f);
    void TruncateLabel(PRect box, int32_t kind, float x);
    void DrawFace(PBufferWindow* buffer, PRect box, const Look& look, bool on, int32_t kind,
                  float x, float y, float v, float f);
    void DrawDecorations(PBufferWindow* buffer, PRect box, const Look& look, int32_t kind);

    std::unique_ptr<PMessage> message_;
    uint64_t buttonFlags_ = kButtonPush;
    int32_t style_ = kStyleText;
    std::unique_ptr<PTextLayout> labelLayout_;
    std::unique_ptr<PTextLayout> secondLayout_;
    float textAreaX_ = 0, textAreaY_ = 0, textAreaWidth_ = 0, textAreaHeight_ = 0;
    float textX_ = 0, textY_ = 0, textWidth_ = 0, textHeight_ = 0;
    float minCaptionWidth_ = -1;
    PString label_, secondString_, sideLeft_, sideRight_;
    uint32_t sideLeftColour_ = 0, sideRightColour_ = 0;
    int32_t state_ = 0;
    void* stateVariable_ = nullptr;
    uint8_t stateVariableWidth_ = 1;
    bool pressed_ = false;
    int32_t lastButtons_ = 0, lastModifiers_ = 0, lastClicks_ = 0;
    PPoint pressPoint_;
    int32_t spinHalf_ = 0;
    float extraWidth_ = 30, extraHeight_ = 8;
    float extraHeightOverride_ = -1, extraWidthOverride_ = -1;
    float textXOverride_ = -1;
    float textRightMargin_ = 0, textYOffset_ = 0;
    uint32_t offFill_ = 1, onFill_ = 1, disabledFill_ = 1;
    uint32_t offText_ = 1, onText_ = 1;
    uint32_t offEdgeColour_ = 0;
    int32_t offEdgeWidth_ = -1, offRadius_ = -1;
    uint32_t onEdgeColour_ = 0;
    int32_t onEdgeWidth_ = -1, onRadius_ = -1;
    uint32_t bottomLineColour_ = 0;
    uint32_t activeFill_ = 0xa30000, activeText_ = 1;
    uint32_t offShading_ = 0xb60000, onShading_ = 0xc60000;
    PBufferWindow* offImage_ = nullptr;
    PBufferWindow* onImage_ = nullptr;
    PBufferWindow* disabledImage_ = nullptr;
    bool ownsOffImage_ = false, ownsOnImage_ = false, ownsDisabledImage_ = false;
    UIButtonCallback callback_ = nullptr;
    bool hovered_ = false;
    bool truncated_ = false;
    int32_t truncationMode_ = 0;
    std::function<void(UIButton*)> clickHandler_;
    std::function<void(UIButton*)> hoverHandler_;
    int64_t hoverDelay_ = 0, hoverInterval_ = 0;
    UIAnimation* hoverTimer_ = nullptr;
    UIWindowBase* hoverWindow_ = nullptr;
};

// Switches off the radio buttons among the container's children except one, searching
// child groups depth levels down. A null container does nothing.
void ClearRadioGroup(UIElement* container, int32_t depth, UIElement* except);
