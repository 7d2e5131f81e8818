#pragma once
// Fresh folders for the files a test writes, under the temporary folder (VORL_TEMP_DIR,
// else TMPDIR, else /tmp). Each has a name of its own, so two test runs at once never
// share a file, and it is removed with everything in it, so no run leaves files behind.

#include <string>

class TestFolder {
public:
    // Creates the folder; Path() is empty when it could not be made.
    TestFolder();
    // Removes the folder and everything in it.
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::string& Path() const { return path_; }
    // The path of a file in the folder; nothing is created.
    std::string File(const std::string& name) const { return path_ + "/" + name; }

    // The folder of the running test: made on first use, removed when the test ends.
    // Outside a test (suite set-up, say) the folder lasts until the next test ends.
    static const TestFolder& OfCurrentTest();

private:
    std::string path_;
};
