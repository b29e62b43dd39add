// Whole jobs of the representation-analysis program run in process on small inputs: the
// decomposition of the magnetic and mechanical representations and the basis functions written
// to the block file, checked against projections computed here from the atoms and the irreps.
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

#include "modalix/modalix_data.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tests/scratch_folders.h"

namespace {
namespace fs = std::filesystem;
using cplx = std::complex<double>;
using Vec3 = std::array<double, 3>;

struct Op {
  std::string text;
  std::array<std::array<int, 3>, 3> rot{};
  Vec3 tr{};
};

// A little group and its 1-dimensional irreps, given by the phase (fraction of a turn) of each
// irrep at each operator.
struct Case {
  const char* name;
  const char* hall;
  std::vector<std::string> ops;
  std::vector<std::vector<double>> phases;  // [irrep][operator]
  const char* kvec;
  const char* atom;
  bool axial;
  int site_atoms;
  // Irreps of higher dimension: the LITTLE_GROUP block as written and the characters.
  std::string block = {};
  std::vector<std::vector<cplx>> chars = {};
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string input_of(const Case& c) {
  std::ostringstream in;
  in.precision(15);
  in << "TITLE " << c.name << "\nSPGR " << c.hall << "\n";
  if (!c.block.empty()) {
    in << c.block << "KVEC " << c.kvec << "\nBASIR" << (c.axial ? " AXIAL" : "") << "\nATOM " << c.atom << "\n";
    return in.str();
  }
  in << "LITTLE_GROUP " << c.ops.size() << " " << c.phases.size();
  for (std::size_t j = 0; j < c.phases.size(); ++j) in << " -1";
  in << "\n";
  for (std::size_t s = 0; s < c.ops.size(); ++s) {
    in << "Op       " << c.ops[s] << "\n";
    for (const auto& ir : c.phases) in << "Mod      1\nPhase    " << ir[s] << "\n";
  }
  in << "KVEC " << c.kvec << "\nBASIR" << (c.axial ? " AXIAL" : "") << "\nATOM " << c.atom << "\n";
  return in.str();
}

struct Job_Run {
  int status = -1;
  std::string bsr, tv;
  std::unique_ptr<Modalix::Modalix_Job> job = std::make_unique<Modalix::Modalix_Job>();  // the run's data
};

Job_Run run_job(const std::string& name, const std::string& input, std::vector<std::string> args = {}) {
  const fs::path dir =
      scratch_folders::make(fs::temp_directory_path() / (std::to_string(::getpid()) + "_modalix_test_" + name));
  std::ofstream(dir / "job.smb") << input;
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  if (args.empty()) args = {"modalix", "job"};
  Job_Run r;
  r.status = Modalix::Modalix_Main(args, *r.job);
  fs::current_path(here);
  r.bsr = read_file(dir / "job.bsr");
  r.tv = read_file(dir / "job.tv");
  return r;
}

struct Block {
  int irrep = 0, dim = 0, times = 0, n_atoms = 0, n_bas = 0;
  std::vector<std::vector<cplx>> functions;  // [function][3 * atom + axis]
};

// The blocks of the .tv file, read back from their counts and BASR/BASI lines.
std::vector<Block> read_blocks(const std::string& tv) {
  std::vector<Block> blocks;
  std::istringstream in(tv);
  std::string line;
  const std::regex head(R"( => Basis functions of Representation IRrep\(\s*(\d+)\) of dimension\s*(\d+) contained\s*(\d+) times in GAMMA)");
  int atom = 0;
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::smatch m;
    if (std::regex_match(lines[i], m, head)) {
      Block b;
      b.irrep = std::stoi(m[1]);
      b.dim = std::stoi(m[2]);
      b.times = std::stoi(m[3]);
      blocks.push_back(b);
    } else if (lines[i].rfind("! Nsym", 0) == 0) {
      std::istringstream c(lines[++i]);
      int cen, laue, ireps;
      c >> blocks.back().n_atoms >> cen >> laue >> ireps >> blocks.back().n_bas;
      blocks.back().functions.assign(blocks.back().n_bas, std::vector<cplx>(3 * blocks.back().n_atoms));
      atom = 0;
    } else if (lines[i].rfind("BASR", 0) == 0 || lines[i].rfind("BASI", 0) == 0) {
      const bool im = lines[i][3] == 'I';
      std::istringstream v(lines[i].substr(4));
      auto& b = blocks.back();
      for (int n = 0; n < b.n_bas; ++n)
        for (int a = 0; a < 3; ++a) {
          double x = 0;
          EXPECT_TRUE(static_cast<bool>(v >> x)) << lines[i];
          b.functions[n][3 * atom + a] += im ? cplx(0, x) : cplx(x, 0);
        }
      if (im) ++atom;
    }
  }
  return blocks;
}

// Positions of the atoms of site 1 from the atoms report.
std::vector<Vec3> site_positions(const std::string& bsr) {
  std::vector<Vec3> pos;
  std::istringstream in(bsr);
  std::string line;
  bool in_list = false;
  while (std::getline(in, line)) {
    if (line.find("for site:  1") != std::string::npos) in_list = true;
    else if (in_list && line.rfind(" -> ", 0) == 0) {
      const auto c = line.find(':');
      std::istringstream v(line.substr(c + 1));
      Vec3 x{};
      v >> x[0] >> x[1] >> x[2];
      pos.push_back(x);
    } else if (in_list) break;
  }
  return pos;
}

Op parse_op(const std::string& text) {
  Op o{text};
  KSX_Crystallographic_Symmetry::read_xsym(text, 1, o.rot, o.tr);
  return o;
}

// The operator g acting on a field of vectors on the atoms: the vector of atom j, rotated (times
// the determinant for axial vectors), goes to the atom that g maps j onto, with the phase
// exp(-2 pi i k.R) of the lattice vector R that brings the image back onto that atom.
std::vector<cplx> apply(const Op& g, const std::vector<Vec3>& pos, const Vec3& k, bool axial,
                        const std::vector<cplx>& f) {
  const auto& r = g.rot;
  const int det = r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
                  r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
                  r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
  std::vector<cplx> out(f.size());
  for (std::size_t j = 0; j < pos.size(); ++j) {
    Vec3 y{};
    for (int a = 0; a < 3; ++a)
      y[a] = r[a][0] * pos[j][0] + r[a][1] * pos[j][1] + r[a][2] * pos[j][2] + g.tr[a];
    std::size_t i = 0;
    Vec3 R{};
    for (; i < pos.size(); ++i) {
      bool lattice = true;
      for (int a = 0; a < 3; ++a) {
        R[a] = pos[i][a] - y[a];
        lattice = lattice && std::fabs(R[a] - std::round(R[a])) < 1e-4;
      }
      if (lattice) break;
    }
    EXPECT_LT(i, pos.size()) << "image of atom " << j + 1 << " under " << g.text;
    if (i == pos.size()) return out;
    const cplx ph = std::polar(1.0, -2 * std::numbers::pi * (k[0] * R[0] + k[1] * R[1] + k[2] * R[2]));
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b)
        out[3 * i + a] += ph * double(axial ? det * r[a][b] : r[a][b]) * f[3 * j + b];
  }
  return out;
}

