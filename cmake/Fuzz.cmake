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

    # The layers a source file needs: the engine and everything below it, and each layer
    # above whose folder it includes from. No hand-kept list to fall behind the sources,
    # and fuzzing a reader of the engine does not wait for the toolkit to build.
    function(vorl_fuzz_layers src out)
        file(STRINGS "${src}" includes REGEX "^#include \"")
        # A changed include list is seen at the next build.
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${src}")
        set(layers vorl_engine)
        foreach(entry "app=app" "ui=ui" "editor=editor" "plugin=plugin")
            string(REPLACE "=" ";" pair "${entry}")
            list(GET pair 0 folder)
            list(GET pair 1 layer)
            if(TARGET vorl_${layer} AND includes MATCHES "#include \"${folder}/")
                list(APPEND layers vorl_${layer})
            endif()
        endforeach()
        set(${out} ${layers} PARENT_SCOPE)
    endfunction()

    function(vorl_fuzz_targets)
        file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/fuzz/*.cpp")
        foreach(src ${sources})
            get_filename_component(stem "${src}" NAME_WE)
            add_executable(fuzz_${stem} "${src}")
            vorl_fuzz_layers("${src}" layers)
            target_link_libraries(fuzz_${stem} PRIVATE ${layers})
            target_link_options(fuzz_${stem} PRIVATE -fsanitize=fuzzer)
        endforeach()
        set(seeds "${CMAKE_SOURCE_DIR}/tests/fuzz/seeds/WriteSeeds.cpp")
        add_executable(fuzz_seeds "${seeds}")
        vorl_fuzz_layers("${seeds}" layers)
        target_link_libraries(fuzz_seeds PRIVATE ${layers})
    endfunction()
    # The layers are defined further down; the targets follow once they exist.
    cmake_language(DEFER CALL vorl_fuzz_targets)
endif()
