# The include order of the plotting program's folders (graviel/DESIGN.md).
#
#   cmake -DSOURCE_DIR=<repository> -P graviel/include_order.cmake            check
#   cmake -DSOURCE_DIR=<repository> -DLIST=ON -P graviel/include_order.cmake  list the edges too
#
# Reads the #include "graviel/..." lines of every source and header of graviel/ outside tests/
# and smoke/; the check itself is cmake/include_order_check.cmake.

cmake_policy(VERSION 3.25)

set(program graviel)
set(excluded "^graviel/tests/|^graviel/smoke/")

if(NOT SOURCE_DIR)
  get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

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

# Includes against the order that cannot be avoided yet, "from>to  why".
set(exceptions
  "import>plot  a read pattern is drawn, a single-crystal scan shows its information window"
  "import>shell  a read pattern resets the program and switches the powder or single-crystal toolbar"
  "fit>shell  a fit resets the program (the dispatcher's reinitialisation)"
  "links>dialogs  the Tools menu's commands open the selection dialogs"
  "links>shell  the linked programs reset the program, check the shutdown and read the environment and folders of the start-up"
  "plot>fit  the picked points start a profile fit"
  "plot>tools  the picked points start the crystallinity tool"
  "plot>shell  the X-space change opens the X-space and wavelength dialogs"
  "plotfiles>shell  the files' commands reset the program, choose the data file, read the command file and restart the main loop"
)

include("${CMAKE_CURRENT_LIST_DIR}/../cmake/include_order_check.cmake")
