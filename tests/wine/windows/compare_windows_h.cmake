# Builds the windows.h listing against mingw-w64's headers, runs it under Wine and compares it,
# line by line, with the listing built against ours.
# cmake -DLISTING_SOURCE= -DLINUX_LISTING= -DMINGW_CXX= -DWINE_PREFIX= -DWORK_DIR= -P ...
set(windows_listing ${WORK_DIR}/windows_h_listing.exe)
execute_process(COMMAND ${MINGW_CXX} -std=c++17 -Wall -Wextra -Werror -static ${LISTING_SOURCE}
                        -o ${windows_listing}
                RESULT_VARIABLE built ERROR_VARIABLE errors)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "our windows.h declares what the system's header lacks or spells "
                      "differently:\n${errors}")
endif()
execute_process(COMMAND ${LINUX_LISTING} OUTPUT_VARIABLE ours RESULT_VARIABLE ran_ours)
execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${WINE_PREFIX} WINEDEBUG=-all
                        wine ${windows_listing}
                OUTPUT_VARIABLE system RESULT_VARIABLE ran_system)
execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${WINE_PREFIX} wineserver -k)
if(NOT ran_ours EQUAL 0 OR NOT ran_system EQUAL 0)
  message(FATAL_ERROR "a listing did not run: ours ${ran_ours}, the system's ${ran_system}")
endif()
string(REPLACE "\r" "" system "${system}")
string(REPLACE "\n" ";" ours_lines "${ours}")
string(REPLACE "\n" ";" system_lines "${system}")
list(LENGTH ours_lines count)
list(LENGTH system_lines system_count)
if(NOT count EQUAL system_count)
  message(FATAL_ERROR "listings of ${count} and ${system_count} lines")
endif()
set(differences "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET ours_lines ${i} a)
  list(GET system_lines ${i} b)
  if(NOT a STREQUAL b)
    string(APPEND differences "  ours: ${a}\n  system: ${b}\n")
  endif()
endforeach()
if(differences)
  message(FATAL_ERROR "our windows.h and mingw-w64's disagree:\n${differences}")
endif()
message(STATUS "${count} lines agree")
