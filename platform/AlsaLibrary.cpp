/*
 * Formats the error callbacks of ALSA into single lines and passes them to the installed sink, or
 * to the debug output when there is none. Either public function registers the handler on first
 * use; later sink changes only swap an atomic pointer.
 */
#include "platform/AlsaLibrary.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/DebugOutput.h"

namespace platform {

namespace {

std::atomic<AlsaErrorSink> gSink{nullptr};

void ErrorToSink(const char* file, int line, const char* function, int error, const char* format,
                 ...) {
    char message[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    char text[768];
    std::snprintf(text, sizeof(text), "ALSA %s:%d (%s) %s%s%s", file ? file : "?", line,
                  function ? function : "?", message, error ? ": " : "",
                  error ? snd_strerror(error) : "");
    // Loaded once, so the pointer tested is the one called even if another thread swaps it.
    if (AlsaErrorSink sink = gSink.load()) {
        sink(text);
        return;
    }
    char withLineFeed[sizeof(text) + 1];
    std::snprintf(withLineFeed, sizeof(withLineFeed), "%s\n", text);
    OutputDebugText(withLineFeed);
}

}  // namespace

void RouteAlsaErrorsToDebugOutput() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(ErrorToSink); });
}

AlsaErrorSink SetAlsaErrorSink(AlsaErrorSink sink) {
    RouteAlsaErrorsToDebugOutput();
    return gSink.exchange(sink);
}

}  // namespace platform
