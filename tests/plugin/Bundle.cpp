// The bundle as the LV2 tools see it through LV2_PATH: lv2ls lists the plug-in, lv2info
// describes its name, maker, class, ports and extensions.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "plugin/lv2/PluginURIs.h"

namespace {

// Runs the command through the shell and returns what it printed. If the pipe can't be opened the
// result is empty, so a caller's search for expected text fails.
std::string Output(const std::string& command) {
    std::string text;
    // The assignment before the command sets LV2_PATH for that command alone, leaving the test
    // process's environment as it was. Error output joins the text, so a failed expectation prints
    // it too.
    FILE* pipe = popen(("LV2_PATH='" VORL_LV2_PATH "' " + command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    pclose(pipe);
    return text;
}

TEST(PluginBundle, Lv2lsListsThePlugin) {
    // The added newline lets a URI on the first line match as a whole line, so a longer URI that
    // merely starts with this one doesn't count.
    const std::string list = "\n" + Output("lv2ls");
    EXPECT_NE(list.find("\n" VORL_LV2_URI "\n"), std::string::npos) << list;
}

TEST(PluginBundle, Lv2infoDescribesIt) {
    const std::string info = Output("lv2info " VORL_LV2_URI);
    // Each string is searched for from the start, so their order is free. The newline after "Macro
    // 1" keeps "Macro 10" from matching it.
    for (const char* expected : {
             "Name:              Vorl",
             "Class:             Instrument Plugin",
             "Author:            Varnholt",
             "Binary:            file://",
             "http://lv2plug.in/ns/ext/state#interface",
             "Required Features:",
             "http://lv2plug.in/ns/ext/urid#map",
             "http://lv2plug.in/ns/ext/atom#AtomPort",
             "/lv2/vorl.lv2/vorl.so",
             "Symbol:      out_left",
             "Symbol:      out_right",
             "Name:        Gain",
             "Minimum:     0.000000",
             "Maximum:     400.000000",
             "Default:     100.000000",
             "Name:        Macro 1\n",
             "Name:        Macro 10\n",
         }) {
        EXPECT_NE(info.find(expected), std::string::npos) << expected << "\nin:\n" << info;
    }
}

}  // namespace