const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      // k inside the zone along a 2-fold axis: P 2, k = (0, 1/3, 0) (both operators keep k).
      {"p2_inside", "P 2y", {"x,y,z", "-x,y,-z"}, {{0, 0}, {0, 0.5}}, "0 0.3333 0  DT", "Fe Fe 0.1 0.2 0.3", true, 2},
      // k on a face, centrosymmetric: P -1, k = (1/2, 0, 0).
      {"p-1_face", "-P 1", {"x,y,z", "-x,-y,-z"}, {{0, 0}, {0, 0.5}}, "0.5 0 0  X", "Fe Fe 0.1 0.2 0.3", true, 2},
      // k at a corner, polar vectors: P -1, k = (1/2, 1/2, 1/2).
      {"p-1_corner", "-P 1", {"x,y,z", "-x,-y,-z"}, {{0, 0}, {0, 0.5}}, "0.5 0.5 0.5  R", "Fe Fe 0.1 0.2 0.3", false, 2},
      // Non-symmorphic, zone boundary: P 21, k = (0, 1/2, 0); the screw has characters +-i.
      {"p21_boundary", "P 2yb", {"x,y,z", "-x,y+1/2,-z"}, {{0, 0.25}, {0, 0.75}}, "0 0.5 0  Z", "Mn Mn 0.1 0.2 0.3", true, 2},
      // Hexagonal: P 6, k = 0, atom on 2b (site symmetry 3): six complex 1-dimensional irreps.
      {"p6_gamma", "P 6",
       {"x,y,z", "x-y,x,z", "-y,x-y,z", "-x,-y,z", "-x+y,-x,z", "y,-x+y,z"},
       {{0, 0, 0, 0, 0, 0}, {0, 1. / 6, 2. / 6, 3. / 6, 4. / 6, 5. / 6}, {0, 2. / 6, 4. / 6, 0, 2. / 6, 4. / 6},
        {0, 0.5, 0, 0.5, 0, 0.5}, {0, 4. / 6, 2. / 6, 0, 4. / 6, 2. / 6}, {0, 5. / 6, 4. / 6, 3. / 6, 2. / 6, 1. / 6}},
       "0 0 0  GM", "Co Co 0.33333 0.66667 0.1", true, 2},
      // Non-symmorphic, zone boundary, one 2-dimensional irrep: P 21/m, k = (0, 1/2, 0), where
      // the screw and the inversion anticommute.
      {"p21m_boundary_2d", "-P 2yb", {"x,y,z", "-x,y+1/2,-z", "-x,-y,-z", "x,-y+1/2,z"}, {}, "0 0.5 0  Z",
       "Mn Mn 0.1 0.2 0.3", true, 4,
       "LITTLE_GROUP 4 1 -2\n"
       "Op       x,y,z\nMod      1 0 0 1\nPhase    0 0 0 0\n"
       "Op       -x,y+1/2,-z\nMod      1 0 0 1\nPhase    0.25 0 0 0.75\n"
       "Op       -x,-y,-z\nMod      0 1 1 0\nPhase    0 0 0 0\n"
       "Op       x,-y+1/2,z\nMod      0 1 1 0\nPhase    0 0.25 0.75 0\n",
       {{2, 0, 0, 0}}},
  };
  return table;
}

