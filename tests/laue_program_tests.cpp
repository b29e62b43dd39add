// Whole-program tests of Laue intensity data (Uni = 10): a synthetic Laue list of PbSO4, made
// here by a direct structure-factor summation with a Chebyshev incident spectrum, refined back
// from the perturbed start of examples/pbso4_laue; the control file the run writes continues
// the refinement; malformed intensity files stop with the file and line.
#include <unistd.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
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

fs::path laue_scratch(const std::string& name) { return scratch("laue_" + name + "_" + std::to_string(getpid())); }

fs::path example_dir() { return fs::path(KSX_EXAMPLES_DIR) / "pbso4_laue"; }

// The number of data lines of a list (its title excluded).
int data_lines(const std::string& list) { return static_cast<int>(lines_of(list).size()) - 1; }

// The run's chi2 after each cycle, from the console.
std::vector<double> global_chi2(const std::string& console) {
  std::vector<double> v;
  for (const std::string& l : lines_of(console))
    if (l.find("Global user-weigthed Chi2 (Bragg contrib.):") != std::string::npos) v.push_back(numbers_of(l).back());
  return v;
}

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
  int line;         // the line the message names
  std::string text;  // the replacement of that line ("" leaves the list as it is)
  std::string what;  // part of the message
  std::string dimensions = "";  // a tavrel.dim of the case
};

TEST(LaueProgram, MalformedListsStopWithTheFileAndLineAndKeepEarlierResults) {
  const std::string list = synthetic_laue_list();
  const std::vector<Bad_File> cases = {
      {"truncated", 41, "   2   0   0     100.0", "Too few items"},
      {"non_numeric", 7, "   2   0   0     abc    5.0  0.0   4.239  0.0  10.0  1.2  0.0 0.0", "is not a number: abc"},
      {"fractional_index", 9, "   2.5   0   0     100.0    5.0  0.0   4.239  0.0  10.0  1.2  0.0 0.0", "must be integers"},
      {"zero_sigma", 12, "   2   0   0     100.0    0.0  0.0   4.239  0.0  10.0  1.2  0.0 0.0", "standard deviation"},
      {"too_many", 102, "", "Too many reflections",
       "MaxPOINT = 70000 !\nMaxREFLX = 100 !\nMaxPARAM = 500 !\nMaxOVERL = 2024 !\n"},
  };
  for (const Bad_File& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = prepare_job("bad_" + c.name, c.text.empty() ? list : with_line(list, c.line, c.text));
    if (!c.dimensions.empty()) write_text(dir / "tavrel.dim", c.dimensions);
    write_text(dir / "pbso4laue.sum", "earlier summary\n");
    const Run_Result run = run_program(dir, {"pbso4laue"});
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("pbso4_laue.int  line: " + std::to_string(c.line)), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(c.what), std::string::npos) << run.output;
    EXPECT_EQ(read_file(dir / "pbso4laue.sum"), "earlier summary\n");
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
