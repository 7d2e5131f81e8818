/*
 * Checks which environment variables and settings file decide the documents and temp folders, and
 * which of them wins. Each test changes the process-wide environment through an EnvGuard, whose
 * destructor puts it back.
 */
#include "platform/Folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "tests/support/TestFolder.h"

namespace {

// Sets environment variables for one test and restores them afterwards.
class EnvGuard {
public:
    // A null value unsets the variable. The old value is copied because setenv may invalidate what
    // getenv returned; the name is kept as a pointer and must outlive the guard.
    void Set(const char* name, const char* value) {
        const char* old = getenv(name);
        saved_.push_back({name, old ? std::string(old) : std::string(), old != nullptr});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvGuard() {
        // Newest first, so a variable set twice, as TMPDIR is below, ends with the value it had
        // before the first change.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->had)
                setenv(it->name, it->value.c_str(), 1);
            else
                unsetenv(it->name);
        }
    }

private:
    struct Saved {
        const char* name;
        std::string value;
        // Tells a variable that was unset from one that was set but empty.
        bool had;
    };
    std::vector<Saved> saved_;
};

}  // namespace

TEST(Folders, OverridesWin) {
    EnvGuard env;
    env.Set("VORL_DOCUMENTS_DIR", "/x/docs/");
    env.Set("VORL_TEMP_DIR", "/x/tmp");
    EXPECT_EQ(platform::DocumentsFolder(), "/x/docs");
    EXPECT_EQ(platform::TempFolder(), "/x/tmp");
}

TEST(Folders, DocumentsFromUserDirsElseHome) {
    EnvGuard env;
    std::string home = TestFolder::OfCurrentTest().File("home");
    std::string config = home + "/cfg";
    ASSERT_EQ(system(("mkdir -p " + config).c_str()), 0);
    env.Set("VORL_DOCUMENTS_DIR", nullptr);
    env.Set("HOME", home.c_str());
    env.Set("XDG_CONFIG_HOME", config.c_str());

    {
        // The block holds only this statement; the stream closes at its end, so DocumentsFolder
        // reads the complete file.
        std::ofstream(config + "/user-dirs.dirs")
            << "# written by a test\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    }
    EXPECT_EQ(platform::DocumentsFolder(), home + "/Dokumente");

    // A documents folder equal to $HOME means "not set".
    { std::ofstream(config + "/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/\"\n"; }
    EXPECT_EQ(platform::DocumentsFolder(), home + "/Documents");

    // Without the file the answer falls back to Documents under HOME.
    std::remove((config + "/user-dirs.dirs").c_str());
    EXPECT_EQ(platform::DocumentsFolder(), home + "/Documents");
}

TEST(Folders, TempFallsBackToTmpdirThenTmp) {
    EnvGuard env;
    env.Set("VORL_TEMP_DIR", nullptr);
    env.Set("TMPDIR", "/var/tmp/");
    EXPECT_EQ(platform::TempFolder(), "/var/tmp");
    env.Set("TMPDIR", nullptr);
    EXPECT_EQ(platform::TempFolder(), "/tmp");
}
