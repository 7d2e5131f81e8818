#include "ui/core/platform/UIMouseCursor.h"

#include <SDL.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/chunks/PBufferWindow.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowTypes.h"

namespace {

constexpr int32_t kPictureSide = 32;
constexpr uint32_t kInk = 0xff101010;
constexpr uint32_t kPaper = 0xffffffff;
constexpr uint32_t kAccent = 0xff3a74c4;

struct ShapeEntry {
    int8_t systemCursor;  // -1: a picture
    int8_t picture;
    int8_t hotX, hotY;
};

// Kinds 0-10.
constexpr ShapeEntry kShapes[UI_CURSOR_KIND_COUNT] = {
    {SDL_SYSTEM_CURSOR_ARROW, 0, 0, 0},
    {SDL_SYSTEM_CURSOR_SIZEWE, 0, 0, 0},
    {SDL_SYSTEM_CURSOR_SIZENS, 0, 0, 0},
    {SDL_SYSTEM_CURSOR_SIZEALL, 0, 0, 0},
    {-1, 0, 0, 30},
    {SDL_SYSTEM_CURSOR_WAIT, 0, 0, 0},
    {SDL_SYSTEM_CURSOR_HAND, 0, 0, 0},
    {-1, 1, 8, 24},
    {SDL_SYSTEM_CURSOR_IBEAM, 0, 0, 0},
    {-1, 2, 16, 8},
    {-1, 3, 4, 4},
};

// A page being dragged: outlined paper with a few lines of text.
void DrawPage(PBufferWindow& b, PRect r) {
    b.FillRect(r, 0, kPaper);
    b.StrokeRect(r, 0, kInk);
    for (float y = r.top + 3; y + 1 < r.bottom - 2; y += 3)
        b.FillRect(PRect(r.left + 2, y, r.right - 2, y + 1), 0, kAccent);
}

// An arrow from the tail to the tip, drawn thick in ink over a white halo.
void DrawArrow(PBufferWindow& b, PPoint tail, PPoint tip, PPoint wingA, PPoint wingB) {
    for (uint32_t colour : {kPaper, kInk}) {
        const int32_t width = colour == kPaper ? 4 : 2;
        b.DrawLine(tail.x, tail.y, tip.x, tip.y, colour, width, 0);
        b.DrawLine(tip.x, tip.y, wingA.x, wingA.y, colour, width, 0);
        b.DrawLine(tip.x, tip.y, wingB.x, wingB.y, colour, width, 0);
    }
}

void DrawPicture(int32_t index, PBufferWindow& b) {
    switch (index) {
        case 0:  // hot spot (0, 30): a page dropped at the lower left
            DrawPage(b, PRect(12, 2, 30, 22));
            DrawArrow(b, PPoint(12, 18), PPoint(1, 29), PPoint(1, 22), PPoint(8, 29));
            break;
        case 1:  // hot spot (8, 24): a page with a plus, a copy being dragged
            DrawPage(b, PRect(12, 4, 30, 24));
            b.FillRect(PRect(2, 19, 15, 30), 0, kInk);
            b.FillRect(PRect(4, 24, 13, 25), 0, kPaper);
            b.FillRect(PRect(8, 20, 9, 29), 0, kPaper);
            break;
        case 2:  // hot spot (16, 8): a page hanging below the point
            DrawPage(b, PRect(8, 14, 24, 31));
            DrawArrow(b, PPoint(16, 16), PPoint(16, 8), PPoint(12, 12), PPoint(20, 12));
            break;
        default:  // hot spot (4, 4): a small page at the tip of an arrow
            DrawPage(b, PRect(16, 16, 30, 30));
            DrawArrow(b, PPoint(16, 16), PPoint(4, 4), PPoint(4, 11), PPoint(11, 4));
            break;
    }
}

std::vector<uint8_t> MakeRecord(int32_t index) {
    std::vector<uint32_t> pixels(kPictureSide * kPictureSide, 0);
    PBufferWindow b(PRect(0, 0, kPictureSide, kPictureSide), 4, pixels.data());
    DrawPicture(index, b);
    std::vector<uint8_t> record = {kPictureSide, 0, kPictureSide, 0, 32, 8};
    for (uint32_t p : pixels)
        for (int shift = 0; shift < 32; shift += 8)
            record.push_back(static_cast<uint8_t>(p >> shift));
    return record;
}

// Without video (a window without display) there is no pointer to shape: nothing is made.
SDL_Cursor* CreateSystemWithSDL(int32_t systemCursor) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return nullptr;
    return SDL_CreateSystemCursor(static_cast<SDL_SystemCursor>(systemCursor));
}
SDL_Cursor* CreateColorWithSDL(SDL_Surface* surface, int32_t hotX, int32_t hotY) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return nullptr;
    return SDL_CreateColorCursor(surface, hotX, hotY);
}
void SetWithSDL(SDL_Cursor* cursor) {
    SDL_SetCursor(cursor);
}
constexpr UICursorFactory kSDLFactory = {CreateSystemWithSDL, CreateColorWithSDL, SetWithSDL};

