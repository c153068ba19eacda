find_package(GTest REQUIRED)
include(GoogleTest)

# kemro_add_test(<component> [<library>...])
#
# Builds <component>_test.cpp as a program of its own, linked with the objects of the library whose
# tests these are (the one that kemro_add_library made in the enclosing directory, if any) and with
# the fixtures of its layer, KemroTesting<Name>. CTest starts a new process for every test case, and
# once more for the whole program, <component>_test.AllTestsInOneProcess, which fails when a case
# leaves behind what the next one trips on, as when a developer runs the program directly.
function(kemro_add_test component)
    set(target ${component}_test)
    add_executable(${target} ${target}.cpp)
    if(DEFINED KEMRO_LIBRARY)
        target_link_libraries(${target} PRIVATE
            Kemro5${KEMRO_LIBRARY}Objects KemroTesting${KEMRO_LIBRARY})
    endif()
    target_link_libraries(${target} PRIVATE GTest::gmock_main ${ARGN})
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${component})
    add_test(NAME ${target}.AllTestsInOneProcess COMMAND ${target})
    set_tests_properties(${target}.AllTestsInOneProcess PROPERTIES LABELS ${component})
endfunction()
