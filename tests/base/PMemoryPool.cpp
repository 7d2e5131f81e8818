/*
 * Follows the byte accounting of a pool that cuts pieces off its newest block and adds a block
 * when a request does not fit. The constructor takes the size of the first block, where 0
 * postpones it to the first use, and the standard size of later ones.
 */
#include "base/containers/PMemoryPool.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(PMemoryPool, HandsOutConsecutivePiecesAndStartsNewBlocks) {
    PMemoryPool pool(100, 64);
    EXPECT_EQ(pool.CountItems(), 1);  // a first size allocates at once
    EXPECT_EQ(pool.TotalSize(), 100u);

    char* a = static_cast<char*>(pool.Allocate(40));
    char* b = static_cast<char*>(pool.Allocate(50));
    EXPECT_EQ(b, a + 40);
    EXPECT_EQ(pool.FreeInCurrentBlock(), 10u);

    // 20 more do not fit the first block: a new block of the standard size.
    char* c = static_cast<char*>(pool.Allocate(20));
    EXPECT_EQ(pool.CountItems(), 2);
    EXPECT_EQ(c, pool.LastItem());
    // 100 + 64 bytes; the 10 left over in the first block still count in the total.
    EXPECT_EQ(pool.TotalSize(), 164u);
    EXPECT_EQ(pool.FreeInCurrentBlock(), 44u);

    EXPECT_EQ(pool.Allocate(44), c + 20);
    EXPECT_EQ(pool.FreeInCurrentBlock(), 0u);
    // The second block is exactly full, so even one byte opens a third, leaving 63.
    pool.Allocate(1);
    EXPECT_EQ(pool.CountItems(), 3);

    // Larger than any block: refused, nothing changes.
    EXPECT_EQ(pool.Allocate(65), nullptr);
    EXPECT_EQ(pool.CountItems(), 3);
    EXPECT_EQ(pool.FreeInCurrentBlock(), 63u);
}

TEST(PMemoryPool, FirstBlockOfStandardSizeOnFirstUse) {
    PMemoryPool pool(0, 32);
    EXPECT_EQ(pool.CountItems(), 0);
    EXPECT_EQ(pool.TotalSize(), 0u);

    const char text[] = "twelve bytes";
    char* copy = static_cast<char*>(pool.AllocateCopy(sizeof(text), text));
    EXPECT_STREQ(copy, text);
    EXPECT_EQ(pool.CountItems(), 1);
    EXPECT_EQ(pool.TotalSize(), 32u);
    // sizeof counts the terminator: 13 bytes used, 19 free.
    EXPECT_EQ(pool.FreeInCurrentBlock(), 32u - sizeof(text));
}
