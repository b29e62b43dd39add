# The include order of the refinement program's folders (tavrel/DESIGN.md).
#
#   cmake -DSOURCE_DIR=<repository> -P tavrel/include_order.cmake            check
#   cmake -DSOURCE_DIR=<repository> -DLIST=ON -P tavrel/include_order.cmake  list the edges too
#
# Reads the #include "tavrel/..." lines of every source and header of tavrel/ outside tests/
# and testing/. A unit is a folder of tavrel/, or a file at its top by its name without the
# extension (run_driver.h and run_driver.cpp are the unit run_driver). Fails on an include that
# goes to a unit of the same or a higher rank, unless it is one of the exceptions below, on an
# exception that no include needs any more, and on an include cycle between files.

cmake_policy(VERSION 3.25)

if(NOT SOURCE_DIR)
  get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

# The ranks, lowest first: a unit may include the units of lower ranks only. Units on one line
# are peers and do not include each other.
set(order
  "model"
  "job"
  "messages"
  "run_state program_hooks"
  "dimensions"
  "global_arrays"
  "control_data"
  "file_opening"
  "run_clock"
  "data_readers"
  "resolution"
  "codes"
  "reader"
  "setup_listings"
  "structure_factors"
  "reflections"
  "cycle"
  "setup"
  "listing"
  "exports"
  "results"
  "refine_lsq"
  "search editing"
  "run_driver"
  "main_program"
  "sequential_mode window"
  "main")

# Includes against the order that cannot be avoided yet, "from>to  why" (none at present).
set(exceptions
)

# ---- ranks ----
set(rank 0)
foreach(line IN LISTS order)
  math(EXPR rank "${rank} + 1")
  string(REPLACE " " ";" units "${line}")
  foreach(u IN LISTS units)
    set(RANK_${u} ${rank})
  endforeach()
endforeach()

set(allowed "")
foreach(e IN LISTS exceptions)
  string(REGEX MATCH "^[a-z_]+>[a-z_]+" edge "${e}")
  list(APPEND allowed "${edge}")
endforeach()

function(unit_of path out)
  string(REGEX REPLACE "^tavrel/" "" rest "${path}")
  if(rest MATCHES "/")
    string(REGEX REPLACE "/.*" "" u "${rest}")
  else()
    string(REGEX REPLACE "\\.[a-z]+$" "" u "${rest}")
  endif()
  set(${out} "${u}" PARENT_SCOPE)
endfunction()

# ---- the includes ----
file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/tavrel/*.h" "${SOURCE_DIR}/tavrel/*.cpp")
list(FILTER files EXCLUDE REGEX "/tests/|^tavrel/testing/")
list(SORT files)
foreach(f IN LISTS files)
  string(MAKE_C_IDENTIFIER "${f}" id)
  set(FILE_${id} 1)
endforeach()

set(failures 0)
set(edges "")
foreach(f IN LISTS files)
  string(MAKE_C_IDENTIFIER "${f}" id)
  unit_of("${f}" from)
  if(NOT DEFINED RANK_${from})
    message(SEND_ERROR "${f}: the unit ${from} has no place in the order of tavrel/include_order.cmake")
    math(EXPR failures "${failures} + 1")
    set(RANK_${from} 0)
  endif()
  file(STRINGS "${SOURCE_DIR}/${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"tavrel/")
  set(targets "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"(tavrel/[^\"]+)\".*" "\\1" to_file "${line}")
    string(MAKE_C_IDENTIFIER "${to_file}" to_id)
    if(DEFINED FILE_${to_id})
      list(APPEND targets "${to_id}")
    endif()
    unit_of("${to_file}" to)
    if(to STREQUAL from)
      continue()
    endif()
    set(edge "${from}>${to}")
    if(NOT DEFINED COUNT_${edge})
      set(COUNT_${edge} 0)
      list(APPEND edges "${edge}")
    endif()
    math(EXPR COUNT_${edge} "${COUNT_${edge}} + 1")
    if(NOT DEFINED RANK_${to})
      set(RANK_${to} 0)
    endif()
    if(RANK_${to} GREATER_EQUAL RANK_${from})
      list(FIND allowed "${edge}" known)
      if(known EQUAL -1)
        message(SEND_ERROR "${f}: includes ${to_file}, against the order (${from} -> ${to})")
        math(EXPR failures "${failures} + 1")
      else()
        set(USED_${edge} 1)
      endif()
    endif()
  endforeach()
  set(OUT_${id} "${targets}")
  set(NAME_${id} "${f}")
endforeach()

foreach(edge IN LISTS allowed)
  if(NOT USED_${edge})
    message(SEND_ERROR "tavrel/include_order.cmake: the exception ${edge} is no longer needed")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

if(LIST)
  list(SORT edges)
  foreach(edge IN LISTS edges)
    string(REPLACE ">" ";" pair "${edge}")
    list(GET pair 0 a)
    list(GET pair 1 b)
    set(mark "")
    if(RANK_${b} GREATER_EQUAL RANK_${a})
      set(mark "  (against the order)")
    endif()
    message(STATUS "${a} -> ${b}  ${COUNT_${edge}}${mark}")
  endforeach()
endif()

# ---- include cycles between files: take away the files whose includes are all taken away;
# what remains lies on a cycle or leads to one ----
set(remaining "")
foreach(f IN LISTS files)
  string(MAKE_C_IDENTIFIER "${f}" id)
  list(APPEND remaining "${id}")
endforeach()
set(changed TRUE)
while(changed)
  set(changed FALSE)
  set(next "")
  foreach(id IN LISTS remaining)
    set(open FALSE)
    foreach(t IN LISTS OUT_${id})
      if(NOT DONE_${t})
        set(open TRUE)
        break()
      endif()
    endforeach()
    if(open)
      list(APPEND next "${id}")
    else()
      set(DONE_${id} TRUE)
      set(changed TRUE)
    endif()
  endforeach()
  set(remaining "${next}")
endwhile()
if(remaining)
  # Follow includes among the remaining files from the first one until a file comes again.
  list(GET remaining 0 id)
  set(path "")
  while(NOT SEEN_${id})
    set(SEEN_${id} TRUE)
    list(APPEND path "${id}")
    foreach(t IN LISTS OUT_${id})
      if(NOT DONE_${t})
        set(id "${t}")
        break()
      endif()
    endforeach()
  endwhile()
  list(FIND path "${id}" start)
  list(SUBLIST path ${start} -1 loop)
  list(APPEND loop "${id}")
  set(text "")
  foreach(x IN LISTS loop)
    string(APPEND text "\n  ${NAME_${x}}")
  endforeach()
  message(SEND_ERROR "include cycle:${text}")
  math(EXPR failures "${failures} + 1")
endif()

list(LENGTH files nfiles)
list(LENGTH edges nedges)
if(failures GREATER 0)
  message(FATAL_ERROR "include order of tavrel/: ${failures} problem(s) in ${nfiles} files")
endif()
message(STATUS "include order of tavrel/: ${nfiles} files, ${nedges} unit edges, no edge against the order, no cycle")
