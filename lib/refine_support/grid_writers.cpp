/*
 * Writes a density grid as a VTK structured grid with raw appended binary data, and a crystal
 * structure as PDB text with the symmetry images of its atoms. Both writers clear the shared error
 * flag and text, open the target for replacement, and carry a running ok flag that stops further
 * output after the first failed write. They end in the same closing step, which keeps, discards or
 * hands over the unit. Failures are reported only through the shared error state, so callers must
 * check it after the call and before the next one clears it.
 */
#include "refine_support/ksx_grid_writers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "math/ksx_math_general.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Grid_Writers {

namespace {

// Strips trailing blanks only, not tabs; a text of blanks alone becomes empty, so a blank Name
// leaves just the extension as path.
std::string rtrim(std::string_view s) {
  const auto e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

void set_error(const std::string& text) {
  Grid_Writers_Error = true;
  Grid_Writers_Error_Text = text.substr(0, 150);
}

// " (<reason>)", the system's reason for the last failed open or close of lun; blank without.
std::string reason(int lun) {
  const std::string r = file_units::failure_reason(lun);
  return r.empty() ? std::string() : " (" + r + ")";
}

// Opens path for replacement on a free unit; reports the failure and returns -1.
int open_replace(const std::string& path, file_units::Access access) {
  int lun = 0;
  KSX_String_Utilities::get_logunit(lun);
  // The reason is asked for only when a unit was obtained, since without one there is no failed
  // open to look up.
  if (lun <= 0 || file_units::open(lun, path, file_units::Mode::Replace, access) != 0) {
    set_error(" Error opening the file: " + path + (lun <= 0 ? std::string() : reason(lun)));
    return -1;
  }
  return lun;
}

// Closes the unit, keeping the file only when every write succeeded; a complete file asked to be
// held stays on its open unit for the caller.
void finish(int lun, bool ok, const std::string& path, int* held_unit) {
  // On this path the caller owns the open unit and must close it. After a failure the caller's
  // value stays at the 0 set on entry to the writer.
  if (ok && held_unit != nullptr) {
    *held_unit = lun;
    return;
  }
  if (!ok) {
    file_units::close(lun, false);
    set_error(" Error writing the file: " + path + reason(lun));  // the reason of the failed write
    return;
  }
  if (file_units::close(lun, true) != 0) set_error(" Error writing the file: " + path + reason(lun));
}

// Writes the values as 4-byte little-endian reals in one block.
bool write_f32_block(int lun, const std::vector<float>& values) {
  std::vector<unsigned char> bytes;
  bytes.reserve(4 * values.size());
  for (float v : values) {
    // Shifting the bit pattern out from the low byte gives the same file on any host: 1.0f is
    // 0x3F800000 and is written as 00 00 80 3F.
    const std::uint32_t b = std::bit_cast<std::uint32_t>(v);
    for (int s = 0; s < 32; s += 8) bytes.push_back(static_cast<unsigned char>(b >> s));
  }
  return file_units::write_bytes(lun, bytes.data(), bytes.size()) == 0;
}

}  // namespace

// Handles a grid that may be absent, then passes on to the reference overload. The error state is
// cleared here as well because the null case returns before that overload would do it.
void Write_Density_Vts(const ksx::Array<double, 3>* rho, const KSX_Crystal_Metrics::Cell_Type& Cell,
                       double x1, double x2, double y1, double y2, double z1, double z2,
                       std::string_view Name, int* held_unit) {
  if (held_unit != nullptr) *held_unit = 0;
  Grid_Writers_Error = false;
  Grid_Writers_Error_Text.clear();
  if (rho == nullptr) {
    set_error(" No density grid given: the file " + rtrim(Name) + ".vts is not written");
    return;
  }
  Write_Density_Vts(*rho, Cell, x1, x2, y1, y2, z1, z2, Name, held_unit);
}

void Write_Density_Vts(const ksx::Array<double, 3>& rho, const KSX_Crystal_Metrics::Cell_Type& Cell,
                       double x1, double x2, double y1, double y2, double z1, double z2,
                       std::string_view Name, int* held_unit) {
  if (held_unit != nullptr) *held_unit = 0;
  Grid_Writers_Error = false;
  Grid_Writers_Error_Text.clear();
  const std::string path = rtrim(Name) + ".vts";
  const int nx = rho.extent(1), ny = rho.extent(2), nz = rho.extent(3);
  // The product is formed in 64 bits, since 2000 points along each axis already make 8e9, beyond
  // an int. A negative extent counts as an empty grid.
  const long long n = (nx < 0 || ny < 0 || nz < 0)
                          ? 0
                          : static_cast<long long>(nx) * ny * nz;
  // The block sizes are 4-byte counts; the storage must hold exactly the grid.
  if (static_cast<long long>(rho.size()) != n) {
    set_error(" Density grid of wrong size: the file " + path + " is not written");
    return;
  }
  // The density offset, 12 * n + 4, is the largest number the layout needs, so this test also
  // covers both byte counts cast to 32 bits below. The largest grid accepted has 178956970 points.
  if (12 * n + 4 > INT32_MAX) {
    set_error(" Density grid too large for the VTK file " + path);
    return;
  }
  const int lun = open_replace(path, file_units::Access::Stream);
  if (lun < 0) return;

  bool ok = true;
  // Once ok is false the short circuit skips the write, so later calls are harmless and nothing
  // follows a failed piece.
  auto line = [&](const std::string& s) {
    std::string t = s + '\n';
    ok = ok && file_units::write_bytes(lun, t.data(), t.size()) == 0;
  };
  // Extents are inclusive point indices, so 4 points along x read "0 3".
  const std::string ext = "0 " + std::to_string(nx - 1) + " 0 " + std::to_string(ny - 1) + " 0 " +
                          std::to_string(nz - 1);
  line("<?xml version=\"1.0\"?>");
  line("<VTKFile byte_order=\"LittleEndian\" version=\"0.1\" type=\"StructuredGrid\">");
  line("<StructuredGrid WholeExtent=\"" + ext + "\">");
  line("<Piece Extent=\"" + ext + "\">");
  line("<Points>");
  line("<DataArray NumberOfComponents=\"3\" offset=\"0\" type=\"Float32\" Name=\"points\" "
       "format=\"appended\"/>");
  line("</Points>");
  line("<PointData scalars=\"density\">");
  // Offsets count from just after the underscore marker. The points block takes a 4-byte count
  // plus 12 bytes per point, so a 2 x 2 x 2 grid has its density at 12 * 8 + 4 = 100.
  line("<DataArray NumberOfComponents=\"1\" offset=\"" + std::to_string(12 * n + 4) +
       "\" type=\"Float32\" Name=\"density\" format=\"appended\"/>");
  line("</PointData>");
  line("</Piece>");
  line("</StructuredGrid>");
  line("<AppendedData encoding=\"raw\">");
  ok = ok && file_units::write_bytes(lun, "_", 1) == 0;
  ok = ok && file_units::write_i32(lun, static_cast<std::int32_t>(12 * n)) == 0;

  std::array<std::array<float, 3>, 3> m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = static_cast<float>(Cell.Cr_Orth_cel[i][j]);
  const float fx1 = static_cast<float>(x1), fy1 = static_cast<float>(y1),
              fz1 = static_cast<float>(z1);
  // The step divides by the number of points, not of intervals: from 0 to 1 with nx = 4 the points
  // are 0, 0.25, 0.5 and 0.75, and x2 itself is not written.
  const float dx = nx > 0 ? static_cast<float>((x2 - x1) / nx) : 0.0f;
  const float dy = ny > 0 ? static_cast<float>((y2 - y1) / ny) : 0.0f;
  const float dz = nz > 0 ? static_cast<float>((z2 - z1) / nz) : 0.0f;
  // Points and values are written a plane of constant z at a time.
  std::vector<float> block;
  for (int iz = 1; iz <= nz && ok; ++iz) {
    block.clear();
    for (int iy = 1; iy <= ny; ++iy)
      for (int ix = 1; ix <= nx; ++ix) {
        const std::array<float, 3> f{fx1 + static_cast<float>(ix - 1) * dx,
                                     fy1 + static_cast<float>(iy - 1) * dy,
                                     fz1 + static_cast<float>(iz - 1) * dz};
        // The matrix turns the fractional position into Cartesian coordinates, with x varying
        // fastest.
        for (int i = 0; i < 3; ++i) block.push_back(m[i][0] * f[0] + m[i][1] * f[1] + m[i][2] * f[2]);
      }
    // Plain assignment cannot hide an earlier failure, because the loop runs only while ok is
    // true.
    ok = write_f32_block(lun, block);
  }
  ok = ok && file_units::write_i32(lun, static_cast<std::int32_t>(4 * n)) == 0;
  // Values go out in storage order, so they match the points above only if the first index of rho
  // varies fastest in memory.
  const double* v = rho.data();
  const long long plane = static_cast<long long>(nx) * ny;
  // A zero plane cannot make this loop endless, since n is then zero too.
  for (long long i = 0; i < n && ok; i += plane) {
    block.clear();
    for (long long k = i; k < std::min(n, i + plane); ++k) block.push_back(static_cast<float>(v[k]));
    ok = write_f32_block(lun, block);
  }
  ok = ok && file_units::write_bytes(lun, "\n", 1) == 0;
  line("</AppendedData>");
  line("</VTKFile>");
  finish(lun, ok, path, held_unit);
}

void Write_Structure_Pdb(const KSX_Crystal_Metrics::Cell_Type& Cell,
                         const KSX_Crystallographic_Symmetry::SpaceGroup_Type& Group,
                         const KSX_Atoms::Xtal_Atom_List_Type& Atoms, std::string_view Name,
                         int* held_unit) {
  using fixfmt::F;
  if (held_unit != nullptr) *held_unit = 0;
  Grid_Writers_Error = false;
  Grid_Writers_Error_Text.clear();
  const std::string path = rtrim(Name) + ".pdb";
  const int lun = open_replace(path, file_units::Access::Sequential);
  if (lun < 0) return;
  bool ok = true;
  auto line = [&](const std::string& s) { ok = ok && file_units::write_line(lun, s) == 0; };

  line("TITLE     pdb (protein data bank) file generated by KESTRIX");
  line("CRYST1" + F(Cell.cell_len[0], 9, 3) + F(Cell.cell_len[1], 9, 3) + F(Cell.cell_len[2], 9, 3) +
       F(Cell.cell_ang[0], 7, 2) + F(Cell.cell_ang[1], 7, 2) + F(Cell.cell_ang[2], 7, 2) + " " +
       fixfmt::pad(rtrim(Group.HM_Symbol), 11) + fixfmt::I(Group.Multiplicity, 4));
  line("ORIGX1      1.000000  0.000000  0.000000        0.00000");
  line("ORIGX2      0.000000  1.000000  0.000000        0.00000");
  line("ORIGX3      0.000000  0.000000  1.000000        0.00000");
  // These rows take Cartesian coordinates back to fractional ones, the inverse of the conversion
  // applied to the atoms below, with no translation.
  for (int n = 0; n < 3; ++n)
    line("SCALE" + std::to_string(n + 1) + "    " + F(Cell.Orth_Cr_cel[n][0], 10, 6) +
         F(Cell.Orth_Cr_cel[n][1], 10, 6) + F(Cell.Orth_Cr_cel[n][2], 10, 6) + "     " +
         F(0.0, 10, 5));

  const int mult = std::min(std::max(Group.Multiplicity, 1), 192);
  std::vector<std::array<double, 3>> orbit;
  orbit.reserve(static_cast<std::size_t>(mult));
  long long serial = 0;
  // A negative N_Atoms is raised to 0 before the cast, which would otherwise turn it into a huge
  // unsigned count.
  const std::size_t na =
      std::min(Atoms.Atom.size(), static_cast<std::size_t>(std::max(Atoms.N_Atoms, 0)));
  for (std::size_t a = 0; a < na && ok; ++a) {
    const auto& at = Atoms.Atom[a];
    orbit.clear();
    orbit.push_back(KSX_Math_General::modulo_lat(at.X));
    // The atom's own reduced position stands for the first operation, so the loop starts at the
    // second. Each operation acts on orbit[0], not on the previous image.
    for (int j = 2; j <= mult; ++j) {
      const auto q = KSX_Math_General::modulo_lat(KSX_Crystallographic_Symmetry::applyso(
          Group.Ops[static_cast<std::size_t>(j - 1)], orbit[0]));
      bool is_new = true;
      // An atom on a symmetry element is mapped onto itself by some operations, and such repeats
      // are dropped. Images at 0.25 and 0.2500005 along one axis, equal on the others, differ by
      // 5e-7 and count as one.
      for (const auto& p : orbit)
        if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) < 1.0e-6) {
          is_new = false;
          break;
        }
      if (is_new) orbit.push_back(q);
    }
    const std::string sym = rtrim(at.Chem_Symbol);
    for (const auto& p : orbit) {
      ++serial;
      std::array<double, 3> c{};
      for (int i = 0; i < 3; ++i)
        c[i] = Cell.Cr_Orth_cel[i][0] * p[0] + Cell.Cr_Orth_cel[i][1] * p[1] +
               Cell.Cr_Orth_cel[i][2] * p[2];
      // PDB fields are found by column: the 14 blanks put x at column 31, and the 10 blanks put
      // the element symbol at column 77. Occupancy 1.00 and temperature factor 0.00 are constants,
      // not taken from the atom.
      line("ATOM  " + fixfmt::I(serial, 5) + fixfmt::A(sym, 5) + std::string(14, ' ') +
           F(c[0], 8, 3) + F(c[1], 8, 3) + F(c[2], 8, 3) + F(1.0, 6, 2) + F(0.0, 6, 2) +
           std::string(10, ' ') + fixfmt::pad(at.Chem_Symbol, 2));
    }
  }
  finish(lun, ok, path, held_unit);
}

}  // namespace KSX_Grid_Writers
