/*
 * Keeps a time as one signed count of microseconds and turns it into frames, packed fields and
 * text, and back. FrameRate picks the frames per second for a type, and the conversions go through
 * it. Text and frame input is scaled to microseconds once, so a later conversion may use another
 * type than the one that set the time. Packing and formatting first rule out negative times, then
 * let Split break the count into fields. Results computed in floating point pass through Truncate,
 * which keeps odd caller rates from overflowing the integer.
 */
#include "base/strings/PTimecode.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Truncates toward zero, held to the 64-bit range (NaN gives 0), so no conversion
// overflows whatever the rate.
int64_t Truncate(double value) {
    if (!(value == value)) return 0;
    // 9.2e18 lies just below 2^63 (about 9.223e18). Casting a double outside the integer's range
    // is undefined, so the limits are tested before the cast.
    if (value >= 9.2e18) return INT64_MAX;
    if (value <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(value);
}

// A usable divisor: a rate that is not a positive finite number counts as none.
bool UsableRate(double rate) {
    return std::isfinite(rate) && rate > 0;
}

// The standard integer conversion, held to the int range.
int32_t ReadInt(const char* text) {
    // Text that starts with no number gives 0, which is how missing fields read as 0. The limits
    // below matter where long is wider than int.
    long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int32_t>(value);
}

const char* SkipDigits(const char* p) {
    while (*p >= '0' && *p <= '9') ++p;
    return p;
}

// One separator, never past the end of the text.
const char* SkipOne(const char* p) {
    return *p ? p + 1 : p;
}

}  // namespace

// The rate argument counts for type 1 only and is returned unchecked, so a caller that divides by
// the result must test it with UsableRate first.
float PTimecode::FrameRate(int32_t type, float rate) {
    switch (type) {
        case 0:
        case 2:
            return 100.0f;
        case 1:
            return rate;
        case 3:
            return 75.0f;
        case 4:
            return 30.0f;
        case 5:
        case 6:
            return 29.97f;
        case 8:
            return 24.0f;
        case 9:
            return 18.0f;
        default:
            return 25.0f;
    }
}

PTimecode PTimecode::PTimecodeFromFrames(int64_t frames, int32_t type, float rate) {
    PTimecode timecode;
    timecode.SetFromFrames(frames, type, rate);
    return timecode;
}

int64_t PTimecode::SetFromText(const char* text, int32_t type, float rate) {
    micros_ = 0;
    if (!text) return micros_;
    const char* p = text;
    int64_t hours = ReadInt(p);
    // Whatever single character ends the field is taken as its separator. At the end of the text p
    // stays put, so "01" gives 1 hour and zeros for the rest.
    p = SkipOne(SkipDigits(p));
    int64_t minutes = ReadInt(p);
    p = SkipOne(SkipDigits(p));
    int64_t seconds = ReadInt(p);
    p = SkipDigits(p);
    char separator = *p;
    int64_t last = separator ? ReadInt(p + 1) : 0;

    // ReadInt holds each field to int, so even INT_MAX hours come to about 7.7e18 and this sum
    // fits in 64 bits.
    micros_ = hours * kMicrosPerHour + minutes * kMicrosPerMinute + seconds * kMicrosPerSecond;
    // The separator in the text, not the type, decides the unit: ".25" adds 25 hundredths, 250000
    // micros, while ":12" with type 8 adds 12 / 24 s, 500000 micros.
    if (separator == '.') {
        micros_ += last * 10000;
    } else {
        float perSecond = FrameRate(type, rate);
        if (UsableRate(perSecond)) {
            micros_ += Truncate(static_cast<float>(last) * 1000000.0f / perSecond);
        }
    }
    return micros_;
}

int64_t PTimecode::SetFromFrames(int64_t frames, int32_t type, float rate) {
    double perSecond = FrameRate(type, rate);
    // An unusable rate sets the time to 0 instead of dividing by it. Frame 1 at 30 per second
    // becomes 33333 micros, the fraction being dropped.
    micros_ = UsableRate(perSecond)
                  ? Truncate(static_cast<double>(frames) * 1000000.0 / perSecond + 0.05)
                  : 0;
    return micros_;
}

int64_t PTimecode::ToFrames(int32_t type, float rate) const {
    // The 0.05 makes up for the fraction lost in SetFromFrames: 33333 micros at 30 per second is
    // 0.99999 frames, which would truncate to 0 but gives 1 here. The rate needs no check, as it
    // only multiplies and Truncate copes with NaN and infinity.
    return Truncate(static_cast<double>(micros_) * FrameRate(type, rate) * 0.000001 + 0.05);
}

