// Where the ruler puts ticks and labels: linear spacing by the reference label width,
// the label formats, octave and note names, the thinning of log10, log2 and one-octave
// labels by the room there is, and axes that cannot be drawn.
#include "editor/curves/scale/ScaleTicks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double kLabelWidth = 28;  // "9999"

// Plans an axis that starts at x = 10, so every pixel expected below includes that offset. The
// three widths are those of the reference label, the octave fractions and the note names; a test
// gives the last two only for the one-octave kinds.
std::vector<ScaleTick> Plan(FrequencyScaleKind kind, double maximum, double width, double low = 0,
                            double high = 1, ScaleLabelWidths widths = {kLabelWidth, 0, 0}) {
    ScaleAxis axis;
    axis.kind = kind;
    axis.maximum = maximum;
    axis.left = 10;
    axis.width = width;
    axis.low = low;
    axis.high = high;
    std::vector<ScaleTick> ticks;
    PlanScaleTicks(axis, widths, ticks);
    return ticks;
}

// Returns the texts in the order of the ticks and passes over ticks with an empty label, which are
// drawn without a name.
std::vector<std::string> Labels(const std::vector<ScaleTick>& ticks) {
    std::vector<std::string> labels;
    for (const ScaleTick& t : ticks)
        if (t.label[0] != 0) labels.emplace_back(t.label);
    return labels;
}

// The label at the pixel of the value, or "" when no labelled tick is there.
std::string LabelAt(const std::vector<ScaleTick>& ticks, float x) {
    // Positions are compared exactly, so the caller has to round a pixel the same way the plan
    // does.
    for (const ScaleTick& t : ticks)
        if (t.x == x && t.label[0] != 0) return t.label;
    return "";
}

TEST(ScaleTicks, LinearAxisSpacesLabelsByTheReferenceWidth) {
    ScaleAxis axis;
    axis.maximum = 24000;
    axis.width = 600;
    const LinearScaleSpacing spacing = PlanLinearScaleSpacing(axis, kLabelWidth);
    // 24000 Hz on 600 pixels are 40 Hz a pixel, so 1600 Hz give a 28-pixel label 40 pixels of
    // room. That is rounded up to the next handy step, 2000 Hz or 50 pixels, with a minor tick
    // halfway. A precision of -3 means that whole thousands are enough for the labels.
    EXPECT_NEAR(spacing.raw, 1600, 1e-3);
    EXPECT_EQ(spacing.step, 2000);
    EXPECT_EQ(spacing.minor, 1000);
    EXPECT_EQ(spacing.precision, -3);

    const std::vector<ScaleTick> ticks = Plan(FS_LINEAR, 24000, 600);
    // The ticks run from 0 to 23000. The one at 24000 would fall on the right edge and is left
    // out.
    ASSERT_EQ(ticks.size(), 24u) << "a tick every 1000 Hz below 24000";
    for (size_t i = 0; i < ticks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ticks[i].x, 10 + 25 * static_cast<float>(i));
        // The minor step is half the labelled one, so major and minor ticks alternate, beginning
        // with a major one at 0.
        EXPECT_EQ(ticks[i].major, i % 2 == 0);
    }
    EXPECT_EQ(Labels(ticks), (std::vector<std::string>{"0", "2k", "4k", "6k", "8k", "10k", "12k",
                                                       "14k", "16k", "18k", "20k", "22k"}));
    EXPECT_EQ(Labels(Plan(FS_PARTIAL_FREQUENCY, 24000, 600)), Labels(ticks))
        << "harmonic numbers label alike";
}

