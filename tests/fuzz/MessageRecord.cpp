// libFuzzer target: arbitrary bytes as a flattened message record.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/messaging/PMessage.h"
#include "tests/fuzz/RoundTrip.h"

// Reads the input into a message, writes it, reads that into a second message and writes again;
// both written forms must match byte for byte. The input itself is not compared, so a record may
// be written in another form than it came in.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > fuzzchunks::kMaxInput) return 0;
    PMessage message;
    if (message.Unflatten(data, static_cast<uint32_t>(size)) != 0) return 0;
    (void)message.PrintToString(0);
    std::vector<uint8_t> once(message.FlattenedSize());
    if (message.Flatten(once.data(), static_cast<uint32_t>(once.size())) != 0) {
        fuzzchunks::Broken("a read message does not write");
    }
    PMessage again;
    // Unlike the first read, a refusal here is a failure: these bytes come from Flatten, not from
    // the input.
    if (again.Unflatten(once.data(), static_cast<uint32_t>(once.size())) != 0) {
        fuzzchunks::Broken("the written record does not read");
    }
    std::vector<uint8_t> twice(again.FlattenedSize());
    // A differing length is reported before the second write is tried.
    if (twice.size() != once.size() ||
        again.Flatten(twice.data(), static_cast<uint32_t>(twice.size())) != 0 || twice != once) {
        fuzzchunks::Broken("the written record reads back differently");
    }
    return 0;
}
