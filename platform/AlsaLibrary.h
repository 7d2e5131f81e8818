#pragma once
// What every user of the ALSA library here shares.

namespace platform {

// Receives one line of the library's own error output, without a line feed. Called on
// whichever thread used the library.
using AlsaErrorSink = void (*)(const char* line);

// Sends the library's own error lines to the sink installed below, else to the debug
// output, instead of stderr. Safe to call from any thread, any number of times.
void RouteAlsaErrorsToDebugOutput();

// Installs the sink for the library's error lines; null restores the debug output.
// Returns the previous sink. The program sends them to its log file: without a sound card
// the library reports dozens of lines that would bury what the program says.
AlsaErrorSink SetAlsaErrorSink(AlsaErrorSink sink);

}  // namespace platform
