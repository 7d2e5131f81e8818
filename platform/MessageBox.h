#pragma once
// Where message boxes go when no window can show them. Stderr by default; tests replace
// the sink to assert on texts without blocking.

#include <functional>
#include <string>

namespace platform {

using MessageBoxSink = std::function<void(const std::string& title, const std::string& text)>;

void ShowMessageBox(const std::string& title, const std::string& text);

// What the default does: "title: text" on stderr, without the text's last line feeds.
void WriteMessageToTerminal(const std::string& title, const std::string& text);

// Installs a sink; an empty function restores the stderr default. Returns the previous sink.
MessageBoxSink SetMessageBoxSink(MessageBoxSink sink);

}  // namespace platform
