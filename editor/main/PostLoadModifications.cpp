// What the editor changes in every sound it loads: the ADSR envelopes' attack level takes
// the user's velocity curve.

#include "base/threads/ScopedPLock.h"
#include "editor/context/EditorSettings.h"
#include "editor/main/EditedPresetRecord.h"
#include "engine/control/MIDIControllerInfo.h"
#include "engine/control/MIDIParameter.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/processors/envelopes/ADSREnvelopeProcessor.h"
#include "engine/sound/Sound.h"

namespace {

constexpr int32_t kTypeADSREnvelope = 4;

}  // namespace

Sound* EditedPresetRecord::ExecutePostLoadModifications(Sound* sound) {
    if (sound == nullptr || settings_.replaceAttackLevelInAdsr == 0) return sound;
    MIDIParameter& wanted = settings_.AttackLevel();
    MIDIControllerInfo first;
    {
        ScopedPLock hold(wanted.Lock());
        // Without an assignment of its own there is nothing to hand on: a loaded envelope
        // keeps the one it came with.
        if (wanted.controllers.Count() == 0) return sound;
        first = wanted.controllers[0];
    }
    // The sound's mutex keeps the graph still while it is walked; each parameter swaps
    // its list under its own lock and publishes once, so rendering sees either the old
    // assignments or the new one, never none.
    sound->ForEachProcessor([&first](PartialProcessor* processor) {
        if (processor->typeId != kTypeADSREnvelope) return;
        auto* envelope = dynamic_cast<ADSREnvelopeProcessor*>(processor);
        if (envelope == nullptr) return;
        MIDIParameter& attackLevel = envelope->attackLevel;
        {
            ScopedPLock hold(attackLevel.Lock());
            attackLevel.controllers.FreeAll();
            attackLevel.controllers.AddItem(first);
        }
        attackLevel.PublishControllers();
    });
    return sound;
}
