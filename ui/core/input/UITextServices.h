#pragma once
// What text entry needs of the desktop: the clipboard and the place where an input method
// shows its candidates. The platform's implementation (SDL's, installed by its windows)
// is the default; tests without a display install their own. When the desktop clipboard
// cannot be reached (no video subsystem, or no platform at all) the text stays in the
// process, so copy and paste inside the program still work.
//
// SDL wants its clipboard and input-method calls on the thread that runs its event loop;
// text entry makes them there, while it handles that thread's key events.

#include "base/geometry/PRect.h"
#include "base/strings/PString.h"

class UITextServices {
public:
    virtual ~UITextServices() = default;
    virtual bool SetClipboardText(const char* utf8) = 0;
    virtual PString ClipboardText() = 0;
    // The area of the running edit in window units (pixels divided by the display scale).
    virtual void SetInputArea(PRect area) = 0;

    // The installed services, else the platform's, else services that keep the
    // clipboard inside the process.
    static UITextServices* Current();
    // Null returns to the platform's; the caller keeps ownership and uninstalls before
    // deleting.
    static void Install(UITextServices* services);
    // The platform's services (they live as long as the process); null: none.
    static void SetPlatformDefault(UITextServices* services);
};

// Keeps the clipboard inside the process and remembers the last input area.
class UIMemoryTextServices : public UITextServices {
public:
    bool SetClipboardText(const char* utf8) override {
        clipboard_ = utf8 ? utf8 : "";
        return true;
    }
    PString ClipboardText() override { return clipboard_; }
    void SetInputArea(PRect area) override { inputArea_ = area; }
    PRect InputArea() const { return inputArea_; }

private:
    PString clipboard_;
    PRect inputArea_;
};
