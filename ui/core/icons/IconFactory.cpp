/*
 * Draws icons on request and keeps each one for later callers. GetIcon settles the code, size and
 * colour, searches the cache under a lock and, on a miss, takes one of two paths: a table row goes
 * through RasterizeSVGIcon, which fills in the SVG text and renders it with librsvg and cairo, and
 * a code starting with '!' goes to DrawWaveformIcon, which computes line segments. Both return a
 * new bitmap that the cache then owns. Called directly, the two drawing functions bypass the cache
 * and leave the bitmap to their caller.
 */
#include "ui/core/icons/IconFactory.h"

#include <librsvg/rsvg.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "base/chunks/PBufferWindow.h"
#include "base/containers/TArray.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"

namespace {

// One drawn request. Size and colour are the settled values, not the raw arguments of GetIcon;
// width is the one asked for, even where a waveform's bitmap is wider.
struct CachedIcon {
    uint32_t code;
    int32_t width;
    int32_t height;
    uint32_t colour;
    std::unique_ptr<PBufferWindow> bitmap;
};

// Guards IconCache. It is not recursive and is held while drawing, so code called from there must
// not call GetIcon.
std::mutex gIconMutex;
std::vector<CachedIcon>& IconCache() {
    static auto* cache = new std::vector<CachedIcon>();  // lives until the process ends
    return *cache;
}

// Negative sizes are clamped to 0 so that the rectangle is never inverted; callers test pixels
// before drawing.
PBufferWindow* TransparentBitmap(int32_t width, int32_t height) {
    return new PBufferWindow(PRect(0, 0, static_cast<float>(std::max(width, 0)),
                                   static_cast<float>(std::max(height, 0))),
                             4);
}

// Writes size and colour into a template. The kind fixes the argument order, which must match the
// template's conversions. The alpha byte of the colour is dropped, so transparency comes from the
// artwork alone.
std::string FormatTemplate(const char* svg, int32_t kind, int32_t height, int32_t width,
                           uint32_t colour) {
    const unsigned r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    char small[1];
    auto format = [&](auto... args) {
        // The first pass only measures: snprintf returns the full length without the terminator.
        // The second writes into n + 1 bytes, and pop_back removes the terminator.
        const int n = std::snprintf(small, sizeof small, svg, args...);
        if (n <= 0) return std::string();
        std::string text(static_cast<size_t>(n) + 1, '\0');
        std::snprintf(text.data(), text.size(), svg, args...);
        text.pop_back();
        return text;
    };
    switch (kind) {
        case 0:
            return format(r, g, b, height, width);
        case 1:
            return format(height, width);
        case 2:
            return format(width, height);
        case 3:
            return format(width, height, r, g, b);
        case 4:
            return format(width, height, r, g, b, r, g, b);
        default:
            return std::string();
    }
}

}  // namespace

// Note the order, height before width. The caller owns the result, which is returned on failure
// too.
PBufferWindow* RasterizeSVGIcon(const char* svgTemplate, int32_t kind, int32_t height,
                                int32_t width, uint32_t colour) {
    PBufferWindow* bitmap = TransparentBitmap(width, height);
    if (svgTemplate == nullptr || bitmap->pixels == nullptr || width <= 0 || height <= 0)
        return bitmap;
    const std::string svg = FormatTemplate(svgTemplate, kind, height, width, colour);
    GError* error = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
    if (handle == nullptr) {
        std::printf("Could not open SVG image.\n");
        if (error != nullptr) g_error_free(error);
        return bitmap;
    }
    rsvg_handle_set_dpi(handle, 96);
    // Cairo draws straight into the bitmap's own memory, so the bitmap must outlive the surface
    // and its rows must be exactly width * 4 bytes.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(bitmap->pixels), CAIRO_FORMAT_ARGB32, bitmap->width,
        bitmap->height, bitmap->width * 4);
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, static_cast<double>(bitmap->width),
                                 static_cast<double>(bitmap->height)};
    if (!rsvg_handle_render_document(handle, cr, &viewport, &error)) {
        std::printf("Could not render SVG image.\n");
        if (error != nullptr) g_error_free(error);
    }
    cairo_destroy(cr);
    // Pending drawing must reach the pixels before the loop below reads them.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    // Cairo's words are ARGB like ours but premultiplied; the toolkit keeps alpha straight.
    auto* p = static_cast<uint32_t*>(bitmap->pixels);
    for (int32_t i = 0; i < bitmap->width * bitmap->height; ++i) {
        const uint32_t a = p[i] >> 24;
        // Alpha 0 would divide by zero, and at 255 both forms are equal.
        if (a == 0 || a == 255) continue;
        // Rounded division: with a = 128, c = 64 gives (16320 + 64) / 128 = 128. The clamp keeps a
        // channel from spilling into its neighbour.
        auto straight = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
        p[i] = a << 24 | straight((p[i] >> 16) & 0xFF) << 16 | straight((p[i] >> 8) & 0xFF) << 8 |
               straight(p[i] & 0xFF);
    }
    return bitmap;
}

