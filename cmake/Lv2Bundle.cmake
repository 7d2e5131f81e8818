# The LV2 bundle: the plug-in's shared library with its two descriptions, written by the
# build into lv2/vorl.lv2 of the build tree (hosts and tests find it there through
# LV2_PATH) and installed as it is into lib/lv2.

set(VORL_LV2_URI "urn:varnholt:vorl" CACHE INTERNAL "")
set(VORL_LV2_BUNDLE_DIR "${CMAKE_BINARY_DIR}/lv2/vorl.lv2" CACHE INTERNAL "")

function(vorl_lv2_bundle)
    # The library holds nothing but what it links from the plug-in layer; its only exported
    # names are the descriptor functions, so that instances in a host never meet the
    # host's or another plug-in's names.
    set(stub "${CMAKE_BINARY_DIR}/lv2-module/VorlModule.cpp")
    file(WRITE "${stub}" "// The plug-in's code is in the plug-in layer's library.\n")
    add_library(vorl_lv2 MODULE "${stub}")
    target_link_libraries(vorl_lv2 PRIVATE vorl_plugin)
    target_link_options(vorl_lv2 PRIVATE "LINKER:--undefined=lv2_descriptor"
        "LINKER:--undefined=lv2ui_descriptor"
        "LINKER:--version-script=${CMAKE_SOURCE_DIR}/cmake/Lv2Exports.map")
    # Every name the library uses is resolved when it is linked, so that a host never meets
    # a missing one at load time; clang's sanitizers leave their run-time's names to the
    # program that loads the library.
    if(NOT VORL_SANITIZE AND NOT VORL_TSAN)
        target_link_options(vorl_lv2 PRIVATE "LINKER:--no-undefined")
    endif()
    set_target_properties(vorl_lv2 PROPERTIES OUTPUT_NAME vorl PREFIX "" SUFFIX ".so"
        LIBRARY_OUTPUT_DIRECTORY "${VORL_LV2_BUNDLE_DIR}"
        LINK_DEPENDS "${CMAKE_SOURCE_DIR}/cmake/Lv2Exports.map")
    set(VORL_LV2_VERSION_MINOR 5)
    set(VORL_LV2_VERSION_MICRO 4)
    foreach(ttl manifest.ttl vorl.ttl)
        configure_file("${CMAKE_SOURCE_DIR}/plugin/lv2/${ttl}.in" "${VORL_LV2_BUNDLE_DIR}/${ttl}" @ONLY)
    endforeach()
    install(TARGETS vorl_lv2 LIBRARY DESTINATION lib/lv2/vorl.lv2)
    install(FILES "${VORL_LV2_BUNDLE_DIR}/manifest.ttl" "${VORL_LV2_BUNDLE_DIR}/vorl.ttl"
            DESTINATION lib/lv2/vorl.lv2)
endfunction()
