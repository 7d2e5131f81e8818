#pragma once
// Where the program's message boxes go while it has a window: error panels in the window
// once it is made, held back while it is being made, and to the terminal (the sink that was
// in place before) when there is no window or it has gone.

#include <mutex>
#include <string>
#include <vector>

#include "platform/MessageBox.h"

class UIWindowBase;

class UIMessageRoute {
public:
    // Installs itself as the message-box sink; messages are held until WindowMade or
    // WindowGone decides where they go.
    UIMessageRoute();
    // Sends what is still held to the terminal and puts the previous sink back.
    ~UIMessageRoute();
    UIMessageRoute(const UIMessageRoute&) = delete;
    UIMessageRoute& operator=(const UIMessageRoute&) = delete;

    // The window shows what was held and every later message.
    void WindowMade(UIWindowBase* window);
    // No window (any more): what was held and every later message go to the terminal.
    void WindowGone();

    void Show(const std::string& title, const std::string& text);

private:
    enum class State { kWaiting, kWindow, kTerminal };
    void ToTerminal(const std::string& title, const std::string& text);
    void ShowInWindow(const std::string& text);

    std::mutex mutex_;
    State state_ = State::kWaiting;
    UIWindowBase* window_ = nullptr;
    std::vector<std::pair<std::string, std::string>> held_;
    platform::MessageBoxSink previous_;
};
