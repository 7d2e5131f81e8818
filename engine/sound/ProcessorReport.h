#pragma once
// The processor report written at start ("ProcessorInfo.txt"). On x86-64: vendor, family,
// model and the instruction sets the oscillator bank can choose from. The ARM64 build has
// no feature probe (its bank has one kernel per mode): its report names the architecture
// and the number of hardware threads only.

#include <cstdint>

#include "base/strings/PString.h"

PString GetProcessorReport();

// The whole text of "ProcessorInfo.txt" and of the report the editor composes: the
// processor report closed by a line with the number of hardware threads (the report of a
// build without a feature probe carries that line already).
PString GetProcessorInfoText();

// The report of a build without a feature probe, for the given architecture name.
PString ArchitectureProcessorReport(const char* architecture, uint32_t hardwareThreads);
