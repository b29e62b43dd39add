// Whole-program tests of the structure files a run writes: the 3-D viewer's files of the PbSO4
// neutron example and of the MnO magnetic example, read back by a parser written here from the
// viewer file's line layout, against the refined values of the run's own summary and listing.
#include <unistd.h>

#include <cmath>
#include <map>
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
        std::string scale, one, group;
        in >> a.name >> a.element >> a.x >> a.y >> a.z >> scale >> one >> group;
        EXPECT_EQ(scale + one + group, "SCALE1.0GROUP") << line;
        a.group = rest_of(in);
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
    } else if (key == "BOX" || key == "box") {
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

}  // namespace
