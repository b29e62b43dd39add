// Conversion of every molecule: placed in the frame of its three points and described in all
// four kinds of coordinates, or, without a frame, the descriptions that need none.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "formats/ksx_structure_geometry.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "tools/ruvenda/ruvenda.h"

namespace ruvenda {

namespace {

namespace MC = KSX_Molecular_Crystals;
constexpr int Con = file_units::Stdout_Unit;
constexpr int Rep = Report_Unit;

void put(int u, const std::string& text) { file_units::write_line(u, text); }

// A full copy of m, sized anew for its atoms.
void copy_molecule(const Molecule_Type& m, Molecule_Type& out) {
  MC::Init_Molecule_Record(out, m.N_Atoms);
  out = m;
}

bool finite(const Vec3& v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// Blank when every atom of the descriptions has finite coordinates; otherwise the line that
// names the input line of the first atom that has not: coordinates so large that a conversion
// overflows would be listed as numbers that are none (a plainly wrong result).
std::string non_finite_result(const Ruvenda_State& R, int i, const std::vector<const Molecule_Type*>& made) {
  const std::vector<int>& lines = R.Atom_Lines[i - 1];
  for (const Molecule_Type* m : made) {
    const int n = std::min(m->N_Atoms, static_cast<int>(m->Atom_Coord.size()));
    for (int a = 0; a < n; ++a) {
      if (finite(m->Atom_Coord[a])) continue;
      const std::string where = a < static_cast<int>(lines.size()) ? ", line " + std::to_string(lines[a]) : "";
      return " => File " + R.Input_Name + where + ": the coordinates of atom " +
             fixfmt::trimmed(R.Molecules[i - 1].Atom_Label[a]) + " give no finite result";
    }
  }
  return "";
}

std::string convert_without_frame(Ruvenda_State& R, int i) {
  Molecule_Type M = R.Molecules[i - 1];
  put(Con, " => No XYZ_Frame instruction has been given for molecule #" + std::to_string(i));
  if (R.Cell_Given) {
    put(Con, " => Transformation to Z-matrix of molecule #" + std::to_string(i));
    Molecule_Type a = M, b = M;
    MC::Fractional_to_Cartesian(a, R.Cell, &R.Mol_C);
    MC::Fractional_to_Zmatrix(b, R.Cell, &R.Mol_Z);
    if (std::string bad = non_finite_result(R, i, {&R.Mol_C, &R.Mol_Z}); !bad.empty()) return bad;
    copy_molecule(M, R.Mol_F);
    MC::Write_Molecule(R.Mol_F, Rep);
    MC::Write_Molecule(R.Mol_C, Rep);
    MC::Write_Molecule(R.Mol_Z, Rep);
  } else {
    put(Con, " => Transformation from Z-matrix to cartesian of molecule #" + std::to_string(i));
    copy_molecule(M, R.Mol_Z);
    Molecule_Type a = M, b = M;
    MC::Zmatrix_to_Spherical(a, &R.Mol_S);
    MC::Zmatrix_to_Cartesian(b, &R.Mol_C);
    if (std::string bad = non_finite_result(R, i, {&R.Mol_S, &R.Mol_C}); !bad.empty()) return bad;
    MC::Write_Molecule(M, Rep);
    MC::Write_Molecule(R.Mol_S, Rep);
    MC::Write_Molecule(R.Mol_C, Rep);
  }
  MC::Reset_Molecule_Error();
  return "";
}

// Blank, or the line that names the input line whose values give no finite result.
std::string convert_with_frame(Ruvenda_State& R, int i) {
  using fixfmt::write;
  Molecule_Type& M = R.Molecules[i - 1];
  const auto& T = R.Cell.Cr_Orth_cel;
  std::array<std::array<double, 3>, 3> Rm{};
  double phi = 0, theta = 0, chi = 0;
  KSX_Structure_Geometry::Get_Molecule_Frame_Angles(R.P1[i - 1], R.P2[i - 1], R.P3[i - 1], T, phi,
                                                    theta, chi, &Rm, std::string("D"));
  // Frame points so large that the frame overflows give angles and a frame that are no numbers:
  // every description and block would be garbage (a plainly wrong result).
  if (!std::isfinite(phi) || !std::isfinite(theta) || !std::isfinite(chi) || !finite(Rm[0]) || !finite(Rm[1]) ||
      !finite(Rm[2]))
    return " => File " + R.Input_Name + ", line " + std::to_string(R.Frame_Line[i - 1]) +
           ": the frame points give no finite frame";
  // Two frame points that coincide, or three on one line, leave the z axis (P1-P3) or the normal
  // of the plane of zero length: the frame is then null, not a rotation, and every description
  // and block made with it would be garbage (a plainly wrong result). Only a zero length counts.
  const auto null_column = [&](int c) {
    return !(Rm[0][c] * Rm[0][c] + Rm[1][c] * Rm[1][c] + Rm[2][c] * Rm[2][c] > 0.0);
  };
  if (null_column(2) || null_column(1))
    return " => File " + R.Input_Name + ", line " + std::to_string(R.Frame_Line[i - 1]) +
           ": two of the frame points coincide or the three lie on one line: they give no frame";
  put(Rep, write("(/,a,i2)", " => INPUT MOLECULE #", i));
  put(Rep, "  Conversion of Fractional coordinates to internal coordinates given P1,P2,P3");
  put(Rep, write("(a,/)", "  z//P1-P3, x within the plane (P1-P3,P2-P3), y completes the direct frame "));
  put(Rep, " => Euler Matrix (get_euler_from_fract)                      "
           "Input Points                      Fractional to Cartesian");
  const Vec3* points[] = {&R.P1[i - 1], &R.P2[i - 1], &R.P3[i - 1]};
  for (int k = 0; k < 3; ++k)
    put(Rep, write("(3(10x,3f10.5))", Rm[k], *points[k], T[k]));

  // The molecule placed: P3 is the origin of its internal coordinates.
  M.Orientation = {phi, theta, chi};
  M.Centre = R.P3[i - 1];
  MC::Euler_Matrix_From_Angles(M.Rotation_Type, phi, theta, chi, M.Euler_Matrix);
  M.Euler_Matrix_Set = true;
  M.In_Crystal = true;
  MC::Write_Molecule(M, Rep);

  int failed = 0;
  auto run = [&](auto&& conversion, int code) {
    Molecule_Type in = M;
    MC::Reset_Molecule_Error();
    conversion(in);
    if (MC::Molecule_Error) failed = code;
  };
  const std::string& type = M.Coordinates_Type;
  if (type == "F") {
    copy_molecule(M, R.Mol_F);
    run([&](Molecule_Type& in) { MC::Fractional_to_Spherical(in, R.Cell, &R.Mol_S); }, 2);
    run([&](Molecule_Type&) {
      Molecule_Type s = R.Mol_S;
      MC::Spherical_to_Cartesian(s, &R.Mol_C);
    }, 3);
    run([&](Molecule_Type& in) { MC::Fractional_to_Zmatrix(in, R.Cell, &R.Mol_Z); }, 4);
  } else if (type == "C") {
    copy_molecule(M, R.Mol_C);
    run([&](Molecule_Type& in) { MC::Cartesian_to_Spherical(in, &R.Mol_S); }, 2);
    run([&](Molecule_Type& in) { MC::Cartesian_to_Fractional(in, R.Cell, &R.Mol_F); }, 1);
    run([&](Molecule_Type& in) { MC::Cartesian_to_Zmatrix(in, &R.Mol_Z); }, 4);
  } else if (type == "S") {
    copy_molecule(M, R.Mol_S);
    run([&](Molecule_Type& in) { MC::Spherical_to_Fractional(in, R.Cell, &R.Mol_F); }, 1);
    run([&](Molecule_Type& in) { MC::Spherical_to_Cartesian(in, &R.Mol_C); }, 3);
    run([&](Molecule_Type& in) { MC::Spherical_to_Zmatrix(in, &R.Mol_Z); }, 4);
  } else if (type == "Z") {
    copy_molecule(M, R.Mol_Z);
    run([&](Molecule_Type& in) { MC::Zmatrix_to_Spherical(in, &R.Mol_S); }, 2);
    run([&](Molecule_Type& in) { MC::Zmatrix_to_Fractional(in, R.Cell, &R.Mol_F); }, 1);
    run([&](Molecule_Type& in) { MC::Zmatrix_to_Cartesian(in, &R.Mol_C); }, 3);
  }
  std::vector<const Molecule_Type*> made;
  for (const auto& [code, m] : {std::pair{2, &R.Mol_S}, {1, &R.Mol_F}, {3, &R.Mol_C}, {4, &R.Mol_Z}})
    if (code != failed) made.push_back(m);
  if (std::string bad = non_finite_result(R, i, made); !bad.empty()) return bad;
  // The failure of the third conversion is reported (the module's flag is still set after it).
  if (MC::Molecule_Error) {
    const std::string mess = fixfmt::trimmed(MC::Molecule_Error_Text);
    put(Rep, write("(/,a,i2)", " => ERROR for Molecule #", i));
    put(Rep, write("(a,/)", "   " + mess));
    put(Con, write("(/,a,i2)", " => ERROR for Molecule #", i));
    put(Con, write("(a,/)", "    " + mess));
  }
  put(Rep, write("(/,a,i2)", " => OUTPUT MOLECULE #", i));
  if (failed != 2) MC::Write_Molecule(R.Mol_S, Rep);
  if (failed != 1) MC::Write_Molecule(R.Mol_F, Rep);
  if (failed != 3) MC::Write_Molecule(R.Mol_C, Rep);
  if (failed != 4) MC::Write_Molecule(R.Mol_Z, Rep);
  Write_Rigid_Body_Tpcr(R, failed);
  MC::Reset_Molecule_Error();
  return "";
}

}  // namespace

std::string Convert_Molecule_Coordinates(Ruvenda_State& R) {
  if (R.Cell_Given) KSX_Crystal_Metrics::write_crystal_cell(R.Cell, Rep);
  for (int i = 1; i <= R.N_Molecules; ++i) {
    const std::string bad = R.Has_XYZ_Frame[i - 1] ? convert_with_frame(R, i) : convert_without_frame(R, i);
    if (!bad.empty()) {
      MC::Reset_Molecule_Error();
      return bad;
    }
  }
  return "";
}

}  // namespace ruvenda
