#pragma once
// PTextFile: a whole text file in memory, handed out line by line and value by value in
// the manner of a comma-separated table; in write mode it collects lines and values and
// writes them to the file on Close (or at destruction).
//
// Printable characters are bytes 32 to 127; every other non-zero byte (control characters
// and bytes of 128 and more) counts as a line break. Readers never leave the current line:
// a number asked for at the end of a line is 0, not the first number of the next one.

#include <cstdint>

#include "base/strings/PString.h"

class PTextFile {
public:
    // Status of an empty file.
    static constexpr int32_t kStatusEmpty = -1;

    PTextFile(const PString& path, bool writeMode);
    PTextFile(const PTextFile&) = delete;
    PTextFile& operator=(const PTextFile&) = delete;
    // Write mode: writes what is collected unless Close already did.
    ~PTextFile();

    // 0, the failure of reading the file, or kStatusEmpty.
    int32_t Status() const { return status_; }
    const PString& Header() const { return header_; }

    // Reading.
    PString ReadLine();
    int32_t ReadInt();
    float ReadFloat();
    PString ReadString();
    // Moves to the start of the next line; true while text remains.
    bool NextLine();
    int32_t Position() const { return position_; }

    // Writing.
    void WriteLine(const PString& line);
    void WriteChar(char c);
    void WriteFloat(float value);
    void WriteQuoted(const char* text);
    void EndLine();
    const PString& Text() const { return text_; }
    // Write mode: writes the collected text to the path once; 0, or -1 when the file could
    // not be written completely. Read mode: 0.
    int32_t Close();

    // Writes length bytes of text as the whole file (replacing it): 0 or -1.
    static int32_t WriteWholeText(const PString& path, const char* text, int32_t length);

private:
    char At(int32_t i) const { return i < length_ ? text_.String()[i] : '\0'; }
    void SkipBlanks();
    void SkipLineBreaks();
    // The end of the number field at the position: the next comma, line break or end.
    int32_t FieldEnd() const;
    void MovePastField();
    // Copies the number field at the position (cut to kMaxNumberText characters) into
    // number and moves past it.
    void TakeNumberField(char* number);
    static constexpr int32_t kMaxNumberText = 63;

    bool writeMode_;
    bool closed_ = false;
    PString text_;
    PString header_;
    int32_t position_ = 0;
    int32_t length_ = 0;
    PString path_;
    int32_t status_ = 0;
};
