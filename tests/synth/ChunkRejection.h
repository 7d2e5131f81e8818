#pragma once
// The check the chunk tests share: every truncated or patched record is refused and leaves
// the object it was read into as it was.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "base/chunks/PBuffer.h"

namespace chunktest {

// A reading view of the first n written bytes.
inline PBuffer Prefix(const PBuffer& written, int32_t n) {
    PBuffer view;
    view.Borrow(written.data, n);
    return view;
}

// A 32-bit value written over the record at offset.
struct Patch {
    int32_t offset;
    int32_t value;
    const char* what;
};

// Every truncation, from an empty buffer to one byte short, and every patched copy of the
// record: Unflatten answers -1 and unchanged() still holds.
template <typename Target, typename Unchanged>
void ExpectRejected(Target& target, const PBuffer& written, Unchanged unchanged,
                    std::initializer_list<Patch> patches) {
    for (int32_t n = 0; n < written.position; ++n) {
        PBuffer r = Prefix(written, n);
        EXPECT_EQ(target.Unflatten(r), -1) << n << " bytes";
        EXPECT_TRUE(unchanged()) << n << " bytes";
    }
    for (const Patch& p : patches) {
        PBuffer copy;
        copy.WriteBytes(written.data, written.position);
        std::memcpy(copy.data + p.offset, &p.value, 4);
        PBuffer r = Prefix(copy, copy.position);
        EXPECT_EQ(target.Unflatten(r), -1) << p.what;
        EXPECT_TRUE(unchanged()) << p.what;
    }
}

}  // namespace chunktest
