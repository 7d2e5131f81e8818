// The link label: its size from the text, what a press runs (handlers, the message, the
// URL or mail address through the opener), and its colours when hovered and disabled.
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/attributes/Context.h"
#include "base/chunks/FourCC.h"
#include "base/messaging/PMessage.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/UIURLString.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"

namespace {

constexpr uint32_t kNormal = 0xFFFFFFFF;
constexpr uint32_t kHover = 0xFF9BC0FF;

// Records what links hand to the opener instead of starting the desktop's.
class URLString : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        previous_ = SetURLOpener([this](const char* url) {
            opened.push_back(url);
            return 0;
        });
    }
    void TearDown() override {
        SetURLOpener(previous_);
        WidgetTest::TearDown();
    }
    // A label at (10, 10), sized as a layout sizes it.
    UIURLString* Show(UIURLString* link) {
        HeadlessWindow& w = Window(240, 60);
        w.ShowWindow();
        Place(link, PRect(10, 10, 11, 11));
        link->ComputeOwnSize();
        link->SetFrame(PRect(10, 10, 10 + link->PrefW(), 10 + link->PrefH()));
        return link;
    }
    // A press and release as the window's mouse worker handles them.
    void Press(UIURLString* link) {
        const PRect f = link->Frame();
        const auto x = static_cast<int32_t>(f.left + 2), y = static_cast<int32_t>(f.top + 2);
        auto* window = static_cast<HeadlessWindow*>(link->Window());
        window->HandleMouseButton({x, y, 1, 1, 0});
        window->HandleMouseButton({x, y, -1, 1, 0});
    }
    // Pixels inside the label's frame of about that colour (the glyphs' cores; their
    // edges blend into the background).
    int CountColour(UIURLString* link, uint32_t colour) {
        Redraw();
        int n = 0;
        const PRect f = link->Frame();
        for (float y = f.top; y < f.bottom; ++y)
            for (float x = f.left; x < f.right; ++x)
                if (Near(Pixel(x, y), colour)) ++n;
        return n;
    }
    static uint32_t OverBlack(uint32_t argb) {
        const uint32_t a = argb >> 24;
        uint32_t out = 0xFF000000;
        for (int shift = 0; shift < 24; shift += 8)
            out |= (((argb >> shift) & 0xFF) * a / 255) << shift;
        return out;
    }
    static bool Near(uint32_t a, uint32_t b) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int d =
                static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
            if (d < -12 || d > 12) return false;
        }
        return true;
    }

    std::vector<std::string> opened;

private:
    URLOpener previous_;
};

TEST_F(URLString, SizeFollowsTheTextAndALineHeightWhenCentred) {
    PTextLayout measure("Open the manual", nullptr, 0xFF000000);
    int32_t tw = 0, th = 0;
    measure.GetBounds(&tw, &th);
    float offset = 0;
    const float line = PFontEngine::Instance()->LineHeight(&offset, nullptr);

    UIURLString* centred = Show(UIURLString::UIURLStringDefaultFont("Open the manual", true));
    EXPECT_EQ(centred->PrefW(), tw);
    EXPECT_EQ(centred->MinW(), tw) << "the width may not shrink below the text";
    EXPECT_EQ(centred->PrefH(), th >= line ? th + offset : line);
    EXPECT_GE(centred->PrefH(), line);
    EXPECT_EQ(centred->Weight(), UI_NO_RESIZE);

    std::unique_ptr<UIURLString> tight(
        new UIURLString("Open the manual", nullptr, kNormal, kHover, false));
    tight->ComputeOwnSize();
    EXPECT_EQ(tight->PrefH(), th);

    // A longer text widens the label at once.
    centred->SetText("Open the manual in a browser");
    EXPECT_STREQ(centred->Text(), "Open the manual in a browser");
    EXPECT_EQ(centred->Frame().Width(), centred->TextWidth());
    EXPECT_GT(centred->TextWidth(), tw);
}

