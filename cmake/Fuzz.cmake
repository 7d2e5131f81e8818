# libFuzzer targets for the readers of outside data (tests/fuzz/*.cpp -> fuzz_<Name>) and
# the program that writes their seed corpora with the system's own writers
# (tests/fuzz/seeds/WriteSeeds.cpp -> fuzz_seeds), built only with -DVORL_FUZZ=ON and
# clang. Its build tree is also where every layer, the program and the plug-in compile with
# clang (scripts/fuzz builds them all before its regression run), so code that only clang
# warns about is caught. scripts/deps fuzz installs what they need; scripts/fuzz builds
# and runs them:
#   scripts/fuzz                 regression run of every target over its seeds
#   scripts/fuzz WavReader 300   fuzzes one target for 300 seconds

option(VORL_FUZZ "Build the libFuzzer targets in tests/fuzz (needs clang)" OFF)

if(VORL_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VORL_FUZZ needs clang: configure with CC=clang CXX=clang++")
    endif()
    # Coverage for the libraries too, so the fuzzer sees into the readers.
    add_compile_options(-fsanitize=fuzzer-no-link)

    function(vorl_fuzz_targets)
        # Every layer there is, as the program and the plug-in have them: no hand-kept
        # source list to fall behind the folders. A static library adds only the objects a
        # target reaches.
        set(layers "")
        foreach(layer plugin editor_main editor_curves editor_workspace app ui engine)
            if(TARGET vorl_${layer})
                list(APPEND layers vorl_${layer})
            endif()
        endforeach()
        file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/fuzz/*.cpp")
        foreach(src ${sources})
            get_filename_component(stem "${src}" NAME_WE)
            add_executable(fuzz_${stem} "${src}")
            target_link_libraries(fuzz_${stem} PRIVATE ${layers})
            target_link_options(fuzz_${stem} PRIVATE -fsanitize=fuzzer)
        endforeach()
        add_executable(fuzz_seeds "${CMAKE_SOURCE_DIR}/tests/fuzz/seeds/WriteSeeds.cpp")
        target_link_libraries(fuzz_seeds PRIVATE ${layers})
    endfunction()
    # The layers are defined further down; the targets follow once they exist.
    cmake_language(DEFER CALL vorl_fuzz_targets)
endif()
