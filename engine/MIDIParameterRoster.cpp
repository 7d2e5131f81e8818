/*
 * Keeps a list of parameters in which a pointer appears at most once, taking the list lock around
 * each access made here. Removing a parameter also reaches into the controller roster, so that
 * roster must still exist then.
 */
#include "engine/MIDIParameterRoster.h"

#include "engine/ScopedPLock.h"
#include "engine/VirtualControllerRoster.h"

MIDIParameterRoster::MIDIParameterRoster(VirtualControllerRoster* controllers)
    : virtualControllers(controllers) {}

MIDIParameterRoster::~MIDIParameterRoster() {
    Unsubscribe(nullptr);
    ScopedPLock lock(listLock_);
    parameters.MakeEmpty();
}

void MIDIParameterRoster::AddParameter(MIDIParameter* parameter) {
    if (parameter == nullptr) return;
    ScopedPLock lock(listLock_);
    if (parameters.IndexOf(parameter) < 0) parameters.AddItem(parameter);
}

void MIDIParameterRoster::RemoveParameter(MIDIParameter* parameter) {
    if (parameter == nullptr) return;
    ScopedPLock lock(listLock_);
    parameters.RemoveItem(parameter);
    // Runs even when the parameter was not listed, and with the list lock still held: a caller
    // must not already hold the controller roster's mutex.
    if (virtualControllers != nullptr) virtualControllers->RemoveLocalVCCFor(parameter);
}

void MIDIParameterRoster::Clear() {
    ScopedPLock lock(listLock_);
    parameters.MakeEmpty();
}

bool MIDIParameterRoster::HasParameter(MIDIParameter* parameter) {
    ScopedPLock lock(listLock_);
    return parameters.IndexOf(parameter) >= 0;
}

int32_t MIDIParameterRoster::CountParameters() {
    ScopedPLock lock(listLock_);
    return parameters.CountItems();
}