PBufferWindow* DrawWaveformIcon(uint32_t code, int32_t width, int32_t height, uint32_t colour) {
    const int32_t W = width + width / 2;
    const int32_t H = height;
    PBufferWindow* bitmap = TransparentBitmap(W, H);
    if (bitmap->pixels == nullptr || W <= 0 || H <= 0) return bitmap;
    // Leaves a one-pixel margin. For 24 by 24, W = 36, a = 11, the centre line m = 12, the bottom
    // b = 23, q = 8, the half period c = 17 and the right end u = 33.
    const int32_t a = (H - 2) / 2;
    const int32_t m = a + 1, b = 2 * a + 1;
    const int32_t q = (W - 2) / 4;
    const int32_t c = 2 * q + 1, u = 4 * q + 1;
    TArray<PRect> segments;
    auto add = [&](float x1, float y1, float x2, float y2) {
        segments.AddItem(PRect(x1, y1, x2, y2));
    };
    auto f = [](int32_t v) { return static_cast<float>(v); };
    if (code == IconCode("!sqr")) {
        add(1, 1, 1, f(m));
        add(1, 1, f(c), 1);
        add(f(c), 1, f(c), f(b));
        add(f(c), f(b), f(u), f(b));
        add(f(u), f(b), f(u), f(m));
    } else if (code == IconCode("!sau")) {
        add(1, f(b), f(u), 1);
        add(1, f(b), 1, f(m));
        add(f(u), f(m), f(u), 1);
    } else if (code == IconCode("!sad")) {
        add(1, 1, f(u), f(b));
        add(1, 1, 1, f(m));
        add(f(u), f(m), f(u), f(b));
    } else if (code == IconCode("!tri")) {
        add(1, f(m), f(q), 1);
        add(f(q), 1, f(3 * q), f(b));
        add(f(3 * q), f(b), f(u), f(m));
    } else if (u >= 2) {
        auto sample = [&](int32_t k) -> double {
            // Pins the start to the centre line, where the sine at k = 1 is already off zero; at k
            // = u it returns there by itself.
            if (k == 1) return m;
            const double s = std::sin(2.0 * k * M_PI / u);
            const float sf = static_cast<float>(s);
            const float af = static_cast<float>(a);
            if (code == IconCode("!sin")) return m - a * s;
            // The product with fabs squares the sine but keeps its sign: 0.5 becomes 0.25 and -0.5
            // becomes -0.25.
            if (code == IconCode("!si2")) return m - af * sf * std::fabs(sf);
            if (code == IconCode("!si3")) return m - af * sf * sf * sf;
            if (code == IconCode("!siR"))
                return m - af * std::copysign(std::sqrt(std::fabs(sf)), sf);
            if (code == IconCode("!rnd"))
                return m + (m / 2.0) * (std::sin(2.0 * k * M_PI / u + 3.0) +
                                        std::sin(static_cast<double>(4.6f * static_cast<float>(k)) *
                                                     M_PI / u +
                                                 2.0));
            return -1;
        };
        // Known shapes stay at 0 or above here, so -1 marks an unknown code, which leaves the
        // bitmap without a line.
        if (sample(2) >= 0) {
            for (int32_t k = 2; k <= u; ++k)
                add(f(k - 1), static_cast<float>(sample(k - 1)), f(k),
                    static_cast<float>(sample(k)));
        }
    }
    if (segments.Count() > 0) bitmap->DrawPolylineAA(segments, 1.0f, colour, 0);
    return bitmap;
}

const PBufferWindow* GetIcon(uint32_t code, uint32_t colour, int32_t height, int32_t width) {
    if (code == IconCode("xxxx")) code = IconCode("dbas");
    // Small heights are offsets: 2 with a line height of 16.5 gives 18, the fraction being cut
    // off.
    if (height < 8)
        height = static_cast<int32_t>(static_cast<float>(height) +
                                      PFontEngine::Instance()->LineHeight());
    if (width == 0) width = height;
    // Resolved before the search, so a token and its ARGB value share an entry, and a token whose
    // colour has changed gets a new bitmap.
    colour = UIColorManager::Instance()->GetColor(colour);
    std::lock_guard<std::mutex> hold(gIconMutex);
    auto& cache = IconCache();
    for (const auto& icon : cache)
        if (icon.code == code && icon.width == width && icon.height == height &&
            icon.colour == colour)
            return icon.bitmap.get();
    PBufferWindow* made = nullptr;
    if (const IconTemplate* row = FindIconTemplate(code); row != nullptr)
        made = RasterizeSVGIcon(row->svg, row->kind, height, width, colour);
    else if ((code >> 24) == '!')
        made = DrawWaveformIcon(code, width, height, colour);
    if (made == nullptr) return nullptr;
    // Growing the vector moves only the unique_ptrs, so bitmap pointers handed out earlier stay
    // valid.
    cache.push_back(CachedIcon{code, width, height, colour, std::unique_ptr<PBufferWindow>(made)});
    return made;
}

int32_t CountCachedIcons() {
    std::lock_guard<std::mutex> hold(gIconMutex);
    return static_cast<int32_t>(IconCache().size());
}

// Linear search from the front. The pointer refers into the static table and stays valid; no lock
// is needed because the table is constant.
const IconTemplate* FindIconTemplate(uint32_t code) {
    for (const auto& row : IconTemplateTable())
        if (row.code == code) return &row;
    return nullptr;
}

void InstallIconsInTextLayouts() {
    SetTextLayoutIconSource([](uint32_t code, uint32_t colour, int32_t height, int32_t width) {
        return GetIcon(code, colour, height, width);
    });
}
