# The include order of graviel-2006's folders (graviel2006/DESIGN.md).
#
#   cmake -DSOURCE_DIR=<repository> -P graviel2006/include_order.cmake            check
#   cmake -DSOURCE_DIR=<repository> -DLIST=ON -P graviel2006/include_order.cmake  list the edges too
#
# Reads the #include "graviel2006/..." lines of every source and header of graviel2006/ outside
# tests/ and smoke/; the check itself is cmake/include_order_check.cmake.

cmake_policy(VERSION 3.25)

set(program graviel2006)
set(excluded "^graviel2006/tests/|^graviel2006/smoke/")

# The ranks, lowest first: a unit may include the units of lower ranks only. Units on one line
# are peers and do not include each other.
set(order
  "text_helpers"
  "model"
  "job"
  "startup"
  "io"
  "selection"
  "graphics"
  "fitting"
  "dialogs"
  "generic"
  "main_window"
  "main")

# Includes against the order that cannot be avoided yet, "from>to  why" (none at present).
set(exceptions
)

include("${CMAKE_CURRENT_LIST_DIR}/../cmake/include_order_check.cmake")
