#pragma once
// Whether a text is whole UTF-8: every letter complete, of one to four bytes, with its
// continuation bytes in place. Tests of cutting and shortening texts check their results
// with it, independently of the toolkit's own UTF-8 stepping.

#include <cstddef>
#include <string>

inline bool IsWholeUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80         ? 1
                         : (c >> 5) == 6  ? 2
                         : (c >> 4) == 14 ? 3
                         : (c >> 3) == 30 ? 4
                                          : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}
