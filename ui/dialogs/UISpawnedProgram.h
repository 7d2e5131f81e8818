#pragma once
// Runs a program from an argument vector (never through a shell, so no text of the
// arguments is ever interpreted), hands its standard output back through a pipe and
// reports how it ended. Used for the desktop's helper programs.

#include <sys/types.h>

#include <string>
#include <vector>

// The first executable file of that name in the PATH folders; empty when there is none.
// A name holding '/' is taken as a path as it is.
std::string FindOnPath(const std::string& name);

struct UIProgramOutcome {
    bool started = false;
    bool exited = false;  // ended by itself: exitCode holds its status
    int exitCode = -1;
    int signal = 0;      // the signal that ended it, when it did not end by itself
    std::string output;  // all of its standard output, however long
    std::string error;   // why it could not start
};

// Starts argv[0] (a path), calls started with its process id once it runs, reads its
// standard output to the end and waits for it. Standard input and standard error are
// /dev/null.
UIProgramOutcome RunProgram(const std::vector<std::string>& argv,
                            void (*started)(pid_t, void*) = nullptr, void* userData = nullptr);
