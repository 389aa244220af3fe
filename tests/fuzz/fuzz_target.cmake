# A libFuzzer target of the given sources, all compiled into it so that they carry its coverage
# and sanitizers. Only with FUZZ=ON and clang; otherwise no target is made (callers test
# if(TARGET name)).
function(add_fuzz_target name)
  if(NOT FUZZ)
    return()
  endif()
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(WARNING "${name}: libFuzzer needs clang; not built (scripts/fuzz_*.sh configure with it)")
    return()
  endif()
  add_executable(${name} ${ARGN})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined
                                         -fno-sanitize-recover=all)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
endfunction()
