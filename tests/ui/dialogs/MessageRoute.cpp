// The program's message boxes while it has a window: held while the window is being made,
// then one error panel in the window for what was held and one per later message; to the
// terminal (the sink in place before) when no window came or it has gone.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/MessageBox.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/dialogs/UIMessageRoute.h"
#include "ui/widgets/UIString.h"

namespace {

class MessageRouteTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        platform::SetMessageBoxSink([this](const std::string& title, const std::string& text) {
            terminal.push_back(title + ": " + text);
        });
    }
    void TearDown() override {
        platform::SetMessageBoxSink(nullptr);
        WidgetTest::TearDown();
    }
    // The main texts of the window's panels, bottom layer first.
    std::vector<std::string> Panels(UIWindowBase& w) {
        std::vector<std::string> texts;
        for (int i = 0; i < w.CountLayers(); ++i) {
            UIElement* panel = w.LayerAt(i)->element;
            auto* label = panel != nullptr ? dynamic_cast<UIString*>(panel->ChildAt(0)) : nullptr;
            texts.emplace_back(label != nullptr && label->Text() != nullptr ? label->Text() : "?");
        }
        return texts;
    }
    std::vector<std::string> terminal;
};

using Texts = std::vector<std::string>;

TEST_F(MessageRouteTest, HeldUntilTheWindowIsMadeThenShownInIt) {
    HeadlessWindow& w = Window(400, 300);
    {
        UIMessageRoute route;
        platform::ShowMessageBox("Vorl", "Audio output: none found\n");
        platform::ShowMessageBox("Vorl", "Could not set MIDI input device 'Keys'\n");
        EXPECT_EQ(w.CountLayers(), 0);
        route.WindowMade(&w);
        EXPECT_EQ(Panels(w),
                  (Texts{"Audio output: none found\nCould not set MIDI input device 'Keys'"}))
            << "what was held becomes one panel, without an empty last line";
        platform::ShowMessageBox("Error", "Error when loading previous preset!");
        EXPECT_EQ(Panels(w).size(), 2u);
        EXPECT_EQ(Panels(w).back(), "Error when loading previous preset!");
        EXPECT_TRUE(terminal.empty()) << "nothing shown in the window goes to the terminal as well";
        route.WindowGone();
        platform::ShowMessageBox("Error", "after the window");
        EXPECT_EQ(Panels(w).size(), 2u);
        EXPECT_EQ(terminal, (Texts{"Error: after the window"}));
    }
    platform::ShowMessageBox("Warning", "after the route");
    EXPECT_EQ(terminal.back(), "Warning: after the route") << "the previous sink is back";
}

TEST_F(MessageRouteTest, WithoutAWindowMessagesReachTheTerminalInOrder) {
    struct Case {
        const char* what;
        bool windowFailed;  // else the route ends before any window came
    };
    for (const Case& c :
         {Case{"the window could not be made", true}, Case{"no window came", false}}) {
        SCOPED_TRACE(c.what);
        terminal.clear();
        {
            UIMessageRoute route;
            platform::ShowMessageBox("Vorl", "first");
            platform::ShowMessageBox("Error", "second");
            EXPECT_TRUE(terminal.empty()) << "held while the window may still come";
            if (c.windowFailed) {
                route.WindowGone();
                route.WindowMade(nullptr);
                platform::ShowMessageBox("Error", "third");
            }
        }
        Texts expected{"Vorl: first", "Error: second"};
        if (c.windowFailed) expected.push_back("Error: third");
        EXPECT_EQ(terminal, expected);
    }
}

}  // namespace
