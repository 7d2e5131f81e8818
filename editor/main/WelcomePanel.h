#pragma once
// WelcomePanel: the panel that greets a first start, a title and a short introduction of the
// instrument on a rounded blue panel in the middle of the window; any press closes it. It
// waits until the start-up messages have gone, and closing it hands on to what comes next.

#include <atomic>
#include <functional>

#include "editor/main/EditorScreen.h"

class WelcomePanel : public EditorScreen {
public:
    // closed runs in an "async" job once the panel has closed, while the editor exists.
    WelcomePanel(EditorContext& editor, std::function<void()> closed)
        : EditorScreen(editor), closed_(std::move(closed)) {}

    // A first start: the panel opens now, or once the window shows no other layer.
    void Greet();
    // Opens the panel when it waits and the window shows no other layer.
    void OpenWhenClear();
    // True while the panel waits for the start-up messages to go.
    bool Waiting() const { return pending_.load(); }

private:
    std::function<void()> closed_;
    std::atomic<bool> pending_{false};
};
