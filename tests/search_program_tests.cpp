// Whole-program tests of the global searches: simulated annealing finds PbSO4 from random atom
// positions on simulated F2, a solution file refines with the least-squares run, the
// Monte-Carlo search and the annealing agree on a small case, and a search that keeps no
// configuration leaves the atoms to the control file.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <system_error>

#include <array>
#include <cmath>
#include <regex>

#include "program_test_support.h"

namespace {

using namespace program_tests;

const fs::path Example = fs::path(KSX_EXAMPLES_DIR) / "pbso4_annealing";
const std::array<double, 3> Cell = {8.48, 5.398, 6.958};

struct Site {
  std::string label, type;
  std::array<double, 3> x{};
};

// The published PbSO4 sites that made the data.
const std::vector<Site> Truth = {{"Pb", "PB", {0.1879, 0.25, 0.1673}},
                                 {"S", "S", {0.0633, 0.25, 0.6842}},
                                 {"O1", "O", {0.9083, 0.25, 0.5958}},
                                 {"O2", "O", {0.1943, 0.25, 0.5433}},
                                 {"O3", "O", {0.0810, 0.0265, 0.8089}}};

// The general positions of P n m a.
std::vector<std::array<double, 3>> pnma_orbit(const std::array<double, 3>& p) {
  const double x = p[0], y = p[1], z = p[2];
  return {{x, y, z},
          {-x + 0.5, -y, z + 0.5},
          {-x, y + 0.5, -z},
          {x + 0.5, -y + 0.5, -z + 0.5},
          {-x, -y, -z},
          {x + 0.5, y, -z + 0.5},
          {x, -y + 0.5, z},
          {-x + 0.5, y + 0.5, z + 0.5}};
}

// Shortest distance in A between a and any lattice image of b (orthorhombic cell).
double distance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  double d2 = 0.0;
  for (int c = 0; c < 3; ++c) {
    double d = a[c] - b[c];
    d -= std::round(d);
    d2 += d * d * Cell[c] * Cell[c];
  }
  return std::sqrt(d2);
}

// Largest distance between the sites found and the published ones under the best of the
// origin choices of P n m a (shifts by half cell edges, with or without inversion): every site
// is matched with the nearest image of a published site of the same species (O1 and O2 may
// exchange).
double worst_deviation(const std::vector<Site>& found) {
  double best = 1e9;
  for (int inv = 0; inv < 2; ++inv)
    for (int t = 0; t < 8; ++t) {
      const std::array<double, 3> shift = {0.5 * (t & 1), 0.5 * ((t >> 1) & 1), 0.5 * ((t >> 2) & 1)};
      double worst = 0.0;
      for (const Site& s : found) {
        std::array<double, 3> x = s.x;
        for (int c = 0; c < 3; ++c) x[c] = (inv ? -x[c] : x[c]) + shift[c];
        double nearest = 1e9;
        for (const Site& p : Truth)
          if (p.type == s.type)
            for (const auto& img : pnma_orbit(p.x)) nearest = std::min(nearest, distance(x, img));
        worst = std::max(worst, nearest);
      }
      best = std::min(best, worst);
    }
  return best;
}

// Atom lines of a phase block (label, type, x, y, z), as the control-file layout gives them.
std::vector<Site> atoms_of(const std::string& block) {
  std::vector<Site> sites;
  const std::regex atom(R"(^(\S+)\s+(PB|S|O)\s+(-?\d+\.\d+)\s+(-?\d+\.\d+)\s+(-?\d+\.\d+)\s)");
  for (const std::string& l : lines_of(block)) {
    std::smatch m;
    if (std::regex_search(l, m, atom)) sites.push_back({m[1], m[2], {std::stod(m[3]), std::stod(m[4]), std::stod(m[5])}});
  }
  return sites;
}

fs::path example_copy(const std::string& name) {
  const fs::path dir = scratch("search_" + name);
  for (const char* f : {"pbso4f2.pcr", "pbso4sa.pcr"}) fs::copy_file(Example / f, dir / f);
  const Run_Result sim = run_program(dir, {"pbso4f2"});
  EXPECT_EQ(sim.status, 0) << sim.output;
  return dir;
}

// The cost after a label such as " Sol#: 1 <R-factor(F2)>: ", or -1.
double cost_after(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  return at == std::string::npos ? -1.0 : std::stod(text.substr(at + label.size(), 12));
}

