// PString formatting, number parsing, case changes and character classes.

#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "base/strings/PString.h"
#include "base/strings/PStringAccents.h"
#include "base/threads/SystemTime.h"
#include "platform/Utf.h"

namespace {

// ---- formatting ----

__attribute__((format(printf, 1, 0))) PString FormatList(const char* format, va_list args) {
    PString result;
    if (!format) return result;
    // Measuring uses up an argument list, so the first vsnprintf runs on a copy and args stays
    // fresh for the pass that writes the text.
    va_list measure;
    va_copy(measure, args);
    // With no buffer, vsnprintf only returns the length without the terminator: "%d" with 1234
    // gives 4, so 5 bytes are allocated below.
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0) return result;  // empty, or a format the library rejects
    std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(length) + 1]);
    std::vsnprintf(buffer.get(), static_cast<size_t>(length) + 1, format, args);
    result.SetTo(buffer.get(), length);
    return result;
}

// One conversion of a value-control format, taken apart.
struct Conversion {
    std::string flags;
    // Here and in precision, -1 means the field was not given. A precision of 0 is a real value
    // and has to stay distinct from it.
    int width = -1;
    int precision = -1;
    std::string length;  // hh, h, l, ll, L, j, z, t, q
    char type = 0;
    int end = 0;  // index after the conversion character
};

// Limits width and precision alike; the size of FormatNumber's stack buffer depends on it.
constexpr int kMaxFieldSize = 512;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads a run of digits; false when it is too long to be a sensible field size.
bool ReadFieldSize(const char* format, int* i, int* value) {
    int v = 0;
    while (IsDigit(format[*i])) {
        v = v * 10 + (format[*i] - '0');
        // Testing after each digit also keeps v from overflowing, since it is at most 512 before
        // the next multiplication. On failure *i stays inside the digits, which does no harm
        // because ParseConversion then gives up and its caller keeps its own index.
        if (v > kMaxFieldSize) return false;
        ++*i;
    }
    *value = v;
    return true;
}

// Parses the conversion that starts at format[start] == '%'. False for anything this
// formatter does not take a number for: '*' fields, positional arguments, %s, %n, %p ...
bool ParseConversion(const char* format, int start, Conversion* c) {
    int i = start + 1;
    // strchr also finds the terminating zero of its set, so the format's end must be tested first
    // or the loop would run past it. The length loop and the type test below guard against the
    // same thing.
    while (format[i] && std::strchr("-+ #0'", format[i])) {
        if (format[i] != '\'') c->flags += format[i];  // grouping would follow the locale
        ++i;
    }
    if (IsDigit(format[i]) && !ReadFieldSize(format, &i, &c->width)) return false;
    if (format[i] == '.') {
        ++i;
        // A point without digits gives precision 0, as in printf: "%.f" prints no decimals.
        if (!ReadFieldSize(format, &i, &c->precision)) return false;
    }
    while (format[i] && std::strchr("hlLjztq", format[i])) c->length += format[i++];
    if (c->length.size() > 2) return false;
    c->type = format[i];
    if (!c->type || !std::strchr("diuoxXfFeEgGaA", c->type)) return false;
    c->end = i + 1;
    return true;
}

// The decimal point as '.', whatever the process locale says.
void NeutralDecimalPoint(std::string& text) {
    const char* point = std::localeconv()->decimal_point;
    // An empty decimal point must leave here, because find would report it at index 0 and a '.'
    // would be put in front of the number.
    if (!point || std::strcmp(point, ".") == 0 || !*point) return;
    size_t at = text.find(point);
    // The locale's point can be longer than one byte, so its whole length is replaced. The first
    // hit is the decimal point because ParseConversion has dropped the grouping flag.
    if (at != std::string::npos) text.replace(at, std::strlen(point), ".");
}

