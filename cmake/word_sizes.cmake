# What the dynamic loader makes of $LIB for each word size, and whether this machine can build and
# run 32-bit programs with GL. Sets, in the cache:
#   NVEMU_LIB_TOKEN_64      $LIB in a program of the build's own word size (lib/x86_64-linux-gnu)
#   NVEMU_LIB_TOKEN_32      $LIB in a 32-bit program, empty when 32-bit programs cannot be built
#   NVEMU_SYSTEM_FOLDERS_32 the 32-bit loader's own library folders

# Builds the probe with `flags` and runs it; `token` and `folders` get what it printed, both empty
# when it could not be built or run.
function(nvemu_probe_word_size name flags token folders)
  set(_dir ${CMAKE_BINARY_DIR}/nvemu-word-size/${name})
  try_compile(_built ${_dir}/build SOURCES ${CMAKE_CURRENT_LIST_DIR}/lib_token_probe.cpp
              COMPILE_DEFINITIONS ${flags} LINK_OPTIONS ${flags} LINK_LIBRARIES dl
              COPY_FILE ${_dir}/probe OUTPUT_VARIABLE _log)
  set(_token "")
  set(_folders "")
  if(_built)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env "LD_LIBRARY_PATH=/nvemu-probe/$LIB" ${_dir}/probe
                    OUTPUT_VARIABLE _out RESULT_VARIABLE _status ERROR_QUIET)
    if(_status EQUAL 0)
      string(REGEX MATCH "token ([^\n]+)" _match "${_out}")
      set(_token "${CMAKE_MATCH_1}")
      string(REGEX MATCHALL "folder [^\n]+" _lines "${_out}")
      foreach(_line ${_lines})
        string(REGEX REPLACE "^folder " "" _line "${_line}")
        list(APPEND _folders "${_line}")
      endforeach()
    endif()
  endif()
  set(${token} "${_token}" PARENT_SCOPE)
  set(${folders} "${_folders}" PARENT_SCOPE)
endfunction()

option(NVEMU_32BIT "Build the layer for 32-bit programs too, where the host has a 32-bit GL" ON)

if(NOT DEFINED NVEMU_LIB_TOKEN_64)
  nvemu_probe_word_size(native "" _token _folders)
  if(NOT _token)
    message(FATAL_ERROR "nvemu-run: the dynamic loader does not expand $LIB (not glibc?)")
  endif()
  set(NVEMU_LIB_TOKEN_64 "${_token}" CACHE INTERNAL "$LIB of the build's word size")
endif()

# A sanitizer build's layer needs its runtime loaded first, which a 32-bit one has not.
if(NVEMU_32BIT AND NOT SANITIZE AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  # Asked again at every configuration until it succeeds: the packages may come later.
  if(NOT NVEMU_LIB_TOKEN_32)
    nvemu_probe_word_size(m32 "-m32" _token _folders)
    set(NVEMU_LIB_TOKEN_32 "${_token}" CACHE INTERNAL "$LIB of 32-bit programs")
    set(NVEMU_SYSTEM_FOLDERS_32 "${_folders}" CACHE INTERNAL "the 32-bit loader's folders")
  endif()
  if(NOT NVEMU_LIB_TOKEN_32)
    message(STATUS "nvemu-run: no 32-bit C++ toolchain (g++-multilib), no layer for 32-bit programs")
  endif()
else()
  set(NVEMU_LIB_TOKEN_32 "")
endif()

# `var` gets the 32-bit library `soname` from the 32-bit loader's folders, empty when it has none.
function(nvemu_find_library32 var soname)
  set(_found "")
  foreach(_folder ${NVEMU_SYSTEM_FOLDERS_32})
    if(EXISTS ${_folder}/${soname} AND NOT _found)
      # ELF class 1: a 32-bit object (/usr/lib may hold the other word size's).
      file(READ ${_folder}/${soname} _class OFFSET 4 LIMIT 1 HEX)
      if(_class STREQUAL "01")
        set(_found ${_folder}/${soname})
      endif()
    endif()
  endforeach()
  set(${var} "${_found}" PARENT_SCOPE)
endfunction()
