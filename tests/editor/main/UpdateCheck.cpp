// Reading the update server's answer and ordering versions: number by number, a beta
// below its release.

#include "editor/main/UpdateCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(UpdateCheck, TheLatestVersionEndsAtASpaceALineBreakOrATagAndIsAVersion) {
    const struct {
        const char* answer;
        bool found;
        const char* latest;
    } cases[] = {
        {"Latest version: 1.6.0 ", true, "1.6.0"},
        {"<html>latest version: 1.5.10<br></html>", true, "1.5.10"},
        {"Latest version: 1.5.5b2\r\nmore", true, "1.5.5b2"},
        {"Latest version: 1.7\nLatest version: 1.8", true, "1.7"},
        {"Latest version: 2.0", true, "2.0"},
        {"Latest version:1.6.0", false, ""},
        // What is no version is no answer: it neither reads as up to date nor is shown.
        {"Latest version: <", false, ""},
        {"Latest version: garbage", false, ""},
        {"Latest version: 1..6", false, ""},
        {"Latest version: 1.6.", false, ""},
        {"Latest version: 1.6b", false, ""},
        {"Latest version: 1.6.0-rc1", false, ""},
        {"Latest version: 1.2.3.4.5.6.7.8.9.10.11.12.13.14.15", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        PString latest = "unchanged";
        EXPECT_EQ(FindLatestVersion(c.answer, &latest), c.found) << c.answer;
        if (c.found) {
            EXPECT_STREQ(latest.String(), c.latest) << c.answer;
        }
    }
}

TEST(UpdateCheck, ABetaComparesBelowItsRelease) {
    const struct {
        const char* installed;
        const char* compared;
    } cases[] = {
        {"1.5.4", "1.5.4"},        {"1.5.5b2", "1.5.4b2"}, {"1.5.10b1", "1.5.9b1"},
        {"1.6.100b3", "1.6.99b3"}, {"2.0b1", "2./b1"},     {"b1", "b1"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(ComparableVersion(c.installed).String(), c.compared) << c.installed;
}

TEST(UpdateCheck, VersionsOrderNumberByNumber) {
    const struct {
        const char* latest;
        const char* installed;
        int32_t newer;
    } cases[] = {
        {"1.5.10", "1.5.4", 1},  // byte by byte it came first
        {"1.6.0", "1.5.4", 1},
        {"1.10", "1.9.9", 1},
        {"2", "1.99.99", 1},
        {"1.5.4", "1.5.4", 0},
        {"1.5.3", "1.5.4", 0},
        {"1.5.04", "1.5.4", 0},
        {"1.5.4.1", "1.5.4", 1},
        {"", "1.5.4", 0},
        // Betas: the release and later betas are offered, the beta's own base is not.
        {"1.5.5", "1.5.5b2", 1},
        {"1.5.5b3", "1.5.5b2", 1},
        {"1.5.4", "1.5.5b2", 0},
        {"1.5.11", "1.5.10b1", 1},
        {"1.5.9", "1.5.10b1", 0},
        {"99999999999999999999.0", "1.5.4", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNewerVersion(c.latest, c.installed), c.newer)
            << c.latest << " over " << c.installed;
    EXPECT_LT(CompareVersions("1.5.4", "1.5.10"), 0);
    EXPECT_GT(CompareVersions("1.5.10", "1.5.4"), 0);
    EXPECT_EQ(CompareVersions("1.5.004", "1.5.4"), 0);
}

}  // namespace
