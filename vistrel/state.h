// The viewer's data as one object of named blocks: the scene (cell, axes, box, space group,
// atoms, bond rules, polyhedra, the magnetic block), the file messages, the view, the graphics
// settings, the hull being built, the display lists of the render pass and the main window's
// own values. One instance per run, passed to the routines that use it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "vistrel/hull.h"
#include "vistrel/scene.h"

namespace vistrel {

struct Scene_Block {
  std::optional<Viewer_Cell> Cell;
  std::optional<Viewer_Axes> Axes;
  std::optional<std::array<double, 6>> Box;  // xmin, xmax, ymin, ymax, zmin, zmax
  std::optional<KSX_Crystallographic_Symmetry::SpaceGroup_Type> Space_Group;
  bool Box_Changed = false, Cell_Changed = false, Group_Changed = false;
  bool Molecule_Mode = false;
  double Arrow_Displacement = -0.5;
  double Largest_Conn_Distance = 1.9;
  RGBA Background{0.0, 0.0, 0.0, 1.0};
  std::vector<Atom_Node> Atoms;
  std::vector<Bond_Rule> Bond_Rules;
  std::vector<Polyhedron_Rule> Polyhedron_Rules;
  std::optional<Magnetic_Symmetry> Mag_Symmetry;
  std::vector<Magnetic_Atom> Magnetic_Atoms;
};

// What the reader passed over and why the writer did not save; the reader's current colour
// (kept from one read to the next) and the library's record of the last cell read.
struct Files_Block {
  std::vector<std::string> Read_Messages;
  RGBA Read_Colour{0.5, 0.5, 0.5, 1.0};
  KSX_Crystal_Metrics::Cell_Type Library_Cell;
  bool Save_Error = false;
  std::string Save_Message;
};

// The view's rotation matrix (column order, rebuilt from the view quaternion by each render
// pass) and the mouse's pan and zoom.
struct View_Block {
  std::array<double, 16> View_Rotation{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  int Pan_X = 0, Pan_Y = 0;  // pixels
  double Zoom_Factor = 1.0;  // a larger factor widens the projection
};

// ---- What a display list was compiled from ----
// Each object list keeps the values it was compiled from; a list is compiled again only when
// they change (an edited object, another box, cell or space group), never on every frame.
struct Signature {
  std::string bytes;
  void add(double v) { bytes.append(reinterpret_cast<const char*>(&v), sizeof v); }
  void add(bool v) { add(v ? 1.0 : 0.0); }
  void add(int v) { add(static_cast<double>(v)); }
  void add(const Vec3& v) { for (double x : v) add(x); }
  void add(const RGBA& v) { for (double x : v) add(x); }
  void add(const std::string& t) {
    add(static_cast<double>(t.size()));
    bytes += t;
  }
  bool operator==(const Signature& o) const { return bytes == o.bytes; }
};

struct Object_List {
  int list = 0;
  Signature built_from;
};

// The display lists of one kind of object: one list per object and a master list calling the
// lists of the visible ones, in list order.
struct Kind_Lists {
  int master = 0;
  std::vector<int> master_calls;
  std::vector<Object_List> objects;
  int compiled = 0, master_compiled = 0;  // counts of compilations, for tests
};

// The render pass's display lists: the shared quadrics (rebuilt when the resolution of the
// graphics settings changes), the lists of every kind of object, the cell and the axes.
struct Lists_Block {
  int sphere_list = 0, cylinder_list = 0, arrow_list = 0;
  int axis_arrow_list = 0;
  int built_sphere = 0, built_bond = 0, built_arrow = 0;
  std::array<double, 4> built_arrow_shape{};
  Kind_Lists atom_lists, bond_lists, polyhedron_lists, moment_lists;
  int cell_list = 0, axes_list = 0;
  Signature cell_built_from, axes_built_from;
};

// The main window's values: the structure file, the view's orientation, the mouse, the drawing
// area and the child windows.
struct Shell_Block {
  std::string Current_File;
  Quaternion View{1.0, 0.0, 0.0, 0.0};
  bool dragging = false;
  double last_x = 0, last_y = 0;
  int drag_button = 0;
  int mouse_mode = 1;  // 1 rotate, 2 zoom, 3 pan: the radio group 1002-1004 of the view bar
  Vec3 last_point{};
  // The drawing area's size in pixels, read again at every expose and resize; the window's size
  // until its view reports one.
  int area_width = 900, area_height = 700;
  // The editor window of the structure file while its flag is set (Edit opens no other then),
  // 0 otherwise; Close clears the flag and leaves the window open.
  int editor_window = 0;
  int listing_window = 0;     // the latest child window of the magnetic listing, 0 none
  std::vector<int> children;  // every child window open: it closes alone on its close request
};

struct Vistrel_State {
  Scene_Block Scene;
  Files_Block Files;
  View_Block View;
  Graphics_Settings Graphics;
  Hull_Block Hull;
  Lists_Block Lists;
  Shell_Block Shell;
};

}  // namespace vistrel
