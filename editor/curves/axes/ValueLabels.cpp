/*
 * Plans, measures and draws the labels of a vertical axis. The planners turn a rect and a range,
 * tempo or list into rows and texts; the painters draw a tick for each planned row and then its
 * text, and the width functions measure the same plans, so both agree while rect, range and font
 * stay the same. Rows count downward, and a label's y is the lower edge of its tick and normally
 * the top of its text. The caller's text layout is shared working state: a text must be set before
 * it is measured or drawn.
 */
#include "editor/curves/axes/ValueLabels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/chunks/PBufferWindow.h"
#include "editor/curves/axes/ScaleStep.h"
#include "synth/dsp/SynthMath.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"

namespace {

const FractionLabel kRadians[] = {
    {"0", 0}, {"π/2", 0.25f}, {"π", 0.5f}, {"3π/2", 0.75f}, {"2π", 1}};
const FractionLabel kDegrees[] = {
    {"0°", 0}, {"90°", 0.25f}, {"180°", 0.5f}, {"270°", 0.75f}, {"360°", 1}};
const char* const kNoteLengths[] = {"1/1024", "1/512", "1/256", "1/128", "1/64",
                                    "1/32",   "1/16",  "1/8",   "1/4",   "1/2"};

// A runaway range (a huge axis, a tiny step) still ends after this many labels.
constexpr int kMostLabels = 4096;
// Frames at most this tall show fraction ticks without texts; below the second only the
// ends and the middle are written.
constexpr float kFractionTextHeight = 60;
constexpr float kAllFractionsHeight = 140;
// Divided by n and multiplied by the tempo, this gives the rate in Hz of n/1024 of a bar: at 120
// BPM the product is 512, so n = 256 stands at 2 Hz.
constexpr double kBarRateFactor = 4.266667;
// Also bounds both decibel loops: labels going down stop above -100 dB, labels going up below +100
// dB.
constexpr float kDecibelFloor = -100;
// Decibel labels stand this many text heights apart at least.
constexpr double kDecibelLabelSpacing = 1.25;

bool Finite(double a, double b) {
    return std::isfinite(a) && std::isfinite(b);
}

// The linear and decibel planners return no labels for a height of 0, so without a font engine
// their painters draw nothing.
float TextHeightOf(PTextLayout* text) {
    if (text == nullptr || !PFontEngine::HasInstance()) return 0;
    return PFontEngine::Instance()->TextHeight(text->Font());
}

void Tick(PBufferWindow* buffer, PRect rect, float y) {
    buffer->FillRect(PRect(rect.left, y - 1, rect.left + 8, y), 1, kValueTickColor);
}

// Starts 8 pixels in, where the tick ends, so that the two colours do not overlap.
void GridLine(PBufferWindow* buffer, PRect rect, float y) {
    buffer->FillRect(PRect(rect.left + 8, y - 1, rect.right, y), 1, kValueGridColor);
}

// A null format leaves the text empty, which means a tick alone. The value is a double, so the %f
// formats also hold for callers that pass an int.
ValueLabel Label(float y, const char* format, double value) {
    ValueLabel label;
    label.y = y;
    if (format != nullptr) std::snprintf(label.text, sizeof(label.text), format, value);
    return label;
}

double DecibelRow(int db, PRect rect, float min, float max) {
    return ValueLabelRow(DBToAmplitude(static_cast<float>(db), kDecibelFloor), rect, min, max);
}

float WidestText(const std::vector<ValueLabel>& labels, PTextLayout* text) {
    float widest = 0;
    for (const ValueLabel& label : labels) {
        if (label.text[0] == 0) continue;
        text->SetText(label.text);
        widest = std::max(widest, static_cast<float>(text->Width()));
    }
    return widest;
}

}  // namespace

// The spans point at static tables, so the list stays valid after the call.
FractionLabelList PhaseLabels(bool degrees) {
    return degrees ? FractionLabelList(kDegrees) : FractionLabelList(kRadians);
}