class ModalixCase : public ::testing::TestWithParam<Case> {};

TEST_P(ModalixCase, DecompositionAndBasisFunctionsAreProjections) {
  const Case& c = GetParam();
  const Job_Run r = run_job(c.name, input_of(c));
  ASSERT_EQ(r.status, 0) << r.bsr;
  const auto pos = site_positions(r.bsr);
  ASSERT_EQ(static_cast<int>(pos.size()), c.site_atoms);
  const auto blocks = read_blocks(r.tv);
  std::vector<Op> ops;
  for (const auto& t : c.ops) ops.push_back(parse_op(t));
  Vec3 k{};
  std::istringstream(c.kvec) >> k[0] >> k[1] >> k[2];
  for (auto& x : k)
    for (double t : {0.5, 1. / 3})
      if (std::fabs(std::fabs(x) - t) < 0.001) x = std::copysign(t, x);

  // Multiplicities times dimensions add up to three per atom of the orbit.
  int total = 0;
  for (const auto& b : blocks) {
    total += b.times * b.dim;
    EXPECT_EQ(b.n_atoms, c.site_atoms);
    EXPECT_EQ(b.n_bas, b.times * b.dim) << c.name << " irrep " << b.irrep;
  }
  EXPECT_EQ(total, 3 * c.site_atoms) << c.name;

  // Each function is left as it is by the projection operator of its irrep, computed here
  // from the characters exp(2 pi i phase), and is killed by those of the other irreps.
  const double n = static_cast<double>(ops.size());
  for (const auto& b : blocks) {
    for (const auto& f : b.functions) {
      const std::size_t n_irreps = c.chars.empty() ? c.phases.size() : c.chars.size();
      for (std::size_t nu = 0; nu < n_irreps; ++nu) {
        std::vector<cplx> p(f.size());
        for (std::size_t g = 0; g < ops.size(); ++g) {
          const cplx chi = c.chars.empty() ? std::polar(1.0, 2 * std::numbers::pi * c.phases[nu][g])
                                           : c.chars[nu][g];
          const auto gf = apply(ops[g], pos, k, c.axial, f);
          const double d = static_cast<double>(c.chars.empty() ? 1 : std::lround(c.chars[nu][0].real()));
          for (std::size_t i = 0; i < f.size(); ++i) p[i] += d * std::conj(chi) * gf[i] / n;
        }
        const bool own = static_cast<int>(nu) + 1 == b.irrep;
        double norm = 0, dev = 0;
        for (std::size_t i = 0; i < f.size(); ++i) {
          norm += std::norm(f[i]);
          dev += std::norm(p[i] - (own ? f[i] : cplx(0)));
        }
        EXPECT_GT(norm, 0.1);
        EXPECT_LT(dev, 1e-6 * norm) << c.name << " function of irrep " << b.irrep << " projected on " << nu + 1;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Groups, ModalixCase, ::testing::ValuesIn(cases()),
                         [](const auto& case_info) {
                           std::string s = case_info.param.name;
                           for (auto& ch : s)
                             if (ch == '-') ch = 'm';
                           return s;
                         });

}  // namespace

namespace {

// Bad input: a message on the console (naming the file and the line where the program gives
// one) or in the report, a non-zero status, and the job stops.
TEST(ModalixInput, BadInputStopsTheJob) {
  const std::string head = "TITLE bad\nSPGR -P 1\n";
  const std::string lg = "LITTLE_GROUP 2 2 1 -1\nOp       x,y,z\nMod      1\nMod      1\nPhase    0\n"
                         "Op       -x,-y,-z\nMod      1\nMod      1\nPhase    0.5\n";
  struct Bad {
    const char* name;
    std::string input;
    std::string console;  // part of the console, blank when nothing is looked for there
    std::string report;   // part of the report, blank when nothing is looked for there
  };
  const std::vector<Bad> table = {
      {"k_letters", head + lg + "KVEC 0.5 a 0  X\n", "job.smb, line 12: KVEC needs three numbers", ""},
      {"k_missing", head + lg + "KVEC\n", "job.smb, line 12: KVEC needs three numbers", ""},
      {"truncated_block", head + "LITTLE_GROUP 2 2 1 -1\nOp       x,y,z\nMod      1\n",
       "job.smb, line 5: LITTLE_GROUP block ends", ""},
      // A line of the block whose numbers cannot be read: the whole line is shown.
      {"non_numeric_modulus", head + "LITTLE_GROUP 2 2 1 -1\nOp       x,y,z\nMod      one\n",
       "\n => Error reading Mod      one\n", ""},
      {"short_phases", head + "LITTLE_GROUP 1 1 -2\nOp       x,y,z\nMod      1 0 0 1\nPhase    0 0 0\n",
       "\n => Error reading Phase    0 0 0\n", ""},
      {"bad_head", head + "LITTLE_GROUP two\n", "job.smb, line 3: LITTLE_GROUP needs", ""},
      {"wrong_group_computed", "TITLE t\nSPGR Q 9 9\nKVEC 0.5 0 0  X\n",
       " => Generators of the Space group: Q 9 9 not determined!\n => Please provide the generators in a XX.in file",
       ""},
      {"bad_generator", "GEN  x,y,q\nKVEC 0.5 0 0  X\n", " => Generators of the Space group: x,y,q not determined!",
       ""},
      // KVEC before any SPGR or GEN line: the message is in the report only.
      {"kvec_first", "KVEC 0.5 0 0  X\nSPGR -P 1\n", "",
       " => No information on space group is given, please provide SPGR/GEN before KVEC !\n"},
      {"atom_short", head + lg + "KVEC 0.5 0 0  X\nATOM Fe Fe 0.1 0.2\n", "job.smb, line 13: ATOM needs", ""},
      {"subl_outside_orbit", head + lg + "KVEC 0.5 0 0  X\nSUBL Fe 2\nAt   0.1 0.2 0.3\nAt   0.3 0.2 0.1\n",
       " => The program has finished with errors!",
       "\n\n Fatal error: analysis for site  1\n => The atom at (  0.3000  0.2000  0.1000) does not belong to the "
       "same sublattice as that of (  0.1000  0.2000  0.3000)\n"},
      {"subl_negative", head + lg + "KVEC 0.5 0 0  X\nSUBL Fe -1\n",
       "job.smb, line 13: SUBL needs: label and a number of atoms from 0 to 48", ""},
      // Before KVEC there is no little group: every atom, the first included, is outside it.
      {"subl_before_kvec", head + "SUBL Fe 1\nAt   0.1 0.2 0.3\nKVEC 0.5 0 0  X\n",
       " => The program has finished with errors!", " => The atom at (  0.1000  0.2000  0.3000) does not belong"},
  };
  for (const auto& b : table) {
    testing::internal::CaptureStdout();
    const auto r = run_job(std::string("bad_") + b.name, b.input);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.status, 1) << b.name;
    if (!b.console.empty()) {
      EXPECT_NE(console.find(b.console), std::string::npos) << b.name << "\n" << console;
    }
    if (!b.report.empty()) {
      EXPECT_NE(r.bsr.find(b.report), std::string::npos) << b.name << "\n" << r.bsr;
    }
    EXPECT_EQ(console.find("Normal End"), std::string::npos) << b.name;
    // Only the SUBL check writes its atoms to the report, not to the console.
    EXPECT_EQ(console.find("does not belong"), std::string::npos) << b.name;
  }
}

// A SUBL block of no atoms is a site without atoms: the run goes on to its normal end.
TEST(ModalixInput, SublatticeOfNoAtomsIsAnEmptySite) {
  testing::internal::CaptureStdout();
  const auto r = run_job("subl_empty", "SPGR -P 1\nKVEC 0.5 0 0  X\nSUBL Fe 0\n");
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(r.status, 0) << console;
  EXPECT_EQ(r.job->Sites.N_Sites, 1);
  EXPECT_EQ(r.job->Sites.Site_N_Atoms[0], 0);
  EXPECT_TRUE(r.job->Sites.Atoms_Given);
  EXPECT_NE(console.find("Normal End"), std::string::npos);
}

// Each run has its own job: a second run beside the first leaves the first one's data as it was,
// and the same input run again gives the same files.
TEST(ModalixJob, TwoRunsSideBySideKeepTheirOwnData) {
  const std::string cubic = "SPGR P m -3 m\nKVEC 0.5 0.5 0.5  R\nBASIR AXIAL\nATOM Mn Mn 0 0 0\nATOM O O 0.5 0.5 0.5\n";
  const std::string triclinic = "SPGR P -1\nKVEC 0.1 0.2 0.3  GP\nBASIR AXIAL\nATOM Fe Fe 0.1 0.2 0.3\n";
  testing::internal::CaptureStdout();
  const auto a = run_job("side_a", cubic);
  const auto b = run_job("side_b", triclinic);
  const auto again = run_job("side_a", cubic);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(a.status, 0);
  ASSERT_EQ(b.status, 0);
  EXPECT_EQ(a.job->Little_Group_Irreps.N_Ops_Gk, 48);
  EXPECT_EQ(a.job->Sites.N_Sites, 2);
  EXPECT_EQ(a.job->Job.Spg_Symbol, "P m -3 m");
  EXPECT_EQ(b.job->Little_Group_Irreps.N_Ops_Gk, 1);
  EXPECT_EQ(b.job->Job.Spg_Symbol, "P -1");
  EXPECT_EQ(again.bsr, a.bsr);
  EXPECT_EQ(again.tv, a.tv);
}

// Operators are brought to translations in [0, 1) and their matrices take the phase k.L of the
// lattice vector L removed; the Seitz symbol names the element and the translation letters.
TEST(ModalixInput, StandardFormOfOperatorsAndSeitzSymbols) {
  const std::string input = "SPGR  P 2y\nLITTLE_GROUP 2 2 1 -1\nOp       x,y,z\nMod      1\nMod      1\nPhase    0\n"
                            "Op       -x,y,-z-1\nMod      1\nMod      1\nPhase    0.5\nKVEC 0 0 0.25  B\n";
  testing::internal::CaptureStdout();
  const auto r = run_job("standard_form", input);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(r.status, 0);
  const auto& lg = r.job->Little_Group_Irreps;
  EXPECT_EQ(lg.Tr_Gk[1], (std::array<double, 3>{0, 0, 0}));
  EXPECT_DOUBLE_EQ(lg.Phase_Kt[1], 0.25);
  EXPECT_NEAR(lg.Irrep_Phase[1][0][0][0], 0.25, 1e-12);
  EXPECT_NEAR(lg.Irrep_Phase[1][1][0][0], 0.75, 1e-12);
  EXPECT_NEAR(lg.Char_Im[1][1], -1.0, 1e-12);
  std::string intl;
  EXPECT_EQ(Modalix::Build_Seitz_Symbol("-x,-y,z+1/2", "  2 ( 0, 0, z) ->  h4", intl), "{2_00z|00p}");
  EXPECT_EQ(Modalix::Build_Seitz_Symbol("x,y,z", "  1            ->  h1", intl), "{1|000}");
}

// A stopped run keeps its report, which says why it stopped; a missing input file runs as an
// empty one and stops at the missing KVEC line, as an empty file does.
TEST(ModalixInput, StoppedRunKeepsItsReport) {
  testing::internal::CaptureStdout();
  const fs::path dir =
      scratch_folders::make(fs::temp_directory_path() / (std::to_string(::getpid()) + "_modalix_test_missing"));
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  const int status = Modalix::Modalix_Main({"modalix", "nothere"});
  fs::current_path(here);
  const auto empty = run_job("empty_input", "");
  const auto r = run_job("nokvec", "TITLE no k\nSPGR -P 1\n");
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 1);
  EXPECT_NE(console.find("  => Error opening the input file of code: nothere\n"), std::string::npos) << console;
  const std::string omitted = " => Calculation of IRreps omitted ... no KVEC keyword given! \n";
  EXPECT_NE(read_file(dir / "nothere.bsr").find(omitted), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "nothere.tv"));
  for (const auto* run : {&empty, &r}) {
    EXPECT_EQ(run->status, 1);
    EXPECT_NE(run->bsr.find(omitted), std::string::npos) << run->bsr;
    EXPECT_NE(run->tv.find("   Output of Modalix for Tavrel"), std::string::npos);
  }
  EXPECT_NE(r.bsr.find(" => Title:no k"), std::string::npos);
  EXPECT_EQ(console.find("Normal End"), std::string::npos);
}

