# The examples, built as their readers build them: out of tree, against the installed package
# only. The engine and the host are installed into a prefix of their own; both hosts then type
# the script with the engine, each in a fresh configuration directory, and print what they must.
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

function(type_script name host)
    set(config ${WORK_DIR}/examples/${name}-config)
    file(REMOVE_RECURSE ${config})
    file(COPY ${examples}/config/ DESTINATION ${config})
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
    if(NOT status EQUAL 0 OR NOT output STREQUAL wanted)
        file(WRITE ${WORK_DIR}/examples/${name}.out "${output}")
        message(FATAL_ERROR "${name} ended with ${status} and printed\n${output}\n"
            "instead of ${expected}/${name}.out (kept in ${WORK_DIR}/examples/${name}.out); "
            "its standard error:\n${errors}")
    endif()
endfunction()

type_script(example-host ${scratch}/bin/example-host)
type_script(test-host ${BUILD_DIR}/testing/host/kemro5-host)
