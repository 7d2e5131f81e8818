#pragma once
// A printf-style diagnostic logger. Each call formats one line, optionally stamped with the
// time since the first stamped line, and sends it to the debugger output, a log file or both.
//
// A path without a folder part names a file in the user's data folder (the folder "Vorl" in
// the documents folder), which is created when missing. Calls may come from any thread; each
// line is built and written whole.

#include <cstdint>

#include "base/strings/PString.h"

// mode: 0 (or below) debugger output only; 1 the log file only; 2 (or above) both.
// stampMode: 0 (or below) none; 1 seconds since the origin ("%.4f "); 2 (or above)
// microseconds since the origin ("%llu "). A line feed is added unless the format itself
// ends in a carriage return or a line feed. An empty or null path writes no file.
void DebugLog(int32_t mode, const char* path, int8_t stampMode, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Deletes the log file; a missing file is no error.
void DeleteDebugLog(const char* path);

// The folder a bare log file name is resolved into.
PString DebugLogFolder();
// The path a log call with this path writes to.
PString ResolveDebugLogPath(const char* path);
