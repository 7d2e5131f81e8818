# Helpers that turn the folder layout into targets. Sources are collected per folder,
# so adding a file needs no edit here.

set(VORL_LAYERS "" CACHE INTERNAL "")

# vorl_layer(<name> <folder> <libraries it links>...)
function(vorl_layer name folder)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        "${CMAKE_SOURCE_DIR}/${folder}/*.cpp"
        "${CMAKE_SOURCE_DIR}/${folder}/*.c")
    if(NOT sources)
        return()
    endif()
    add_library(vorl_${name} STATIC ${sources})
    target_include_directories(vorl_${name} PUBLIC "${CMAKE_SOURCE_DIR}")
    set(deps "")
    foreach(dep ${ARGN})
        if(TARGET ${dep} OR NOT dep MATCHES "^vorl_")
            list(APPEND deps ${dep})
        endif()
    endforeach()
    target_link_libraries(vorl_${name} PUBLIC ${deps})
    set_property(GLOBAL APPEND PROPERTY VORL_LAYER_FOLDERS "${name}=${folder}")
endfunction()

# What every test program compiles with, the same for all so that they can share one
# precompiled header: position-independent code for an executable (not the library's
# -fPIC an object library would get) and -pthread (which the toolkit's libraries bring to
# some of them). ccache keeps files compiled with a precompiled header when told that it
# may (sloppiness).
function(vorl_test_compile_options target)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${target} PRIVATE -fPIE -pthread)
    if(CCACHE_PROGRAM)
        foreach(language C CXX)
            set_target_properties(${target} PROPERTIES ${language}_COMPILER_LAUNCHER
                "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros;${CCACHE_PROGRAM}")
        endforeach()
    endif()
endfunction()

