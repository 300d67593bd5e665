# The VST3 module is built from patched copies of the framework's VST3
# wrapper and of the Linux message thread it includes:
# cmake/vst3-wrapper.patch says what the patch mends and why. The copies keep
# the framework's folder layout, so the wrapper's relative include of the
# message thread finds the patched copy and its other relative includes fall
# back to the installed module's headers. The wrapper's copy replaces its
# source in the framework's VST3 client target.

get_target_property(kelvane_juce_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(kelvane_client_dir "${kelvane_juce_modules}/juce_audio_plugin_client")
set(kelvane_wrapper_patch "${CMAKE_SOURCE_DIR}/cmake/vst3-wrapper.patch")
set(kelvane_patched_dir "${CMAKE_BINARY_DIR}/vst3-wrapper")
set(kelvane_patched_files VST3/juce_VST3_Wrapper.cpp utility/juce_LinuxMessageThread.h)

find_program(KELVANE_PATCH patch REQUIRED)

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${kelvane_wrapper_patch}")
foreach(kelvane_file IN LISTS kelvane_patched_files)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${kelvane_client_dir}/${kelvane_file}")
    # The framework ships its files with CRLF line ends; the patch is kept in LF.
    file(READ "${kelvane_client_dir}/${kelvane_file}" kelvane_text)
    string(REPLACE "\r\n" "\n" kelvane_text "${kelvane_text}")
    file(WRITE "${kelvane_patched_dir}/${kelvane_file}" "${kelvane_text}")
endforeach()

execute_process(
    COMMAND "${KELVANE_PATCH}" --forward --silent --no-backup-if-mismatch -p1 -d "${kelvane_patched_dir}" -i "${kelvane_wrapper_patch}"
    RESULT_VARIABLE kelvane_patch_result
    OUTPUT_VARIABLE kelvane_patch_output
    ERROR_VARIABLE kelvane_patch_output)
if(NOT kelvane_patch_result EQUAL 0)
    message(FATAL_ERROR "cmake/vst3-wrapper.patch does not apply to the wrapper in ${kelvane_client_dir} "
                        "(a different framework version?):\n${kelvane_patch_output}")
endif()

get_target_property(kelvane_vst3_client_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list(FILTER kelvane_vst3_client_sources EXCLUDE REGEX "/juce_audio_plugin_client_VST3\\.cpp$")
list(APPEND kelvane_vst3_client_sources "${kelvane_patched_dir}/VST3/juce_VST3_Wrapper.cpp")
set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES ${kelvane_vst3_client_sources})
target_include_directories(juce_audio_plugin_client_VST3 INTERFACE "${kelvane_client_dir}/VST3")
