// The binary map file: the structure, the settings of the run, the grid and density values and,
// after a peak search that found peaks, the atoms merged with the peaks.
#include <bit>
#include <cstdint>
#include <vector>

#include "fourier/run_driver.h"
#include "fourier/run_state.h"
#include "fourier/units.h"
#include "text/fixed_format.h"

namespace fourier {

namespace {

namespace fu = file_units;

void text(int unit, const std::string& s, std::size_t n) {
  const std::string f = fixfmt::pad(s, n);
  fu::write_bytes(unit, f.data(), f.size());
}

void real(int unit, double v) { fu::write_f32(unit, static_cast<float>(v)); }

// Appends the 4 little-endian bytes of v.
void put_f32(std::vector<unsigned char>& bytes, float v) {
  const std::uint32_t b = std::bit_cast<std::uint32_t>(v);
  for (int s = 0; s < 32; s += 8) bytes.push_back(static_cast<unsigned char>(b >> s));
}

}  // namespace

void Write_Map_Binary() {
  Fourier_Run_Type& R = Fourier_Run;
  R.Err = 0;
  const int u = Bin_Unit;
  if (fu::is_connected(u)) fu::close(u, false);
  if (fu::open_output(R.files, u, R.bin_file, fu::Mode::Replace, fu::Access::Stream) != fu::IO_OK) {
    Step_Open_Error("Opening the Binary File: " + fixfmt::trimmed(R.bin_file), u);
    return;
  }
  text(u, R.title, 80);
  text(u, R.release_text, 5);
  KSX_Crystal_Metrics::write_bin_crystal_cell(R.cell, u);
  KSX_Crystallographic_Symmetry::write_bin_spacegroup(R.spg, u);
  KSX_Atoms::Save_Bin_Atom_List(R.atoms, u);
  text(u, R.input_file, 150);
  text(u, R.bin_file, 150);
  text(u, R.hkl_file, 150);
  text(u, (R.file_mode & 2) ? R.atom_file : std::string(), 150);
  for (int c : R.refl_columns) fu::write_i32(u, c);
  fu::write_i32(u, R.list_option);
  real(u, R.dist_min);
  real(u, R.dist_max);
  real(u, R.angle_dmax);
  real(u, R.f000);
  real(u, R.scale);
  fu::write_i32(u, R.kind);
  real(u, R.s_min);
  real(u, R.s_max);
  real(u, R.sigma_factor);
  fu::write_i32(u, R.scan_given ? R.npeaks : 0);
  for (int k = 0; k < 3; ++k) fu::write_i32(u, R.grid[k]);
  real(u, R.rho_min);
  real(u, R.rho_max);
  for (double v : R.limits) real(u, v);
  for (double v : R.steps) real(u, v);
  real(u, R.rho_mean);
  real(u, R.rho_sigma);
  // The density plane by plane of the first index, each plane encoded into one block of bytes.
  const int n1 = R.rho.extent(1), n2 = R.rho.extent(2), n3 = R.rho.extent(3);
  std::vector<unsigned char> plane;
  plane.reserve(4 * static_cast<std::size_t>(std::max(n2, 0)) * static_cast<std::size_t>(std::max(n3, 0)));
  for (int i = 1; i <= n1; ++i) {
    plane.clear();
    for (int j = 1; j <= n2; ++j)
      for (int k = 1; k <= n3; ++k) put_f32(plane, static_cast<float>(R.rho(i, j, k)));
    fu::write_bytes(u, plane.data(), plane.size());
  }
  if (R.npeaks_found > 0) {
    ksx::Array<double, 2> m(4, R.npeaks_found);
    for (int p = 1; p <= R.npeaks_found; ++p) {
      const std::array<double, 5>& k = R.peaks[static_cast<std::size_t>(p - 1)];
      m(1, p) = k[0], m(2, p) = k[1], m(3, p) = k[2], m(4, p) = k[4];
    }
    KSX_Atoms::Xtal_Atom_List_Type combined;
    KSX_Atoms::Set_Peak_List(R.cell, R.atoms, R.npeaks_found, m, R.spg, combined);
    KSX_Atoms::Save_Bin_Atom_List(combined, u);
  }
  // Moved into place with the other results when the run has succeeded (Close_Fourier_Files).
}

}  // namespace fourier
