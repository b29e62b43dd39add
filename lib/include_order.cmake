# The include order of the library's folders.
#
#   cmake -DSOURCE_DIR=<repository> -P lib/include_order.cmake            check
#   cmake -DSOURCE_DIR=<repository> -DLIST=ON -P lib/include_order.cmake  list the edges too
#
# Reads the #include "folder/..." lines of every source and header of lib/ outside tests/; the
# library's files include each other relative to lib/. The check itself is
# cmake/include_order_check.cmake.

cmake_policy(VERSION 3.25)

set(program lib)
set(include_root "lib/")
set(excluded "/tests/")

# The ranks, lowest first: a unit may include the units of lower ranks only. Units on one line
# are peers and do not include each other. The windowing layer (platform/) stands on lib/text
# and above the library; only the window form of the message module (text/window) stands on it.
set(order
  "math"
  "text"
  "symmetry optimization patterns"
  "formats"
  "reflections"
  "refine_support maps molecules"
  "peak_fitting"
  "platform"
  "text/window")

# Includes against the order that cannot be avoided yet, "from>to  why" (none).
set(exceptions)

include("${CMAKE_CURRENT_LIST_DIR}/../cmake/include_order_check.cmake")
