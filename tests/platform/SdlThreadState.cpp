#include "platform/SdlThreadState.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>

#include "platform/Thread.h"

namespace {

// What SDL holds through its memory functions: allocations made minus those freed.
std::atomic<int> gHeld{0};

void* CountedMalloc(size_t size) {
    void* p = std::malloc(size);
    if (p != nullptr) gHeld++;
    return p;
}

void* CountedCalloc(size_t count, size_t size) {
    void* p = std::calloc(count, size);
    if (p != nullptr) gHeld++;
    return p;
}

void* CountedRealloc(void* old, size_t size) {
    void* p = std::realloc(old, size);
    if (old == nullptr && p != nullptr) gHeld++;
    return p;
}

void CountedFree(void* p) {
    if (p != nullptr) gHeld--;
    std::free(p);
}

// SDL takes memory functions only while it holds nothing: before any other call.
class SdlThreadState : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(SDL_SetMemoryFunctions(CountedMalloc, CountedCalloc, CountedRealloc, CountedFree),
                  0);
    }
};

// An SDL call that fails leaves its error text with the thread that made it.
void FailInSdl() {
    SDL_SetError("no device on this thread: %d", 7);
}

}  // namespace

TEST_F(SdlThreadState, ThreadsOfOursFreeWhatSdlKeptForThem) {
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"a platform thread, marked as it starts",
         [] {
             auto thread = platform::Thread::CreateSuspended([] {
                 FailInSdl();
                 return 0u;
             });
             ASSERT_NE(thread, nullptr);
             thread->Resume();
             ASSERT_TRUE(thread->Join(nullptr));
         }},
        {"another thread that marks itself",
         [] {
             std::thread thread([] {
                 platform::ReleaseSdlThreadStateAtExit();
                 FailInSdl();
                 platform::ReleaseSdlThreadStateAtExit();
             });
             thread.join();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = gHeld.load();
        c.run();
        EXPECT_EQ(gHeld.load(), before);
    }
}
