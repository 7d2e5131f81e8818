// Files dropped from the desktop onto a list in a real SDL window on the X server (scripts/test
// starts Xvfb): SDL's drop events become one '_DRP' message that shows the drop indicator at
// the pointer and reaches the list's drop handler with the paths in order. Without DISPLAY
// the test skips.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/SdlVideo.h"
#include "tests/support/ui/SDLEventPump.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/platform/SDLMainThread.h"
#include "ui/core/platform/SDLWindowRules.h"
#include "ui/core/platform/UIWindowSDL.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/lists/UIList.h"
#include "ui/widgets/lists/UIListItem.h"

namespace {

struct Dropped {
    std::vector<std::string> files;
    bool rows = false;
    PPoint where;
    int32_t dropIndex = -2;
    bool dropAfter = false;
};
std::vector<Dropped> gDropped;

void RecordDrop(UIList* list, PPoint where, TList<UIListItem*>* rows, PMessage* message) {
    Dropped d;
    for (int32_t i = 0; i < message->CountFieldsNamed("file"); ++i)
        d.files.emplace_back(message->GetString("file", i));
    d.rows = rows != nullptr;
    d.where = where;
    d.dropIndex = list->DropIndex();
    d.dropAfter = list->DropAfter();
    gDropped.push_back(d);
}

class ListFileDrop : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == 0)
            GTEST_SKIP() << "DISPLAY is not set: no X server for window tests";
        ASSERT_EQ(platform::InitVideo(), 0) << SDL_GetError();
        // Keep the X server's own pointer away from the window.
        SDL_WarpMouseGlobal(1270, 1010);
        platform::SetSoftwareRenderer(true);
        SetSDLMainThread();
        PFontEngine::AcquireInstance();
        PFontEngine::Instance()->LoadBuiltInFaces();
        PFontEngine::Instance()->SetFontForFunction("system", "Roboto");
        started_ = true;
        gDropped.clear();
    }
    void TearDown() override {
        if (!started_) return;
        PFontEngine::ReleaseInstance();
        platform::QuitVideo();
    }
    static void Push(SDL_Event e) { PushSDLEvent(e); }
    bool started_ = false;
};

TEST_F(ListFileDrop, FilesDroppedOnARowReachTheListWithTheIndicatorThere) {
    UIWindowSDL window(PRect(40, 40, 280, 240), "list", "List file drop", kLookDocument, 0, nullptr,
                       nullptr);
    ASSERT_TRUE(window.HasSDLWindow());
    UIElement* root = UIElement::UIElementGroup(0, nullptr, 0, 0);
    window.SetRoot(root);
    root->SetFrame(PRect(0, 0, 240, 200));
    auto* list = new UIList(UI_LIST_TAKE_DROPS | UI_LIST_TAKE_FILE_DROPS);
    root->AddChild(list);
    list->SetFrame(PRect(10, 10, 230, 190));
    for (const char* name : {"one", "two", "three"})
        list->AddStringItem(name, -1, nullptr, nullptr);
    list->SetDropHandler(RecordDrop);
    window.PerformPendingLayouts();
    SettleSDLWindows();

    // The pointer rests in the lower half of row 1; SDL tells no place with a drop.
    const float s = window.DisplayScale();
    const PRect row = list->ItemAt(1)->Frame();
    const int x = 100, y = static_cast<int>((row.top + row.bottom) / 2 + 3);
    const uint32_t id = window.SDLWindowID();
    SDL_Event e = {};
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.windowID = id;
    e.motion.x = static_cast<int>(x / s);
    e.motion.y = static_cast<int>(y / s);
    const PPoint expected(static_cast<float>(e.motion.x) * s, static_cast<float>(e.motion.y) * s);
    Push(e);
    const std::vector<std::string> files = {"/tmp/first take.wav", "/tmp/zweite.wav"};
    e = {};
    e.drop.windowID = id;
    e.drop.type = SDL_DROPBEGIN;
    Push(e);
    for (const std::string& f : files) {
        e.drop.type = SDL_DROPFILE;
        e.drop.file = SDL_strdup(f.c_str());
        Push(e);
    }
    e.drop.type = SDL_DROPCOMPLETE;
    e.drop.file = nullptr;
    Push(e);
    ASSERT_TRUE(DispatchSDLEventsUntil([] { return !gDropped.empty(); }));
    DispatchPendingSDLEvents();
    ASSERT_EQ(gDropped.size(), 1u);
    const Dropped& d = gDropped[0];
    EXPECT_EQ(d.files, files);
    EXPECT_FALSE(d.rows);
    EXPECT_EQ(d.where, expected);
    EXPECT_EQ(d.dropIndex, 1);
    EXPECT_TRUE(d.dropAfter);
    // The drop is over: the indicator went with it and the rows stayed.
    EXPECT_EQ(list->DropIndex(), -1);
    EXPECT_EQ(list->CountItems(), 3);
}

}  // namespace
