/*
 * Turns the text of two tuning formats into a table with one frequency per note. The file readers
 * load a bounded text and pass it to the text readers, which check it, walk it line by line,
 * collect cents or ratios, and compute the frequencies at the end. Each result is built in a local
 * table and moved to `out` only after its frequencies pass the final check, so a failure leaves
 * the caller's table as it was. Failures travel up as -1, with a message that names the line where
 * one is to blame.
 */
#include "platform/TuningFiles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "platform/File.h"

namespace platform {

namespace {

// Returns -1 so that a reader can report and fail in one statement. `error` may be null.
int32_t Fail(std::string* error, const std::string& message) {
    if (error != nullptr) *error = message;
    return -1;
}

int32_t FailAt(std::string* error, int32_t line, const std::string& message) {
    return Fail(error, "line " + std::to_string(line) + ": " + message);
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

char Lower(char c) {
    // Only ASCII letters are folded; other bytes, such as those of UTF-8 sequences, must match
    // exactly.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

bool StartsWithIgnoringCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualsIgnoringCase(s.substr(0, prefix.size()), prefix);
}

// The whole text must be one finite number; a leading '+' is allowed.
bool ParseDouble(std::string_view s, double& out) {
    s = Trim(s);
    // std::from_chars takes no leading '+'. It ignores the locale, so the decimal point is always
    // '.', and it accepts "inf" and "nan", hence the finite check below.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    double value = 0.0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return false;
    out = value;
    return true;
}

bool ParseUnsigned(std::string_view s, uint64_t& out) {
    s = Trim(s);
    if (s.empty()) return false;
    uint64_t value = 0;
    // No sign is accepted, and a value beyond 64 bits fails through ec instead of wrapping.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    out = value;
    return true;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The number at the start of a pitch token and whether what follows may be ignored. A
// word may follow ("100.0cents", "3/2G"); another '.', '/' or an exponent makes the token
// malformed.
struct LeadingNumber {
    std::string_view number;
    bool wellEnded = true;
};

// Takes an optional sign, digits, then one '.' or '/' with more digits. "3/2G" gives "3/2", well
// ended; "1.5.2" gives "1.5" followed by another '.', so it is malformed. The number may come out
// empty or as a lone sign, which the later parse refuses.
LeadingNumber SplitLeadingNumber(std::string_view token) {
    size_t end = 0;
    if (end < token.size() && (token[end] == '-' || token[end] == '+')) ++end;
    while (end < token.size() && IsDigit(token[end])) ++end;
    if (end < token.size() && token[end] == '.') {
        ++end;
        while (end < token.size() && IsDigit(token[end])) ++end;
    } else if (end < token.size() && token[end] == '/') {
        ++end;
        while (end < token.size() && IsDigit(token[end])) ++end;
    }
    LeadingNumber out;
    out.number = token.substr(0, end);
    if (end < token.size()) {
        char next = token[end];
        // An 'e' counts as an exponent only before a digit or a sign: "2e3" is malformed, while
        // "2ed" is 2 followed by a word.
        bool exponent = (next == 'e' || next == 'E') && end + 1 < token.size() &&
                        (IsDigit(token[end + 1]) || token[end + 1] == '-' || token[end + 1] == '+');
        out.wellEnded = !IsDigit(next) && next != '.' && next != '/' && !exponent;
    }
    return out;
}

std::string_view FirstToken(std::string_view line) {
    line = Trim(line);
    size_t end = 0;
    while (end < line.size() && !IsSpace(line[end])) ++end;
    return line.substr(0, end);
}

// Splits a text into lines ending in "\n", "\r\n" or "\r", within the bounds above.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}

    // 1 with the next line, 0 at the end, -1 with error set.
    int32_t Next(std::string_view& line, std::string* error) {
        // A final line ending adds no empty line: "a\n" gives one line.
        if (pos_ >= text_.size()) return 0;
        if (++number_ > kMaxTuningLines) return Fail(error, "too many lines");
        size_t end = pos_;
        while (end < text_.size() && text_[end] != '\n' && text_[end] != '\r') ++end;
        if (end - pos_ > static_cast<size_t>(kMaxTuningLineLength)) {
            return FailAt(error, number_, "line too long");
        }
        // The line is a view into the reader's text, not a copy, and is valid only as long as that
        // text.
        line = text_.substr(pos_, end - pos_);
        if (end < text_.size()) {
            // "\r\n" is one ending. Taken as two it would add blank lines, which would shift the
            // line numbers in messages and put a blank where a scale's note count is expected.
            bool crlf = text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n';
            end += crlf ? 2 : 1;
        }
        pos_ = end;
        return 1;
    }

    int32_t Number() const { return number_; }

private:
    std::string_view text_;
    size_t pos_ = 0;
    int32_t number_ = 0;
};

// Common checks of a whole text; strips a UTF-8 byte order mark.
int32_t CheckText(std::string_view& text, std::string* error) {
    if (text.size() > static_cast<size_t>(kMaxTuningFileBytes)) {
        return Fail(error, "file too large");
    }
    // A NUL points to binary data or to UTF-16 text, which these bytewise parsers could not read.
    if (text.find('\0') != std::string_view::npos) return Fail(error, "not a text file");
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return 0;
}

int32_t CheckFrequencies(const double* frequencies, std::string* error) {
    for (int32_t n = 0; n < kTuningNoteCount; ++n) {
        // Finite cents can still end as infinity or 0: 2,000,000 cents is a factor of about
        // 2^1667, beyond the range of a double.
        if (!std::isfinite(frequencies[n]) || frequencies[n] <= 0.0) {
            return Fail(error, "note " + std::to_string(n) + ": frequency out of range");
        }
    }
    return 0;
}

int32_t LoadText(const std::string& path, std::string& text, std::string* error) {
    FileHandle file = kInvalidFile;
    OpenResult opened = OpenPath(path, FileAccess::kRead, FileCreation::kOpenExisting, file);
    if (opened == OpenResult::kDirectory) return Fail(error, "not a file: " + path);
    if (opened != OpenResult::kFile) return Fail(error, "cannot open file: " + path);
    // One byte more than allowed tells a file that is too large, however it was measured.
    std::string bytes(static_cast<size_t>(kMaxTuningFileBytes) + 1, '\0');
    int64_t count = ReadFile(file, bytes.data(), static_cast<int64_t>(bytes.size()));
    CloseFile(file);
    if (count < 0) return Fail(error, "cannot read file: " + path);
    if (count > kMaxTuningFileBytes) return Fail(error, "file too large");
    bytes.resize(static_cast<size_t>(count));
    text = std::move(bytes);
    return 0;
}

enum class TunSection { kNone, kTuning, kExact, kOther };

// Cents above the base frequency, by note. `set` tells a note listed with 0 cents from one not
// listed; `seen` records the section header even when no note follows it.
struct TunNotes {
    double cents[kTuningNoteCount] = {};
    bool set[kTuningNoteCount] = {};
    bool seen = false;
};

// One "key = value" line of a tuning section.
int32_t ReadTunEntry(std::string_view line, int32_t number, TunNotes& notes, double* baseFrequency,
                     std::string* error) {
    size_t comment = line.find(';');
    if (comment != std::string_view::npos) line = line.substr(0, comment);
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) return FailAt(error, number, "expected key = value");
    std::string_view key = Trim(line.substr(0, equals));
    std::string_view value = Trim(line.substr(equals + 1));
    // Only the exact section passes a baseFrequency; in [Tuning] this key falls through and is
    // ignored.
    if (baseFrequency != nullptr && EqualsIgnoringCase(key, "basefreq")) {
        double hz = 0.0;
        if (!ParseDouble(value, hz) || hz <= 0.0) {
            return FailAt(error, number, "base frequency must be a positive number");
        }
        *baseFrequency = hz;
        return 0;
    }
    if (!StartsWithIgnoringCase(key, "note")) return 0;  // other keys carry nothing we use
    std::string_view digits = Trim(key.substr(4));
    bool negative = !digits.empty() && digits.front() == '-';
    if (negative) digits.remove_prefix(1);
    if (digits.empty()) return FailAt(error, number, "bad note number");
    // Syntax is checked before range: "note 12x" is an error, but "note -1" or a number too large
    // for 64 bits is skipped without its value being parsed.
    for (char c : digits) {
        if (!IsDigit(c)) return FailAt(error, number, "bad note number");
    }
    // Notes beyond the MIDI range belong to other instruments: they are skipped.
    uint64_t note = 0;
    if (negative || !ParseUnsigned(digits, note) ||
        note >= static_cast<uint64_t>(kTuningNoteCount)) {
        return 0;
    }
    double cents = 0.0;
    if (!ParseDouble(value, cents)) return FailAt(error, number, "not a number");
    // A note listed twice keeps the last value.
    notes.cents[note] = cents;
    notes.set[note] = true;
    return 0;
}

// An exact table that lists only notes 0..H goes on above H by repeating its period, the
// interval from note 0 to note H.
void RepeatExactPeriod(TunNotes& exact) {
    // The last note of the unbroken run from note 0, or -1 when note 0 is missing. A period needs
    // at least notes 0 and 1, and a full table has nothing to fill.
    int32_t highest = -1;
    while (highest + 1 < kTuningNoteCount && exact.set[highest + 1]) ++highest;
    if (highest < 1 || highest + 1 >= kTuningNoteCount) return;
    for (int32_t n = highest + 1; n < kTuningNoteCount; ++n) {
        if (exact.set[n]) return;  // not a table of the first notes alone
    }
    double period = exact.cents[highest] - exact.cents[0];
    // Upward order matters: with H = 12 and a period of 1200, note 13 is note 1 plus 1200, and
    // note 25 builds on the note 13 just filled in.
    for (int32_t n = highest + 1; n < kTuningNoteCount; ++n) {
        exact.cents[n] = exact.cents[n - highest] + period;
        exact.set[n] = true;
    }
}

// One pitch of a scale as a frequency ratio: cents when the text holds a '.', else a
// ratio "a/b" or a whole number.
int32_t ReadPitch(std::string_view token, int32_t number, double& ratio, std::string* error) {
    LeadingNumber leading = SplitLeadingNumber(token);
    if (!leading.wellEnded) return FailAt(error, number, "not a pitch");
    token = leading.number;
    // "701.955" is cents and gives 2^(701.955/1200), about 1.5; "3/2" gives 1.5 and "2" gives 2.0.
    // Only cents may carry a sign, because ParseUnsigned refuses one.
    if (token.find('.') != std::string_view::npos) {
        double cents = 0.0;
        if (!ParseDouble(token, cents)) return FailAt(error, number, "not a pitch");
        ratio = std::exp2(cents / 1200.0);
    } else {
        size_t slash = token.find('/');
        uint64_t numerator = 0;
        uint64_t denominator = 1;
        // Without a '/', `slash` is npos: substr takes the whole token and the denominator stays
        // 1.
        if (!ParseUnsigned(token.substr(0, slash), numerator) ||
            (slash != std::string_view::npos &&
             !ParseUnsigned(token.substr(slash + 1), denominator))) {
            return FailAt(error, number, "not a pitch");
        }
        if (numerator == 0 || denominator == 0) {
            return FailAt(error, number, "ratio must be positive");
        }
        ratio = static_cast<double>(numerator) / static_cast<double>(denominator);
    }
    if (!std::isfinite(ratio) || ratio <= 0.0) return FailAt(error, number, "pitch out of range");
    return 0;
}

}  // namespace

int32_t ReadTunText(std::string_view text, TuningTable& out, std::string* error) {
    if (CheckText(text, error) != 0) return -1;
    TunNotes tuning;
    TunNotes exact;
    double exactBase = kTunDefaultBaseFrequency;
    // Entries before the first header are skipped, like those of an unknown section.
    TunSection section = TunSection::kNone;
    LineReader reader(text);
    std::string_view line;
    int32_t result;
    while ((result = reader.Next(line, error)) == 1) {
        line = Trim(line);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            size_t close = line.find(']');
            if (close == std::string_view::npos) {
                return FailAt(error, reader.Number(), "section header without ']'");
            }
            std::string_view name = Trim(line.substr(1, close - 1));
            if (EqualsIgnoringCase(name, "Tuning")) {
                section = TunSection::kTuning;
                tuning.seen = true;
            } else if (EqualsIgnoringCase(name, "Exact Tuning")) {
                section = TunSection::kExact;
                exact.seen = true;
            } else {
                section = TunSection::kOther;
            }
            continue;
        }
        if (section == TunSection::kTuning) {
            if (ReadTunEntry(line, reader.Number(), tuning, nullptr, error) != 0) return -1;
        } else if (section == TunSection::kExact) {
            if (ReadTunEntry(line, reader.Number(), exact, &exactBase, error) != 0) return -1;
        }
    }
    if (result < 0) return -1;
    if (!tuning.seen && !exact.seen) return Fail(error, "no [Tuning] or [Exact Tuning] section");

