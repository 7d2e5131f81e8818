// The value-axis painters: where plain, decibel, note-length and fraction labels go, which
// of them carry texts, and that the painters put their ticks on those rows.
#include "editor/curves/axes/ValueLabels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/ui/Canvas.h"
#include "tests/support/ui/FontEngine.h"
#include "tests/support/ui/SavePicture.h"
#include "ui/core/text/PTextLayout.h"

namespace {

// Tests the label planners as pure calculations first, then the painters against those plans. A
// plan is a list of rows, each with a y position and a text that may be empty, which means a tick
// without a label. The drawing tests paint on a black canvas and read pixels back at the planned
// rows, so a planner and its painter must agree on text height and on the one-pixel offset between
// y and the tick. The last test compares the width functions with the columns actually painted.
const PRect kTall(5, 10, 105, 310);  // 100 x 300

// Drops the tick-only rows and keeps the order, so an expected list names just the texts that
// would be drawn.
std::vector<std::string> Texts(const std::vector<ValueLabel>& labels) {
    std::vector<std::string> texts;
    for (const ValueLabel& l : labels)
        if (l.text[0] != 0) texts.emplace_back(l.text);
    return texts;
}

TEST(ValueLabels, LinearLabelsStepThroughTheSeriesAndStayInTheFrame) {
    // 0..100 over 300 pixels with 15-pixel text: a raw step of 7.14 becomes 10.
    LinearLabelPlan plan = PlanLinearValueLabels(kTall, 0, 100, 15);
    EXPECT_EQ(plan.step, 10);
    EXPECT_EQ(plan.decimals, 0);
    // Both ends count: 0 to 100 in tens makes eleven rows, 30 pixels apart.
    ASSERT_EQ(plan.labels.size(), 11u);
    for (size_t i = 0; i < plan.labels.size(); ++i) {
        SCOPED_TRACE(i);
        // Row 10 would fall on 310 - 300 = 10, the frame's top. Ticks are drawn at y - 1, so it
        // needs 11 to stay inside.
        const float expected = i == 10 ? 11 : 310 - 30.0f * static_cast<float>(i);
        EXPECT_EQ(plan.labels[i].y, expected) << "the top row moves one pixel down";
    }
    EXPECT_STREQ(plan.labels[0].text, "") << "the bottom label would fall out of the frame";
    EXPECT_EQ(Texts(plan.labels), (std::vector<std::string>{"10", "20", "30", "40", "50", "60",
                                                            "70", "80", "90", "100"}));

    const struct {
        float min, max;
        double step;
        // The first row with a text, not the first row. In -1..1 the bottom row, -1, has none,
        // which leaves -0.8; in -50..24000 the row for 0 lies less than a pixel above the bottom,
        // so 2000 comes first.
        const char* firstText;
    } decimals[] = {{0, 1, 0.1, "0.1"},
                    {0, 0.1f, 0.01, "0.01"},
                    {-1, 1, 0.2, "-0.8"},
                    {0, 0.01f, 0.001, "0.001"},
                    {-50, 24000, 2000, "2000"}};
    for (const auto& c : decimals) {
        SCOPED_TRACE(c.max);
        plan = PlanLinearValueLabels(kTall, c.min, c.max, 15);
        EXPECT_DOUBLE_EQ(plan.step, c.step);
        ASSERT_FALSE(Texts(plan.labels).empty());
        EXPECT_EQ(Texts(plan.labels).front(), c.firstText);
        // Two of the ranges cross zero, where a tiny negative remainder could print with a sign.
        for (const std::string& t : Texts(plan.labels)) EXPECT_NE(t, "-0");
    }
}

TEST(ValueLabels, NoLinearLabelsInShortFramesOrOnEmptyRanges) {
    EXPECT_TRUE(PlanLinearValueLabels(PRect(0, 0, 50, 44), 0, 100, 15).labels.empty());
    // The limit is three lines of text: 3 * 15 = 45 pixels.
    EXPECT_FALSE(PlanLinearValueLabels(PRect(0, 0, 50, 45), 0, 100, 15).labels.empty());
    // An empty range would make the scale divide by zero.
    EXPECT_TRUE(PlanLinearValueLabels(kTall, 5, 5, 15).labels.empty());
    EXPECT_TRUE(PlanLinearValueLabels(kTall, 0, NAN, 15).labels.empty());
    EXPECT_LE(PlanLinearValueLabels(kTall, 0, 1e30f, 15).labels.size(), 4096u)
        << "a huge range ends";
}

TEST(ValueLabels, DecibelLabelsGoDownByThreeAndUpByOneWithoutCrowding) {
    const float textHeight = 15;
    const float apart = textHeight + 3;  // a gap of a fifth of a line at least
    for (float max : {1.0f, 2.0f}) {
        SCOPED_TRACE(max);
        const std::vector<ValueLabel> labels = PlanDecibelLabels(kTall, 0, max, textHeight);
        ASSERT_GE(labels.size(), 3u);
        EXPECT_STREQ(labels[0].text, "0 dB");
        EXPECT_STREQ(labels[1].text, "-3 dB");
        // Two running positions follow the two directions apart. The first label downwards passes
        // whatever its row, while the first one upwards must already clear the 0 dB row.
        float lastDown = -1000, lastUp = labels[0].y;
        for (const ValueLabel& l : labels) {
            SCOPED_TRACE(l.text);
            EXPECT_GE(l.y, kTall.top);
            EXPECT_GE(kTall.bottom - l.y, textHeight) << "clear of the bottom edge";
            // Parsing stops at the space and accepts a leading plus, so "+6 dB" gives 6.
            const int db = std::stoi(l.text);
            if (db <= 0) {
                EXPECT_EQ(db % 3, 0);
                EXPECT_GE(l.y - lastDown, apart);
                lastDown = l.y;
            } else {
                EXPECT_EQ(l.text[0], '+');
                EXPECT_GE(lastUp - l.y, apart);
                lastUp = l.y;
            }
        }
    }
    // At 0..2 the 0 dB row is the middle, and +6 dB (1.995) still lies inside.
    const std::vector<std::string> up = Texts(PlanDecibelLabels(kTall, 0, 2, textHeight));
    EXPECT_NE(std::find(up.begin(), up.end(), "+6 dB"), up.end());
    // +7 dB is an amplitude of about 2.24, beyond the top of 2.
    EXPECT_EQ(std::find(up.begin(), up.end(), "+7 dB"), up.end());
}

TEST(ValueLabels, NoteLengthLabelsFollowTheTempo) {
    // 120 BPM: a whole bar lasts 2 s, so 1/16 is 8 Hz. Over 0..10 Hz the longest length
    // shown is 1/32 (16 Hz, above the top: tick only).
    const std::vector<ValueLabel> labels = PlanNoteLengthLabels(kTall, 10, 120);
    ASSERT_EQ(labels.size(), 5u);
    EXPECT_STREQ(labels[0].text, "");
    EXPECT_EQ(Texts(labels), (std::vector<std::string>{"1/16", "1/8", "1/4", "1/2"}));
    // 8 Hz of 10 is 0.8 of the height: 310 - 240 = 70. In the same way 1/2, at 1 Hz, lies at 280.
    EXPECT_EQ(labels[1].y, 70);
    EXPECT_EQ(labels[4].y, 280);
    // A whole bar at 120 BPM is 0.5 Hz, already above a top of 0.1 Hz, and there is no longer
    // length to show.
    EXPECT_TRUE(PlanNoteLengthLabels(kTall, 0.1f, 120).empty()) << "longest length 1/1";
    EXPECT_TRUE(PlanNoteLengthLabels(kTall, 0, 120).empty());
    EXPECT_TRUE(PlanNoteLengthLabels(kTall, 10, -1).empty());
    EXPECT_STREQ(NoteLengthLabel(1), "1/1024");
    // The argument counts 1024ths of a bar, so 512 is a half; 3 has no label and gives null.
    EXPECT_STREQ(NoteLengthLabel(512), "1/2");
    EXPECT_EQ(NoteLengthLabel(3), nullptr);
}

TEST(ValueLabels, FractionTextsNeedHeight) {
    const struct {
        float height;
        std::vector<std::string> texts;
    } cases[] = {
        {60, {}},
        {61, {"0°", "180°", "360°"}},
        {139, {"0°", "180°", "360°"}},
        {140, {"0°", "90°", "180°", "270°", "360°"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        const std::vector<ValueLabel> labels =
            PlanFractionLabels(PhaseLabels(true), PRect(0, 0, 80, c.height));
        // Height decides only about texts. At 61 pixels the quarter turns lose theirs, and at 140
        // they get them back.
        EXPECT_EQ(labels.size(), 5u) << "every fraction keeps its tick";
        EXPECT_EQ(Texts(labels), c.texts);
    }
    const std::vector<ValueLabel> radians = PlanFractionLabels(PhaseLabels(false), kTall);
    EXPECT_EQ(Texts(radians), (std::vector<std::string>{"0", "π/2", "π", "3π/2", "2π"}));
    EXPECT_EQ(radians[0].y, kTall.bottom);
    // Fractions run from the bottom up, so index 2 is the middle: 310 - 150 = 160.
    EXPECT_EQ(radians[2].y, 160);
    EXPECT_EQ(radians[4].y, kTall.top + 1);
}

// Only the drawing tests need a font engine, so the planner tests above stay plain tests without a
// fixture.
class ValueLabelDrawing : public FontEngineTest {};

TEST_F(ValueLabelDrawing, PaintersPutTicksOnThePlannedRows) {
    // The canvas is larger than the frame on every side, so that paint outside the frame can be
    // seen.
    Canvas canvas(110, 320, 0xff000000);
    PTextLayout text("", nullptr, 0xff000000);
    const float textHeight = engine->TextHeight(text.Font());
    DrawLinearValueLabels(&canvas.buffer, kTall, 0xffffffff, 0, 100, nullptr, &text);
    SavePicture(canvas.buffer, "value-labels-linear");
    // The plan must use the font's real text height, since a different height could choose another
    // step and other rows.
    const LinearLabelPlan plan = PlanLinearValueLabels(kTall, 0, 100, textHeight);
    ASSERT_FALSE(plan.labels.empty());
    for (const ValueLabel& l : plan.labels) {
        SCOPED_TRACE(l.y);
        // The pixel row of a tick is one above the planned y.
        const int row = static_cast<int>(l.y) - 1;
        EXPECT_NE(canvas.At(5, row), 0xff000000u) << "tick";
        EXPECT_NE(canvas.At(12, row), 0xff000000u);
        EXPECT_EQ(canvas.At(4, row), 0xff000000u) << "nothing left of the frame";
    }
    // The layout began black, so the painter must have set the colour on it.
    EXPECT_EQ(text.Color(), 0xffffffffu) << "labels in the colour given";

    Canvas phase(110, 320, 0xff000000);
    DrawPhaseLabels(&phase.buffer, kTall, 0xffffffff, true, &text);
    SavePicture(phase.buffer, "value-labels-phase");
    // 180° is planned at y 160, hence pixel row 159; row 150 has no label and must stay black in
    // the middle of the frame.
    EXPECT_NE(phase.At(60, 159), 0xff000000u) << "the grid line crosses the frame";
    EXPECT_EQ(phase.At(60, 150), 0xff000000u);
}

// What the painters write reaches as far right as the width says, and no further: the
// columns right of it hold only the grid lines (drawn across, skipped here on their rows).
TEST_F(ValueLabelDrawing, TheLabelsWidthIsHowFarTheirTextsReach) {
    PTextLayout text("", nullptr, 0xff000000);
    const struct {
        const char* name;
        PRect rect;
        const char* unit;
        bool phase, texts;
    } cases[] = {
        {"linear", kTall, nullptr, false, true},
        {"with a unit", kTall, " dB", false, true},
        {"phase", kTall, nullptr, true, true},
        {"too low for texts", PRect(5, 10, 105, 40), " dB", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(110, 320, 0xff000000);
        float width = 0;
        std::vector<ValueLabel> rows;
        if (c.phase) {
            DrawPhaseLabels(&canvas.buffer, c.rect, 0xffffffff, false, &text);
            width = FractionLabelsWidth(PhaseLabels(false), c.rect, &text);
            // Only the phase case fills the rows to skip, because its lines cross the whole frame.
            // For the linear cases the list stays empty and every pixel row is measured.
            rows = PlanFractionLabels(PhaseLabels(false), c.rect);
        } else {
            DrawLinearValueLabels(&canvas.buffer, c.rect, 0xffffffff, -60, 0, c.unit, &text);
            width = LinearValueLabelsWidth(c.rect, -60, 0, c.unit, &text);
        }
        int reach = 0;  // columns right of the left edge that something was written in
        for (int y = 0; y < 320; ++y) {
            bool grid = false;
            for (const ValueLabel& l : rows) grid = grid || static_cast<int>(l.y) - 1 == y;
            if (grid) continue;
            for (int x = 0; x < 110; ++x)
                if (canvas.At(x, y) != 0xff000000u)
                    reach = std::max(reach, x + 1 - static_cast<int>(c.rect.left));
        }
        if (!c.texts) {
            // Ticks alone give a width of 0, so the reach, which still includes them, is not
            // compared.
            EXPECT_EQ(width, 0);
            continue;
        }
        EXPECT_GT(reach, 8) << "texts past the ticks";
        EXPECT_GE(width, reach);
        // Two pixels of slack allow for rounding and for the blank edge a glyph's advance may
        // leave after its last painted column.
        EXPECT_LE(width, reach + 2);
    }
}

}  // namespace
