#pragma once
// UIValueSelectorBase: what the numeric value selectors of every value type share. A
// selector is a button face that shows a number with an optional unit; this part holds its
// look (the button face with spin arrows, or the plain text that lights up under the
// pointer), the format and unit, the hover state, and the pieces of input handling that do
// not touch the value: where the arrows lie, the text field opened for typing, the pause
// after a wheel notch and the shared time gate of precise scrolling. The typed part is
// UIValueSelector<T> (UIValueSelector.h).

#include <cstdint>
#include <functional>
#include <memory>

#include "base/strings/PString.h"
#include "ui/widgets/UIButton.h"

class PFont;
class PTextLayout;
class UIPopUp;

// Selector flags, fixed at construction.
enum UIValueSelectorFlags : int32_t {
    // The change handler runs at every auto-repeat tick and drag movement, not only at the end.
    kSelectorReportEveryStep = 0x1,
    // Button look: a single click beside the arrows does nothing; typing needs a double click.
    kSelectorDoubleClickTypes = 0x4,
    // Button look: no drag with the right or middle button.
    kSelectorNoSideDrag = 0x10,
    // The owner's format and parse callbacks make and read the value text.
    kSelectorCustomText = 0x20,
    kSelectorPlainText = 0x40,
    // Plain text in the system font instead of the small one.
    kSelectorSystemFont = 0x80,
    // "s" follows the unit unless the value is 1 or -1.
    kSelectorPluralUnit = 0x100,
    // With kSelectorSystemFont: the text sits on the label font's line offset.
    kSelectorLineOffset = 0x200,
};

class UIValueSelectorBase : public UIButton {
public:
    ~UIValueSelectorBase() override;

    int32_t SelectorFlags() const { return selectorFlags_; }
    bool IsPlainText() const { return (selectorFlags_ & kSelectorPlainText) != 0; }
    const PString& Format() const { return format_; }
    const PString& Unit() const { return unit_; }
    // Plain look: the pointer is over the text.
    bool IsTextHovered() const { return hover_; }
    // The value text sized for: the longest the range can show (the label until a value
    // type answers).
    virtual PString GetWidestValueText() { return PString(GetLabel()); }

    // Plain look: the text colours (tokens or ARGB).
    uint32_t normalColour = 0xb20000;
    uint32_t hoverColour = 0xf10000;

    void Render(PBufferWindow* buffer) override;
    void MouseUp(PPoint point) override;
    void MouseMoved(PPoint point, UITransitMode transit, PMessage* dragMessage) override;
    void ComputeOwnSize() override;

protected:
    explicit UIValueSelectorBase(int32_t flags);

    // The font of the plain look and of the button label; each returned retained.
    PFont* PlainFont() const;
    static PFont* LabelFont();
    // The button face's label area in window coordinates.
    PRect LabelArea() const;
    // Button look: the point is over the spin arrows at the label area's right end; lower
    // is set when it is over the lower arrow.
    bool InArrowZone(PPoint point, bool* lower) const;
    // The field typing opens over the selector.
    PRect EditRect() const;
    // Opens the window's text field on the text; done runs on acceptance of a non-empty
    // text with the window locked (or without the lock when it is refused), then report
    // runs unless the selector left its window meanwhile.
    void BeginTyping(const PString& text, std::function<void(const PString&)> take,
                     std::function<void()> report);
    // Runs the menu the builder fills at the frame's left-bottom corner; the chosen item's
    // attached number, or false when nothing without a handler of its own was chosen.
    bool RunMenu(const std::function<void(UIPopUp*)>& builder, int32_t* chosen);
    // Waits without holding the window (the fake clock's pause in tests).
    void Pause(int64_t microseconds);
    // True when the window still holds the selector.
    bool StillShown();
    // The time of the window's clock (the system's without a window), microseconds.
    int64_t ClockNow() const;
    // Precise scrolling is taken when more than 29 ms (whole milliseconds) have passed since
    // it was last taken by a selector of the value type; stamp is that type's.
    bool PassPreciseScrollGate(int64_t* stamp);
    // The highlighted spin arrow: 0 none, 1 upper, 2 lower.
    void SetSpin(int32_t half);
    int32_t Spin() const { return spin_; }
    // Sets the value text shown and redraws.
    void ShowText(const PString& text);

    void SetFormatAndUnit(const char* format, const char* unit);

    const int32_t selectorFlags_;
    PString format_ = "%d";
    PString unit_;
    std::unique_ptr<PTextLayout> textLayout_;
    bool hover_ = false;
    int32_t spin_ = 0;
};
