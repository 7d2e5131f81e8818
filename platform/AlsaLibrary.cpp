#include "platform/AlsaLibrary.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/DebugOutput.h"

namespace platform {

namespace {

void ErrorToDebugOutput(const char* file, int line, const char* function, int error,
                        const char* format, ...) {
    char message[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    char text[768];
    std::snprintf(text, sizeof(text), "ALSA %s:%d (%s) %s%s%s\n", file ? file : "?", line,
                  function ? function : "?", message, error ? ": " : "",
                  error ? snd_strerror(error) : "");
    OutputDebugText(text);
}

}  // namespace

void RouteAlsaErrorsToDebugOutput() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(ErrorToDebugOutput); });
}

}  // namespace platform