// The code may carry an extension and a comment; k components snap to simple fractions and
// polar vectors of a centrosymmetric pair split into odd and even functions.
TEST(ModalixInput, CodeWithExtensionAndSnappedK) {
  const std::string input = "TITLE polar\nSPGR -P 1\nLITTLE_GROUP 2 2 1 -1\nOp       x,y,z\nMod      1\nMod      1\n"
                            "Phase    0\nOp       -x,-y,-z\nMod      1\nMod      1\nPhase    0.5\n"
                            "kvec 0.5003 0 -0.2500  X\nATOM Fe Fe 0.1 0.2 0.3\n";
  const fs::path dir =
      scratch_folders::make(fs::temp_directory_path() / (std::to_string(::getpid()) + "_modalix_test_ext"));
  std::ofstream(dir / "abc.xyz") << input;
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  testing::internal::CaptureStdout();
  const int status = Modalix::Modalix_Main({"modalix", "abc.xyz!comment"});
  testing::internal::GetCapturedStdout();
  fs::current_path(here);
  ASSERT_EQ(status, 0);
  const std::string bsr = read_file(dir / "abc.bsr");
  EXPECT_NE(bsr.find(" => Propagation vector:   0.5000  0.0000 -0.2500"), std::string::npos);
  EXPECT_NE(bsr.find(" => BZ-point labelled as  X"), std::string::npos);
  // Matrix elements keep their leading blank: 1 one column further right than -1.
  EXPECT_NE(bsr.find("    Matrix of IRrep( 2):\n" + std::string(22, ' ') + "1 \n"), std::string::npos) << bsr;
  EXPECT_NE(bsr.find("    Matrix of IRrep( 2):\n" + std::string(21, ' ') + "-1 \n"), std::string::npos) << bsr;
  // k = (1/2, 0, -1/4) is not kept by the inversion, but the input gives the pair: the
  // reader takes the given operators as they are.
  EXPECT_NE(bsr.find(" -> GAMMA(Mechanic):"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "abc.tv"));
}

}  // namespace

