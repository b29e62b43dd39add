// The data of graphics/plot: the job's block and the types it is made of.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace graviel2006 {

// Contour map and 3-D views of profiles first..last over xmin..xmax.
struct Contour_Grid {
  int nx = 0, ny = 0;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0, zmin = 0, zmax = 0;
  bool by_temperature = false;  // the profile axis holds temperatures, else pattern numbers
  std::vector<double> Contour_X, Contour_Y;  // nx abscissae of the first profile, ny profile values
  std::vector<double> Contour_Z;            // nx * ny, x fastest
};
// The view the 3-D menus open with: rotation 0, elevation 22.
inline constexpr double Graph3D_Rotation = 0.0, Graph3DSurf_Rotation = 0.0, Graph3D_Elevation = 22.0;

// The picture of a profile fit: profile 1 with its fitted curve over x1..x2, ymin..ymax.
struct Fit_View {
  double x1 = 0, x2 = 0, ymin = 0, ymax = 0;
};

// The plot's bitmap and contour grid, and the fit the window shows (from the fit's picture until
// another picture is drawn).
struct Plot_Block {
  int Plot_Bitmap = 0;
  Contour_Grid Grid;
  std::optional<Fit_View> Shown_Fit;
};

}  // namespace graviel2006
