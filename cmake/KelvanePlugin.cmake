# The plug-in: one shared-code library (all of Kelvane's code plus the JUCE
# modules, compiled once) that the VST3 and LV2 modules, the tools, the tests
# and the benchmarks all link.

# Debian's JUCE ships the LV2 manifest writer prebuilt as juce::juce_lv2_helper,
# but the plug-in function looks for it without the namespace and would
# otherwise try to build one of its own under the taken name.
if(NOT TARGET juce_lv2_helper)
    add_executable(juce_lv2_helper ALIAS juce::juce_lv2_helper)
endif()

# The framework's manifest writer loads the LV2 module to describe it and cannot
# load one built with sanitizers, whose runtime must come first; those builds
# check the VST3 only.
set(kelvane_formats VST3 LV2)
if(KELVANE_SANITIZE OR KELVANE_FUZZ)
    set(kelvane_formats VST3)
endif()

juce_add_plugin(Kelvane
    COMPANY_NAME "Quendra Audio"
    COMPANY_WEBSITE "https://quendra.audio"
    COMPANY_EMAIL ""
    BUNDLE_ID "audio.quendra.kelvane"
    PRODUCT_NAME "Kelvane"
    VERSION 1.0.4
    PLUGIN_MANUFACTURER_CODE Qndr
    PLUGIN_CODE Klvn
    FORMATS ${kelvane_formats}
    LV2URI "https://quendra.audio/plugins/kelvane"
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST3_CATEGORIES Fx Delay
    COPY_PLUGIN_AFTER_BUILD FALSE)

file(GLOB_RECURSE kelvane_sources CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/source/*.cpp"
    "${CMAKE_SOURCE_DIR}/source/*.h")
target_sources(Kelvane PRIVATE ${kelvane_sources})
target_include_directories(Kelvane PUBLIC "${CMAKE_SOURCE_DIR}/source")

# The engine never enables floating-point traps, so the compiler may compute
# both sides of a select; that is what lets its frame stages vectorise. It
# changes no result: rounding and every operation stay exactly as written.
set_source_files_properties("${CMAKE_SOURCE_DIR}/source/processor/DelayProcessor.cpp"
    "${CMAKE_SOURCE_DIR}/source/processor/LockEcho.cpp"
    PROPERTIES COMPILE_OPTIONS "-fno-trapping-math")

# Hosting is compiled into the shared code so that the command-line host and
# the tests reuse the same module build; the VST3 wrapper then includes the
# SDK headers only, so nothing is defined twice.
target_compile_definitions(Kelvane
    PUBLIC
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=1
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_USE_MP3AUDIOFORMAT=0
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

target_link_libraries(Kelvane
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_gui_basics
        juce::juce_recommended_warning_flags
    PUBLIC
        juce::juce_recommended_config_flags)

# Consumers get the modules' headers and definitions, never their sources:
# a private link of a static library propagates as link-only.
target_include_directories(Kelvane INTERFACE "$<TARGET_PROPERTY:Kelvane,INCLUDE_DIRECTORIES>")
target_compile_definitions(Kelvane INTERFACE "$<TARGET_PROPERTY:Kelvane,COMPILE_DEFINITIONS>")

set_target_properties(Kelvane PROPERTIES POSITION_INDEPENDENT_CODE ON)

set(KELVANE_VST3_BUNDLE "$<GENEX_EVAL:$<TARGET_PROPERTY:Kelvane_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
if(TARGET Kelvane_LV2)
    set(KELVANE_LV2_BUNDLE "$<GENEX_EVAL:$<TARGET_PROPERTY:Kelvane_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>")

    # Debian's framework sets the LV2 URI to the plug-in's name before the wrapper
    # reads the one given above, so the wrapper gets it as a definition of its own.
    target_compile_definitions(Kelvane_LV2 PRIVATE "JucePlugin_LV2URI=\"$<TARGET_PROPERTY:Kelvane,JUCE_LV2URI>\"")

    # The wrapper's LV2 description needs completing and correcting (see
    # tools/lv2); a tool of ours does it once the wrapper has written it.
    add_custom_command(TARGET Kelvane_LV2 POST_BUILD
        COMMAND kelvane-lv2-describe "${KELVANE_LV2_BUNDLE}"
        VERBATIM)
    add_dependencies(Kelvane_LV2 kelvane-lv2-describe)
    set_property(TARGET Kelvane_LV2 APPEND PROPERTY LINK_DEPENDS "$<TARGET_FILE:kelvane-lv2-describe>")
endif()
