/*
 * Lays out a text label with at most one control, child 0, and decides what happens to the label
 * when room is short. ComputeLimits turns the sizes of both into limits, and LayoutChildren then
 * picks a form for the real width: label beside, above, shortened or hidden. That choice is kept
 * in labelVisible_, labelAbove_ and column_, which the next ComputeLimits and Render read. The
 * full text stays in whole_, while label_ may hold a shortened copy, so the whole label is put
 * back before it is measured for limits.
 */
#include "ui/widgets/UILabelGroup.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/strings/PString.h"
#include "ui/core/draw/ColorFunctions.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/WidgetColors.h"

namespace {
constexpr uint32_t kGroupFlags = UI_WILL_DRAW | UI_ALLOW_H_RESIZE | UI_ALLOW_V_RESIZE |
                                 UI_ADJUST_MINIMUM_WIDTH | UI_ADJUST_MINIMUM_HEIGHT;
constexpr float kLabelGap = 8;

// Without a font engine both the height and the offset are 0, so a group can still be measured
// before one exists.
float SystemLineHeight(float* offset) {
    float ignored = 0;
    if (!PFontEngine::HasInstance()) {
        if (offset) *offset = 0;
        return 0;
    }
    return PFontEngine::Instance()->LineHeight(offset ? offset : &ignored, nullptr);
}
}  // namespace

UILabelGroup::UILabelGroup(const char* text, float labelWidth, UIElement* control, int32_t options,
                           PFont* font, uint32_t colour)
    : UIElement(PRect(0, 0, 1, 1), nullptr, kGroupFlags, 1, UI_UNBOUNDED, 1, 1024, 0, 0),
      colour_(colour),
      label_(std::make_unique<PTextLayout>(text ? text : "", font, colour)),
      whole_(text ? text : ""),
      requested_(labelWidth),
      effective_(labelWidth),
      options_(options) {
    SetGroupType(UI_LABEL_GROUP);
    if (control) AddChild(control);
}

UILabelGroup* UILabelGroup::UILabelGroupControlFirst(const char* text, UIElement* control,
                                                     float labelWidth, int32_t options, PFont* font,
                                                     uint32_t colour) {
    return new UILabelGroup(text, labelWidth, control, options, font, colour);
}

// A requested width of -1 is below any measured label, so the column is simply the text plus the
// gap.
UILabelGroup* UILabelGroup::UILabelGroupFromString(const PString& text, uint32_t colour) {
    return new UILabelGroup(text.String(), -1, nullptr, 0, nullptr, colour);
}

UILabelGroup::~UILabelGroup() = default;

void UILabelGroup::SetLabel(const char* text, bool redraw) {
    const char* next = text ? text : "";
    // Compared with whole_ and not with label_, whose text may be a shortened form of the same
    // label.
    if (whole_ == next) return;
    UIWindowBase* window = Window();
    // If the window can't be locked, the old label stays and the caller isn't told.
    if (window && !window->LockWindow()) return;
    whole_ = next;
    label_->SetText(next);
    if (redraw) Invalidate(false);
    if (window) window->UnlockWindow();
}

void UILabelGroup::ShowWholeLabel() {
    if (whole_ != label_->Text()) label_->SetText(whole_.c_str());
    MeasureLabel();
}

// Starts from the whole label each time, so a width larger than the last one brings text back. The
// result is the measured width after shortening, which can still exceed the width asked for.
float UILabelGroup::FitLabelTo(float width) {
    ShowWholeLabel();
    if (textW_ > width) {
        label_->Ellipsize(std::max(static_cast<int32_t>(width), 1), false);
        MeasureLabel();
    }
    return textW_;
}

float UILabelGroup::LeastLabelWidth() {
    ShowWholeLabel();
    // Measured again only when the whole label's width changed (another text or font
    // size): rows ask at every layout.
    if (least_ < 0 || leastOf_ != textW_) {
        const float whole = textW_;
        // Fitting to 1 yields the shortest form the text layout can make; the whole label is then
        // restored, so textW_ is the full width again on return.
        least_ = FitLabelTo(1);
        ShowWholeLabel();
        leastOf_ = whole;
    }
    return least_;
}

