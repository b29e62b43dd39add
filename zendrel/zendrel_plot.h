// Drawing of the viewer: title screen, plot area and scale, the plane plot with its legend and
// caption, the lattice view and the reflection window.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "zendrel/zendrel_param.h"

namespace zendrel {

inline constexpr const char* Zendrel_Version = "02.00";
inline constexpr const char* Zendrel_Date = "June - 2013";

void INIT_DISPLAY(Zendrel_State& S);
void WRITE_LOGO_ZENDREL(Zendrel_State& S);
void SET_SCALE_LIMITS(Zendrel_State& S);

// The plane plot and its parts.
void DRAW_PLOT(Zendrel_State& S);
void PLOT_RECCELL_GRID(Zendrel_State& S, const std::array<double, 3>& u1, const std::array<double, 3>& u2, double dmin);
void PLOT_RECHKL_PLANE(Zendrel_State& S);
void PLOT_RECHKLABS_PLANE(Zendrel_State& S);
void PLOT_RESOLUTION_CIRCLES(Zendrel_State& S);
void PLOT_INTENSITY_CIRCLES(Zendrel_State& S, int kind);
void PLOT_SYSTEM(Zendrel_State& S);
void WRITE_INFO_INPLOT(Zendrel_State& S, const std::string& text, int length);
// Class 1..n of value v on a scale from vmin in steps of step (1 when the step is 0).
int colour_class(double v, double vmin, double step, int n);

// The lattice view.
void DRAW_PLOT_3D(Zendrel_State& S);
void PLOT_SYSTEM_3D(Zendrel_State& S, int n);
void PLOT_RECCELL_3D(Zendrel_State& S, int n);
void GET_ROTMAT(Zendrel_State& S);
void GET_ROTCELL(Zendrel_State& S);

// The reflection window around hkl: mode 0 (or absent) the contour map, 1 the surface.
void PLOT_CONTOUR(Zendrel_State& S, const std::array<int, 3>& hkl, std::optional<int> mode = std::nullopt);
void set_units(Zendrel_State& S, double x0, double y0, double x1, double y1);

}  // namespace zendrel
