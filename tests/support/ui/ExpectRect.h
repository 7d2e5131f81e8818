#pragma once
// Compares a rectangle with its four sides, reporting each side that differs.

#include <gtest/gtest.h>

#include "base/geometry/PRect.h"

inline void ExpectRect(const PRect& r, float left, float top, float right, float bottom) {
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.bottom, bottom);
}