namespace {

// The decomposition lines of the report for an atom and its inverse under G_k = {1, -1}:
// GAMMA holds both irreps three times, the permutation representation each once, and the
// exchange multiplets are listed for axial vectors only.
TEST(ModalixDecomposition, SumsOfIrrepsInTheReport) {
  const std::string pair = "TITLE pair\nSPGR -P 1\nLITTLE_GROUP 2 2 -1 -1\nOp       x,y,z\nMod      1\nPhase    0\n"
                           "Mod      1\nPhase    0\nOp       -x,-y,-z\nMod      1\nPhase    0\nMod      1\n"
                           "Phase    0.5\nKVEC 0 0 0  GM\n";
  for (const bool axial : {true, false}) {
    SCOPED_TRACE(axial ? "axial" : "polar");
    testing::internal::CaptureStdout();
    const Job_Run r = run_job(axial ? "decomposition_axial" : "decomposition_polar",
                              pair + (axial ? "BASIR AXIAL\n" : "BASIR\n") + "ATOM Fe Fe 0.1 0.2 0.3\n");
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(r.status, 0) << r.bsr;
    const std::string gamma = axial ? " -> GAMMA(Magnetic):" : " -> GAMMA(Mechanic):";
    EXPECT_NE(r.bsr.find("\n" + gamma + "   3 Irep_k( 1) + 3 Irep_k( 2)\n  \n" + std::string(80, '-') + "\n"),
              std::string::npos)
        << r.bsr;
    EXPECT_NE(r.bsr.find("\n -> GAMMA(Permutation):   1 Irep_k( 1) + 1 Irep_k( 2)\n"), std::string::npos);
    const std::size_t heading = r.bsr.find(" => Exchange multiplets: \n");
    if (axial) {
      EXPECT_NE(heading, std::string::npos);
      EXPECT_NE(r.bsr.find("\n\n    Representation Irep_k( 1) x Axial:   3 Irep_k( 1)\n\n"
                           "    Representation Irep_k( 2) x Axial:   3 Irep_k( 2)\n  \n"),
                std::string::npos)
          << r.bsr;
    } else {
      EXPECT_EQ(heading, std::string::npos);
    }
    EXPECT_EQ(r.bsr.find("No mixing of representations"), std::string::npos);
  }
}

}  // namespace

