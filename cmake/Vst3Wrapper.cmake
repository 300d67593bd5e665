# The VST3 module is built from a patched copy of the framework's VST3
# wrapper: cmake/vst3-wrapper.patch says what the patch mends and why. The
# copy replaces the wrapper's source in the framework's VST3 client target;
# its relative includes still find the installed module's headers.

get_target_property(kelvane_juce_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(kelvane_wrapper_dir "${kelvane_juce_modules}/juce_audio_plugin_client/VST3")
set(kelvane_wrapper_patch "${CMAKE_SOURCE_DIR}/cmake/vst3-wrapper.patch")
set(kelvane_patched_wrapper "${CMAKE_BINARY_DIR}/vst3-wrapper/juce_VST3_Wrapper.cpp")

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${kelvane_wrapper_patch}" "${kelvane_wrapper_dir}/juce_VST3_Wrapper.cpp")

find_program(KELVANE_PATCH patch REQUIRED)

# The framework ships the file with CRLF line ends; the patch is kept in LF.
file(READ "${kelvane_wrapper_dir}/juce_VST3_Wrapper.cpp" kelvane_wrapper_text)
string(REPLACE "\r\n" "\n" kelvane_wrapper_text "${kelvane_wrapper_text}")
file(WRITE "${kelvane_patched_wrapper}" "${kelvane_wrapper_text}")
execute_process(
    COMMAND "${KELVANE_PATCH}" --forward --silent --no-backup-if-mismatch "${kelvane_patched_wrapper}" "${kelvane_wrapper_patch}"
    RESULT_VARIABLE kelvane_patch_result
    OUTPUT_VARIABLE kelvane_patch_output
    ERROR_VARIABLE kelvane_patch_output)
if(NOT kelvane_patch_result EQUAL 0)
    message(FATAL_ERROR "cmake/vst3-wrapper.patch does not apply to ${kelvane_wrapper_dir}/juce_VST3_Wrapper.cpp "
                        "(a different framework version?):\n${kelvane_patch_output}")
endif()

get_target_property(kelvane_vst3_client_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list(FILTER kelvane_vst3_client_sources EXCLUDE REGEX "/juce_audio_plugin_client_VST3\\.cpp$")
list(APPEND kelvane_vst3_client_sources "${kelvane_patched_wrapper}")
set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES ${kelvane_vst3_client_sources})
target_include_directories(juce_audio_plugin_client_VST3 INTERFACE "${kelvane_wrapper_dir}")
