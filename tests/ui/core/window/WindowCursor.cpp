// A window's cursor: the kind is recorded on the window and handed to the installed
// cursor display on the main thread; without a display it is only recorded.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/ui/HeadlessWindow.h"
#include "ui/core/window/UIWindowCursor.h"

namespace {

std::vector<int32_t>* shown = nullptr;
void RecordingDisplay(int32_t kind) {
    shown->push_back(kind);
}
bool NotMainThread() {
    return false;
}

struct WindowCursor : ::testing::Test {
    void SetUp() override { shown = &kinds; }
    void TearDown() override {
        SetCursorDisplay(nullptr);
        SetCursorThreadCheck(nullptr);
        shown = nullptr;
    }
    std::vector<int32_t> kinds;
};

TEST_F(WindowCursor, RecordedAlwaysShownThroughTheDisplay) {
    HeadlessWindow window(10, 10);
    SetMouseCursor(UI_CURSOR_HAND, &window);
    EXPECT_EQ(window.CursorKind(), UI_CURSOR_HAND) << "no display: recorded only";
    EXPECT_TRUE(kinds.empty());

    SetCursorDisplay(&RecordingDisplay);
    SetMouseCursor(UI_CURSOR_TEXT, &window);
    SetMouseCursor(UI_CURSOR_MOVE, nullptr);
    EXPECT_EQ(window.CursorKind(), UI_CURSOR_TEXT);
    EXPECT_EQ(kinds, (std::vector<int32_t>{UI_CURSOR_TEXT, UI_CURSOR_MOVE}));
}

TEST_F(WindowCursor, OffTheMainThreadTheWindowCarriesItThere) {
    SetCursorDisplay(&RecordingDisplay);
    SetCursorThreadCheck(&NotMainThread);
    HeadlessWindow window(10, 10);  // runs main-thread calls at once
    SetMouseCursor(UI_CURSOR_WAIT, &window);
    EXPECT_EQ(window.CursorKind(), UI_CURSOR_WAIT);
    EXPECT_EQ(kinds, std::vector<int32_t>{UI_CURSOR_WAIT});
    // Without a window nor an application there is no main thread to ask.
    SetMouseCursor(UI_CURSOR_ARROW, nullptr);
    EXPECT_EQ(kinds.size(), 1u);
}

}  // namespace
