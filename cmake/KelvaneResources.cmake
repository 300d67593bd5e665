# Everything the editor draws with is compiled into the module: the artwork in
# resources/ as AssetData, the two Geist Mono faces and their licence as
# FontData. The fonts come from a pinned npm package, fetched once into a
# cache beside the sources and checked against known digests.

set(KELVANE_FONT_PACKAGE "geist@1.7.2")
set(KELVANE_FONT_CACHE "${CMAKE_SOURCE_DIR}/.cache/fonts")

# file name in the cache | path inside the package | sha256
set(kelvane_font_files
    "GeistMono-Regular.ttf|package/dist/fonts/geist-mono/GeistMono-Regular.ttf|42d8ad2e610238e64e8abfcde3037c63f7850a73928742b7ab7229d897bcb155"
    "GeistMono-Medium.ttf|package/dist/fonts/geist-mono/GeistMono-Medium.ttf|90b15711dc3779b2e64e8aff5228154dd019a90bce4947549c4a8a8a43f2ac25"
    "LICENSE.txt|package/LICENSE.txt|930853ee1daa68554d9e35c8a9175affb74f699fad9a5da6ee5ebe76379d9137")

function(kelvane_font_is_valid file expected result)
    set(${result} FALSE PARENT_SCOPE)
    if(EXISTS "${file}")
        file(SHA256 "${file}" actual)
        if(actual STREQUAL expected)
            set(${result} TRUE PARENT_SCOPE)
        endif()
    endif()
endfunction()

function(kelvane_fetch_fonts)
    find_program(KELVANE_NPM npm)
    if(NOT KELVANE_NPM)
        message(FATAL_ERROR "npm is needed to fetch the fonts (${KELVANE_FONT_PACKAGE}); install it and configure again")
    endif()

    set(download "${KELVANE_FONT_CACHE}/download")
    file(REMOVE_RECURSE "${download}")
    file(MAKE_DIRECTORY "${download}")
    message(STATUS "Fetching fonts from ${KELVANE_FONT_PACKAGE}")
    execute_process(COMMAND "${KELVANE_NPM}" pack "${KELVANE_FONT_PACKAGE}" --silent
        WORKING_DIRECTORY "${download}"
        RESULT_VARIABLE packed
        OUTPUT_VARIABLE tarball
        ERROR_VARIABLE npm_errors
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT packed EQUAL 0 OR NOT EXISTS "${download}/${tarball}")
        message(FATAL_ERROR "npm pack ${KELVANE_FONT_PACKAGE} failed: ${npm_errors}")
    endif()

    execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xzf "${tarball}"
        WORKING_DIRECTORY "${download}"
        RESULT_VARIABLE unpacked)
    if(NOT unpacked EQUAL 0)
        message(FATAL_ERROR "cannot unpack ${download}/${tarball}")
    endif()

    foreach(entry IN LISTS kelvane_font_files)
        string(REPLACE "|" ";" fields "${entry}")
        list(GET fields 0 name)
        list(GET fields 1 inner)
        file(COPY_FILE "${download}/${inner}" "${KELVANE_FONT_CACHE}/${name}")
    endforeach()
    file(REMOVE_RECURSE "${download}")
endfunction()

# The first cached font that does not match its pinned digest, or nothing.
function(kelvane_first_invalid_font out_var)
    foreach(entry IN LISTS kelvane_font_files)
        string(REPLACE "|" ";" fields "${entry}")
        list(GET fields 0 name)
        list(GET fields 2 digest)
        kelvane_font_is_valid("${KELVANE_FONT_CACHE}/${name}" "${digest}" valid)
        if(NOT valid)
            set(${out_var} "${name} (sha256 ${digest})" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${out_var} "" PARENT_SCOPE)
endfunction()

kelvane_first_invalid_font(invalid_font)
if(invalid_font)
    kelvane_fetch_fonts()
    kelvane_first_invalid_font(invalid_font)
    if(invalid_font)
        message(FATAL_ERROR "${invalid_font} from ${KELVANE_FONT_PACKAGE} does not match its pinned digest: the download is not the expected one")
    endif()
endif()

set(kelvane_font_sources)
foreach(entry IN LISTS kelvane_font_files)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 name)
    list(APPEND kelvane_font_sources "${KELVANE_FONT_CACHE}/${name}")
endforeach()

# Table order is the order of these lists.
set(kelvane_asset_sources
    "${CMAKE_SOURCE_DIR}/resources/undo_arrow.svg"
    "${CMAKE_SOURCE_DIR}/resources/Save.svg"
    "${CMAKE_SOURCE_DIR}/resources/Logo_banner.svg"
    "${CMAKE_SOURCE_DIR}/resources/switch_thumb.svg"
    "${CMAKE_SOURCE_DIR}/resources/lock_natural_amber.png"
    "${CMAKE_SOURCE_DIR}/resources/panel_charcoal_texture.png"
    "${CMAKE_SOURCE_DIR}/resources/logo_carved_amber.png"
    "${CMAKE_SOURCE_DIR}/resources/carved_gemstones.png")

# The generator only watches its list of names; make it watch the files too,
# so an edited drawing reaches the module without a fresh configure.
function(kelvane_add_resource_table target namespace header)
    juce_add_binary_data(${target} NAMESPACE ${namespace} HEADER_NAME ${header} SOURCES ${ARGN})
    add_custom_command(OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_${target}/JuceLibraryCode/BinaryData1.cpp"
        DEPENDS ${ARGN} APPEND)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_link_libraries(Kelvane PRIVATE ${target})
    target_include_directories(Kelvane PUBLIC "$<TARGET_PROPERTY:${target},INTERFACE_INCLUDE_DIRECTORIES>")
endfunction()

kelvane_add_resource_table(AssetData AssetData AssetData.h ${kelvane_asset_sources})
kelvane_add_resource_table(FontData FontData FontData.h ${kelvane_font_sources})
