# The system libraries of the Windows build, under the names the Linux build gives its own platform
# layer, so that demo/ and framework/ link the same way on both. The real <windows.h> is found on
# the compiler's own path (WIN32_HEADERS_DIR stays empty).
add_library(platform_win32 INTERFACE)
target_link_libraries(platform_win32 INTERFACE user32 gdi32 winmm)
add_library(platform_wgl INTERFACE)
target_link_libraries(platform_wgl INTERFACE opengl32 gdi32)
add_library(OpenGL::GL INTERFACE IMPORTED)
set_target_properties(OpenGL::GL PROPERTIES INTERFACE_LINK_LIBRARIES opengl32)
set(GLU_LIBRARY glu32)
set(WIN32_HEADERS_DIR "")
