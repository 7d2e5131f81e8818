/*
 * Compares the engine's activity count with the given one and moves its clock only when they
 * match.
 */
#include "app/EngineIdleWatch.h"

#include "engine/sound/SoundManager.h"

bool WatchEngineWhileIdle(void* engine, uint64_t quiet_activity, uint64_t next_position) {
    auto* e = static_cast<SoundManager*>(engine);
    if (e->CountActivity() != quiet_activity) return true;
    e->ContinueClockAt(next_position);
    return false;
}
