// Profile files of a refinement run read back into the store: the points, curves and
// reflection positions that the refinement program wrote, parsed here independently.
#include <cmath>
#include <sstream>

#include "graviel_fixture.h"
#include "platform/core/environment.h"
#include "text/fixed_format.h"
#include "graviel/testing/all_units.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

// Checks the profile reader against a second, simpler parse of the same text. A test runs the
// refinement program in a scratch folder or writes a small faulty file, loads it through load_prf,
// and compares the store or the message boxes with what the file's own lines say. A good load puts
// observed values in slot 1, calculated in slot 2, their shifted difference in slot 3 and
// reflection ticks in slot 4, and the tests index those slots directly. The reader takes its input
// from the shared job object, so graviel_test::start has to come before a load.
constexpr double Pi = 3.14159265358979323846;

// Runs the refinement of an example in a scratch folder with the Prf choice given; returns the
// path of the profile file written.
fs::path refine(const std::string& example, const std::string& code, const std::string& data, int prf) {
  // A negative choice is mapped above ten, which keeps the minus sign out of the folder name and
  // the two signs in separate folders: 3 gives "_prf3" and -3 gives 10 + 3, "_prf13".
  const fs::path dir = graviel_test::scratch(example + "_prf" + std::to_string(prf < 0 ? 10 - prf : prf));
  const fs::path src = fs::path(KSX_EXAMPLES_DIR) / example;
  fs::copy_file(src / data, dir / data);
  // The control file with the Prf flag of its output line replaced.
  std::ifstream in(src / (code + ".pcr"));
  std::ostringstream out;
  bool next_is_flags = false;
  for (std::string line; std::getline(in, line);) {
    // Tested before the heading test below, so the heading line passes unchanged and the flag it
    // sets acts on the line after it. With the two swapped, the heading itself would be split and
    // altered.
    if (next_is_flags) {
      std::istringstream f(line);
      std::vector<std::string> v;
      for (std::string w; f >> w;) v.push_back(w);
      // The flag is the tenth blank-separated value, so the line must hold at least ten. The
      // rebuilt line keeps the order of the values but not their columns.
      v[9] = std::to_string(prf);
      line.clear();
      for (const std::string& w : v) line += "   " + w;
      next_is_flags = false;
    }
    if (line.rfind("!Ipr Ppl", 0) == 0) next_is_flags = true;
    out << line << "\n";
  }
  graviel_test::write_file(dir / (code + ".pcr"), out.str());
  platform::Process_Request r;
  r.argv = {TAVREL_EXE, code, data};
  r.folder = dir.string();
  r.output_file = (dir / "run.log").string();
  const platform::Process_Result res = platform::spawn_process(r);
  // EXPECT and not ASSERT, because an ASSERT returns without a value and cannot stand in a
  // function that returns a path. A failed run therefore still hands back a path, and the callers
  // check the lines read from it before indexing them.
  EXPECT_TRUE(res.started) << res.error;
  EXPECT_TRUE(fs::exists(dir / (code + ".prf"))) << "the refinement wrote no profile file";
  return dir / (code + ".prf");
}

