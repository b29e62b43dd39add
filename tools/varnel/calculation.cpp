// The powder pattern of one phase: work atoms (or a randomised supercell in P 1), unique
// reflections with their structure factors, and a sum of pseudo-Voigt peaks on a 2theta grid.
#include <cmath>
#include <complex>
#include <random>

#include "math/ksx_math_general.h"
#include "reflections/ksx_structure_factors.h"
#include "text/file_units.h"
#include "text/run_files.h"
#include "text/fixed_format.h"
#include "varnel.h"

namespace varnel {

namespace CS = KSX_Crystallographic_Symmetry;
namespace CM = KSX_Crystal_Metrics;
namespace SF = KSX_Structure_Factors;
namespace RU = KSX_Reflections_Utilities;
namespace AT = KSX_Atoms;
using fixfmt::F;
using fixfmt::I;

namespace {

// The two outputs have separate unit numbers, and the same numbers are used later to ask why an
// open or write failed.
constexpr int Pattern_Unit = 61;
constexpr int Report_Unit = 62;

// Failures travel through d.state, not through a return value. Being void, this can be returned
// directly from the void functions that call it. The message box is optional.
void report_error(Varnel_Data& d, const std::string& msg) {
  if (d.error_box) d.error_box(msg);
  d.state = 1;
}

// Strips blanks only, so a TAB stays. The npos test is needed because substr would throw on a text
// that is all blanks.
std::string trim(std::string_view s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

// Fortran NINT: halves away from zero.
int nint(double v) { return static_cast<int>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

// The supercell: every position of the cell's content copied into n1 x n2 x n3 cells, each
// displaced at random within a box of side equal to the random distortion.
void build_supercell(Varnel_Data& d, unsigned seed) {
  // Half the box side, turned into fractions of each subcell edge. A distortion of 0.2 with an
  // edge of 5 gives 0.1 / 5 = 0.02, so atoms move by at most 0.02 either way along that axis.
  const double h = 0.5 * d.random_distortion;
  const auto& abc = d.cell.cell_len;
  d.box_fractions = {h / abc[0], h / abc[1], h / abc[2]};
  CM::set_crystal_cell({abc[0] * d.n1, abc[1] * d.n2, abc[2] * d.n3}, d.cell.cell_ang, d.super_cell);
  // Nimrax dimensions of 0 or below make no supercell.
  if (CM::Crys_Error || d.n1 < 1 || d.n2 < 1 || d.n3 < 1)
    return report_error(d, "The Nimrax dimensions give no supercell: each must be 1 or more!");

  struct Position { std::array<double, 3> x; std::string chem; double biso; };
  // Holds one entry per orbit point. The symmetry is used up here, which is why the supercell is
  // then treated in P 1: applying the space group again would count atoms twice.
  std::vector<Position> content;
  for (int a = 0; a < d.atoms.N_Atoms; ++a) {
    const auto& at = d.atoms.Atom[a];
    int mult = 0;
    std::vector<std::array<double, 3>> orb;
    CS::get_orbit(at.X, d.spg, mult, orb);
    for (int m = 0; m < mult; ++m) content.push_back({orb[m], at.Chem_Symbol, at.Biso});
  }
  d.p1 = SpaceGroup_Type{};
  // "P 1" is always known: this cannot fail.
  CS::Set_SpaceGroup("P 1", d.p1);

  // The leading 1LL makes the whole product run in long long. 2 x 2 x 2 cells with 8 positions
  // each need 64 atoms.
  const long long total = 1LL * d.n1 * d.n2 * d.n3 * static_cast<long long>(content.size());
  bool err = false;
  AT::Init_Atom_List(static_cast<int>(total), d.work_atoms, &err);
  if (err) return report_error(d, "Error allocating the atom list");

  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> uni(0.0, 1.0);
  int n = 0;
  for (int i = 0; i < d.n1; ++i)
    for (int j = 0; j < d.n2; ++j)
      for (int k = 0; k < d.n3; ++k)
        for (const auto& p : content) {
          // The three draws happen in this order for each atom, so changing the loop order or
          // adding a draw gives other displacements for the same seed.
          const double r1 = uni(gen), r2 = uni(gen), r3 = uni(gen);
          auto& at = d.work_atoms.Atom[n++];
          // Cell indices start at 0 and fill two digits, with stars from 100 on. Fe in cell 0, 1,
          // 2 becomes Fe_000102. Atoms of one element in the same cell share a label, so a label
          // does not identify an atom.
          auto two = [](int v) { return v >= 100 ? std::string("**") : I(v, 2, 2); };
          at.Label = trim(p.chem) + "_" + two(i) + two(j) + two(k);
          at.Chem_Symbol = p.chem;
          at.Species = p.chem;
          // 2r - 1 maps the draw from [0, 1) to [-1, 1), in units of half the box. Dividing by the
          // cell count turns subcell fractions into supercell fractions: i = 1, n1 = 2, x = 0.25
          // and r1 = 0.5 give (1 + 0 + 0.25) / 2 = 0.625.
          at.X = {(i + (2 * r1 - 1) * d.box_fractions[0] + p.x[0]) / d.n1,
                  (j + (2 * r2 - 1) * d.box_fractions[1] + p.x[1]) / d.n2,
                  (k + (2 * r3 - 1) * d.box_fractions[2] + p.x[2]) / d.n3};
          at.Occ = 1.0;
          at.Biso = p.biso;
        }
  d.work_atoms.N_Atoms = n;
}

// Turns the structure factor module's global error flag into this run's error state. True means
// the caller must stop.
bool sf_failed(Varnel_Data& d) {
  if (!SF::SFac_Error) return false;
  report_error(d, SF::SFac_Error_Text.substr(0, 150));
  return true;
}

// Writes the title, then start, step and end of the 2theta range, then the intensities. The caller
// judges success by status alone, whether the open or the close failed.
void write_pattern_file(const Varnel_Data& d, file_units::Run_Files& files, const std::string& name, int& status) {
  status = file_units::open_output(files, Pattern_Unit, name, file_units::Mode::Replace);
  if (status != file_units::IO_OK) return;
  const auto& p = d.pattern;
  file_units::write_line(Pattern_Unit, "!" + p.title);
  file_units::write_line(Pattern_Unit, F(d.job.thmin, 10, 4) + F(d.job.step, 10, 4) + F(d.job.thmax, 10, 4));
  std::string line;
  for (int i = 0; i < p.npts; ++i) {
    // The background is added only to the printed value; the intensities kept in d.pattern stay
    // without it.
    line += F(p.ycalc[i] + d.job.bkg, 16, 4);
    // Eight values go on a line, and the second condition writes out a short last line: 10 points
    // give lines of 8 and 2.
    if ((i + 1) % 8 == 0 || i + 1 == p.npts) {
      file_units::write_line(Pattern_Unit, line);
      line.clear();
    }
  }
  status = file_units::close(Pattern_Unit);
}

// Runs after the calculation, since it prints the work atoms, the reflections and, for a
// supercell, the box fractions that build_supercell stored.
void write_report(const Varnel_Data& d, file_units::Run_Files& files, const std::string& name, int& status) {
  const int u = Report_Unit;
  status = file_units::open_output(files, u, name, file_units::Mode::Replace);
  if (status != file_units::IO_OK) return;
  auto put = [u](const std::string& s) { file_units::write_line(u, s); };
  put("");
  put("");
  put("              ------ PROGRAM: POWDER PATTERN CALCULATION  ------");
  put("                     ---- Version 0.1 April-2009----");
  put("    ***********************************************************************");
  put("    * Calculates powder diffraction patterns from a *.KXF or a *.CIF file *");
  put("    ***********************************************************************");
  put("                            (THK- April 2009 )");
  put("");
  CM::write_crystal_cell(d.cell, u);
  CS::write_spacegroup(d.spg, u);
  if (d.supercell) {
    put("");
    put(" -- SUPERCELL Calculations, atoms randomly generated around ideal positions");
    put(" -- The Effective Space Group after atom ramdomization is 'P 1' ");
    put(" -- Box side for atom generation in angstroms: " + F(d.random_distortion, 8, 4));
    put("    Nimrax : " + I(d.n1, 3) + " x " + I(d.n2, 3) + " x " + I(d.n3, 3));
    put("    Fractional (Subcell) Box Values for atom generation: " + F(d.box_fractions[0], 9, 5) +
        F(d.box_fractions[1], 9, 5) + F(d.box_fractions[2], 9, 5));
    CM::write_crystal_cell(d.super_cell, u);
    put("");
    put("    THE LIST OF RAMDOMLY GENERATED ATOMS IS GIVEN BELOW .... ");
  }
  AT::Write_Atoms_Table(d.work_atoms, std::nullopt, u);
  put(" ");
  put(" ");
  put("");
  put(d.job.radiation == 0 ? " => CALCULATION OF X-RAY POWDER DIFFRACTION PATTERN "
                           : " => CALCULATION OF NEUTRON POWDER DIFFRACTION PATTERN");
  const auto& j = d.job;
  put(" => Resolution parameters UVWX: " + F(j.u, 10, 5) + F(j.v, 10, 5) + F(j.w, 10, 5) + F(j.x, 10, 5));
  put(" => Lambda: " + F(j.lambda, 10, 5));
  put(" => Background level: " + F(j.bkg, 10, 5) + " counts");
  put(" => Lorentzian and Gaussian sizes: " + F(j.ls, 10, 2) + F(j.gs, 10, 2));
  put(" => 2Theta range and step: " + F(j.thmin, 10, 5) + F(j.step, 10, 5) + F(j.thmax, 10, 5));
  put(" => Maximum sin(Theta)/Lambda (for generating reflections): " + F(j.sintlmax, 10, 5));
  if (d.refl_list) SF::Write_SF_List(u, d.reflections, j.radiation == 0 ? "XRA" : "NUC");
  status = file_units::close(u);
}

}  // namespace

void Set_Start_Values(Varnel_Job& job) {
  job = Varnel_Job{};
  Update_Max_Stl(job);
}

void Update_Max_Stl(Varnel_Job& job) {
  const double thmax = std::min((job.thmax + 10.0) / 2.0, 90.0);
  job.sintlmax = KSX_Math_General::sind_sp(static_cast<float>(thmax)) / job.lambda;
}

// Gaussian and Lorentzian of the same full width h, each with unit area, mixed by eta. At x = h /
// 2 both have fallen to half their height. h must not be zero.
double Pseudo_Voigt_Value(double x, const std::array<double, 2>& h_eta) {
  const double h = h_eta[0], eta = h_eta[1];
  const double x2 = x * x / (h * h);
  return (1.0 - eta) * (0.93943727 / h) * std::exp(-2.7725887 * x2) +
         eta * (0.63661975 / h) / (1.0 + 4.0 * x2);
}

// Number of widths to sum on each side of a peak. Lorentzian tails fall off slowly, so a larger
// eta needs a wider range: eta 0.24 rounds to 2 and gives 25, eta 0.25 rounds to 3 and gives 45.
double Half_Range_Factor(double eta) {
  const int m = nint(10.0 * eta);
  if (m <= 2) return 25.0;
  if (m <= 5) return 45.0;
  if (m <= 7) return 60.0;
  return 90.0;
}

Peak_Shape Peak_At(const Varnel_Job& job, double cos_theta, double tan_theta) {
  // The factor is 180 / pi, so the size broadening comes out in degrees like the 2theta grid.
  // Lambda 1.54 and a size of 1000 give about 0.088 degrees where cos theta is near 1.
  const double k = job.lambda * 57.29577951308232;
  const double hl = (k / job.ls) / cos_theta + job.x * tan_theta;
  // The Gaussian terms are added as squares, so u, v and w are in squared degrees, while x in the
  // Lorentzian width is in degrees.
  const double hg = std::sqrt((k / job.gs) * (k / job.gs) / (cos_theta * cos_theta) + job.w +
                              (job.u * tan_theta + job.v) * tan_theta);
  const double h = KSX_Math_General::tch_fwhm(hg, hl);
  const double q = hl / h;
  const double eta = std::max(KSX_Math_General::tch_eta(q), 1.0e-6);
  return {h, eta, Half_Range_Factor(eta)};
}

void Sum_Pattern_Profile(const Varnel_Job& job, const Refl_List_Type& reflex, Diffraction_Pattern& pat) {
  pat = Diffraction_Pattern{};
  // The 1 counts the starting point and the 0.02 keeps rounding in the quotient from losing the
  // last one. From 10 to 20 in steps of 0.1, 101.02 is cut to 101 points.
  const int n = static_cast<int>((job.thmax - job.thmin) / job.step + 1.02);
  KSX_Diffraction_Patterns::Allocate_Diffraction_Pattern(pat, n);
  pat.title = Pattern_Title(job).substr(0, 180);
  pat.scat_var = "2-Theta";
  pat.source_label = "Calculated Pattern";
  pat.xmin = job.thmin;
  pat.xmax = job.thmax;
  pat.step = job.step;
  pat.constant_step = true;
  pat.wavelength1 = job.lambda;
  pat.wavelength2 = job.lambda;
  pat.ratio21 = 0.0;
  for (int i = 0; i < n; ++i) {
    pat.x[i] = job.thmin + i * job.step;
    pat.ycalc[i] = 0.0;
  }
  pat.ycalc_present = true;
  // Without a reflection list the result is still a complete grid, with zero intensity throughout.
  if (!reflex.refl) return;
  for (int r = 0; r < reflex.nref; ++r) {
    const auto& rf = (*reflex.refl)[r];
    const double sint = rf.stl * job.lambda;
    const double cost = std::sqrt(std::abs(1.0 - sint * sint));
    const double tant = sint / cost;
    const double tth = 2.0 * KSX_Math_General::asind_sp(static_cast<float>(sint));
    const Peak_Shape pk = Peak_At(job, cost, tant);
    const double reach = pk.half_range * pk.fwhm;
    // These indices count from 1, hence the j - 1 below. The clamps keep them inside the grid for
    // peaks whose range runs past either end.
    const int first = std::max(KSX_Math_General::locate_r(pat.x, n, tth - reach), 1);
    const int last = std::min(KSX_Math_General::locate_r(pat.x, n, tth + reach), n);
    // Lorentz factor 0.5 / (cos theta sin^2 theta). X-rays (unpolarised, no monochromator) also
    // take the polarisation factor 1 + cos^2 2theta: without it the X-ray line intensities are
    // plainly wrong (up to twice too strong at high angles against the low-angle lines).
    double weight = rf.mult * job.scalef * rf.fcalc * rf.fcalc * 0.5 / (cost * sint * sint);
    if (job.radiation == 0) {
      // Double-angle identity, which saves computing another cosine. sin theta = 0.5 gives cos
      // 2theta = 0.5 and a factor of 1.25.
      const double cos2t = 1.0 - 2.0 * sint * sint;
      weight *= 1.0 + cos2t * cos2t;
    }
    for (int j = first; j <= last; ++j)
      pat.ycalc[j - 1] += weight * Pseudo_Voigt_Value(pat.x[j - 1] - tth, {pk.fwhm, pk.eta});
  }
}

std::string Pattern_Title(const Varnel_Job& job) {
  return trim(job.title) + " " + " => lambda,Ls,Gs: " + F(job.lambda, 7, 4) + F(job.ls, 7, 1) + F(job.gs, 7, 1);
}

// A blank field with code quartz gives quartz_varnel.dat, run1 becomes run1.dat, and a name that
// already contains .dat is kept.
std::string Pattern_File_Name(const std::string& field, const std::string& code) {
  std::string name = trim(field.substr(0, std::min<std::size_t>(field.size(), 80)));
  if (name.empty()) name = trim(code) + "_varnel";
  if (name.find(".dat") == std::string::npos) name += ".dat";
  return name;
}

// Success shows only as d.state still being 0 on return. The steps depend on each other: work
// atoms, reflections, structure factors, scale, profile, then the two files.
void Calc_Powder_Pattern(Varnel_Data& d, unsigned seed) {
  d.state = 0;
  const auto& j = d.job;
  // Written as !(x > 0) so that a NaN is refused along with zero and negative values.
  if (!(j.step > 0.0) || j.thmax < j.thmin || !(j.lambda > 0.0) || !(j.ls > 0.0) || !(j.gs > 0.0))
    return report_error(d, "The 2Theta step, the wavelength and the sizes must be positive, and 2Theta end not below 2Theta start!");
  if (d.supercell) {
    build_supercell(d, seed);
    if (d.state != 0) return;
  } else {
    bool err = false;
    AT::Init_Atom_List(d.atoms.N_Atoms, d.work_atoms, &err);
    if (err) return report_error(d, "Error allocating the atom list");
    // The calculation works on a copy, so preparing the scattering species leaves the atoms of
    // d.atoms as they were read.
    for (int i = 0; i < d.atoms.N_Atoms; ++i) d.work_atoms.Atom[i] = d.atoms.Atom[i];
    d.work_atoms.N_Atoms = d.atoms.N_Atoms;
  }
  // Cell and group must switch together with the work atoms: the supercell list is already fully
  // expanded and its coordinates refer to the large cell.
  const Cell_Type& cell = d.supercell ? d.super_cell : d.cell;
  const SpaceGroup_Type& grp = d.supercell ? d.p1 : d.spg;

  const int mult = d.supercell ? 1 : 2 * grp.Num_Ops;
  const int maxref = RU::get_maxnumref(j.sintlmax, cell.cell_volume, 0.0, mult);
  d.reflections = Refl_List_Type{};
  RU::hkl_uni_refllist(cell, grp, true, 0.0, j.sintlmax, "s", maxref, d.reflections);

  // The flag is global to the module, so an error left by an earlier run would otherwise stop this
  // one.
  SF::SFac_Error = false;
  if (j.radiation == 0)
    SF::Init_Scattering_Species(d.work_atoms, "XRA", j.lambda);
  else
    SF::Init_Scattering_Species(d.work_atoms, "NUC");
  if (sf_failed(d)) return;
  const std::string rad = j.radiation == 0 ? "X" : "N";
  if (d.reflections.refl) {
    for (int r = 0; r < d.reflections.nref; ++r) {
      auto& rf = (*d.reflections.refl)[r];
      double sf2 = 0.0;
      std::complex<double> fc;
      SF::Calc_Single_SF("P", rad, rf.hkl, rf.stl * rf.stl, d.work_atoms, grp, sf2, nullptr, &fc);
      if (SF::SFac_Error) break;
      // sf2 is the squared modulus; the profile sum squares fcalc again for the intensity.
      rf.fcalc = std::sqrt(sf2);
      rf.f_real = fc.real();
      rf.f_imag = fc.imag();
      rf.phase = KSX_Math_General::atan2d_sp(static_cast<float>(fc.imag()), static_cast<float>(fc.real()));
    }
  }
  if (sf_failed(d)) return;
  // Must be set before the profile is summed, as every peak weight contains it. It replaces any
  // scale factor already in the job.
  d.job.scalef = cell.rcell_volume;

  Sum_Pattern_Profile(d.job, d.reflections, d.pattern);

  int status = 0;
  // Neither result replaces the job file the calculation comes from, nor the other result.
  file_units::Run_Files files;
  // The job file has to be noted before either output is opened, or the open could not know to
  // spare it.
  file_units::note_input(files, d.file_name);
  write_pattern_file(d, files, d.powfile, status);
  if (status != file_units::IO_OK)
    return report_error(d, " => Error writing file: " + d.powfile + " (" +
                               file_units::output_failure_reason(files, Pattern_Unit) + ")");
  // Reached only once the pattern file has been written and closed, so a failure there leaves no
  // new report.
  const std::string report = trim(d.code) + ".powder";
  write_report(d, files, report, status);
  if (status != file_units::IO_OK)
    return report_error(d, " => Error writing file: " + report + " (" + file_units::output_failure_reason(files, Report_Unit) + ")");
}

}  // namespace varnel