const char* NoteLengthLabel(int n) {
    // The table index is the exponent of n: 256 is 1 << 8 and gives "1/4".
    for (int i = 0; i < 10; ++i)
        if (n == (1 << i)) return kNoteLengths[i];
    return nullptr;
}

float ValueLabelRow(double v, PRect rect, double min, double max) {
    float y =
        rect.bottom - static_cast<float>(std::floor(rect.Height() * (v - min) / (max - min) + 0.5));
    // The tick covers the pixel row above y, so a y on the top edge would put it outside the
    // frame: in a frame from 0 to 200, the value at max gets y = 0 and is moved to 1.
    if (y <= rect.top) y += 1;
    return y;
}

LinearLabelPlan PlanLinearValueLabels(PRect rect, float min, float max, float textHeight) {
    LinearLabelPlan plan;
    const float height = rect.Height();
    if (!(textHeight > 0) || !(height >= 3 * textHeight) || !(max > min) || !Finite(min, max))
        return plan;
    int precision = 0;
    // The raw step is the range covered by about 1.43 text heights. For 0..1 on 200 pixels with a
    // text height of 10, 20 lines fit, raw is 0.071 and the step becomes 0.1, one label every 20
    // pixels.
    const double raw = (static_cast<double>(max) - min) * 1.4285715 / (height / textHeight);
    plan.step = ScaleStep::RoundUp(raw, &precision);
    // Steps of ten and more have a negative precision, which must not reach the index into
    // formats; the finest step, 0.001, needs the last of its four entries.
    plan.decimals = std::max(precision, 0);
    const char* formats[] = {"%.0f", "%.1f", "%.2f", "%.3f"};
    // The first multiple of the step at or above min: -0.2 for min -0.25 and step 0.1.
    const double first = std::ceil(min / plan.step) * plan.step;
    for (int i = 0; i < kMostLabels; ++i) {
        // Multiplying from the first value keeps rounding errors from adding up, and the small
        // tolerance below still lets a label exactly at max through.
        double value = first + i * plan.step;
        if (value > max + plan.step * 1e-6) break;
        if (std::fabs(value) < plan.step * 1e-6) value = 0;  // never "-0"
        const float y = ValueLabelRow(value, rect, min, max);
        // The text hangs down from y, so a label on the bottom edge keeps its tick but gets no
        // text.
        const bool fits = rect.top <= y && y < rect.bottom - 1;
        plan.labels.push_back(Label(y, fits ? formats[plan.decimals] : nullptr, value));
    }
    return plan;
}

std::vector<ValueLabel> PlanDecibelLabels(PRect rect, float min, float max, float textHeight) {
    std::vector<ValueLabel> labels;
    if (!(textHeight > 0) || !(max > min) || !Finite(min, max) || !(rect.Height() > 0))
        return labels;
    // Labels one text height apart would touch: they keep a quarter line between them.
    const double spacing = kDecibelLabelSpacing * textHeight;
    // Down from 0 dB by 3 dB, skipping rows too close to the last label.
    double previous = 0;
    // Rows crowd together towards the bottom because the axis is linear in amplitude. With 0 dB at
    // amplitude 1, a 0..1 axis of 200 pixels and a text height of 10, the spacing is 12.5: -15 dB
    // stands at 164, -18 at 175 is too close, and -21 at 182 is the next label.
    for (int db = 0; db > kDecibelFloor;) {
        const double y = DecibelRow(db, rect, min, max);
        // Lower levels only come closer to the bottom, so the first text without room ends the
        // loop.
        if (rect.bottom - y < textHeight) break;
        if (y >= rect.top) labels.push_back(Label(static_cast<float>(y), "%.0f dB", db));
        // Set even when the row lies above the frame and got no label, so the spacing is counted
        // from the last row considered.
        previous = y;
        db -= 3;
        while (db > kDecibelFloor && DecibelRow(db, rect, min, max) - previous < spacing) db -= 3;
    }
    // Up from +1 dB, clear of the 0 dB label.
    const double zero = DecibelRow(0, rect, min, max);
    previous = zero;
    int db = 1;
    while (db < -kDecibelFloor && zero - DecibelRow(db, rect, min, max) < spacing) ++db;
    for (; db < -kDecibelFloor; ++db) {
        const double y = DecibelRow(db, rect, min, max);
        if (y < rect.top) break;
        // previous stays at the last label written, so the gap grows with each skipped decibel
        // until a label fits.
        if (previous - y < spacing) continue;
        labels.push_back(Label(static_cast<float>(y), "+%.0f dB", db));
        previous = y;
    }
    return labels;
}

