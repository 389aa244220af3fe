# defined_symbols(OUT FILES...): the functions the files define, as the toolchain's nm (NM) spells
# them (i686: _glClear@4); for the DLL's exports and their test.
function(defined_symbols out)
  execute_process(COMMAND ${NM} -g --defined-only ${ARGN} OUTPUT_VARIABLE listing
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${NM} failed on ${ARGN}")
  endif()
  string(REGEX MATCHALL "[0-9a-fA-F]+ T [^\n]+" rows "${listing}")
  set(symbols "")
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "^[0-9a-fA-F]+ T " "" symbol "${row}")
    list(APPEND symbols "${symbol}")
  endforeach()
  list(REMOVE_DUPLICATES symbols)
  set(${out} "${symbols}" PARENT_SCOPE)
endfunction()