namespace {

// A general position of a group of 32 operators at a zone-boundary k: each irrep gets as
// many functions as it is contained times its dimension, none lost in the dependence test.
TEST(ModalixBasis, EveryIrrepGetsAllItsFunctions) {
  for (const bool axial : {true, false}) {
    SCOPED_TRACE(axial ? "axial" : "polar");
    testing::internal::CaptureStdout();
    const Job_Run r = run_job(axial ? "count_axial" : "count_polar",
                              std::string("TITLE counts\nSPGR I 41/a m d\nKVEC 0 1 0  X\n") +
                                  (axial ? "BASIR AXIAL\n" : "BASIR\n") + "ATOM Fe Fe 0.1 0.2 0.3\n");
    const std::string console = testing::internal::GetCapturedStdout();
    ASSERT_EQ(r.status, 0) << console;
    EXPECT_EQ(console.find("Warning"), std::string::npos) << console;
    const auto blocks = read_blocks(r.tv);
    ASSERT_FALSE(blocks.empty());
    int total = 0;
    for (const auto& b : blocks) {
      EXPECT_EQ(b.n_bas, b.times * b.dim) << "irrep " << b.irrep;
      total += b.n_bas;
    }
    EXPECT_EQ(total, 3 * blocks.front().n_atoms);
  }
}

}  // namespace
