# The VST3 and LV2 modules are built from patched copies of the framework's
# wrappers and of the Linux message thread they include: cmake/vst3-wrapper.patch,
# cmake/lv2-wrapper.patch and cmake/message-thread.patch say what they mend and
# why. The copies keep the framework's folder layout, so a wrapper's relative
# includes find a patched copy where there is one and fall back to the
# installed module's headers otherwise. Each wrapper's copy replaces its source
# in the framework's client target of its format. The installed framework is
# never changed.

get_target_property(kelvane_juce_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
find_program(KELVANE_PATCH patch REQUIRED)

# kelvane_patch_wrapper(FORMAT WRAPPER [OTHER...]): copies the files named
# relative to juce_audio_plugin_client (the wrapper FORMAT/WRAPPER first),
# applies cmake/<format>-wrapper.patch to the copies, and
# cmake/message-thread.patch when the Linux message thread is among them, and
# builds the wrapper's.
function(kelvane_patch_wrapper format wrapper)
    string(TOLOWER "${format}" name)
    set(client_dir "${kelvane_juce_modules}/juce_audio_plugin_client")
    set(patched_dir "${CMAKE_BINARY_DIR}/${name}-wrapper")
    set(patches "${name}-wrapper.patch")
    if("utility/juce_LinuxMessageThread.h" IN_LIST ARGN)
        list(APPEND patches message-thread.patch)
    endif()

    foreach(file IN ITEMS "${format}/${wrapper}" ${ARGN})
        set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${client_dir}/${file}")
        # The framework ships its files with CRLF line ends; the patches are kept in LF.
        file(READ "${client_dir}/${file}" text)
        string(REPLACE "\r\n" "\n" text "${text}")
        file(WRITE "${patched_dir}/${file}" "${text}")
    endforeach()

    foreach(patch IN LISTS patches)
        set(patch_file "${CMAKE_SOURCE_DIR}/cmake/${patch}")
        set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch_file}")
        execute_process(
            COMMAND "${KELVANE_PATCH}" --forward --silent --no-backup-if-mismatch -p1 -d "${patched_dir}" -i "${patch_file}"
            RESULT_VARIABLE result
            OUTPUT_VARIABLE output
            ERROR_VARIABLE output)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "cmake/${patch} does not apply to the framework's files in ${client_dir} "
                                "(a different framework version?):\n${output}")
        endif()
    endforeach()

    set(client juce_audio_plugin_client_${format})
    get_target_property(sources ${client} INTERFACE_SOURCES)
    list(FILTER sources EXCLUDE REGEX "/juce_audio_plugin_client_${format}\\.cpp$")
    list(APPEND sources "${patched_dir}/${format}/${wrapper}")
    set_property(TARGET ${client} PROPERTY INTERFACE_SOURCES ${sources})
    target_include_directories(${client} INTERFACE "${client_dir}/${format}")
endfunction()

kelvane_patch_wrapper(VST3 juce_VST3_Wrapper.cpp utility/juce_LinuxMessageThread.h)
if(TARGET Kelvane_LV2)
    kelvane_patch_wrapper(LV2 juce_LV2_Client.cpp utility/juce_LinuxMessageThread.h)
endif()
