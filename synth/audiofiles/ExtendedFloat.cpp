/*
 * Converts doubles to and from ten-byte extended numbers by handling the mantissa as two 32-bit
 * halves, each scaled to its own weight.
 */
#include "synth/audiofiles/ExtendedFloat.h"

#include <cmath>

#include "synth/audiofiles/ByteOrder.h"

double ConvertFromExtended(const uint8_t* bytes) {
    int32_t exponent = ((bytes[0] & 0x7F) << 8) | bytes[1];
    uint32_t hi = GetBig32(bytes + 2);
    uint32_t lo = GetBig32(bytes + 6);
    double value;
    if (exponent == 0 && hi == 0 && lo == 0) {
        value = 0.0;
    } else if (exponent == 0x7FFF) {
        value = 1e300;
    } else {
        // The top mantissa bit counts as 1, so hi is scaled by exponent - 16383 - 31 and lo by 32
        // less. For 44100 the exponent is 16398 and hi is 0xAC440000; scaling by 2^-16 gives
        // 0xAC44.
        value = std::ldexp(static_cast<double>(hi), exponent - 16414) +
                std::ldexp(static_cast<double>(lo), exponent - 16446);
    }
    return (bytes[0] & 0x80) ? -value : value;
}

void ConvertToExtended(double value, uint8_t* bytes) {
    uint32_t sign = 0;
    if (value < 0) {
        sign = 0x8000;
        value = -value;
    }
    uint32_t exponentWord = 0;
    uint32_t hi = 0;
    uint32_t lo = 0;
    if (value != 0) {
        int exponent = 0;
        double fraction = std::frexp(value, &exponent);
        // Infinity and NaN both fail the fraction test, and the mantissa halves stay zero.
        if (exponent > 16384 || !(fraction < 1)) {
            exponentWord = sign | 0x7FFF;
        } else {
            // The frexp fraction lies in 0.5 .. 1 rather than 1 .. 2, so the bias is one below
            // 16383: 44100 has exponent 16 and stores 16398.
            exponent += 16382;
            if (exponent < 0) {
                fraction = std::ldexp(fraction, exponent);
                exponent = 0;
            }
            exponentWord = static_cast<uint32_t>(exponent) | sign;
            fraction = std::ldexp(fraction, 32);
            double high = std::floor(fraction);
            hi = static_cast<uint32_t>(high);
            fraction = std::ldexp(fraction - high, 32);
            lo = static_cast<uint32_t>(std::floor(fraction));
        }
    }
    bytes[0] = static_cast<uint8_t>(exponentWord >> 8);
    bytes[1] = static_cast<uint8_t>(exponentWord);
    PutBig32(hi, bytes + 2);
    PutBig32(lo, bytes + 6);
}
