/*
 * Packs and unpacks a byte stream in which a control byte below 0x40 introduces literal bytes, one
 * from 0x40 to 0x7F a repeated byte, and one from 0x80 up a repeated four-byte group. PackImageRLE
 * picks one of the three at each position; UnpackImageRLE reverses it, checking the remaining
 * input before each read.
 */
#include <algorithm>
#include <cstring>

#include "ui/core/icons/IconFactory.h"

bool UnpackImageRLE(const uint8_t* data, int32_t size, std::vector<uint8_t>& out) {
    out.clear();
    // Empty input succeeds with an empty result, even for a null pointer; a negative size, or null
    // with a positive size, fails.
    if (data == nullptr || size <= 0) return size == 0;
    int32_t i = 0;
    while (i < size) {
        const uint8_t n = data[i++];
        if (n < 0x40) {
            const int32_t count = (n & 0x3F) + 1;
            // A failure here or below leaves in out whatever was unpacked before the incomplete
            // record.
            if (size - i < count) return false;
            out.insert(out.end(), data + i, data + i + count);
            i += count;
        } else if (n < 0x80) {
            if (i >= size) return false;
            out.insert(out.end(), static_cast<size_t>((n & 0x3F) + 3), data[i++]);
        } else {
            if (size - i < 4) return false;
            for (int32_t k = 0; k < (n & 0x7F) + 2; ++k)
                out.insert(out.end(), data + i, data + i + 4);
            i += 4;
        }
    }
    return true;
}

namespace {

// Equal four-byte words from position i, up to max.
int32_t PixelRun(const uint8_t* data, int32_t size, int32_t i, int32_t max) {
    int32_t n = 1;
    // The bound asks for one more whole word, so a tail shorter than four bytes is not compared.
    while (n < max && i + 4 * (n + 1) <= size && std::memcmp(data + i, data + i + 4 * n, 4) == 0)
        ++n;
    return n;
}

int32_t ByteRun(const uint8_t* data, int32_t size, int32_t i, int32_t max) {
    int32_t n = 1;
    while (n < max && i + n < size && data[i + n] == data[i]) ++n;
    return n;
}

}  // namespace

std::vector<uint8_t> PackImageRLE(const uint8_t* data, int32_t size) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> literal;
    auto flush = [&] {
        for (size_t at = 0; at < literal.size(); at += 64) {
            const size_t n = std::min<size_t>(64, literal.size() - at);
            out.push_back(static_cast<uint8_t>(n - 1));
            out.insert(out.end(), literal.begin() + static_cast<long>(at),
                       literal.begin() + static_cast<long>(at + n));
        }
        literal.clear();
    };
    int32_t i = 0;
    while (i < size) {
        // The limits are the largest counts a control byte can hold: 0x7F + 2 = 129 groups and
        // 0x3F + 3 = 66 bytes.
        const int32_t pixels = i + 4 <= size ? PixelRun(data, size, i, 129) : 1;
        const int32_t bytes = ByteRun(data, size, i, 66);
        // The run covering more input wins, and a tie goes to the byte run, which costs two bytes
        // instead of five: for twelve equal bytes 3 * 4 > 12 is false.
        if (pixels >= 2 && pixels * 4 > bytes) {
            // Pending literals precede this run in the input, so they must be written first.
            flush();
            out.push_back(static_cast<uint8_t>(0x80 | (pixels - 2)));
            out.insert(out.end(), data + i, data + i + 4);
            i += 4 * pixels;
        } else if (bytes >= 3) {
            flush();
            out.push_back(static_cast<uint8_t>(0x40 | (bytes - 3)));
            out.push_back(data[i]);
            i += bytes;
        } else {
            literal.push_back(data[i++]);
        }
    }
    flush();
    return out;
}
