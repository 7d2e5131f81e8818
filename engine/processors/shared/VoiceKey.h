#pragma once
// The key a voice's parameters are read for.

#include <cstdint>

class PartialProcessor;
struct VoiceContext;

// The voice's note-on note; with fallBackToNoteOff its note-off note when there is none;
// 0 when neither is known.
uint8_t VoiceKey(PartialProcessor& processor, int32_t voice, bool fallBackToNoteOff);
// The note of the voice the context describes, 0 when it plays none.
uint8_t VoiceKey(const VoiceContext& context);
