// Whole-program tests of the structure files a run writes: the 3-D viewer's files of the PbSO4
// neutron example and of the MnO magnetic example, read back by a parser written here from the
// viewer file's line layout, against the refined values of the run's own summary and listing.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "program_test_support.h"

namespace {

using namespace program_tests;

// ---- The viewer file, read by its line layout ----

struct Viewer_Atom {
  std::string label, species, tail;
  double x = 0, y = 0, z = 0;
};
struct Viewer_Moment {
  int k = 0, set = 0;
  std::array<double, 3> re{}, im{};
  double phase = 0;
};
struct Viewer_Matom {
  std::string name, element, group;
  double x = 0, y = 0, z = 0;
  std::vector<Viewer_Moment> moments;
};
struct Viewer_Block {
  std::string lattice;
  std::vector<std::array<double, 3>> k;
  std::vector<std::string> symm, msym;
  std::vector<Viewer_Matom> atoms;
};
struct Viewer_File {
  std::string spaceg, box;
  std::array<double, 6> cell{};
  std::vector<Viewer_Atom> atoms;
  std::vector<std::string> bonds;  // BOND, CONN and POLY lines
  std::vector<Viewer_Block> blocks;
};

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string rest_of(std::istringstream& in) {
  std::string r;
  std::getline(in, r);
  const std::size_t a = r.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : r.substr(a, r.find_last_not_of(' ') - a + 1);
}

Viewer_File read_viewer_file(const fs::path& file) {
  Viewer_File v;
  Viewer_Block* block = nullptr;
  for (const std::string& line : lines_of(read_file(file))) {
    std::istringstream in(line);
    std::string key;
    in >> key;
    // Keywords are read without regard to case.
    key = upper(key);
    if (key == "{") {
      v.blocks.emplace_back();
      block = &v.blocks.back();
    } else if (key == "}") {
      block = nullptr;
    } else if (block) {
      if (key == "LATTICE") {
        in >> block->lattice;
      } else if (key == "K") {
        std::array<double, 3> k{};
        in >> k[0] >> k[1] >> k[2];
        block->k.push_back(k);
      } else if (key == "SYMM") {
        block->symm.push_back(rest_of(in));
      } else if (key == "MSYM") {
        block->msym.push_back(rest_of(in));
      } else if (key == "MATOM") {
        Viewer_Matom a;
        in >> a.name >> a.element >> a.x >> a.y >> a.z;
        EXPECT_FALSE(in.fail()) << line;
        const std::string rest = rest_of(in);
        if (const std::size_t g = upper(rest).find("GROUP"); g != std::string::npos) a.group = rest.substr(g + 5);
        block->atoms.push_back(a);
      } else if (key == "SKP") {
        Viewer_Moment m;
        in >> m.k >> m.set >> m.re[0] >> m.re[1] >> m.re[2] >> m.im[0] >> m.im[1] >> m.im[2] >> m.phase;
        EXPECT_FALSE(in.fail()) << line;
        EXPECT_FALSE(block->atoms.empty()) << "moment before any magnetic atom: " << line;
        if (!block->atoms.empty()) block->atoms.back().moments.push_back(m);
      }
    } else if (key == "SPACEG") {
      v.spaceg = rest_of(in);
    } else if (key == "CELL") {
      for (double& c : v.cell) in >> c;
    } else if (key == "BOX") {
      v.box = line;
    } else if (key == "ATOM") {
      Viewer_Atom a;
      in >> a.label >> a.species >> a.x >> a.y >> a.z;
      a.tail = rest_of(in);
      v.atoms.push_back(a);
    } else if (key == "BOND" || key == "CONN" || key == "POLY") {
      v.bonds.push_back(line);
    }
  }
  return v;
}

// ---- PbSO4: the nuclear phase with display instructions ----

// The PbSO4 neutron example with display instructions on two atoms, a short refinement and the
// structure files of the phase.
fs::path pbso4_run(const std::string& name, const std::string& phase_lines, const std::string& spc_column) {
  const fs::path dir = scratch(name);
  if (!prepare_example(dir, "pbso4_neutron", "pbso4n.pcr", "PBSO4.CWN")) return {};
  std::string pcr = read_file(dir / "pbso4n.pcr");
  pcr = replace_start(pcr, " 30  0.10", " 6  0.10");
  pcr = replace_start(pcr, "   0   0   1   0   0   0   0   0   0   1  12   0", "   0   0   1   0   0   0   0   0   0   1  12  -1");
  pcr = replace_start(pcr, "   5   0   0 0.0 0.0 1.0   0   0   0   0   0     1213.04   0   7   0",
                      "   5   0   0 0.0 0.0 1.0   0   0   0   0   0     1213.04   0   7   1\n" + phase_lines);
  pcr = replace_start(pcr, "Pb     PB      0.18820  0.25000  0.16700  0.78957  0.50000   0   0   0    0",
                      "Pb     PB      0.18820  0.25000  0.16700  0.78957  0.50000   0   0   0    " + spc_column.substr(0, 1) +
                          "  # color red BOND Pb O 2.0 3.0");
  pcr = replace_start(pcr, "S      S       0.06300  0.25000  0.68600  0.78957  0.50000   0   0   0    0",
                      "S      S       0.06300  0.25000  0.68600  0.78957  0.50000   0   0   0    " + spc_column.substr(1, 1) +
                          "  #POLY S O 1.0 1.8");
  for (const char* o : {"O1     O      -0.09500", "O2     O       0.18100", "O3     O       0.08500"}) {
    const std::size_t at = pcr.find(o);
    const std::size_t end = pcr.find('\n', at);
    pcr[end - 1] = spc_column[2];
  }
  write_text(dir / "pbso4n.pcr", pcr);
  const Run_Result run = run_program(dir, {"pbso4n", "PBSO4.CWN"});
  EXPECT_EQ(run.status, 0) << run.output;
  return dir;
}

const std::string No_Drawing = "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains\n"
                               "   0   0   0   0   0   0 1.0000  0.0000  0.0000  0.0000    1      0      0      0";

TEST(StructureFilesProgram, PbSO4ViewerFileReadsBackToTheRefinedStructure) {
  const fs::path dir = pbso4_run("struct_vzm_pbso4_" + std::to_string(getpid()), No_Drawing, "000");
  ASSERT_FALSE(dir.empty());
  const Summary s = read_summary(dir / "pbso4n.sum");
  const Viewer_File v = read_viewer_file(dir / "pbso4n1.vzm");
  EXPECT_EQ(v.spaceg, "P n m a");
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(v.cell[k], s.cell[k], 1e-5);
  for (int k = 3; k < 6; ++k) EXPECT_DOUBLE_EQ(v.cell[k], 90.0);
  EXPECT_EQ(v.box, "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 ");
  ASSERT_EQ(v.atoms.size(), 5u);
  const char* labels[5] = {"Pb", "S", "O1", "O2", "O3"};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(labels[i]);
    EXPECT_EQ(v.atoms[i].label, labels[i]);
    const auto it = s.atoms.find(labels[i]);
    ASSERT_NE(it, s.atoms.end());
    // The viewer keeps five decimals; the summary its digits of the standard deviation.
    EXPECT_NEAR(v.atoms[i].x, it->second.x, 5e-6 + it->second.sx);
    EXPECT_NEAR(v.atoms[i].y, it->second.y, 5e-6 + it->second.sy);
    EXPECT_NEAR(v.atoms[i].z, it->second.z, 5e-6 + it->second.sz);
  }
  EXPECT_EQ(v.atoms[0].species, "PB");
  // The colour name became its red, green, blue and opacity values; the polyhedron ends the
  // tail of S.
  EXPECT_EQ(v.atoms[0].tail, "color  1.00 0.00 0.00 1.00");
  EXPECT_EQ(v.atoms[1].tail, "");
  ASSERT_EQ(v.bonds.size(), 2u);
  EXPECT_EQ(v.bonds[0].substr(0, 15), "BOND Pb O 2.0 3");
  EXPECT_EQ(v.bonds[1].substr(0, 16), "POLY S O 1.0 1.8");
  EXPECT_TRUE(v.blocks.empty());
}

