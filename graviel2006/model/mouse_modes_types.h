// The data of graphics/mouse_modes: the job's block and the types it is made of.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "graviel2006/model/program_state_types.h"

namespace graviel2006 {

// Hits of the reflection hints under the cursor: count and up to 28 reflection numbers, of the
// calculated profile's reflections or, when generated is set, of the generated ones (GenRefl).
struct Reflection_Hits {
  int count = 0;
  std::array<int, 28> index{};
  bool generated = false;
};

// States of the mouse routines, kept between messages.
struct Click_State {
  bool band = false;
  double ax = 0, ay = 0, bx = 0, by = 0;
  double last_x = 0, last_y = 0;
  bool last_inside = false;
  Reflection_Hits ReflectionHits;  // reflections of the calculated profile under the cursor
  Reflection_Hits gen_hits;        // generated reflections under the cursor
};

struct Hint_State {
  bool shown = false;
  std::array<int, 28> last{};
};

struct Drag_State {
  bool dragging = false;
  double px = 0, py = 0;
};

struct Band_State {
  bool on = false;
  double x1 = 0, x2 = 0;
};

struct Offset_State {
  bool line = false, inside = false;
  double sx = 0, sy = 0, ex = 0, ey = 0;
};

struct Scale_State {
  bool inside = false, gesture = false, pivot = false, positive = false;
  double sx = 0, sy = 0, ex = 0, ey = 0, marker = 0;
};

struct Contour_State {
  bool selecting = false;
  double sx = 0, sy = 0, ex = 0, ey = 0;
};

struct View3D_State {
  bool dragging = false;
  double px = 0, py = 0;
};

// What mouse clicks do now.
struct Mouse_Modes_Block {
  // Edit switches of the peak and background selection.
  bool InsertPeak = false, DeletePeak = false;
  bool InsertBackgroundPoint = false, DeleteBackgroundPoint = false;
  // The clipboard dialog of the reflections clicked on is loaded.
  bool ClipBoardShown = false;
  // Phase of the current mouse drag.
  int Mouse_Drag_Phase = 0;
  Click_State Click;
  Hint_State PRF_Hint, HKLGen_Hint;
  Drag_State Drag;
  Band_State Band;
  Offset_State Offset;
  Scale_State ScaleX_State, ScaleY_State;
  Contour_State Contour;
  View3D_State View3D;
};

}  // namespace graviel2006