int64_t PTimecode::ToFramesRounded(int32_t type, float rate) const {
    // Goes to the nearest frame for times from zero up: 30000 micros at 25 per second is 0.75
    // frames, so this gives 1 where ToFrames gives 0.
    return Truncate(static_cast<double>(micros_) * FrameRate(type, rate) * 0.000001 + 0.5);
}

// Takes off the largest unit first and passes the remainder down. 3723500000 micros gives 1 h, 2
// min, 3 s and a rest of 500000, which is 15 frames at type 4 or 50 hundredths at type 0. The
// remainder of a negative time is negative too, so callers exclude those first.
PTimecode::Fields PTimecode::Split(int32_t type, float rate) const {
    Fields f;
    f.hours = micros_ / kMicrosPerHour;
    int64_t rest = micros_ % kMicrosPerHour;
    f.minutes = static_cast<int32_t>(rest / kMicrosPerMinute);
    rest %= kMicrosPerMinute;
    f.seconds = static_cast<int32_t>(rest / kMicrosPerSecond);
    rest %= kMicrosPerSecond;
    float scaled = type == 0 ? static_cast<float>(rest) * 0.0001f
                             : static_cast<float>(rest) * FrameRate(type, rate) * 0.000001f;
    f.last = Truncate(static_cast<double>(scaled) + 0.05);
    return f;
}

uint32_t PTimecode::Packed(int32_t type, float rate) const {
    if (micros_ < 0) return 0;
    Fields f = Split(type, rate);
    // Hours are held at 255 because the shift would push higher bits out of the word. 1 h 2 min 3
    // s and 15 frames pack to 0x0102030F.
    uint32_t hours = f.hours > 255 ? 255 : static_cast<uint32_t>(f.hours);
    return hours << 24 | (static_cast<uint32_t>(f.minutes) & 0xFF) << 16 |
           (static_cast<uint32_t>(f.seconds) & 0xFF) << 8 | (static_cast<uint32_t>(f.last) & 0xFF);
}

void PTimecode::FormatTimecode(char* out, int32_t type, float rate, size_t size) const {
    if (!out || size == 0) return;
    // Compares whole hours, so 99:59:59 is still printed; 100 hours would need a third digit.
    if (micros_ < 0 || micros_ / kMicrosPerHour > 99) {
        std::snprintf(out, size, type == 0 ? "--:--:--.--" : "--:--:--:--");
        return;
    }
    Fields f = Split(type, rate);
    std::snprintf(out, size, type == 0 ? "%02d:%02d:%02d.%02lld" : "%02d:%02d:%02d:%02lld",
                  static_cast<int>(f.hours), f.minutes, f.seconds, static_cast<long long>(f.last));
}

void PTimecode::FormatDuration(char* out, size_t size) const {
    if (!out || size == 0) return;
    if (micros_ < 0) {
        std::snprintf(out, size, "--:--:--");
        return;
    }
    // Only hours, minutes and seconds are used here. Type 0 never looks at the rate, so 0 will do,
    // and the part below a second is dropped.
    Fields f = Split(0, 0.0f);
    auto plural = [](int64_t n) { return n >= 2 ? "s" : ""; };
    // Once a larger unit is shown the smaller ones follow even when zero: 3600 s reads "1 hour 0
    // min 0 sec".
    if (f.hours >= 1) {
        std::snprintf(out, size, "%lld hour%s %d min%s %d sec%s", static_cast<long long>(f.hours),
                      plural(f.hours), f.minutes, plural(f.minutes), f.seconds, plural(f.seconds));
    } else if (f.minutes >= 1) {
        std::snprintf(out, size, "%d min%s %d sec%s", f.minutes, plural(f.minutes), f.seconds,
                      plural(f.seconds));
    } else {
        std::snprintf(out, size, "%d sec%s", f.seconds, plural(f.seconds));
    }
}

PTimecode PTimecode::operator+(const PTimecode& other) const {
    // Wraps instead of overflowing.
    return PTimecode(static_cast<int64_t>(static_cast<uint64_t>(micros_) +
                                          static_cast<uint64_t>(other.micros_)));
}

PTimecode PTimecode::operator-(const PTimecode& other) const {
    // Subtracts as unsigned for the same wrapping as operator+, since signed overflow is
    // undefined.
    return PTimecode(static_cast<int64_t>(static_cast<uint64_t>(micros_) -
                                          static_cast<uint64_t>(other.micros_)));
}