// The X-ray example as shipped: its viewer file reads back to the refined atoms and cell.
TEST(StructureFilesProgram, PbSO4XrayViewerFileReadsBackToTheRefinedStructure) {
  const fs::path dir = scratch("struct_vzm_xray_" + std::to_string(getpid()));
  ASSERT_TRUE(prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA"));
  const Run_Result run = run_program(dir, {"pbso4", "PBSO4.XRA"});
  ASSERT_EQ(run.status, 0) << run.output;
  const Summary s = read_summary(dir / "pbso4.sum");
  const Viewer_File v = read_viewer_file(dir / "pbso41.vzm");
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(v.cell[k], s.cell[k], 1e-5);
  ASSERT_EQ(v.atoms.size(), s.atoms.size());
  for (const Viewer_Atom& a : v.atoms) {
    SCOPED_TRACE(a.label);
    const auto it = s.atoms.find(a.label);
    ASSERT_NE(it, s.atoms.end());
    EXPECT_NEAR(a.x, it->second.x, 5e-6 + it->second.sx);
    EXPECT_NEAR(a.y, it->second.y, 5e-6 + it->second.sy);
    EXPECT_NEAR(a.z, it->second.z, 5e-6 + it->second.sz);
  }
}

// ---- PbSO4: the distance and bond-valence report ----

// The operators of P n m a.
const int Pnma_Rot[8][3] = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}, {-1, -1, -1}, {-1, 1, 1}, {1, -1, 1}, {1, 1, -1}};
const double Pnma_Tr[8][3] = {{0, 0, 0}, {0.5, 0.5, 0.5}, {0, 0.5, 0}, {0.5, 0, 0.5},
                              {0, 0, 0}, {0.5, 0.5, 0.5}, {0, 0.5, 0}, {0.5, 0, 0.5}};

