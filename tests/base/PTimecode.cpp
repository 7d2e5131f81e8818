/*
 * Checks a time value held as a count of microseconds and its conversion to and from timecode
 * text, frame counts, duration text and a packed number. A type number chooses the frame rate, and
 * the separate rate argument counts only for type 1. The tests concentrate on limits: missing
 * fields, unusable rates, values too large for their field, and negative times.
 */
#include "base/strings/PTimecode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

std::string Timecode(int64_t micros, int32_t type, float rate = 0) {
    // The buffer has the size the class states for this text, and the result is copied into a
    // string before the buffer goes.
    char text[PTimecode::kTimecodeTextSize];
    PTimecode(micros).FormatTimecode(text, type, rate);
    return text;
}

std::string Duration(int64_t micros) {
    char text[PTimecode::kDurationTextSize];
    PTimecode(micros).FormatDuration(text);
    return text;
}

}  // namespace

TEST(PTimecode, ParsesTimecodeText) {
    // Frames become a fraction of a second by the rate of the type: 12 frames at 25 are 0.48 s, so
    // the fourth case gives 1480000. Fractions of a microsecond are cut, as 29 frames at 30 give
    // 966666. The hours in the last case are limited to 2147483647, which keeps the product within
    // 64 bits.
    struct Case {
        const char* text;
        int32_t type;
        float rate;
        int64_t micros;
    } cases[] = {
        {"01:00:00:00", 4, 0, 3600000000},
        {"00:59:59:29", 4, 0, 3599966666},
        {"00:40:00.50", 4, 0, 2400500000},  // a dot means hundredths whatever the type
        {"00:00:01:12", 7, 0, 1480000},
        {"00:00:00:10", 1, 50, 200000},
        {"00:00:00:10", 1, 0, 0},  // no usable rate: the frames count for nothing
        {"00:00:00:10", 1, NAN, 0},
        {"02", 4, 0, 7200000000},  // missing fields read as 0
        {"", 4, 0, 0},
        {"1:2", 4, 0, 3720000000},
        {"99999999999:00:00:00", 4, 0, 2147483647ll * 3600000000ll},
    };
    for (const auto& c : cases) {
        PTimecode timecode;
        EXPECT_EQ(timecode.SetFromText(c.text, c.type, c.rate), c.micros) << c.text;
        EXPECT_EQ(PTimecode::PTimecodeFromText(c.text, c.type, c.rate).Micros(), c.micros);
    }
    PTimecode none;
    EXPECT_EQ(none.SetFromText(nullptr, 4, 0), 0);
}

TEST(PTimecode, ConvertsFrames) {
    EXPECT_EQ(PTimecode(1000000).ToFrames(5, 0), 30);
    // 0.99 s at 30 frames is 29.7, which is cut to 29 here and rounded to 30 below.
    EXPECT_EQ(PTimecode(990000).ToFrames(4, 0), 29);
    EXPECT_EQ(PTimecode(990000).ToFramesRounded(4, 0), 30);
    EXPECT_EQ(PTimecode::PTimecodeFromFrames(30, 7, 0).Micros(), 1200000);
    EXPECT_EQ(PTimecode::PTimecodeFromFrames(75, 3, 0).Micros(), 1000000);
    EXPECT_EQ(PTimecode::PTimecodeFromFrames(48, 1, 48).Micros(), 1000000);
    EXPECT_EQ(PTimecode::PTimecodeFromFrames(48, 1, 0).Micros(), 0);  // no division by zero
    // A result too large for 64 bits stops at the largest value.
    EXPECT_EQ(PTimecode::PTimecodeFromFrames(INT64_MAX, 1, 1).Micros(), INT64_MAX);
    EXPECT_EQ(PTimecode(2000000).ToFrames(1, 1e30f), INT64_MAX);
    // Indexed by type. The 48 in second place is the caller's rate, which the other types ignore.
    const float rates[] = {100, 48, 100, 75, 30, 29.97f, 29.97f, 25, 24, 18, 25, 25};
    for (int32_t type = 0; type < 12; ++type) {
        EXPECT_EQ(PTimecode::FrameRate(type, 48), rates[type]) << type;
    }
}

TEST(PTimecode, FormatsTimecodesAndDurations) {
    EXPECT_EQ(Timecode(3661500000, 0), "01:01:01.50");
    EXPECT_EQ(Timecode(3661500000, 4), "01:01:01:15");
    EXPECT_EQ(Timecode(0, 8), "00:00:00:00");
    EXPECT_EQ(Timecode(-1, 4), "--:--:--:--");
    EXPECT_EQ(Timecode(-1, 0), "--:--:--.--");
    // The hours have two digits, so 100 hours give dashes just as negative times do.
    EXPECT_EQ(Timecode(100 * PTimecode::kMicrosPerHour, 4), "--:--:--:--");
    EXPECT_EQ(Timecode(99 * PTimecode::kMicrosPerHour, 4), "99:00:00:00");
    // A huge caller's rate is cut to the buffer, not written past it.
    EXPECT_EQ(Timecode(500000, 1, 1e9f), "00:00:00:50");

    EXPECT_EQ(Duration(3725000000), "1 hour 2 mins 5 secs");
    EXPECT_EQ(Duration(7322000000), "2 hours 2 mins 2 secs");
    EXPECT_EQ(Duration(61000000), "1 min 1 sec");
    // Fractions of a second are cut, not rounded up to a minute.
    EXPECT_EQ(Duration(59999999), "59 secs");
    EXPECT_EQ(Duration(0), "0 sec");
    EXPECT_EQ(Duration(-5000000), "--:--:--");
}

TEST(PTimecode, PacksFieldsAndCompares) {
    EXPECT_EQ(PTimecode(300 * PTimecode::kMicrosPerHour).Packed(4, 0) >> 24, 255u);
    // One byte each for hours, minutes, seconds and frames: 1, 1, 1 and 15. Hours above 255 are
    // held at 255, as the check before shows.
    EXPECT_EQ(PTimecode(3661500000).Packed(4, 0), 0x0101010Fu);
    EXPECT_EQ(PTimecode(-1).Packed(4, 0), 0u);

    PTimecode a(10), b(25);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(a <= b);
    EXPECT_TRUE(b > a);
    EXPECT_TRUE(b >= a);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a == PTimecode(10));
    EXPECT_EQ((a + b).Micros(), 35);
    EXPECT_EQ((a - b).Micros(), -15);
    // Addition wraps around at the 64-bit limit, whereas the frame conversions stop there.
    EXPECT_EQ((PTimecode(INT64_MAX) + PTimecode(1)).Micros(), INT64_MIN);
}
