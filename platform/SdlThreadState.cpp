#include "platform/SdlThreadState.h"

#include <SDL.h>

namespace platform {

namespace {

struct SdlThreadState {
    ~SdlThreadState() { SDL_TLSCleanup(); }
};

}  // namespace

void ReleaseSdlThreadStateAtExit() {
    // Constructed on the thread's first call, destroyed as the thread ends.
    thread_local SdlThreadState state;
    (void)state;
}

}  // namespace platform
