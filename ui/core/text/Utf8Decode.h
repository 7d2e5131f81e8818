#pragma once
// Lenient UTF-8 decoding for drawing and measuring: no validation, a stray continuation
// byte stands for its low six bits. A sequence cut short by the terminating zero or by
// the end of the text stops there, so the cursor never steps past either.

#include <cstdint>

// Decodes one character and moves the cursor past it.
int32_t NextUtf8Char(const uint8_t** cursor);
// The same, never reading at or past end.
int32_t NextUtf8Char(const uint8_t** cursor, const uint8_t* end);
// Characters of a zero-terminated text.
int32_t Utf8Length(const char* text);
