/*
 * Composes the subject and plain-text body of a bug report mail from facts the caller has
 * gathered. The body runs from build and system through processor report and optional preset to a
 * prompt for the user, and nothing here sends it or keeps state between calls.
 */
#include "editor/main/BugReport.h"

#include <sys/utsname.h>

#include "editor/context/presets/SynthPreset.h"

namespace {

constexpr const char* kCRLF = "\r\n";

// The report's own line breaks are CR LF, as the mail's are.
PString WithMailLineBreaks(const PString& text) {
    // Pairs are folded before lone CRs, otherwise one CR LF would count as two breaks: "a\r\nb\rc"
    // becomes "a\nb\nc", then "a\r\nb\r\nc".
    PString lines = text.ReplaceAll("\r\n", "\n").ReplaceAll("\r", "\n");
    return lines.ReplaceAll("\n", kCRLF);
}

}  // namespace

const char* BuildArchitecture() {
#if defined(__aarch64__)
    return "arm64";
#else
    return "x64";
#endif
}

PString KernelRelease() {
    struct utsname names = {};
    if (uname(&names) != 0) return PString();
    return PString(names.release);
}

PString BugReportBody(const BugReportFacts& facts) {
    PString body = "Vorl ";
    body += facts.deliverable;
    body += " ";
    body += PString::Format("Version %s built %s", facts.version, facts.buildDate);
    body += kCRLF;
    body += "Linux ";
    body += facts.systemRelease;
    body += kCRLF;
    body += kCRLF;
    body += WithMailLineBreaks(facts.processorInfo);
    if (facts.preset != nullptr) {
        const SynthPreset& p = *facts.preset;
        body += kCRLF;
        // The casts give each argument exactly the type its %X or %llX reads; a mismatch in a
        // variadic call is undefined.
        body += PString::Format(
            "Preset name: '%s', author: '%s', sw=%X, type=%X, tags=%llX, id=%llX\r\nPreset file "
            "name: '%s'\r\n",
            p.name.String(), p.author.String(), static_cast<unsigned>(p.version),
            static_cast<unsigned>(p.instrumentType), static_cast<unsigned long long>(p.tags),
            static_cast<unsigned long long>(p.id), p.fileName.String());
    }
    body += kCRLF;
    body +=
        "Explain issue here... (if you share a preset with the [Bug Report] tag, only the "
        "author will see it)";
    return body;
}

PString BugReportSubject(const char* version, uint32_t installation) {
    // The number is unpadded upper-case hexadecimal, so installation 255 reads "#FF".
    return PString::Format("Vorl v%s (%s) Bug Report (#%X)", version, BuildArchitecture(),
                           installation);
}