// A file that cannot be opened gives an empty vector and no error. Element n is line n + 1 of the
// file, so L[1] below is the second line.
std::vector<std::string> lines_of(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

std::vector<double> numbers(const std::string& s) {
  std::istringstream in(s);
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

// Angles are in degrees. The factor Pi / 360 turns x into half its angle in radians and Pi / 180
// into the whole angle, so c multiplies the cosine of theta and s the sine of 2theta. For x = 60,
// zero = 0.1, c = 0.2 and s = 0.1 both functions are 0.8660 and the result is 60 - 0.3598 =
// 59.6402.
double two_theta_corrected(double x, double zero, double c, double s) {
  return x - (zero + c * std::cos(x * Pi / 360.0) + s * std::sin(x * Pi / 180.0));
}

// File type, name and format reach the reader as job state, not as arguments. The command-line
// flag is set for the call and left false afterwards, whatever it was before. The pattern count is
// not touched here, so a caller that loads again into the first slots must reset it.
bool load_prf(graviel::Graviel_Job& G, const fs::path& p) {
  G.Plot_State.file_type.RIETVELD = true;
  G.Plot_State.prof_fit_type.Tavrel = true;
  G.Plot_State.current_file_name = p.string();
  G.Plot_State.Num_file_format = 101;
  G.Plot_State.run_Graviel_by_command_line = true;  // no folder listing
  lecture_rietveld_file(G);
  G.Plot_State.run_Graviel_by_command_line = false;
  return G.Plot_State.Lecture_ok;
}

// Takes the shift from point 1 and requires the same one at the points after it. With observed
// 120, calculated 100 and slot 3 at -180, the shift is -180 - 20 = -200. The function returns void
// because ASSERT_NEAR needs that; a failure leaves this helper, not the calling test.
void expect_difference_below(graviel::Graviel_Job& G, int npts) {
  // Slot 3 is observed minus calculated shifted by one constant below the patterns.
  const double shift = G.Graviel_Params.Y(1, 3) - (G.Graviel_Params.Y(1, 1) - G.Graviel_Params.Y(1, 2));
  double low = 1e30;
  for (int i = 1; i <= npts; ++i) {
    // The tolerance grows with the shift, as rounding does for large intensities: a shift of -200
    // allows 1e-6 * 201, about 0.0002.
    ASSERT_NEAR(G.Graviel_Params.Y(i, 3) - (G.Graviel_Params.Y(i, 1) - G.Graviel_Params.Y(i, 2)), shift, 1e-6 * (1 + std::fabs(shift)));
    low = std::min({low, G.Graviel_Params.Y(i, 1), G.Graviel_Params.Y(i, 2)});
  }
  // The shift is the height at which a difference of zero is drawn. That level must lie below the
  // lowest observed or calculated value, while single points of the difference curve may rise
  // above it.
  EXPECT_LT(shift, low);
}

TEST(GravielPrf, BlockLayoutOfTheXrayRefinement) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const fs::path prf = refine("pbso4_xray", "pbso4", "PBSO4.XRA", 1);
  const std::vector<std::string> L = lines_of(prf);
  ASSERT_GT(L.size(), 6u);
  ASSERT_EQ(L[1].substr(0, 4), "3111");
  // Positions in these header lines are counted from 0: the third line gives start and step, the
  // fourth the number of points and the three angle corrections, the fifth the number of
  // reflections first.
  const std::vector<double> h3 = numbers(L[2]), h4 = numbers(L[3]), counts = numbers(L[4]);
  const double thmin = h3[1], step = h3[2];
  const int npts = static_cast<int>(h4[1]);
  const double zero = h4[4], cosc = h4[5], sinc = h4[6];
  const int nref = static_cast<int>(counts[0]);
  // Numbers from the sixth line on are pooled in one list, however many stand on a line: npts
  // observed, npts calculated, nref reflection codes, nref positions. With npts = 1000 and nref =
  // 50, the calculated values start at index 1000, the codes at 2000 and the positions at 2050.
  std::vector<double> values;
  std::size_t k = 5;
  // Also ends when the lines run out, so a short file is reported by the size check after the loop
  // and not by an index past the end.
  while (static_cast<int>(values.size()) < 2 * npts + 2 * nref && k < L.size()) {
    for (double v : numbers(L[k])) values.push_back(v);
    ++k;
  }
  ASSERT_GE(static_cast<int>(values.size()), 2 * npts + 2 * nref);

  graviel_test::start(G, platform::Script(), 6, 100, 10);  // the reader makes room itself
  ASSERT_TRUE(load_prf(G, prf));
  EXPECT_EQ(G.Plot_State.PRF_reduit, prf.filename().string());  // the heading of the file-name list
  // The title is the line's first 128 characters: title and cell, not the space group past them.
  ASSERT_GT(fixfmt::trimmed(L[0]).size(), 128u);
  EXPECT_EQ(fixfmt::trimmed(G.Text_Fonts.legend_main.text), fixfmt::trimmed(L[0].substr(0, 128)));
  EXPECT_EQ(G.Text_Fonts.legend_main.text.find("SPGR: P n m a"), std::string::npos) << G.Text_Fonts.legend_main.text;
  EXPECT_EQ(G.Plot_State.Npat, 4);
  EXPECT_EQ(G.Graviel_Params.data_file(1).title, "Yobs");
  EXPECT_EQ(G.Graviel_Params.data_file(2).title, "Ycalc");
  EXPECT_EQ(G.Graviel_Params.data_file(3).title, "Yobs-Ycalc");
  EXPECT_EQ(G.Graviel_Params.data_file(4).title, "Bragg_position");
  for (int s = 1; s <= 4; ++s) EXPECT_EQ(G.Graviel_Params.sigma(s), 0);
  EXPECT_EQ(G.Text_Fonts.legend_X.text, "2 Theta (deg.)");
  EXPECT_EQ(G.Text_Fonts.legend_Y.text, "Intensity (arb. units)");
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), npts);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(4), nref);
  EXPECT_GE(G.Graviel_Params.MaxPoints, npts);
  for (int i = 1; i <= npts; i += 37) {
    // This layout holds no abscissa for its points: point i lies at start + (i - 1) * step, and
    // the correction is applied to that angle. Store indices start at 1, the list's at 0, hence
    // the i - 1 below.
    const double x = two_theta_corrected(thmin + (i - 1) * step, zero, cosc, sinc);
    ASSERT_NEAR(G.Graviel_Params.X(i, 1), x, 1e-9) << i;
    EXPECT_EQ(G.Graviel_Params.X(i, 2), G.Graviel_Params.X(i, 1));
    EXPECT_EQ(G.Graviel_Params.Y(i, 1), values[static_cast<std::size_t>(i - 1)]) << i;
    EXPECT_EQ(G.Graviel_Params.Y(i, 2), values[static_cast<std::size_t>(npts + i - 1)]) << i;
  }
  for (int j = 1; j <= nref; ++j) {
    // One integer packs the phase and the three indices: phase * 2^27 + (h + 128) * 65536 + (k +
    // 128) * 256 + (l + 128). Phase 1 with indices 1 0 2 is 134217728 + 8454144 + 32768 + 130 =
    // 142704770. Dividing by 65536 gives 2177, whose remainder by 256 is 129, so h = 1. The offset
    // of 128 lets negative indices be stored.
    const long code = static_cast<long>(values[static_cast<std::size_t>(2 * npts + j - 1)]);
    EXPECT_EQ(G.Graviel_Params.X(j, 4), values[static_cast<std::size_t>(2 * npts + nref + j - 1)]) << j;
    EXPECT_EQ(G.Graviel_Params.H_ref(j).i_phase, static_cast<int>(code / (1L << 27))) << j;
    char hkl[32];
    // Three fields of width 3 between brackets, "(  1  0  2)": the blanks are part of the text
    // compared with the store.
    std::snprintf(hkl, sizeof hkl, "(%3ld%3ld%3ld)", (code / 65536) % 256 - 128, (code / 256) % 256 - 128,
                  code % 256 - 128);
    EXPECT_EQ(G.Graviel_Params.H_ref(j).hkl, hkl) << j;
  }
  expect_difference_below(G, npts);
  // The ticks of the single phase lie in one row below the curves.
  for (int j = 2; j <= nref; ++j) EXPECT_EQ(G.Graviel_Params.Y(j, 4), G.Graviel_Params.Y(1, 4));
  EXPECT_LT(G.Graviel_Params.Y(1, 4), G.Graviel_Params.Y(1, 3) + (G.Graviel_Params.Y(1, 1) - G.Graviel_Params.Y(1, 3)));

  // The X window of a refinement run's profile: kept past the run's own files in 2theta only.
  struct Case {
    int prf_index, x_space;
    bool reset;
  };
  // The run has one profile here, so index 2 lies past it and index 1 does not. Index 2 in X space
  // 1 keeps the window; index 1, or index 2 in X space 3, moves its start to the first point.
  for (const Case& c : {Case{2, 1, false}, Case{1, 1, true}, Case{2, 3, true}}) {
    G.Data_Import.refinement_prf_mode = true;
    G.Raw_Readers.n_refinement_prf = 1;
    G.Data_Import.prf_index = c.prf_index;
    G.Plot_State.X_space = c.x_space;
    // A start that no load would set, so that equality with X(1, 1) afterwards shows the reader
    // replaced it.
    G.Data_Import.x_plot_min = -5.0;
    // Without this the reload would add its patterns after the four already held, and X(1, 1)
    // would still be that of the earlier load.
    G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 0;
    ASSERT_TRUE(load_prf(G, prf));
    EXPECT_EQ(G.Data_Import.x_plot_min == G.Graviel_Params.X(1, 1), c.reset) << c.prf_index << " " << c.x_space;
  }
  G.Data_Import.refinement_prf_mode = false;
  G.Raw_Readers.n_refinement_prf = 0;
  G.Data_Import.prf_index = 0;
  G.Plot_State.X_space = 1;
}

