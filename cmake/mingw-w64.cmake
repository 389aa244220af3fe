# Cross build for 64-bit Windows with Debian's mingw-w64 (x86_64-w64-mingw32-gcc):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# (cmake/mingw-w64-i686.cmake is the same for 32-bit Windows.) The executables link the C and C++
# runtimes statically, so they need no DLL beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(MINGW_TRIPLET x86_64-w64-mingw32 CACHE STRING "Target triplet of the mingw-w64 tools")
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR ${MINGW_TRIPLET})

# The POSIX thread model where Debian has it: the win32 one has no std::mutex, which the extension
# layer (opengl32.dll) needs.
find_program(MINGW_POSIX_CXX ${MINGW_TRIPLET}-g++-posix)
if(MINGW_POSIX_CXX)
  set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
  set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
else()
  set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc)
  set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++)
endif()
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
