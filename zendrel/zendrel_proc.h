// Input files and computations of the viewer.
#pragma once

#include <array>
#include <istream>
#include <optional>
#include <string>

#include "symmetry/ksx_crystal_metrics.h"
#include "zendrel/zendrel_param.h"

namespace zendrel {

using Mat3 = std::array<std::array<double, 3>, 3>;

// Matrix carrying h, k, l into the Cartesian frame with u along +x, v in the xy-plane at y >= 0
// and the third axis on the side that keeps the triple product positive. d_min is not used.
// Sets Symbol_Size to 0.7 |u|.
void GET_RECIP_TO_CART(Zendrel_State& S, const std::array<double, 3>& u, const std::array<double, 3>& v, double d_min,
                       const KSX_Crystal_Metrics::Cell_Type& cell, Mat3& M);

// Cartesian reciprocal axes of every cell in use and the inverse frame matrix of cell 1.
void RECIP_CELL_3D(Zendrel_State& S);

// Unit cell from three indexed reciprocal vectors given by lengths and angles (degrees): the
// first two of length r12 at angle ang12, the third of length r3 with direction cosines
// cos ang13, cos ang23 to the x and y axes. r0 is not read. The cell is Niggli-reduced and, when
// the lattice has twofold axes, made conventional; trans carries the cell spanned by the three
// indexed vectors to it. ok is false, with a text saying why, when the angles give no real third
// vector or the three index triples are linearly dependent.
void GET_CELL_FROM_3REFLECTIONS(double r0, double r12, double r3, double ang13, double ang23,
                                double ang12, const std::array<int, 3>& hkl1,
                                const std::array<int, 3>& hkl2, const std::array<int, 3>& hkl3,
                                KSX_Crystal_Metrics::Cell_Type& cell, Mat3& trans, bool& ok,
                                std::string& text);

// Reads an electron-diffraction plane file from the current position of in to its end or its
// stop keyword into ED_Planes, turning centred nets into primitive ones, applying the camera
// constant and ordering the planes. Unreadable values are reported on standard output.
void READ_INPUT_ED(Zendrel_State& S, std::istream& in);

// Rebuilds the point list from the planes in use: every node inside the sphere of radius 1/d_min,
// u1 of every plane on the x axis, each plane turned about x by its reference angle, then the
// whole set by rotation when given. Writes the node rows of u1 and u2 into the plane records.
void GEN_CARTESIAN_ED(Zendrel_State& S, std::array<ED_Plane_Type, Max_ED_Planes>& planes, int n_planes,
                      double d_min, const std::optional<Mat3>& rotation = std::nullopt);

// Finds the unit cell from the shortest point and inter-point vectors of the point list, lists
// the candidate cells on standard output, adopts the best as Current_Cell and re-indexes every
// point (and, in electron-diffraction mode, the planes). ok is true only when a cell was kept.
void SEARCH_SHORTEST_VECTORS(Zendrel_State& S, bool& ok);

// Estimated reflections of the plane spanned by u1 and u2 within d_min into Plane_Refl_List (stl
// the d-spacing) and Plane_Refl_XY (u1 along +x); Error_Flag with a box when none can be.
void LIST_REFLEC_PLANE(Zendrel_State& S, const std::array<double, 3>& u1, const std::array<double, 3>& u2, double d_min);
// Every estimated reflection of the resolution sphere into Plane_Refl_List and Plane_Refl_XY, and
// the point list rebuilt from Reflections (turned by rotation when given).
void LIST_REFLEC_3D(Zendrel_State& S, const std::optional<Mat3>& rotation = std::nullopt);
// Layer_Limits and the start Layer from the indices of Reflections.
void REFLEC_OBS_LIMITS(Zendrel_State& S);
// Reciprocal vectors of the measured angles of Angfil_Records (words 8-10) and the point list
// built from them (turned by rotation when given).
void REFLEC_ANG_3D(Zendrel_State& S, const std::optional<Mat3>& rotation = std::nullopt);
// Reads the job file Input_File and the data files it names; Error_Flag on failure, with a box
// unless the name is blank.
void READ_INPUT_FILE(Zendrel_State& S);

}  // namespace zendrel