TEST(ScaleTicks, TimeAxisLabelsWholeMilliseconds) {
    ScaleAxis axis;
    axis.kind = FS_TIME_MSEC;
    axis.maximum = 2;
    axis.width = 600;
    const LinearScaleSpacing spacing = PlanLinearScaleSpacing(axis, kLabelWidth);
    // The maximum is in seconds but the steps are in milliseconds: 2000 ms on 600 pixels, times 40
    // pixels for a label, give 133.33, which is rounded up to 200.
    EXPECT_NEAR(spacing.raw, 133.33, 0.01);
    EXPECT_EQ(spacing.step, 200);
    EXPECT_EQ(Labels(Plan(FS_TIME_MSEC, 2, 600)),
              (std::vector<std::string>{"0", "200", "400", "600", "800", "1000", "1200", "1400",
                                        "1600", "1800"}));
}

TEST(ScaleTicks, ZoomedLinearAxisStartsAtTheVisiblePart) {
    // 6000..12000 Hz: a raw step of 400 gives 500 with hundreds precision.
    const std::vector<ScaleTick> ticks = Plan(FS_LINEAR, 24000, 600, 0.25, 0.5);
    const std::vector<std::string> labels = Labels(ticks);
    ASSERT_GE(labels.size(), 3u);
    EXPECT_EQ(labels[0], "6k");
    EXPECT_EQ(labels[1], "6.5k");
    // 12000 Hz is the right edge of the visible part, and as on the full axis the tick on that
    // edge is left out.
    EXPECT_EQ(labels.back(), "11.5k");
    EXPECT_EQ(ticks.front().x, 10);
    // At 10 Hz a pixel the 500 Hz from 6k to 6.5k take 50 pixels, counted from the left edge at
    // 10.
    EXPECT_EQ(LabelAt(ticks, 10 + 50), "6.5k");
}

TEST(ScaleTicks, LabelFormats) {
    // A negative precision allows the short form with k: -3 gives whole thousands, -2 one decimal
    // and -1 two, as in 12.25k. At precision 0 a value such as 10500 is written out, though 20000
    // still becomes 20k. Zeros at the end of the decimals are dropped, so 2 at precision 3 is
    // plain "2", and 0 never gets a k.
    const struct {
        double value;
        int precision;
        const char* linear;
    } linear[] = {
        {12000, -3, "12k"},  {12500, -2, "12.5k"}, {12250, -1, "12.25k"}, {20000, 0, "20k"},
        {10500, 0, "10500"}, {1500, -2, "1.5k"},   {1500, 0, "1.5k"},     {1050, -1, "1.05k"},
        {1050, 0, "1050"},   {3000, 1, "3k"},      {7, 0, "7"},           {0.5, 1, "0.5"},
        {0.25, 2, "0.25"},   {0.125, 3, "0.125"},  {2, 3, "2"},           {0, -3, "0"},
    };
    char text[16];
    for (const auto& c : linear) {
        SCOPED_TRACE(testing::Message() << c.value << " p " << c.precision);
        FormatLinearScaleLabel(c.value, c.precision, text, sizeof(text));
        EXPECT_STREQ(text, c.linear);
    }
    // The log format takes no precision and decides by the value alone: 1500 is shortened to 1.5k,
    // while 1234 is written in full.
    const std::pair<double, const char*> log[] = {{500, "500"},   {1500, "1.5k"}, {2000, "2k"},
                                                  {1234, "1234"}, {15000, "15k"}, {12345, "12345"}};
    for (const auto& [value, expected] : log) {
        SCOPED_TRACE(value);
        FormatLogScaleLabel(value, text, sizeof(text));
        EXPECT_STREQ(text, expected);
    }
}

