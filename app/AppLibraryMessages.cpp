// The audio libraries' own messages. Without a sound card ALSA reports dozens of lines
// while the devices are listed and opened, and JACK several at every probe when no server
// runs; they matter to a developer only, so they go to the debug log file, and the
// start-up report says how many and where.

#include <atomic>

#include "app/OrvexApp.h"
#include "base/files/DebugLog.h"

namespace {

// The debug log file, in the data folder.
const char* const kLogFileName = "LogFile.txt";

std::atomic<int32_t> gLinesLogged{0};

void LogLine(const char* line) {
    gLinesLogged.fetch_add(1);
    DebugLog(1, kLogFileName, 1, "%s", line);
}

}  // namespace

void OrvexApp::LogLibraryMessages() {
    gLinesLogged.store(0);
    previousAlsaSink_ = platform::SetAlsaErrorSink(&LogLine);
    previousJackSink_ = platform::SetJackMessageSink(&LogLine);
}

void OrvexApp::RestoreLibraryMessages() {
    platform::SetAlsaErrorSink(previousAlsaSink_);
    platform::SetJackMessageSink(previousJackSink_);
}

void OrvexApp::ReportLibraryMessages() {
    const int32_t lines = gLinesLogged.load();
    if (lines == 0) return;
    DebugLog(0, nullptr, 0, "Audio library messages: %d, in %s", static_cast<int>(lines),
             ResolveDebugLogPath(kLogFileName).String());
}
