# The binary interface of each framework library, against the committed baseline abi/<library>.abi
# that libabigail's abidw wrote: the layout of every type that the library's public headers define,
# and the types of its exported functions and variables. Types defined elsewhere, such as the
# private parts behind the public classes, do not count. A library may change its interface only
# with a new interface number (INTERFACE_NUMBER, its SONAME), and its baseline is written again
# with that change.
#
# Included, it gives kemro_add_abi_check(<target> <objects> <header directory>...), which, in the
# Release builds with tests on Linux, compiles the library's objects with the debug information
# that abidw reads its types from, adds the test Interface.<target>ChangesOnlyWithANewNumber, and
# adds <target> to the target update-abi-baselines, which writes the baselines again.
# Run as a script, cmake -DMODE=<check|write> -DLIBRARY=<file> -DBASELINE=<file>
# -DHEADERS=<directories, separated by |> -DWORK_DIR=<directory> -P KemroAbi.cmake checks the
# library against its baseline or writes the baseline; a write that would hide a change under the
# same interface number is refused.

set(_kemro_abi_regenerate "cmake --build --preset release --target update-abi-baselines")

function(kemro_add_abi_check target objects)
    if(NOT KEMRO_BUILD_TESTS OR KEMRO_SANITIZERS OR NOT CMAKE_BUILD_TYPE STREQUAL "Release"
       OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
        return()
    endif()
    target_compile_options(${objects} PRIVATE -g)
    set(baseline ${PROJECT_SOURCE_DIR}/abi/${target}.abi)
    # One argument, which the commands would split at a list's semicolons.
    list(JOIN ARGN "|" headers)
    set(arguments -DLIBRARY=$<TARGET_FILE:${target}> -DBASELINE=${baseline}
        -DHEADERS=${headers} -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/abi
        -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/KemroAbi.cmake)
    add_test(NAME Interface.${target}ChangesOnlyWithANewNumber
        COMMAND ${CMAKE_COMMAND} -DMODE=check ${arguments})
    add_custom_target(update-abi-baseline-${target}
        COMMAND ${CMAKE_COMMAND} -DMODE=write ${arguments}
        DEPENDS ${target}
        COMMENT "Writing the interface of ${target} to ${baseline}"
        VERBATIM)
    if(NOT TARGET update-abi-baselines)
        add_custom_target(update-abi-baselines)
    endif()
    add_dependencies(update-abi-baselines update-abi-baseline-${target})
endfunction()

function(_kemro_abi_tool name out)
    find_program(${out} ${name})
    if(NOT ${out})
        message(FATAL_ERROR "${name} is missing: scripts/setup installs it (abigail-tools)")
    endif()
endfunction()

# The interface of LIBRARY, written to <file>.
function(_kemro_write_abi file)
    _kemro_abi_tool(abidw ABIDW)
    string(REPLACE "|" ";" directories "${HEADERS}")
    set(headers)
    foreach(directory IN LISTS directories)
        if(IS_DIRECTORY ${directory})
            list(APPEND headers --headers-dir ${directory})
        endif()
    endforeach()
    # The standard library's own functions are no part of the interface, while its types are,
    # as members and parameters of the library's.
    set(suppressions ${WORK_DIR}/standard-library.suppr)
    file(WRITE ${suppressions}
        "[suppress_function]\n  name_regexp = ^(std|__gnu_cxx)::\n  drop = yes\n")
    # Only what the exported functions and variables reach; without paths, line numbers and
    # parameter names, which change with edits that leave the interface as it was; with type
    # identities that follow from the types, not from their order.
    execute_process(COMMAND ${ABIDW} ${headers} --drop-private-types --exported-interfaces-only
            --suppressions ${suppressions} --no-show-locs --no-parameter-names --no-corpus-path
            --no-comp-dir-path --type-id-style hash --out-file ${file} ${LIBRARY}
        COMMAND_ERROR_IS_FATAL ANY)
endfunction()

function(_kemro_soname file out)
    file(STRINGS ${file} line LIMIT_COUNT 1 REGEX "soname='[^']*'")
    string(REGEX MATCH "soname='([^']*)'" match "${line}")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# Sets <changed> when abidiff finds that the interface in <file> differs from the baseline in a way
# that a program built against the baseline could notice, and <report> to what it says. Added
# functions and variables do not count: the exported symbol lists review them.
function(_kemro_compare_abi file changed report)
    _kemro_abi_tool(abidiff ABIDIFF)
    execute_process(COMMAND ${ABIDIFF} --no-added-syms ${BASELINE} ${file}
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    # abidiff's status is a set of bits: 1 an error, 2 a usage error, 4 a change, 8 an
    # incompatible change.
    if(status MATCHES "^[0-9]+$")
        math(EXPR errors "${status} & 3")
    endif()
    if(NOT status MATCHES "^[0-9]+$" OR errors)
        message(FATAL_ERROR "abidiff could not compare ${BASELINE} with ${file}:\n${output}")
    endif()
    math(EXPR changes "${status} & 12")
    set(${changed} ${changes} PARENT_SCOPE)
    set(${report} "${output}" PARENT_SCOPE)
endfunction()

function(_kemro_abi_main)
    cmake_path(GET BASELINE STEM name)
    file(MAKE_DIRECTORY ${WORK_DIR})
    set(current ${WORK_DIR}/${name}.abi)
    _kemro_write_abi(${current})
    _kemro_soname(${current} soname)

    set(changed 0)
    set(sameNumber FALSE)
    if(EXISTS ${BASELINE})
        _kemro_soname(${BASELINE} baselineSoname)
        if(baselineSoname STREQUAL soname)
            set(sameNumber TRUE)
            _kemro_compare_abi(${current} changed report)
        endif()
    endif()
    string(CONCAT newNumber "If the change is meant, give ${name} a new INTERFACE_NUMBER in its "
        "CMakeLists.txt, then write the baselines again with\n  ${_kemro_abi_regenerate}\n"
        "and commit them with the change.")

    if(MODE STREQUAL "check")
        if(NOT EXISTS ${BASELINE})
            message(FATAL_ERROR "${BASELINE} is missing; write it with\n"
                "  ${_kemro_abi_regenerate}")
        elseif(NOT sameNumber)
            message(FATAL_ERROR "${BASELINE} is the interface of ${baselineSoname}, not of "
                "${soname}; write the baselines again with\n  ${_kemro_abi_regenerate}")
        elseif(changed)
            message(FATAL_ERROR "The interface of ${soname} differs from ${BASELINE} under "
                "the same interface number:\n${report}\n${newNumber}")
        endif()
    elseif(MODE STREQUAL "write")
        if(changed)
            message(FATAL_ERROR "The interface of ${soname} differs from ${BASELINE} under "
                "the same interface number, so the baseline stays:\n${report}\n${newNumber}")
        endif()
        cmake_path(GET BASELINE PARENT_PATH directory)
        file(MAKE_DIRECTORY ${directory})
        file(COPY_FILE ${current} ${BASELINE} ONLY_IF_DIFFERENT)
    else()
        message(FATAL_ERROR "MODE must be check or write, not \"${MODE}\"")
    endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    _kemro_abi_main()
endif()
