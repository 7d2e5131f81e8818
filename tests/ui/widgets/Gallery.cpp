// Every page of the widget gallery draws: a PNG per page, none of them one flat colour. With
// VORL_PICTURE_DIR set the pictures go there for a person to look at.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "tests/gallery/GalleryPage.h"
#include "tests/gallery/GalleryRender.h"
#include "tests/support/TestFolder.h"

TEST(GalleryTest, EveryPageIsWrittenAndShowsMoreThanOneColour) {
    TestFolder scratch;
    const char* pictures = std::getenv("VORL_PICTURE_DIR");
    const std::string folder = pictures != nullptr ? pictures : scratch.Path();
    GalleryResources resources;
    const auto written = WriteGalleryPictures(folder);
    ASSERT_EQ(written.size(), GalleryPages().size());
    ASSERT_FALSE(written.empty());
    for (const GalleryPicture& picture : written) {
        SCOPED_TRACE(picture.page);
        EXPECT_TRUE(picture.written) << picture.error;
        struct stat info {};
        ASSERT_EQ(stat(picture.path.c_str(), &info), 0);
        EXPECT_GT(info.st_size, 100);
        EXPECT_GT(picture.colours, 1) << "a flat page: nothing was drawn";
    }
}
