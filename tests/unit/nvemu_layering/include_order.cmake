# Reads every quoted include of the extension layer and of framework/ and fails on one that runs
# against the layer's folder order (platform/nvemu/README.md, "Where the code lives"), on a
# folder the order does not place, and on framework/ reaching the platform anywhere but the
# neutral NV table. Prints the folder-to-folder ties it read.
#   cmake -DSOURCE_DIR=<top of the tree> -P include_order.cmake

# Bottom first. Folders of one rank must not include each other; a file's own folder is free.
set(_ranks
    "nv_tables=0" "tables=1" "host=2" "compile=3"
    "compile/vertex_program=4" "compile/register_combiners=4" "compile/texture_shader=4"
    "compile/text=4"
    "compile/fragment_program=5" "core=6" "texture_images=7" "fragment_program=8"
    "vertex_program=9" "register_combiners=9" "texture_shader=9" "entry=10" "launcher=10")

set(_layer ${SOURCE_DIR}/platform/nvemu)
set(_tables ${SOURCE_DIR}/platform/nv_tables)

# The unit of the order a path falls in: a folder under platform/nvemu (core/state is core's,
# compile's stages are their own), or nv_tables; empty outside both.
function(unit_of path out)
  set(unit "")
  if(path MATCHES "^${_tables}/")
    set(unit nv_tables)
  elseif(path MATCHES "^${_layer}/(.*)$")
    set(inside "${CMAKE_MATCH_1}")
    string(REGEX MATCH "^[^/]+/[^/]+/" stage "${inside}")
    string(REGEX MATCH "^[^/]+/" top "${inside}")
    if(stage MATCHES "^compile/")
      string(REGEX REPLACE "/$" "" unit "${stage}")
    elseif(top)
      string(REGEX REPLACE "/$" "" unit "${top}")
    endif()
  endif()
  set(${out} "${unit}" PARENT_SCOPE)
endfunction()

function(rank_of unit out)
  set(rank "")
  foreach(entry ${_ranks})
    if(entry MATCHES "^${unit}=([0-9]+)$")
      set(rank ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${out} "${rank}" PARENT_SCOPE)
endfunction()

# Where `name`, included from a file in `dir`, is found: beside the file, else on the include
# paths the layer's and the framework's targets have.
function(resolve dir name out)
  set(found "")
  foreach(base ${dir} ${_layer} ${_tables})
    get_filename_component(candidate "${base}/${name}" ABSOLUTE)
    if(NOT found AND EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
      set(found "${candidate}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE _files LIST_DIRECTORIES false
     ${_layer}/*.h ${_layer}/*.cpp ${_layer}/*.c ${_layer}/*.def
     ${_tables}/*.h ${SOURCE_DIR}/framework/*.h ${SOURCE_DIR}/framework/*.cpp)
set(_faults "")
set(_ties "")
set(_read 0)
foreach(file ${_files})
  get_filename_component(dir "${file}" DIRECTORY)
  file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  unit_of("${file}" from)
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" name "${line}")
    math(EXPR _read "${_read} + 1")
    if(file MATCHES "^${SOURCE_DIR}/framework/")
      # The framework may reach the platform only through the NV table's target.
      resolve("${dir}" "${name}" target)
      if(name MATCHES "platform/" OR (target AND NOT target MATCHES "^${_tables}/" AND
                                      target MATCHES "^${SOURCE_DIR}/platform/"))
        list(APPEND _faults "${shown}: \"${name}\" reaches into the platform")
      elseif(target MATCHES "^${_tables}/")
        list(APPEND _ties "framework -> nv_tables")
      endif()
      continue()
    endif()
    resolve("${dir}" "${name}" target)
    if(NOT target)
      continue()
    endif()
    unit_of("${target}" to)
    if(NOT to OR to STREQUAL from)
      continue()
    endif()
    list(APPEND _ties "${from} -> ${to}")
    rank_of("${from}" from_rank)
    rank_of("${to}" to_rank)
    if(from_rank STREQUAL "" OR to_rank STREQUAL "")
      list(APPEND _faults "${shown}: \"${name}\": a folder the order does not place (${from} -> ${to})")
    elseif(NOT to_rank LESS from_rank)
      list(APPEND _faults "${shown}: \"${name}\" runs upward or sideways (${from} -> ${to})")
    endif()
  endforeach()
endforeach()

list(REMOVE_DUPLICATES _ties)
list(LENGTH _ties _tie_count)
list(LENGTH _files _file_count)
foreach(tie ${_ties})
  message(STATUS "tie: ${tie}")
endforeach()
message(STATUS "${_read} includes in ${_file_count} files, ${_tie_count} folder ties")
if(_faults)
  string(REPLACE ";" "\n  " _faults "${_faults}")
  message(FATAL_ERROR "includes against the layer's folder order:\n  ${_faults}")
endif()
