/*
 * In read mode the constructor loads the file, takes the first line as header and leaves position_
 * on the next text; the readers then move position_ forward by field or line. In write mode the
 * writers append to text_, and Close, also called by the destructor, saves it. The readers look at
 * characters through At, which answers '\0' from length_ on, so that value ends their loops. In
 * write mode length_ stays 0 and they find nothing.
 */
#include "base/files/PTextFile.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/chunks/PBuffer.h"
#include "base/files/PFile.h"

namespace {

inline bool IsPrintable(char c) {
    // The cast makes bytes of 128 and more negative even where plain char is unsigned; 0xE9
    // becomes -23.
    return static_cast<signed char>(c) >= 32;
}
inline bool IsLineBreak(char c) {
    // '\0' must not count, or SkipLineBreaks would never stop at the end of the text.
    return c != '\0' && !IsPrintable(c);
}

}  // namespace

PTextFile::PTextFile(const PString& path, bool writeMode) : writeMode_(writeMode), path_(path) {
    if (writeMode_) return;
    PFile file(path, PFile::kModeRead);
    char* block = nullptr;
    int32_t count = 0;
    int64_t size = file.InitCheck() == 0 ? file.GetSize() : -1;
    if (size == 0) {
        status_ = kStatusEmpty;
        return;
    }
    status_ = file.ReadAllText(&block, &count);
    if (status_ != 0) {
        std::free(block);
        return;
    }
    text_ = PString(block);
    std::free(block);
    length_ = text_.Length();
    if (length_ == 0) return;
    while (IsPrintable(At(position_))) ++position_;
    header_ = PString(text_.String(), position_);
    SkipLineBreaks();
}

PTextFile::~PTextFile() {
    Close();
}

int32_t PTextFile::Close() {
    if (!writeMode_ || closed_) return 0;
    // Set before writing, so the destructor does not repeat a failed write. Only the first Close
    // reports the failure; later calls return 0.
    closed_ = true;
    return WriteWholeText(path_, text_.String(), text_.Length());
}

int32_t PTextFile::WriteWholeText(const PString& path, const char* text, int32_t length) {
    PBuffer buffer;
    // Empty text skips the append but is still saved.
    if (length > 0 && buffer.WriteBytes(text, length) == nullptr) return -1;
    return buffer.SaveToFile(path) == 0 ? 0 : -1;
}

void PTextFile::SkipBlanks() {
    while (At(position_) == ' ' || At(position_) == '\t') ++position_;
}

void PTextFile::SkipLineBreaks() {
    while (IsLineBreak(At(position_))) ++position_;
}

int32_t PTextFile::FieldEnd() const {
    int32_t end = position_;
    for (char c = At(end); c != '\0' && c != ',' && c != '\r' && c != '\n'; c = At(++end)) {
    }
    return end;
}

void PTextFile::MovePastField() {
    position_ = FieldEnd();
    // Only a comma is consumed. After "1,2" a third ReadInt stays at the line break and gives 0
    // until the caller moves to the next line.
    if (At(position_) == ',') ++position_;
}

// The caller's array needs room for kMaxNumberText characters and the terminator. Digits beyond
// that are dropped, yet the position passes the whole field.
void PTextFile::TakeNumberField(char* number) {
    SkipBlanks();
    // Only the field itself is converted: the conversion must not run into the next line.
    int32_t end = FieldEnd();
    int32_t n = 0;
    for (int32_t i = position_; i < end && n < kMaxNumberText; ++i) number[n++] = At(i);
    number[n] = '\0';
    MovePastField();
}

PString PTextFile::ReadLine() {
    if (At(position_) == '\0') return PString();
    int32_t start = position_;
    while (IsPrintable(At(position_))) ++position_;
    PString line(text_.String() + start, position_ - start);
    SkipLineBreaks();
    return line;
}

float PTextFile::ReadFloat() {
    char number[kMaxNumberText + 1];
    TakeNumberField(number);
    double value = std::strtod(number, nullptr);
    // Checked before the cast, because converting a double outside the float range is undefined.
    if (!std::isfinite(value) || std::fabs(value) > 3.4e38) return 0.0f;
    return static_cast<float>(value);
}

int32_t PTextFile::ReadInt() {
    char number[kMaxNumberText + 1];
    TakeNumberField(number);
    long long value = std::strtoll(number, nullptr, 10);
    // Saturates instead of wrapping: "3000000000" gives 2147483647.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int32_t>(value);
}

PString PTextFile::ReadString() {
    SkipBlanks();
    if (At(position_) == '"') {
        int32_t start = position_ + 1;
        int32_t i = start;
        while (At(i) != '\0') {
            if (At(i) == '"') {
                // A doubled quote, or one after a backslash, does not end the field. The text is
                // returned as it stands, with both characters kept.
                if (At(i + 1) == '"') {
                    i += 2;
                    continue;
                }
                if (At(i - 1) != '\\') break;
            }
            ++i;
        }
        PString field(text_.String() + start, i - start);
        // Without a closing quote the field runs to the end of the text.
        position_ = At(i) == '"' ? i + 1 : i;
        SkipBlanks();
        if (At(position_) == ',') ++position_;
        return field;
    }
    int32_t start = position_;
    position_ = FieldEnd();
    PString field(text_.String() + start, position_ - start);
    if (At(position_) == ',') ++position_;
    return field;
}

bool PTextFile::NextLine() {
    if (At(position_) == '\0') return false;
    while (IsPrintable(At(position_))) ++position_;
    SkipLineBreaks();
    return At(position_) != '\0';
}

void PTextFile::WriteLine(const PString& line) {
    text_ += line;
    text_ += "\r\n";
}

void PTextFile::WriteChar(char c) {
    text_ += c;
    text_ += ',';
}

void PTextFile::WriteFloat(float value) {
    text_ += PString::Format("%.6f,", static_cast<double>(value));
}

// Adds no comma, unlike WriteChar and WriteFloat.
void PTextFile::WriteQuoted(const char* text) {
    text_ += '"';
    text_ += text != nullptr ? text : "";
    text_ += '"';
}

void PTextFile::EndLine() {
    text_ += "\r\n";
}
