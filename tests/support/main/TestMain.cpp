// The main of every test program. A program holds the tests of one folder (linking one
// program per folder instead of one per file saves most of the test build's link time),
// while CTest still runs each file's tests as a test of their own, in a process of their
// own: --test-file=<path> runs the tests defined in the file whose path ends so (GoogleTest
// records each test's file), within what --gtest_filter or GTEST_FILTER chooses. Without
// it, the program runs every test it holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// GoogleTest's wildcards: '*' any text, '?' any one character.
bool MatchesPattern(std::string_view pattern, std::string_view name) {
    if (pattern.empty()) return name.empty();
    if (pattern.front() == '*') {
        for (size_t skip = 0; skip <= name.size(); ++skip) {
            if (MatchesPattern(pattern.substr(1), name.substr(skip))) return true;
        }
        return false;
    }
    if (name.empty() || (pattern.front() != '?' && pattern.front() != name.front())) return false;
    return MatchesPattern(pattern.substr(1), name.substr(1));
}

bool MatchesAnyPattern(std::string_view patterns, std::string_view name) {
    while (true) {
        const size_t colon = patterns.find(':');
        if (MatchesPattern(patterns.substr(0, colon), name)) return true;
        if (colon == std::string_view::npos) return false;
        patterns.remove_prefix(colon + 1);
    }
}

// A GoogleTest filter: positive patterns, then after a '-' the negative ones.
bool PassesFilter(std::string_view filter, std::string_view name) {
    const size_t dash = filter.find('-');
    std::string_view positive = filter.substr(0, dash);
    if (positive.empty()) positive = "*";
    if (!MatchesAnyPattern(positive, name)) return false;
    return dash == std::string_view::npos || !MatchesAnyPattern(filter.substr(dash + 1), name);
}

bool IsDefinedIn(const char* file, std::string_view path) {
    const std::string_view defined(file != nullptr ? file : "");
    if (defined.size() < path.size()) return false;
    if (defined.substr(defined.size() - path.size()) != path) return false;
    return defined.size() == path.size() || defined[defined.size() - path.size() - 1] == '/';
}

// Narrows the filter to the tests defined in `path`; false when the program defines none
// there (a misspelt path must not pass as a file without failures).
bool ChooseFile(std::string_view path) {
    const std::string filter = GTEST_FLAG_GET(filter);
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    std::string chosen;
    bool defined = false;
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& info = *suite.GetTestInfo(t);
            if (!IsDefinedIn(info.file(), path)) continue;
            defined = true;
            const std::string name = std::string(suite.name()) + "." + info.name();
            if (!PassesFilter(filter, name)) continue;
            if (!chosen.empty()) chosen += ':';
            chosen += name;
        }
    }
    // An empty positive part would mean every test.
    GTEST_FLAG_SET(filter, chosen.empty() ? std::string("-*") : chosen);
    return defined;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    constexpr std::string_view kFileOption = "--test-file=";
    const std::string_view argument(argc == 2 ? argv[1] : "");
    if (argc > 2 || (argc == 2 && argument.substr(0, kFileOption.size()) != kFileOption)) {
        std::fprintf(stderr, "usage: %s [GoogleTest options] [--test-file=<path>]\n", argv[0]);
        return 2;
    }
    if (argc == 2) {
        const std::string_view path = argument.substr(kFileOption.size());
        if (!ChooseFile(path)) {
            std::fprintf(stderr, "%s: no tests are defined in %.*s\n", argv[0],
                         static_cast<int>(path.size()), path.data());
            return 1;
        }
    }
    return RUN_ALL_TESTS();
}
