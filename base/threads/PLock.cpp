/*
 * Takes the recursive lock unless another thread's reservation refuses the caller.
 */
#include "base/threads/PLock.h"

#include "base/threads/PThread.h"

bool PLock::Lock() {
    uint32_t reserved = reserved_.load();
    if (reserved != 0 && reserved != CurrentThreadId()) return false;
    lock_.Lock();
    return true;
}
