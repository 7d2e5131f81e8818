#pragma once
// MIDIParameterRoster: every MIDI parameter of the processors of the sounds in the
// manager's channels. The list lock guards the list; removing a parameter also removes the
// virtual controllers local to it (list lock before the controller roster's mutex).

#include <cstdint>

#include "base/PLock.h"
#include "base/Publisher.h"
#include "base/TList.h"

class MIDIParameter;
class VirtualControllerRoster;

class MIDIParameterRoster : public Publisher {
public:
    explicit MIDIParameterRoster(VirtualControllerRoster* controllers);
    ~MIDIParameterRoster() override;

    // Appends unless present.
    void AddParameter(MIDIParameter* parameter);
    void RemoveParameter(MIDIParameter* parameter);
    void Clear();
    bool HasParameter(MIDIParameter* parameter);
    int32_t CountParameters();

    PLock& ListLock() { return listLock_; }

    TList<MIDIParameter*> parameters;
    uint8_t lastNote = 255;
    VirtualControllerRoster* virtualControllers;

private:
    PLock listLock_;
};
