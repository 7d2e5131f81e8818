/*
 * Reads each MIDI event in two steps: ClassifyMessage names the source and channel to report and
 * follows the MPE configuration, and KeepMessage stores the values that others read later.
 * ProcessMessage runs both at once. They are separate so that an event waiting for a later frame
 * can be classified on arrival and kept when it takes effect.
 */
#include <algorithm>

#include "base/chunks/FourCC.h"
#include "base/messaging/PLooper.h"
#include "base/messaging/PMessage.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/control/MIDIInputState.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr uint8_t kParameterLSB = 100;
constexpr uint8_t kParameterMSB = 101;
constexpr uint8_t kDataEntry = 6;

void PostMPE(PLooper* looper, int32_t channels) {
    // Without a looper the notice is dropped, but the caller still changes its MPE mode.
    if (looper == nullptr) return;
    PMessage message(FourCC("MPE!"));
    message.AddInt32("channels", channels);
    looper->PostMessage(&message);
}

}  // namespace

void MIDIInputState::ProcessMessage(uint32_t word, uint8_t* source, uint8_t* channel) {
    ProcessMessage(MIDIEvent::FromWord(word), source, channel);
}

void MIDIInputState::ProcessMessage(const MIDIEvent& event, uint8_t* source, uint8_t* channel) {
    ClassifyMessage(event, source, channel);
    KeepMessage(event);
}

// More than a query: controllers 100, 101 and 6 change the parameter selection and the MPE mode.
// Events must therefore pass in the order they came, the selection before its data entry.
void MIDIInputState::ClassifyMessage(const MIDIEvent& event, uint8_t* source, uint8_t* channel) {
    const uint8_t c = event.channel & 0x0F;
    const uint8_t d1 = event.data1 & 0x7F;
    const uint8_t d2 = event.data2 & 0x7F;
    MIDIChannelState& state = channels[c];
    uint8_t reportedSource = 0;
    uint8_t reportedChannel = c;

    switch (event.kind) {
        case MIDIEvent::kNoteOn:
            reportedSource = kSourceNoteOnVelocity;
            break;
        case MIDIEvent::kNoteOff:
            reportedSource = kSourceNoteOffVelocity;
            break;
        case MIDIEvent::kController:
            reportedSource = d1;
            if (d1 == kParameterLSB) {
                parameterSelectLSB = d2;
                // A selection is not reported as a controller. The source still holds the number,
                // so callers must test the channel; source 0 is no sign either, being also
                // controller 0.
                reportedChannel = kNone;
            } else if (d1 == kParameterMSB) {
                parameterSelectMSB = d2;
                reportedChannel = kNone;
            } else if (d1 == kDataEntry && parameterSelectMSB == 0 && parameterSelectLSB == 6) {
                // The MPE configuration message: a zone on the lower (0) or upper (15) master
                // channel with 1 to 15 member channels, or the zone switched off.
                PLooper* looper = notificationLooper.load();
                if (d2 >= 1 && d2 <= 15 && (c == 0 || c == 15)) {
                    // Tested before the mode is set, so the notice goes out only when the mode
                    // turns on.
                    if (!mpeMode) PostMPE(looper, d2);
                    mpeMode = true;
                    state.mpeMemberChannels.store(d2, kRelaxed);
                } else if (mpeMode) {
                    mpeMode = false;
                    PostMPE(looper, 0);
                }
                reportedChannel = kNone;
            }
            break;
        case MIDIEvent::kPitchBend:
            reportedSource = kSourcePitchBend;
            break;
        case MIDIEvent::kChannelPressure:
            reportedSource = kSourceChannelAftertouch;
            break;
        case MIDIEvent::kKeyPressure:
            reportedSource = kSourceKeyPressure;
            break;
        default:
            // Program change and system messages are not kept.
            if (source != nullptr) *source = 0;
            if (channel != nullptr) *channel = kNone;
            return;
    }
    if (source != nullptr) *source = reportedSource;
    if (channel != nullptr) *channel = reportedChannel;
}

// The stores are relaxed, so each value is whole by itself, but a reader on another thread may see
// a new last note with the previous note's channel.
void MIDIInputState::KeepMessage(const MIDIEvent& event) {
    const uint8_t c = event.channel & 0x0F;
    const uint8_t d1 = event.data1 & 0x7F;
    const uint8_t d2 = event.data2 & 0x7F;
    MIDIChannelState& state = channels[c];
    switch (event.kind) {
        case MIDIEvent::kNoteOn:
            noteToChannel[d1].store(c, kRelaxed);
            state.noteOnVelocities[d1].store(d2, kRelaxed);
            lastNote.store(d1, kRelaxed);
            lastNoteChannel.store(c, kRelaxed);
            break;
        case MIDIEvent::kNoteOff:
            state.noteOffVelocities[d1].store(d2, kRelaxed);
            break;
        case MIDIEvent::kController:
            state.controllers[d1].store(d2, kRelaxed);
            break;
        case MIDIEvent::kPitchBend:
            // At most 127 * 128 + 127 = 16383, which fits 16 bits.
            state.pitchBend.store(static_cast<uint16_t>(d2 * 128 + d1), kRelaxed);
            break;
        case MIDIEvent::kChannelPressure:
            state.channelPressure.store(d1, kRelaxed);
            break;
        case MIDIEvent::kKeyPressure:
            state.keyPressure.store(d2, kRelaxed);
            break;
        default:
            return;
    }
    // Reached only by events that were kept; the default case returns first, so a program change
    // leaves the last channel as it was.
    lastChannel.store(c, kRelaxed);
}
