#pragma once
// The bug report the About panel composes for the user's mail program: what build and
// system this is, the processor report, and the preset being edited. The preset's name,
// author and file name are other people's text; they go into the mail as they are, since
// the mail link escapes every byte of subject and body (MailComposerURL).

#include <cstdint>

#include "base/strings/PString.h"

class SynthPreset;

struct BugReportFacts {
    // "Standalone" or "LV2".
    const char* deliverable = "";
    const char* version = "";
    const char* buildDate = "";
    // The kernel's release (uname), "" when unknown.
    PString systemRelease;
    PString processorInfo;
    // Null: no preset line.
    const SynthPreset* preset = nullptr;
};

// The mail's body, its lines ended by CR LF.
PString BugReportBody(const BugReportFacts& facts);
// "Vorl v1.5.4 (x64) Bug Report (#<installation in hexadecimal>)".
PString BugReportSubject(const char* version, uint32_t installation);
// The running kernel's release, "" when it cannot be asked.
PString KernelRelease();
// "x64", or "arm64" in the ARM build.
const char* BuildArchitecture();
