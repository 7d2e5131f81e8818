#pragma once
// PTimecode: a signed time in microseconds, with conversions to and from frames of a
// frame-rate type, SMPTE-style timecode text and duration text.
//
// Frame-rate types: 0 hundredths (100/s, shown after a dot), 1 the caller's rate, 2 100,
// 3 75, 4 30, 5 and 6 29.97, 8 24, 9 18, 7 and every other value 25.

#include <cstddef>
#include <cstdint>

class PTimecode {
public:
    static constexpr int64_t kMicrosPerSecond = 1000000;
    static constexpr int64_t kMicrosPerMinute = 60 * kMicrosPerSecond;
    static constexpr int64_t kMicrosPerHour = 60 * kMicrosPerMinute;
    // Room for every timecode of a rate up to 100, and for every duration.
    static constexpr size_t kTimecodeTextSize = 12;
    static constexpr size_t kDurationTextSize = 64;

    explicit PTimecode(int64_t micros = 0) : micros_(micros) {}
    PTimecode(const char* text, int32_t type, float rate) { SetFromText(text, type, rate); }
    static PTimecode PTimecodeFromText(const char* text, int32_t type, float rate) {
        return PTimecode(text, type, rate);
    }
    static PTimecode PTimecodeFromFrames(int64_t frames, int32_t type, float rate);

    // The rate a type stands for.
    static float FrameRate(int32_t type, float rate);

    void SetTo(int64_t micros) { micros_ = micros; }
    int64_t Micros() const { return micros_; }
    // "hh:mm:ss:ff", or "hh:mm:ss.hh" for type 0; missing fields read as 0.
    int64_t SetFromText(const char* text, int32_t type, float rate);
    int64_t SetFromFrames(int64_t frames, int32_t type, float rate);
    int64_t ToFrames(int32_t type, float rate) const;
    int64_t ToFramesRounded(int32_t type, float rate) const;
    // hours (at most 255) << 24 | minutes << 16 | seconds << 8 | last field; 0 when negative.
    uint32_t Packed(int32_t type, float rate) const;

    // "%02d:%02d:%02d:%02d" ("...%02d.%02d" for type 0); "--:--:--:--" (or "--:--:--.--")
    // for a negative time or more than 99 hours. Cut to size.
    void FormatTimecode(char* out, int32_t type, float rate, size_t size = kTimecodeTextSize) const;
    // "1 hour 2 mins 5 secs", "1 min 1 sec", "0 sec"; "--:--:--" when negative.
    void FormatDuration(char* out, size_t size = kDurationTextSize) const;

    bool operator==(const PTimecode& other) const { return micros_ == other.micros_; }
    bool operator!=(const PTimecode& other) const { return micros_ != other.micros_; }
    bool operator<(const PTimecode& other) const { return micros_ < other.micros_; }
    bool operator<=(const PTimecode& other) const { return micros_ <= other.micros_; }
    bool operator>(const PTimecode& other) const { return micros_ > other.micros_; }
    bool operator>=(const PTimecode& other) const { return micros_ >= other.micros_; }
    PTimecode operator+(const PTimecode& other) const;
    PTimecode operator-(const PTimecode& other) const;

private:
    struct Fields {
        int64_t hours;
        int32_t minutes;
        int32_t seconds;
        int64_t last;
    };
    Fields Split(int32_t type, float rate) const;

    int64_t micros_ = 0;
};
