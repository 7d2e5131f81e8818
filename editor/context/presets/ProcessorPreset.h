#pragma once
// ProcessorPreset: the settings of one processor (module) stored under a name, to be
// applied to any processor of the same type. The processor preset store owns the
// records; once listed, a record is never changed (a save lists a new one in its place),
// so that a menu built from it on one window's thread can apply it while another window
// saves.

#include <cstdint>

#include "base/attributes/Object.h"
#include "base/chunks/PBuffer.h"
#include "base/strings/PString.h"

class PartialProcessor;
class Sound;

struct ProcessorPreset {
    ProcessorPreset() = default;
    ProcessorPreset(const ProcessorPreset&) = delete;
    ProcessorPreset& operator=(const ProcessorPreset&) = delete;

    // Loads the state into the processor through its sound, under the sound's mutex
    // (Sound::UnflattenProcessorSpecific): 0, or -1 for a record without state or when the
    // processor refuses it.
    int32_t ApplyTo(Sound& sound, PartialProcessor* processor) const;
    // A reader over exactly the stored bytes, at their start, borrowing them from the
    // record: a cut-off state must end where its bytes do, not run on into the buffer's
    // zeroed slack. Each reader has a position of its own, so that the record can be read
    // on several threads at once; it is valid as long as the record.
    PBuffer StateView() const;

    // The processor type's display name (PartialProcessor::GetTypeName).
    PString processorName;
    PString presetName;
    // The processor's own data (Sound::FlattenProcessorSpecific); its position is its
    // length.
    PBuffer state;
    // "preset_name", "processor_name", "date_time", "user" and "ID", as owned data items.
    Object metadata;
    // The file the record was read from or written to; empty when it was never written.
    PString filePath;
};
