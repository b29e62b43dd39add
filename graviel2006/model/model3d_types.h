// The data of graphics/model3d: the job's block and the types it is made of.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace graviel2006 {

struct Model3D_State {
  int Model3D_Handle = 0;
  int Render_Method = 4;
  double Light_Elevation = 45, Light_Rotation = 0, Light_Distance = 12;
  std::array<double, 3> Light_Position{};
  double View_Elevation = 22.5, View_Rotation = -45, View_Distance = 20;
  std::array<double, 3> View_Position{};
  std::array<int, 3> View_Track{};
  std::array<int, 2> Light_Track{};
  std::array<double, 3> Model_Scale{1, 1, 1};
  double Animation_Step = 4;
  int Model_Colour = 160 + 256 * 50 + 65536 * 192;
  int Edge_Colour = 0;
  bool Drag_Active = false;
  double Last_X = 0, Last_Y = 0;
};
// The 3-D view.
struct Model3D_Block {
  Model3D_State Model3D;
};

}  // namespace graviel2006
