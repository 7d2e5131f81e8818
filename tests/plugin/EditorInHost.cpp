// The plug-in's editor in a parent window the test host made, as an LV2 host embeds it:
// the editor's X11 window is the parent's child, idle calls draw it, its size reaches the
// host, and closing and opening it again keeps the size.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/plugin/HostWindowTest.h"
#include "tests/plugin/Lv2TestHost.h"
#include "tests/support/PngFile.h"
#include "tests/support/TestFolder.h"

namespace {

// The UI as the host sees it: made with parent, instance-access and resize, idled.
class HostedEditor {
public:
    HostedEditor(Lv2TestInstance& instance, Window parent) {
        auto entry = reinterpret_cast<const LV2UI_Descriptor* (*)(uint32_t)>(
            dlsym(Lv2TestWorld::Shared().Library(), "lv2ui_descriptor"));
        if (entry == nullptr) return;
        descriptor_ = entry(0);
        resize_.handle = this;
        resize_.ui_resize = [](LV2UI_Feature_Handle handle, int width, int height) {
            static_cast<HostedEditor*>(handle)->sizes.emplace_back(width, height);
            return 0;
        };
        parentFeature_ = {LV2_UI__parent, reinterpret_cast<void*>(parent)};
        instanceFeature_ = {LV2_INSTANCE_ACCESS_URI, instance.Handle()};
        resizeFeature_ = {LV2_UI__resize, &resize_};
        mapFeature_ = {LV2_URID__map, Lv2TestURIs::Shared().MapFeature()};
        const LV2_Feature* features[] = {&parentFeature_, &instanceFeature_, &resizeFeature_,
                                         &mapFeature_, nullptr};
        handle_ = descriptor_->instantiate(descriptor_, VORL_LV2_URI, "", nullptr, nullptr,
                                           &widget_, features);
        idle_ = static_cast<const LV2UI_Idle_Interface*>(
            descriptor_->extension_data(LV2_UI__idleInterface));
        uiResize_ = static_cast<const LV2UI_Resize*>(descriptor_->extension_data(LV2_UI__resize));
    }
    ~HostedEditor() {
        if (handle_ != nullptr) descriptor_->cleanup(handle_);
    }
    bool Open() const { return handle_ != nullptr && idle_ != nullptr && uiResize_ != nullptr; }
    Window Widget() const { return static_cast<Window>(reinterpret_cast<uintptr_t>(widget_)); }
    // Idle calls at the host's pace (about 60 a second), as many as given.
    void Idle(int32_t calls) {
        for (int32_t i = 0; i < calls; ++i) {
            idle_->idle(handle_);
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }
    void ResizeFromHost(int width, int height) { uiResize_->ui_resize(handle_, width, height); }

    std::vector<std::pair<int, int>> sizes;

private:
    const LV2UI_Descriptor* descriptor_ = nullptr;
    LV2UI_Handle handle_ = nullptr;
    LV2UI_Widget widget_ = nullptr;
    const LV2UI_Idle_Interface* idle_ = nullptr;
    const LV2UI_Resize* uiResize_ = nullptr;
    LV2UI_Resize resize_{};
    LV2_Feature parentFeature_{}, instanceFeature_{}, resizeFeature_{}, mapFeature_{};
};

Window ParentOf(Display* display, Window window) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return 0;
    if (children != nullptr) XFree(children);
    return parent;
}

// The window's pixels as 0xAARRGGBB, and how many differ from the first one.
std::vector<uint32_t> Pixels(Display* display, Window window, int width, int height,
                             int32_t* different) {
    std::vector<uint32_t> pixels;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    *different = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t p = 0xFF000000u | static_cast<uint32_t>(XGetPixel(image, x, y));
            if (!pixels.empty() && p != pixels.front()) ++*different;
            pixels.push_back(p);
        }
    }
    XDestroyImage(image);
    return pixels;
}

using PluginEditorInHost = HostWindowTest;

TEST_F(PluginEditorInHost, TheEditorLivesInTheHostsWindow) {
    {
        Lv2TestInstance instance;
        ASSERT_TRUE(instance.Valid());
        {
            HostedEditor editor(instance, parent);
            ASSERT_TRUE(editor.Open());
            EXPECT_EQ(ParentOf(display, editor.Widget()), parent);
            ASSERT_FALSE(editor.sizes.empty());
            EXPECT_EQ(editor.sizes.back(), std::make_pair(1200, 800)) << "the first size";
            editor.Idle(30);
            int32_t different = 0;
            const std::vector<uint32_t> pixels =
                Pixels(display, editor.Widget(), 1200, 800, &different);
            ASSERT_EQ(pixels.size(), 1200u * 800u);
            EXPECT_GT(different, 1000) << "the idle calls drew the editor";
            if (const char* folder = std::getenv("VORL_PICTURE_DIR"))
                WritePng(std::string(folder) + "/PluginEditorInHost.png", pixels.data(), 1200, 800);
            // One editor per instance: a second one is refused.
            HostedEditor second(instance, parent);
            EXPECT_FALSE(second.Open());
            // The host saves and restores the state while the editor shows it, with a note
            // sounding: the editor's record goes with the sound, and the editor follows.
            instance.Midi({0x90, 60, 100});
            instance.Run();
            editor.Idle(2);
            const std::string chunk = instance.SaveChunk();
            EXPECT_EQ(instance.RestoreChunk(chunk), LV2_STATE_SUCCESS);
            editor.Idle(5);
            EXPECT_EQ(instance.SaveChunk(), chunk);
            // The restored sound plays the next note.
            instance.Midi({0x90, 62, 100});
            EXPECT_GT(instance.RunPeak(4), 0.0f);
            // The host makes it smaller.
            editor.ResizeFromHost(1000, 700);
            editor.Idle(10);
            XWindowAttributes attributes;
            ASSERT_NE(XGetWindowAttributes(display, editor.Widget(), &attributes), 0);
            EXPECT_EQ(attributes.width, 1000);
            EXPECT_EQ(attributes.height, 700);
        }
        // Opened again, it comes at the size it had.
        HostedEditor again(instance, parent);
        ASSERT_TRUE(again.Open());
        ASSERT_FALSE(again.sizes.empty());
        EXPECT_EQ(again.sizes.back(), std::make_pair(1000, 700));
        EXPECT_EQ(ParentOf(display, again.Widget()), parent);
        again.Idle(5);
    }
}

