/*
 * Builds an ALSA configuration as text, writes it into the test folder once per process and points
 * the library at it through the environment. Each file device passes its sound on to the null
 * device and keeps a raw copy.
 */
#include "tests/support/AlsaTestConfig.h"

#include <cstdlib>
#include <fstream>
#include <mutex>

namespace {

std::string FileDevice(const std::string& folder, const char* name, const char* hint) {
    // The leading "!" makes ALSA replace an earlier definition; it is left out of the file name,
    // so "!default" writes default.raw.
    std::string text = std::string("pcm.") + name + " {\n" +
                       "    type file\n"
                       "    slave.pcm \"null\"\n"
                       "    file \"" +
                       folder + "/" + (name[0] == '!' ? name + 1 : name) +
                       ".raw\"\n"
                       "    format \"raw\"\n";
    if (hint) text += std::string("    hint { show on description \"") + hint + "\" }\n";
    return text + "}\n";
}

}  // namespace

const AlsaTestConfig& AlsaTestConfig::Install() {
    static AlsaTestConfig config;
    static std::once_flag once;
    // Callers on other threads wait here until the first has finished.
    std::call_once(once, [] {
        const std::string& folder = config.Folder();
        // Without a folder the library finds no test devices and the tests skip.
        if (folder.empty()) return;
        std::ofstream out(config.folder_.File("asound.conf"));
        out << "pcm.null { type null }\n"
            << FileDevice(folder, "!default", nullptr)
            << FileDevice(folder, "vorltest", "Vorl test output")
            << "pcm.vorlbroken {\n"
               "    type hw\n"
               "    card 31\n"
               "    hint { show on description \"Vorl missing card\" }\n"
               "}\n";
        // Closing flushes the text before the variable names the file.
        out.close();
        setenv("ALSA_CONFIG_PATH", config.folder_.File("asound.conf").c_str(), 1);
    });
    return config;
}
