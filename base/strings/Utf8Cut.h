#pragma once
// Cutting UTF-8 text to a byte limit without splitting a character.

#include <cstddef>
#include <string>

// The text cut to at most maxBytes bytes without splitting a UTF-8 character; null gives "".
std::string CutUtf8(const char* text, size_t maxBytes);
