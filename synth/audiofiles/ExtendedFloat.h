#pragma once
// The 80-bit IEEE extended numbers that AIFF files store their sample rate in: sign bit,
// 15-bit exponent with bias 16383 and a 64-bit mantissa with an explicit leading bit,
// big-endian.

#include <cstdint>

// Infinity and NaN read as +-1e300.
double ConvertFromExtended(const uint8_t* bytes);
// Values too large for the format (and NaN) become infinity.
void ConvertToExtended(double value, uint8_t* bytes);
