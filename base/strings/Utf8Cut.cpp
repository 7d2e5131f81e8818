#include "base/strings/Utf8Cut.h"

std::string CutUtf8(const char* text, size_t maxBytes) {
    std::string s = text != nullptr ? text : "";
    if (s.size() <= maxBytes) return s;
    size_t end = maxBytes;
    // Back to the start of the character the cut would split (continuation bytes are
    // 10xxxxxx).
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xc0) == 0x80) --end;
    return s.substr(0, end);
}