int TruncatedInt(float value) {
    // Converting a NaN or an out-of-range float to int is undefined, so those cases are answered
    // first. The constant 2147483647 rounds to 2147483648 as a float; the largest float that
    // reaches the cast is 2147483520.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

// Formats one number conversion: integer conversions get the value truncated toward zero
// to 32 bits, floating ones the value itself, so no conversion reads a wrong type. The
// printf conversion is rebuilt from the checked parts, never copied from the caller's text.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
std::string FormatNumber(const Conversion& c, float value) {
    // For "%05.1f" the parts are flags "0", width 5 and precision 1; they give "%05.1f" again, and
    // 3.14 prints as "003.1".
    std::string conversion = "%" + c.flags;
    if (c.width >= 0) conversion += std::to_string(c.width);
    if (c.precision >= 0) conversion += "." + std::to_string(c.precision);
    // The largest float has 39 digits before the point, so with 512 decimals, point and sign it
    // needs about 553 characters. Raising kMaxFieldSize enlarges the buffer with it.
    char buffer[kMaxFieldSize * 2 + 64];
    if (std::strchr("di", c.type)) {
        int v = TruncatedInt(value);
        // The argument is passed as long long to match the "ll" added below, whatever length the
        // format named. The h forms narrow the value first, as printf would: "%hhd" with 300
        // prints 44.
        long long wide = v;
        if (c.length == "hh") wide = static_cast<signed char>(v);
        if (c.length == "h") wide = static_cast<short>(v);
        conversion += "ll";
        conversion += c.type;
        std::snprintf(buffer, sizeof(buffer), conversion.c_str(), wide);
    } else if (std::strchr("uoxX", c.type)) {
        int v = TruncatedInt(value);
        unsigned long long wide = static_cast<unsigned int>(v);
        if (c.length == "hh") wide = static_cast<unsigned char>(v);
        if (c.length == "h") wide = static_cast<unsigned short>(v);
        // The longer lengths extend the sign to 64 bits: -1 prints as 18446744073709551615 with
        // "%lu" but as 4294967295 with "%u".
        if (!c.length.empty() && c.length[0] != 'h') {
            wide = static_cast<unsigned long long>(static_cast<long long>(v));
        }
        conversion += "ll";
        conversion += c.type;
        std::snprintf(buffer, sizeof(buffer), conversion.c_str(), wide);
    } else {
        // The length is left out on purpose: the argument is a double, while an 'L' would make
        // snprintf read a long double.
        conversion += c.type;
        std::snprintf(buffer, sizeof(buffer), conversion.c_str(), static_cast<double>(value));
    }
    std::string text = buffer;
    NeutralDecimalPoint(text);
    return text;
}
#pragma GCC diagnostic pop

// Formats a rewritten value format with its two values. The format is data (it may come
// from a preset), so it is never handed to printf as a whole.
std::string FormatValues(const char* format, float a, float b) {
    std::string out;
    const float values[2] = {a, b};
    // Counts the values already printed. Only an accepted conversion takes one, so "%s: %d" with a
    // = 5 gives "%s: 5"; from the third number conversion on, the text is copied unchanged.
    int used = 0;
    for (int i = 0; format[i];) {
        if (format[i] != '%') {
            out += format[i++];
            continue;
        }
        if (format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        Conversion c;
        if (used < 2 && ParseConversion(format, i, &c)) {
            out += FormatNumber(c, values[used++]);
            i = c.end;
        } else {
            out += format[i++];  // printed as written
        }
    }
    return out;
}

// FormatValue and ParseValue both decide on the factor of 100 through this test, so that a printed
// value reads back at the same scale.
bool HoldsPercentForm(const PString& format) {
    for (const char* form : {"%.3p", "%.2p", "%.1p", "%.0p"}) {
        if (format.Contains(form)) return true;
    }
    return false;
}

// ---- number parsing (the C locale's rules, whatever the process locale is) ----

bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    // Larger than any base used here, so digit loops stop at other characters and at the
    // terminator without a separate test.
    return 99;
}

struct ParsedInteger {
    unsigned long long magnitude = 0;  // saturated at ULLONG_MAX
    bool negative = false;
    const char* end = nullptr;  // the text itself when nothing was read
};

// Reads like strtoull: blanks, a sign, then base 0 (0x hexadecimal, 0 octal, decimal) or
// base 16 (an optional 0x prefix).
ParsedInteger ReadInteger(const char* text, int base) {
    ParsedInteger r;
    r.end = text;
    const char* p = text;
    while (IsSpace(*p)) ++p;
    if (*p == '+' || *p == '-') r.negative = *p++ == '-';
    // The prefix counts only when a hexadecimal digit follows. "0x1F" reads as 31, but "0xg" reads
    // as the octal number 0 and ends at the 'x'.
    bool hexPrefix = p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16;
    if (base == 0) base = hexPrefix ? 16 : (p[0] == '0' ? 8 : 10);
    if (base == 16 && hexPrefix) p += 2;
    const char* digits = p;
    for (; DigitValue(*p) < base; ++p) {
        unsigned d = DigitValue(*p);
        // Tests for overflow before it can happen. In base 10, 1844674407370955161 followed by 5
        // still fits exactly, while a following 6 saturates. Once saturated the value stays so,
        // but the remaining digits are still consumed and end lands after the whole number.
        if (r.magnitude > (ULLONG_MAX - d) / base) {
            r.magnitude = ULLONG_MAX;
        } else {
            r.magnitude = r.magnitude * base + d;
        }
    }
    // Without a digit, end stays at the very start, even if blanks or a sign were passed. TakeInt
    // relies on this to leave its string alone.
    if (p != digits) r.end = p;
    return r;
}

long long ClampedSigned(const ParsedInteger& r, long long low, long long high) {
    if (r.negative) {
        // Gets the size of low in unsigned arithmetic, because negating LLONG_MIN as a signed
        // value would overflow. Magnitudes that reach the limit return low, so the negation below
        // always fits.
        unsigned long long limit = 0ULL - static_cast<unsigned long long>(low);
        return r.magnitude >= limit ? low : -static_cast<long long>(r.magnitude);
    }
    return r.magnitude >= static_cast<unsigned long long>(high)
               ? high
               : static_cast<long long>(r.magnitude);
}

// Out of range: a huge value becomes infinity, a tiny one zero (as strtod answers).
double OutOfRange(const char* begin, const char* end) {
    // from_chars leaves the value untouched when it is out of range, so the direction is worked
    // out from the decimal order: digits before the point, or minus the zeros right after it, plus
    // the exponent. "123e400" gives 3 + 400, infinity; "0.001e-400" gives -2 - 400, zero.
    long order = 0;
    const char* p = begin;
    while (p < end && *p == '0') ++p;
    if (p < end && IsDigit(*p)) {
        while (p < end && IsDigit(*p)) ++order, ++p;
    } else if (p < end && *p == '.') {
        for (++p; p < end && *p == '0'; ++p) --order;
    }
    const char* e = begin;
    while (e < end && *e != 'e' && *e != 'E') ++e;
    // Base 10 is required, since base 0 would read an exponent such as 0400 as octal. The clamp
    // keeps the sum within a long for any number of exponent digits.
    if (e < end) order += ClampedSigned(ReadInteger(e + 1, 10), -100000, 100000);
    return order > 0 ? HUGE_VAL : 0.0;
}

// Reads like strtod in the C locale, without hexadecimal floats.
double ReadDouble(const char* text, const char** end) {
    *end = text;
    const char* p = text;
    while (IsSpace(*p)) ++p;
    bool negative = false;
    // from_chars skips no blanks and takes no '+', so both are handled here. It does accept a '-',
    // which is why a second sign is refused next: "--5" would otherwise read as 5.
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (*p == '+' || *p == '-') return 0.0;
    double value = 0.0;
    std::from_chars_result r = std::from_chars(p, p + std::strlen(p), value);
    if (r.ec == std::errc::invalid_argument) return 0.0;
    if (r.ec == std::errc::result_out_of_range) value = OutOfRange(p, r.ptr);
    *end = r.ptr;
    return negative ? -value : value;
}

// ---- letters ----

bool IsLower(char c) {
    return c >= 'a' && c <= 'z';
}
bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
char Lower(char c) {
    // Bytes from 0x80 up pass unchanged here and in Upper, so multi-byte UTF-8 characters stay
    // intact.
    return IsUpper(c) ? static_cast<char>(c + 32) : c;
}
char Upper(char c) {
    return IsLower(c) ? static_cast<char>(c - 32) : c;
}

// A word ends at every byte whose signed value is 32 or less.
bool SeparatesWords(char c) {
    // The cast makes bytes from 0x80 up negative even where plain char is unsigned, so the result
    // is the same on each platform.
    return static_cast<signed char>(c) <= 32;
}

}  // namespace

