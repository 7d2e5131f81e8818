#pragma once
// The bytes of a text file read as UTF-8, by one rule for the whole file: UTF-16 with its
// byte-order mark is converted; otherwise every UTF-8 character stays as it is and every
// byte that is no part of one is taken as a Latin-1 letter (with the Windows letters at
// 0x80-0x9F, as such files are written) and converted. The control bytes 0 to 8 are no
// text anywhere in a file: such a file is refused, and the problem names the line and the
// byte, so that the user can mend it.

#include <cstddef>
#include <cstdint>
#include <string>

enum class TextEncoding : uint8_t { kUtf8OrLatin1, kUtf16LittleEndian, kUtf16BigEndian };

// The encoding a text begins with and the length of its byte-order mark (UTF-8's mark
// included, whose text is read as any other).
TextEncoding EncodingOfMark(const char* bytes, size_t count, size_t* markLength);

struct TextCheck {
    // False when the text is refused; problem then says where and why.
    bool text = true;
    std::string problem;
    // The bytes of the text as UTF-8, without a terminator.
    size_t utf8Length = 0;
    // False when the bytes already are that UTF-8 text.
    bool converted = false;
};

// Checks bytes after the byte-order mark; firstByte is where they begin in the file
// (where a problem is counted from).
TextCheck CheckText(const char* bytes, size_t count, TextEncoding encoding, size_t firstByte = 0);
// Writes the check's utf8Length bytes to out (no terminator); the text must have passed.
void ConvertText(const char* bytes, size_t count, TextEncoding encoding, char* out);
