#pragma once
// The per-voice record of a generator: the voice's own partials and the one-element list
// that hands them on. The list does not own the partials.

#include <cstdint>

class Partials;
class PartialList;

struct GeneratorVoice {
    Partials* partials = nullptr;
    PartialList* list = nullptr;
};

// Deletes each record's list, then its partials, then the array (from new[]).
void DestroyGeneratorVoices(GeneratorVoice* voices, int32_t count);