// Drawing reads the text: a change needs the window lock, and a thread that may not take
// it changes nothing.
TEST_F(URLString, TextChangesNeedTheWindowLock) {
    UIURLString* link = Show(UIURLString::UIURLStringDefaultFont("Before", true));
    const float width = link->Frame().Width();
    static_cast<HeadlessWindow*>(link->Window())->SetOwnerThread(std::this_thread::get_id());
    std::thread other([&] {
        link->SetText("Changed on another thread");
        link->FitToText();
    });
    other.join();
    EXPECT_STREQ(link->Text(), "Before");
    EXPECT_EQ(link->Frame().Width(), width);
    link->SetText("Changed on the owner's thread");
    EXPECT_STREQ(link->Text(), "Changed on the owner's thread");
    EXPECT_GT(link->Frame().Width(), width);
}

// Which handler a press runs, by the handlers set and the clicks of the press.
TEST_F(URLString, PressRunsTheHandlerForItsClicks) {
    struct Case {
        bool click, twice;
        int clicks;
        int expectClick, expectTwice;
        size_t expectOpened;
    };
    const Case cases[] = {
        {true, false, 1, 1, 0, 0},
        {true, false, 2, 1, 0, 0},  // no double-click handler: the click handler runs again
        {true, true, 1, 1, 0, 0},
        {true, true, 2, 0, 1, 0},
        {false, true, 1, 0, 0, 1},  // nothing but a double-click handler: a single press opens
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "click " << c.click << " double " << c.twice << " clicks " << c.clicks);
        opened.clear();
        int clicked = 0, twice = 0;
        UIURLString* link = Show(UIURLString::UIURLStringDefaultFont("https://vorl.example", true));
        if (c.click) link->SetClickHandler([&](UIURLString*) { ++clicked; });
        if (c.twice) link->doubleClickHandler = [&](UIURLString*) { ++twice; };
        link->DispatchMouseDown(link->Frame().LeftTop(), 2, c.clicks, 5);
        EXPECT_EQ(clicked, c.expectClick);
        EXPECT_EQ(twice, c.expectTwice);
        EXPECT_EQ(link->LastButtons(), 2);
        EXPECT_EQ(link->LastModifiers(), 5);
        EXPECT_EQ(opened.size(), c.expectOpened);
    }
}

