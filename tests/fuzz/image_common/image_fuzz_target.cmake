# One libFuzzer target over the image readers, fuzz_image_<format> from fuzz_image_<format>.cpp in
# the calling folder. The readers are compiled into the target itself, so they carry its coverage
# and sanitizers.
function(add_image_fuzz_target format)
  set(_name fuzz_image_${format})
  if(NOT FUZZ)
    return()
  endif()
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(STATUS "${_name}: libFuzzer needs clang (scripts/fuzz_images.sh configures with it)")
    return()
  endif()
  get_target_property(_image_sources framework_image SOURCES)
  get_target_property(_image_dir framework_image SOURCE_DIR)
  list(TRANSFORM _image_sources PREPEND ${_image_dir}/)
  add_executable(${_name} ${CMAKE_CURRENT_SOURCE_DIR}/${_name}.cpp ${_image_sources})
  target_include_directories(${_name} PRIVATE ${_image_dir} ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  target_compile_options(${_name} PRIVATE -fsanitize=fuzzer,address,undefined
                                          -fno-sanitize-recover=all)
  target_link_options(${_name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${_name} PRIVATE framework_log)
endfunction()
