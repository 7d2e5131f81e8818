#pragma once
// UTF-8 <-> UTF-16 conversion for the framework's wide strings (char16_t; wchar_t is
// 32 bits on Linux and is not used for them). Invalid sequences become U+FFFD.

#include <cstddef>
#include <string>

namespace platform {

// length < 0: up to the terminating zero. A null text gives an empty result.
std::u16string Utf8ToUtf16(const char* text, int length = -1);
std::string Utf16ToUtf8(const char16_t* text, int length = -1);

// Length in 16-bit units of a zero-terminated UTF-16 text (0 for null).
int Utf16Length(const char16_t* text);

// Bytes of a zero-terminated UTF-8 text kept when it is cut to at most maxBytes without
// splitting a character (0 for null). Reads no further than byte maxBytes and allocates
// nothing, so a thread name can be cut into a fixed buffer.
size_t Utf8CutLength(const char* text, size_t maxBytes);

}  // namespace platform
