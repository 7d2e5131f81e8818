#pragma once
// The debugger's output channel: text a developer watches while the program runs. Goes to
// stderr by default; tests replace the sink to see what was sent.

#include <functional>
#include <string>

namespace platform {

using DebugOutputSink = std::function<void(const std::string& text)>;

// Sends one piece of text as it is (no line break added).
void OutputDebugText(const char* text);

// Installs a sink; an empty function restores the stderr default. Returns the previous sink.
DebugOutputSink SetDebugOutputSink(DebugOutputSink sink);

}  // namespace platform
