// The widget gallery: every widget family on a page of its own, each widget live and shown in
// its states side by side.
//
//   vorl_gallery                 a window on the display; PageUp and PageDown turn the pages
//   vorl_gallery --png <folder>  draws each page without a display into <folder>/<page>.png
//   vorl_gallery --list          the pages' names

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/messaging/PApplication.h"
#include "base/messaging/PLooper.h"
#include "base/messaging/PMessage.h"
#include "platform/SdlVideo.h"
#include "tests/gallery/GalleryPage.h"
#include "tests/gallery/GalleryRender.h"
#include "ui/core/input/UIKeyCodes.h"
#include "ui/core/platform/SDLEventLoop.h"
#include "ui/core/platform/SDLWindowRules.h"
#include "ui/core/platform/UIKeyInput.h"
#include "ui/core/platform/UIWindowSDL.h"

namespace {

// Turns the pages on PageUp and PageDown; the title says which page shows.
class GalleryWindow : public UIWindowSDL {
public:
    explicit GalleryWindow(std::vector<GalleryPage> pages)
        : UIWindowSDL(PRect(40, 40, 40 + kGalleryPageWidth, 40 + kGalleryPageHeight), "gallery",
                      "Gallery", kLookDocument, 0, nullptr, nullptr),
          pages_(std::move(pages)) {
        ShowPage(0);
    }
    bool MessageReceived(PMessage* message) override {
        if (message->what == kKeyDownWhat) {
            const int32_t key = message->GetInt32("key");
            const int count = static_cast<int>(pages_.size());
            // Handled; false keeps the window's looper running (true would end it).
            if (key == UI_KEY_PAGE_DOWN) return ShowPage((shown_ + 1) % count), false;
            if (key == UI_KEY_PAGE_UP) return ShowPage((shown_ + count - 1) % count), false;
        }
        return UIWindowSDL::MessageReceived(message);
    }

private:
    void ShowPage(int index) {
        shown_ = index;
        ShowGalleryPage(this, pages_[static_cast<size_t>(index)]);
        const std::string title = "Gallery: " + pages_[static_cast<size_t>(index)].name + " (" +
                                  std::to_string(index + 1) + " of " +
                                  std::to_string(pages_.size()) + ", PageUp/PageDown)";
        SetTitle(title.c_str());
    }

    std::vector<GalleryPage> pages_;
    int shown_ = 0;
};

int WritePictures(const char* folder) {
    GalleryResources resources;
    int failures = 0;
    for (const GalleryPicture& picture : WriteGalleryPictures(folder)) {
        if (picture.written) {
            std::printf("%s\n", picture.path.c_str());
        } else {
            std::fprintf(stderr, "%s: %s\n", picture.page.c_str(), picture.error.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

int RunWindow() {
    if (platform::InitVideo() != 0) {
        std::fprintf(stderr, "No display: %s\n", SDL_GetError());
        return 1;
    }
    int result = 0;
    {
        GalleryResources resources;
        PApplication app("application/x-vnd.vorl-gallery", true);
        struct Running {
            PApplication* app;
            std::atomic<UIWindowSDL*> window{nullptr};
        } running{&app};
        // A quit from the system (Ctrl+C, a signal) closes the window, which ends the
        // program as its close button does; the loop still runs for the window's last calls.
        app.AddMessageHandler(
            kWhatQuitProgram,
            [](void* data, PMessage*) {
                auto* r = static_cast<Running*>(data);
                if (UIWindowSDL* window = r->window.exchange(nullptr)) {
                    window->Quit();
                } else {
                    r->app->PostMessage(kWhatQuitRequest);
                }
                return true;
            },
            &running);
        InstallSDLEventLoop();
        // Made on the main thread once the loop runs; closing it ends the program.
        app.RunOnMainThread([&running, &result] {
            auto* window = new GalleryWindow(GalleryPages());
            if (!window->HasSDLWindow()) {
                std::fprintf(stderr, "The window could not be made: %s\n", SDL_GetError());
                delete window;
                result = 1;
                running.app->PostMessage(kWhatQuitRequest);
                return;
            }
            window->SetQuitHandler([&running](UIWindowBase*) {
                running.window.store(nullptr);
                running.app->PostMessage(kWhatQuitRequest);
            });
            running.window.store(window);
            // Run sizes the window to its root: the root keeps the page's size.
            window->SetInitialSize(kGalleryPageWidth, kGalleryPageHeight);
            window->PerformPendingLayouts();
            window->Run();
        });
        app.Run();
    }
    platform::QuitVideo();
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (GalleryPages().empty()) {
        std::fprintf(stderr, "No pages\n");
        return 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--png") == 0) return WritePictures(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const GalleryPage& page : GalleryPages()) std::printf("%s\n", page.name.c_str());
        return 0;
    }
    if (argc != 1) {
        std::fprintf(stderr, "Usage: %s [--png <folder> | --list]\n", argv[0]);
        return 2;
    }
    return RunWindow();
}
