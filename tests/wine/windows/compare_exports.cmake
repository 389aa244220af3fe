# opengl32.dll exports exactly the names of the toolchain's libopengl32.a, the import library of
# the system's opengl32: the DLL's export table (objdump -p) against the library's defined
# functions (nm), undecorated.
# cmake -DOBJDUMP=... -DNM=... -DDLL=... -DIMPORT_LIBRARY=... -P compare_exports.cmake
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE table RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} -p ${DLL} failed")
endif()
# The rows of the name table, which follows its heading: "\t[   0] glAccum".
string(FIND "${table}" "[Ordinal/Name Pointer] Table" start)
if(start LESS 0)
  message(FATAL_ERROR "${DLL} has no export name table")
endif()
string(SUBSTRING "${table}" ${start} -1 table)
string(FIND "${table}" "\n\n" end)
string(SUBSTRING "${table}" 0 ${end} table)
string(REGEX MATCHALL "\n\t\\[ *[0-9]+\\] [^\n]+" rows "${table}")
set(exported "")
foreach(row IN LISTS rows)
  string(REGEX REPLACE "^\n\t\\[ *[0-9]+\\] " "" name "${row}")
  list(APPEND exported "${name}")
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/../../../platform/nvemu/entry/windows/defined_symbols.cmake)
defined_symbols(functions ${IMPORT_LIBRARY})
set(system "")
foreach(symbol IN LISTS functions)
  string(REGEX REPLACE "^_?([^@]+)(@[0-9]+)?$" "\\1" name "${symbol}")
  list(APPEND system "${name}")
endforeach()

list(SORT exported)
list(SORT system)
list(LENGTH exported count)
list(LENGTH system expected)
set(missing ${system})
list(REMOVE_ITEM missing ${exported})
set(extra ${exported})
list(REMOVE_ITEM extra ${system})
if(missing OR extra OR NOT count EQUAL expected)
  message(FATAL_ERROR "${DLL}: ${count} exports, the system's ${expected}; missing: ${missing}; "
                      "not the system's: ${extra}")
endif()
message(STATUS "${DLL}: the ${count} names of ${IMPORT_LIBRARY}")