TEST(GravielPrf, CurrentLayoutsOfTheNeutronRefinement) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  for (int prf : {3, -3}) {
    const fs::path file = refine("pbso4_neutron", "pbso4n", "PBSO4.CWN", prf);
    const std::vector<std::string> L = lines_of(file);
    ASSERT_GT(L.size(), 5u);
    const std::vector<double> h = numbers(L[1]);
    const int npts = static_cast<int>(h[1]);
    const double zero = h[4], cosc = h[5], sinc = h[6];
    const std::vector<double> counts = numbers(L[2]);
    const int nref = static_cast<int>(counts[0]);
    const int nex = static_cast<int>(counts[2]);
    // Three header lines, one line for each excluded region, then the titles. With two regions,
    // L[3] and L[4] are the regions, L[5] the titles and L[6] the first point.
    const std::size_t first = 3 + static_cast<std::size_t>(nex) + 1;  // after the column titles
    graviel_test::start(G, platform::Script(), 6, 100, 10);
    ASSERT_TRUE(load_prf(G, file)) << prf;
    ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), npts);
    ASSERT_EQ(G.Graviel_Params.nombre_de_points(4), nref);
    EXPECT_TRUE(G.Plot_State.data_2theta);
    EXPECT_EQ(G.Plot_Driver.nombre_de_regions_exclues, nex);
    for (int i = 1; i <= npts; i += 29) {
      const std::vector<double> v = numbers(L[first + static_cast<std::size_t>(i - 1)]);
      ASSERT_NEAR(G.Graviel_Params.X(i, 1), two_theta_corrected(v[0], zero, cosc, sinc), 1e-9) << i;
      EXPECT_EQ(G.Graviel_Params.Y(i, 1), v[1]) << i;
      EXPECT_EQ(G.Graviel_Params.Y(i, 2), v[2]) << i;
    }
    for (int j = 1; j <= nref; j += 7) {
      // +3: reflections after the points; -3: on the line of point j, after its five values.
      const std::string& line =
          L[first + static_cast<std::size_t>(prf == 3 ? npts + j - 1 : j - 1)];
      // Cut at the bracket so that the indices are not read as further numbers.
      const std::vector<double> v = numbers(line.substr(0, line.find('(')));
      // A separate reflection line starts with its position; on a shared line the point's own five
      // values come first, so the position is the sixth, index 5.
      const double pos = prf == 3 ? v[0] : v[5];
      ASSERT_NEAR(G.Graviel_Params.X(j, 4), two_theta_corrected(pos, zero, cosc, sinc), 1e-9) << j;
      // Eleven characters: two brackets and three fields of width 3. A line without a bracket
      // makes substr throw, which fails the test.
      const std::string hkl = line.substr(line.find('('), 11);
      EXPECT_EQ(G.Graviel_Params.H_ref(j).hkl, hkl) << j;
      EXPECT_EQ(G.Graviel_Params.H_ref(j).i_phase, 1);
    }
    expect_difference_below(G, npts);
  }
}