// ---- formatting ----

PString PString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    PString result = FormatList(format, args);
    va_end(args);
    return result;
}

PString PString::FormatWide(const char16_t* format, ...) {
    if (!format) return PString();
    if (format[0] == 0xFEFF || format[0] == 0xFFFE) ++format;
    // The format becomes UTF-8 before the arguments are read, so FormatList treats them just as
    // for Format. The converted text has to live until that call returns.
    std::string narrow = platform::Utf16ToUtf8(format);
    va_list args;
    va_start(args, format);
    PString result = FormatList(narrow.c_str(), args);
    va_end(args);
    return result;
}

PString PString::FormatValue(float a, float b) const {
    // The size of a alone picks the decimals, before any percent scaling, and b follows it: "%.Af
    // / %.Af" with 250 and 3.14159 prints "250.0 / 3.1". From 1000 up, and for NaN, no decimals
    // remain.
    const char* decimals = "%.0f";
    if (a > -100 && a < 100) {
        decimals = "%.2f";
    } else if ((a >= 100 && a < 1000) || (a > -1000 && a <= -100)) {
        decimals = "%.1f";
    }
    PString format(String());
    for (const char* form : {"%.Af", "%.ALf", "%.AMf", "%.ANf"}) {
        if (format.Contains(form)) format.ReplaceAllInPlace(form, decimals);
    }
    for (const char* form : {"%.3Lf", "%.3Mf", "%.3Nf"}) format.ReplaceAllInPlace(form, "%.3f");
    // Must be decided before the loop below rewrites the percent forms, after which they can no
    // longer be found. The factor applies to both values: "%.1p%%" with a = 0.256 prints "25.6%".
    float multiplier = HoldsPercentForm(format) ? 100.0f : 1.0f;
    static const char* const kPercent[][2] = {
        {"%.3p", "%.3f"}, {"%.2p", "%.2f"}, {"%.1p", "%.1f"}, {"%.0p", "%.0f"}};
    // ParseConversion rejects 'p', so without this rewriting the percent forms would be printed as
    // written.
    for (const auto& form : kPercent) format.ReplaceAllInPlace(form[0], form[1]);
    std::string text = FormatValues(format.String(), multiplier * a, multiplier * b);
    return PString(text.c_str(), static_cast<int>(text.size()));
}

