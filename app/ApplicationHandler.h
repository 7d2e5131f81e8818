#pragma once
// The message handler of the application looper "APP": '_RTR' loads the settings and
// builds the application object, 'QWIT' saves the settings, deletes the application
// object and quits, '_ARG' keeps the file named on the command line, 'Alrt' shows an
// alert. Everything here runs on "APP", one message at a time.

#include <cstdint>
#include <functional>

#include "base/chunks/FourCC.h"
#include "base/strings/PString.h"

class PApplication;
class PMessage;

constexpr uint32_t kWhatArguments = FourCC("_ARG");
constexpr uint32_t kWhatReadyToRun = FourCC("_RTR");
constexpr uint32_t kWhatAlert = FourCC("Alrt");

// (text, last step)
using StartupProgress = std::function<void(const char* text, bool last)>;
void NoProgress(const char* text, bool last);

// Sets the signature, registers HandleApplicationMessage for every what code and runs the
// application until it quits. 0.
int RunApplication(PApplication* app);
bool HandleApplicationMessage(void* userData, PMessage* message);
void AppStartUp(const StartupProgress& progress);
void AppCleanUp(const StartupProgress& progress);

// The first command-line word after the program path, unless it is an option.
const PString& PendingFilePath();
const PString& ApplicationSignature();

// "Vorl", the version text and the build date of this build.
extern const char* const kProgramName;
extern const char* const kProgramVersion;
extern const char* const kProgramBuildDate;
