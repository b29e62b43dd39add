// Whole-program tests of Laue intensity data (Uni = 10): a synthetic Laue list of PbSO4, made
// here by a direct structure-factor summation with a Chebyshev incident spectrum, refined back
// from the perturbed start of examples/pbso4_laue; the control file the run writes continues
// the refinement; malformed intensity files stop with the file and line.

#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "program_test_support.h"

namespace program_tests {
namespace {

constexpr double two_pi = 6.283185307179586;

struct Site {
  const char* name;
  double b, x, y, z, biso, occ;
};

// The published structure of the example (neutron scattering lengths in 1e-12 cm).
const std::vector<Site> pbso4 = {
    {"Pb", 0.9405, 0.18790, 0.25, 0.16730, 0.78957, 0.5},
    {"S", 0.2847, 0.06330, 0.25, 0.68420, 0.78957, 0.5},
    {"O1", 0.5803, 0.90830, 0.25, 0.59580, 0.78957, 0.5},
    {"O2", 0.5803, 0.19430, 0.25, 0.54330, 0.78957, 0.5},
    {"O3", 0.5803, 0.08100, 0.02650, 0.80890, 0.78957, 1.0},
};
constexpr double cell_a = 8.478, cell_b = 5.398, cell_c = 6.958;
constexpr double true_scale = 1.25;
constexpr std::array<double, 3> true_flux = {0.6, -0.35, 0.12};
constexpr double lambda_min = 0.8, lambda_max = 3.2, lambda_norm = 1.5;

// The eight general positions of P n m a.
std::array<double, 3> general_position(int op, double x, double y, double z) {
  switch (op) {
    case 0: return {x, y, z};
    case 1: return {-x + 0.5, -y, z + 0.5};
    case 2: return {-x, y + 0.5, -z};
    case 3: return {x + 0.5, -y + 0.5, -z + 0.5};
    case 4: return {-x, -y, -z};
    case 5: return {x + 0.5, y, -z + 0.5};
    case 6: return {x, -y + 0.5, z};
    default: return {-x + 0.5, y + 0.5, z + 0.5};
  }
}

double stl(int h, int k, int l) {
  return 0.5 * std::sqrt(h * h / (cell_a * cell_a) + k * k / (cell_b * cell_b) + l * l / (cell_c * cell_c));
}

// |F|^2 summed over every atom of the cell.
double f2_direct(int h, int k, int l) {
  const double s = stl(h, k, l);
  std::complex<double> F = 0.0;
  for (const Site& a : pbso4)
    for (int op = 0; op < 8; ++op) {
      const auto r = general_position(op, a.x, a.y, a.z);
      const double phase = two_pi * (h * r[0] + k * r[1] + l * r[2]);
      F += a.occ * a.b * std::exp(-a.biso * s * s) * std::polar(1.0, phase);
    }
  return std::norm(F);
}

bool absent(int h, int k, int l) {
  if (h == 0 && (k + l) % 2 != 0) return true;
  if (l == 0 && h % 2 != 0) return true;
  return false;
}

double chebyshev(int j, double t) { return std::cos(j * std::acos(t)); }

double flux(double lambda) {
  const double lc = 0.5 * (lambda_min + lambda_max), dl = lambda_max - lambda_min;
  const double t = 2.0 * (lambda - lc) / dl, t0 = 2.0 * (lambda_norm - lc) / dl;
  double sum = 0.0;
  for (int j = 1; j <= 3; ++j) sum += true_flux[j - 1] * (chebyshev(j, t) - chebyshev(j, t0));
  return std::exp(-sum);
}

// Deterministic uniform numbers in [0, 1).
struct Lcg {
  std::uint64_t state = 20261219;
  double next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  }
};

// Every present reflection with 0.05 <= sin(theta)/lambda <= 0.6, about one in three of them,
// each seen at its own wavelength and detector angle: I = scale Lp Flux(lambda) F^2 / cos(nu),
// with counting noise of 2 % + 0.05.
// With monochromatic set, the same reflections at 1.2 A without Lorentz factor, spectrum and
// efficiency: I = scale F^2.
std::string synthetic_laue_list(bool monochromatic = false) {
  std::ostringstream out;
  out << (monochromatic ? "PbSO4 synthetic monochromatic neutron list: published structure\n"
                        : "PbSO4 synthetic neutron Laue list: published structure, Chebyshev spectrum\n");
  Lcg rng;
  char line[200];
  for (int h = -10; h <= 10; ++h)
    for (int k = -6; k <= 6; ++k)
      for (int l = -8; l <= 8; ++l) {
        const double s = stl(h, k, l);
        if (s < 0.05 || s > 0.6 || absent(h, k, l)) continue;
        if (rng.next() > 0.33) continue;
        const double top = std::min(lambda_max, 0.95 / s);
        const double lambda = monochromatic ? 1.2 : lambda_min + rng.next() * (top - lambda_min);
        const double nu = 50.0 * rng.next();
        const double d = 0.5 / s;
        const double lp = 4.0 * (d / lambda) * (d / lambda);
        const double io = monochromatic ? true_scale * f2_direct(h, k, l)
                                        : true_scale * lp * flux(lambda) * f2_direct(h, k, l) /
                                              std::cos(nu * two_pi / 360.0);
        const double sigma = 0.02 * io + 0.05;
        // Counting noise of one standard deviation (Box-Muller).
        const double u1 = std::max(rng.next(), 1.0e-12), u2 = rng.next();
        // A negative intensity would mark a member of an overlap group: none is written.
        const double noisy = std::max(0.0, io + sigma * std::sqrt(-2.0 * std::log(u1)) * std::cos(two_pi * u2));
        std::snprintf(line, sizeof line, "%4d%4d%4d %14.5f %12.5f  0.0 %9.5f  0.0 %8.3f %8.5f  0.0  0.0\n", h,
                      k, l, noisy, sigma, d, nu, lambda);
        out << line;
      }
  return out.str();
}

fs::path laue_scratch(const std::string& name) { return scratch("laue_" + name); }

fs::path example_dir() { return fs::path(KSX_EXAMPLES_DIR) / "pbso4_laue"; }

// The number of data lines of a list (its title excluded).
int data_lines(const std::string& list) { return static_cast<int>(lines_of(list).size()) - 1; }

// The job of the example in a fresh folder, with the list made here.
fs::path prepare_job(const std::string& name, const std::string& list) {
  const fs::path dir = laue_scratch(name);
  fs::copy_file(example_dir() / "pbso4laue.pcr", dir / "pbso4laue.pcr");
  write_text(dir / "pbso4_laue.int", list);
  return dir;
}

TEST(LaueProgram, ShippedListIsTheSyntheticOne) {
  EXPECT_EQ(read_file(example_dir() / "pbso4_laue.int"), synthetic_laue_list());
}

TEST(LaueProgram, SyntheticListIsRefinedBackAndTheWrittenControlFileContinues) {
  const std::string list = synthetic_laue_list();
  const fs::path dir = prepare_job("refine", list);
  const Run_Result run = run_program(dir, {"pbso4laue"});
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_NE(run.output.find("Convergence reached at this CYCLE"), std::string::npos) << run.output;
  // The reference reflections that no observation reached, not the list's size less the
  // observations (704 observations of 322 reflections would give -382).
  EXPECT_NE(run.output.find(" => Non measured reflections:    30\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(" => Non measured reflections%    9.317\n"), std::string::npos) << run.output;
  const std::vector<std::string> console = lines_of(run.output);

  // Every observation is linked to its unique reflection.
  const int n = data_lines(list);
  EXPECT_EQ(numbers_of(line_after(console, "Unasigned    reflections:", 0)), std::vector<double>{0.0});
  EXPECT_EQ(numbers_of(line_after(console, "Asigned      reflections:", 0)), std::vector<double>{double(n)});

  // The histogram of the observed wavelengths counts them all, between the pattern's limits.
  const std::vector<std::string> hist = lines_of(read_file(dir / "exp_wavelength_histogram.dat"));
  ASSERT_EQ(hist.size(), 11u);
  const std::vector<double> head = numbers_of(hist[0]);
  ASSERT_GE(head.size(), 3u);
  EXPECT_NEAR(head[0], lambda_min, 1e-5);
  EXPECT_NEAR(head[2], lambda_max, 1e-5);
  double counted = 0.0;
  for (std::size_t i = 1; i < hist.size(); ++i)
    for (double c : numbers_of(hist[i])) counted += c;
  EXPECT_EQ(counted, n);

  // Structure, scale and spectrum recovered within three standard deviations.
  const Summary sum = read_summary(dir / "pbso4laue.sum");
  for (const Site& a : pbso4) {
    const auto it = sum.atoms.find(a.name);
    ASSERT_NE(it, sum.atoms.end()) << a.name;
    const Refined_Atom& r = it->second;
    const double x = r.x < 0.0 ? r.x + 1.0 : r.x;
    EXPECT_NEAR(x, a.x, 3.0 * r.sx + 1e-5) << a.name;
    EXPECT_NEAR(r.y, a.y, 3.0 * r.sy + 1e-5) << a.name;
    EXPECT_NEAR(r.z, a.z, 3.0 * r.sz + 1e-5) << a.name;
    EXPECT_NEAR(r.b, a.biso, 3.0 * r.sb + 1e-3) << a.name;
    EXPECT_GT(r.sx, 0.0) << a.name;
  }
  const std::vector<std::string> lines = lines_of(read_file(dir / "pbso4laue.sum"));
  const std::vector<double> scale = numbers_of(line_after(lines, "=> Scale factors ( 1: 6):"));
  ASSERT_EQ(scale.size(), 2u);
  EXPECT_NEAR(scale[0], true_scale, 3.0 * scale[1]);
  for (int j = 0; j < 3; ++j) {
    const std::vector<double> c = numbers_of(line_after(lines, "incident spectrum", j + 1));
    ASSERT_EQ(c.size(), 2u);
    EXPECT_NEAR(c[0], true_flux[j], 3.0 * c[1]) << "coefficient " << j + 1;
  }
  const std::vector<double> chi2 = global_chi2(run.output);
  ASSERT_FALSE(chi2.empty());
  EXPECT_NEAR(chi2.back(), 1.0, 0.25);  // noise of one standard deviation
  EXPECT_NE(read_file(dir / "pbso4laue.sum").find("R-Factors and Chi2 for Integrated Intensity Pattern #  1"),
            std::string::npos);

  // The control file written by the run starts where the run ended.
  const Run_Result again = run_program(dir, {"pbso4laue"});
  ASSERT_EQ(again.status, 0) << again.output;
  const std::vector<double> chi2_again = global_chi2(again.output);
  ASSERT_FALSE(chi2_again.empty());
  // Started afresh, the first cycle would have the chi2 of the first run's first cycle.
  EXPECT_GT(chi2.front(), 5.0 * chi2.back());
  EXPECT_NEAR(chi2_again.front(), chi2.back(), 0.005 * chi2.back());
}

// The example's job turned into a monochromatic one: no spectrum, absorption or efficiency
// model, so no Lorentz factor either.
TEST(LaueProgram, MonochromaticListIsRefinedBackWithoutLaueCorrections) {
  std::string pcr = read_file(example_dir() / "pbso4laue.pcr");
  const std::size_t from = pcr.find("\nVARY flux_3"), to = pcr.find("!NCY");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  pcr.erase(from + 1, to - from - 1);
  pcr = replace_start(pcr, "         1         1         0         0", "         1         0         0         0");
  const fs::path dir = laue_scratch("mono");
  write_text(dir / "pbso4laue.pcr", pcr);
  write_text(dir / "pbso4_laue.int", synthetic_laue_list(true));
  const Run_Result run = run_program(dir, {"pbso4laue"});
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_NE(run.output.find("Convergence reached at this CYCLE"), std::string::npos) << run.output;
  const Summary sum = read_summary(dir / "pbso4laue.sum");
  for (const Site& a : pbso4) {
    const auto it = sum.atoms.find(a.name);
    ASSERT_NE(it, sum.atoms.end()) << a.name;
    const double x = it->second.x < 0.0 ? it->second.x + 1.0 : it->second.x;
    EXPECT_NEAR(x, a.x, 3.0 * it->second.sx + 1e-5) << a.name;
    EXPECT_NEAR(it->second.z, a.z, 3.0 * it->second.sz + 1e-5) << a.name;
  }
  const std::vector<double> scale =
      numbers_of(line_after(lines_of(read_file(dir / "pbso4laue.sum")), "=> Scale factors ( 1: 6):"));
  ASSERT_EQ(scale.size(), 2u);
  EXPECT_NEAR(scale[0], true_scale, 3.0 * scale[1]);
  // The written file keeps the monochromatic set block and runs again.
  EXPECT_NE(read_file(dir / "pbso4laue.pcr").find("Information about Monochromatic"), std::string::npos);
  const Run_Result again = run_program(dir, {"pbso4laue"});
  EXPECT_EQ(again.status, 0) << again.output;
}

// A list with line n (1 = title) replaced, or with lines added at its end.
std::string with_line(const std::string& list, int n, const std::string& text) {
  std::vector<std::string> lines = lines_of(list);
  lines[static_cast<std::size_t>(n - 1)] = text;
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

struct Bad_File {
  std::string name;
  int line;         // the line the message names (0: the message names none)
  std::string text;  // the replacement of that line ("" leaves the list as it is)
  std::string what;  // part of the message
  std::string dimensions = "";  // a tavrel.dim of the case
};

TEST(LaueProgram, MalformedListsStopWithTheFileAndLine) {
  const std::string list = synthetic_laue_list();
  const std::vector<Bad_File> cases = {
      {"truncated", 41, "   2   0   0     100.0", "Too few items"},
      {"non_numeric", 7, "   2   0   0     abc    5.0  0.0   4.239  0.0  10.0  1.2  0.0 0.0", "is not a number: abc"},
      {"fractional_index", 9, "   2.5   0   0     100.0    5.0  0.0   4.239  0.0  10.0  1.2  0.0 0.0", "must be integers"},
      {"too_many", 0, "", "Too many reflections, more than :     100",
       "MaxPOINT = 70000 !\nMaxREFLX = 100 !\nMaxPARAM = 500 !\nMaxOVERL = 2024 !\n"},
  };
  for (const Bad_File& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = prepare_job("bad_" + c.name, c.text.empty() ? list : with_line(list, c.line, c.text));
    if (!c.dimensions.empty()) write_text(dir / "tavrel.dim", c.dimensions);
    write_text(dir / "pbso4laue.sum", "earlier summary\n");
    const Run_Result run = run_program(dir, {"pbso4laue"});
    EXPECT_NE(run.status, 0) << run.output;
    if (c.line > 0) {
      EXPECT_NE(run.output.find("pbso4_laue.int  line: " + std::to_string(c.line)), std::string::npos) << run.output;
    } else {
      EXPECT_EQ(run.output.find("pbso4_laue.int  line:"), std::string::npos) << run.output;
    }
    EXPECT_NE(run.output.find(c.what), std::string::npos) << run.output;
    // The summary is that of the failed run, as far as it wrote it.
    EXPECT_NE(read_file(dir / "pbso4laue.sum").find(" => PCR file code: pbso4laue"), std::string::npos);
  }
}

}  // namespace
}  // namespace program_tests

namespace program_tests {
namespace {

// With Fou = 5 the Fourier list of the observations is reduced to one line per unique
// reflection under the group's Laue class (mmm: h, k, l up to their signs), and the data
// reduction listing is written beside it.
TEST(LaueProgram, FourierListOfMergedReflections) {
  const std::string list = synthetic_laue_list();
  const fs::path dir = prepare_job("merge", list);
  std::string pcr = read_file(dir / "pbso4laue.pcr");
  pcr = replace_start(pcr, "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0",
                      "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   5");
  write_text(dir / "pbso4laue.pcr", pcr);
  const Run_Result run = run_program(dir, {"pbso4laue"});
  ASSERT_EQ(run.status, 0) << run.output;
  std::set<std::array<int, 3>> unique;
  const std::vector<std::string> obs = lines_of(list);
  for (std::size_t i = 1; i < obs.size(); ++i) {
    std::istringstream in(obs[i]);
    int h = 0, k = 0, l = 0;
    in >> h >> k >> l;
    unique.insert({std::abs(h), std::abs(k), std::abs(l)});
  }
  ASSERT_LT(unique.size(), obs.size() - 1) << "the list must hold equivalent observations";
  std::set<std::array<int, 3>> merged;
  int rows = 0;
  for (const std::string& l : lines_of(read_file(dir / "pbso4laue.fou"))) {
    const std::vector<double> v = numbers_of(l);
    if (v.size() != 6) continue;
    ++rows;
    merged.insert({std::abs(int(v[0])), std::abs(int(v[1])), std::abs(int(v[2]))});
  }
  EXPECT_EQ(rows, static_cast<int>(unique.size()));
  EXPECT_EQ(merged, unique);
  EXPECT_NE(read_file(dir / "pbso4laue.mrg").find("DATA REDUCTION FILE"), std::string::npos);
}

}  // namespace
}  // namespace program_tests

namespace program_tests {
namespace {

// A body-centred antiferromagnet in a cubic cell of 4.44 A, described in P 1 with a moment
// along c at each site (Mn1 at 0 0 0 with m1, Mn2 at 1/2 1/2 1/2 with m2): magnetic moments
// only, no propagation vector.
std::string afm_laue_pcr(double m1, double m2, const std::string& code) {
  std::string atoms;
  char line[300];
  const double m[2] = {m1, m2};
  for (int a = 0; a < 2; ++a) {
    const double x = 0.5 * a;
    std::snprintf(line, sizeof line,
                  "Mn%d    MMN2  1  0  %7.5f  %7.5f  %7.5f  0.30000  1.00000  0.0000  0.0000 %7.4f\n"
                  "                 0.00     0.00     0.00     0.00     0.00    0.00    0.00  %s\n"
                  "  0.000  0.000  0.000  0.00000  0.00000  0.00000  0.00000\n"
                  "  0.00   0.00   0.00     0.00     0.00     0.00     0.00\n",
                  a + 1, x, x, x, m[a], code.c_str());
    atoms += line;
  }
  std::string flux_lines;
  char row[120];
  std::snprintf(row, sizeof row, " %11.5f %11.5f %11.5f %11.5f %11.5f %11.5f\n", true_flux[0], true_flux[1],
                true_flux[2], 0.0, 0.0, 0.0);
  flux_lines += row;
  for (int r = 1; r < 10; ++r) flux_lines += "     0.00000     0.00000     0.00000     0.00000     0.00000     0.00000\n";
  return std::string("Antiferromagnet from a Laue list\n") +
         "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
         "   1   0   1   0   0   0   0   0   0   0   0   0   0   0   1  10   0   0   1\n"
         "!\n"
         "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
         "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0\n"
         "!\n"
         "!   Information about Laue patterns\n"
         "! Laue_Sets   Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    Delta(SinT/Lamb)\n"
         "         1         1         0         0          0.05000          0.60000          0.01000\n"
         "!   List of Intensity files:\n"
         "     afm_laue.int\n"
         "!\n"
         "! Chebychev coefficients for modelling the incident spectrum (up to 60 values)\n"
         "!   Lambda_min     Lambda_max    Lambda_norm\n"
         "        0.80000        3.20000        1.50000\n"
         "!\n" +
         flux_lines +
         "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n"
         " 20  0.02  1.00  1.00  1.00  1.00      0.0000     0.0000      0.0000   0.000   0.000\n"
         "!\n"
         "    0    !Number of refined parameters\n"
         "!-------------------------------------------------------------------------------\n"
         "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00\n"
         "!-------------------------------------------------------------------------------\n"
         "Antiferromagnet\n"
         "!\n"
         "!Nat Dis Mom Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
         "   2   0   0 0.0 0.0 1.0   1   4  -1   0   0        0.000   0   0   1\n"
         "!\n"
         "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains\n"
         "   0   0   0   0   0   0 1.0000  1.0000  0.0000  0.0000    1      0      0      0\n"
         "!\n"
         "P 1                      <--Magnetic symmetry symbol\n"
         "!Nsym Cen Laue MagMat\n"
         "   1   1   1   1\n"
         "!\n"
         "SYMM x,y,z\n"
         "MSYM u,v,w,0.0\n"
         "!Atom Typ  Mag Vek    X      Y      Z       Biso    Occ      Rx      Ry      Rz\n"
         "!     Ix     Iy     Iz    beta11  beta22  beta33   MagPh\n" +
         atoms +
         "!-------> Scale, Extinction and  Cell Parameters for Pattern #  1\n"
         "!  Scale Factors\n"
         "!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6\n"
         "   1.2500      0.0000      0.0000      0.0000      0.0000      0.0000\n"
         "     0.00         0.00         0.00         0.00         0.00         0.00\n"
         "!  Extinction Parameters\n"
         "! Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7   Ext-Model\n"
         "   0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000   0\n"
         "      0.00        0.00        0.00        0.00        0.00        0.00        0.00\n"
         "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
         "   4.440000   4.440000   4.440000  90.000000  90.000000  90.000000\n"
         "      0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
         "! x-Lambda/2  +          Not yet used parameters\n"
         "     0.00000     0.00000     0.00000     0.00000     0.00000\n"
         "         0.00         0.00         0.00         0.00         0.00\n";
}

struct Mag_Obs {
  int h, k, l;
  double lambda, nu;
};

double afm_stl(int h, int k, int l) { return 0.5 * std::sqrt(double(h * h + k * k + l * l)) / 4.44; }

// One observation of every reflection up to sin(theta)/lambda 0.45 with h >= 0 (no two
// equivalent under P 1), each at its own wavelength and detector angle.
std::vector<Mag_Obs> afm_observations() {
  std::vector<Mag_Obs> obs;
  Lcg rng;
  for (int h = 0; h <= 4; ++h)
    for (int k = -4; k <= 4; ++k)
      for (int l = -4; l <= 4; ++l) {
        if (h == 0 && (k < 0 || (k == 0 && l <= 0))) continue;
        const double s = afm_stl(h, k, l);
        if (s < 0.05 || s > 0.45) continue;
        const double top = std::min(lambda_max, 0.95 / s);
        obs.push_back({h, k, l, lambda_min + rng.next() * (top - lambda_min), 50.0 * rng.next()});
      }
  return obs;
}

std::string afm_list(const std::vector<Mag_Obs>& obs, const std::vector<double>& intensity) {
  std::string out = "Antiferromagnet Laue list\n";
  char line[200];
  for (std::size_t i = 0; i < obs.size(); ++i) {
    const Mag_Obs& o = obs[i];
    const double io = intensity.empty() ? 100.0 : intensity[i];
    std::snprintf(line, sizeof line, "%4d%4d%4d %14.5f %12.5f  0.0 %9.5f  0.0 %8.3f %8.5f  0.0  0.0\n", o.h, o.k, o.l,
                  io, 0.02 * io + 0.05, 0.5 / afm_stl(o.h, o.k, o.l), o.nu, o.lambda);
    out += line;
  }
  return out;
}

// The calculated intensity of every observation from the phase's .prf rows.
std::map<std::array<int, 3>, double> prf_intensities(const fs::path& file) {
  std::map<std::array<int, 3>, double> ic;
  for (const std::string& l : lines_of(read_file(file))) {
    const std::vector<double> v = numbers_of(l);
    if (v.size() != 9) continue;
    ic[{int(v[5]), int(v[6]), int(v[7])}] = v[2];
  }
  return ic;
}

// The list the program calculates at the true moments (3, -3) is refined back from another
// start. |M_perp|^2 = Ical cos(nu) / (scale Lp Flux) follows the body-centred antiferromagnet:
// zero for h + k + l even, and at equal |Q| sin^2 of the angle between Q and c.
TEST(LaueProgram, MagneticPhaseIsRefinedBack) {
  const fs::path dir = laue_scratch("magnetic");
  const std::vector<Mag_Obs> obs = afm_observations();
  write_text(dir / "afmlaue.pcr", afm_laue_pcr(3.0, -3.0, "  0.00"));
  write_text(dir / "afm_laue.int", afm_list(obs, {}));
  const Run_Result sim = run_program(dir, {"afmlaue"});
  ASSERT_EQ(sim.status, 0) << sim.output;
  const std::map<std::array<int, 3>, double> ic = prf_intensities(dir / "afmlaue.prf");
  ASSERT_EQ(ic.size(), obs.size()) << read_file(dir / "afmlaue.prf");
  auto f2 = [&](int h, int k, int l) {
    for (const Mag_Obs& o : obs)
      if (o.h == h && o.k == k && o.l == l) {
        const double d = 0.5 / afm_stl(h, k, l);
        const double lp = 4.0 * (d / o.lambda) * (d / o.lambda);
        return ic.at({h, k, l}) * std::cos(o.nu * two_pi / 360.0) / (true_scale * lp * flux(o.lambda));
      }
    return -1.0;
  };
  ASSERT_GT(f2(1, 2, 0), 0.0);
  EXPECT_NEAR(f2(2, 0, 1) / f2(1, 2, 0), 0.8, 1e-3);
  EXPECT_NEAR(f2(1, 0, 0) / f2(0, 1, 0), 1.0, 1e-3);
  EXPECT_NEAR(f2(0, 0, 1) / f2(1, 0, 0), 0.0, 1e-3);
  EXPECT_NEAR(f2(1, 1, 0), 0.0, 1e-6 * f2(1, 2, 0));

  std::vector<double> io;
  for (const Mag_Obs& o : obs) io.push_back(ic.at({o.h, o.k, o.l}));
  write_text(dir / "afm_laue.int", afm_list(obs, io));
  // The fit also asks for the merged intensities of the magnetic phase.
  std::string start = afm_laue_pcr(2.6, -3.3, "  1.00");
  const std::size_t name = start.find("\nAntiferromagnet\n");
  ASSERT_NE(name, std::string::npos);
  start.insert(name + 17, "COMMANDS\nMAG_MERGE\nEND COMMANDS\n");
  write_text(dir / "afmlaue.pcr", start);
  const Run_Result fit = run_program(dir, {"afmlaue"});
  ASSERT_EQ(fit.status, 0) << fit.output;
  ASSERT_NE(fit.output.find("Convergence reached at this CYCLE"), std::string::npos) << fit.output;
  const std::vector<std::string> merged = lines_of(read_file(dir / "afmlaue_1_1_merged.int"));
  ASSERT_GT(merged.size(), 3u);
  EXPECT_EQ(merged[1], "(3i4,2f13.4,i3,4f8.4)");
  EXPECT_TRUE(fs::exists(dir / "afmlaue_1_1.mrg"));
  const std::string pcr = read_file(dir / "afmlaue.pcr");
  std::vector<double> m;
  for (const std::string label : {"Mn1", "Mn2"}) {
    const std::size_t at = pcr.find("\n" + label + " ");
    ASSERT_NE(at, std::string::npos) << label;
    const std::vector<double> v = numbers_of(lines_of(pcr.substr(at + 1))[0]);
    ASSERT_GE(v.size(), 10u) << label;
    m.push_back(v.back());
  }
  // The odd reflections fix m1 - m2; the even ones, (m1 + m2)^2 = 0, only weakly m1 + m2.
  EXPECT_NEAR(m[0] - m[1], 6.0, 1e-3);
  EXPECT_NEAR(m[0] + m[1], 0.0, 0.02);
}

}  // namespace
}  // namespace program_tests
