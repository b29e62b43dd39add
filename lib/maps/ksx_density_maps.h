// KSX_Density_Maps: density maps on the periodic grid of one unit cell. Statistics of a whole
// map, linear, bilinear and trilinear interpolation, the zero crossing of a segment, resampling
// over a box, plane sections, the search of the highest peaks inside the asymmetric unit, the
// iso-surface mesh of a 3-D map and the contour lines of a 2-D grid.
//
// Grid point (i, j, k), 1-based, lies at the fractional coordinates ((i-1)/N1, (j-1)/N2,
// (k-1)/N3); index N+1 along an axis is index 1 (the map is periodic). Maps are addressed from
// index 1 along each axis.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "math/ksx_array.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"

namespace KSX_Density_Maps {

using Cell_Type = KSX_Crystal_Metrics::Cell_Type;
using SpaceGroup_Type = KSX_Crystallographic_Symmetry::SpaceGroup_Type;
using Map_Type = ksx::Array<double, 3>;
using Int_Map_Type = ksx::Array<int, 3>;

// Module error state. Only Density_Map_Statistics sets it; Density_Map_Statistics and
// Search_Density_Peaks clear it on entry.
inline bool Map_Error = false;
inline std::string Map_Error_Text;

void Reset_Map_Error();

// ---- Statistics and grid access ----

// Maximum, minimum, mean and standard deviation of all elements of Rho (a deviation of 0.01 or
// less is reported as 0). A map with a zero extent sets the error state and leaves the outputs.
void Density_Map_Statistics(const Map_Type& Rho, double& rmax, double& rmin, double& mean,
                            double& sigma);

double Linear_Interpol(double t, double a, double b);
// Corner values c00 at (0,0), c01 at (0,1), c10 at (1,0), c11 at (1,1); u along the first axis.
double Bilinear_Interpol(double u, double t, double c00, double c01, double c10, double c11);
// cXYZ is the corner value at (X, Y, Z), X along the first axis.
double Trilinear_Interpol(double u, double t, double s, double c000, double c001, double c010,
                          double c011, double c100, double c101, double c110, double c111);
// Abscissa at which the line through (x(p), f(p)) and (x(q), f(q)) crosses zero; needs
// f(p) != f(q). The arrays are indexed from 0.
template <class F, class X>
double Segment_Zero_Crossing(int p, int q, const F& f, const X& x) {
  return (x[p] * f[q] - x[q] * f[p]) / (f[q] - f[p]);
}

// The map resampled over the box (x1, x2, y1, y2, z1, z2), fractional, on (N1+1) x (N2+1) x
// (N3+1) points; Out is given those extents when it is smaller.
void Map_Over_Box(const Map_Type& Rho, const std::array<int, 3>& Ngrid,
                  const std::array<double, 6>& Box, Map_Type& Out);

// The plane section through layer Layer (1..N+1) of the axis chosen by Code (1: a-b plane, layer
// along c; 2: b-c plane, layer along a; 3: c-a plane, layer along b) over the rectangle (s1, t1,
// s2, t2), sampled on Ns x Nt points into Out (given those extents when smaller). Codes other
// than 1 to 3, Ns or Nt below 2 leave Out cleared.
void Calc_Map_Section(const Map_Type& Rho, const std::array<int, 3>& Ngrid, int Code, int Layer,
                      const std::array<double, 4>& Rect, int Ns, int Nt,
                      ksx::Array<double, 2>& Out);

// ---- Peak search ----

// The npeaks highest local maxima of Rho inside the asymmetric unit of SpG, refined between grid
// points, moved into the asymmetric unit and no two closer than 0.25 A after any operator.
// Column n of Peaks holds peak n: rows 1-3 the fractional coordinates, row 4 the map value.
// With Absolute the maxima of |Rho| are searched (the values keep their sign). npeaks returns
// the number found; a request larger than the columns of Peaks is cut to them.
void Search_Density_Peaks(const Map_Type& Rho, const SpaceGroup_Type& SpG, const Cell_Type& Cell,
                          int& npeaks, ksx::Array<double, 2>& Peaks,
                          std::optional<bool> Absolute = std::nullopt);

// Moves Peak (x, y, z, value) into the asymmetric unit and appends it as column npeaks+1 unless
// it lies within 0.25 A of an image of a stored peak. A full table takes nothing.
void Add_Distinct_Peak(const std::array<double, 4>& Peak, const SpaceGroup_Type& SpG,
                       const Cell_Type& Cell, int& npeaks, ksx::Array<double, 2>& Peaks);

// Refined fractional position of a maximum at grid point (i, j, k) of the integer map, from a
// quadratic fitted to the logarithms of the point and its 18 face and edge neighbours.
void Interpol_Peak_Position(std::array<double, 3>& Pos, const Int_Map_Type& IMap, int i, int j,
                            int k);

// ---- Iso-surface mesh and contour lines ----

inline constexpr int Max_Mesh_Points = 150000;

// One entry of the cube table: Nelem elements of type Elem_Type (1 triangle, 2 quadrilateral,
// 3 triangle + quadrilateral, 4 two triangles + quadrilateral, 5 triangle + one point, 6 two
// triangles + one point) whose edges follow one another in Edges.
struct Cube_Case_Type {
  int Nelem = 0;
  int Elem_Type = 0;
  std::array<int, 12> Edges{};
};

// Cube_Cases[index], index 0..255: entries 128-255 hold triangles only, 0-127 polygons.
extern const std::array<Cube_Case_Type, 256> Cube_Cases;

// Number of edges (points) of one element of each type 1..6; 0 for other types.
int Cube_Type_Points(int Elem_Type);

void Init_Cube_Table();
// Configuration index of the corner flags (1 at or above the level), folded into the triangle
// half (Triangles) or the polygon half of the table.
int Cube_Config_Index(const std::array<int, 8>& Flags, bool Triangles);
void Cube_Corner_Flags(std::array<int, 8>& Flags, int Index);
void Cube_Edge_Midpoint(std::array<double, 3>& Point, int Edge);
void Cube_Edge_Crossing(std::array<double, 3>& Point, int Edge, double Level,
                        const std::array<double, 8>& Values);

// Iso-surface of Rho at the levels Levels(1..Nlev): column n of Points holds point n as (x, y, z,
// element type); Counts(lv) receives the points of level lv. Mode "TR"/"tr" gives triangles,
// any other text polygons. At most 150000 points, or the columns of Points when fewer.
void Calc_Isosurface_Mesh(const Map_Type& Rho, const std::array<int, 3>& Ngrid, int Nlev,
                          const std::vector<double>& Levels, std::string_view Mode,
                          std::vector<int>& Counts, ksx::Array<double, 2>& Points,
                          const std::optional<std::array<double, 6>>& Box = std::nullopt,
                          const std::optional<std::array<int, 3>>& Step = std::nullopt);

// Contour segments of the grid d(ilb..iub, jlb..jub) at x(ilb..iub), y(jlb..jub) for the
// ascending levels Levels(1..nc), appended to Segments (3 rows: x, y, level number) after its
// first npts columns; each segment is two columns. At most 150000 points, or the columns of
// Segments when fewer.
void Calc_Contour_Segments(const ksx::Array<double, 2>& d, int ilb, int iub, int jlb, int jub,
                           const ksx::Array<double, 1>& x, const ksx::Array<double, 1>& y,
                           const std::vector<double>& Levels, int nc, int& npts,
                           ksx::Array<double, 2>& Segments);

}  // namespace KSX_Density_Maps
