// libFuzzer target: arbitrary bytes as a WAV file.

#include <cstddef>
#include <cstdint>

#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/ReadAudio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = fuzzaudio::WriteInput(data, size);
    fuzzaudio::ExerciseWav(path.c_str(), fuzzaudio::ScratchBase() + ".out");
    return 0;
}
