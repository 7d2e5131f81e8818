#include "platform/MessageBox.h"

#include <cstdio>
#include <mutex>

namespace platform {

namespace {

std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

MessageBoxSink& Sink() {
    static MessageBoxSink sink;
    return sink;
}

}  // namespace

void ShowMessageBox(const std::string& title, const std::string& text) {
    MessageBoxSink sink;
    {
        std::lock_guard<std::mutex> lock(SinkMutex());
        sink = Sink();
    }
    if (sink) {
        sink(title, text);
        return;
    }
    WriteMessageToTerminal(title, text);
}

void WriteMessageToTerminal(const std::string& title, const std::string& text) {
    // Texts often end in a line feed of their own; the terminal gets no empty line for it.
    size_t end = text.size();
    while (end > 0 && text[end - 1] == '\n') --end;
    std::fprintf(stderr, "%s: %.*s\n", title.c_str(), static_cast<int>(end), text.c_str());
}

MessageBoxSink SetMessageBoxSink(MessageBoxSink sink) {
    std::lock_guard<std::mutex> lock(SinkMutex());
    MessageBoxSink previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}

}  // namespace platform