// Every distance up to dmax from atom a to the images of atom b in the orthorhombic cell.
std::vector<double> distances(const Summary& s, const Refined_Atom& a, const Refined_Atom& b, double dmax) {
  std::vector<double> d;
  const double xa[3] = {a.x, a.y, a.z}, xb[3] = {b.x, b.y, b.z};
  for (int op = 0; op < 8; ++op) {
    double y[3];
    for (int i = 0; i < 3; ++i) y[i] = Pnma_Rot[op][i] * xb[i] + Pnma_Tr[op][i];
    for (int t0 = -2; t0 <= 2; ++t0)
      for (int t1 = -2; t1 <= 2; ++t1)
        for (int t2 = -2; t2 <= 2; ++t2) {
          const double dx[3] = {(y[0] + t0 - xa[0]) * s.cell[0], (y[1] + t1 - xa[1]) * s.cell[1], (y[2] + t2 - xa[2]) * s.cell[2]};
          const double r = std::sqrt(dx[0] * dx[0] + dx[1] * dx[1] + dx[2] * dx[2]);
          if (r > 0.01 && r <= dmax) d.push_back(r);
        }
  }
  // Images that coincide (an atom on the mirror is its own image) count once.
  std::sort(d.begin(), d.end());
  std::vector<double> u;
  for (double r : d)
    if (u.empty() || r - u.back() > 1e-6) u.push_back(r);
  return u;
}

// The phase's distance line asking for bond-valence sums, up to the line of species counts.
const std::string Bond_Valence_Head =
    "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains\n"
    "   0   3   0   0   0   0 1.0000  0.0000  0.0000  0.0000    1      0      0      0\n"
    "! Max_dst(dist) (angles)  Bond-Valence Calc.\n"
    "   3.2000   2.6000    BVS\n"
    "!  N_cations   N_anions     Tolerance(%) / Name or cations/ and Anions\n";

