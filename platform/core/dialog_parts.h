// Parts of a dialog field beyond its value: the pages of a tab control (child dialogs), the
// nodes of a tree view, colours, spinner steps and the picture of a picture field.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct Tree_Node {
  int id = 0;       // from 1, in the order the nodes were added
  int parent = 0;   // 0 for a top-level node
  std::string label;
  int data = 0;     // what the program keeps with the node
  bool expanded = true;  // its children are shown
};

struct Field_Parts {
  std::vector<int> pages;        // tab: the child dialog of each page, in order
  std::vector<int> page_states;  // tab: the state of each page (Field_Enabled ...)
  std::vector<Tree_Node> nodes;  // tree
  int selected_node = 0;         // tree: the node picked (0 none)
  int column = 0, row = 0;       // grid: the cell the user is in (0 none)
  int fore = -1, back = -1;      // colours (red in the lowest byte; -1 the kit's default)
  int small_step = 1, large_step = 10;  // spinners and track bars
  double real_large_step = 0;           // a real spinner's large step (0: ten small steps)
  int image = 0;                 // picture field or picture button: the bitmap resource shown
};

}  // namespace platform
