// The slider's value texts: every specifier printed, ranges, typed values read back, the
// beat fractions, the decibel conversions and the percent bytes.
#include "ui/controls/sliders/SliderFormats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The text is copied into a std::string, because the PString it was formatted into ends with this
// function.
std::string Value(const char* format, float v) {
    PString out;
    FormatSliderValue(out, format, v);
    return out.String();
}

std::string Range(const char* format, float a, float b) {
    PString out;
    FormatSliderRange(out, format, a, b);
    return out.String();
}

TEST(SliderFormats, ValueTexts) {
    struct Case {
        const char* format;
        float value;
        const char* text;
    };
    // Worked values: %s cuts 60.7 to note 60, and 128 prints as note 0 does. %.0f takes halves
    // upwards, 2.5 to 3 and -2.5 to -2. %4B divides by 4 after keeping the low 16 bits, so 65536 +
    // 8 gives 2.00. %0F multiplies by 100, and %0R does so with 1 - value. %16S counts in steps of
    // 64 and %32S in steps of 32, rounded down: 200 gives 3/16 and 6/32.
    const Case cases[] = {
        {"%s", 60.7f, "C4"},
        {"%s", 128, "C-1"},
        {"%s", 61, "C#4"},
        {"Note: %s", 127, "Note: G9"},
        {"%.0f", 2.5f, "3"},
        {"%.0f", -2.5f, "-2"},
        {"Velocity: %.0f", 12.5f, "Velocity: 13"},
        {"%0dB", -60, "-\xe2\x88\x9e"},
        {"%0dB", -59.95f, "-60.0"},
        {"%0dB dB", -12.3f, "-12.3 dB"},
        {"%0dB dB", -80, "-\xe2\x88\x9e dB"},
        {"%4B", 7, "1.75"},
        {"%4B", 65536 + 8, "2.00"},
        {"%0F %%", 0.25f, "25 %"},
        {"[b]%0F%%[/b]", 0.5f, "[b]50%[/b]"},
        {"%1F", 0.125f, "12.5"},
        {"%0R", 0.25f, "75"},
        {"%8s", 12, "1 1/2 beats"},
        {"%8S", 12, "1 1/2"},
        {"%16S", 200, "3/16"},
        {"%32S", 200, "6/32"},
        {"%+16S", 128, "+2/16"},
        {"%+32S", -64, "-2/32"},
        {"%.2f", 1.5f, "1.50"},
        {"%g Hz", 440, "440 Hz"},
        {"plain", 3, "plain"},
        {"", 3, ""},
        {nullptr, 3, ""},
        // Integer conversions get the value truncated, not the bits of a double.
        {"%d", 42.9f, "42"},
        {"%3d%%", -7.5f, " -7%"},
        {"%x", 255, "ff"},
        {"%ld items", 12, "12 items"},
        // A doubled '%' is text, never the start of a specifier.
        {"100%%s %.0f", 2.5f, "100%s 3"},
        {"%%%s", 60, "%C4"},
        {"%%0F %0F", 0.5f, "%0F 50"},
        // Conversions that take no number are printed as written.
        {"%n%p", 1, "%n%p"},
    };
    for (const Case& c : cases) {
        // The null format is one of the cases, and the trace needs a printable text for it.
        SCOPED_TRACE(c.format ? c.format : "(null)");
        EXPECT_EQ(Value(c.format, c.value), c.text) << c.value;
    }
}

TEST(SliderFormats, FormatsOfAnyLengthArePrintedWhole) {
    // A name far longer than a typical fixed buffer shows that the text is neither cut nor
    // overrun.
    std::string longName(1000, 'x');
    EXPECT_EQ(Value((longName + ": %.0f").c_str(), 7), longName + ": 7");
    std::string manyConversions;
    // The 300 pairs are 600 characters of format that print as 300, and the conversion behind them
    // still has to be found and filled.
    for (int i = 0; i < 300; ++i) manyConversions += "%%";
    EXPECT_EQ(Value((manyConversions + "%d").c_str(), 5), std::string(300, '%') + "5");
}

