# The extension layer as opengl32.dll, to sit beside a program's .exe: the same sources as
# libnvemu.so, with the WGL hooks and the Windows host in place of the GLX ones, exporting exactly
# the names of the system's opengl32 (those it does not define forward to the system DLL).
file(GLOB_RECURSE _sources RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
# The Linux seams (glx_*, linux_*) and the launcher belong to libnvemu.so. Matched on the paths
# inside the layer's folder: a checkout in a folder named launcher/ keeps its sources.
list(FILTER _sources EXCLUDE REGEX "^launcher/|(^|/)(glx|linux)_[^/]*\\.cpp$")
list(TRANSFORM _sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)

add_library(opengl32_objects OBJECT ${_sources})
target_include_directories(opengl32_objects PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(opengl32_objects PRIVATE nv_tables)
# The layer defines GL and WGL functions that the system headers declare as imports: _GDI32_
# declares them as gdi32 itself sees them. The rest keeps windows.h small and std::min usable.
target_compile_definitions(opengl32_objects PRIVATE _GDI32_ WIN32_LEAN_AND_MEAN NOMINMAX)

find_library(NVEMU_SYSTEM_OPENGL32 NAMES libopengl32.a opengl32 REQUIRED)
set(_def ${CMAKE_CURRENT_BINARY_DIR}/opengl32.def)
set(_thunks ${CMAKE_CURRENT_BINARY_DIR}/forwarding_thunks.cpp)
set(_objects ${CMAKE_CURRENT_BINARY_DIR}/opengl32_objects.txt)
file(GENERATE OUTPUT ${_objects} CONTENT "$<JOIN:$<TARGET_OBJECTS:opengl32_objects>,\n>\n")
add_custom_command(
  OUTPUT ${_def} ${_thunks}
  COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DIMPORT_LIBRARY=${NVEMU_SYSTEM_OPENGL32}
          -DOBJECTS=${_objects} -DDEF=${_def} -DTHUNKS=${_thunks}
          -DPROCESSOR=${CMAKE_SYSTEM_PROCESSOR}
          -P ${CMAKE_CURRENT_LIST_DIR}/generate_exports.cmake
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/generate_exports.cmake ${NVEMU_SYSTEM_OPENGL32}
          $<TARGET_OBJECTS:opengl32_objects>
  COMMENT "opengl32.dll's exports from ${NVEMU_SYSTEM_OPENGL32}"
  VERBATIM)

add_library(nvemu_opengl32 SHARED $<TARGET_OBJECTS:opengl32_objects> ${_thunks} ${_def})
set_target_properties(nvemu_opengl32 PROPERTIES PREFIX "" OUTPUT_NAME opengl32
                                          RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
# No runtime DLL beside it: the C and C++ runtimes and winpthread go inside.
target_link_options(nvemu_opengl32 PRIVATE -static -static-libgcc -static-libstdc++)
# GetGlyphOutline, for the bitmap font lists.
target_link_libraries(nvemu_opengl32 PRIVATE gdi32)
