// The listing of a run: the file names, cell, space group, synthesis summary, atoms, peaks and
// the optional lists of the atoms in the cell, the reflections and the distances.
#include <filesystem>

#include "formats/ksx_structure_geometry.h"
#include "fourier/run_driver.h"
#include "fourier/run_state.h"
#include "text/fixed_format.h"

namespace fourier {

namespace {

namespace fu = file_units;

// The error code overload reports a failure as false instead of throwing, so a name that can't be
// checked counts as absent, as do an empty name and a directory.
bool exists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && std::filesystem::is_regular_file(name, ec);
}

// Prints R.title_line, which Write_Fourier_Listing has to set before its first heading; called
// earlier, this would show the title left from before.
void section_head(int unit, const std::string& name) {
  const Fourier_Run_Type& R = Fourier_Run;
  fu::write_line(unit, " !----");
  fu::write_line(unit, " !----  FOURIER  PROGRAM " + R.version_text);
  fu::write_line(unit, " !----     " + name);
  fu::write_line(unit, " !----  " + fixfmt::trimmed(R.title_line));
  fu::write_line(unit, " !----");
  fu::write_line(unit, " ");
}

// The peaks as the library's peak matrix: column p holds x, y, z and the height of peak p.
ksx::Array<double, 2> peak_matrix() {
  const Fourier_Run_Type& R = Fourier_Run;
  // At least one column is allocated, so a run without peaks still yields a valid matrix. Its
  // single column then holds no peak, which is why the count travels separately to Set_Peak_List.
  ksx::Array<double, 2> m(4, std::max(R.npeaks_found, 1));
  for (int p = 1; p <= R.npeaks_found; ++p) {
    const std::array<double, 5>& k = R.peaks[static_cast<std::size_t>(p - 1)];
    // A peak record has five values and the one at index 3 is passed over: the height in row 4
    // comes from index 4.
    m(1, p) = k[0], m(2, p) = k[1], m(3, p) = k[2], m(4, p) = k[4];
  }
  return m;
}

}  // namespace

void Write_Fourier_Listing(int unit) {
  Fourier_Run_Type& R = Fourier_Run;
  using fixfmt::F;
  using fixfmt::I;
  std::string t = fixfmt::trimmed(R.title);
  const std::size_t p = t.find_first_not_of(' ');
  t = p == std::string::npos ? std::string() : t.substr(p);
  if (t.size() > 75) t.resize(75);
  // A title longer than 72 characters keeps its first 72 and gains three dots, so an 80-character
  // title becomes 75 characters long.
  if (t.size() > 72) t = t.substr(0, 72) + "...";
  R.title_line = t;
  const std::string t7(7, ' ');

  section_head(unit, "Files Information");
  if (exists(R.input_file)) fu::write_line(unit, t7 + "  Input Data:  " + R.input_file);
  // An assigned listing unit is enough to print the name, even when no regular file of that name
  // exists at this moment.
  if (exists(R.listing_file) || R.listing_unit > 0) fu::write_line(unit, t7 + " Output Data:  " + R.listing_file);
  if (exists(R.hkl_file)) fu::write_line(unit, t7 + " HKL- F Data:  " + R.hkl_file);
  if (exists(R.atom_file)) fu::write_line(unit, t7 + "   Atom Data:  " + R.atom_file);
  if (R.bin_given) fu::write_line(unit, t7 + " Binary Data:  " + R.bin_file);
  if (R.scan_given) fu::write_line(unit, t7 + "  Peaks Data:  " + R.peaks_file);
  fu::write_line(unit, " ");

  section_head(unit, "Cell parameters Information");
  KSX_Crystal_Metrics::write_crystal_cell(R.cell, unit);
  fu::write_line(unit, " ");
  section_head(unit, "Space Group Information");
  KSX_Crystallographic_Symmetry::write_spacegroup(R.spg, unit);
  fu::write_line(unit, " ");
  section_head(unit, "FFT Information");
  Write_Synthesis_Summary(unit);

  if (R.atoms.N_Atoms > 0) {
    section_head(unit, "Atoms Information");
    KSX_Atoms::Write_Atoms_Table(R.atoms, 0, unit);
    fu::write_line(unit, " ");
  }
  if (R.npeaks_found > 0) {
    section_head(unit, "Scan Peaks Information");
    Write_Peaks_Table(unit);
    fu::write_line(unit, " ");
  }
  // list_option is a set of bits: bit 0 asks for this list and bit 1 for the distances below, so a
  // value of 3 gives both.
  if ((R.list_option & 1) && R.atoms.N_Atoms > 0) {
    section_head(unit, "Atoms List in the Unit Cell");
    KSX_Atoms::Xtal_Atom_List_Type expanded;
    // The expansion goes into a local list, so the table of the whole cell doesn't add atoms to
    // R.atoms, which the distance section still needs as it was read.
    KSX_Atoms::Expand_Atom_List(R.spg, R.atoms, expanded, true);
    KSX_Atoms::Write_Atoms_Table(expanded, 0, unit);
    fu::write_line(unit, " ");
  }
  if (R.sflist_mode) {
    section_head(unit, "Structure factors list in the reflections file");
    fu::write_line(unit, "");
    fu::write_line(unit, "  LIST OF HKL AND STRUCTURE FACTORS READ FROM " + R.hkl_file);
    fu::write_line(unit, "  " + std::string(69, '=') + " ");
    fu::write_line(unit, "");
    fu::write_line(unit, "        H   K   L     Obs-SFactor   Calc-SFactor      Phase    2sinTheta/Lambda");
    // The widths follow the heading: 5 blanks and three indices of 4 put H, K and L in columns 9,
    // 13 and 17, under their letters.
    for (const Refl_Type& r : R.refl)
      fu::write_line(unit, "     " + I(r.hkl[0], 4) + I(r.hkl[1], 4) + I(r.hkl[2], 4) + "   " + F(r.fobs, 14, 5) + F(r.fcalc, 14, 5) +
                               F(r.phase, 14, 3) + F(r.stl, 16, 5));
    for (int i = 0; i < 3; ++i) fu::write_line(unit, "");
  }
  if (R.list_option & 2) {
    section_head(unit, "List of Distance/Angles (Atoms - Peaks)");
    KSX_Atoms::Xtal_Atom_List_Type combined;
    // Atoms and peaks are merged into one list, so a single distance calculation covers both. This
    // section has no test on either count and is also written when one of them is zero.
    KSX_Atoms::Set_Peak_List(R.cell, R.atoms, R.npeaks_found, peak_matrix(), R.spg, combined);
    fu::write_line(unit, " ");
    fu::write_line(unit, "   In the following list <Chem> corresponds to the number of the peak that ");
    fu::write_line(unit, "   is close to a given atom, or to ** when no atom is close to the found peak");
    KSX_Atoms::Write_Atoms_Table(combined, 0, unit);
    fu::write_line(unit, " ");
    // The flag is shared by the whole geometry module and is tested after the call. Clearing it
    // first keeps an error of an earlier calculation from being reported for this one.
    KSX_Structure_Geometry::Geometry_Error = false;
    KSX_Structure_Geometry::Calc_Dist_Angle_Table(R.dist_max, R.angle_dmax, R.cell, R.spg, combined,
                                                  unit);
    if (KSX_Structure_Geometry::Geometry_Error) {
      fu::write_line(unit, "");
      fu::write_line(unit, KSX_Structure_Geometry::Geometry_Error_Text);
      fu::write_line(unit, " WARNING: Further distance calculations suppressed! ");
    }
    fu::write_line(unit, " ");
  }
}

}  // namespace fourier
