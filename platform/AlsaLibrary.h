#pragma once
// What every user of the ALSA library here shares.

namespace platform {

// Sends the library's own error lines to the debug output instead of stderr. Safe to call
// from any thread, any number of times.
void RouteAlsaErrorsToDebugOutput();

}  // namespace platform