// A bond-valence line with no species (no name lines follow it, as the writer writes it): the
// space-group line that follows is read as such and the run goes on.
TEST(StructureFilesProgram, BondValenceLinesWithoutSpeciesLeaveTheRestOfThePhase) {
  const std::string phase_lines = Bond_Valence_Head + "       0           0               20.00";
  const fs::path dir = pbso4_run("struct_bvs_none_" + std::to_string(getpid()), phase_lines, "000");
  ASSERT_FALSE(dir.empty());
  EXPECT_TRUE(fs::exists(dir / "pbso4n_1.dis"));
  fs::remove_all(dir);
}

TEST(StructureFilesProgram, PbSO4DistanceReportAgainstDistancesAndBondValencesComputedHere) {
  const std::string phase_lines = Bond_Valence_Head +
      "   2   1   20.00\n"
      "PB+2 S+6\n"
      "O-2";
  const fs::path dir = pbso4_run("struct_dis_pbso4_" + std::to_string(getpid()), phase_lines, "123");
  ASSERT_FALSE(dir.empty());
  const Summary s = read_summary(dir / "pbso4n.sum");
  ASSERT_EQ(s.atoms.size(), 5u);
  // The structure file of the report names the bond-valence species.
  const std::string kxf = read_file(dir / "pbso4n_1.kxf");
  EXPECT_NE(kxf.find("Atom Pb     PB+2   0.1"), std::string::npos) << kxf;
  EXPECT_NE(kxf.find("Atom O3     O-2    0.0"), std::string::npos) << kxf;
  EXPECT_NE(kxf.find("DMAX   3.2000  2.6000"), std::string::npos);

  // The distances listed around each atom, by pair of labels.
  std::map<std::string, std::vector<double>> listed;
  const std::regex pair(R"(^\s+\d+\s+\d+\s+\d+\s+\(\s*(\S+)\s*\)-\(\s*(\S+)\s*\):\s+([0-9.]+))");
  const std::vector<std::string> dis = lines_of(read_file(dir / "pbso4n_1.dis"));
  for (const std::string& line : dis) {
    std::smatch m;
    if (std::regex_search(line, m, pair)) listed[std::string(m[1]) + "-" + std::string(m[2])].push_back(std::stod(m[3]));
  }
  ASSERT_FALSE(listed.empty());
  int compared = 0;
  for (const auto& [a_name, a] : s.atoms)
    for (const auto& [b_name, b] : s.atoms) {
      SCOPED_TRACE(a_name + "-" + b_name);
      std::vector<double> want = distances(s, a, b, 3.2);
      std::vector<double> got = listed[a_name + "-" + b_name];
      std::sort(got.begin(), got.end());
      // Symmetry-equivalent images at the same distance are listed each; compare the distinct values.
      got.erase(std::unique(got.begin(), got.end(), [](double x, double y) { return y - x < 2e-4; }), got.end());
      want.erase(std::unique(want.begin(), want.end(), [](double x, double y) { return y - x < 2e-4; }), want.end());
      ASSERT_EQ(got.size(), want.size());
      // The report reads the coordinates as the structure file writes them, rounded to their
      // standard deviations (0.0648(3) for 0.06483(27)): up to 0.5e-4 of the cell along an axis.
      for (std::size_t i = 0; i < got.size(); ++i, ++compared) EXPECT_NEAR(got[i], want[i], 1e-3);
    }
  EXPECT_GT(compared, 10);

  // Bond-valence sums of the cations from the same distances: s = exp((R0 - R)/b) with the
  // published parameters of Pb2+-O (R0 1.963, b 0.49) and S6+-O (R0 1.624, b 0.37).
  struct Cation {
    const char* label;
    double R0, b;
  };
  for (const Cation& c : {Cation{"Pb", 1.963, 0.49}, Cation{"S", 1.624, 0.37}}) {
    SCOPED_TRACE(c.label);
    double sum = 0.0;
    for (const char* o : {"O1", "O2", "O3"}) {
      // Every image counts here, also those at the same distance.
      const Refined_Atom& a = s.atoms.at(c.label);
      const Refined_Atom& b = s.atoms.at(o);
      const double xa[3] = {a.x, a.y, a.z}, xb[3] = {b.x, b.y, b.z};
      std::vector<std::array<double, 3>> seen;
      for (int op = 0; op < 8; ++op)
        for (int t0 = -2; t0 <= 2; ++t0)
          for (int t1 = -2; t1 <= 2; ++t1)
            for (int t2 = -2; t2 <= 2; ++t2) {
              std::array<double, 3> y{};
              const int t[3] = {t0, t1, t2};
              for (int i = 0; i < 3; ++i) y[i] = Pnma_Rot[op][i] * xb[i] + Pnma_Tr[op][i] + t[i];
              bool again = false;
              for (const auto& q : seen)
                again = again || (std::abs(q[0] - y[0]) + std::abs(q[1] - y[1]) + std::abs(q[2] - y[2]) < 1e-6);
              if (again) continue;
              seen.push_back(y);
              double r2 = 0.0;
              for (int i = 0; i < 3; ++i) r2 += std::pow((y[i] - xa[i]) * s.cell[i], 2);
              if (std::sqrt(r2) <= 3.2) sum += std::exp((c.R0 - std::sqrt(r2)) / c.b);
            }
    }
    const std::string head = std::string(" => Bond-valence and coordination of atom: ") + c.label;
    double reported = -1.0;
    for (std::size_t i = 0; i < dis.size(); ++i)
      if (dis[i].rfind(head, 0) == 0 && dis[i].size() > head.size() && dis[i][head.size()] == ' ')
        for (std::size_t j = i; j < dis.size() && j < i + 40; ++j)
          if (const std::size_t at = dis[j].find("Sums:"); at != std::string::npos) {
            reported = std::stod(dis[j].substr(at + 5));
            break;
          }
    EXPECT_NEAR(reported, sum, 2e-3);
  }
  EXPECT_TRUE(fs::exists(dir / "KSX_Restraints_1.tpcr"));

  // The geometry loop of the CIF file: the bond from Pb to O1, read back to its distance.
  const std::vector<std::string> cif = lines_of(read_file(dir / "pbso4n_1_dis.cif"));
  bool bond_loop = false, found = false;
  for (const std::string& line : cif) {
    if (line.find("_geom_bond_distance") != std::string::npos) bond_loop = true;
    std::istringstream in(line);
    std::string l1, l2, d;
    if (bond_loop && in >> l1 >> l2 >> d && l1 == "Pb" && l2 == "O1") {
      EXPECT_NEAR(std::stod(d.substr(0, d.find('('))), distances(s, s.atoms.at("Pb"), s.atoms.at("O1"), 3.2).front(), 2e-4);
      found = true;
      break;
    }
  }
  EXPECT_TRUE(found);
}

