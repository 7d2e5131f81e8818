#pragma once
// The standalone program's entry: starts SDL video, creates the application, queues
// '_ARG' (when words follow the program path) and '_RTR', and runs the application on
// the calling (main) thread until it quits.

#include <cstdint>

struct CommandLine;
class PMessage;
class PApplication;

// Returned when SDL video cannot start.
constexpr int32_t kExitVideoFailed = static_cast<int32_t>(0x80000013);

// '_ARG' with one "argv" string per word (the program path first) and "argc", made only
// when something followed the program path.
bool MakeArgumentsMessage(const CommandLine& commandLine, PMessage* message);

// The program's window, when the build has one: opened after the application exists and
// before it runs (only when a display is there), closed after it has quit and before video
// stops.
struct ProgramWindowHooks {
    void (*open)(PApplication* app) = nullptr;
    void (*close)() = nullptr;
};

// 0 after a normal run, kExitVideoFailed when SDL video cannot start.
int RunProgram(const CommandLine& commandLine,
               const ProgramWindowHooks& window = ProgramWindowHooks{});
