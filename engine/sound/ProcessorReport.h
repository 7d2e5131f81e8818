#pragma once
// The processor report written at start ("ProcessorInfo.txt"): vendor, family, model and
// the instruction sets the oscillator bank can choose from.

#include "base/strings/PString.h"

PString GetProcessorReport();