std::atomic<const UICursorFactory*> factory{&kSDLFactory};

// Touched only on the main thread.
std::array<SDL_Cursor*, UI_CURSOR_KIND_COUNT> cache{};

SDL_Cursor* MakeCursor(const UICursorShape& shape, const UICursorFactory& f) {
    if (!shape.picture) return f.createSystem(shape.systemCursor);
    const uint8_t* record = CursorPictureRecord(shape.pictureIndex);
    const int32_t w = record[0] | record[1] << 8, h = record[2] | record[3] << 8;
    // The pixels follow a 6-byte header: copied to whole words before SDL reads them.
    std::vector<uint32_t> pixels(static_cast<size_t>(w * h));
    std::memcpy(pixels.data(), record + 6, pixels.size() * 4);
    SDL_Surface* surface = SDL_CreateRGBSurfaceFrom(pixels.data(), w, h, 32, w * 4, 0xFF0000,
                                                    0xFF00, 0xFF, 0xFF000000);
    SDL_Cursor* cursor = surface ? f.createColor(surface, shape.hotX, shape.hotY) : nullptr;
    if (surface != nullptr) SDL_FreeSurface(surface);
    // A picture that cannot become a cursor shows the arrow instead.
    return cursor ? cursor : f.createSystem(SDL_SYSTEM_CURSOR_ARROW);
}

void ApplyCursor(int32_t kind) {
    const UICursorShape shape = CursorShape(kind);
    if (!shape.known) return;
    const UICursorFactory& f = *factory.load();
    SDL_Cursor*& cached = cache[static_cast<size_t>(kind)];
    if (cached == nullptr) cached = MakeCursor(shape, f);
    // A system cursor SDL could not make is tried again next time.
    if (cached != nullptr) f.set(cached);
}

}  // namespace

UICursorShape CursorShape(int32_t kind) {
    UICursorShape shape;
    if (kind < 0 || kind >= UI_CURSOR_KIND_COUNT) return shape;
    const ShapeEntry& e = kShapes[kind];
    shape.known = true;
    shape.picture = e.systemCursor < 0;
    shape.systemCursor = shape.picture ? 0 : e.systemCursor;
    shape.pictureIndex = e.picture;
    shape.hotX = e.hotX;
    shape.hotY = e.hotY;
    return shape;
}

const uint8_t* CursorPictureRecord(int32_t index) {
    static const std::array<std::vector<uint8_t>, 4> records = {MakeRecord(0), MakeRecord(1),
                                                                MakeRecord(2), MakeRecord(3)};
    if (index < 0 || index >= 4) return nullptr;
    return records[static_cast<size_t>(index)].data();
}

void InstallSDLCursorDisplay() {
    SetCursorDisplay(&ApplyCursor);
}

void SetCursorFactory(const UICursorFactory* f) {
    factory.store(f ? f : &kSDLFactory);
    InstallSDLCursorDisplay();
}

void ResetMouseCursorCache() {
    cache.fill(nullptr);
}

void ShowMouseCursor(bool show) {
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void Beep() {
    // SDL has no warning sound; the terminal bell is what stays.
    std::fputc('\a', stderr);
}

PRect GetDisplayBounds(UIWindowBase* window) {
    int display = 0;
    if (window != nullptr) {
        if (auto* sdlWindow = static_cast<SDL_Window*>(window->NativeHandle())) {
            display = SDL_GetWindowDisplayIndex(sdlWindow);
            if (display < 0) display = 0;
        }
    }
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(display, &bounds) != 0) {
        SDL_Log("SDL_GetDisplayBounds failed: %s", SDL_GetError());
        return kUnknownDisplayBounds;
    }
    return PRect(0, 0, static_cast<float>(bounds.w), static_cast<float>(bounds.h));
}
