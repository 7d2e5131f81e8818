#pragma once
// What every instance of the plug-in in one host process shares: the application object
// (its "APP" thread, its settings), SDL video and the font engine. The first instance
// starts each, the last one to go ends it; instances come and go on the host's threads,
// so the counts are kept under one lock.

#include <cstdint>

class PApplication;

class PluginSharedServices {
public:
    // Holds the application (made and started by the first holder) and, when it starts or
    // already runs, SDL video and the font engine. Answers the application; video tells
    // whether SDL video is held (false: SDL failed to start; the instance goes without a
    // unit, and Release is still called).
    static PApplication* Acquire(bool* video);
    // Gives back what Acquire took; the last holder of video shuts SDL down, the last
    // holder of the application deletes it.
    static void Release(bool video);

    static int32_t ApplicationHolders();
    static int32_t VideoHolders();
};
