# Configures and builds the Windows executables with the mingw-w64 toolchain file.
# cmake -DSOURCE_DIR=... -DBINARY_DIR=... -P windows_build.cmake
cmake_host_system_information(RESULT _cores QUERY NUMBER_OF_LOGICAL_CORES)
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR}
                        -DCMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/cmake/mingw-w64.cmake
                        -DCMAKE_BUILD_TYPE=Release
                RESULT_VARIABLE _configured)
if(NOT _configured EQUAL 0)
  message(FATAL_ERROR "configuring the Windows build failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} -j ${_cores}
                        --target attenuation imgtool
                RESULT_VARIABLE _built)
if(NOT _built EQUAL 0)
  message(FATAL_ERROR "building the Windows executables failed")
endif()