TEST(GravielPrf, TimeOfFlightRefinementWithTwoPhases) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const fs::path dir = graviel_test::scratch("prf_tof");
  const fs::path src = fs::path(KSX_EXAMPLES_DIR) / "mno_tof";
  fs::copy_file(src / "mnotofsim.pcr", dir / "mnotofsim.pcr");
  fs::copy_file(src / "mnotoffit.pcr", dir / "mnotoffit.pcr");
  // The order matters: the first run writes mnotofsim.sim, the data file named in the second. The
  // results of the runs are not looked at; the check that the profile exists covers both.
  for (const std::vector<std::string>& argv : {std::vector<std::string>{TAVREL_EXE, "mnotofsim"},
                                               std::vector<std::string>{TAVREL_EXE, "mnotoffit", "mnotofsim.sim"}}) {
    platform::Process_Request r;
    r.argv = argv;
    r.folder = dir.string();
    r.output_file = (dir / "run.log").string();
    platform::spawn_process(r);
  }
  const fs::path prf = dir / "mnotoffit.prf";
  ASSERT_TRUE(fs::exists(prf));
  const std::vector<std::string> L = lines_of(prf);
  const std::vector<double> h = numbers(L[1]);
  const int npts = static_cast<int>(h[1]);
  const double zero = h[4], dtt1 = h[5], dtt2 = h[6];
  ASSERT_EQ(static_cast<int>(h[7]), 1);  // the time-of-flight code
  const std::vector<double> counts = numbers(L[2]);
  const int nph = static_cast<int>(h[0]);
  ASSERT_EQ(nph, 2);
  // Counts stand phase by phase, so their positions depend on the number of phases: with two, the
  // reflections are at 0 and 1, the vectors at 2 and 3 and the excluded regions at 4. This is why
  // nph is asserted first.
  const int nref = static_cast<int>(counts[0] + counts[1]);
  const int nvk = static_cast<int>(counts[2] + counts[3]);
  const int nex = static_cast<int>(counts[4]);
  // Vector lines and excluded regions both stand between the header and the column titles. With
  // one vector and no region the first point is L[5].
  const std::size_t first = 3 + static_cast<std::size_t>(nvk + nex) + 1;
  graviel_test::start(G, platform::Script(), 6, 100, 10);
  ASSERT_TRUE(load_prf(G, prf));
  EXPECT_TRUE(G.Plot_State.data_tof);
  EXPECT_FALSE(G.Plot_State.data_2theta);
  EXPECT_EQ(G.Text_Fonts.legend_X.text, "t.o.f. (microsec.)");
  EXPECT_EQ(G.Graviel_Params.p1(1), dtt1);
  EXPECT_EQ(G.Graviel_Params.p2(1), dtt2);
  EXPECT_EQ(G.Graviel_Params.vecteur_k(2, 1).substr(0, 1), "[");
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), npts);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(4), nref);
  // The abscissa u solves u + (Dtt2 / Dtt1^2) u^2 = t - zero: checked on the quadratic itself.
  for (int i = 1; i <= npts; i += 97) {
    const double t = numbers(L[first + static_cast<std::size_t>(i - 1)])[0];
    const double u = G.Graviel_Params.X(i, 1);
    // With t = zero + Dtt1 d + Dtt2 d^2, u is Dtt1 d. For Dtt1 = 5000, Dtt2 = 10 and d = 2, u is
    // 10000, the second term is 40 and t - zero is 10040. The tolerance is relative to t.
    EXPECT_NEAR(u + dtt2 / (dtt1 * dtt1) * u * u, t - zero, 1e-6 * t) << i;
  }
  // Two rows of ticks, the first phase's above the second's.
  int rows[3] = {0, 0, 0};
  for (int j = 1; j <= nref; ++j) {
    // These two bounds also protect the index into rows, whose element 0 stays unused.
    ASSERT_GE(G.Graviel_Params.H_ref(j).i_phase, 1);
    ASSERT_LE(G.Graviel_Params.H_ref(j).i_phase, 2);
    ++rows[G.Graviel_Params.H_ref(j).i_phase];
  }
  EXPECT_EQ(rows[1], static_cast<int>(counts[0]));
  EXPECT_EQ(rows[2], static_cast<int>(counts[1]));
  double y1 = 0, y2 = 0;
  // The conditional picks the variable to assign to, so y1 and y2 end with the height of the last
  // tick of their phase.
  for (int j = 1; j <= nref; ++j) (G.Graviel_Params.H_ref(j).i_phase == 1 ? y1 : y2) = G.Graviel_Params.Y(j, 4);
  EXPECT_GT(y1, y2);
  expect_difference_below(G, npts);
}

