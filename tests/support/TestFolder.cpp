/*
 * Makes uniquely named folders and ties one to the running test through a GoogleTest listener. The
 * first call of OfCurrentTest registers the listener, which makes a folder on demand and destroys
 * it, files included, when the test ends.
 */
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/Folders.h"

namespace {

// Owns the folder of the running test and drops it when the test ends.
class CurrentTestFolder : public ::testing::EmptyTestEventListener {
public:
    // The reference holds only until the next Drop, so don't keep it beyond the test.
    const TestFolder& Get() {
        std::lock_guard<std::mutex> hold(lock_);
        if (!folder_) folder_ = std::make_unique<TestFolder>();
        return *folder_;
    }
    void OnTestEnd(const ::testing::TestInfo&) override { Drop(); }
    // Catches a folder made after the last test ended, as in suite tear-down.
    void OnTestProgramEnd(const ::testing::UnitTest&) override { Drop(); }

private:
    void Drop() {
        std::lock_guard<std::mutex> hold(lock_);
        folder_.reset();
    }

    std::mutex lock_;
    std::unique_ptr<TestFolder> folder_;
};

}  // namespace

TestFolder::TestFolder() {
    std::string base = platform::TempFolder();
    std::error_code ignored;
    std::filesystem::create_directories(base, ignored);
    std::string pattern = base + "/vorl-test-XXXXXX";
    // mkdtemp replaces the X's in place; on failure path_ stays empty and the destructor removes
    // nothing.
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    EXPECT_FALSE(path_.empty()) << "cannot make a folder in " << base;
}

TestFolder::~TestFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

const TestFolder& TestFolder::OfCurrentTest() {
    // GoogleTest owns the listener once appended.
    static CurrentTestFolder* current = [] {
        auto* listener = new CurrentTestFolder;
        ::testing::UnitTest::GetInstance()->listeners().Append(listener);
        return listener;
    }();
    return current->Get();
}
