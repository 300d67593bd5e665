# The VST3 and LV2 modules are built from patched copies of the framework's
# wrappers: cmake/vst3-wrapper.patch and cmake/lv2-wrapper.patch say what they
# mend and why. Each copy replaces the wrapper's source in the framework's
# client target of its format; its relative includes still find the installed
# module's headers. The installed framework is never changed.

get_target_property(kelvane_juce_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
find_program(KELVANE_PATCH patch REQUIRED)

# kelvane_patch_wrapper(FORMAT WRAPPER): applies cmake/<format>-wrapper.patch to
# a copy of juce_audio_plugin_client/FORMAT/WRAPPER and builds the copy instead.
function(kelvane_patch_wrapper format wrapper)
    string(TOLOWER "${format}" name)
    set(wrapper_dir "${kelvane_juce_modules}/juce_audio_plugin_client/${format}")
    set(patch_file "${CMAKE_SOURCE_DIR}/cmake/${name}-wrapper.patch")
    set(patched "${CMAKE_BINARY_DIR}/${name}-wrapper/${wrapper}")

    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        "${patch_file}" "${wrapper_dir}/${wrapper}")

    # The framework ships the file with CRLF line ends; the patch is kept in LF.
    file(READ "${wrapper_dir}/${wrapper}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    file(WRITE "${patched}" "${text}")
    execute_process(
        COMMAND "${KELVANE_PATCH}" --forward --silent --no-backup-if-mismatch "${patched}" "${patch_file}"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "cmake/${name}-wrapper.patch does not apply to ${wrapper_dir}/${wrapper} "
                            "(a different framework version?):\n${output}")
    endif()

    set(client juce_audio_plugin_client_${format})
    get_target_property(sources ${client} INTERFACE_SOURCES)
    list(FILTER sources EXCLUDE REGEX "/juce_audio_plugin_client_${format}\\.cpp$")
    list(APPEND sources "${patched}")
    set_property(TARGET ${client} PROPERTY INTERFACE_SOURCES ${sources})
    target_include_directories(${client} INTERFACE "${wrapper_dir}")
endfunction()

kelvane_patch_wrapper(VST3 juce_VST3_Wrapper.cpp)
if(TARGET Kelvane_LV2)
    kelvane_patch_wrapper(LV2 juce_LV2_Client.cpp)
endif()