TEST(ScaleTicks, OctaveAxesNameTheirOctavesAndNotes) {
    // 1..20000 Hz over 1000 pixels: 70 pixels per octave, octave labels only.
    ScaleAxis axis;
    axis.kind = FS_LOG2_A_OCTAVE;
    axis.maximum = 20000;
    axis.left = 10;
    axis.width = 1000;
    // Repeats the plan's rounding to whole pixels from the left edge, which the exact comparison
    // in LabelAt needs. The axis is captured by reference, so later changes of its kind and width
    // apply here too and must be made before the next call.
    const auto at = [&axis](double hz) {
        return static_cast<float>(10 + std::floor(ScaleValueToPixel(axis, hz) - 10 + 0.5));
    };
    std::vector<ScaleTick> ticks = Plan(FS_LOG2_A_OCTAVE, 20000, 1000);
    EXPECT_EQ(LabelAt(ticks, at(440)), "A4");
    EXPECT_EQ(LabelAt(ticks, at(55)), "A1");
    EXPECT_EQ(LabelAt(ticks, at(27.5)), "A0");
    EXPECT_EQ(Labels(ticks).front(), "A-4") << "1.72 Hz; the octave at 0.86 Hz has no number";
    EXPECT_EQ(Labels(ticks).back(), "A9");
    // One label for each octave from A-4 to A9. The next A, at 28160 Hz, lies beyond the maximum.
    EXPECT_EQ(Labels(ticks).size(), 14u);
    axis.kind = FS_LOG2_C_OCTAVE;
    ticks = Plan(FS_LOG2_C_OCTAVE, 20000, 1000);
    EXPECT_EQ(LabelAt(ticks, at(261.63)), "C4");

    // 280 pixels per octave: semitone ticks, named at C, E and A.
    axis.width = 4000;
    axis.kind = FS_LOG2_A_OCTAVE;
    ticks = Plan(FS_LOG2_A_OCTAVE, 20000, 4000);
    EXPECT_EQ(LabelAt(ticks, at(440)), "A4");
    // The number of a note changes at C, not at A, so the C above A4 is already C5 even on the
    // axis whose octaves start at A.
    EXPECT_EQ(LabelAt(ticks, at(523.2511)), "C5");
    EXPECT_EQ(LabelAt(ticks, at(659.2551)), "E5");
    EXPECT_EQ(LabelAt(ticks, at(493.8833)), "") << "B is not named at this width";

    // The index picks the name and wraps after 12, while the frequency decides the octave. 1 Hz
    // lies just below the C at 1.02 Hz, so it still belongs to octave -5, and index 1 makes it
    // C#-5. Above 532480 Hz there is no name, only "?".
    const struct {
        double hz;
        int index;
        const char* name;
    } names[] = {{523.25, 12, "C5"}, {440, 9, "A4"},   {261.63, 0, "C4"}, {1, 1, "C#-5"},
                 {532480, 0, "C14"}, {532481, 0, "?"}, {1e9, 7, "?"}};
    char text[16];
    for (const auto& c : names) {
        SCOPED_TRACE(c.hz);
        NoteName(c.hz, c.index, text, sizeof(text));
        EXPECT_STREQ(text, c.name);
    }
}

// The labels of one decade (or octave) of a log axis.
std::vector<std::string> LabelsBetween(const std::vector<ScaleTick>& ticks, int from, int to) {
    std::vector<std::string> labels;
    for (const std::string& l : Labels(ticks)) {
        // Labels with a k have to be skipped before the conversion, because std::stoi would read
        // "1.5k" as 1 and count it among the small values.
        if (l.find('k') != std::string::npos) continue;
        const int value = std::stoi(l);
        // The upper end is exclusive, so the start of the next decade or octave does not count as
        // part of this one.
        if (value >= from && value < to) labels.push_back(l);
    }
    return labels;
}

