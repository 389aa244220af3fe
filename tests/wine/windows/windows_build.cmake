# Configures and builds the Windows executables with a mingw-w64 toolchain file.
# cmake -DSOURCE_DIR=... -DBINARY_DIR=... [-DTOOLCHAIN=cmake/mingw-w64-i686.cmake]
#       [-DTARGETS=a;b] -P windows_build.cmake
cmake_host_system_information(RESULT _cores QUERY NUMBER_OF_LOGICAL_CORES)
if(_cores GREATER 8)
  set(_cores 8)
endif()
if(NOT TOOLCHAIN)
  set(TOOLCHAIN cmake/mingw-w64.cmake)
endif()
if(NOT TARGETS)
  set(TARGETS attenuation imgtool)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR}
                        -DCMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/${TOOLCHAIN}
                        -DCMAKE_BUILD_TYPE=Release
                RESULT_VARIABLE _configured)
if(NOT _configured EQUAL 0)
  message(FATAL_ERROR "configuring the Windows build failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} -j ${_cores} --target ${TARGETS}
                RESULT_VARIABLE _built)
if(NOT _built EQUAL 0)
  message(FATAL_ERROR "building the Windows executables failed")
endif()
