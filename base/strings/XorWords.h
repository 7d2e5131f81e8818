#pragma once
// XORs an array of 32-bit words with one value.

#include <cstdint>

// XORs the first count words with the value; answers count (0 for count <= 0).
int32_t XorWords(int32_t* words, uint32_t value, int32_t count);