TEST(SliderFormats, RangeTexts) {
    struct Case {
        const char* format;
        float a, b;
        const char* text;
    };
    // The first specifier takes a and the second takes b. With one specifier only a is printed, as
    // in "Keys C#4" for 61 and 62. The special specifiers scale both ends: %4B turns 2 and 6 into
    // 0.50 and 1.50.
    const Case cases[] = {
        {"%s-%s", 60, 72, "C4-C5"},
        {"Keys %s", 61, 62, "Keys C#4"},
        {"%8s-%8s", 4, 16, " 1/2 beat-2 beats"},
        {"%8S-%8S", 4, 16, " 1/2-2"},
        {"%4B-%4B", 2, 6, "0.50-1.50"},
        {"%0F-%0F %%", 0.25f, 0.75f, "25-75 %"},
        {"%0F", 0.25f, 0.75f, "25"},
        {"Range: %.0f-%.0f", 10, 90, "Range: 10-90"},
        {"%d..%d", 3.7f, 9.2f, "3..9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(Range(c.format, c.a, c.b), c.text);
    }
}

TEST(SliderFormats, TypedValuesAreReadBack) {
    struct Case {
        const char* text;
        const char* format;
        float value;
    };
    // Reading undoes the scale of the format: 1.75 with %4B is 1.75 * 4 = 7, 25 with %0F is 0.25,
    // and 75 with %0R is 1 - 0.75 = 0.25. Notes may be typed in either case and with flats, so Db4
    // equals C#4. Infinity in decibels becomes the finite -100. Text that is no number or note
    // gives 0, which a caller cannot tell from a typed 0 or C-1.
    const Case cases[] = {
        {"C#4", "%s", 61},
        {"c#4", "%s", 61},
        {"Db4", "%s", 61},
        {"dB4", "Note %s", 61},
        {"C-1", "%s", 0},
        {"G9", "%s", 127},
        {"H4", "%s", 0},
        {"3 1/2", "%8s", 24},
        {"2", "%8S", 16},
        {"1.75", "%4B", 7},
        {"25", "%0F %%", 0.25f},
        {"12.5", "%1F", 0.125f},
        {"50", "%.1p", 0.5f},
        {"75", "%0R", 0.25f},
        {"-inf", "%0dB dB", -100},
        {"infinite", "%0dB", -100},
        {"-12.5", "%0dB dB", -12.5f},
        {"12.5", "%.0f", 12.5f},
        {"7/16", "%16S", 7},
        {"3.25", nullptr, 3.25f},
        {"abc", nullptr, 0},
        {"abc", "%.2f", 0},
        {"nan", "%.2f", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " with " + (c.format ? c.format : "(null)"));
        EXPECT_FLOAT_EQ(ParseSliderValue(c.text, c.format), c.value);
    }
    EXPECT_EQ(ParseSliderValue(nullptr, "%s"), 0);
}

TEST(SliderFormats, EveryNoteNameReadsBackAsItsNote) {
    // A full round trip over the 128 notes, which would catch a name that two notes share or that
    // the reader takes for another octave.
    for (int n = 0; n < 128; ++n) {
        PString text;
        FormatSliderValue(text, "%s", static_cast<float>(n));
        EXPECT_EQ(ParseSliderValue(text.String(), "%s"), n) << text.String();
    }
    EXPECT_STREQ(SliderNoteName(60), "C4");
    // The name lookup ends at 127 and returns null beyond it, so a caller that uses it directly
    // has to check the result.
    EXPECT_EQ(SliderNoteName(128), nullptr);
}

TEST(SliderFormats, BeatFractions) {
    struct Case {
        int16_t eighths;
        const char* withUnit;
        const char* plain;
    };
    // Twelve eighths are one whole and 4/8, which is reduced to 1/2. A fraction without a whole
    // part starts with a space. The unit is singular up to one beat and plural above it, and zero
    // takes the plural too.
    const Case cases[] = {
        {1, " 1/8 beat", " 1/8"},
        {8, "1 beat", "1"},
        {12, "1 1/2 beats", "1 1/2"},
        {0, "0 beats", "0"},
        {-1, "-1 7/8 beat", "4294967295 7/8"},
        {9, "1 1/8 beats", "1 1/8"},
        {7, " 7/8 beat", " 7/8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eighths);
        EXPECT_STREQ(FormatBeatFraction(c.eighths, true), c.withUnit);
        EXPECT_STREQ(FormatBeatFraction(c.eighths, false), c.plain);
    }
    // The two forms keep their own texts.
    const char* a = FormatBeatFraction(12, true);
    // Called while a is still in use. If both forms wrote into one shared buffer, a would now read
    // "1".
    const char* b = FormatBeatFraction(8, false);
    EXPECT_STREQ(a, "1 1/2 beats");
    EXPECT_STREQ(b, "1");
}

TEST(SliderFormats, Decibels) {
    // The second argument is the floor. An amplitude of 0 or below has no logarithm and gives the
    // floor, and so does 1e-9, which would be -180 dB. Half the amplitude is 20 * log10(0.5) =
    // -6.0206.
    EXPECT_FLOAT_EQ(AmplitudeToDecibels(1, -96), 0);
    EXPECT_NEAR(AmplitudeToDecibels(0.5f, -96), -6.0206f, 1e-4);
    EXPECT_FLOAT_EQ(AmplitudeToDecibels(0, -96), -96);
    EXPECT_FLOAT_EQ(AmplitudeToDecibels(-1, -96), -96);
    EXPECT_FLOAT_EQ(AmplitudeToDecibels(1e-9f, -96), -96);
    EXPECT_NEAR(DecibelsToAmplitude(-6.0206f, -96), 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(DecibelsToAmplitude(0, -96), 1);
    // At the floor or below the result is exactly 0, not the small amplitude of about 0.000016
    // that the formula would give for -96 dB.
    EXPECT_FLOAT_EQ(DecibelsToAmplitude(-96, -96), 0);
    EXPECT_FLOAT_EQ(DecibelsToAmplitude(-120, -96), 0);
}

TEST(SliderFormats, PercentBytes) {
    struct Case {
        uint8_t byte;
        int32_t percent;
    };
    const Case both[] = {{242, -5}, {255, 100}, {1, -100},  {0, 0},
                         {13, 5},   {247, 95},  {229, -10}, {8, -95}};
    // Each pair is checked in both directions, so a change to one conversion without the other
    // shows up here.
    for (const Case& c : both) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(PercentFromByte(c.byte), c.percent);
        EXPECT_EQ(ByteFromPercent(c.percent), c.byte);
    }
    // Percentages outside -100 to 100 are clamped to the bytes of the two ends. Values between
    // steps go down, so 7 is written as 5.
    EXPECT_EQ(ByteFromPercent(100000), 255);
    EXPECT_EQ(ByteFromPercent(-100000), 1);
    EXPECT_EQ(ByteFromPercent(7), 13) << "rounded down to a step of 5";
    // Every byte the table writes reads back as the percent it came from.
    for (int p = -100; p <= 100; p += 5) EXPECT_EQ(PercentFromByte(ByteFromPercent(p)), p) << p;
}

}  // namespace
