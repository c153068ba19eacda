# The exported symbols of a library, against the committed list that makes a change of them a
# reviewed change. The lists hold mangled names, one a line, sorted: exact, and the same from every
# build by one compiler; a difference is also shown demangled. They are the symbols of a Release
# build: one without optimisation also exports the inline functions and template instances of the
# interface that it did not inline, so only Release builds are compared.
#
# Included, it gives kemro_check_symbol_lists(<prefix> <build directory>), which compares every
# framework library installed in <prefix> with its list, exported-symbols.txt in the source
# directory named after the library (utils/ for Kemro5Utils), and stops with the difference.
# Run as a script, cmake -DLIBRARY=<file> -DLIST=<file> -DBUILD_TYPE=<type> [-DNM=<nm>]
# -P KemroSymbolList.cmake rewrites the list from the library.

set(_kemro_symbol_list_regenerate "cmake --build --preset release --target update-symbol-lists")

# Sets <out> to the sorted names of the library's defined dynamic symbols.
function(_kemro_exported_symbols library out)
    if(NOT NM)
        find_program(NM nm REQUIRED)
    endif()
    execute_process(COMMAND ${NM} --dynamic --defined-only --format=just-symbols ${library}
        OUTPUT_VARIABLE output COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX REPLACE "\n$" "" output "${output}")
    string(REPLACE "\n" ";" names "${output}")
    list(SORT names)
    set(${out} ${names} PARENT_SCOPE)
endfunction()

function(_kemro_read_symbol_list list out)
    set(names)
    if(EXISTS ${list})
        file(STRINGS ${list} lines)
        foreach(line IN LISTS lines)
            if(NOT line MATCHES "^(#|$)")
                list(APPEND names ${line})
            endif()
        endforeach()
    endif()
    set(${out} ${names} PARENT_SCOPE)
endfunction()

# One line "<sign> name" for each of <names>, followed by the demangled name where it differs.
function(_kemro_describe_symbols sign names out)
    set(demangled ${names})
    find_program(CXXFILT c++filt)
    if(names AND CXXFILT)
        execute_process(COMMAND ${CXXFILT} ${names} OUTPUT_VARIABLE output
            OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        # A demangled name may hold a semicolon, which a CMake list would split.
        string(REPLACE ";" "\\;" output "${output}")
        string(REPLACE "\n" ";" demangled "${output}")
    endif()
    set(text "")
    foreach(name shown IN ZIP_LISTS names demangled)
        string(APPEND text "  ${sign} ${name}\n")
        if(NOT shown STREQUAL name)
            string(APPEND text "      ${shown}\n")
        endif()
    endforeach()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(kemro_check_symbol_list library list)
    _kemro_exported_symbols(${library} exported)
    _kemro_read_symbol_list(${list} committed)
    set(added ${exported})
    list(REMOVE_ITEM added ${committed})
    set(removed ${committed})
    list(REMOVE_ITEM removed ${exported})
    if(NOT added AND NOT removed)
        return()
    endif()
    _kemro_describe_symbols("+" "${added}" addedText)
    _kemro_describe_symbols("-" "${removed}" removedText)
    cmake_path(GET library FILENAME libraryName)
    message(FATAL_ERROR "The symbols that ${libraryName} exports differ from ${list} "
        "(+ exported but not listed, - listed but not exported):\n"
        "${addedText}${removedText}"
        "If the interface is meant to change, regenerate the list with\n"
        "  ${_kemro_symbol_list_regenerate}\n"
        "and commit it with the change.")
endfunction()

function(kemro_check_symbol_lists prefix buildDir)
    load_cache(${buildDir} READ_WITH_PREFIX _kemro_ CMAKE_BUILD_TYPE)
    # The lists hold ELF names, which only the version script of Linux builds keeps to them.
    if(NOT _kemro_CMAKE_BUILD_TYPE STREQUAL "Release"
       OR NOT CMAKE_HOST_SYSTEM_NAME STREQUAL "Linux")
        message(STATUS "The exported symbols are compared in Release builds on Linux only")
        return()
    endif()
    cmake_path(GET CMAKE_CURRENT_FUNCTION_LIST_DIR PARENT_PATH sourceDir)
    file(GLOB_RECURSE libraries ${prefix}/libKemro5*.so)
    if(NOT libraries)
        message(FATAL_ERROR "No framework library is installed in ${prefix}")
    endif()
    foreach(library IN LISTS libraries)
        cmake_path(GET library STEM name)
        string(REGEX REPLACE "^libKemro5" "" name ${name})
        string(TOLOWER ${name} directory)
        kemro_check_symbol_list(${library} ${sourceDir}/${directory}/exported-symbols.txt)
    endforeach()
endfunction()

function(_kemro_write_symbol_list library list)
    _kemro_exported_symbols(${library} exported)
    cmake_path(GET library FILENAME libraryName)
    string(REGEX REPLACE "\\.so.*$" "" libraryName "${libraryName}")
    list(JOIN exported "\n" lines)
    file(WRITE ${list}
        "# The symbols that ${libraryName} exports, compared by the installation test.\n"
        "# Regenerate with: ${_kemro_symbol_list_regenerate}\n"
        "${lines}\n")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    if(NOT BUILD_TYPE STREQUAL "Release")
        message(FATAL_ERROR "The symbol lists are written from a Release build, not from a "
            "\"${BUILD_TYPE}\" one: ${_kemro_symbol_list_regenerate}")
    endif()
    _kemro_write_symbol_list(${LIBRARY} ${LIST})
endif()
