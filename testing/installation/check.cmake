# Installs the project into a scratch prefix, then builds and runs a client against that copy.
function(run)
    execute_process(COMMAND ${ARGN} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/KemroSymbolList.cmake)
kemro_check_symbol_lists(${WORK_DIR}/prefix ${BUILD_DIR})
run(${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR} -B ${WORK_DIR}/client -G Ninja
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/client)
run(${WORK_DIR}/client/with_cmake_package)
run(${WORK_DIR}/client/with_pkg_config)

# The test engine, built as an addon author would, loads as a plug-in.
run(${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/../testim -B ${WORK_DIR}/testim -G Ninja
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/testim)
file(COPY ${CMAKE_CURRENT_LIST_DIR}/../testim/testim.conf DESTINATION ${WORK_DIR}/data/addon)
file(MAKE_DIRECTORY ${WORK_DIR}/home)
run(${CMAKE_COMMAND} -E env HOME=${WORK_DIR}/home KEMRO_ADDON_DIRS=${WORK_DIR}/testim
    KEMRO_DATA_DIRS=${WORK_DIR}/data KEMRO_CONFIG_HOME=${WORK_DIR}/config SKIP_KEMRO_PATH=1
    --unset=XDG_CONFIG_HOME --unset=XDG_DATA_HOME --unset=KEMRO_DATA_HOME
    ${WORK_DIR}/client/load_testim)

include(${CMAKE_CURRENT_LIST_DIR}/examples.cmake)
