/*
 * Passes clipboard and text-input calls to SDL while its video runs, and otherwise keeps the
 * clipboard text in the process. One object serves every caller, and its mutex guards the
 * in-process copy, not the calls to SDL.
 */
#include "ui/core/platform/SDLTextServices.h"

#include <SDL.h>

#include <mutex>

#include "ui/core/input/UITextServices.h"

namespace {

class SDLTextServices : public UITextServices {
public:
    // The desktop's clipboard when SDL can reach it, else the process's own.
    bool SetClipboardText(const char* utf8) override {
        const bool desktop = VideoRuns() && SDL_SetClipboardText(utf8 ? utf8 : "") == 0;
        std::lock_guard<std::mutex> guard(lock_);
        // Once the desktop has taken the text, the in-process copy is overwritten so that older
        // text does not resurface when video stops.
        fallback_.SetClipboardText(desktop ? "" : utf8);
        return true;
    }
    PString ClipboardText() override {
        if (VideoRuns() && SDL_HasClipboardText()) {
            char* text = SDL_GetClipboardText();
            PString result(text ? text : "");
            // SDL_GetClipboardText hands its buffer to the caller, who must release it with
            // SDL_free.
            SDL_free(text);
            return result;
        }
        std::lock_guard<std::mutex> guard(lock_);
        return fallback_.ClipboardText();
    }
    void SetInputArea(PRect area) override {
        if (!VideoRuns()) return;
        SDL_Rect r{static_cast<int>(area.left), static_cast<int>(area.top),
                   static_cast<int>(area.Width()), static_cast<int>(area.Height())};
        SDL_SetTextInputRect(&r);
    }

private:
    static bool VideoRuns() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
    std::mutex lock_;
    UIMemoryTextServices fallback_;
};

}  // namespace

void InstallSDLTextServices() {
    static SDLTextServices sdl;
    UITextServices::SetPlatformDefault(&sdl);
}