void UILabelGroup::MeasureLabel() {
    int32_t w = 0, h = 0;
    label_->GetBounds(&w, &h);
    textW_ = static_cast<float>(w);
    textH_ = (options_ & UI_LABEL_OWN_HEIGHT) ? static_cast<float>(h) : SystemLineHeight(nullptr);
}

// The larger of the set width and the text plus its gap: a text of 50 needs 58, so a set width of
// 80 gives 80 and one of 40 gives 58.
float UILabelGroup::ColumnRule() const {
    return effective_ >= textW_ + kLabelGap ? effective_ : textW_ + kLabelGap;
}

float UILabelGroup::MeasureLabelColumn() {
    MeasureLabel();
    column_ = std::max(textW_ + kLabelGap, requested_);
    return column_;
}

void UILabelGroup::ComputeLimits() {
    // Read before anything changes it: a negative preferred width leads to the branch that starts
    // afresh with the label beside the control, while otherwise the form chosen by the last layout
    // is kept.
    float p0 = PrefW();
    // A label shortened for the last layout asks for its whole width again.
    ShowWholeLabel();
    UIElement* c = ChildAt(0);
    if (c) c->ComputeLimits();
    float minW = MinW(), maxW = MaxW(), prefW = PrefW(), minH = MinH(), maxH = MaxH(),
          prefH = PrefH();
    if (p0 >= 0) {
        if (!c) {
            // A label alone is fixed at its own size in both directions.
            minW = maxW = prefW = textW_;
            minH = maxH = prefH = textH_;
        } else if (!labelVisible_) {
            minW = c->MinW(), maxW = c->MaxW(), prefW = c->PrefW();
            minH = c->MinH(), maxH = c->MaxH(), prefH = c->PrefH();
        } else if (labelAbove_) {
            minW = std::max(textW_, c->MinW());
            maxW = std::max(textW_, c->MaxW());
            prefW = std::max(textW_, c->PrefW());
            minH = textH_ + c->MinH(), maxH = textH_ + c->MaxH(), prefH = textH_ + c->PrefH();
        } else {
            // A label shortened for a narrower layout asks for its whole column again, so that
            // a wider layout shares out room as it did before it was ever narrower.
            const float column =
                (options_ & UI_LABEL_SHORTEN_WHEN_NARROW) != 0 ? ColumnRule() : column_;
            minW = column + c->MinW(), maxW = column + c->MaxW(), prefW = column + c->PrefW();
            minH = std::max(textH_, c->MinH()), maxH = std::max(textH_, c->MaxH());
            prefH = std::max(textH_, c->PrefH());
        }
    } else {
        labelVisible_ = true;
        labelAbove_ = false;
        column_ = ColumnRule();
        prefW = column_ + (c ? c->PrefW() : 0);
        prefH = std::max(c ? c->PrefH() : 0, textH_);
        minH = std::max(textH_, c ? c->MinH() : 0);
        maxH = std::max(textH_, c ? c->MaxH() : 0);
        float cMinW = c ? c->MinW() : 0;
        // With a text of 50, a column of 58 and a control minimum of 100, hiding or stacking
        // allows 100, while a label that stays beside needs 158.
        if (options_ & UI_LABEL_HIDE_WHEN_NARROW)
            minW = cMinW;
        else if (options_ & UI_LABEL_ABOVE_WHEN_NARROW)
            minW = std::max(textW_, cMinW);
        else
            minW = cMinW + column_;
    }
    // Its column gives way down to the shortest label.
    if (c && (options_ & UI_LABEL_SHORTEN_WHEN_NARROW))
        minW = std::min(minW, c->MinW() + LeastLabelWidth() + kLabelGap);
    // A shortening label with a least width of 12 and a control minimum of 100 lowers a minimum of
    // 158 to 100 + 12 + 8 = 120.
    SetCurrentLimits(minW, maxW, minH, maxH);
    SetPreferredSize(prefW, prefH);
    ApplyLayoutRules();
}

