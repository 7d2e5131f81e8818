/*
 * Turns slider values into text and typed text back into values, guided by the specifier the
 * format holds. A formatter works on a copy of the format, replaces the specifier with a plain
 * conversion or finished text, scales the value to match, and leaves the printing to PString. The
 * parser looks for specifiers in the same way and reverses the scaling. Specifiers are tested in a
 * fixed order and the first one found decides. Note names come from tables built once, while beat
 * texts live in per-thread buffers that the next call of the same form overwrites.
 */
#include "ui/controls/sliders/SliderFormats.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Indexed by note % 12, so C has to stay first.
constexpr const char* kFlatClasses[12] = {"C",  "Db", "D",  "Eb", "E",  "F",
                                          "Gb", "G",  "Ab", "A",  "Bb", "B"};

struct NoteNames {
    char sharp[128][6];
    char flat[128][6];
    NoteNames() {
        for (int n = 0; n < 128; ++n) {
            PString name;
            NoteName(name, n, true);
            std::snprintf(sharp[n], sizeof(sharp[n]), "%s", name.String());
            // The octave is n / 12 - 1: note 61 is "Db4" and note 0 is "C-1".
            std::snprintf(flat[n], sizeof(flat[n]), "%s%d", kFlatClasses[n % 12], n / 12 - 1);
        }
    }
};

// The tables are built at the first call and last as long as the program, so pointers into them
// can be handed out.
const NoteNames& Notes() {
    static const NoteNames names;
    return names;
}

// Where the specifier starts as a conversion: a '%' that a doubled "%%" leaves as text
// does not start one. npos when the format holds none from `from` on.
size_t FindSpecifier(const std::string& format, const char* specifier, size_t from = 0) {
    for (size_t at = format.find(specifier, from); at != std::string::npos;
         at = format.find(specifier, at + 1)) {
        // An even run of '%' before the match is plain text, so the match starts a conversion. In
        // "%%s" the match at index 1 has one '%' before it and is passed over.
        size_t percents = 0;
        while (percents < at && format[at - 1 - percents] == '%') ++percents;
        if (percents % 2 == 0) return at;
    }
    return std::string::npos;
}

bool Holds(const std::string& format, const char* specifier) {
    return FindSpecifier(format, specifier) != std::string::npos;
}

// Text that joins a format stands for itself.
std::string Literal(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        out += *p;
        // A single '%' in the text would be taken for a conversion when the format is printed.
        if (*p == '%') out += '%';
    }
    return out;
}

// Rewrites the first `count` occurrences of the specifier (as many as the format holds).
void Rewrite(std::string& format, const char* specifier, const std::string& replacement,
             int count = 1) {
    const size_t length = std::char_traits<char>::length(specifier);
    size_t from = 0;
    for (int i = 0; i < count; ++i) {
        const size_t at = FindSpecifier(format, specifier, from);
        if (at == std::string::npos) return;
        format.replace(at, length, replacement);
        // The search resumes behind the new text, so a replacement is never itself rewritten.
        from = at + replacement.size();
    }
}

// Rewrites the first occurrences of the specifier with the texts in turn.
void RewriteWithTexts(std::string& format, const char* specifier, const char* first,
                      const char* second) {
    Rewrite(format, specifier, Literal(first));
    // The first occurrence is gone by now, so a search from the start finds the second.
    if (second != nullptr) Rewrite(format, specifier, Literal(second));
}

void Print(PString& out, const std::string& format, float a, float b) {
    out = PString(format).FormatValue(a, b);
}

// Casting a float outside the int32_t range is undefined, so NaN becomes 0 and values beyond
// either end stop there before the cast.
int32_t Truncated(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Keeps the low 16 bits instead of clamping, so 65537 gives 1.
int16_t Low16(float value) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(Truncated(value))));
}

// The mask keeps the index inside the table for any value: 128 wraps to note 0 and -1 to note 127.
const char* SharpName(float value) {
    return Notes().sharp[Truncated(value) & 0x7f];
}

bool EqualsNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    // At least one text has ended here, so they match only if both have: "C" is not "C4".
    return *a == *b;
}

double Number(const char* text) {
    const double value = PString(text).ToDouble();
    return std::isnan(value) ? 0.0 : value;
}

// strtol stops at the first character that does not belong to the number, so "3 beats" reads as 3.
double WholeNumber(const char* text) {
    return static_cast<double>(std::strtol(text, nullptr, 10));
}

}  // namespace

