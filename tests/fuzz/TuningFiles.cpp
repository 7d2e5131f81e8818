// libFuzzer target: arbitrary text as a ".scl" (first byte even) or ".tun" file (odd);
// every note of what reads must have a finite, positive frequency.

#include "platform/TuningFiles.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tests/fuzz/RoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > fuzzchunks::kMaxInput) return 0;
    const bool scl = (data[0] & 1) == 0;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    platform::TuningTable table;
    std::string error;
    int32_t result = scl ? platform::ReadSclText(text, table, &error)
                         : platform::ReadTunText(text, table, &error);
    if (result != 0) {
        if (error.empty()) fuzzchunks::Broken("a refused tuning file gives no message");
        return 0;
    }
    for (double frequency : table.frequencies) {
        if (!std::isfinite(frequency) || frequency <= 0.0) {
            fuzzchunks::Broken("a tuning file reads to a frequency that cannot sound");
        }
    }
    return 0;
}
