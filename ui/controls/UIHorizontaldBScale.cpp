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
    // The labelled steps: where they are in marks, how wide their labels are, and which one
    // reads 0 dB.
    std::vector<size_t> labelled;
    std::vector<float> widths;
    size_t zero = 0;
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
            if (d == 0.0f) zero = labelled.size();
            labelled.push_back(marks.size());
            widths.push_back(width);
            marks.push_back({x, true, PString(text), x - std::floor(width / 2)});
        }
    }
    marks.push_back({x1, true, PString(kTopLabel), topLeft});

    // On a narrow scale labels that would run into each other or into an end's label are
    // left out at an even stride, every second or third..., so that the ones shown stay
    // evenly spaced; counted from 0 dB where that fits beside the ends. Their long ticks
    // stay.
    const size_t count = labelled.size();
    auto kept = [count](size_t i, size_t stride, size_t first) {
        return (i + stride * count - first) % stride == 0;
    };
    auto fits = [&](size_t stride, size_t first) {
        float previousRight = marks.front().labelLeft + bottomWidth;
        for (size_t i = 0; i < count; ++i) {
            if (!kept(i, stride, first)) continue;
            const Mark& mark = marks[labelled[i]];
            if (mark.labelLeft < previousRight + kLabelGap) return false;
            previousRight = mark.labelLeft + widths[i];
        }
        return previousRight + kLabelGap <= topLeft;
    };
    size_t stride = 0, first = 0;
    for (size_t s = 1; s <= count && stride == 0; ++s) {
        for (size_t k = 0; k < s; ++k) {
            // The offset that keeps 0 dB first, then the others.
            const size_t offset = (zero + k) % s;
            if (fits(s, offset)) {
                stride = s;
                first = offset;
                break;
            }
        }
    }
    for (size_t i = 0; i < count; ++i) {
        if (stride > 0 && kept(i, stride, first)) continue;
        Mark& mark = marks[labelled[i]];
        mark.label = PString();
        mark.labelLeft = mark.x;
    }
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
