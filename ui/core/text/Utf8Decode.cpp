/*
 * Decodes by counting the lead byte's high bits, taking six bits from each following byte;
 * Utf8Length counts characters by repeating this up to the zero byte.
 */
#include "ui/core/text/Utf8Decode.h"

// The caller must ensure that one byte is readable.
int32_t NextUtf8Char(const uint8_t** cursor, const uint8_t* end) {
    const uint8_t* p = *cursor;
    uint32_t lead = *p++;
    if (lead < 0x80) {
        *cursor = p;
        return static_cast<int32_t>(lead);
    }
    uint64_t value = 0;
    uint32_t mask = 0x3f;
    int k = 0;
    while ((lead & 0xC0) == 0xC0) {
        if (p == end || *p == 0) break;  // cut short: leave the terminator for the caller
        value = value * 64 + (*p++ & 0x3f);
        lead = (lead << 1) & 0xff;
        mask >>= 1;
        ++k;
    }
    // E2 82 AC: value is 172 after two bytes, and the lead's 2 << 12 makes it 0x20AC.
    value |= static_cast<uint64_t>((lead >> k) & mask) << (6 * k);
    *cursor = p;
    return static_cast<int32_t>(value & 0x7fffffff);
}

int32_t NextUtf8Char(const uint8_t** cursor) {
    return NextUtf8Char(cursor, nullptr);
}

int32_t Utf8Length(const char* text) {
    if (text == nullptr) return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    int32_t count = 0;
    while (*p != 0) {
        NextUtf8Char(&p);
        ++count;
    }
    return count;
}
