// Where the program's window opens: the frame stored at the last quit, held to the
// display.

#include "program/ProgramWindowFrame.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(ProgramWindowFrame, TheStoredFrameIsHeldToTheDisplay) {
    const PRect display(0, 0, 1920, 1080);
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        PRect stored;
        PRect opened;
    };
    const Case cases[] = {
        {"inside", PRect(10, 20, 1910, 1070), PRect(10, 20, 1910, 1070)},
        {"whole display", display, display},
        {"past the right and bottom", PRect(1500, 900, 2700, 1700), PRect(720, 280, 1920, 1080)},
        {"left of and above it", PRect(-400, -30, 800, 770), PRect(0, 0, 1200, 800)},
        {"larger than it", PRect(-50, -50, 3000, 2000), display},
        {"on a second display to the right", PRect(2000, 100, 3200, 900),
         PRect(720, 100, 1920, 900)},
        {"no area", PRect(100, 100, 100, 500), PRect(50, 50, 1250, 850)},
        {"not a number", PRect(kNaN, 0, 800, 600), PRect(50, 50, 1250, 850)},
    };
    for (const Case& c : cases) EXPECT_EQ(HeldToDisplay(c.stored, display), c.opened) << c.what;
    // A display of unknown size holds nothing.
    EXPECT_EQ(HeldToDisplay(PRect(3000, 10, 4000, 700), PRect()), PRect(3000, 10, 4000, 700));
    // A small display takes the default frame too.
    EXPECT_EQ(HeldToDisplay(PRect(), PRect(0, 0, 1024, 768)), PRect(0, 0, 1024, 768));
}

}  // namespace
