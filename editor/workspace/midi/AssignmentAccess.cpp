/*
 * Finds an assignment by key inside the parameter's lock and works on it before the lock goes, so
 * the pointer found never outlives the lock. Toggling is built on the general change and so shares
 * its lookup and publishing.
 */
#include "editor/workspace/midi/AssignmentAccess.h"

#include "base/threads/ScopedPLock.h"
#include "engine/control/MIDIParameter.h"

bool ReadAssignment(MIDIParameter& parameter, uint32_t key, MIDIControllerInfo* out) {
    ScopedPLock hold(parameter.Lock());
    const MIDIControllerInfo* info = parameter.FindController(key);
    if (info == nullptr) return false;
    if (out != nullptr) *out = *info;
    return true;
}

bool ChangeAssignment(MIDIParameter& parameter, uint32_t key,
                      const std::function<void(MIDIControllerInfo&)>& change) {
    {
        ScopedPLock hold(parameter.Lock());
        MIDIControllerInfo* info = parameter.FindController(key);
        if (info == nullptr) return false;
        change(*info);
    }
    parameter.PublishControllers();
    return true;
}

bool ToggleAssignmentDisabled(MIDIParameter& parameter, uint32_t key, bool* disabled) {
    bool now = false;
    if (!ChangeAssignment(parameter, key, [&now](MIDIControllerInfo& info) {
            // Any non-zero flag counts as disabled: 0 becomes 1, while 1 or 5 becomes 0.
            info.disabled = info.disabled != 0 ? 0 : 1;
            now = info.disabled != 0;
        }))
        return false;
    if (disabled != nullptr) *disabled = now;
    return true;
}