bool UILabelGroup::LayoutChildren(float w, float h) {
    UIElement* c = ChildAt(0);
    if (!c) return false;
    // The old form is remembered so that the return value can tell whether it changed.
    bool wasVisible = labelVisible_, wasAbove = labelAbove_;
    if (options_ & UI_LABEL_SHORTEN_WHEN_NARROW) ShowWholeLabel();
    float drop = 0;
    float needed = ColumnRule();
    labelVisible_ = true;
    labelAbove_ = false;
    column_ = needed;
    if (options_ != 0) {
        // The room left for the label once the control has its minimum; the label gives way before
        // the control does.
        float space = w - c->MinW();
        if (space < needed && (options_ & UI_LABEL_SHORTEN_WHEN_NARROW)) {
            // With a width of 150 and a control minimum of 100, a label needing 68 gets a column
            // of 50 and is fitted to 42, unless its least width plus the gap is larger.
            column_ = std::max(space, LeastLabelWidth() + kLabelGap);
            FitLabelTo(column_ - kLabelGap);
        } else if (space < needed && (options_ & UI_LABEL_MAY_GIVE_WAY)) {
            if (textW_ <= space) {
                // The text still fits, so only the gap shrinks: a text of 45 in a space of 50
                // keeps 5 of its 8.
                column_ = space;
            } else if (options_ & UI_LABEL_HIDE_WHEN_NARROW) {
                labelVisible_ = false;
                column_ = 0;
                // The height limits follow the new form at once, since the ones from ComputeLimits
                // were for the previous form.
                SetCurrentLimits(MinW(), MaxW(), c->MinH(), c->MaxH());
            } else if (options_ & UI_LABEL_ABOVE_WHEN_NARROW) {
                labelAbove_ = true;
                column_ = 0;
                drop = textH_;
                SetCurrentLimits(MinW(), MaxW(), textH_ + c->MinH(), textH_ + c->MaxH());
            } else {
                column_ = textW_ + kLabelGap;
            }
        }
    }
    if (labelVisible_ && !labelAbove_)
        SetCurrentLimits(MinW(), MaxW(), std::max(textH_, c->MinH()), std::max(textH_, c->MaxH()));
    PRect f = Frame();
    c->MoveTo(PPoint(f.left + column_, f.top + drop), true);
    // The minimum is applied before the maximum, so the control may extend past the group when w
    // is too small for both.
    float cw = std::min(std::max(w - column_, c->MinW()), c->MaxW());
    float ch = std::min(std::max(h - drop, c->MinH()), c->MaxH());
    c->ResizeTo(cw, ch, false);
    bool again = c->LayoutChildren(cw, ch);
    // True when the form changed or the control asks for it, because the limits computed earlier
    // no longer match.
    return again || wasVisible != labelVisible_ || wasAbove != labelAbove_;
}

void UILabelGroup::Render(PBufferWindow* buffer) {
    if (!labelVisible_) return;
    PPoint scrolled = DataPosition();
    // The scroll position is rounded to whole units with halves going down: 2.5 becomes 2 and 2.6
    // becomes 3.
    PPoint origin = Frame().LeftTop() -
                    PPoint(std::floor(scrolled.x + 0.499f), std::floor(scrolled.y + 0.499f));
    if (!(options_ & UI_LABEL_OWN_HEIGHT)) {
        float offset = 0;
        SystemLineHeight(&offset);
        origin.y += offset;
    }
    if (options_ & UI_LABEL_AS_FIELD_CAPTION) origin.x += 1;
    // Resolved at each draw, so a colour token follows the current colours without the label being
    // rebuilt.
    uint32_t colour = ResolveWidgetColor(colour_, 0xff000000);
    if (!IsEnabled()) {
        UIWindowBase* window = Window();
        colour = BlendColorSetAlpha(colour, window ? window->DisabledTint() : 0,
                                    window ? window->DisabledAlpha() : 128);
    }
    label_->SetColor(colour);
    label_->Draw(buffer, origin, 1);
}
