# One libFuzzer target over the image readers, fuzz_image_<format> from fuzz_image_<format>.cpp in
# the calling folder. The readers are compiled into the target itself.
include(${CMAKE_CURRENT_LIST_DIR}/../fuzz_target.cmake)

function(add_image_fuzz_target format)
  set(_name fuzz_image_${format})
  get_target_property(_image_sources framework_image SOURCES)
  get_target_property(_image_dir framework_image SOURCE_DIR)
  list(TRANSFORM _image_sources PREPEND ${_image_dir}/)
  add_fuzz_target(${_name} ${CMAKE_CURRENT_SOURCE_DIR}/${_name}.cpp ${_image_sources})
  if(TARGET ${_name})
    target_include_directories(${_name} PRIVATE ${_image_dir} ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
    target_link_libraries(${_name} PRIVATE framework_log)
  endif()
endfunction()