// The host's audio thread plays notes while its user-interface thread opens and closes the
// editor: the notes' live-mode requests reach the editor only in its idle calls, through its
// handle, and never an editor that is going.
TEST_F(PluginEditorInHost, NotesWhileTheEditorOpensAndCloses) {
    {
        Lv2TestInstance instance;
        ASSERT_TRUE(instance.Valid());
        std::atomic<bool> playing{true};
        std::thread audio([&] {
            for (uint8_t block = 0; playing.load(); ++block) {
                if (block % 4 == 0)
                    instance.Midi({0x90, static_cast<uint8_t>(40 + block % 32), 100});
                if (block % 4 == 2)
                    instance.Midi({0x80, static_cast<uint8_t>(40 + (block - 2) % 32), 0});
                instance.Run();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        for (int round = 0; round < 3; ++round) {
            HostedEditor editor(instance, parent);
            ASSERT_TRUE(editor.Open());
            editor.Idle(6);
        }
        playing.store(false);
        audio.join();
    }
}

// With the editor open the host's MIDI still reaches nothing but the engine on the audio
// thread: the editor hooks nothing into the engine's MIDI input (its info line starts
// refreshing from the idle calls), the info line's timer stopped or not.
TEST_F(PluginEditorInHost, TheAudioThreadNeverReachesTheEditor) {
    {
        Lv2TestInstance instance;
        ASSERT_TRUE(instance.Valid());
        instance.Midi({0x90, 60, 100});
        instance.Run();
        HostedEditor editor(instance, parent);
        ASSERT_TRUE(editor.Open());
        EXPECT_EQ(instance.Inspect().midiInputHooks(instance.Handle()), 0);
        for (int32_t round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            // Long enough for the info line's refreshing to find nothing changing and stop.
            editor.Idle(40);
            instance.Midi({0x90, static_cast<uint8_t>(50 + round), 90});
            instance.Run();
            instance.Midi({0xB0, 64, 127});
            instance.Run();
            instance.Midi({0xB0, 64, 0});
            instance.Midi({0x80, static_cast<uint8_t>(50 + round), 0});
            instance.Run();
        }
        EXPECT_EQ(instance.Inspect().midiInputHooks(instance.Handle()), 0);
    }
}

// A host saves on a thread of its own while its user-interface thread opens and closes the
// editor and loads states: every save is a whole state, and none reaches an editor that is
// changing or going.
TEST_F(PluginEditorInHost, SavesWhileTheEditorComesGoesAndLoads) {
    {
        Lv2TestInstance instance;
        ASSERT_TRUE(instance.Valid());
        const std::string first = instance.SaveChunk();
        std::atomic<bool> saving{true};
        std::atomic<int32_t> saves{0}, broken{0};
        std::thread saver([&] {
            while (saving.load()) {
                const std::string chunk = instance.SaveChunk();
                if (chunk.size() < 12 || chunk.compare(0, 4, "lroV") != 0) broken.fetch_add(1);
                saves.fetch_add(1);
            }
        });
        for (int round = 0; round < 3; ++round) {
            HostedEditor editor(instance, parent);
            ASSERT_TRUE(editor.Open());
            editor.Idle(2);
            EXPECT_EQ(instance.RestoreChunk(first), LV2_STATE_SUCCESS);
            editor.Idle(2);
        }
        EXPECT_EQ(instance.RestoreChunk(first), LV2_STATE_SUCCESS);
        saving.store(false);
        saver.join();
        EXPECT_GT(saves.load(), 0);
        EXPECT_EQ(broken.load(), 0);
    }
}

// The editor's size is a setting of the shared settings file: the last instance to go
// writes it, and an instance of a later session opens its editor at it.
TEST_F(PluginEditorInHost, TheSettingsFileKeepsTheEditorsSize) {
    {
        Lv2TestInstance instance;
        ASSERT_TRUE(instance.Valid());
        HostedEditor editor(instance, parent);
        ASSERT_TRUE(editor.Open());
        ASSERT_FALSE(editor.sizes.empty());
        EXPECT_EQ(editor.sizes.back(), std::make_pair(1200, 800));
        editor.ResizeFromHost(1000, 700);
        editor.Idle(5);
    }
    EXPECT_EQ(access(TestFolder::OfCurrentTest().File("Vorl/Settings/settings").c_str(), F_OK), 0);
    {
        Lv2TestInstance instance;
        ASSERT_TRUE(instance.Valid());
        HostedEditor editor(instance, parent);
        ASSERT_TRUE(editor.Open());
        ASSERT_FALSE(editor.sizes.empty());
        EXPECT_EQ(editor.sizes.back(), std::make_pair(1000, 700));
        editor.Idle(2);
    }
}

}  // namespace
