// Icon buttons: which pictures a code gives in each state (drawn icons, the flash's dimmed
// third picture, the built-in pictures for codes the icon factory does not draw) and the
// colours taken when none are given.
#include "ui/widgets/IconButtons.h"

#include <gtest/gtest.h>

#include "base/pixels/ColorBlend.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/WidgetColors.h"

namespace {

// Checks CreateIconButton and SetupIconButton by comparing the pictures a button holds with those
// that GetIcon and GetEmbeddedImage return for the expected code, colour and size. The comparison
// is by pointer, so it rests on equal arguments giving the same picture object. The theme is set
// up before a button exists, because a colour of 0 is taken from the theme when the pictures are
// chosen.
class IconButtons : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        UseTheme();
    }
};

TEST_F(IconButtons, EachCodeGivesItsPicturesInEachState) {
    const uint32_t grey = 0xFF808080, green = 0xFF00C000;
    struct Case {
        const char* what;
        uint32_t icon, onIcon, onColour;
        const PBufferWindow *off, *on, *third;
    };
    // The third picture is the disabled image. Of these cases only the flash has one, drawn in its
    // off colour blended with 0x40000000; the others expect null.
    const Case cases[] = {
        {"a drawn icon in its own on colour", IconCode("star"), IconCode("chck"), green,
         GetIcon(IconCode("star"), grey, 20, 0), GetIcon(IconCode("chck"), green, 20, 0), nullptr},
        {"on colour 0 is the selection token", IconCode("star"), IconCode("star"), 0,
         GetIcon(IconCode("star"), grey, 20, 0), GetIcon(IconCode("star"), 0xF10000, 20, 0),
         nullptr},
        {"'clea' is light red whatever on colour is asked", IconCode("clea"), IconCode("clea"),
         green, GetIcon(IconCode("clea"), grey, 20, 0),
         GetIcon(IconCode("clea"), 0xFFFF6060, 20, 0), nullptr},
        {"the flash has a dimmed third picture and the selection colour when on", IconCode("flsh"),
         IconCode("flsh"), green, GetIcon(IconCode("flsh"), grey, 20, 0),
         GetIcon(IconCode("flsh"), 0xF10000, 20, 0),
         GetIcon(IconCode("flsh"), BlendColor(grey, 0x40000000), 20, 0)},
        {"codes without a drawing show the built-in pictures", IconCode("Addr"), IconCode("Splt"),
         green, GetEmbeddedImage(IconCode("Addr")), GetEmbeddedImage(IconCode("Splt")), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.off, nullptr);
        ASSERT_NE(c.on, nullptr);
        UIButton* button = CreateIconButton(c.icon, c.onIcon, true, nullptr, 20, grey, c.onColour);
        EXPECT_EQ(button->OffImage(), c.off);
        EXPECT_EQ(button->OnImage(), c.on);
        EXPECT_EQ(button->DisabledImage(), c.third);
        // Both calls come before the limits are read. Minimum and maximum then both equal the off
        // picture's size, so a layout has no room to stretch the button.
        button->ComputeOwnSize();
        button->ApplyLayoutRules();
        EXPECT_EQ(button->MinW(), static_cast<float>(c.off->width)) << "fixed to the picture";
        EXPECT_EQ(button->MaxW(), static_cast<float>(c.off->width));
        EXPECT_EQ(button->MinH(), static_cast<float>(c.off->height));
        EXPECT_EQ(button->MaxH(), static_cast<float>(c.off->height));
        // The button was never given a parent, so the test deletes it.
        delete button;
    }
}

TEST_F(IconButtons, ColourZeroIsTheButtonTextColourOfTheThemeNow) {
    // Resolved under the theme in force, so the expected colour follows the theme instead of being
    // written out.
    const uint32_t text = ResolveWidgetColor(0xB00C00, 0xffffffff);
    UIButton* button =
        CreateIconButton(IconCode("flsh"), IconCode("flsh"), false, "Flash", -4, 0, 0);
    EXPECT_EQ(button->OffImage(), GetIcon(IconCode("flsh"), text, -4, 0));
    EXPECT_EQ(button->DisabledImage(),
              GetIcon(IconCode("flsh"), BlendColor(text, 0x40000000), -4, 0));
    EXPECT_STREQ(button->HelpText(), "Flash");
    delete button;
}

TEST_F(IconButtons, SettingUpAnExistingButtonKeepsItsLabel) {
    UIButton button("Mute", nullptr, nullptr);
    // Works on the caller's button, here one on the stack, and sets its pictures without touching
    // the label.
    SetupIconButton(&button, IconCode("volm"), IconCode("vol!"), false, nullptr, 16, 0xFF808080, 0);
    EXPECT_STREQ(button.GetLabel(), "Mute");
    EXPECT_EQ(button.Style(), 148);
    EXPECT_EQ(button.OnImage(), GetIcon(IconCode("vol!"), 0xF10000, 16, 0));
    // An unknown code on both sides leaves a button without pictures, unsized, not broken.
    SetupIconButton(&button, IconCode("zq!z"), IconCode("zq!z"), true, nullptr, 16, 0, 0);
    // The first setup left pictures in this button, so null shows that a second one clears them.
    EXPECT_EQ(button.OffImage(), nullptr);
    EXPECT_EQ(button.OnImage(), nullptr);
}

}  // namespace
