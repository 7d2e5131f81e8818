/*
 * Reduces one computer to a 30-bit number that stays fixed while the process runs.
 * GetMachineIdentifier starts ComputeIdentifier on its first call, which takes the first usable
 * source in order. A number from the environment is only masked, while the two text sources share
 * the trimming and hashing of MachineIdentifierFromText.
 */
#include "editor/context/presets/MachineIdentifier.h"

#include <cstdlib>
#include <string>

#include "base/chunks/PBuffer.h"
#include "platform/Folders.h"
#include "platform/HostName.h"

namespace {

// Stored preset identifiers depend on this value: never change it.
constexpr uint32_t kProgramConstant = 0x5D3A96C1;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

uint32_t ComputeIdentifier() {
    std::string overridden = platform::GetEnvironment(kMachineIdentifierVariable);
    if (!overridden.empty()) {
        // Base 0 picks the radix from the prefix: "0x10" gives 16, "10" gives 10 and "010" gives
        // 8.
        return static_cast<uint32_t>(std::strtoul(overridden.c_str(), nullptr, 0)) &
               kMachineIdentifierMask;
    }
    PBuffer file;
    if (file.LoadFromFile("/etc/machine-id") == 0 && file.size > 0) {
        std::string text(reinterpret_cast<const char*>(file.data), static_cast<size_t>(file.size));
        // Blank text would trim to nothing and hash alike on every such computer, so the host name
        // is used instead.
        if (text.find_first_not_of(" \t\r\n") != std::string::npos) {
            return MachineIdentifierFromText(PString(text));
        }
    }
    return MachineIdentifierFromText(PString(platform::HostName()));
}

}  // namespace

uint32_t MachineIdentifierFromText(const PString& text) {
    const char* begin = text.String();
    const char* end = begin + text.Length();
    while (begin < end && IsBlank(*begin)) ++begin;
    while (end > begin && IsBlank(end[-1])) --end;
    // FNV-1a over the bytes.
    uint32_t hash = 2166136261u;
    for (const char* p = begin; p < end; ++p) {
        hash ^= static_cast<uint8_t>(*p);
        hash *= 16777619u;
    }
    return (hash ^ kProgramConstant) & kMachineIdentifierMask;
}

uint32_t GetMachineIdentifier() {
    static const uint32_t identifier = ComputeIdentifier();
    return identifier;
}
