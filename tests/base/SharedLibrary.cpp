/*
 * Loads zlib through SharedLibrary, looks symbols up, unloads it and loads it again, then checks
 * that a missing library or a null name leaves the object unloaded.
 */
#include "base/files/SharedLibrary.h"

#include <gtest/gtest.h>

TEST(SharedLibrary, LoadsLooksUpAndUnloads) {
    SharedLibrary zlib("libz.so.1");
    ASSERT_TRUE(zlib.IsLoaded());
    EXPECT_NE(zlib.GetSymbol("zlibVersion"), nullptr);
    EXPECT_EQ(zlib.GetSymbol("no_such_symbol_here"), nullptr);
    EXPECT_EQ(zlib.GetSymbol(nullptr), nullptr);
    zlib.Unload();
    EXPECT_FALSE(zlib.IsLoaded());
    EXPECT_EQ(zlib.GetSymbol("zlibVersion"), nullptr);

    // Load returns 0 on success and -1 on failure, and an unloaded object can be loaded again.
    EXPECT_EQ(zlib.Load("libz.so.1"), 0);
    EXPECT_TRUE(zlib.IsLoaded());
    zlib.keep_loaded = true;
}

TEST(SharedLibrary, MissingLibraryIsReported) {
    SharedLibrary missing("libdoes-not-exist-here.so");
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_EQ(missing.GetSymbol("anything"), nullptr);
    EXPECT_EQ(missing.Load(nullptr), -1);
    EXPECT_EQ(missing.Load("libdoes-not-exist-here.so"), -1);
}
