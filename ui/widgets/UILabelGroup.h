#pragma once
// UILabelGroup: a label in a column left of one control (its first child). Label groups
// in one vertical group line their controls up when they ask for width -2.

#include <cstdint>
#include <memory>
#include <string>

#include "ui/core/element/UIElement.h"
#include "ui/core/text/PTextLayout.h"

class PFont;
class PString;

enum UILabelGroupOptions : int32_t {
    UI_LABEL_MAY_GIVE_WAY = 0x1,
    UI_LABEL_HIDE_WHEN_NARROW = 0x2,
    UI_LABEL_ABOVE_WHEN_NARROW = 0x4,
    UI_LABEL_OWN_HEIGHT = 0x100,
    // The label one pixel in from the left, where a menu field draws its caption: rows of
    // both kinds in one column line their texts up.
    UI_LABEL_AS_FIELD_CAPTION = 0x200,
    // Where the row is narrower than its column and its control's least width, the column
    // gives way and the label is shortened with "..." to fit it, rather than the control
    // being pushed out of the row.
    UI_LABEL_SHORTEN_WHEN_NARROW = 0x400,
};

class UILabelGroup : public UIElement {
public:
    UILabelGroup(const char* text, float labelWidth, UIElement* control, int32_t options,
                 PFont* font, uint32_t colour);
    static UILabelGroup* UILabelGroupControlFirst(const char* text, UIElement* control,
                                                  float labelWidth, int32_t options, PFont* font,
                                                  uint32_t colour);
    static UILabelGroup* UILabelGroupFromString(const PString& text, uint32_t colour);
    ~UILabelGroup() override;

    void SetLabel(const char* text, bool redraw);
    // The whole label, and the label as drawn (shortened with "..." where it had to fit).
    const char* Label() const { return whole_.c_str(); }
    const char* ShownLabel() const { return label_->Text(); }
    // Draws the label shortened with "..." to fit the width, or whole where it fits, until
    // the next ComputeLimits; answers the drawn label's width. LeastLabelWidth: the width of
    // the shortest label it draws (the first letter and "...").
    float FitLabelTo(float width);
    float LeastLabelWidth();
    float ColumnWidth() const { return column_; }
    bool LabelVisible() const { return labelVisible_; }
    bool LabelAbove() const { return labelAbove_; }

    void Render(PBufferWindow* buffer) override;
    bool LayoutChildren(float w, float h) override;
    void ComputeLimits() override;
    float MeasureLabelColumn() override;
    float RequestedLabelWidth() const override { return requested_; }
    void SetAlignedLabelWidth(float width) override { effective_ = width; }

private:
    void ShowWholeLabel();
    void MeasureLabel();
    float ColumnRule() const;

    uint32_t colour_;
    std::unique_ptr<PTextLayout> label_;
    std::string whole_;
    // LeastLabelWidth's answer (-1 until measured) and the whole label's width it was for.
    float least_ = -1;
    float leastOf_ = -1;
    float requested_;
    float effective_;
    float column_ = -1;
    int32_t options_;
    bool labelVisible_ = true;
    bool labelAbove_ = false;
    float textW_ = 0, textH_ = 0;
};