TEST(GravielPrf, EnergyDispersiveBlockLayout) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const fs::path dir = graviel_test::scratch("prf_ed");
  const fs::path src = fs::path(KSX_EXAMPLES_DIR) / "ed_simulation";
  fs::copy_file(src / "edsim.pcr", dir / "edsim.pcr");
  fs::copy_file(src / "edfit.pcr", dir / "edfit.pcr");
  for (const std::vector<std::string>& argv : {std::vector<std::string>{TAVREL_EXE, "edsim"},
                                               std::vector<std::string>{TAVREL_EXE, "edfit", "edsim.sim"}}) {
    platform::Process_Request r;
    r.argv = argv;
    r.folder = dir.string();
    r.output_file = (dir / "run.log").string();
    platform::spawn_process(r);
  }
  const fs::path prf = dir / "edfit.prf";
  ASSERT_TRUE(fs::exists(prf));
  const std::vector<std::string> L = lines_of(prf);
  ASSERT_EQ(L[1].substr(0, 4), "3111");
  const std::vector<double> h3 = numbers(L[2]), h4 = numbers(L[3]);
  ASSERT_EQ(static_cast<int>(h3[4]), 2);  // the energy code of the refinement program
  graviel_test::start(G, platform::Script(), 6, 100, 10);
  ASSERT_TRUE(load_prf(G, prf));
  EXPECT_TRUE(G.Plot_State.data_energy);
  EXPECT_FALSE(G.Plot_State.data_2theta);
  EXPECT_EQ(G.Text_Fonts.legend_X.text, "Energy (Kev)");
  const int npts = static_cast<int>(h4[1]);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), npts);
  // Energies lowered by the zero of the header only.
  for (int i = 1; i <= npts; i += 101) EXPECT_NEAR(G.Graviel_Params.X(i, 1), h3[1] + (i - 1) * h3[2] - h4[4], 1e-9) << i;
}