// A report that cannot be put in place (a folder has its name) is reported with its name and
// fails the run; each other file of the run is put in place when written.
TEST(StructureFilesProgram, BlockedReportIsNamedAndFailsTheRun) {
  const std::string phase_lines =
      "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains\n"
      "   1   4   0   0   0   0 1.0000  0.0000  0.0000  0.0000    1      0      0      0\n"
      "! Max_dst(dist) (angles)  Bond-Valence Calc.\n"
      "   3.2000   0.0000    NON";
  const fs::path dir = scratch("struct_blocked_" + std::to_string(getpid()));
  ASSERT_TRUE(prepare_example(dir, "pbso4_neutron", "pbso4n.pcr", "PBSO4.CWN"));
  std::string pcr = read_file(dir / "pbso4n.pcr");
  pcr = replace_start(pcr, " 30  0.10", " 3  0.10");
  pcr = replace_start(pcr, "   5   0   0 0.0 0.0 1.0   0   0   0   0   0     1213.04   0   7   0",
                      "   5   0   0 0.0 0.0 1.0   0   0   0   0   0     1213.04   0   7   1\n" + phase_lines);
  write_text(dir / "pbso4n.pcr", pcr);
  fs::create_directory(dir / "pbso4n_1.dis");
  write_text(dir / "pbso4n1.sch", "an earlier file\n");
  const Run_Result run = run_program(dir, {"pbso4n", "PBSO4.CWN"});
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find(" => Error replacing file: pbso4n_1.dis"), std::string::npos) << run.output;
  EXPECT_NE(read_file(dir / "pbso4n1.sch"), "an earlier file\n");
  for (const char* f : {"pbso4n_1.kxf", "pbso4n.sum", "pbso4n.prf", "pbso4n.out"})
    EXPECT_TRUE(fs::is_regular_file(dir / f)) << f;
  EXPECT_TRUE(fs::is_directory(dir / "pbso4n_1.dis"));
}

