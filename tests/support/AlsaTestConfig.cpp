#include "tests/support/AlsaTestConfig.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/Folders.h"

namespace {

std::string FileDevice(const std::string& folder, const char* name, const char* hint) {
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

AlsaTestConfig::~AlsaTestConfig() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

const AlsaTestConfig& AlsaTestConfig::Install() {
    static AlsaTestConfig config;
    static std::once_flag once;
    std::call_once(once, [] {
        std::string base = platform::TempFolder();
        std::error_code ignored;
        std::filesystem::create_directories(base, ignored);
        std::string pattern = base + "/alsa-test-XXXXXX";
        // Without a folder the library finds no test devices and the tests skip.
        if (!mkdtemp(pattern.data())) return;
        config.folder_ = pattern;
        std::ofstream out(config.folder_ + "/asound.conf");
        out << "pcm.null { type null }\n"
            << FileDevice(config.folder_, "!default", nullptr)
            << FileDevice(config.folder_, "vorltest", "Vorl test output")
            << "pcm.vorlbroken {\n"
               "    type hw\n"
               "    card 31\n"
               "    hint { show on description \"Vorl missing card\" }\n"
               "}\n";
        out.close();
        setenv("ALSA_CONFIG_PATH", (config.folder_ + "/asound.conf").c_str(), 1);
    });
    return config;
}