TEST(ScaleTicks, Log10LabelsThinWithThePixelsPerDecade) {
    // 1..10000 Hz: four decades, P = width / 4 against a 28-pixel label.
    const struct {
        // Log ticks crowd together towards the end of a decade, so labels go missing there first.
        // At width 1600 a decade has 400 pixels: from 500 to 600 there are 32, enough for a
        // 28-pixel label, but from 600 to 700 only 27, and 700 is left out. At width 100 a decade
        // is 25 pixels wide and 100 itself loses its label.
        double width;
        std::vector<std::string> hundreds;
    } cases[] = {
        {5000,
         {"100", "150", "200", "250", "300", "350", "400", "450", "500", "550", "600", "650", "700",
          "750", "800", "850", "900", "950"}},
        {2400,
         {"100", "150", "200", "250", "300", "350", "400", "450", "500", "600", "700", "800",
          "900"}},
        {1600, {"100", "150", "200", "300", "400", "500", "600", "800"}},
        {800, {"100", "200", "500"}},
        {400, {"100"}},
        {100, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(LabelsBetween(Plan(FS_LOG10, 10000, c.width), 100, 1000), c.hundreds);
    }
}

TEST(ScaleTicks, Log2LabelsThinWithThePixelsPerOctave) {
    // 1..16384 Hz: fourteen octaves, P = width / 14; the octave at 256 Hz has n = 0.
    const struct {
        // An octave is first divided into eighths, then quarters, then halves, until only its
        // start is named. Narrower still, whole octaves are passed over: at width 200 an octave
        // has 14 pixels, and 256 and 4096, four octaves or 57 pixels apart, keep their labels
        // while 512 loses its own.
        double width;
        std::vector<std::string> octave;  // 256 .. 511
        bool labels512;
        bool labels4096;
    } cases[] = {
        {7000, {"256", "288", "320", "352", "384", "416", "448", "480"}, true, true},
        {3500, {"256", "320", "384", "448"}, true, true},
        {2000, {"256", "384"}, true, true},
        {1000, {"256"}, true, true},
        {500, {"256"}, false, true},
        {200, {"256"}, false, true},
        {100, {}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const std::vector<ScaleTick> ticks = Plan(FS_LOG2_HZ, 16384, c.width);
        EXPECT_EQ(LabelsBetween(ticks, 256, 512), c.octave);
        // The range 512..513 can hold only the label 512 itself, so the count is either 1 or 0.
        EXPECT_EQ(LabelsBetween(ticks, 512, 513).size(), c.labels512 ? 1u : 0u);
        const std::vector<std::string> all = Labels(ticks);
        // 4096 is shortened to "4.10k", which LabelsBetween passes over, so it is searched for by
        // its text among all labels.
        EXPECT_EQ(std::count(all.begin(), all.end(), "4.10k"), c.labels4096 ? 1 : 0);
    }
    // Fractions of a hertz are never ticked between octave starts.
    for (const ScaleTick& t : Plan(FS_LOG2_HZ, 16384, 7000)) {
        const std::string label = t.label;
        // Labels with a k are exempt, since their point separates thousands and does not mean a
        // fraction of a hertz.
        if (!t.major && !label.empty() && label.find('k') == std::string::npos) {
            EXPECT_EQ(label.find('.'), std::string::npos) << label;
        }
    }
}

TEST(ScaleTicks, OneOctaveAxesThinTheirNames) {
    const struct {
        FrequencyScaleKind kind;
        double width;
        // On 320 pixels each of sixteen fractions has 20 pixels: names 20 wide all fit, names 30
        // wide only at every eighth, names 50 wide only at every quarter. On 240 pixels a semitone
        // has 20 pixels, enough for names 16 wide. At 160 it has 13, which leaves the naturals,
        // and at 100 only every fourth semitone is named.
        ScaleLabelWidths widths;
        std::vector<std::string> labels;
    } cases[] = {
        {FS_OCTAVE_FRACTIONS,
         320,
         {kLabelWidth, 20, 0},
         {"1", "+1/16", "+1/8", "+3/16", "+1/4", "+5/16", "+3/8", "+7/16", "+1/2", "+9/16", "+5/8",
          "+11/16", "+3/4", "+13/16", "+7/8", "+15/16"}},
        {FS_OCTAVE_FRACTIONS,
         320,
         {kLabelWidth, 30, 0},
         {"1", "+1/8", "+1/4", "+3/8", "+1/2", "+5/8", "+3/4", "+7/8"}},
        {FS_OCTAVE_FRACTIONS, 320, {kLabelWidth, 50, 0}, {"1", "+1/4", "+1/2", "+3/4"}},
        {FS_OCTAVE_SEMITONES,
         240,
         {kLabelWidth, 0, 16},
         {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"}},
        {FS_OCTAVE_SEMITONES, 160, {kLabelWidth, 0, 16}, {"C", "D", "E", "F", "G", "A", "B"}},
        {FS_OCTAVE_SEMITONES, 100, {kLabelWidth, 0, 16}, {"C", "E", "G#"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.width);
        // The visible range does not matter to them.
        const std::vector<ScaleTick> ticks = Plan(c.kind, 2, c.width, 0.3, 0.6, c.widths);
        EXPECT_EQ(Labels(ticks), c.labels);
        // Only the names are thinned. The number of ticks stays the same at every width.
        EXPECT_EQ(ticks.size(), c.kind == FS_OCTAVE_FRACTIONS ? 16u : 12u) << "every tick major";
        for (const ScaleTick& t : ticks) EXPECT_TRUE(t.major);
    }
}

// Seven pixels a character, as a plain stand-in for the font.
double SevenPerCharacter(const char* text) {
    // A fixed width for each character makes the expected positions easy to work out: "200" is 21
    // pixels wide, whatever font is installed.
    return 7.0 * static_cast<double>(std::string(text).size());
}

ScaleTick Labelled(float x, bool major, const char* text) {
    ScaleTick tick;
    tick.x = x;
    tick.major = major;
    // snprintf cuts a text that is too long for the label and still ends it with a zero.
    std::snprintf(tick.label, sizeof tick.label, "%s", text);
    return tick;
}

TEST(ScaleTicks, CrowdedAndCutLabelsAreLeftOut) {
    // A frame ending at 200 and labels at least 4 pixels apart.
    const struct {
        // "200" at 179 ends exactly at 200 and stays, but at 180 it would end at 201 and goes.
        // "500" at 100 ends at 121, so a label at 125 is just far enough away and one at 124 is
        // not. In such a conflict the major label wins on either side; between two majors the
        // earlier one does, so A5 at 110 yields to A4, which ends at 114.
        const char* what;
        std::vector<ScaleTick> ticks;
        std::vector<std::string> kept;
    } cases[] = {
        {"the last label ends at the edge",
         {Labelled(10, true, "1"), Labelled(179, true, "200")},
         {"1", "200"}},
        {"the last label would be cut by the edge",
         {Labelled(10, true, "1"), Labelled(180, true, "200")},
         {"1"}},
        {"a gap of exactly 4 pixels is enough",
         {Labelled(100, false, "500"), Labelled(125, true, "1k")},
         {"500", "1k"}},
        {"a minor label gives way to the major one after it",
         {Labelled(100, false, "500"), Labelled(124, true, "1k")},
         {"1k"}},
        {"and to the major one before it",
         {Labelled(100, true, "100"), Labelled(124, false, "150")},
         {"100"}},
        {"of two majors the left one stays",
         {Labelled(100, true, "A4"), Labelled(110, true, "A5"), Labelled(130, true, "A6")},
         {"A4", "A6"}},
        {"ticks without labels stay ticks", {Labelled(190, false, "")}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy, because labels are emptied in place and the original is still needed for
        // comparing the number of ticks.
        std::vector<ScaleTick> ticks = c.ticks;
        DropCrowdedScaleLabels(ticks, 200, 4, SevenPerCharacter);
        EXPECT_EQ(ticks.size(), c.ticks.size()) << "every tick stays";
        EXPECT_EQ(Labels(ticks), c.kept);
    }
}

TEST(ScaleTicks, RulerLabelsShowWholeAndApart) {
    // The axes of the ruler gallery: 560 pixels from x = 10.
    const struct {
        FrequencyScaleKind kind;
        double maximum;
    } axes[] = {{FS_LINEAR, 22050},        {FS_LOG10, 22050},         {FS_LOG2_HZ, 22050},
                {FS_LOG2_A_OCTAVE, 22050}, {FS_LOG2_C_OCTAVE, 22050}, {FS_TIME_MSEC, 2}};
    for (const auto& a : axes) {
        SCOPED_TRACE(a.kind);
        std::vector<ScaleTick> ticks = Plan(a.kind, a.maximum, 560);
        const std::vector<std::string> planned = Labels(ticks);
        // The right edge is the axis start plus its width, 10 + 560.
        DropCrowdedScaleLabels(ticks, 570, 4, SevenPerCharacter);
        const std::vector<std::string> kept = Labels(ticks);
        // The later checks would also pass if every label had been removed, so at least half of
        // the planned ones must survive.
        EXPECT_GE(kept.size(), planned.size() / 2) << "thinned, not emptied";
        // Far to the left, so the first label cannot fail the check of the gap before it.
        double lastRight = -1e9;
        for (const ScaleTick& t : ticks) {
            if (t.label[0] == 0) continue;
            const double right = t.x + SevenPerCharacter(t.label);
            EXPECT_LE(right, 570) << t.label << " is cut by the right edge";
            // Ticks that lost their label were skipped above, so the gap is measured between
            // labels that are really shown.
            EXPECT_GE(t.x, lastRight + 4) << t.label << " runs into the label before it";
            lastRight = right;
        }
    }
    // Decades outrank the multiples between them.
    std::vector<ScaleTick> log10 = Plan(FS_LOG10, 22050, 560);
    // Decades are the major ticks of this axis, so a neighbouring multiple has to give way to them
    // and none of the five may disappear.
    DropCrowdedScaleLabels(log10, 570, 4, SevenPerCharacter);
    const std::vector<std::string> kept = Labels(log10);
    for (const char* decade : {"1", "10", "100", "1k", "10k"})
        EXPECT_NE(std::find(kept.begin(), kept.end(), decade), kept.end()) << decade;
}

TEST(ScaleTicks, AxesThatCannotBeDrawnGiveNoTicks) {
    const struct {
        FrequencyScaleKind kind;
        // Each row breaks one condition: a maximum that is zero, negative or not finite, a width
        // that is zero or NAN, or a visible part that is empty or reversed. The log kinds start at
        // 1 Hz, so a maximum of 1 leaves them no length and 0.5 a negative one. NAN compares false
        // with everything, so a plain test for "too small" would let it through.
        double maximum, width, low, high;
    } cases[] = {
        {FS_LINEAR, 0, 600, 0, 1},
        {FS_LINEAR, -5, 600, 0, 1},
        {FS_LINEAR, NAN, 600, 0, 1},
        {FS_LINEAR, 100, 0, 0, 1},
        {FS_LINEAR, 100, 600, 0.5, 0.5},
        {FS_LINEAR, 100, 600, 0.6, 0.5},
        {FS_LOG10, 1, 600, 0, 1},
        {FS_LOG2_HZ, 0.5, 600, 0, 1},
        {FS_LOG2_A_OCTAVE, INFINITY, 600, 0, 1},
        {FS_TIME_MSEC, 2, NAN, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " max " << c.maximum << " w " << c.width);
        EXPECT_TRUE(Plan(c.kind, c.maximum, c.width, c.low, c.high).empty());
    }
    // A huge axis or a narrow frame still ends.
    EXPECT_LE(Plan(FS_LINEAR, 1e30, 600).size(), 8192u);
    // A million pixels leave room for very many ticks across thirty decades, so here the limit of
    // 8192 matters for the density and not only for the length of the axis.
    EXPECT_LE(Plan(FS_LOG10, 1e30, 1e6).size(), 8192u);
    // 3e38 is close to the largest float, so stepping up octave by octave must also end where
    // doubling could run past that range.
    EXPECT_LE(Plan(FS_LOG2_C_OCTAVE, 3e38, 1e6).size(), 8192u);
}

}  // namespace
