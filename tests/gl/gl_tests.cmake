# gl_tests(<test program> [ENVIRONMENT <VAR=value>...] [LEAK_OPTIONS <option=value>...])
#
# Registers a GoogleTest program that draws on a real context: its cases labelled gl (they need
# an X display), listed when a run starts rather than at build time, and with the host driver's
# own leaks suppressed under the address sanitizer (they are not ours). Thread-local storage is
# not scanned for leaks: the leak checker misreads the driver's dynamic TLS ranges at exit and its
# tracer crashes. LEAK_OPTIONS are further LeakSanitizer options for that case.
set(GL_HOST_DRIVER_SUPPRESSIONS ${CMAKE_CURRENT_LIST_DIR}/nvemu_vertex/host_driver.supp)

function(gl_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 _gl "" "" "ENVIRONMENT;LEAK_OPTIONS")
  set(_environment ${_gl_ENVIRONMENT})
  if(SANITIZE MATCHES "address")
    list(JOIN _gl_LEAK_OPTIONS ":" _options)
    set(_leaks "LSAN_OPTIONS=suppressions=${GL_HOST_DRIVER_SUPPRESSIONS}:use_tls=0")
    if(_options)
      string(APPEND _leaks ":${_options}")
    endif()
    list(APPEND _environment "${_leaks}")
  endif()
  gtest_discover_tests(${target} PROPERTIES LABELS gl ENVIRONMENT "${_environment}"
                       DISCOVERY_MODE PRE_TEST)
endfunction()