// Without handlers and message a press opens the URL, else the text; an address opens a
// new mail; a target the opener would take for an option is refused.
TEST_F(URLString, PressOpensTheURLOrAMailToTheAddress) {
    struct Case {
        const char* text;
        const char* url;
        std::vector<std::string> expect;
    };
    const Case cases[] = {
        {"https://vorl.example/manual", nullptr, {"https://vorl.example/manual"}},
        {"The manual", "https://vorl.example/a b", {"https://vorl.example/a b"}},
        {"support@vorl.example", nullptr, {"mailto:support@vorl.example?subject=&body="}},
        {"Write to us", "team@vorl.example", {"mailto:team@vorl.example?subject=&body="}},
        {"--version", nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        opened.clear();
        UIURLString* link =
            Show(UIURLString::UIURLStringWithURL(c.text, c.url, nullptr, kNormal, kHover, true));
        Press(link);
        EXPECT_EQ(opened, c.expect);
    }
    EXPECT_EQ(MailToURL("a@b.c", "Hi", nullptr), "mailto:a@b.c?subject=Hi&body=");
    EXPECT_EQ(OpenURL(""), -EINVAL);
    EXPECT_EQ(OpenURL("-n"), -EINVAL);
}

// Subject and body reach the mail program whole: a character that a mailto URL reads as a
// separator, or cannot carry at all, is percent-encoded; the address is left as written.
TEST_F(URLString, MailSubjectAndBodyArePercentEncoded) {
    struct Case {
        const char* subject;
        const char* body;
        const char* expect;
    };
    const Case cases[] = {
        {"Tom & Jerry", "a#b", "mailto:x@y.z?subject=Tom%20%26%20Jerry&body=a%23b"},
        {"Bug report", "Line 1\nLine 2\r\n",
         "mailto:x@y.z?subject=Bug%20report&body=Line%201%0ALine%202%0D%0A"},
        {"50% off?", "a=b+c/d", "mailto:x@y.z?subject=50%25%20off%3F&body=a%3Db%2Bc%2Fd"},
        {"Keep-it_safe.~", "\xC3\xA9t\xC3\xA9",
         "mailto:x@y.z?subject=Keep-it_safe.~&body=%C3%A9t%C3%A9"},
        {"", "", "mailto:x@y.z?subject=&body="},
        {nullptr, nullptr, "mailto:x@y.z?subject=&body="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expect);
        opened.clear();
        EXPECT_EQ(OpenMailTo("x@y.z", c.subject, c.body), 0);
        EXPECT_EQ(opened, std::vector<std::string>{c.expect});
    }
}

// The composer's link is cut to its limit where a whole escape, and a whole character's
// escapes, end: a split "%2" or half a UTF-8 character would reach the mail as garbage.
TEST_F(URLString, TheMailComposerCutNeverSplitsAnEscapeOrACharacter) {
    const std::string head = "mailto:x@y.z?subject=s&body=";  // 28 bytes
    struct Case {
        const char* body;
        size_t limit;
        const char* kept;  // of the body
    };
    const Case cases[] = {
        {"abcdef", 100, "abcdef"},
        {"abcdef", 31, "abc"},
        {"ab&cd", 30, "ab"},
        {"ab&cd", 31, "ab"},  // "%" would be left
        {"ab&cd", 32, "ab"},  // "%2"
        {"ab&cd", 33, "ab%26"},
        {"\xC3\xA9\xC3\xA9", 34, "%C3%A9"},  // the second character's lead alone
        {"\xC3\xA9\xC3\xA9", 37, "%C3%A9"},  // its lead and half its tail
        {"\xC3\xA9\xC3\xA9", 40, "%C3%A9%C3%A9"},
        {"x\xE2\x82\xAC", 36, "x"},  // two of the euro sign's three bytes
        {"x\xE2\x82\xAC", 38, "x%E2%82%AC"},
        {"x\xF0\x9F\x8E\xB9", 38, "x"},             // three of four
        {"\x80\x80\x80\x80\x80", 37, "%80%80%80"},  // stray continuation bytes stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        const std::string url = MailComposerURL("x@y.z", "s", c.body, c.limit);
        EXPECT_LE(url.size(), c.limit);
        EXPECT_EQ(url, head + c.kept);
    }
    EXPECT_EQ(MailComposerURL("x@y.z", "s", ("a" + std::string(3000, '#')).c_str()).size(), 2018u)
        << "2020 would end inside an escape";
    opened.clear();
    EXPECT_EQ(OpenMailComposer("x@y.z", "s", std::string(3000, 'a').c_str()), 0);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].size(), kMailComposerLimit);
}

// The opener gets the URL as one argument, whatever a shell would make of it.
TEST_F(URLString, OpenerCommandKeepsTheURLWhole) {
    const char* url = "https://vorl.example/?q=a b;touch /tmp/x&r=$(id)";
    const std::vector<std::string> argv = OpenURLCommand(url);
    if (argv.empty()) GTEST_SKIP() << "no xdg-open installed";
    ASSERT_EQ(argv.size(), 2u);
    EXPECT_NE(argv[0].find("xdg-open"), std::string::npos);
    EXPECT_EQ(argv[1], url);
}

TEST_F(URLString, HoverDrawsTheHoverColourAndDisabledTheDimmedOne) {
    UseTheme();
    UIURLString* link = Show(new UIURLString("Link label", nullptr, kNormal, kHover, true));
    EXPECT_GT(CountColour(link, kNormal), 0);
    EXPECT_EQ(CountColour(link, kHover), 0);
    link->DispatchMouseMoved(PPoint(12, 12), UI_TRANSIT_ENTERED, nullptr);
    EXPECT_TRUE(link->IsHovered());
    EXPECT_GT(CountColour(link, kHover), 0);
    EXPECT_EQ(CountColour(link, kNormal), 0);
    SavePicture(*link->Window()->Bitmap(), "url-string-hovered");
    link->DispatchMouseMoved(PPoint(300, 12), UI_TRANSIT_EXITED, nullptr);
    EXPECT_FALSE(link->IsHovered());

    // Disabled: the normal colour through the window's disabled transform; a press still
    // works.
    link->SetEnabled(false);
    // Redraw paints black under the text.
    const uint32_t dimmed = OverBlack(link->Window()->DisabledColor(kNormal));
    ASSERT_FALSE(Near(dimmed, kNormal));
    EXPECT_GT(CountColour(link, dimmed), 0);
    EXPECT_EQ(CountColour(link, kNormal), 0);
    int clicked = 0;
    link->SetClickHandler([&](UIURLString*) { ++clicked; });
    link->DispatchMouseDown(PPoint(12, 12), 1, 1, 0);
    EXPECT_EQ(clicked, 1);

    // The colour token of the default label resolves through the theme.
    UIURLString* themed = UIURLString::UIURLStringDefaultFont("Themed", true);
    EXPECT_EQ(themed->NormalColor(), UIURLString::kNormalTextToken);
    Place(themed, PRect(10, 34, 10 + themed->TextWidth(), 50));
    themed->ComputeOwnSize();
    EXPECT_GT(CountColour(themed, UIColorManager::Current()->GetColor(0xF30000)), 0);
}

