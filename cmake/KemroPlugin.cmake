# kemro_add_plugin(<target> (LIBRARY <Name> | LINK <target>...) [TEST <component> MACRO <macro>]
#                  SOURCES <file>...)
#
# Builds a plug-in: a loadable module named <target>.so on every platform, as the addon loader
# expects. With LINK it links those targets, as an addon built against an installed copy does. With
# LIBRARY it compiles against the public headers of Kemro5<Name> and links nothing: the symbols are
# bound when the plug-in is loaded, from the program that loads it (a test program holding the
# library's objects and exporting them), so that the process holds one copy of the library, as with
# a real host. TEST passes the plug-in's path to <component>_test as the macro <macro>.
function(kemro_add_plugin target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "LIBRARY;TEST;MACRO" "LINK;SOURCES")
    add_library(${target} MODULE ${arg_SOURCES})
    set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".so")
    target_link_libraries(${target} PRIVATE ${arg_LINK})
    if(arg_LIBRARY)
        target_include_directories(${target} PRIVATE
            $<TARGET_PROPERTY:Kemro5${arg_LIBRARY},INTERFACE_INCLUDE_DIRECTORIES>)
        # The macOS linker refuses undefined symbols in a module unless told to leave them.
        target_link_options(${target} PRIVATE
            $<$<PLATFORM_ID:Darwin>:LINKER:-undefined,dynamic_lookup>)
    endif()
    if(arg_TEST)
        target_compile_definitions(${arg_TEST}_test PRIVATE
            ${arg_MACRO}="$<TARGET_FILE:${target}>")
        add_dependencies(${arg_TEST}_test ${target})
    endif()
endfunction()
