#include <gtest/gtest.h>

#include "base/curves/ShapeTable.h"
#include "tests/support/ui/Canvas.h"
#include "ui/core/colors/UIColorManager.h"

TEST(ShapeTableDraw, StraightUnipolarLineCornerToCorner) {
    ShapeTable shape;
    shape.SetLinear(4096);
    Canvas canvas(110, 60);
    // 102 x 56: 100 steps, 101 points, h = 25; from (left + 1, top + 53) to (left + 101, top + 3).
    shape.Draw(canvas.buffer, PRect(4, 2, 106, 58), 0xFF000000, 0xFFFFFFFF);
    EXPECT_EQ(canvas.At(3, 2), 0u);
    EXPECT_EQ(canvas.At(4, 2), 0xFF000000u);    // background stored
    EXPECT_EQ(canvas.At(5, 55), 0xFFFEFEFEu);   // first point, full colour blended
    EXPECT_EQ(canvas.At(105, 5), 0xFFFEFEFEu);  // last point
    EXPECT_EQ(canvas.At(55, 30), 0xFFFEFEFEu);  // the middle of the diagonal
    EXPECT_EQ(canvas.At(105, 55), 0xFF000000u);
}

TEST(ShapeTableDraw, BipolarAroundTheMiddleAndTokensResolved) {
    UIColorManager::AcquireInstance(nullptr, "none");
    ShapeTable sine;
    sine.MakeSine(64);
    Canvas canvas(70, 40);
    sine.Draw(canvas.buffer, PRect(0, 0, 70, 40), 0xF00000, 0xF30000);
    EXPECT_EQ(canvas.At(0, 0), 0xFF1F1F1Fu);  // "Window background"
    // x = 0: v = 0 on the middle line h + 3 = 20.
    EXPECT_EQ(canvas.At(1, 20) & 0xFFFFFF, 0xFEFEFEu);
    UIColorManager::ReleaseInstance(nullptr);
}

TEST(ShapeTableDraw, NarrowRectanglesDrawOnlyTheBackground) {
    ShapeTable shape;
    for (float w : {5.0f, 2.0f, 0.0f, -4.0f}) {
        Canvas canvas(8, 8);
        shape.Draw(canvas.buffer, PRect(0, 0, w, 8), 0xFF101010, 0xFFFFFFFF);
        for (uint32_t p : canvas.memory) ASSERT_TRUE(p == 0 || p == 0xFF101010u) << w;
    }
}