std::vector<ValueLabel> PlanNoteLengthLabels(PRect rect, float max, float tempo) {
    std::vector<ValueLabel> labels;
    if (!(max > 0) || !(tempo > 0) || !Finite(max, tempo)) return labels;
    // The limit keeps the cast to int in range for a tiny max. When it is reached, even n = 512
    // has a rate of at least twice max, so no label could stand on the axis.
    const double longest = std::min(kBarRateFactor * tempo / max, 1024.0);
    int n = 1;
    while (n < 1024 && n * 2 <= static_cast<int>(longest)) n *= 2;
    if (n >= 1024) return labels;
    const float height = rect.Height();
    // Rates halve as n doubles, so rows go down. With max 20 Hz at 120 BPM on 200 pixels, n starts
    // at 16, whose 32 Hz lies above the frame and gets no text; 32, 64, 128 and 256 stand 160, 80,
    // 40 and 20 pixels up, and 512 at 10 ends the loop.
    for (; n <= 512; n *= 2) {
        const double rate = kBarRateFactor * tempo / n;
        const float t = static_cast<float>(std::floor(rate / max * height));
        if (t < 16) break;
        float y = rect.bottom - t;
        if (y <= rect.top) y += 1;
        ValueLabel label;
        label.y = y;
        if (rect.top <= y && y < rect.bottom)
            std::snprintf(label.text, sizeof(label.text), "%s", NoteLengthLabel(n));
        labels.push_back(label);
    }
    return labels;
}

std::vector<ValueLabel> PlanFractionLabels(FractionLabelList list, PRect rect) {
    std::vector<ValueLabel> labels;
    const float height = rect.Height();
    for (const FractionLabel& item : list) {
        ValueLabel label;
        label.y = rect.bottom - std::floor(item.fraction * height);
        if (label.y <= rect.top) label.y += 1;
        // Comparing floats exactly works here because 0, 0.5 and 1 have exact binary forms; a list
        // has to use these very values to keep its texts in low frames.
        const bool endOrMiddle = item.fraction == 0 || item.fraction == 0.5f || item.fraction == 1;
        if (height > kFractionTextHeight && (height >= kAllFractionsHeight || endOrMiddle))
            std::snprintf(label.text, sizeof(label.text), "%s", item.text);
        labels.push_back(label);
    }
    return labels;
}

void DrawLinearValueLabels(PBufferWindow* buffer, PRect rect, uint32_t colour, float min, float max,
                           const char* unit, PTextLayout* text, uint32_t ground) {
    if (buffer == nullptr || text == nullptr) return;
    const float textHeight = TextHeightOf(text);
    const LinearLabelPlan plan = PlanLinearValueLabels(rect, min, max, textHeight);
    text->SetColor(colour);
    // Draws what the layout holds at the moment, so SetText must come first. The ground is cut to
    // the frame, the text is not.
    const auto draw = [&](float x, float y) {
        if (ground != 0) {
            const float right = x + static_cast<float>(text->Width());
            buffer->FillRect(PRect(x, y, right, y + textHeight) & rect, 0, ground);
        }
        text->Draw(buffer, PPoint(x, y));
    };
    // Ends up at the highest value that has a text, since the plan runs upward; the unit is
    // written behind that one.
    const ValueLabel* last = nullptr;
    for (const ValueLabel& label : plan.labels) {
        Tick(buffer, rect, label.y);
        if (label.text[0] == 0) continue;
        text->SetText(label.text);
        draw(rect.left, label.y);
        last = &label;
    }
    if (last != nullptr && unit != nullptr && unit[0] != 0) {
        // The number's width has to be read before the unit replaces it in the layout.
        text->SetText(last->text);
        const float x = rect.left + static_cast<float>(text->Width());
        text->SetText(unit);
        draw(x, last->y);
    }
}

