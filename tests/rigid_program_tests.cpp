// Whole-program tests of rigid-body phases: the PbSO4 example with the sulfate as a rigid
// tetrahedron with TLS, its written control file run again, the group listing, the check file,
// the sulfate as a Z-matrix molecule, and a group whose labels do not match.
#include <unistd.h>

#include <vector>

#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "program_test_support.h"

namespace {

using namespace program_tests;

struct Rigid_Summary {
  std::map<std::string, std::array<double, 3>> positions;
  std::map<std::string, std::array<double, 2>> tls;  // value, sigma
  double rwp = -1.0, chi2 = -1.0;
};

Rigid_Summary read_rigid_summary(const fs::path& file) {
  Rigid_Summary s;
  std::istringstream in(read_file(file));
  const std::string field = R"(\s+(-?\d+\.\d+)\(\s*\d+\))";
  const std::regex atom_line("^ (\\S+)" + field + field + field);
  const std::regex tls_line(R"(^\s+([TLS]\d\d_RGB\d)\s+(-?\d+\.\d+)\s+(\d+\.\d+))");
  const std::regex rwp_line(R"(Rwp:\s*([0-9.E+-]+).*Chi2:\s*([0-9.E+-]+))");
  bool atoms = false;
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (line.find("ATOM PARAMETERS (Rigid Body description)") != std::string::npos) atoms = true;
    if (line.find("Rigid Body parameters (internal") != std::string::npos) atoms = false;
    if (atoms && std::regex_search(line, m, atom_line))
      s.positions[m[1]] = {std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
    if (std::regex_search(line, m, tls_line)) s.tls[m[1]] = {std::stod(m[2]), std::stod(m[3])};
    if (s.rwp < 0.0 && std::regex_search(line, m, rwp_line)) {
      s.rwp = std::stod(m[1]);
      s.chi2 = std::stod(m[2]);
    }
  }
  return s;
}

fs::path rigid_example(const std::string& name) {
  const fs::path dir = scratch("rigid_" + name);
  if (!prepare_example(dir, "pbso4_rigid", "pbso4r.pcr", "PBSO4.CWN")) return {};
  return dir;
}

// The chi2 of the cycles of a run, from their "R-Factors:" lines.
std::vector<double> cycle_chi2(const std::string& console) {
  std::vector<double> v;
  const std::regex line(R"(R-Factors:.*Chi2:\s*([0-9.E+-]+))");
  for (const auto& l : lines_of(console)) {
    std::smatch m;
    if (std::regex_search(l, m, line)) v.push_back(std::stod(m[1]));
  }
  return v;
}

// The next run starts where the run that wrote the control file ended: its first cycle's chi2
// is the last one of that run, to 0.5 % when the cell is refined (the intensity factors of the
// reflection list are those of the starting cell, the next run's those of the refined cell).
void expect_continued(const std::string& first, const std::string& second) {
  const auto a = cycle_chi2(first), b = cycle_chi2(second);
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  EXPECT_NEAR(b.front(), a.back(), 0.005 * a.back());
}

int cycles_run(const std::string& console) {
  int n = 0;
  for (std::size_t at = 0; (at = console.find("CYCLE:", at)) != std::string::npos; ++at) ++n;
  return n;
}

// The sulfate placed as a rigid body lands on the published sites (the rigid geometry is that
// of the published structure), the TLS tensor refines to positive translations and librations,
// the fit is at least as good as the free-atom one with isotropic Biso (Rwp 6.45), and the
// written control file starts the next run where this one ended.
TEST(RigidProgram, PbSO4RigidSulfateWithTlsRefinesAndItsControlFileContinues) {
  const fs::path dir = rigid_example("example");
  if (dir.empty()) GTEST_SKIP() << "PBSO4.CWN is neither in the shared data folder nor in the example folder";
  const Run_Result first = run_program(dir, {"pbso4r", "PBSO4.CWN"});
  ASSERT_EQ(first.status, 0) << first.output;
  EXPECT_NE(first.output.find("Convergence reached at this CYCLE"), std::string::npos);
  const Rigid_Summary s = read_rigid_summary(dir / "pbso4r.sum");
  EXPECT_GT(s.rwp, 0.0);
  EXPECT_LT(s.rwp, 6.2);
  const std::map<std::string, std::array<double, 3>> published = {
      {"Pb", {0.1879, 0.25, 0.1673}}, {"S1", {0.0633, 0.25, 0.6842}}, {"S2", {0.9083, 0.25, 0.5958}},
      {"S3", {0.1943, 0.25, 0.5433}}, {"S4", {0.0810, 0.0265, 0.8089}}, {"S5", {0.0810, 0.4735, 0.8089}}};
  const double cell[3] = {8.48, 5.398, 6.958};
  for (const auto& [name, x] : published) {
    const auto it = s.positions.find(name);
    ASSERT_NE(it, s.positions.end()) << name;
    for (int k = 0; k < 3; ++k)
      EXPECT_LE(axis_distance(it->second[k], x[k], cell[k]), 0.02) << name << " axis " << k;
  }
  for (const char* t : {"T11_RGB1", "T22_RGB1", "T33_RGB1", "L11_RGB1", "L22_RGB1", "L33_RGB1"}) {
    ASSERT_TRUE(s.tls.count(t)) << t;
    EXPECT_GT(s.tls.at(t)[0], 3.0 * s.tls.at(t)[1]) << t;
  }
  // The check file of the phase: one ATOM and one BETA line per free and TLS atom.
  const std::string ort = read_file(dir / "pbso4r1.ort");
  int atom_lines = 0;
  for (const auto& l : lines_of(ort)) atom_lines += l.rfind("ATOM      ", 0) == 0;
  EXPECT_EQ(atom_lines, 6) << ort;

  const Run_Result second = run_program(dir, {"pbso4r", "PBSO4.CWN"});
  ASSERT_EQ(second.status, 0) << second.output;
  EXPECT_LE(cycles_run(second.output), 4) << "the second run did not start from the refined values";
  expect_continued(first.output, second.output);
  const Rigid_Summary t = read_rigid_summary(dir / "pbso4r.sum");
  EXPECT_LE(t.chi2, s.chi2 * 1.001);
  for (const auto& [name, x] : s.positions)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(t.positions.at(name)[k], x[k], 2e-4) << name;
  fs::remove_all(dir);
}

// The chi2 of all points of every cycle, to four digits, from the listing's lines
// " => Conventional Rietveld Rp,Rwp,Re and Chi2: ...".
std::vector<double> listed_chi2(const std::string& out) {
  std::vector<double> v;
  for (const auto& l : lines_of(out))
    if (l.find("Conventional Rietveld Rp,Rwp,Re and Chi2:") != std::string::npos) v.push_back(numbers_of(l).back());
  std::vector<double> all;  // each cycle lists all points, then the background-corrected ones
  for (std::size_t k = 0; k < v.size(); k += 2) all.push_back(v[k]);
  return all;
}

// With the cell fixed nothing of the run's state is left out of the written control file: the
// group's position and angle and the TLS tensors written back give the next run's first cycle
// the chi2 of the last cycle of the run that wrote them, to the four digits listed.
TEST(RigidProgram, WithTheCellFixedTheWrittenControlFileContinuesTheRunExactly) {
  const fs::path dir = rigid_example("continued");
  if (dir.empty()) GTEST_SKIP() << "PBSO4.CWN absent";
  std::string pcr = read_file(dir / "pbso4r.pcr");
  // Cell codes off, the numbering closed up by the program.
  pcr = replace_start(pcr, "      231.00     241.00     251.00", "        0.00       0.00       0.00");
  pcr = replace_start(pcr, "   1   7   1  20   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0",
                      "   1   7   1  20   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1");
  write_text(dir / "pbso4r.pcr", pcr);
  const Run_Result first = run_program(dir, {"pbso4r", "PBSO4.CWN"});
  ASSERT_EQ(first.status, 0) << first.output;
  const std::vector<double> a = listed_chi2(read_file(dir / "pbso4r.out"));
  const Run_Result second = run_program(dir, {"pbso4r", "PBSO4.CWN"});
  ASSERT_EQ(second.status, 0) << second.output;
  const std::vector<double> b = listed_chi2(read_file(dir / "pbso4r.out"));
  ASSERT_GE(a.size(), 3u);
  ASSERT_FALSE(b.empty());
  EXPECT_NEAR(b.front(), a.back(), 0.0005 * a.back());
  fs::remove_all(dir);
}

// A negative P6 lists the group at every set-up, with the TLS tensors and their principal
// axes; the last cycle puts the principal axes in the summary too.
TEST(RigidProgram, ListedTlsGroupShowsItsTensorsAndPrincipalAxes) {
  const fs::path dir = rigid_example("listed");
  if (dir.empty()) GTEST_SKIP() << "PBSO4.CWN absent";
  std::string pcr = read_file(dir / "pbso4r.pcr");
  pcr = replace_start(pcr, "S1     S       0.06330  0.25000  0.68420  0.00000  0.50000  5.00000",
                      "S1     S       0.06330  0.25000  0.68420  0.00000  0.50000 -5.01000");
  pcr = replace_start(pcr, " 30  0.10", "  3  0.10");
  write_text(dir / "pbso4r.pcr", pcr);
  const Run_Result run = run_program(dir, {"pbso4r", "PBSO4.CWN"});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string out = read_file(dir / "pbso4r.out"), sum = read_file(dir / "pbso4r.sum");
  EXPECT_NE(run.output.find("==> Standard option : rigid-body group S  Nr  1"), std::string::npos) << run.output;
  EXPECT_NE(out.find(" ==> TLS option: coord. of centre of mass:"), std::string::npos);
  EXPECT_NE(out.find(" => Diagonalization of T-tensor(100xAngstroms**2) of RBG no. 1(S )"), std::string::npos);
  EXPECT_NE(out.find(" => Diagonalization of L-tensor(degrees**2) of RBG no. 1(S )"), std::string::npos);
  EXPECT_NE(sum.find(" => TL-tensors of RBG defined for the refined phase(s) below:"), std::string::npos);
  fs::remove_all(dir);
}

// The sulfate as a Z-matrix molecule (P6 4; distances, bond and torsion angles in degrees)
// with its S-O1 distance and its turn about b refined: the atoms land on the published sites,
// the first cycle lists the molecule three times (Z-matrix, Cartesian, fractional), the summary
// lists its orientation in degrees and its connectivity as numbers, and the
// written control file keeps the angles in degrees, so that the next run continues.
TEST(RigidProgram, ZmatrixMoleculeRefinesAndItsControlFileKeepsDegrees) {
  const fs::path dir = scratch("rigid_zmatrix");
  if (!prepare_example(dir, "pbso4_rigid", "pbso4r.pcr", "PBSO4.CWN")) GTEST_SKIP() << "PBSO4.CWN absent";
  fs::copy_file(fs::path(KSX_PROGRAM_TEST_DATA) / "pbso4_zmatrix.pcr", dir / "pbso4z.pcr");
  const Run_Result first = run_program(dir, {"pbso4z", "PBSO4.CWN"});
  ASSERT_EQ(first.status, 0) << first.output;
  EXPECT_NE(first.output.find("Convergence reached at this CYCLE"), std::string::npos);
  const Rigid_Summary s = read_rigid_summary(dir / "pbso4z.sum");
  EXPECT_LT(s.rwp, 7.5);
  const std::map<std::string, std::array<double, 3>> published = {
      {"S1", {0.0633, 0.25, 0.6842}}, {"S2", {0.9083, 0.25, 0.5958}}, {"S3", {0.1943, 0.25, 0.5433}},
      {"S4", {0.0810, 0.0265, 0.8089}}, {"S5", {0.0810, 0.4735, 0.8089}}};
  const double cell[3] = {8.48, 5.398, 6.958};
  for (const auto& [name, x] : published) {
    ASSERT_TRUE(s.positions.count(name)) << name;
    for (int k = 0; k < 3; ++k)
      EXPECT_LE(axis_distance(s.positions.at(name)[k], x[k], cell[k]), 0.02) << name << " axis " << k;
  }
  const std::string out = read_file(dir / "pbso4z.out");
  int listed = 0;
  for (std::size_t at = 0; (at = out.find(" =>  MOLECULE of name :  RGB_S", at)) != std::string::npos; ++at) ++listed;
  EXPECT_EQ(listed, 3);
  for (const char* kind : {"Z-MATRIX", "CARTESIAN COORDINATES", "FRACTIONAL COORDINATES"})
    EXPECT_NE(out.find("Type of Molecular description: " + std::string(kind)), std::string::npos) << kind;
  // The summary's second line of an atom holds the molecule's orientation in degrees on the
  // first atom, and on the further atoms their reference-atom numbers as they stand.
  const std::string sum = read_file(dir / "pbso4z.sum");
  const auto atoms = lines_of(sum.substr(sum.find("ATOM PARAMETERS (Rigid Body description)")));
  EXPECT_EQ(line_after(atoms, " S1 "), "          90.000(   0)  -90.000(   0) ");
  EXPECT_EQ(line_after(atoms, " S4 "), "         2.00000(   0)  3.00000(   0) ");

  const std::string pcr = read_file(dir / "pbso4z.pcr");
  EXPECT_NE(pcr.find("  4.00000   90.000  -90.000"), std::string::npos) << pcr;
  const Run_Result second = run_program(dir, {"pbso4z", "PBSO4.CWN"});
  ASSERT_EQ(second.status, 0) << second.output;
  EXPECT_LE(cycles_run(second.output), 4);
  expect_continued(first.output, second.output);
  const Rigid_Summary t = read_rigid_summary(dir / "pbso4z.sum");
  EXPECT_LE(t.chi2, s.chi2 * 1.001);
  for (const auto& [name, x] : s.positions)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(t.positions.at(name)[k], x[k], 2e-4) << name;
  fs::remove_all(dir);
}

// A box limit on the group's THETA, given in degrees like the angle itself: started at 3
// degrees inside limits of 2 and 4 degrees while the data pull it to about 0, the angle stops
// at the lower limit, and the written control file keeps both the angle and the limits in
// degrees, so that the next run starts there and holds it again.
TEST(RigidProgram, BoxLimitOnGroupAngleActsInDegrees) {
  const fs::path dir = rigid_example("box");
  if (dir.empty()) GTEST_SKIP() << "PBSO4.CWN absent";
  std::string pcr = read_file(dir / "pbso4r.pcr");
  pcr = replace_start(pcr, "   1   7   1  20   0   0   0   0   0   0   0   0   0   0",
                      "   1   7   1  20   0   0   0   0   0   0   0   0   0   1");
  pcr = replace_start(pcr, "S1     S       0.06330  0.25000  0.68420  0.00000  0.50000  5.00000    0.000",
                      "S1     S       0.06330  0.25000  0.68420  0.00000  0.50000  5.00000    3.000");
  const std::size_t plot = pcr.find("!  2Th1/TOF1");
  ASSERT_NE(plot, std::string::npos);
  pcr.insert(plot, "! Limits for selected parameters :\n   35    2.0000    4.0000    0.1000    0   ThRGB_S1\n");
  write_text(dir / "pbso4r.pcr", pcr);
  auto theta_and_limits = [&](double& theta, std::vector<double>& limits) {
    const auto lines = lines_of(read_file(dir / "pbso4r.pcr"));
    std::vector<double> head;
    for (const auto& l : lines) if (l.rfind("S1 ", 0) == 0) head = numbers_of(l);
    ASSERT_GE(head.size(), 7u);
    theta = head[6];  // x y z B occ P6 THETA
    limits = numbers_of(line_after(lines, "! Limits for selected parameters"));
    ASSERT_GE(limits.size(), 3u);
  };
  for (int run = 1; run <= 2; ++run) {
    const Run_Result r = run_program(dir, {"pbso4r", "PBSO4.CWN"});
    ASSERT_EQ(r.status, 0) << r.output;
    double theta = 0.0;
    std::vector<double> limits;
    theta_and_limits(theta, limits);
    EXPECT_NEAR(theta, 2.0, 1e-3) << "run " << run;
    EXPECT_EQ(limits[0], 35.0);
    EXPECT_NEAR(limits[1], 2.0, 1e-4);
    EXPECT_NEAR(limits[2], 4.0, 1e-4);
  }
  fs::remove_all(dir);
}

TEST(RigidProgram, GroupAtomWithAnotherPrefixStopsAndKeepsTheControlFile) {
  const fs::path dir = rigid_example("prefix");
  if (dir.empty()) GTEST_SKIP() << "PBSO4.CWN absent";
  std::string pcr = read_file(dir / "pbso4r.pcr");
  pcr = replace_start(pcr, "S3     O ", "T3     O ");
  write_text(dir / "pbso4r.pcr", pcr);
  const Run_Result run = run_program(dir, {"pbso4r", "PBSO4.CWN"});
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("Atoms in a group must have the same label"), std::string::npos) << run.output;
  EXPECT_EQ(read_file(dir / "pbso4r.pcr"), pcr);
  fs::remove_all(dir);
}

}  // namespace
