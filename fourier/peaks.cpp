// Peak search of the map, the occupancy of each peak's site, and the peak table of the peaks
// file and the listing.
#include <algorithm>

#include "fourier/run_driver.h"
#include "fourier/run_state.h"
#include "fourier/units.h"
#include "maps/ksx_density_maps.h"
#include "refine_support/ksx_console_messages.h"
#include "text/fixed_format.h"

namespace fourier {

namespace {
namespace fu = file_units;
}  // namespace

void Write_Map_Peaks() {
  Fourier_Run_Type& R = Fourier_Run;
  R.Err = 0;
  R.peaks.clear();
  R.npeaks_found = 0;
  if (R.npeaks <= 0) {
    Step_Error("Number of peaks to found is zero", "In file " + R.input_file);
    return;
  }
  // No map has more peaks than grid points: the table is never made larger.
  const double points = static_cast<double>(R.rho.extent(1)) * R.rho.extent(2) * R.rho.extent(3);
  if (R.npeaks > points) R.npeaks = static_cast<int>(points);
  ksx::Array<double, 2> found(4, std::max(R.npeaks, 1));
  int n = R.npeaks;
  KSX_Density_Maps::Search_Density_Peaks(R.rho, R.spg, R.cell, n, found, true);
  R.npeaks_found = n;
  R.npeaks = n;
  for (int p = 1; p <= n; ++p) {
    const std::array<double, 3> x{found(1, p), found(2, p), found(3, p)};
    R.peaks.push_back({x[0], x[1], x[2], KSX_Crystallographic_Symmetry::get_occ_site(x, R.spg), found(4, p)});
  }
  if (fu::open(Peaks_Unit, R.peaks_file, fu::Mode::Replace) != fu::IO_OK) {
    Step_Error("Opening the Peaks Information File: " + R.peaks_file);
    return;
  }
  // The table stays in its temporary file until the run has succeeded (Close_Fourier_Files).
  Write_Peaks_Table(Peaks_Unit);
}

void Write_Peaks_Table(int unit) {
  const Fourier_Run_Type& R = Fourier_Run;
  using fixfmt::F;
  fu::write_line(unit, std::string(7, ' ') + "Number of Peaks = " + fixfmt::I(R.npeaks_found, 5));
  fu::write_line(unit, " ");
  std::string head(60, ' ');
  const std::pair<int, const char*> heads[] = {{8, "Peak"}, {16, "x/a"}, {26, "y/b"}, {36, "z/c"}, {45, "Occ"}, {54, "Density"}};
  for (const auto& [col, text] : heads) head.replace(static_cast<std::size_t>(col - 1), std::string(text).size(), text);
  fu::write_line(unit, fixfmt::trimmed(head));
  fu::write_line(unit, " ");
  for (int p = 0; p < R.npeaks_found && p < static_cast<int>(R.peaks.size()); ++p) {
    const std::array<double, 5>& k = R.peaks[static_cast<std::size_t>(p)];
    fu::write_line(unit, fixfmt::A("Pk_" + std::to_string(p + 1), 11) + F(k[0], 10, 4) + F(k[1], 10, 4) + F(k[2], 10, 4) +
                             F(k[3], 10, 4) + F(k[4], 10, 4));
  }
}

}  // namespace fourier
