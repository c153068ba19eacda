include(CMakePackageConfigHelpers)
include(GNUInstallDirs)
include(KemroAbi)

# kemro_add_library(<Name> INTERFACE_NUMBER <n> DESCRIPTION <text>
#                   [DEPENDS <Name>...] [GENERATED_HEADERS <file>...]
#                   [EXPORT_NAMESPACES <namespace>...] [EXPORT_C_NAMES <name>...] SOURCES <file>...)
#
# Adds the shared library Kemro5<Name> (alias Kemro5::<Name>), whose public headers are those in
# ./include and the GENERATED_HEADERS (paths below include/ in the build directory), and installs
# it with its headers, a CMake package and a pkg-config file. DEPENDS names the framework libraries
# that its public headers need.
#
# A linker version script keeps the library's dynamic symbols to its interface: what namespace
# kemro and the EXPORT_NAMESPACES define, and the C functions named kemro_* (among them the addon
# entry point) or in EXPORT_C_NAMES. Everything else is local, notably the instances of the
# standard library's templates, which each user makes for itself. The installation test of a
# Release build compares the exported symbols with the committed list exported-symbols.txt beside
# the library's CMakeLists.txt; the target update-symbol-lists rewrites the lists from the built
# libraries. The layouts of its public types and the types of its exported functions are compared
# with a committed baseline as well (KemroAbi.cmake).
#
# The sources are compiled once, into the object library Kemro5<Name>Objects, which the shared
# library and the library's own tests (kemro_add_test with LIBRARY <Name>) both link: the tests
# reach internal functions without their being exported, and never hold a second copy of the
# library. Private dependencies go on the object library as PUBLIC, so that the tests link them too;
# its src/ is on the tests' include path.
function(kemro_add_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "INTERFACE_NUMBER;DESCRIPTION"
        "DEPENDS;GENERATED_HEADERS;EXPORT_NAMESPACES;EXPORT_C_NAMES;SOURCES")
    set(target Kemro5${name})
    set(objects ${target}Objects)
    list(TRANSFORM arg_DEPENDS PREPEND Kemro5)

    add_library(${objects} OBJECT ${arg_SOURCES})
    target_include_directories(${objects} PUBLIC
        include ${CMAKE_CURRENT_BINARY_DIR}/include src)
    target_link_libraries(${objects} PUBLIC ${arg_DEPENDS} KemroInternal)

    add_library(${target} SHARED)
    add_library(Kemro5::${name} ALIAS ${target})
    target_link_libraries(${target} PRIVATE ${objects})
    target_compile_features(${target} PUBLIC cxx_std_20)
    target_include_directories(${target} PUBLIC
        $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>
        $<BUILD_INTERFACE:${CMAKE_CURRENT_BINARY_DIR}/include>
        $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
    target_link_libraries(${target} PUBLIC ${arg_DEPENDS})
    set_target_properties(${target} PROPERTIES
        EXPORT_NAME ${name}
        VERSION ${PROJECT_VERSION}
        SOVERSION ${arg_INTERFACE_NUMBER})
    if(APPLE)
        set_target_properties(${target} PROPERTIES INSTALL_NAME_DIR "${KEMRO_BUNDLE_CONTENTS}/lib")
    else()
        set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
        _kemro_export_only_the_interface(${target}
            "${arg_EXPORT_NAMESPACES}" "${arg_EXPORT_C_NAMES}")
    endif()
    _kemro_add_symbol_list_update(${target} ${CMAKE_CURRENT_SOURCE_DIR}/exported-symbols.txt)
    kemro_add_abi_check(${target} ${objects}
        ${CMAKE_CURRENT_SOURCE_DIR}/include ${CMAKE_CURRENT_BINARY_DIR}/include)

    install(TARGETS ${target} EXPORT ${target}Targets)
    install(DIRECTORY include/ TYPE INCLUDE)
    foreach(header IN LISTS arg_GENERATED_HEADERS)
        cmake_path(GET header PARENT_PATH directory)
        install(FILES ${CMAKE_CURRENT_BINARY_DIR}/include/${header}
            DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${directory})
    endforeach()
    _kemro_install_cmake_package(${target} "${arg_DEPENDS}")
    _kemro_install_pkg_config(${target} "${arg_DESCRIPTION}" "${arg_DEPENDS}")
endfunction()

# Namespaces are matched by their mangled prefixes: a demangled pattern would also match the
# standard library's templates instantiated over the framework's types.
function(_kemro_export_only_the_interface target namespaces cNames)
    set(patterns)
    foreach(namespace IN ITEMS kemro ${namespaces})
        string(LENGTH ${namespace} length)
        set(name ${length}${namespace})
        # A qualified name; those of member functions may carry qualifiers (const, &&, ...).
        set(qualified N${name} N[KVRO]${name} N[KV][KVRO]${name})
        list(TRANSFORM qualified PREPEND _Z OUTPUT_VARIABLE entities)
        # The static variables of functions and their guards: identities the process holds once.
        list(TRANSFORM qualified PREPEND _ZZ OUTPUT_VARIABLE statics)
        list(TRANSFORM qualified PREPEND _ZGVZ OUTPUT_VARIABLE guards)
        list(APPEND patterns ${entities} ${statics} ${guards} _ZGVN${name}
            # virtual tables, VTTs, type information and its names; thunks
            _ZT[VTIS]N${name} _ZT[hvc]*_N${name} _ZT[hvc]*_N[KVRO]${name})
    endforeach()
    list(TRANSFORM patterns APPEND *)
    list(APPEND patterns kemro_* ${cNames})
    list(JOIN patterns ";\n        " globals)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
    file(CONFIGURE OUTPUT ${script}
        CONTENT "{\n    global:\n        ${globals};\n    local: *;\n};\n")
    target_link_options(${target} PRIVATE LINKER:--version-script=${script})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
endfunction()

# update-symbol-lists rewrites every library's list from the library as built.
function(_kemro_add_symbol_list_update target list)
    add_custom_target(update-symbol-list-${target}
        COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:${target}> -DLIST=${list}
            -DBUILD_TYPE=$<CONFIG> -DNM=${CMAKE_NM}
            -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/KemroSymbolList.cmake
        DEPENDS ${target}
        COMMENT "Writing the exported symbols of ${target} to ${list}"
        VERBATIM)
    if(NOT TARGET update-symbol-lists)
        add_custom_target(update-symbol-lists)
    endif()
    add_dependencies(update-symbol-lists update-symbol-list-${target})
endfunction()

function(_kemro_install_cmake_package target dependencies)
    set(destination ${CMAKE_INSTALL_LIBDIR}/cmake/${target})
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/Package.cmake.in ${target}Config.cmake @ONLY)
    write_basic_package_version_file(${target}ConfigVersion.cmake COMPATIBILITY SameMajorVersion)
    install(EXPORT ${target}Targets NAMESPACE Kemro5:: DESTINATION ${destination})
    install(FILES
        ${CMAKE_CURRENT_BINARY_DIR}/${target}Config.cmake
        ${CMAKE_CURRENT_BINARY_DIR}/${target}ConfigVersion.cmake
        DESTINATION ${destination})
endfunction()

function(_kemro_install_pkg_config target description dependencies)
    # Paths are relative to the file itself, so that the installed tree can be moved.
    file(RELATIVE_PATH includedir_from_pcfile
        ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_FULL_INCLUDEDIR})
    file(RELATIVE_PATH prefix_from_pcfile
        ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
    string(REGEX REPLACE "/$" "" prefix_from_pcfile ${prefix_from_pcfile})
    list(JOIN dependencies ", " requires)
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/Package.pc.in ${target}.pc @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${target}.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()
