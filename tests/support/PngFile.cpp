/*
 * Builds the whole PNG in memory and opens the file only at the end, so refused pixels or a failed
 * compression leave a file already at the path untouched. WritePng unpacks the pixels into rows,
 * deflates them in one go with zlib and wraps the results through PutChunk, which writes its
 * numbers with PutBigEndian. Failures return through Fail.
 */
#include "tests/support/PngFile.h"

#include <zlib.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    // The high byte goes first whatever the machine's own order: 640 (0x280) becomes 00 00 02 80.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// A chunk: length, type, data, then the CRC of type and data.
void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    // An index, since the inserts may move the vector's storage; the CRC starts here and so leaves
    // out the length.
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(4 + data.size()));
    PutBigEndian(out, static_cast<uint32_t>(crc));
}

bool Fail(std::string* error, std::string reason) {
    if (error != nullptr) *error = std::move(reason);
    return false;
}

}  // namespace

bool WritePng(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height,
              std::string* error) {
    if (pixels == nullptr || width <= 0 || height <= 0) return Fail(error, "no pixels");
    // Each row: filter type 0 (none), then red, green, blue.
    const size_t rowBytes = 1 + 3 * static_cast<size_t>(width);
    // A picture 2 wide and 3 high takes 7 bytes a row, 21 in all.
    std::vector<uint8_t> raw(rowBytes * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = raw.data() + rowBytes * static_cast<size_t>(y);
        row[0] = 0;
        const uint32_t* source = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int32_t x = 0; x < width; ++x) {
            row[1 + 3 * x] = static_cast<uint8_t>(source[x] >> 16);
            row[2 + 3 * x] = static_cast<uint8_t>(source[x] >> 8);
            row[3 + 3 * x] = static_cast<uint8_t>(source[x]);
        }
    }
    // The worst-case size, so compress2 has room enough. It takes packedSize as the capacity and
    // sets it to the length used, to which the buffer is then cut.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) !=
        Z_OK) {
        return Fail(error, "the pixels could not be compressed");
    }
    packed.resize(packedSize);

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    PutBigEndian(header, static_cast<uint32_t>(width));
    PutBigEndian(header, static_cast<uint32_t>(height));
    // 8 bits per sample, colour type 2 (RGB), deflate, filters per row, no interlace.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", packed);
    PutChunk(file, "IEND", {});

    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!out) return Fail(error, "cannot create " + path);
    // Flushing here makes an error in writing buffered bytes, such as on a full disk, count as a
    // failure.
    if (std::fwrite(file.data(), 1, file.size(), out.get()) != file.size() ||
        std::fflush(out.get()) != 0) {
        return Fail(error, "cannot write " + path);
    }
    return true;
}
