// The block of point_picking and the types it is made of, without the routines
// (declared in graviel/plot/point_picking.h).
#pragma once

#include "graviel/model/appearance_dialogs_types.h"
#include "math/ksx_array.h"

namespace graviel {

struct Graviel_Job;

struct Point_Picking_Block {
  ksx::Array<double, 1> select_point_X, select_point_Y;
  bool click_on_background_point = false, click_on_point = false;
  int integration_first = 0, integration_second = 0;
  // Text window of the selected points (platform handle, 0 when closed); the clicked background
  // points are listed in the background window of the information windows.
  int selected_points_window = 0;
};

}  // namespace graviel
