// Which text services text entry gets: installed ones first, then the platform's, and
// without either a clipboard that stays inside the process.
#include <gtest/gtest.h>

#include "ui/core/input/UITextServices.h"

namespace {

TEST(TextServices, InstalledThenPlatformThenTheProcesssOwn) {
    UITextServices* own = UITextServices::Current();
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->SetClipboardText("inside"));
    EXPECT_EQ(own->ClipboardText(), PString("inside"));
    EXPECT_EQ(UITextServices::Current(), own) << "the same services each time";

    UIMemoryTextServices platform, installed;
    UITextServices::SetPlatformDefault(&platform);
    EXPECT_EQ(UITextServices::Current(), &platform);
    UITextServices::Install(&installed);
    EXPECT_EQ(UITextServices::Current(), &installed);
    UITextServices::Install(nullptr);
    EXPECT_EQ(UITextServices::Current(), &platform);
    UITextServices::SetPlatformDefault(nullptr);
    EXPECT_EQ(UITextServices::Current(), own);
    EXPECT_EQ(own->ClipboardText(), PString("inside")) << "kept meanwhile";
}

}  // namespace
