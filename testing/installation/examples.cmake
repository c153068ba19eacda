# The examples, built as their readers build them: out of tree, against the installed package
# only. The engine and the host are installed into a prefix of their own; both hosts then type
# the script with the engine, each in a fresh copy of the examples' configuration directory, and
# print what they must; the example host also starts as a user's first run does, without one.
# Expects `run`, WORK_DIR, BUILD_DIR and CXX_COMPILER from check.cmake.
set(examples ${CMAKE_CURRENT_LIST_DIR}/../../examples)
set(expected ${CMAKE_CURRENT_LIST_DIR}/expected)
set(scratch ${WORK_DIR}/examples/prefix)
foreach(example IN ITEMS engine host)
    run(${CMAKE_COMMAND} -S ${examples}/${example} -B ${WORK_DIR}/examples/${example} -G Ninja
        -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix
        -DCMAKE_INSTALL_PREFIX=${scratch})
    run(${CMAKE_COMMAND} --build ${WORK_DIR}/examples/${example})
    run(${CMAKE_COMMAND} --install ${WORK_DIR}/examples/${example})
endforeach()

# The test host reads its script on a thread of its own: as in its own scripts, a wait first lets
# the start-up finish before the keys come.
file(READ ${examples}/script.txt script)
file(WRITE ${WORK_DIR}/examples/example-host.txt "${script}")
file(WRITE ${WORK_DIR}/examples/test-host.txt "wait 50\n${script}")

# type_script(NAME HOST [FRESH] [ERRORS LINE...]): types NAME.txt in HOST with the examples'
# configuration, or with none at all when FRESH is given, and expects NAME.out on standard output
# and each LINE on a line of its own on standard error.
function(type_script name host)
    cmake_parse_arguments(PARSE_ARGV 2 arg "FRESH" "" "ERRORS")
    set(config ${WORK_DIR}/examples/${name}-config)
    file(REMOVE_RECURSE ${config})
    if(arg_FRESH)
        file(MAKE_DIRECTORY ${config})
    else()
        file(COPY ${examples}/config/ DESTINATION ${config})
    endif()
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env HOME=${WORK_DIR}/home LANG=C
            KEMRO_ADDON_DIRS=${scratch}/lib/kemro5 KEMRO_DATA_DIRS=${scratch}/share/kemro5
            KEMRO_CONFIG_HOME=${config} SKIP_KEMRO_PATH=1
            --unset=XDG_CONFIG_HOME --unset=XDG_DATA_HOME --unset=KEMRO_DATA_HOME
            --unset=LC_ALL --unset=LC_MESSAGES
            ${host}
        INPUT_FILE ${WORK_DIR}/examples/${name}.txt
        OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
    file(READ ${expected}/${name}.out wanted)
    set(missing)
    foreach(line IN LISTS arg_ERRORS)
        string(FIND "\n${errors}" "\n${line}\n" found)
        if(found EQUAL -1)
            list(APPEND missing "${line}")
        endif()
    endforeach()
    if(NOT status EQUAL 0 OR NOT output STREQUAL wanted OR missing)
        file(WRITE ${WORK_DIR}/examples/${name}.out "${output}")
        message(FATAL_ERROR "${name} ended with ${status} and printed\n${output}\n"
            "instead of ${expected}/${name}.out (kept in ${WORK_DIR}/examples/${name}.out), "
            "missing on standard error: ${missing}; its standard error:\n${errors}")
    endif()
endfunction()

type_script(example-host ${scratch}/bin/example-host)
type_script(test-host ${BUILD_DIR}/testing/host/kemro5-host)
# Without a profile the example host's group is the default one, which holds only a keyboard
# layout that it has no engine for: the host puts the engine's input method into it.
file(WRITE ${WORK_DIR}/examples/example-host-fresh.txt "e\nspace\nswitch keyboard-us\n")
type_script(example-host-fresh ${scratch}/bin/example-host FRESH ERRORS
    "example-host: cannot switch to keyboard-us: no input method of that name")