// Refuses notes outside the table, where SharpName wraps them.
const char* SliderNoteName(int32_t note) {
    if (note < 0 || note > 127) return nullptr;
    return Notes().sharp[note];
}

// The format copy and v are changed together, so that v always fits the conversion printed at the
// end. A null format counts as empty.
void FormatSliderValue(PString& out, const char* format, float v) {
    std::string f = format != nullptr ? format : "";
    if (Holds(f, "%s")) {
        RewriteWithTexts(f, "%s", SharpName(v), nullptr);
    } else if (Holds(f, "%8s")) {
        RewriteWithTexts(f, "%8s", FormatBeatFraction(Low16(v), true), nullptr);
    } else if (Holds(f, "%8S")) {
        RewriteWithTexts(f, "%8S", FormatBeatFraction(Low16(v), false), nullptr);
    } else if (Holds(f, "%16S")) {
        Rewrite(f, "%16S", "%d/16");
        // The shift divides by 64, so 256 shows as "4/16"; the 32nd forms divide by 32 and show it
        // as "8/32".
        v = static_cast<float>(Truncated(v) >> 6);
    } else if (Holds(f, "%32S")) {
        Rewrite(f, "%32S", "%d/32");
        v = static_cast<float>(Truncated(v) >> 5);
    } else if (Holds(f, "%+16S")) {
        Rewrite(f, "%+16S", "%+d/16");
        v = static_cast<float>(Truncated(v) >> 6);
    } else if (Holds(f, "%+32S")) {
        Rewrite(f, "%+32S", "%+d/32");
        v = static_cast<float>(Truncated(v) >> 5);
    } else if (Holds(f, "%4B")) {
        Rewrite(f, "%4B", "%.2f");
        // A count of quarters: 6 shows as "1.50".
        v = static_cast<float>(Low16(v) * 0.25);
    } else if (Holds(f, "%0F")) {
        Rewrite(f, "%0F", "%.0f");
        v = static_cast<float>(v * 100.0);
    } else if (Holds(f, "%1F")) {
        Rewrite(f, "%1F", "%.1f");
        v = static_cast<float>(v * 100.0);
    } else if (Holds(f, "%0R")) {
        Rewrite(f, "%0R", "%.0f");
        // 0.25 shows as 75.
        v = static_cast<float>((1.0 - v) * 100.0);
    } else if (Holds(f, "%.0f")) {
        // Rounds ties upward before printing: 2.5 becomes 3 and -2.5 becomes -2, where printf
        // would normally round 2.5 to the even 2.
        v = std::floor(v + 0.5f);
    } else if (Holds(f, "%0dB")) {
        // From -60 down the level is silence; the text has no conversion left then.
        Rewrite(f, "%0dB", v > -60 ? "%.1f" : "-\xe2\x88\x9e");
    }
    Print(out, f, v, v);
}

void FormatSliderRange(PString& out, const char* format, float a, float b) {
    std::string f = format != nullptr ? format : "";
    if (Holds(f, "%s")) {
        RewriteWithTexts(f, "%s", SharpName(a), SharpName(b));
    } else if (Holds(f, "%8s") || Holds(f, "%8S")) {
        const bool unit = Holds(f, "%8s");
        // The two forms keep separate texts, so both fractions are alive at once.
        const std::string low = FormatBeatFraction(Low16(a), true);
        // This call overwrites the buffer that low was read from, which is why both are held as
        // string copies.
        const std::string high = FormatBeatFraction(Low16(b), true);
        if (!unit) {
            // Each plain text is placed in the format before the next call reuses its buffer.
            RewriteWithTexts(f, "%8S", FormatBeatFraction(Low16(a), false), nullptr);
            RewriteWithTexts(f, "%8S", FormatBeatFraction(Low16(b), false), nullptr);
        } else {
            RewriteWithTexts(f, "%8s", low.c_str(), high.c_str());
        }
    } else if (Holds(f, "%4B")) {
        // Both conversions are rewritten, since a and b are scaled alike.
        Rewrite(f, "%4B", "%.2f", 2);
        a = static_cast<float>(Low16(a) * 0.25);
        b = static_cast<float>(Low16(b) * 0.25);
    } else if (Holds(f, "%0F")) {
        Rewrite(f, "%0F", "%.0f", 2);
        a = static_cast<float>(a * 100.0);
        b = static_cast<float>(b * 100.0);
    }
    Print(out, f, a, b);
}

