/*
 * Keeps a controller alive by reference count: it starts at one, and the release that uses up the
 * last reference frees the curve too.
 */
#include "engine/control/VirtualControllerInstance.h"

#include "synth/curves/MultiSegmentCurve.h"

VirtualControllerInstance::VirtualControllerInstance() {
    ClearStartTimes();
}

VirtualControllerInstance::~VirtualControllerInstance() {
    delete curve;
}

void VirtualControllerInstance::Release() {
    if (references.fetch_sub(1) - 1 <= 0) delete this;
}

void VirtualControllerInstance::ClearStartTimes() {
    for (auto& start : startTimes) start.store(0, std::memory_order_relaxed);
}
