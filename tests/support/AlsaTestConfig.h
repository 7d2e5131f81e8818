#pragma once
// A private ALSA configuration for tests that play sound without a sound card. It replaces
// the system's whole configuration for the calling process (ALSA_CONFIG_PATH), so it must
// be installed before the first use of the ALSA library.
//
// Devices it defines (each writes raw 16-bit stereo to a file in Folder()):
//   "default"     -> default.raw, not hinted (the lists add it by name)
//   "vorltest"    -> vorltest.raw, listed by the device hints
//   "vorlbroken"  -> listed, but names a sound card that does not exist, so it never opens

#include <string>

#include "tests/support/TestFolder.h"

class AlsaTestConfig {
public:
    // Writes the configuration into a fresh folder under the temporary folder and points
    // ALSA at it. Later calls in the same process return the same folder, which is removed
    // when the process ends.
    static const AlsaTestConfig& Install();

    const std::string& Folder() const { return folder_.Path(); }
    std::string OutputFile(const char* device) const {
        return folder_.File(std::string(device) + ".raw");
    }

private:
    TestFolder folder_;
};
