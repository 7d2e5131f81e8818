// The fixed images: module and status-line pictograms and the logo. Their records have
// the TGA layout (18-byte header: width at 12, height at 14, little-endian; then ARGB
// words, top row first). The records are made from our own artwork the first time the
// table is used; the logo's record is kept packed and unpacked on first use like any
// packed image.
#include <cstring>
#include <memory>
#include <mutex>

#include "base/chunks/PBufferWindow.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/icons/IconFactory.h"

namespace {

enum ImageForm { kRaw = 0, kRecoloured = 1, kPacked = 2 };

struct EmbeddedImage {
    uint32_t code;
    std::vector<uint8_t> data;  // the record, packed for kPacked
    int32_t form;
    int32_t argument;  // colour token or packed size
    std::unique_ptr<PBufferWindow> bitmap;
    std::vector<uint8_t> unpacked;
    std::vector<uint32_t> pixels;  // the record's pixels, word-aligned, kept
};

const char* const kSplitter =
    "<svg xmlns='http://www.w3.org/2000/svg' width='%d' height='%d' viewBox='0 0 24 24' "
    "color='#%02X%02X%02X'><g fill='none' stroke='currentColor' stroke-width='2' "
    "stroke-linecap='round'><path d='M3 12h6M9 12l6-6h6M9 12l6 6h6'/></g></svg>";
const char* const kAdder =
    "<svg xmlns='http://www.w3.org/2000/svg' width='%d' height='%d' viewBox='0 0 24 24' "
    "color='#%02X%02X%02X'><g fill='none' stroke='currentColor' stroke-width='2' "
    "stroke-linecap='round'><path d='M3 6h6l6 6h6M3 18h6l6-6'/><circle cx='15' cy='12' "
    "r='2'/></g></svg>";

std::vector<uint8_t> RecordOf(const PBufferWindow& bitmap) {
    std::vector<uint8_t> record(18 + static_cast<size_t>(bitmap.width) * bitmap.height * 4, 0);
    record[2] = 2;  // uncompressed true colour
    record[12] = static_cast<uint8_t>(bitmap.width & 0xFF);
    record[13] = static_cast<uint8_t>(bitmap.width >> 8);
    record[14] = static_cast<uint8_t>(bitmap.height & 0xFF);
    record[15] = static_cast<uint8_t>(bitmap.height >> 8);
    record[16] = 32;
    record[17] = 0x28;  // 8 alpha bits, top row first
    std::memcpy(record.data() + 18, bitmap.pixels, record.size() - 18);
    return record;
}

std::vector<uint8_t> DrawnRecord(uint32_t code, const char* svg, int32_t kind, int32_t size,
                                 uint32_t colour) {
    const IconTemplate* row = svg == nullptr ? FindIconTemplate(code) : nullptr;
    std::unique_ptr<PBufferWindow> drawn(RasterizeSVGIcon(
        row != nullptr ? row->svg : svg, row != nullptr ? row->kind : kind, size, size, colour));
    return RecordOf(*drawn);
}

std::vector<EmbeddedImage>& Table() {
    static auto* table = [] {
        auto* t = new std::vector<EmbeddedImage>();
        auto add = [t](const char(&code)[5], std::vector<uint8_t> data, int32_t form,
                       int32_t argument) {
            t->push_back(
                EmbeddedImage{IconCode(code), std::move(data), form, argument, nullptr, {}, {}});
        };
        add("Splt", DrawnRecord(0, kSplitter, 3, 24, 0xFFD0D0D0), kRaw, 0);
        add("Addr", DrawnRecord(0, kAdder, 3, 24, 0xFFD0D0D0), kRaw, 0);
        add("EDIT", DrawnRecord(IconCode("penc"), nullptr, 0, 24, 0xFFFFFFFF), kRecoloured,
            0x080000);
        add("PRST", DrawnRecord(IconCode("dbas"), nullptr, 0, 24, 0xFFFFFFFF), kRecoloured,
            0x080000);
        add("SETT", DrawnRecord(IconCode("gear"), nullptr, 0, 24, 0xFFFFFFFF), kRecoloured,
            0x080000);
        add("EDI1", DrawnRecord(IconCode("penc"), nullptr, 0, 24, 0xFFFFFFFF), kRecoloured,
            0xF10000);
        add("PRS1", DrawnRecord(IconCode("dbas"), nullptr, 0, 24, 0xFFFFFFFF), kRecoloured,
            0xF10000);
        add("SET1", DrawnRecord(IconCode("gear"), nullptr, 0, 24, 0xFFFFFFFF), kRecoloured,
            0xF10000);
        const std::vector<uint8_t> logo =
            DrawnRecord(IconCode("Vorl"), nullptr, 0, 256, 0xFFE0A030);
        std::vector<uint8_t> packed = PackImageRLE(logo.data(), static_cast<int32_t>(logo.size()));
        const auto packedSize = static_cast<int32_t>(packed.size());
        add("LOGO", std::move(packed), kPacked, packedSize);
        return t;
    }();
    return *table;
}

std::mutex gImageMutex;

// A bitmap of a record's pixels, or null when the record is too short for its header.
// The pixels follow an 18-byte header, so they are copied to word-aligned storage.
std::unique_ptr<PBufferWindow> BitmapOf(const std::vector<uint8_t>& record,
                                        std::vector<uint32_t>& pixels) {
    if (record.size() < 18) return nullptr;
    const int32_t w = record[12] | record[13] << 8;
    const int32_t h = record[14] | record[15] << 8;
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (record.size() < 18 + count * 4) return nullptr;
    pixels.resize(count);
    if (count > 0) std::memcpy(pixels.data(), record.data() + 18, count * 4);
    const PRect frame(0, 0, static_cast<float>(w), static_cast<float>(h));
    auto bitmap = std::make_unique<PBufferWindow>();
    bitmap->SetTo(frame, frame, 4, pixels.data());
    return bitmap;
}

}  // namespace

const PBufferWindow* GetEmbeddedImage(uint32_t code) {
    std::lock_guard<std::mutex> hold(gImageMutex);
    for (auto& image : Table()) {
        if (image.code != code) continue;
        if (image.bitmap != nullptr) return image.bitmap.get();
        switch (image.form) {
            case kPacked:
                if (!UnpackImageRLE(image.data.data(), image.argument, image.unpacked))
                    return nullptr;
                image.bitmap = BitmapOf(image.unpacked, image.pixels);
                break;
            case kRecoloured: {
                image.bitmap = BitmapOf(image.data, image.pixels);
                if (image.bitmap == nullptr) return nullptr;
                const uint32_t tint =
                    UIColorManager::Instance()->GetColor(static_cast<uint32_t>(image.argument));
                auto* p = image.bitmap->Pixels();
                for (int32_t i = 0; i < image.bitmap->width * image.bitmap->height; ++i)
                    p[i] = (p[i] & 0xFF000000u) | (tint & 0x00FFFFFFu);
                break;
            }
            default:
                image.bitmap = BitmapOf(image.data, image.pixels);
                break;
        }
        return image.bitmap.get();
    }
    return nullptr;
}