TEST(SearchProgram, AnnealingFindsPbSO4FromRandomPositionsAndItsSolutionRefines) {
  const fs::path dir = example_copy("anneal");
  const Run_Result sa = run_program(dir, {"pbso4sa", "pbso4f2"});
  ASSERT_EQ(sa.status, 0) << sa.output;
  // The random start is far from the structure; the best configuration is the structure.
  const double initial = cost_after(sa.output, "Initial configuration cost: ");
  EXPECT_GT(initial, 50.0) << sa.output;
  const double best = cost_after(sa.output, "Sol#: 1 <R-factor(F2)>: ");
  EXPECT_LT(best, 2.0) << sa.output;
  const std::string so1 = read_file(dir / "pbso4sa1.so");
  const std::vector<Site> found = atoms_of(so1);
  ASSERT_EQ(found.size(), 5u) << so1;
  EXPECT_LT(worst_deviation(found), 0.1) << so1;
  // The three kept configurations, ranked; the rewritten control file holds the best one.
  const std::regex rbragg(R"(Current R_Bragg:\s+(\d+\.\d+))");
  double previous = -1.0;
  for (int k = 1; k <= 3; ++k) {
    std::smatch m;
    const std::string so = read_file(dir / ("pbso4sa" + std::to_string(k) + ".so"));
    ASSERT_TRUE(std::regex_search(so, m, rbragg)) << k;
    EXPECT_GE(std::stod(m[1]), previous);
    previous = std::stod(m[1]);
  }
  const std::vector<Site> rewritten = atoms_of(read_file(dir / "pbso4sa.pcr"));
  ASSERT_EQ(rewritten.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(rewritten[i].x[c], found[i].x[c], 1e-4) << rewritten[i].label;
  // One line per temperature and per cycle, the costs of the temperatures falling overall.
  const auto anl = lines_of(read_file(dir / "pbso4sa.anl"));
  const auto cfg = lines_of(read_file(dir / "pbso4sa.cfg"));
  std::vector<std::string> temps, cycles;
  for (const auto& l : anl)
    if (!l.empty() && l[0] != '!') temps.push_back(l);
  for (const auto& l : cfg)
    if (!l.empty() && l[0] != '!') cycles.push_back(l);
  ASSERT_GT(temps.size(), 10u);
  EXPECT_EQ(cycles.size(), 30 * temps.size());
  EXPECT_LT(std::stod(temps.back().substr(14, 10)), 0.1 * std::stod(temps.front().substr(14, 10)));

  // The same seed makes the same search.
  const std::string cfg_first = read_file(dir / "pbso4sa.cfg");
  fs::copy_file(Example / "pbso4sa.pcr", dir / "pbso4sa.pcr", fs::copy_options::overwrite_existing);
  ASSERT_EQ(run_program(dir, {"pbso4sa", "pbso4f2"}).status, 0);
  EXPECT_EQ(read_file(dir / "pbso4sa.cfg"), cfg_first);

  // The phase block of solution 1 in a least-squares control file refines to the structure.
  std::string fit = read_file(fs::path(KSX_EXAMPLES_DIR) / "pbso4_single_crystal" / "pbso4sxfit.pcr");
  const std::size_t from = fit.find("!  Data for PHASE number:");
  const std::size_t to = fit.find("!-------> Scale factors");
  ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
  const std::size_t line_start = fit.rfind('\n', from - 2) + 1;  // the "!----" line before
  fit = fit.substr(0, line_start) + so1.substr(so1.find('\n') + 1) + fit.substr(to);
  fit = replace_start(fit, "   16    !Number", "   12    !Number");
  fit = replace_start(fit, "  2.0000  0.0  0.0  0.0  0.0  0.0  0.0   1\n  161.00",
                      "  0.0000  0.0  0.0  0.0  0.0  0.0  0.0   1\n    0.00");
  fit = replace_start(fit, "  151.00", "  121.00");
  write_text(dir / "fit.pcr", fit);
  const Run_Result lsq = run_program(dir, {"fit", "pbso4f2"});
  ASSERT_EQ(lsq.status, 0) << lsq.output << fit;
  EXPECT_NE(lsq.output.find("Convergence reached"), std::string::npos) << lsq.output;
  const std::vector<Site> refined = atoms_of(read_file(dir / "fit.pcr"));
  ASSERT_EQ(refined.size(), 5u);
  EXPECT_LT(worst_deviation(refined), 0.002);
  for (std::size_t i = 0; i < 5; ++i) {
    double moved = 0.0;
    for (int c = 0; c < 3; ++c) moved = std::max(moved, std::abs(refined[i].x[c] - found[i].x[c]) * Cell[c]);
    EXPECT_LT(moved, 0.1) << refined[i].label;  // refined from where the search left it
  }
}

// A control file of two parameters (x and z of S, all else at the published values, scale
// automatic) for the Monte-Carlo search (Cry 2, nconfg configurations) or the annealing (Cry 3).
std::string small_case(int cry, double sx, double sz, int nconfg = 4000) {
  std::string pcr = read_file(Example / "pbso4sa.pcr");
  const std::size_t atoms = pcr.find("Pb     PB");
  const std::size_t scale = pcr.find("!-------> Scale factors");
  const std::size_t limits = pcr.find("! Limits for selected");
  char buf[200];
  std::string block;
  for (const Site& t : Truth) {
    const bool s = t.label == "S";
    const double occ = t.label == "O3" ? 1.0 : 0.5;
    std::snprintf(buf, sizeof buf, "%-6s %-6s %8.5f %8.5f %8.5f  0.78957 %8.5f   0   0   0    0\n", t.label.c_str(),
                  t.type.c_str(), s ? sx : t.x[0], t.x[1], s ? sz : t.x[2], occ);
    block += buf;
    block += s ? "                 11.00     0.00    21.00     0.00     0.00\n"
               : "                  0.00     0.00     0.00     0.00     0.00\n";
  }
  std::string tail = "! Limits for selected parameters (+ steps & BoundCond for SA):\n"
                     "   1      0.0000      0.2000      0.0500   0  X_S\n"
                     "   2      0.6000      0.8000      0.0500   0  Z_S\n";
  if (cry == 2)
    tail += "! Nconfg   Nsolu  Num_Ref  Nscalef\n" + std::string(8 - std::to_string(nconfg).size(), ' ') +
            std::to_string(nconfg) + "       3       0       1\n";
  else if (cry == 3)
    tail += "! T_ini   Anneal  Accept NumTemps NumThCyc InitConf  Seed_Random\n"
            "   5.000   0.800   0.001       60        2        0          777\n"
            "! NCyclM   Nsolu Num_Ref Nscalef  NAlgor\n      20       3       0       1       0\n"
            "! ISwap     Var-Real/Imag\n       0       0\n";
  pcr = pcr.substr(0, atoms) + block + pcr.substr(scale, limits - scale) + tail;
  std::snprintf(buf, sizeof buf, "   1   0   1   0   0   0   0   0   0   0   0   0   0   2%4d", cry);
  pcr = replace_start(pcr, "   1   0   1   0   0   0   0   0   0   0   0   0   0  11   3", buf);
  return replace_start(pcr, "   11    !Number", "    2    !Number");
}

// x and z of S in the phase block of a control file or solution file.
std::array<double, 2> sulphur(const fs::path& file) {
  for (const Site& s : atoms_of(read_file(file)))
    if (s.label == "S") return {s.x[0], s.x[2]};
  ADD_FAILURE() << file;
  return {0.0, 0.0};
}

TEST(SearchProgram, MonteCarloAndAnnealingFindTheSameMinimumOnASmallCase) {
  const fs::path dir = example_copy("small");
  write_text(dir / "mc.pcr", small_case(2, 0.15, 0.75));
  const Run_Result mc = run_program(dir, {"mc", "pbso4f2"});
  ASSERT_EQ(mc.status, 0) << mc.output;
  write_text(dir / "sa.pcr", small_case(3, 0.15, 0.75));
  const Run_Result sa = run_program(dir, {"sa", "pbso4f2"});
  ASSERT_EQ(sa.status, 0) << sa.output;
  // The Monte-Carlo search seeds itself from the clock (only annealing settings carry a seed):
  // 4000 configurations over 0.2 x 0.2 put one within 0.003 of any point, whatever the seed.
  const std::array<double, 2> m = sulphur(dir / "mc1.so"), a = sulphur(dir / "sa1.so");
  // Both near the published site, and the annealing (which refines its steps) closest.
  EXPECT_NEAR(m[0], 0.0633, 0.01);
  EXPECT_NEAR(m[1], 0.6842, 0.01);
  EXPECT_NEAR(a[0], 0.0633, 0.001);
  EXPECT_NEAR(a[1], 0.6842, 0.001);
  // The Monte-Carlo ranking: three improvements reported, RF2 of the best on all reflections.
  EXPECT_NE(mc.output.find("**** MONTECARLO SEARCH FOR STARTING CONFIGURATION ****"), std::string::npos);
  const double mc_all = cost_after(mc.output, "RF2-Factor for the best solution (all reflections): ");
  const double mc_best = cost_after(mc.output, "Sol#: 1 RF2=");
  EXPECT_GE(mc_all, 0.0);
  EXPECT_LT(mc_best, 10.0);
  EXPECT_NEAR(mc_all, mc_best, 1e-3);  // the window is the whole phase here
  const double sa_best = cost_after(sa.output, "Sol#: 1 <R-factor(F2)>: ");
  EXPECT_LE(sa_best, mc_best + 1e-3);
  // The rewritten control files keep the best configuration.
  const std::array<double, 2> mp = sulphur(dir / "mc.pcr");
  EXPECT_NEAR(mp[0], m[0], 1e-4);
  EXPECT_NEAR(mp[1], m[1], 1e-4);

  // No configuration drawn: the control file's is judged and kept, and its solution file holds
  // it. One configuration: it is judged, not kept, and nothing of the store (which holds
  // no configuration) reaches the atoms.
  for (int n : {0, 1}) {
    const std::string code = "ev" + std::to_string(n);
    write_text(dir / (code + ".pcr"), small_case(2, 0.0633, 0.6842, n));
    const Run_Result ev = run_program(dir, {code, "pbso4f2"});
    ASSERT_EQ(ev.status, 0) << ev.output;
    const double rf2 = cost_after(ev.output, "RF2-Factor for the best solution (all reflections): ");
    const std::array<double, 2> e = sulphur(dir / (code + ".pcr"));
    if (n == 0) {
      EXPECT_LT(rf2, 0.05) << ev.output;
      EXPECT_NEAR(e[0], 0.0633, 1e-4);
      EXPECT_NEAR(e[1], 0.6842, 1e-4);
    } else {
      EXPECT_GT(rf2, 0.0) << ev.output;
      EXPECT_TRUE(e[0] >= 0.0 && e[0] <= 0.2 && e[1] >= 0.6 && e[1] <= 0.8) << e[0] << " " << e[1];
    }
    // The solution file is written all the same, with the atoms as they stand.
    const std::array<double, 2> so = sulphur(dir / (code + "1.so"));
    EXPECT_NEAR(so[0], e[0], 1e-4);
    EXPECT_NEAR(so[1], e[1], 1e-4);
  }
}

// Without a temperature the annealing keeps its start: from the control file (InitConf 1) the
// first solution is the control file's configuration and its cost the final one.
TEST(SearchProgram, AnnealingWithoutTemperaturesKeepsTheControlFileStart) {
  const fs::path dir = example_copy("no_temperature");
  std::string pcr = small_case(3, 0.07, 0.69);
  pcr = replace_start(pcr, "   5.000   0.800   0.001       60        2        0          777",
                      "   5.000   0.800   0.001        0        2        1          777");
  write_text(dir / "nt0.pcr", pcr);
  const Run_Result sa = run_program(dir, {"nt0", "pbso4f2"});
  ASSERT_EQ(sa.status, 0) << sa.output;
  const double initial = cost_after(sa.output, "Initial configuration cost: ");
  EXPECT_NEAR(cost_after(sa.output, "Sol#: 1 <R-factor(F2)>: "), initial, 0.01);
  EXPECT_GT(initial, 0.5);
  const std::array<double, 2> s1 = sulphur(dir / "nt01.so");
  EXPECT_NEAR(s1[0], 0.07, 1e-5);
  EXPECT_NEAR(s1[1], 0.69, 1e-5);
  for (const std::string& l : lines_of(read_file(dir / "nt0.anl"))) EXPECT_EQ(l.substr(0, 1), "!") << l;
}

// A run whose files cannot be written (a full disk, here a file-size limit of 8 KiB that the
// listing, written in place, passes first) reports the file with the system's reason and stops;
// the annealing file, written whole, keeps the earlier file, and no temporary file is left.
TEST(SearchProgram, AnnealingFileThatFailsKeepsTheEarlierOneAndIsReported) {
  const fs::path dir = example_copy("full_disk");
  write_text(dir / "sa.pcr", small_case(3, 0.15, 0.75));
  write_text(dir / "sa.cfg", "earlier configurations\n");
  const Run_Result sa = run_program(dir, {"sa", "pbso4f2"}, [] {
    const rlimit limit{8192, 8192};
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_IGN);
  });
  EXPECT_NE(sa.status, 0);
  const std::string reason = " (" + std::system_category().message(EFBIG) + ")";
  EXPECT_NE(sa.output.find(" => Error writing file: sa.out" + reason), std::string::npos) << sa.output;
  EXPECT_EQ(read_file(dir / "sa.cfg"), "earlier configurations\n");
  EXPECT_FALSE(fs::exists(dir / "sa1.so"));
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// The structure file of every cycle (Ls2 5) that cannot be put in place (a folder holds its
// name) is reported once with the system's reason and ends the run with the failure status; the
// search itself goes on and puts its other files in place, and no temporary file is left.
TEST(SearchProgram, AnnealingStructureFileThatCannotBeWrittenIsReported) {
  const fs::path dir = example_copy("structure_file");
  std::string pcr = small_case(3, 0.15, 0.75);
  pcr = replace_start(pcr, "   0   0   1   0   1   0   0   0   0   1", "   0   0   1   0   1   0   5   0   0   1");
  pcr = replace_start(pcr, "   5.000   0.800   0.001       60        2        0          777",
                      "   5.000   0.800   0.001        2        1        0          777");
  write_text(dir / "st.pcr", pcr);
  fs::create_directory(dir / "simann.vzm");
  const Run_Result sa = run_program(dir, {"st", "pbso4f2"});
  EXPECT_NE(sa.status, 0);
  const std::string report = " => Error replacing file: simann.vzm (" + std::system_category().message(EISDIR) + ")";
  const std::size_t at = sa.output.find(report);
  ASSERT_NE(at, std::string::npos) << sa.output;
  EXPECT_EQ(sa.output.find(report, at + 1), std::string::npos) << "reported more than once";
  EXPECT_TRUE(fs::exists(dir / "st1.so"));
  EXPECT_TRUE(fs::is_directory(dir / "simann.vzm"));
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// A rigid sulfate group (Jbt 4) on integrated intensities: the annealing of its centre (X0, Z0)
// from the control file's wrong place returns it to the place that made the data.
TEST(SearchProgram, AnnealingReturnsARigidGroupToItsSite) {
  const fs::path rsx = fs::path(KSX_EXAMPLES_DIR) / "pbso4_rigid_single_crystal";
  const fs::path dir = scratch("search_rigid");
  fs::copy_file(rsx / "pbso4rsx.pcr", dir / "pbso4rsx.pcr");
  ASSERT_EQ(run_program(dir, {"pbso4rsx"}).status, 0);
  std::string pcr = read_file(rsx / "pbso4rsxfit.pcr");
  pcr = replace_start(pcr, "   1   0   1   0   0   0   0   0   0   0   0   0   0   0   1",
                      "   1   0   1   0   0   0   0   0   0   0   0   0   0   2   3");
  pcr = replace_start(pcr, "    3    !Number", "    2    !Number");
  pcr = replace_start(pcr, "       0.00     0.00     0.00    21.00     0.00    31.00     0.00",
                      "       0.00     0.00     0.00    11.00     0.00    21.00     0.00");
  pcr = replace_start(pcr, "   11.00  0.0  0.0  0.0  0.0  0.0", "    0.00  0.0  0.0  0.0  0.0  0.0");
  pcr = replace_start(pcr, "    0.00000  0.00000  0.00000  0.06600  0.25000  0.68100",
                      "    0.00000  0.00000  0.00000  0.10000  0.25000  0.72000");
  pcr = replace_start(pcr, "! Lambda   Itypd    Ipow    Polarp    Polarm  UB_Mat\n  0.8000       0       0   0.00000   0.00000    0",
                      "! Limits for selected parameters (+ steps & BoundCond for SA):\n"
                      "   1      0.0000      0.2000      0.0500   0  X0_S1\n"
                      "   2      0.6000      0.8000      0.0500   0  Z0_S1\n"
                      "! T_ini   Anneal  Accept NumTemps NumThCyc InitConf  Seed_Random\n"
                      "   5.000   0.800   0.001       40        2        1          777\n"
                      "! NCyclM   Nsolu Num_Ref Nscalef  NAlgor\n      15       2       0       1       0\n"
                      "! ISwap     Var-Real/Imag\n       0       0");
  write_text(dir / "rsa.pcr", pcr);
  const Run_Result sa = run_program(dir, {"rsa", "pbso4rsx"});
  ASSERT_EQ(sa.status, 0) << sa.output;
  EXPECT_GT(cost_after(sa.output, "Initial configuration cost: "), 5.0) << sa.output;
  EXPECT_LT(cost_after(sa.output, "Sol#: 1 <R-factor(F2)>: "), 0.5) << sa.output;
  const auto report = lines_of(sa.output.substr(sa.output.find("Sol#: 1")));
  ASSERT_GT(report.size(), 3u);
  std::istringstream values(report[3].substr(report[3].find_first_of("0123456789")));
  double x0 = 0, z0 = 0;
  values >> x0 >> z0;
  EXPECT_NEAR(x0, 0.0633, 0.001);
  EXPECT_NEAR(z0, 0.6842, 0.001);
}

// A phase whose atom-reflection table would pass MaxPOINT stops the run with the two messages,
// after the annealing files were opened: the earlier files stay and no temporary is left.
TEST(SearchProgram, TableBeyondMaxPointStopsAndKeepsTheEarlierFiles) {
  const fs::path dir = example_copy("maxpoint");
  write_text(dir / "tavrel.dim", "MaxPOINT = 1000 !\nMaxREFLX = 1000 !\nMaxPARAM = 500 !\nMaxOVERL = 2024 !\n");
  write_text(dir / "pbso4sa.anl", "earlier temperatures\n");
  const Run_Result sa = run_program(dir, {"pbso4sa", "pbso4f2"});
  EXPECT_NE(sa.status, 0);
  EXPECT_NE(sa.output.find("W A R N I N G: Number of atoms x Reflections too big!: NATM x NREF =    3775"),
            std::string::npos) << sa.output;
  EXPECT_NE(sa.output.find("To overcome this problem increase MaxPOINT above NATM x NREF in tavrel.dim"),
            std::string::npos);
  EXPECT_EQ(read_file(dir / "pbso4sa.anl"), "earlier temperatures\n");
  EXPECT_FALSE(fs::exists(dir / "pbso4sa.cfg"));
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// The movie file of a crystal structure (Ls2 6): per cycle a frame of every atom's orbit in
// P n m a (4 + 4 + 4 + 4 + 8 positions), the species and labels in the first frame only.
TEST(SearchProgram, MovieFileOfACrystalStructureHoldsTheOrbitsOfEveryCycle) {
  const fs::path dir = example_copy("crystal_movie");
  std::string pcr = small_case(3, 0.15, 0.75);
  pcr = replace_start(pcr, "   0   0   1   0   1   0   0   0   0   1", "   0   0   1   0   1   0   6   0   0   1");
  pcr = replace_start(pcr, "   5.000   0.800   0.001       60        2        0          777",
                      "   5.000   0.800   0.001        2        1        0          777");
  write_text(dir / "mv.pcr", pcr);
  ASSERT_EQ(run_program(dir, {"mv", "pbso4f2"}).status, 0);
  const auto movie = lines_of(read_file(dir / "mv.snl"));
  ASSERT_GT(movie.size(), 5u);
  EXPECT_EQ(movie[1], "NFRAMES   40");
  EXPECT_EQ(movie[2], "CELL    8.4800000   5.3980000   6.9580000  90.0000000  90.0000000  90.0000000");
  EXPECT_EQ(movie[3], "LATT P");
  EXPECT_EQ(movie[4], "Crystal Structure ");
  std::vector<std::vector<std::string>> frames;
  for (std::size_t i = 5; i < movie.size(); ++i) {
    if (movie[i] == "   ") frames.emplace_back();
    else if (!frames.empty()) frames.back().push_back(movie[i]);
  }
  int cycles = 0;
  for (const std::string& l : lines_of(read_file(dir / "mv.cfg")))
    if (!l.empty() && l[0] != '!') ++cycles;
  ASSERT_EQ(static_cast<int>(frames.size()), cycles);
  for (std::size_t f = 0; f < frames.size(); ++f) {
    ASSERT_EQ(frames[f].size(), 24u) << f;
    for (const std::string& l : frames[f]) {
      ASSERT_EQ(l.size(), 3u * 14 + 10 + 16) << l;
      const std::string text = l.substr(52);
      if (f == 0) EXPECT_NE(text, std::string(16, ' ')) << l;
      else EXPECT_EQ(text, std::string(16, ' ')) << l;
    }
  }
  EXPECT_EQ(frames[0][0].substr(52), "PB    Pb        ");
  EXPECT_EQ(frames[0][16].substr(52), "O     O3        ");
}

// The MnO single-crystal data simulated in dir by the example's own job, and in pcr the
// example's fitting control file switched to simulated annealing (Cry 3).
void start_mno_annealing(const fs::path& dir, std::string& pcr) {
  const fs::path mno = fs::path(KSX_EXAMPLES_DIR) / "mno_single_crystal";
  fs::copy_file(mno / "mnosx.pcr", dir / "mnosx.pcr");
  ASSERT_EQ(run_program(dir, {"mnosx"}).status, 0);
  pcr = read_file(mno / "mnosxfit.pcr");
  pcr = replace_start(pcr, "   1   0   1   0   0   0   0   0   0   0   0   0   0   0   1",
                      "   1   0   1   0   0   0   0   0   0   0   0   0   0   1   3");
}

// The annealing of a magnetic phase given by spherical moment components (Jbt -1): the moment
// of MnO found again from its simulated magnetic F2, and the Fourier components of the moments
// of the best configuration listed along the cell axes.
TEST(SearchProgram, AnnealingOfASphericalMomentListsItsFourierComponents) {
  const fs::path dir = scratch("search_magnetic");
  std::string pcr;
  ASSERT_NO_FATAL_FAILURE(start_mno_annealing(dir, pcr));
  pcr = replace_start(pcr, "    2    !Number", "    1    !Number");
  pcr = replace_start(pcr, "   1   0   0 0.0 0.0 1.0   1   4  -1", "   1   0   0 0.0 0.0 1.0  -1   4  -1");
  // Rm 3, phi -45, theta 90 (the simulation's direction, a wrong size); only Rm is searched.
  pcr = replace_start(pcr, "Mn     MMN2  1  0  0.00000  0.00000  0.00000  0.80000  1.00000  3.9000 -3.9000  0.0000\n"
                           "                 0.00     0.00     0.00    21.00     0.00    11.00   -11.00     0.00",
                      "Mn     MMN2  1  0  0.00000  0.00000  0.00000  0.40000  1.00000  3.0000 -45.000 90.0000\n"
                      "                 0.00     0.00     0.00     0.00     0.00    11.00     0.00     0.00");
  pcr = replace_start(pcr, "! Lambda   Itypd    Ipow    Polarp    Polarm  UB_Mat\n  1.5940       0       0   0.00000   0.00000    0",
                      "! Limits for selected parameters (+ steps & BoundCond for SA):\n"
                      "   1      2.0000      7.0000      0.5000   0  Rm_Mn\n"
                      "! T_ini   Anneal  Accept NumTemps NumThCyc InitConf  Seed_Random\n"
                      "   5.000   0.800   0.001       40        2        0          321\n"
                      "! NCyclM   Nsolu Num_Ref Nscalef  NAlgor\n      20       2       0       0       0\n"
                      "! ISwap     Var-Real/Imag\n       0       0");
  write_text(dir / "mnosa.pcr", pcr);
  const Run_Result sa = run_program(dir, {"mnosa", "mnosx"});
  ASSERT_EQ(sa.status, 0) << sa.output;
  // The best moment, from the best-configuration report.
  const std::size_t at = sa.output.find("Sol#: 1");
  ASSERT_NE(at, std::string::npos) << sa.output;
  const auto report = lines_of(sa.output.substr(at));
  ASSERT_GT(report.size(), 3u);
  const double rm = std::stod(report[3].substr(report[3].find_first_of("0123456789")));
  EXPECT_NEAR(rm, 3.2385 * std::sqrt(2.0), 0.01);
  // The listing's Fourier components: Rm (sin theta cos phi, sin theta sin phi, cos theta).
  const std::string out = read_file(dir / "mnosa.out");
  const std::size_t head = out.find("    Atom        Rx        Ry        Rz        Ix        Iy        Iz    Phase(mod 2pi)");
  ASSERT_NE(head, std::string::npos) << out;
  std::istringstream row(out.substr(out.find("Mn", head)));
  std::string label;
  double rx = 0, ry = 0, rz = 0;
  row >> label >> rx >> ry >> rz;
  EXPECT_NEAR(rx, rm * std::cos(-M_PI / 4), 2e-4);
  EXPECT_NEAR(ry, rm * std::sin(-M_PI / 4), 2e-4);
  EXPECT_NEAR(rz, 0.0, 2e-4);
  // The solution file carries the moment in the spherical layout of the magnetic atom lines.
  const std::string so = read_file(dir / "mnosa1.so");
  EXPECT_NE(so.find("!Atom   Typ  Mag Vek    X      Y      Z       Biso   Occ      Rm      Rphi  Rtheta"), std::string::npos)
      << so;
  const std::size_t mn = so.find(" MMN2");
  ASSERT_NE(mn, std::string::npos) << so;
  std::istringstream atom(so.substr(so.rfind('\n', mn) + 1));
  std::string typ;
  int mag = 0, vek = 0;
  double v[8] = {};
  atom >> label >> typ >> mag >> vek;
  for (double& x : v) atom >> x;
  EXPECT_EQ(typ, "MMN2");
  EXPECT_NEAR(v[5], rm, 1e-3);
  EXPECT_NEAR(v[6], -45.0, 1e-3);
  EXPECT_NEAR(v[7], 90.0, 1e-3);
}

// The movie file of a magnetic annealing (Ls2 6): its header, the operators in the first frame
// only, and one frame per cycle whose moment is the configuration of that cycle in the .cfg
// (Rx searched, Ry tied to it by the multiplier -1).
TEST(SearchProgram, MovieFileOfAMagneticAnnealingHoldsOneFramePerCycle) {
  const fs::path dir = scratch("search_movie");
  std::string pcr;
  ASSERT_NO_FATAL_FAILURE(start_mno_annealing(dir, pcr));
  pcr = replace_start(pcr, "   0   0   1   0   1   0   0   0   0   1", "   0   0   1   0   1   0   6   0   0   1");
  pcr = replace_start(pcr, "    2    !Number", "    1    !Number");
  pcr = replace_start(pcr, "                 0.00     0.00     0.00    21.00     0.00    11.00   -11.00     0.00",
                      "                 0.00     0.00     0.00     0.00     0.00    11.00   -11.00     0.00");
  pcr = replace_start(pcr, "! Lambda   Itypd    Ipow    Polarp    Polarm  UB_Mat\n  1.5940       0       0   0.00000   0.00000    0",
                      "! Limits for selected parameters (+ steps & BoundCond for SA):\n"
                      "   1      1.0000      6.0000      0.5000   0  Rx_Mn\n"
                      "! T_ini   Anneal  Accept NumTemps NumThCyc InitConf  Seed_Random\n"
                      "   5.000   0.800   0.001        4        1        0          321\n"
                      "! NCyclM   Nsolu Num_Ref Nscalef  NAlgor\n       3       2       0       0       0\n"
                      "! ISwap     Var-Real/Imag\n       0       0");
  write_text(dir / "mnomovie.pcr", pcr);
  const Run_Result sa = run_program(dir, {"mnomovie", "mnosx"});
  ASSERT_EQ(sa.status, 0) << sa.output;
  const auto movie = lines_of(read_file(dir / "mnomovie.snl"));
  ASSERT_GT(movie.size(), 9u);
  EXPECT_EQ(movie[1], "NFRAMES   12");
  EXPECT_EQ(movie[4], "Magnetic Structure ");
  EXPECT_EQ(movie[5], "VECK   1");
  EXPECT_EQ(movie[6], "Vk_1   0.50000  0.50000  0.50000");
  EXPECT_EQ(movie[7], "MULT   1  1");
  std::vector<double> rx;
  int mult_lines = 0;
  for (std::size_t i = 0; i < movie.size(); ++i) {
    if (movie[i].rfind("MULT", 0) == 0) ++mult_lines;
    if (movie[i].rfind("Sk_j", 0) != 0) continue;
    std::istringstream in(movie[i].substr(4));
    double x = 0, y = 0;
    in >> x >> y;
    EXPECT_NEAR(y, -x, 1e-5);
    rx.push_back(x);
  }
  EXPECT_EQ(mult_lines, 1);
  std::vector<double> cycles;
  for (const std::string& l : lines_of(read_file(dir / "mnomovie.cfg")))
    if (!l.empty() && l[0] != '!') cycles.push_back(std::stod(l.substr(24, 10)));
  ASSERT_EQ(rx.size(), cycles.size());
  for (std::size_t i = 0; i < rx.size(); ++i) EXPECT_NEAR(rx[i], cycles[i], 1e-4) << i;
}

}  // namespace
