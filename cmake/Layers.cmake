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

# Shared test helpers (tests/support) link into every test program.
function(vorl_test_support)
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/support/*.cpp")
    if(sources)
        add_library(vorl_testsupport STATIC ${sources})
        target_include_directories(vorl_testsupport PUBLIC "${CMAKE_SOURCE_DIR}")
        target_link_libraries(vorl_testsupport PUBLIC GTest::gtest)
        if(TARGET vorl_base)
            target_link_libraries(vorl_testsupport PUBLIC vorl_base)
        endif()
    endif()
endfunction()

# One test program per file in tests/<folder>/ and its subfolders, named after the
# folder it is in: tests/ui/core/Fonts.cpp is test_ui_core_Fonts, test ui_core.Fonts.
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
        get_filename_component(stem "${src}" NAME_WE)
        get_filename_component(dir "${src}" DIRECTORY)
        file(RELATIVE_PATH group "${CMAKE_SOURCE_DIR}/tests" "${dir}")
        string(REPLACE "/" "_" group "${group}")
        set(target test_${group}_${stem})
        add_executable(${target} "${src}")
        target_link_libraries(${target} PRIVATE vorl_${name} GTest::gtest GTest::gmock GTest::gtest_main)
        if(TARGET vorl_testsupport)
            target_link_libraries(${target} PRIVATE vorl_testsupport)
        endif()
        add_test(NAME ${group}.${stem} COMMAND ${target})
        # Engines render their voices on four threads, so every test of the engine runs
        # the parallel path whatever the machine has.
        set_tests_properties(${group}.${stem} PROPERTIES TIMEOUT 300
            ENVIRONMENT "VORL_DOCUMENTS_DIR=${CMAKE_BINARY_DIR}/testhome/Documents;VORL_TEMP_DIR=${CMAKE_BINARY_DIR}/testhome/tmp;VORL_RENDER_THREADS=4")
    endforeach()
endfunction()

# One benchmark program per file in bench/, linked with every layer that exists (the
# program's window and editor side too).
function(vorl_benchmarks)
    file(GLOB benches CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/bench/*.cpp")
    set(libs "")
    foreach(layer platform base synth engine app ui editor program)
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