float PString::ParseValue(const char* text) const {
    // Called for its effect: a wide format is switched to 8-bit text before it is searched below.
    String();
    if (!text) return 0.0f;
    const char* end;
    double value = ReadDouble(text, &end);
    // Reverses FormatValue's scaling: with the format "%.1p%%" the text "25.6" gives 0.256.
    // Unreadable text has already given 0.
    if (HoldsPercentForm(*this)) value *= 0.01;
    return static_cast<float>(value);
}

// ---- numbers ----

int PString::ToInt() const {
    return static_cast<int>(ClampedSigned(ReadInteger(String(), 0), INT_MIN, INT_MAX));
}

int64_t PString::ToInt64() const {
    return ClampedSigned(ReadInteger(String(), 0), LLONG_MIN, LLONG_MAX);
}

float PString::ToFloat() const {
    return static_cast<float>(ToDouble());
}

double PString::ToDouble() const {
    const char* end;
    return ReadDouble(String(), &end);
}

int PString::TakeInt() {
    const char* text = String();
    int value;
    const char* end;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        ParsedInteger r = ReadInteger(text, 16);
        // Keeps the bit pattern, so "0xFFFFFFFF" gives -1, where ToInt clamps the same text to
        // 2147483647. Hexadecimal after a blank or a sign takes the other branch and is clamped.
        value = static_cast<int>(
            static_cast<uint32_t>(std::min<unsigned long long>(r.magnitude, UINT_MAX)));
        end = r.end;
    } else {
        ParsedInteger r = ReadInteger(text, 0);
        value = static_cast<int>(ClampedSigned(r, INT_MIN, INT_MAX));
        end = r.end;
    }
    // end points into this string's own text, so the rest is built as a separate string before the
    // assignment replaces that text. Afterwards text and end must not be used.
    if (end != text) *this = PString(end);
    return value;
}

double PString::TakeDouble() {
    const char* text = String();
    const char* end;
    double value = ReadDouble(text, &end);
    if (end != text) *this = PString(end);
    return value;
}

// ---- case and letters ----

const char* PString::ToLower() {
    // The order matters: String() first switches a wide text to 8-bit, since a bytewise walk over
    // UTF-16 would stop at the first zero byte. MakePrivate() then keeps the loop from writing
    // into a borrowed text.
    String();
    MakePrivate();
    for (char* p = Text(); *p; ++p) *p = Lower(*p);
    return Text();
}

const char* PString::ToUpper() {
    String();
    MakePrivate();
    for (char* p = Text(); *p; ++p) *p = Upper(*p);
    return Text();
}

PString PString::Lowercased() const {
    PString copy(String());
    copy.ToLower();
    return copy;
}

PString PString::Uppercased() const {
    PString copy(String());
    copy.ToUpper();
    return copy;
}

PString PString::CapitalizedWords() const {
    // Built from the 8-bit text instead of copied from *this, so the loop can write through Text()
    // without the two preparing calls ToLower needs.
    PString copy(String());
    bool wordStart = true;
    for (char* p = copy.Text(); *p; ++p) {
        char c = *p;
        *p = wordStart ? Upper(c) : Lower(c);
        // Decided from the original byte and used for the next one. An apostrophe or hyphen does
        // not end a word: "john's CAR" becomes "John's Car".
        wordStart = SeparatesWords(c);
    }
    return copy;
}

