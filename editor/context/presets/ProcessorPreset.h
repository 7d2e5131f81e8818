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
    // (Sound::UnflattenProcessorSpecific): 0, or -1 for a record without state, one whose
    // state cannot be read (why says so when given), or when the processor refuses it.
    int32_t ApplyTo(Sound& sound, PartialProcessor* processor, PString* why = nullptr) const;
    // A reader over exactly the stored bytes, at their start: a cut-off state must end
    // where its bytes do, not run on into a buffer's zeroed slack. A record that keeps its
    // state lends it (the reader is valid as long as the record); one read at start keeps
    // only where its state lies in its file, and the reader gets the bytes read from it
    // now. Each reader has a position of its own, so that the record can be read on
    // several threads at once. 0, or -1 with why when the file no longer gives them.
    int32_t ReadState(PBuffer& reader, PString* why = nullptr) const;
    // The state's length in bytes, kept or in the file.
    int64_t StateBytes() const { return stateOffset >= 0 ? stateBytes : state.position; }

    // The processor type's display name (PartialProcessor::GetTypeName).
    PString processorName;
    PString presetName;
    // The processor's own data (Sound::FlattenProcessorSpecific), when the record keeps
    // it (saved or handed over in this run); its position is its length.
    PBuffer state;
    // Where the state lies in the file when the record does not keep it (read at start),
    // and its length; -1 when it is kept.
    int64_t stateOffset = -1;
    int64_t stateBytes = 0;
    // "preset_name", "processor_name", "date_time", "user" and "ID", as owned data items.
    Object metadata;
    // The file the record was read from or written to; empty when it was never written.
    PString filePath;
};
