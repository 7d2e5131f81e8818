// The editors' door to their module: an edit step holds the sound's mutex for its scope only,
// so a render thread runs between steps and never waits for the user; a detached handle
// refuses steps without touching the mutex and forgets the panel's notice; copies share one
// record, so detaching one detaches all.
#include "editor/context/ModuleHandle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "engine/processors/sources/NoisePartials.h"
#include "engine/processors/sources/SourcePartials.h"

namespace {

using namespace std::chrono_literals;

// Whether another thread can take the mutex now (try_lock on the thread that holds it
// would be undefined).
bool FreeElsewhere(std::mutex& mutex) {
    return std::async(std::launch::async,
                      [&] {
                          if (!mutex.try_lock()) return false;
                          mutex.unlock();
                          return true;
                      })
        .get();
}

// A module that goes when the test ends.
struct Module {
    Module() : source(new SourcePartials()) {}
    ~Module() { source->Release(); }
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    SourcePartials* source;
};

TEST(ModuleHandle, AnEditStepHoldsTheSoundsMutexForItsScopeOnly) {
    Module module;
    std::mutex sound;
    const ModuleHandle handle(module.source, &sound);
    {
        auto step = handle.Edit();
        ASSERT_TRUE(step);
        EXPECT_FALSE(FreeElsewhere(sound)) << "held while the step lives";
    }
    EXPECT_TRUE(FreeElsewhere(sound)) << "let go at its end";
}

// The editor waits for the user between two steps (here: for the render thread to finish
// blocks): rendering goes on meanwhile, and the next step waits for the block in progress.
TEST(ModuleHandle, ARenderThreadRunsBetweenStepsAndNothingHoldsTheMutexWhileTheEditorWaits) {
    Module module;
    std::mutex sound;
    const ModuleHandle handle(module.source, &sound);
    std::atomic<int> blocks{0};
    std::atomic<bool> stop{false};
    int value = 0;  // what the render thread reads under the mutex
    int torn = 0;
    std::thread render([&] {
        while (!stop) {
            std::lock_guard<std::mutex> block(sound);
            if (value % 2 != 0) ++torn;  // an edit step left half done
            ++blocks;
        }
    });
    for (int step = 0; step < 20; ++step) {
        {
            auto edit = handle.Edit();
            ASSERT_TRUE(edit);
            ++value;
            std::this_thread::sleep_for(100us);
            ++value;
        }
        // The wait between steps: it ends only if the render thread gets the mutex.
        const int before = blocks;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (blocks < before + 3 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_GE(blocks, before + 3) << "rendering stalled while the editor waited";
    }
    stop = true;
    render.join();
    EXPECT_EQ(torn, 0) << "no block saw a step half done";
}

TEST(ModuleHandle, ADetachedHandleRefusesStepsWithoutTakingTheMutexAndForgetsTheNotice) {
    Module module;
    std::mutex sound;
    ModuleHandle handle(module.source, &sound);
    int notices = 0;
    handle.SetChangeNotice([&] { ++notices; });
    handle.Changed();
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(handle.Module<SourcePartials>(), module.source);

    handle.Detach();
    EXPECT_FALSE(handle.IsAttached());
    EXPECT_EQ(handle.Processor(), nullptr);
    EXPECT_EQ(handle.Module<SourcePartials>(), nullptr);
    {
        // Another thread holds the mutex: a refused step returns at once all the same.
        std::unique_lock<std::mutex> block(sound);
        auto refused = std::async(std::launch::async, [&] { return bool(handle.Edit()); });
        ASSERT_EQ(refused.wait_for(5s), std::future_status::ready);
        EXPECT_FALSE(refused.get());
    }
    {
        auto step = handle.Edit();
        EXPECT_FALSE(step);
        EXPECT_TRUE(FreeElsewhere(sound)) << "a refused step holds nothing";
    }
    handle.Changed();
    handle.SetChangeNotice([&] { notices += 100; });
    handle.Changed();
    EXPECT_EQ(notices, 1) << "the notice is forgotten and no new one is taken";
}

TEST(ModuleHandle, CopiesShareOneRecord) {
    Module module;
    std::mutex sound;
    ModuleHandle panel(module.source, &sound);
    const ModuleHandle editor = panel;
    ModuleHandle popUp;
    popUp = editor;
    int notices = 0;
    panel.SetChangeNotice([&] { ++notices; });
    editor.Changed();
    popUp.Changed();
    EXPECT_EQ(notices, 2) << "every copy gives the panel's notice";

    panel.Detach();
    for (const ModuleHandle* copy : {&editor, static_cast<const ModuleHandle*>(&popUp)}) {
        EXPECT_FALSE(copy->IsAttached());
        EXPECT_FALSE(copy->Edit());
        EXPECT_EQ(copy->Module<SourcePartials>(), nullptr);
        copy->Changed();
    }
    EXPECT_EQ(notices, 2);
}

TEST(ModuleHandle, StepsWithoutAMutexAndHandlesWithoutAModule) {
    Module module;
    const struct {
        const char* what;
        ModuleHandle handle;
        bool attached, edits;
        PartialProcessor* processor;
    } cases[] = {
        {"default-made: no module at all", ModuleHandle(), false, false, nullptr},
        {"a module no other thread reads", ModuleHandle(module.source, nullptr), true, true,
         module.source},
        {"data that is no processor's (a controller curve)", ModuleHandle(nullptr, nullptr), true,
         true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.handle.IsAttached(), c.attached);
        EXPECT_EQ(bool(c.handle.Edit()), c.edits);
        EXPECT_EQ(c.handle.Processor(), c.processor);
        EXPECT_EQ(c.handle.Module<NoisePartials>(), nullptr) << "the typed module is of its type";
        c.handle.Changed();  // no notice set: nothing happens
    }
}

}  // namespace

TEST(ModuleHandle, TheStepEndHookRunsAfterEveryLiveStepWithTheMutexLetGo) {
    Module module;
    std::mutex sound;
    ModuleHandle handle(module.source, &sound);
    const ModuleHandle copy = handle;
    int runs = 0;
    bool mutexFree = false;
    handle.SetStepEnd([&] {
        ++runs;
        mutexFree = FreeElsewhere(sound);
    });
    { auto step = copy.Edit(); }
    EXPECT_EQ(runs, 1) << "a copy's step runs the shared hook";
    EXPECT_TRUE(mutexFree);
    {
        // A step moved out of a function runs the hook once, when the last holder ends.
        auto take = [&copy] { return copy.Edit(); };
        auto step = take();
    }
    EXPECT_EQ(runs, 2);
    handle.Detach();
    { auto step = copy.Edit(); }
    EXPECT_EQ(runs, 2) << "no hook for a refused step";
    handle.SetStepEnd([&] { ++runs; });
    { auto step = copy.Edit(); }
    EXPECT_EQ(runs, 2) << "a detached handle keeps no hook";
}
