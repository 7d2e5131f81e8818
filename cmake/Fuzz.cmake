# libFuzzer targets for the file readers (tests/fuzz/*.cpp -> fuzz_<Name>), built only with
# -DVORL_FUZZ=ON and clang. scripts/deps fuzz installs what they need; then:
#   CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DVORL_FUZZ=ON -DVORL_SANITIZE=ON \
#       -DVORL_TESTS=OFF
#   cmake --build build/fuzz --target fuzz_WavReader
#   build/fuzz/fuzz_WavReader -max_total_time=300 <scratch corpus dir> tests/fuzz/corpus/wav

option(VORL_FUZZ "Build the libFuzzer targets in tests/fuzz (needs clang)" OFF)

if(VORL_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VORL_FUZZ needs clang: configure with CC=clang CXX=clang++")
    endif()
    # Coverage for the libraries too, so the fuzzer sees into the readers.
    add_compile_options(-fsanitize=fuzzer-no-link)

    function(vorl_fuzz_targets)
        # Only the audio-file code: the fuzz build does not depend on the rest of the layers.
        set(audio AVList AudioChunk AudioFile AudioFormat AiffFile WavFile ExtendedFloat
                  FileHandle SampleFunctions)
        list(TRANSFORM audio PREPEND "${CMAKE_SOURCE_DIR}/synth/audiofiles/")
        list(TRANSFORM audio APPEND ".cpp")
        add_library(vorl_fuzz_audio STATIC ${audio})
        target_include_directories(vorl_fuzz_audio PUBLIC "${CMAKE_SOURCE_DIR}")
        target_link_libraries(vorl_fuzz_audio PUBLIC vorl_platform)

        file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/fuzz/*.cpp")
        foreach(src ${sources})
            get_filename_component(stem "${src}" NAME_WE)
            add_executable(fuzz_${stem} "${src}")
            target_link_libraries(fuzz_${stem} PRIVATE vorl_fuzz_audio)
            target_link_options(fuzz_${stem} PRIVATE -fsanitize=fuzzer)
        endforeach()
    endfunction()
    # The layers are defined further down; the targets follow once they exist.
    cmake_language(DEFER CALL vorl_fuzz_targets)
endif()
