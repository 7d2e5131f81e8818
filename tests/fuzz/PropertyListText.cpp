// libFuzzer target: arbitrary bytes as a property list text, walked record by record
// with every kind of lookup.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/chunks/PropertyList.h"
#include "tests/fuzz/RoundTrip.h"

namespace {

void ReadRecord(PropertyList& list, int depth) {
    int32_t number = 0;
    float value = 0.0f;
    char text[64];
    PString string;
    const uint8_t* bytes = nullptr;
    int32_t count = 0;
    for (const char* name : {"a", "name", "v", "_", "x"}) {
        for (int32_t index = 0; index < 3; ++index) {
            list.GetInt32(name, &number, index);
            list.GetFloat(name, &value, index);
            list.GetString(name, text, sizeof text, index);
            list.GetStringUnescaped(name, text, sizeof text, index);
            list.GetPString(name, string, index);
            list.GetBytes(name, &bytes, &count, index);
            if (depth < 4) {
                PropertyList sub;
                if (list.GetSubList(name, sub, index) == 0) ReadRecord(sub, depth + 1);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > fuzzchunks::kMaxInput) return 0;
    // The reader works in place and wants a terminated text.
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    PropertyList list(text.data(), text.data() + size);
    if (list.Status() != 0) return 0;
    for (int records = 0; records < 1000; ++records) {
        ReadRecord(list, 0);
        if (list.NextRecord() != 0) break;
    }
    return 0;
}