TEST_F(URLString, BackgroundIsBlendedUnderTheText) {
    UIURLString* link = Show(new UIURLString("Shaded", nullptr, kNormal, kHover, true));
    link->SetBackgroundColor(0xFF204060);
    EXPECT_GT(CountColour(link, 0xFF204060), 0);
    EXPECT_GT(CountColour(link, kNormal), 0);
}

// A menu entry's handler closes the menu, deleting the label and the handler it runs
// from; what the handler holds stays valid until it returns.
TEST_F(URLString, AHandlerMayDeleteItsLabel) {
    for (bool twice : {false, true}) {
        SCOPED_TRACE(twice ? "double-click handler" : "click handler");
        UIURLString* link = Show(UIURLString::UIURLStringDefaultFont("Close the menu", true));
        std::string seen;
        UIURLString::Handler closing = [this, held = std::string(64, 'x'), &seen](UIURLString* l) {
            Root()->RemoveChild(l, false);
            seen = held;
        };
        if (twice)
            link->doubleClickHandler = closing;
        else
            link->SetClickHandler(closing);
        link->DispatchMouseDown(PPoint(12, 12), 1, twice ? 2 : 1, 0);
        EXPECT_EQ(seen, std::string(64, 'x'));
        EXPECT_EQ(Root()->CountChildren(), 0);
    }
}

class Recorder : public Context {
public:
    Recorder() : Context(nullptr, "recorder", false) {}
    bool MessageReceived(PMessage* message) override {
        std::lock_guard<std::mutex> hold(lock);
        received.push_back(message->what);
        return true;
    }
    std::mutex lock;
    std::vector<uint32_t> received;
};

// With a message and no handler a press posts the message to the label's context and
// leaves the label in its normal colour; nothing is opened.
TEST_F(URLString, PressPostsTheMessage) {
    Recorder recorder;
    auto* window = new HeadlessWindow(200, 40);
    window->SetAnimationThreadEnabled(false);
    UIElement* root = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    root->SetFrame(PRect(0, 0, 200, 40));
    window->SetRoot(root);
    window->Run();
    PMessage message(FourCC("link"));
    UIURLString* link =
        UIURLString::UIURLStringWithMessage("Show the list", &message, nullptr, kNormal);
    ASSERT_TRUE(window->LockWindow());
    root->AddChild(link);
    link->SetFrame(PRect(0, 0, 100, 20));
    link->SetContext(&recorder);
    link->DispatchMouseMoved(PPoint(2, 2), UI_TRANSIT_ENTERED, nullptr);
    link->DispatchMouseDown(PPoint(2, 2), 1, 1, 0);
    EXPECT_FALSE(link->IsHovered()) << "drawn in its normal colour again";
    window->UnlockWindow();
    std::promise<void> reached;
    window->PostLambda([&] { reached.set_value(); });
    reached.get_future().wait();
    {
        std::lock_guard<std::mutex> hold(recorder.lock);
        EXPECT_EQ(recorder.received, std::vector<uint32_t>{FourCC("link")});
    }
    EXPECT_TRUE(opened.empty());
    ASSERT_NE(link->Message(), nullptr);
    EXPECT_EQ(link->Message()->what, FourCC("link")) << "the label keeps its copy";
    window->Quit();  // deletes it
}

}  // namespace