void DrawDecibelLabels(PBufferWindow* buffer, PRect rect, uint32_t colour, float min, float max,
                       PTextLayout* text) {
    if (buffer == nullptr || text == nullptr) return;
    text->SetColor(colour);
    for (const ValueLabel& label : PlanDecibelLabels(rect, min, max, TextHeightOf(text))) {
        Tick(buffer, rect, label.y);
        text->SetText(label.text);
        text->Draw(buffer, PPoint(rect.left, label.y));
    }
}

void DrawNoteLengthLabels(PBufferWindow* buffer, PRect rect, uint32_t colour, float max,
                          float tempo, PTextLayout* text) {
    if (buffer == nullptr || text == nullptr) return;
    text->SetColor(colour);
    for (const ValueLabel& label : PlanNoteLengthLabels(rect, max, tempo)) {
        Tick(buffer, rect, label.y);
        GridLine(buffer, rect, label.y);
        if (label.text[0] == 0) continue;
        text->SetText(label.text);
        text->Draw(buffer, PPoint(rect.left, label.y));
    }
}

void DrawPhaseLabels(PBufferWindow* buffer, PRect rect, uint32_t colour, bool degrees,
                     PTextLayout* text) {
    if (text == nullptr) return;
    // DrawFractionLabels sets no colour of its own, so it must be set here before the call.
    text->SetColor(colour);
    DrawFractionLabels(PhaseLabels(degrees), rect, buffer, text);
}

void DrawFractionLabels(FractionLabelList labels, PRect rect, PBufferWindow* buffer,
                        PTextLayout* text) {
    if (buffer == nullptr || text == nullptr) return;
    const float textHeight = TextHeightOf(text);
    for (const ValueLabel& label : PlanFractionLabels(labels, rect)) {
        Tick(buffer, rect, label.y);
        GridLine(buffer, rect, label.y);
        if (label.text[0] == 0) continue;
        text->SetText(label.text);
        // The bottom label stays inside the frame.
        text->Draw(buffer, PPoint(rect.left, std::min(label.y, rect.bottom - textHeight)));
    }
}

float LinearValueLabelsWidth(PRect rect, float min, float max, const char* unit,
                             PTextLayout* text) {
    if (text == nullptr) return 0;
    const LinearLabelPlan plan = PlanLinearValueLabels(rect, min, max, TextHeightOf(text));
    float widest = WidestText(plan.labels, text);
    if (widest <= 0 || unit == nullptr || unit[0] == 0) return widest;
    // The unit follows the last label written.
    for (auto label = plan.labels.rbegin(); label != plan.labels.rend(); ++label) {
        if (label->text[0] == 0) continue;
        text->SetText(label->text);
        const float number = static_cast<float>(text->Width());
        text->SetText(unit);
        // The number with its unit may be wider than the widest number: with 30 for the widest, 24
        // for the last and 12 for the unit, the result is 36.
        return std::max(widest, number + static_cast<float>(text->Width()));
    }
    return widest;
}

float FractionLabelsWidth(FractionLabelList labels, PRect rect, PTextLayout* text) {
    return text != nullptr ? WidestText(PlanFractionLabels(labels, rect), text) : 0;
}
