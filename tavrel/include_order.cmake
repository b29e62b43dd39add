# The include order of the refinement program's folders (tavrel/DESIGN.md).
#
#   cmake -DSOURCE_DIR=<repository> -P tavrel/include_order.cmake            check
#   cmake -DSOURCE_DIR=<repository> -DLIST=ON -P tavrel/include_order.cmake  list the edges too
#
# Reads the #include "tavrel/..." lines of every source and header of tavrel/ outside tests/
# and testing/; the check itself is cmake/include_order_check.cmake.

cmake_policy(VERSION 3.25)

set(program tavrel)
set(excluded "/tests/|^tavrel/testing/")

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

include("${CMAKE_CURRENT_LIST_DIR}/../cmake/include_order_check.cmake")
