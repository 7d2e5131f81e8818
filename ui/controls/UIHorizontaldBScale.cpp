#include "ui/controls/UIHorizontaldBScale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/chunks/PBufferWindow.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/WidgetColors.h"

namespace {

constexpr uint32_t kNormalTextToken = 0xF30000;
constexpr uint32_t kBlack = 0xFF000000;
constexpr float kStepDB = 3.0f;
constexpr float kLabelTop = 4.0f;
constexpr float kShortTick = 2.0f;
constexpr float kLongTick = 4.0f;
constexpr float kLabelGap = 4.0f;

}  // namespace

UIHorizontaldBScale::UIHorizontaldBScale(float minimumDB, float maximumDB, float width,
                                         float margin, float pixelsPerDB)
    : UIElement(PRect(0, 0, 1, 1), nullptr,
                UI_REQUIRES_MOUSE_DOWN_EVENTS | UI_SHOW_HELP_TEXT | UI_WILL_DRAW, 1, UI_UNBOUNDED,
                1, UI_UNBOUNDED, 0, 0),
      minimumDB_(minimumDB),
      maximumDB_(maximumDB),
      width_(width),
      margin_(margin),
      pixelsPerDB_(pixelsPerDB) {}

UIHorizontaldBScale::~UIHorizontaldBScale() = default;

void UIHorizontaldBScale::ComputeOwnSize() {
    PFontEngine* fonts = PFontEngine::Instance();
    const float line = fonts != nullptr ? fonts->LineHeight() : 0.0f;
    // The end's label reaches past the right margin by its " dB": the element takes it in.
    const float overhang = LabelWidth(kTopLabel) - std::floor(LabelWidth("+12") / 2);
    const float width = margin_ + width_ + std::max(margin_, overhang);
    SetCurrentLimits(width, width, line, line);
    SetPreferredSize(width, line);
    ApplyLayoutRules();
}

// Made at first use, when the font engine runs: a layout made before it would measure
// every label 0 wide.
PTextLayout& UIHorizontaldBScale::Labels() {
    if (!labels_) labels_ = std::make_unique<PTextLayout>("1", nullptr, kBlack);
    return *labels_;
}

float UIHorizontaldBScale::LabelWidth(const char* text) {
    Labels().SetText(text);
    int32_t w = 0, h = 0;
    labels_->GetTextSize(&w, &h);
    return static_cast<float>(w);
}

std::vector<UIHorizontaldBScale::Mark> UIHorizontaldBScale::Marks() {
    std::vector<Mark> marks;
    const float x0 = margin_;
    const float x1 = x0 + width_;
    const float bottomWidth = LabelWidth(kBottomLabel);
    marks.push_back({x0, true, PString(kBottomLabel), x0 - std::floor(bottomWidth / 2)});
    const float topLeft = x1 - std::floor(LabelWidth("+12") / 2);
    // On a narrow scale a label that would run into its left neighbour or into the end's
    // label is left out; its long tick stays.
    float previousRight = marks.back().labelLeft + bottomWidth;
    // A step that does not move (no pixels per dB) would never reach the right end.
    const float advance = kStepDB * pixelsPerDB_;
    if (advance > 0) {
        float d = minimumDB_;
        int32_t step = 0;
        for (float x = x0; x < x1; x += advance, d += kStepDB, ++step) {
            if (step % 2 == 1) {
                marks.push_back({x, false, PString(), x});
                continue;
            }
            if (!(d > minimumDB_ && d < maximumDB_)) continue;
            char text[16];
            if (d == 0.0f)
                std::snprintf(text, sizeof text, "0");
            else
                std::snprintf(text, sizeof text, "%+.0f", static_cast<double>(d));
            const float width = LabelWidth(text);
            const float left = x - std::floor(width / 2);
            if (left < previousRight + kLabelGap || left + width + kLabelGap > topLeft) {
                marks.push_back({x, true, PString(), x});
                continue;
            }
            marks.push_back({x, true, PString(text), left});
            previousRight = left + width;
        }
    }
    marks.push_back({x1, true, PString(kTopLabel), topLeft});
    return marks;
}

void UIHorizontaldBScale::Render(PBufferWindow* buffer) {
    const PRect frame = Frame();
    uint32_t colour = ResolveWidgetColor(kNormalTextToken, kBlack);
    if (!IsEnabled() && Window() != nullptr) colour = Window()->DisabledColor(colour);
    Labels().SetColor(colour);
    for (const Mark& mark : Marks()) {
        const float x = frame.left + mark.x;
        const float tick = mark.longTick ? kLongTick : kShortTick;
        buffer->FillRect(PRect(x, frame.top, x + 1, frame.top + tick), 0, colour);
        if (mark.label.IsEmpty()) continue;
        labels_->SetTextString(mark.label);
        labels_->Draw(buffer, PPoint(frame.left + mark.labelLeft, frame.top + kLabelTop));
    }
}
