// libFuzzer target: arbitrary bytes as the compressed container; what unpacks must pack
// and unpack to the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/chunks/PBuffer.h"
#include "tests/fuzz/RoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > fuzzchunks::kMaxInput) return 0;
    PBuffer in = fuzzchunks::View(data, size);
    PBuffer unpacked;
    if (unpacked.Uncompress(in) != 0) return 0;
    unpacked.position = unpacked.size;
    PBuffer packed;
    if (unpacked.Compress(packed) != 0) fuzzchunks::Broken("unpacked bytes do not pack");
    PBuffer reread = fuzzchunks::View(packed.data, static_cast<size_t>(packed.position));
    PBuffer again;
    if (again.Uncompress(reread) != 0) fuzzchunks::Broken("the packed container does not unpack");
    again.position = again.size;
    if (!fuzzchunks::SameBytes(unpacked, again)) {
        fuzzchunks::Broken("the container unpacks differently");
    }
    return 0;
}
