// Mouse cursors: the kinds and what they show, the drag pictures, making each cursor once
// (with a recording factory in place of SDL's), the window's recorded kind, and the
// display bounds through SDL's dummy video driver.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/ui/HeadlessWindow.h"
#include "tests/support/ui/SavePicture.h"
#include "ui/core/platform/UIMouseCursor.h"

namespace {

// Cursors are fake addresses counted up; what was made and set is recorded.
struct Recorder {
    std::vector<std::string> made;
    std::vector<SDL_Cursor*> set;
    bool failPictures = false;
    bool failSystem = false;
    uintptr_t next = 0x1000;
};
Recorder* rec = nullptr;

SDL_Cursor* FakeSystem(int32_t id) {
    if (rec->failSystem) return nullptr;
    rec->made.push_back("system " + std::to_string(id));
    return reinterpret_cast<SDL_Cursor*>(rec->next += 16);
}
SDL_Cursor* FakeColor(SDL_Surface* surface, int32_t x, int32_t y) {
    if (rec->failPictures) return nullptr;
    rec->made.push_back("picture " + std::to_string(surface->w) + "x" + std::to_string(surface->h) +
                        " at " + std::to_string(x) + "," + std::to_string(y));
    return reinterpret_cast<SDL_Cursor*>(rec->next += 16);
}
void FakeSet(SDL_Cursor* c) {
    rec->set.push_back(c);
}
const UICursorFactory kFake = {FakeSystem, FakeColor, FakeSet};

bool NotMainThread() {
    return false;
}

class Cursors : public ::testing::Test {
protected:
    void SetUp() override {
        rec = &recorder;
        SetCursorFactory(&kFake);
        ResetMouseCursorCache();
    }
    void TearDown() override {
        ResetMouseCursorCache();
        SetCursorFactory(nullptr);
        SetCursorThreadCheck(nullptr);
        rec = nullptr;
    }
    Recorder recorder;
};

TEST(CursorKinds, SelectSystemCursorsAndPictures) {
    struct Case {
        int32_t kind;
        bool known, picture;
        int32_t system, index, hotX, hotY;
    } cases[] = {
        {0, true, false, SDL_SYSTEM_CURSOR_ARROW, 0, 0, 0},
        {1, true, false, SDL_SYSTEM_CURSOR_SIZEWE, 0, 0, 0},
        {2, true, false, SDL_SYSTEM_CURSOR_SIZENS, 0, 0, 0},
        {3, true, false, SDL_SYSTEM_CURSOR_SIZEALL, 0, 0, 0},
        {4, true, true, 0, 0, 0, 30},
        {5, true, false, SDL_SYSTEM_CURSOR_WAIT, 0, 0, 0},
        {6, true, false, SDL_SYSTEM_CURSOR_HAND, 0, 0, 0},
        {7, true, true, 0, 1, 8, 24},
        {8, true, false, SDL_SYSTEM_CURSOR_IBEAM, 0, 0, 0},
        {9, true, true, 0, 2, 16, 8},
        {10, true, true, 0, 3, 4, 4},
        {11, false, false, 0, 0, 0, 0},
        {-1, false, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const UICursorShape s = CursorShape(c.kind);
        EXPECT_EQ(s.known, c.known) << c.kind;
        EXPECT_EQ(s.picture, c.picture) << c.kind;
        if (!c.known) continue;
        if (c.picture) {
            EXPECT_EQ(s.pictureIndex, c.index) << c.kind;
            EXPECT_EQ(s.hotX, c.hotX) << c.kind;
            EXPECT_EQ(s.hotY, c.hotY) << c.kind;
        } else {
            EXPECT_EQ(s.systemCursor, c.system) << c.kind;
        }
    }
}

TEST(CursorKinds, DragPicturesAreRecordsWithInkAtTheHotSpot) {
    EXPECT_EQ(CursorPictureRecord(4), nullptr);
    EXPECT_EQ(CursorPictureRecord(-1), nullptr);
    const int kinds[] = {4, 7, 9, 10};
    for (int kind : kinds) {
        const UICursorShape s = CursorShape(kind);
        const uint8_t* r = CursorPictureRecord(s.pictureIndex);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r[0] | r[1] << 8, 32);
        EXPECT_EQ(r[2] | r[3] << 8, 32);
        EXPECT_EQ(r[4], 32);
        EXPECT_EQ(r[5], 8);
        std::vector<uint32_t> pixels(32 * 32);
        std::memcpy(pixels.data(), r + 6, pixels.size() * 4);
        // The point that clicks lies on the drawing, not on a transparent corner.
        int opaqueNear = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int x = s.hotX + dx, y = s.hotY + dy;
                if (x >= 0 && x < 32 && y >= 0 && y < 32 && (pixels[y * 32 + x] >> 24) != 0)
                    ++opaqueNear;
            }
        EXPECT_GT(opaqueNear, 0) << kind;
        PBufferWindow view(PRect(0, 0, 32, 32), 4, pixels.data());
        EXPECT_TRUE(SavePicture(view, ("Cursor" + std::to_string(kind)).c_str()));
    }
}

