#pragma once
// Reading and writing a whole file in one call, for small files such as themes.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

constexpr int64_t kWholeFileLimit = 0x400000;  // 4 MB

// The file's bytes, or -1 (out untouched) when it cannot be opened or read, or is larger
// than the limit.
int64_t ReadWholeFile(const std::string& path, std::vector<uint8_t>& out,
                      int64_t limit = kWholeFileLimit);
// Creates or empties the file and writes the bytes; the count written, or -1 when the
// file cannot be created or not every byte could be written.
int64_t WriteWholeFile(const std::string& path, const void* data, int64_t size);

}  // namespace platform
