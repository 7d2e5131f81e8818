/*
 * Gives an attack level its velocity controller: both overloads go through Install, which removes
 * existing controllers, adds and shapes a new one, then publishes it.
 */
#include "engine/processors/envelopes/VelocityAttackLevel.h"

#include <cstdint>

#include "engine/control/MIDIControllerInfo.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/control/MIDIParameter.h"
#include "synth/curves/CurvePoint.h"

namespace {

void Install(MIDIParameter& attackLevel, const float* max) {
    attackLevel.RemoveAllControllers();
    MIDIControllerInfo* info =
        attackLevel.AddController(kSourceNoteOnVelocity, static_cast<uint32_t>(-1));
    if (info == nullptr) return;
    info->mode = MIDIControllerInfo::kReplace;
    info->min = 0.22f;
    // A null max keeps the upper output the controller was created with.
    if (max != nullptr) info->max = *max;
    CurvePoint* first = info->curve.GetPoint(0);
    first->shape = 2.45f;
    first->type = kCurvePower;
    // Comes last, when range and curve are complete.
    attackLevel.PublishControllers();
}

}  // namespace

void InstallVelocityAttackLevel(MIDIParameter& attackLevel) {
    Install(attackLevel, nullptr);
}

void InstallVelocityAttackLevel(MIDIParameter& attackLevel, float max) {
    Install(attackLevel, &max);
}