TEST_F(Cursors, EachKindIsMadeOnceAndRecordedOnTheWindow) {
    HeadlessWindow window(10, 10);
    EXPECT_EQ(window.CursorKind(), 0);
    SetMouseCursor(3, &window);
    SetMouseCursor(9, &window);
    SetMouseCursor(3, &window);
    EXPECT_EQ(window.CursorKind(), 3);
    EXPECT_EQ(recorder.made,
              (std::vector<std::string>{"system " + std::to_string(SDL_SYSTEM_CURSOR_SIZEALL),
                                        "picture 32x32 at 16,8"}));
    ASSERT_EQ(recorder.set.size(), 3u);
    EXPECT_EQ(recorder.set[0], recorder.set[2]);
    EXPECT_NE(recorder.set[0], recorder.set[1]);

    // An unknown kind is recorded and changes nothing.
    SetMouseCursor(11, &window);
    EXPECT_EQ(window.CursorKind(), 11);
    EXPECT_EQ(recorder.set.size(), 3u);

    // After a reset the cursors are made anew.
    ResetMouseCursorCache();
    SetMouseCursor(3, nullptr);
    EXPECT_EQ(recorder.made.size(), 3u);
    EXPECT_NE(recorder.set.back(), recorder.set[0]);
}

TEST_F(Cursors, FailuresFallBackOrRetry) {
    recorder.failPictures = true;
    SetMouseCursor(UI_CURSOR_DRAG_A, nullptr);
    SetMouseCursor(UI_CURSOR_DRAG_A, nullptr);
    // The picture fails once; the arrow made in its place is kept for that kind.
    EXPECT_EQ(recorder.made,
              std::vector<std::string>{"system " + std::to_string(SDL_SYSTEM_CURSOR_ARROW)});
    EXPECT_EQ(recorder.set.size(), 2u);

    recorder.failSystem = true;
    SetMouseCursor(UI_CURSOR_HAND, nullptr);
    EXPECT_EQ(recorder.set.size(), 2u) << "nothing to show";
    recorder.failSystem = false;
    SetMouseCursor(UI_CURSOR_HAND, nullptr);
    EXPECT_EQ(recorder.set.size(), 3u) << "tried again";
}

TEST_F(Cursors, OffTheMainThreadTheWindowRunsIt) {
    SetCursorThreadCheck(NotMainThread);
    HeadlessWindow window(10, 10);  // runs main-thread calls at once
    SetMouseCursor(UI_CURSOR_TEXT, &window);
    EXPECT_EQ(window.CursorKind(), UI_CURSOR_TEXT);
    EXPECT_EQ(recorder.set.size(), 1u);
    // Without a window nor an application there is no main thread to ask.
    SetMouseCursor(UI_CURSOR_WAIT, nullptr);
    EXPECT_EQ(recorder.set.size(), 1u);
}

// A window whose native handle is an SDL window, as the platform window's is.
class WindowOver : public HeadlessWindow {
public:
    explicit WindowOver(SDL_Window* w) : HeadlessWindow(10, 10), sdl_(w) {}
    void* NativeHandle() override { return sdl_; }

private:
    SDL_Window* sdl_;
};

TEST(DisplayBounds, FromSDLOrTheFallback) {
    HeadlessWindow window(10, 10);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    EXPECT_EQ(GetDisplayBounds(nullptr), PRect(0, 0, 1920, 1200)) << "video not running";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Rect first{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &first), 0);
    const PRect expected(0, 0, static_cast<float>(first.w), static_cast<float>(first.h));
    EXPECT_EQ(GetDisplayBounds(nullptr), expected);
    // A window without an SDL window counts as on the first display.
    EXPECT_EQ(GetDisplayBounds(&window), expected);
    SDL_Window* sdl = SDL_CreateWindow("bounds", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    {
        WindowOver over(sdl);
        EXPECT_EQ(GetDisplayBounds(&over), expected);
    }
    SDL_DestroyWindow(sdl);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
