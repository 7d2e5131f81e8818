// The decibel ruler under the master volume: its labelled and short ticks every 3 dB, its
// end texts, its size, and the ticks as drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/ui/Canvas.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/UIHorizontaldBScale.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"

namespace {

constexpr float kWidth = 288;  // 4 pixels per dB over 72 dB
constexpr float kMargin = 16;

class DecibelScale : public WidgetTest {
protected:
    UIHorizontaldBScale scale{-60, 12, kWidth, kMargin, kWidth / 72};
    float XOf(float dB) const { return kMargin + (dB + 60) * (kWidth / 72); }
};

TEST_F(DecibelScale, LabelsEverySixDecibelsWithShortTicksBetweenAndBothEnds) {
    std::vector<std::string> labels;
    std::vector<float> labelled, shortTicks;
    std::string bottom, top;
    for (const UIHorizontaldBScale::Mark& m : scale.Marks()) {
        if (!m.longTick) {
            EXPECT_TRUE(m.label.IsEmpty());
            shortTicks.push_back(m.x);
            continue;
        }
        if (m.x == XOf(-60) && bottom.empty()) {
            bottom = m.label.String();
            continue;
        }
        if (m.x == XOf(12)) {
            top = m.label.String();
            continue;
        }
        labels.push_back(m.label.String());
        labelled.push_back(m.x);
    }
    const std::vector<std::string> expected = {"-54", "-48", "-42", "-36", "-30", "-24",
                                               "-18", "-12", "-6",  "0",   "+6"};
    EXPECT_EQ(labels, expected);
    for (size_t i = 0; i < labelled.size(); ++i) EXPECT_FLOAT_EQ(labelled[i], XOf(-54 + 6.0f * i));
    ASSERT_EQ(shortTicks.size(), 12u) << "-57, -51, ..., +9";
    for (size_t i = 0; i < shortTicks.size(); ++i)
        EXPECT_FLOAT_EQ(shortTicks[i], XOf(-57 + 6.0f * i));
    EXPECT_EQ(bottom, "-∞");
    EXPECT_EQ(top, "+12 dB");
}

// A label is centred on its tick: half its width to the left; "+12 dB" is placed by the
// width of "+12", so that the number, not the unit, sits under the tick.
TEST_F(DecibelScale, LabelsAreCentredOnTheirTicks) {
    for (const UIHorizontaldBScale::Mark& m : scale.Marks()) {
        if (m.label.IsEmpty()) continue;
        SCOPED_TRACE(m.label.String());
        const std::string text =
            m.label.String() == std::string("+12 dB") ? "+12" : m.label.String();
        PTextLayout layout(text.c_str(), nullptr, 0xFF000000);
        int32_t w = 0, h = 0;
        layout.GetTextSize(&w, &h);
        ASSERT_GT(w, 0);
        EXPECT_FLOAT_EQ(m.labelLeft, m.x - std::floor(w / 2.0f));
    }
}

// Two margins beside the scale, the right one widened to take in the end's " dB".
TEST_F(DecibelScale, IsOneLineHighAndWideEnoughForTheScaleAndItsEndLabel) {
    scale.ComputeOwnSize();
    const float line = PFontEngine::Instance()->LineHeight();
    const UIHorizontaldBScale::Mark top = scale.Marks().back();
    int32_t w = 0, h = 0;
    PTextLayout("+12 dB", nullptr, 0xFF000000).GetTextSize(&w, &h);
    EXPECT_GE(scale.PrefW(), kWidth + 2 * kMargin);
    EXPECT_FLOAT_EQ(scale.PrefW(), std::max(kWidth + 2 * kMargin, top.labelLeft + w))
        << "no wider than the label needs";
    EXPECT_FLOAT_EQ(scale.MinW(), scale.MaxW());
    EXPECT_FLOAT_EQ(scale.PrefH(), line);
    EXPECT_FLOAT_EQ(scale.MinH(), scale.MaxH());
}

TEST_F(DecibelScale, DrawsLongTicksUnderLabelsAndShortTicksBetween) {
    const int w = static_cast<int>(kWidth + 2 * kMargin) + 20, h = 30;
    Canvas canvas(w, h, 0xFFFFFFFF);
    scale.SetFrame(PRect(0, 0, static_cast<float>(w - 20), static_cast<float>(h)));
    scale.Render(&canvas.buffer);
    const uint32_t white = 0xFFFFFFFF;
    const auto x0 = static_cast<int>(XOf(0));
    const auto x3 = static_cast<int>(XOf(3));
    const auto xEnd = static_cast<int>(XOf(12));
    for (int y = 0; y < 4; ++y) EXPECT_NE(canvas.At(x0, y), white) << "0 dB, row " << y;
    EXPECT_NE(canvas.At(x3, 1), white);
    EXPECT_EQ(canvas.At(x3, 2), white) << "a short tick is two pixels long";
    EXPECT_EQ(canvas.At(x0 + 2, 1), white) << "a tick is one pixel wide";
    for (int y = 0; y < 4; ++y) EXPECT_NE(canvas.At(xEnd, y), white) << "the right end";
    // Text under the 0 dB tick.
    bool label = false;
    for (int y = 4; y < h; ++y)
        for (int x = x0 - 4; x <= x0 + 4; ++x) label = label || canvas.At(x, y) != white;
    EXPECT_TRUE(label);
}

// At 1.5 pixels per dB the labels would touch: every other one is left out, the ticks stay.
TEST_F(DecibelScale, ANarrowScaleLeavesOutLabelsThatWouldTouch) {
    UIHorizontaldBScale narrow(-60, 12, 108, kMargin, 1.5f);
    float previousRight = -1000;
    int32_t labels = 0, longTicks = 0;
    for (const UIHorizontaldBScale::Mark& m : narrow.Marks()) {
        longTicks += m.longTick ? 1 : 0;
        if (m.label.IsEmpty()) continue;
        PTextLayout layout(m.label, nullptr, 0xFF000000);
        int32_t w = 0, h = 0;
        layout.GetTextSize(&w, &h);
        EXPECT_GT(m.labelLeft, previousRight) << m.label.String();
        previousRight = m.labelLeft + static_cast<float>(w);
        ++labels;
    }
    EXPECT_LT(labels, 13) << "some labels left out";
    EXPECT_GE(labels, 4);
    EXPECT_EQ(longTicks, 13) << "11 steps and the two ends";
}

// However narrow, the labels shown stay evenly spaced: every second or third one, counted
// from 0 dB where 0 fits beside the end's label, not whichever happens to fit beside its
// neighbour.
TEST_F(DecibelScale, TheLabelsANarrowScaleShowsAreEvenlySpacedAndKeepZeroWhereItFits) {
    const struct {
        float width;
        bool zero;  // 0 dB is labelled
    } cases[] = {{kWidth, true}, {216, true}, {108, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        UIHorizontaldBScale narrow(-60, 12, c.width, kMargin, c.width / 72);
        const auto marks = narrow.Marks();
        std::vector<float> shown;
        // The inner marks, between the ends.
        for (size_t i = 1; i + 1 < marks.size(); ++i)
            if (!marks[i].label.IsEmpty())
                shown.push_back((marks[i].x - kMargin) / (c.width / 72) - 60);
        ASSERT_GE(shown.size(), 3u);
        EXPECT_EQ(std::find_if(shown.begin(), shown.end(),
                               [](float d) { return std::fabs(d) < 1e-3f; }) != shown.end(),
                  c.zero);
        const float spacing = shown[1] - shown[0];
        EXPECT_EQ(c.width == kWidth, std::fabs(spacing - 6) < 1e-3f) << "all shown when wide";
        for (size_t i = 2; i < shown.size(); ++i)
            EXPECT_NEAR(shown[i] - shown[i - 1], spacing, 1e-3f) << "after " << shown[i - 1];
    }
}

// A scale with no pixels per dB draws only its ends instead of walking for ever.
TEST_F(DecibelScale, NoPixelsPerDecibelLeavesOnlyTheEnds) {
    UIHorizontaldBScale flat(-60, 12, kWidth, kMargin, 0);
    const auto marks = flat.Marks();
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_STREQ(marks[0].label.String(), "-∞");
    EXPECT_STREQ(marks[1].label.String(), "+12 dB");
}

}  // namespace
