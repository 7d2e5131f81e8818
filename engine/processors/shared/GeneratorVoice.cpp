/*
 * Frees voice records with what they point to; count has to cover every slot of the array.
 */
#include "engine/processors/shared/GeneratorVoice.h"

#include "synth/partials/PartialList.h"

void DestroyGeneratorVoices(GeneratorVoice* voices, int32_t count) {
    if (voices == nullptr) return;
    for (int32_t i = 0; i < count; ++i) {
        delete voices[i].list;
        delete voices[i].partials;
    }
    delete[] voices;
}