// After a good run of the X-ray example, a viewer file that cannot be put in place (a folder of
// its name) ends the next run with status 1, saying so; no message claims that the run kept none
// of its results, and no temporary file is left.
TEST(StructureFilesProgram, BlockedViewerFileIsReportedAndFailsTheRun) {
  const fs::path dir = scratch("struct_vzm_blocked");
  ASSERT_TRUE(prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA"));
  ASSERT_EQ(run_program(dir, {"pbso4", "PBSO4.XRA"}).status, 0);
  std::map<std::string, std::string> earlier;
  for (const auto& e : fs::directory_iterator(dir)) earlier[e.path().filename().string()] = read_file(e.path());
  ASSERT_TRUE(earlier.count("pbso4.sum") && earlier.count("pbso4.prf") && earlier.count("pbso41.vzm"));
  fs::remove(dir / "pbso41.vzm");
  fs::create_directory(dir / "pbso41.vzm");
  const Run_Result run = run_program(dir, {"pbso4", "PBSO4.XRA"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find(" => Error replacing file: pbso41.vzm"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("No result of this run is kept"), std::string::npos) << run.output;
  EXPECT_TRUE(fs::is_directory(dir / "pbso41.vzm"));
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  fs::remove_all(dir);
}

// ---- MnO: the nuclear phase and the antiferromagnetic phase in four descriptions ----

struct Mno_Job {
  const char* code;
  const char* name;  // the refined moment parameter
  double per_component;  // factor from the refined value to the component along a (and -b)
  const char* moment_name;
  double modulus;
};

TEST(StructureFilesProgram, MnOViewerFilesCarryTheRefinedMomentInEveryDescription) {
  const fs::path dir = scratch("struct_vzm_mno_" + std::to_string(getpid()));
  const fs::path example = fs::path(KSX_EXAMPLES_DIR) / "mno_magnetic";
  for (const char* f : {"mnosim.pcr", "mnofit.pcr", "mnofit_basis.pcr", "mnofit_complex.pcr", "mnofit_spherical.pcr"})
    fs::copy_file(example / f, dir / f);
  const Run_Result sim = run_program(dir, {"mnosim"});
  ASSERT_EQ(sim.status, 0) << sim.output;
  use_kept_draw(dir, "mnosim");
  // Components along a, b, c: Rx = -Ry given directly, a basis function (1 -1 0), a complex
  // component Mr (cos chi, sin chi, 0) with chi = -45, and a modulus with phi = -45, theta = 90.
  const double h = 1.0 / std::sqrt(2.0);
  const Mno_Job jobs[] = {{"mnofit", "Rx_Mn_ph2", 1.0, "components", 4.58},
                          {"mnofit_basis", "C1_Mn_ph2", 1.0, "basis function", 4.58},
                          {"mnofit_complex", "Mr_Mn_ph2", h, "complex component", 9.16},
                          {"mnofit_spherical", "Rmom_Mn_ph2", h, "spherical", 4.58}};
  for (const Mno_Job& job : jobs) {
    SCOPED_TRACE(job.moment_name);
    const Run_Result fit = run_program(dir, {job.code, "mnosim.sim"});
    ASSERT_EQ(fit.status, 0) << fit.output;
    const auto values = final_values(read_file(dir / (std::string(job.code) + ".out")));
    ASSERT_TRUE(values.count(job.name));
    const double m = values.at(job.name).value * job.per_component;

    const Viewer_File nuclear = read_viewer_file(dir / (std::string(job.code) + "1.vzm"));
    ASSERT_EQ(nuclear.atoms.size(), 2u);
    EXPECT_EQ(nuclear.atoms[1].label, "O");
    EXPECT_DOUBLE_EQ(nuclear.atoms[1].x, 0.5);
    EXPECT_NEAR(nuclear.cell[0], values.at("Cell_A_ph1_pat1").value, 1e-5);

    const Viewer_File magnetic = read_viewer_file(dir / (std::string(job.code) + "2.vzm"));
    ASSERT_EQ(magnetic.blocks.size(), 1u);
    const Viewer_Block& b = magnetic.blocks[0];
    EXPECT_EQ(b.lattice, "F");
    ASSERT_EQ(b.k.size(), 1u);
    EXPECT_EQ(b.k[0], (std::array<double, 3>{0.5, 0.5, 0.5}));
    ASSERT_EQ(b.symm.size(), 1u);
    EXPECT_EQ(b.msym, std::vector<std::string>{"u,v,w,0.0"});
    ASSERT_EQ(b.atoms.size(), 1u);
    EXPECT_EQ(b.atoms[0].element, "MN");
    EXPECT_EQ(b.atoms[0].name.substr(0, 2), "Mn");
    ASSERT_EQ(b.atoms[0].moments.size(), 1u);
    const Viewer_Moment& M = b.atoms[0].moments[0];
    EXPECT_EQ(M.k, 1);
    EXPECT_NEAR(M.re[0], m, 2e-5);
    EXPECT_NEAR(M.re[1], -m, 2e-5);
    EXPECT_NEAR(M.re[2], 0.0, 1e-5);
    // 4.58 muB along [1 -1 0] made the pattern (twice that for the complex component).
    EXPECT_NEAR(std::hypot(M.re[0], M.re[1]), job.modulus, 0.1);
  }
}

// ---- BaTiO3: the structures of the symmetry modes ----

// The polarisation vectors of the example's V_MODES block (all along c, Coeff 1/c of the parent).
struct Mode_Vector {
  int mode;
  const char* atom;
  double vz;
};
const Mode_Vector Batio3_Vectors[] = {{1, "Ti", 1.0}, {2, "O1", -0.577350}, {2, "O2", -0.577350},
                                      {3, "O1", 0.816497}, {3, "O2", -0.408248}};
const double Batio3_Coeff = 0.247924;

TEST(StructureFilesProgram, BaTiO3ModeFilesHoldTheDisplacementsOfTheRefinedAmplitudes) {
  const fs::path dir = scratch("struct_modes_" + std::to_string(getpid()));
  const fs::path example = fs::path(KSX_EXAMPLES_DIR) / "symmetry_modes";
  for (const char* f : {"batio3sim.pcr", "batio3fit.pcr"}) fs::copy_file(example / f, dir / f);
  ASSERT_EQ(run_program(dir, {"batio3sim"}).status, 0);
  use_kept_draw(dir, "batio3sim");
  const Run_Result fit = run_program(dir, {"batio3fit", "batio3sim.sim"});
  ASSERT_EQ(fit.status, 0) << fit.output;
  const auto values = final_values(read_file(dir / "batio3fit.out"));
  double A[4] = {0, 0, 0, 0}, sA[4] = {0, 0, 0, 0};
  for (int m = 1; m <= 3; ++m) {
    const std::string name = "A" + std::to_string(m) + "_GM4-_ph1_pat1";
    ASSERT_TRUE(values.count(name)) << name;
    A[m] = values.at(name).value;
    sA[m] = values.at(name).sigma;
  }
  const double c = values.at("Cell_C_ph1_pat1").value;
  const std::map<std::string, double> parent_z = {{"Ba", 0.0}, {"Ti", 0.5}, {"O1", 0.0}, {"O2", 0.5}};

  // The KXF file: the parent positions moved by every mode, with the deviations of the
  // amplitudes carried through.
  std::map<std::string, double> z, sz;
  for (const auto& [atom, z0] : parent_z) {
    double dz = 0.0, var = 0.0;
    for (const Mode_Vector& v : Batio3_Vectors)
      if (atom == v.atom) {
        dz += A[v.mode] * v.vz * Batio3_Coeff;
        var += std::pow(v.vz * Batio3_Coeff * sA[v.mode], 2);
      }
    z[atom] = z0 + dz;
    sz[atom] = std::sqrt(var);
  }
  int atoms = 0;
  for (const std::string& line : lines_of(read_file(dir / "batio3fit_1.kxf"))) {
    std::istringstream in(line);
    std::string key, label, species, x, y, zt;
    if (!(in >> key >> label >> species >> x >> y >> zt) || key != "Atom") continue;
    SCOPED_TRACE(line);
    ++atoms;
    ASSERT_TRUE(z.count(label));
    EXPECT_NEAR(std::stod(zt.substr(0, zt.find('('))), z[label], 1e-4);
    if (sz[label] > 0) {
      ASSERT_NE(zt.find('('), std::string::npos);
      const std::string digits = zt.substr(zt.find('(') + 1);
      double value = 0, sigma = 0;
      value_and_sigma(zt.substr(0, zt.find('(')), digits.substr(0, digits.find(')')), value, sigma);
      EXPECT_NEAR(sigma, sz[label], 0.06 * sz[label] + 1e-4);
    }
  }
  EXPECT_EQ(atoms, 4);

  // One viewer file per mode: parent positions and, as arrows, ten times the displacement in A
  // of every atom the mode moves.
  for (int m = 1; m <= 3; ++m) {
    SCOPED_TRACE("mode " + std::to_string(m));
    const Viewer_File v = read_viewer_file(dir / ("batio3fit_1_mode_" + std::to_string(m) + ".vzm"));
    ASSERT_EQ(v.atoms.size(), 4u);
    for (const Viewer_Atom& a : v.atoms) EXPECT_DOUBLE_EQ(a.z, parent_z.at(a.label));
    ASSERT_EQ(v.blocks.size(), 1u);
    const Viewer_Block& b = v.blocks[0];
    EXPECT_EQ(b.symm.size(), 8u);  // the eight operators of P 4 m m
    EXPECT_EQ(b.msym.size(), 8u);
    std::map<std::string, double> arrows;
    for (const Viewer_Matom& a : b.atoms) {
      ASSERT_EQ(a.moments.size(), 1u);
      arrows[a.name] = a.moments[0].re[2];
      EXPECT_EQ(a.moments[0].re[0], 0.0);
    }
    std::map<std::string, double> want;
    for (const Mode_Vector& mv : Batio3_Vectors)
      if (mv.mode == m) want[mv.atom] = 10.0 * c * A[m] * mv.vz * Batio3_Coeff;
    ASSERT_EQ(arrows.size(), want.size());
    for (const auto& [atom, d] : want) EXPECT_NEAR(arrows[atom], d, 2e-5) << atom;
  }
  // The structure files written after the modes see the final positions.
  const Viewer_File phase = read_viewer_file(dir / "batio3fit1.vzm");
  ASSERT_EQ(phase.atoms.size(), 4u);
  EXPECT_NEAR(phase.atoms[1].z, z["Ti"], 1e-5);
}

}  // namespace
