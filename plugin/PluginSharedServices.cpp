#include "plugin/PluginSharedServices.h"

#include <SDL.h>

#include <mutex>

#include "base/messaging/PApplication.h"
#include "platform/MessageBox.h"
#include "platform/SdlVideo.h"
#include "ui/core/text/PFontEngine.h"

namespace {

std::mutex gMutex;
PApplication* gApplication = nullptr;
int32_t gApplicationHolders = 0;
int32_t gVideoHolders = 0;

}  // namespace

PApplication* PluginSharedServices::Acquire(bool* video) {
    std::lock_guard<std::mutex> hold(gMutex);
    if (gApplicationHolders++ == 0) {
        // The host owns the main thread: the application runs its "APP" thread only, and
        // the editor's idle calls run the window system's passes.
        gApplication = new PApplication("application/x-vnd-vorl-plugin", true);
        // The settings the standalone program keeps (the editor's window, its preferences):
        // a missing or unreadable file leaves every value at its default.
        gApplication->LoadSettingsFile(gApplication->DefaultSettingsFilePath().String(), true);
        gApplication->RunWithHostLoop();
    }
    *video = gVideoHolders > 0;
    if (!*video) {
        // The host's process: its SIGINT and SIGTERM stay the host's.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // Without video the plug-in has no unit and plays nothing: in a host whose display
        // is gone it rather runs with an editor nobody sees.
        *video = platform::InitVideo(platform::DisplayFallback::kOffscreen) == 0;
        if (!*video) {
            const std::string text = "SDL Initialization error: " + platform::VideoError();
            platform::ShowMessageBox("SDL initialization failed!", text.c_str());
        }
    }
    if (*video) {
        ++gVideoHolders;
        // The first holder makes the font engine; every holder counts in it.
        const bool first = !PFontEngine::HasInstance();
        PFontEngine::AcquireInstance();
        if (first) {
            PFontEngine::Instance()->LoadBuiltInFaces();
            PFontEngine::Instance()->SetFontForFunction("system", "Roboto");
        }
    }
    return gApplication;
}

void PluginSharedServices::Release(bool video) {
    PApplication* gone = nullptr;
    {
        std::lock_guard<std::mutex> hold(gMutex);
        if (video && gVideoHolders > 0) {
            PFontEngine::ReleaseInstance();
            if (--gVideoHolders == 0) platform::QuitVideo();
        }
        if (gApplicationHolders > 0 && --gApplicationHolders == 0) {
            gone = gApplication;
            gApplication = nullptr;
        }
    }
    if (gone != nullptr) {
        // The last instance writes back what every instance left in the settings.
        gone->SaveSettingsFile(true);
        gone->Quit();
        delete gone;
    }
}

int32_t PluginSharedServices::ApplicationHolders() {
    std::lock_guard<std::mutex> hold(gMutex);
    return gApplicationHolders;
}

int32_t PluginSharedServices::VideoHolders() {
    std::lock_guard<std::mutex> hold(gMutex);
    return gVideoHolders;
}
