# The include order of the plotting program's folders (graviel/DESIGN.md).
#
#   cmake -DSOURCE_DIR=<repository> -P graviel/include_order.cmake            check
#   cmake -DSOURCE_DIR=<repository> -DLIST=ON -P graviel/include_order.cmake  list the edges too
#
# Reads the #include "graviel/..." lines of every source and header of graviel/ outside tests/,
# smoke/ and the testing header's testing/; the check itself is cmake/include_order_check.cmake.

cmake_policy(VERSION 3.25)

set(program graviel)
set(excluded "^graviel/tests/|^graviel/smoke/|^graviel/testing/")

# The ranks, lowest first: a unit may include the units of lower ranks only. Units on one line
# are peers and do not include each other.
set(order
  "model"
  "job"
  "base"
  "calc"
  "import"
  "plot"
  "links"
  "dialogs"
  "fit tools plotfiles settings"
  "shell"
  "main")

# Includes against the order that cannot be avoided yet, "from>to  why": none at present.
set(exceptions
)

include("${CMAKE_CURRENT_LIST_DIR}/../cmake/include_order_check.cmake")
