/*
 * Passes debug text to a replaceable sink, or to stderr while none is set.
 */
#include "platform/DebugOutput.h"

#include <cstdio>
#include <mutex>

namespace platform {

namespace {

std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

DebugOutputSink& Sink() {
    static DebugOutputSink sink;
    return sink;
}

}  // namespace

void OutputDebugText(const char* text) {
    if (!text) return;
    // The sink is copied under the lock and called after its release, so it may itself send text
    // or replace the sink without deadlock.
    DebugOutputSink sink;
    {
        std::lock_guard<std::mutex> lock(SinkMutex());
        sink = Sink();
    }
    if (sink) {
        sink(text);
        return;
    }
    std::fputs(text, stderr);
}

DebugOutputSink SetDebugOutputSink(DebugOutputSink sink) {
    std::lock_guard<std::mutex> lock(SinkMutex());
    DebugOutputSink previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}

}  // namespace platform