# Shared test helpers (tests/support) link into every test program, and so does the main
# that lets CTest run one file's tests of a program (tests/support/main).
function(vorl_test_support)
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/support/*.cpp")
    if(sources)
        add_library(vorl_testsupport STATIC ${sources})
        target_include_directories(vorl_testsupport PUBLIC "${CMAKE_SOURCE_DIR}")
        target_link_libraries(vorl_testsupport PUBLIC GTest::gtest)
        # Tests find the project's scripts and kept files here. Only this one file holds the
        # root's path, so that the others compile alike in every clone.
        set_property(SOURCE "${CMAKE_SOURCE_DIR}/tests/support/SourceDir.cpp" APPEND PROPERTY
            COMPILE_DEFINITIONS VORL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
        if(TARGET vorl_base)
            target_link_libraries(vorl_testsupport PUBLIC vorl_base)
        endif()
    endif()
    add_library(vorl_testmain OBJECT "${CMAKE_SOURCE_DIR}/tests/support/main/TestMain.cpp")
    target_link_libraries(vorl_testmain PUBLIC GTest::gtest)
    vorl_test_compile_options(vorl_testmain)
    # GoogleTest's header is a quarter to half of a test file's compile; every test program
    # reuses the one precompiled copy made here, so all compile with this one's options.
    target_precompile_headers(vorl_testmain PRIVATE <gtest/gtest.h>)
    # Builds every test program (the test scripts build this, not the program or the gallery).
    add_custom_target(vorl_tests)
endfunction()

# Regular expressions over CTest names: only the files of the tests that the first matches
# and the second does not are built (scripts/tsan and scripts/test-arm64 build a part of
# the tests). Empty: all, none.
set(VORL_TEST_SELECT "" CACHE STRING "Build only the tests whose CTest names match this regular expression")
set(VORL_TEST_SKIP "" CACHE STRING "Leave out the tests whose CTest names match this regular expression")

# One test program per folder of tests/<folder>/ and its subfolders, named after the folder,
# and one CTest test per file, which runs that file's tests: tests/ui/core/Fonts.cpp is the
# test ui_core.Fonts, run by the program test_ui_core. A file that counts the program's
# allocations (VORL_COUNT_GLOBAL_ALLOCATIONS) replaces the global operator new, so it keeps
# a program of its own: test_<folder>_<file>. vorl_test_program(<CTest name> <variable>)
# tells which program runs a test.
#
# vorl_test_file(<source> <variable> LIBRARIES <libraries> [ENVIRONMENT <assignments>])
# adds the file <source> of tests/ to its folder's program, made with <libraries> when the
# folder's first file comes, and sets <variable> to that program (empty when the test is
# not chosen: VORL_TEST_SELECT, VORL_TEST_SKIP).
function(vorl_test_file src out)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "LIBRARIES;ENVIRONMENT")
    set(${out} "" PARENT_SCOPE)
    get_filename_component(stem "${src}" NAME_WE)
    get_filename_component(dir "${src}" DIRECTORY)
    file(RELATIVE_PATH group "${CMAKE_SOURCE_DIR}/tests" "${dir}")
    string(REPLACE "/" "_" group "${group}")
    set(test ${group}.${stem})
    if((VORL_TEST_SELECT AND NOT test MATCHES "${VORL_TEST_SELECT}")
       OR (VORL_TEST_SKIP AND test MATCHES "${VORL_TEST_SKIP}"))
        return()
    endif()
    file(STRINGS "${src}" counts REGEX "^VORL_COUNT_GLOBAL_ALLOCATIONS\\(\\)")
    # A file that starts or stops counting is seen at the next build.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${src}")
    if(counts)
        set(target test_${group}_${stem})
    else()
        set(target test_${group})
    endif()
    if(NOT TARGET ${target})
        add_executable(${target} $<TARGET_OBJECTS:vorl_testmain>)
        target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} vorl_testsupport GTest::gtest GTest::gmock)
        vorl_test_compile_options(${target})
        target_precompile_headers(${target} REUSE_FROM vorl_testmain)
        add_dependencies(vorl_tests ${target})
    endif()
    target_sources(${target} PRIVATE "${src}")
    file(RELATIVE_PATH path "${CMAKE_SOURCE_DIR}" "${src}")
    add_test(NAME ${test} COMMAND ${target} --test-file=${path})
    set_property(GLOBAL PROPERTY VORL_TEST_PROGRAM_${test} ${target})
    set(environment VORL_DOCUMENTS_DIR=${CMAKE_BINARY_DIR}/testhome/Documents
                    VORL_TEMP_DIR=${CMAKE_BINARY_DIR}/testhome/tmp ${arg_ENVIRONMENT})
    set_tests_properties(${test} PROPERTIES TIMEOUT 300 ENVIRONMENT "${environment}")
    set(${out} ${target} PARENT_SCOPE)
endfunction()

# A layer's tests: the files in tests/<the layer's folder>/ and its subfolders.
function(vorl_layer_tests name)
    if(NOT TARGET vorl_${name})
        return()
    endif()
    get_property(folders GLOBAL PROPERTY VORL_LAYER_FOLDERS)
    foreach(entry ${folders})
        if(entry MATCHES "^${name}=(.*)$")
            set(folder "${CMAKE_MATCH_1}")
        endif()
    endforeach()
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp")
    foreach(src ${tests})
        # Engines render their voices on four threads, so every test of the engine runs
        # the parallel path whatever the machine has.
        vorl_test_file("${src}" target LIBRARIES vorl_${name} ENVIRONMENT VORL_RENDER_THREADS=4)
    endforeach()
endfunction()

# The program that runs the CTest test <test> (empty if that test is not built).
function(vorl_test_program test out)
    get_property(target GLOBAL PROPERTY VORL_TEST_PROGRAM_${test})
    set(${out} "${target}" PARENT_SCOPE)
endfunction()

# One benchmark program per file in bench/, linked with every layer that exists (the
# program's window and editor side and the plug-in too).
function(vorl_benchmarks)
    file(GLOB benches CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/bench/*.cpp")
    set(libs "")
    foreach(layer platform base synth engine app ui editor plugin program)
        if(TARGET vorl_${layer})
            list(APPEND libs vorl_${layer})
        endif()
    endforeach()
    foreach(src ${benches})
        get_filename_component(stem "${src}" NAME_WE)
        add_executable(bench_${stem} "${src}")
        target_link_libraries(bench_${stem} PRIVATE ${libs} benchmark::benchmark benchmark::benchmark_main)
    endforeach()
endfunction()