TEST(GravielPrf, IgorTextOfTheXrayRefinement) {
  if (!fs::exists(TAVREL_EXE)) GTEST_SKIP() << "the refinement program " << TAVREL_EXE << " is not built";
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const fs::path prf = refine("pbso4_xray", "pbso4", "PBSO4.XRA", 2);
  const std::vector<std::string> L = lines_of(prf);
  ASSERT_FALSE(L.empty()) << "no IGOR text read from " << prf;
  ASSERT_EQ(L[0].substr(0, 4), "IGOR");
  // Independent parse: the blocks between BEGIN and END after their WAVES lines.
  std::vector<std::vector<double>> points, ticks;
  // Where number lines go at the moment; null outside a block, so other lines of the text are
  // dropped.
  std::vector<std::vector<double>>* block = nullptr;
  for (const std::string& l : L) {
    // The WAVES line chooses the target before its BEGIN, which leaves the choice alone, and END
    // clears it. A row "10.0 5 6" after a TwoTheta line thus becomes one entry of points with
    // three values.
    if (l.rfind("WAVES     TwoTheta", 0) == 0) block = &points;
    else if (l.rfind("WAVES     Phase", 0) == 0) block = &ticks;
    else if (l.rfind("BEGIN", 0) == 0 || l.rfind("X ", 0) == 0) continue;
    else if (l.rfind("END", 0) == 0) block = nullptr;
    else if (block) block->push_back(numbers(l));
  }
  graviel_test::start(G, platform::Script(), 6, 100, 10);
  G.Graviel_Params.MaxPoints = 7000;  // the IGOR text takes the points that fit the store
  // Both arrays are made again from MaxPoints, as the limit and the storage must agree: raising
  // the number alone would let indices run past the arrays.
  G.Graviel_Params.X = ksx::Array<double, 2>(G.Graviel_Params.MaxPoints, G.Graviel_Params.MaxCourbes);
  G.Graviel_Params.Y = ksx::Array<double, 2>(G.Graviel_Params.MaxPoints, G.Graviel_Params.MaxCourbes);
  G.Graviel_Params.H_ref = ksx::Array<Reflection_Record, 1>(1000);
  ASSERT_TRUE(load_prf(G, prf));
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), static_cast<int>(points.size()));
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(4), static_cast<int>(ticks.size()));
  EXPECT_EQ(G.Data_Import.n_phases, 1);
  for (std::size_t i = 0; i < points.size(); i += 53) {
    const int k = static_cast<int>(i) + 1;
    EXPECT_EQ(G.Graviel_Params.X(k, 1), points[i][0]);
    EXPECT_EQ(G.Graviel_Params.Y(k, 1), points[i][1]);
    EXPECT_EQ(G.Graviel_Params.Y(k, 2), points[i][2]);
  }
  for (std::size_t j = 0; j < ticks.size(); j += 11) {
    EXPECT_EQ(G.Graviel_Params.X(static_cast<int>(j) + 1, 4), ticks[j][0]);
    // The expected indices are question marks in the usual three fields of width 3; the position
    // is the value compared from the tick's row.
    EXPECT_EQ(G.Graviel_Params.H_ref(static_cast<int>(j) + 1).hkl, "(  ?  ?  ?)");
  }
  expect_difference_below(G, G.Graviel_Params.nombre_de_points(1));
}

