// UIWindowSDL's drags of messages between the program's own windows. The drag runs on the
// thread that started it (the mouse-event worker) and reads the pointer as the UI thread
// last saw it: SDL keeps the pointer captured by the pressed window, so its positions go
// on past the window's edges. The drag cursors are made, shown and freed on the UI thread.
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "base/chunks/PBufferWindow.h"
#include "ui/core/dragdrop/UIDragCursor.h"
#include "ui/core/dragdrop/UIDragSession.h"
#include "ui/core/input/InputState.h"
#include "ui/core/platform/UIMouseCursor.h"
#include "ui/core/platform/UIWindowSDL.h"
#include "ui/core/window/UIWindowGuards.h"

namespace {

constexpr auto kDragPollPeriod = std::chrono::milliseconds(10);

// One cursor's picture, taken while the caller's image is valid, and the cursor made of it.
struct DragCursorPicture {
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0, hotX = 0, hotY = 0;
    SDL_Cursor* cursor = nullptr;

    void Take(const PBufferWindow* image, PPoint hotspot) {
        hotX = static_cast<int32_t>(hotspot.x);
        hotY = static_cast<int32_t>(hotspot.y);
        pixels = MakeDragCursorPixels(image, hotX, hotY);
        if (!pixels.empty()) {
            width = image->width;
            height = image->height;
        }
    }
    // On the UI thread.
    void Make() {
        if (pixels.empty()) return;
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            pixels.data(), width, height, 32, 4 * width, SDL_PIXELFORMAT_ARGB8888);
        if (!surface) return;
        cursor = SDL_CreateColorCursor(surface, hotX, hotY);
        SDL_FreeSurface(surface);
    }
    void Free() {
        if (cursor) SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
};

struct DragCursors {
    DragCursorPicture main, copy, link;
    bool perEffect = false;

    SDL_Cursor* For(int32_t effect) const {
        if (perEffect && effect == kDropEffectLink && link.cursor) return link.cursor;
        if (perEffect && effect == kDropEffectCopy && copy.cursor) return copy.cursor;
        return main.cursor;
    }
};

}  // namespace

void UIWindowSDL::DragMessage(PMessage* message, PBufferWindow* image, PPoint hotspot,
                              PBufferWindow* copyImage, PBufferWindow* linkImage) {
    if (!message || dragging_.exchange(true)) return;
    escapePressed_ = false;
    auto cursors = std::make_shared<DragCursors>();
    cursors->perEffect = copyImage != nullptr;
    cursors->main.Take(image, hotspot);
    cursors->copy.Take(copyImage, hotspot);
    cursors->link.Take(linkImage, hotspot);
    RunOnMainThread([cursors] {
        cursors->main.Make();
        cursors->copy.Make();
        cursors->link.Make();
    });

    UIDragLoopInput input;
    input.pointer = [this](PPoint* where, int* buttons) { pointer_.Get(where, buttons); };
    input.modifiers = [] { return GetModifierKeys(); };
    input.escape = [this] { return escapePressed_.load(); };
    input.pause = [] {
        // The drag runs inside a press that holds the window: drawing goes on meanwhile.
        UIWindowUnlockedWait unlocked;
        std::this_thread::sleep_for(kDragPollPeriod);
    };
    input.feedback = [this, cursors](int32_t effect) {
        RunOnMainThread([cursors, effect] {
            if (SDL_Cursor* c = cursors->For(effect)) SDL_SetCursor(c);
        });
    };
    RunDragLoop(*message, this, cursors->perEffect, input);
    dragging_ = false;
    RunOnMainThread([this, cursors] {
        SetMouseCursor(CursorKind(), this);
        cursors->main.Free();
        cursors->copy.Free();
        cursors->link.Free();
    });
}
