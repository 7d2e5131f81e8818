/*
 * Stopping clears the flag before the wake byte, so the woken thread finds it cleared, and joins
 * before closing, so the thread never polls a closed descriptor.
 */
#include "platform/WakePipe.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {

bool OpenWakePipe(int (&wake)[2]) {
    if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) == 0) return true;
    wake[0] = wake[1] = -1;
    return false;
}

void StopPollingThread(std::atomic<bool>& running, int (&wake)[2], ThreadHandle& thread) {
    running.store(false);
    if (wake[1] >= 0) {
        char byte = 1;
        [[maybe_unused]] ssize_t n = write(wake[1], &byte, 1);
    }
    if (thread) {
        thread->Join(nullptr);
        thread.reset();
    }
    // With both ends at -1, a repeated call writes and closes nothing.
    for (int& fd : wake) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

}  // namespace platform
