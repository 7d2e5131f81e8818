// libFuzzer target: arbitrary bytes as a theme file. A refused file leaves the colour
// table as it was; a read one resolves every token with every modifier, and saved and
// read into a new table gives the same table.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/RoundTrip.h"
#include "ui/core/colors/UIColorManager.h"

namespace {

void ResolveEveryToken(const UIColorManager& manager) {
    for (int index = 0; index < manager.CountTokens(); ++index) {
        uint32_t token = 0;
        manager.GetTokenAt(index, nullptr, &token);
        for (uint32_t kind = 0; kind <= 0xF; ++kind) {
            for (uint32_t amount : {0u, 1u, 0x80u, 0xFFu}) {
                (void)manager.GetColor((token & ~0xFFFu) | kind << 8 | amount);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > fuzzchunks::kMaxInput) return 0;
    const std::string path = fuzzaudio::WriteInput(data, size);
    UIColorManager manager(nullptr, nullptr);
    const std::vector<uint8_t> before = manager.FlattenedImage();
    if (manager.LoadThemeFile(path.c_str()) != 0) {
        if (manager.FlattenedImage() != before) {
            fuzzchunks::Broken("a refused theme file changed the colour table");
        }
        return 0;
    }
    ResolveEveryToken(manager);

    const std::string saved = fuzzaudio::ScratchBase() + ".Theme";
    if (manager.SaveThemeFile(saved.c_str()) != 0) return 0;  // the disk may be full
    UIColorManager again(nullptr, nullptr);
    if (again.LoadThemeFile(saved.c_str()) != 0) fuzzchunks::Broken("a saved theme does not read");
    if (again.FlattenedImage() != manager.FlattenedImage()) {
        fuzzchunks::Broken("a saved theme reads back as another colour table");
    }
    return 0;
}