    // Has to wait for the last line, when it is known which notes the file leaves out.
    RepeatExactPeriod(exact);
    TuningTable table;
    for (int32_t n = 0; n < kTuningNoteCount; ++n) {
        // An exact value wins over a [Tuning] value, and a note in neither gets 100 cents per
        // step. [Tuning] values count from the default base even when the exact section sets its
        // own; unlisted notes follow the exact base if that section is present.
        double base = exact.seen ? exactBase : kTunDefaultBaseFrequency;
        double cents = 100.0 * n;
        if (exact.set[n]) {
            cents = exact.cents[n];
        } else if (tuning.set[n]) {
            base = kTunDefaultBaseFrequency;
            cents = tuning.cents[n];
        }
        // Note 69 at 6900 cents is the base times 2^5.75, about 53.8 times the base.
        table.frequencies[n] = base * std::exp2(cents / 1200.0);
    }
    if (CheckFrequencies(table.frequencies, error) != 0) return -1;
    out = std::move(table);
    return 0;
}

int32_t ReadSclText(std::string_view text, TuningTable& out, std::string* error) {
    if (CheckText(text, error) != 0) return -1;
    std::string description;
    bool haveDescription = false;
    uint64_t count = 0;
    bool haveCount = false;
    std::vector<double> ratios;
    LineReader reader(text);
    std::string_view line;
    int32_t result;
    while ((result = reader.Next(line, error)) == 1) {
        // Comment lines do not count in the fixed order of description, note count and pitches.
        // The '!' must be the very first character of the line.
        if (!line.empty() && line.front() == '!') continue;
        // The first remaining line is the description even when it is blank. A blank line is an
        // error where the count is due and is skipped among the pitches.
        if (!haveDescription) {
            description = std::string(Trim(line));
            haveDescription = true;
            continue;
        }
        std::string_view token = FirstToken(line);
        if (!haveCount) {
            if (token.empty()) return FailAt(error, reader.Number(), "missing note count");
            if (!ParseUnsigned(token, count)) {
                return FailAt(error, reader.Number(), "note count is not a number");
            }
            // Checked before the reserve below, so that the number in the file cannot ask for
            // unbounded memory.
            if (count > static_cast<uint64_t>(kMaxScaleDegrees)) {
                return FailAt(error, reader.Number(), "too many notes");
            }
            haveCount = true;
            ratios.reserve(static_cast<size_t>(count));
            continue;
        }
        if (count == 0) break;
        if (token.empty()) continue;
        double ratio = 1.0;
        if (ReadPitch(token, reader.Number(), ratio, error) != 0) return -1;
        ratios.push_back(ratio);
        // Leaves `result` at 1. What follows the last pitch is not read and so cannot fail the
        // file.
        if (ratios.size() == count) break;
    }
    if (result < 0) return -1;
    if (!haveCount) return Fail(error, "missing note count");
    if (ratios.size() < count) {
        return Fail(error, "expected " + std::to_string(count) + " pitches, found " +
                               std::to_string(ratios.size()));
    }

    // Degree 0 is the implicit 1/1; the last pitch is the period. A scale without pitches
    // is the 1/1 alone, repeating at unison.
    TuningTable table;
    table.description = std::move(description);
    // At least 1, which keeps the divisions below defined when there are no pitches.
    auto degrees = std::max<int64_t>(1, static_cast<int64_t>(count));
    double period = ratios.empty() ? 1.0 : ratios.back();
    for (int32_t n = 0; n < kTuningNoteCount; ++n) {
        int64_t d = n - kScaleReferenceNote;
        // Rounds down, where C++ division rounds toward zero, so that the degree stays in
        // 0..degrees-1 below the reference note too. With 12 degrees, d = -1 gives octave -1 and
        // degree 11, and d = -12 gives octave -1 and degree 0.
        int64_t octave = d >= 0 ? d / degrees : -((-d + degrees - 1) / degrees);
        int64_t degree = d - octave * degrees;
        // Degree i is ratios[i - 1]. The last pitch is not picked here, since degree stops at
        // degrees - 1; it enters through the power of the period.
        double ratio = degree == 0 ? 1.0 : ratios[static_cast<size_t>(degree - 1)];
        table.frequencies[n] =
            kScaleReferenceFrequency * std::pow(period, static_cast<double>(octave)) * ratio;
    }
    if (CheckFrequencies(table.frequencies, error) != 0) return -1;
    out = std::move(table);
    return 0;
}

int32_t ReadTunFile(const std::string& path, TuningTable& out, std::string* error) {
    std::string text;
    if (LoadText(path, text, error) != 0) return -1;
    return ReadTunText(text, out, error);
}

int32_t ReadSclFile(const std::string& path, TuningTable& out, std::string* error) {
    std::string text;
    if (LoadText(path, text, error) != 0) return -1;
    return ReadSclText(text, out, error);
}

int32_t ReadTuningFile(const std::string& path, TuningTable& out, std::string* error) {
    // The last three characters, compared in either case and without asking for a dot. A shorter
    // path is compared whole and so matches neither ending.
    std::string_view ending = std::string_view(path).substr(path.size() >= 3 ? path.size() - 3 : 0);
    if (EqualsIgnoringCase(ending, "tun")) return ReadTunFile(path, out, error);
    if (EqualsIgnoringCase(ending, "scl")) return ReadSclFile(path, out, error);
    return Fail(error, "not a tuning file: " + path);
}

}  // namespace platform