// Reverses the formatter's scaling: "50" under "%0F" gives 0.5, "75" under "%0R" gives 0.25 and
// "1.5" under "%4B" gives 6.
float ParseSliderValue(const char* text, const char* format) {
    if (text == nullptr) return 0;
    if (format == nullptr) return static_cast<float>(Number(text));
    const std::string f = format;
    if (Holds(f, "%s")) {
        // Either spelling is accepted in any letter case, so "db4" gives 61. A name found in
        // neither table gives 0, the same as the lowest note.
        for (int n = 0; n < 128; ++n) {
            if (EqualsNoCase(text, Notes().sharp[n]) || EqualsNoCase(text, Notes().flat[n]))
                return static_cast<float>(n);
        }
        return 0;
    }
    if (Holds(f, "%8s") || Holds(f, "%8S")) return static_cast<float>(WholeNumber(text) * 8.0);
    if (Holds(f, "%4B")) return static_cast<float>(Number(text) * 4.0);
    for (const char* percent : {"%0F", "%1F", "%.0p", "%.1p", "%.2p", "%.3p"}) {
        if (Holds(f, percent)) return static_cast<float>(Number(text) * 0.01);
    }
    if (Holds(f, "%0R")) return static_cast<float>(1.0 - Number(text) * 0.01);
    // "%.0f" is ruled out first because the formatter also prefers it to "%0dB". The -100 returned
    // for "inf" lies below -60, so it is shown as silence again.
    if (!Holds(f, "%.0f") && Holds(f, "%0dB") && std::string(text).find("inf") != std::string::npos)
        return -100;
    return static_cast<float>(Number(text));
}

const char* FormatBeatFraction(int16_t n, bool withUnit) {
    static const char* const kEighths[8] = {"",     " 1/8", " 1/4", " 3/8",
                                            " 1/2", " 5/8", " 3/4", " 7/8"};
    thread_local char withUnitText[48];
    thread_local char plainText[48];
    char* text = withUnit ? withUnitText : plainText;
    const size_t size = sizeof(withUnitText);
    if (n == 0) {
        std::snprintf(text, size, "%s", withUnit ? "0 beats" : "0");
        return text;
    }
    // The upper bits are whole beats and the lowest three the eighths: 12 splits into 1 and 4,
    // giving "1 1/2 beats".
    const int whole = n >> 3;
    int used = 0;
    if (whole != 0) {
        used = withUnit ? std::snprintf(text, size, "%d", whole)
                        : std::snprintf(text, size, "%u", static_cast<unsigned>(whole));
    } else {
        text[0] = 0;
    }
    std::snprintf(text + used, size - static_cast<size_t>(used), "%s%s", kEighths[n & 7],
                  withUnit ? (n > 8 ? " beats" : " beat") : "");
    return text;
}

float AmplitudeToDecibels(float amplitude, float floorDecibels) {
    // The logarithm is minus infinity for 0 and NaN for a negative amplitude; both end at the
    // floor.
    const float decibels = 20.0f * std::log10(amplitude);
    return std::isnan(decibels) || decibels < floorDecibels ? floorDecibels : decibels;
}

// The comparison is strict, so the floor itself already gives 0.
float DecibelsToAmplitude(float decibels, float floorDecibels) {
    return decibels > floorDecibels ? std::pow(10.0f, decibels * 0.05f) : 0.0f;
}

// Multiples of 13 are the positive half: 130 is 10 steps, or 50. Other bytes count down from 255:
// 242 is one step, or -5. Bytes of the form 255 - 13k leave remainder 8 when divided by 13, so the
// halves never collide.
int32_t PercentFromByte(uint8_t byte) {
    if (byte == 255) return 100;
    if (byte == 1) return -100;
    if (byte % 13 == 0) return (byte / 13) * 5;
    return ((byte - 255) / 13) * 5;
}

// Each step of 5 takes 13, so 50 packs as 130 and -5 as 242. The ends have bytes of their own
// because 20 steps would need 260. The division drops any remainder towards 0, so 7 packs like 5.
uint8_t ByteFromPercent(int32_t percent) {
    if (percent >= 100) return 255;
    if (percent >= 0) return static_cast<uint8_t>(percent / 5 * 13);
    if (percent <= -100) return 1;
    const int32_t steps = percent / 5 * 13;
    return static_cast<uint8_t>(255 + (steps < -255 ? -255 : steps));
}
