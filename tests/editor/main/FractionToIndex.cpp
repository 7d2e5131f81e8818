// A fraction onto a list index: the edges at 0 and just below 1, the cuts between items,
// and inputs that must still give an index inside the list.

#include "editor/main/FractionToIndex.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(FractionToIndex, MapsEveryFractionInsideTheList) {
    struct Case {
        float x;
        int32_t n;
        int32_t index;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {-0.0001f, 10, 0},   {-5.0f, 10, 0},       {-infinity, 10, 0}, {0.0f, 10, 0},
        {0.0999f, 10, 0},    {0.1f, 10, 1},        {0.25f, 4, 1},      {0.2499f, 4, 0},
        {0.5f, 4, 2},        {0.75f, 4, 3},        {0.99f, 10, 9},     {0.999f, 1000, 999},
        {0.998f, 1000, 998}, {0.9991f, 1000, 999}, {0.9995f, 3, 2},    {1.0f, 10, 9},
        {7.0f, 10, 9},       {infinity, 10, 9},    {0.5f, 1, 0},       {1.0f, 1, 0},
        {nan, 10, 0},        {0.5f, 0, 0},         {1.0f, 0, 0},       {0.5f, -3, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FractionToIndex(c.x, c.n), c.index) << c.x << " of " << c.n;
    }
}

}  // namespace
