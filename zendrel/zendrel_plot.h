// Drawing of the viewer: title screen, plot area and scale, the plane plot with its legend and
// caption, the lattice view and the reflection window.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace zendrel {

inline constexpr const char* Zendrel_Version = "02.00";
inline constexpr const char* Zendrel_Date = "June - 2013";

void INIT_DISPLAY();
void WRITE_LOGO_ZENDREL();
void SET_SCALE_LIMITS();

// The plane plot and its parts.
void DRAW_PLOT();
void PLOT_RECCELL_GRID(const std::array<double, 3>& u1, const std::array<double, 3>& u2, double dmin);
void PLOT_RECHKL_PLANE();
void PLOT_RECHKLABS_PLANE();
void PLOT_RESOLUTION_CIRCLES();
void PLOT_INTENSITY_CIRCLES(int kind);
void PLOT_SYSTEM();
void WRITE_INFO_INPLOT(const std::string& text, int length);
// Class 1..n of value v on a scale from vmin in steps of step (1 when the step is 0).
int colour_class(double v, double vmin, double step, int n);

// The lattice view.
void DRAW_PLOT_3D();
void PLOT_SYSTEM_3D(int n);
void PLOT_RECCELL_3D(int n);
void GET_ROTMAT();
void GET_ROTCELL();

// The reflection window around hkl: mode 0 (or absent) the contour map, 1 the surface.
void PLOT_CONTOUR(const std::array<int, 3>& hkl, std::optional<int> mode = std::nullopt);
// Number of REFFIL points PLOT_CONTOUR selected last.
inline int Contour_Points = 0;

// The graphics units last set by the viewer (left, bottom, right, top).
inline std::array<double, 4> Units_Now{0, 0, 1, 1};
void set_units(double x0, double y0, double x1, double y1);

}  // namespace zendrel
