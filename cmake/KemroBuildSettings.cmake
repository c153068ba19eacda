# The product's build settings, as the header <kemro/buildsettings.h> of the interface target
# KemroBuildSettings. The build time honours SOURCE_DATE_EPOCH, so that builds are reproducible.
if(TARGET KemroBuildSettings)
    return()
endif()

set(KEMRO_BUNDLE_IDENTIFIER "org.kemro.inputmethod.Kemro5" CACHE STRING
    "Bundle identifier of the input method")
set(KEMRO_INPUT_MODE "Kemro" CACHE STRING "Name of the input method's input mode")
set(KEMRO_EDITION "Community Edition" CACHE STRING "Edition caption that the installer shows")
set(KEMRO_REPOSITORY_URL "https://example.org/kemro5" CACHE STRING
    "Web site of the repository; a revision's page is <url>/commit/<revision>")
set(KEMRO_REVISION "" CACHE STRING "Source revision (40 hexadecimal digits); empty asks git")

set(revision "${KEMRO_REVISION}")
if(revision STREQUAL "")
    execute_process(COMMAND git rev-parse HEAD
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE revision OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT revision MATCHES "^[0-9a-f]+$")
    set(revision "0000000000000000000000000000000000000000")
endif()
string(LENGTH "${revision}" revision_length)
if(NOT revision_length EQUAL 40)
    message(FATAL_ERROR "KEMRO_REVISION must be 40 hexadecimal digits, not '${revision}'")
endif()

string(TIMESTAMP KEMRO_BUILD_TIME "%Y-%m-%dT%H:%M:%SZ" UTC)
set(KEMRO_REVISION_VALUE "${revision}")
set(KEMRO_REVISION_PAGE "${KEMRO_REPOSITORY_URL}/commit/${revision}")

set(dir ${PROJECT_BINARY_DIR}/buildsettings)
configure_file(${CMAKE_CURRENT_LIST_DIR}/buildsettings.h.in ${dir}/kemro/buildsettings.h @ONLY)
add_library(KemroBuildSettings INTERFACE)
target_include_directories(KemroBuildSettings INTERFACE ${dir})
