#pragma once
// How the assignment pop-ups reach one controller assignment of a parameter: by its key,
// found afresh under the parameter's lock at every read and change, never through a
// pointer kept into the list (an add on another thread may move the list). A change is
// published to the render path once the lock is let go, so that it is heard at once.
//
// Any thread; the parameter's lock is taken inside and never held on return.

#include <cstdint>
#include <functional>

#include "engine/control/MIDIControllerInfo.h"

class MIDIParameter;

// A copy of the assignment as it is now; false (out untouched) when it is gone.
bool ReadAssignment(MIDIParameter& parameter, uint32_t key, MIDIControllerInfo* out);
// Runs the change on the assignment under the lock and publishes the list; false (nothing
// run, nothing published) when it is gone.
bool ChangeAssignment(MIDIParameter& parameter, uint32_t key,
                      const std::function<void(MIDIControllerInfo&)>& change);
// The enable button's click: the assignment's disabled flag turned over. False when the
// assignment is gone; else *disabled tells its new state.
bool ToggleAssignmentDisabled(MIDIParameter& parameter, uint32_t key, bool* disabled);
