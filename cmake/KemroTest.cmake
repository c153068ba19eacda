find_package(GTest REQUIRED)
include(GoogleTest)
include(KemroPlugin)

# kemro_add_test(<component> [LIBRARY <Name>] [<target>...])
#
# Builds <component>_test.cpp as a program of its own, linked with the objects of the library
# Kemro5<Name> that it tests and with the fixtures of that library's layer, KemroTesting<Name>, and
# with the other targets named. CTest starts a new process for every test case, and once more for
# the whole program, <component>_test.AllTestsInOneProcess, which fails when a case leaves behind
# what the next one trips on, as when a developer runs the program directly.
function(kemro_add_test component)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "LIBRARY" "")
    set(target ${component}_test)
    add_executable(${target} ${target}.cpp)
    if(arg_LIBRARY)
        target_link_libraries(${target} PRIVATE
            Kemro5${arg_LIBRARY}Objects KemroTesting${arg_LIBRARY})
    endif()
    target_link_libraries(${target} PRIVATE GTest::gmock_main ${arg_UNPARSED_ARGUMENTS})
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${component})
    add_test(NAME ${target}.AllTestsInOneProcess COMMAND ${target})
    set_tests_properties(${target}.AllTestsInOneProcess PROPERTIES LABELS ${component})
endfunction()