PString PString::FoldedAccents() const {
    const char* text = String();
    std::string out;
    out.reserve(std::strlen(text));
    for (const char* p = text; *p; ++p) {
        char letter = 0;
        // The last byte has no partner to form a pair with, so it is copied as it is.
        if (p[1]) {
            letter = AccentFoldedLetter(static_cast<unsigned char>(p[0]),
                                        static_cast<unsigned char>(p[1]));
        }
        if (letter) {
            out += letter;
            // A folded pair uses two bytes; the loop's own step skips only the first.
            ++p;
        } else {
            out += *p;
        }
    }
    return PString(out.c_str(), static_cast<int>(out.size()));
}

// ---- character classes ----

bool PString::IsDecimalNumber() const {
    for (const char* p = String(); *p; ++p) {
        // Only the characters count, not their order: "--1.2.3" passes, while "1e5" and " 1" do
        // not.
        if (!IsDigit(*p) && *p != '+' && *p != '-' && *p != '.') return false;
    }
    return true;
}

bool PString::IsIntegerNumber() const {
    for (const char* p = String(); *p; ++p) {
        if (!IsDigit(*p) && *p != '+' && *p != '-') return false;
    }
    return true;
}

bool PString::ContainsOnly(uint32_t classes) const {
    for (const char* p = String(); *p; ++p) {
        char c = *p;
        // The class bits can be combined and a byte needs to match just one: with upper and digit,
        // "AB12" passes and "AB 12" fails. The space class means the blank only, not tabs, and
        // classes of 0 accept only the empty string.
        bool ok = ((classes & kClassLower) && IsLower(c)) ||
                  ((classes & kClassUpper) && IsUpper(c)) ||
                  ((classes & kClassDigit) && IsDigit(c)) || ((classes & kClassSpace) && c == ' ');
        if (!ok) return false;
    }
    return true;
}

// ---- date and time ----

PString PString::CurrentDate() {
    char buffer[80] = {};
    std::tm now = LocalTimeNow();
    std::strftime(buffer, sizeof(buffer), "%Y-%m-%d", &now);
    return PString(buffer);
}

PString PString::CurrentTime() {
    char buffer[80] = {};
    std::tm now = LocalTimeNow();
    // %X follows the time format of the process locale, so this text is for display and not a
    // fixed layout to parse.
    std::strftime(buffer, sizeof(buffer), "%X", &now);
    return PString(buffer);
}

PString PString::CurrentDateTime() {
    char buffer[80] = {};
    // One clock reading serves both parts; joining CurrentDate() and CurrentTime() could mix two
    // days around midnight.
    std::tm now = LocalTimeNow();
    std::strftime(buffer, sizeof(buffer), "%Y-%m-%d %X", &now);
    return PString(buffer);
}

// ---- quotes ----

PString PString::Unquoted() const {
    const char* text = String();
    int length = static_cast<int>(std::strlen(text));
    if (length >= 1 && text[0] == '"' && text[length - 1] == '"') {
        // A lone quote is both first and last character. It needs its own case because length - 2
        // would be -1, which the constructor takes as "up to the terminator".
        return length == 1 ? PString() : PString(text + 1, length - 2);
    }
    return PString(text);
}

PString PString::TakeToken(bool unescape, bool allowBare) {
    const char* text = String();
    const char* start = text;
    bool quoted = *start == '"';
    if (quoted) {
        ++start;
    } else if (!allowBare) {
        // Nothing is taken and the string stays as it was.
        return PString();
    }
    // Blanks end a bare token; a quoted one runs to its closing quote.
    bool blankEnds = allowBare && !quoted;
    const char* end = start;
    const char* rest = start;
    for (;;) {
        // An escaped quote is stepped over as a pair so that it does not end the token. Reading
        // end[1] stays within the text because end[0] is not the terminator.
        if (end[0] == '\\' && end[1] == '"') {
            end += 2;
        } else if (end[0] == '"') {
            rest = end + 1;
            break;
        } else if (end[0] == 0 || (blankEnds && SeparatesWords(end[0]))) {
            // The blank stays at the front of the rest. A caller reading several bare tokens has
            // to remove it, or the next call returns an empty token and makes no progress. A
            // quoted text without a closing quote runs to the end and leaves an empty rest.
            rest = end;
            break;
        } else {
            ++end;
        }
    }
    // Cut out before *this is replaced, as start and end point into its text. Unescaping comes
    // after the cut, because the length still counts the backslashes.
    PString token(start, static_cast<int>(end - start));
    if (unescape) token.ReplaceAllInPlace("\\\"", "\"");
    *this = PString(rest);
    return token;
}