TEST(GravielPrf, TruncatedProfileFilesNameTheirLastLine) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const fs::path prf = refine("pbso4_xray", "pbso4", "PBSO4.XRA", 3);
  const std::vector<std::string> L = lines_of(prf);
  const auto dir = graviel_test::scratch("prf_cut");
  // Cut inside the reflections; then a header that declares far more points than the file holds.
  ASSERT_GT(L.size(), 100u);
  const std::size_t kept = L.size() - 50;
  std::string cut;
  for (std::size_t i = 0; i < kept; ++i) cut += L[i] + "\n";
  graviel_test::write_file(dir / "cut.prf", cut);
  std::string big = L[0] + "\n";
  char header[128];
  // Fixed widths matter: the count fills its seven columns, so it touches the 1 before it and the
  // line starts "  19999999". Split at blanks it would read as 19999999; the expected 9999999
  // needs a read by columns.
  std::snprintf(header, sizeof header, "%3d%7d%12.5f%12.5f%12.5f%12.5f%12.5f%5d", 1, 9999999, 1.54, 1.54, 0.0, 0.0,
                0.0, 0);
  big += std::string(header) + "\n";
  for (std::size_t i = 2; i < 40; ++i) big += L[i] + "\n";
  graviel_test::write_file(dir / "big.prf", big);
  struct Case {
    const char* name;
    std::string message;
  };
  for (const Case& c : {Case{"cut.prf", "Unexpected end of file\n(line " + std::to_string(kept) + ")"},
                        Case{"big.prf", "The file is too short for its 9999999 points\n(line 2)"}}) {
    // Answers for up to three boxes. The first box shown must name the fault and its line, the
    // last is the general message, so the checks use both ends of the list.
    graviel_test::start(G, platform::Script().box().box().box());
    EXPECT_FALSE(load_prf(G, dir / c.name)) << c.name;
    EXPECT_EQ(G.Plot_State.Npat, 0);
    // The count has to be refused before the store is enlarged for it.
    EXPECT_LT(G.Graviel_Params.MaxPoints, 9999999);
    const auto boxes = platform::Scripted.of("box");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].box.text, c.message);
    EXPECT_EQ(boxes[0].box.title, "Graviel message: ERROR in file " + (dir / c.name).string());
    EXPECT_EQ(boxes.back().box.text, "Problem reading the data file: erroneous format ?");
  }
}

TEST(GravielPrf, BadProfileFilesAreRefused) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("prf_bad");
  graviel_test::write_file(dir / "short.prf", "A title\n  1   10\n");
  graviel_test::start(G, platform::Script().box().box().box().box());
  // Taken before the load, to be compared with the value after it.
  const auto kept_time = G.Data_Import.prf_file_time;
  EXPECT_FALSE(load_prf(G, dir / "short.prf"));
  EXPECT_EQ(G.Plot_State.Npat, 0);
  EXPECT_EQ(G.Data_Import.prf_file_time, kept_time);  // the time stamps are those of a good read
  const auto texts = graviel_test::box_texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "Problem reading the data file: erroneous format ?");
  EXPECT_NE(platform::Scripted.of("box").back().box.title.find("short.prf"), std::string::npos);
  // A count that is not a finite number (the counts of reflections and vectors) is refused.
  graviel_test::write_file(dir / "nan.prf", "Test title\n  2      5     1.54060     1.54440     0.00000     0.00000     0.00000    0PbSO\n"
                                            "     2 -NaN    1     0     0     0\n" +
                                                std::string(400, ' ') + "\n");
  // Starts afresh for the second file: the front() check below needs the record of boxes to begin
  // with this load.
  graviel_test::start(G, platform::Script().box().box().box().box());
  EXPECT_FALSE(load_prf(G, dir / "nan.prf"));
  EXPECT_EQ(G.Plot_State.Npat, 0);
  ASSERT_FALSE(graviel_test::box_texts().empty());
  EXPECT_EQ(graviel_test::box_texts().front(), "Error reading num. of reflections & Propagation vectors\n(line 3)");
  graviel_test::start(G, platform::Script().box());
  // This file is never written, so the load fails at opening, before a line is read, and the
  // message gives the full path.
  EXPECT_FALSE(load_prf(G, dir / "none.prf"));
  EXPECT_EQ(graviel_test::box_texts().at(0), "! ERROR OPENING THE " + (dir / "none.prf").string() + " FILE !");
}

}  // namespace
