/*
 * Limits glibc's malloc to one arena for the whole process.
 */
#include "platform/HeapArenas.h"

#include <malloc.h>

namespace platform {

void UseOneHeapArena() {
    mallopt(M_ARENA_MAX, 1);
}

}  // namespace platform
