// Irreps of the little group built from the space group: their number and dimensions, their
// characters against a numerical split of the regular representation, the orthogonality of
// their characters and the product rule D(a) D(b) = exp(2 pi i k.L) D(ab)
// checked here from the operators, and the basis functions of whole jobs checked by applying
// every operator.
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

#include "modalix/modalix_data.h"
#include "modalix/tests/numerical_irreps.h"
#include "tests/scratch_folders.h"

namespace {
namespace fs = std::filesystem;
using cplx = std::complex<double>;
using Vec3 = std::array<double, 3>;
constexpr double two_pi = 2 * std::numbers::pi;

struct Irreps_Case {
  const char* name;
  const char* group_line;  // SPGR or GEN line
  const char* kvec;
  const char* atom;
  int n_ops;
  std::vector<int> dims;  // in increasing order
};

void PrintTo(const Irreps_Case& c, std::ostream* os) { *os << c.name; }

cplx element(const Modalix::Modalix_Job& M, int s, int j, int r, int c) {
  const auto& lg = M.Little_Group_Irreps;
  return std::polar(lg.Irrep_Mod[s][j][r][c], two_pi * lg.Irrep_Phase[s][j][r][c]);
}

std::vector<std::string> tv_lines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

class ComputedIrreps : public ::testing::TestWithParam<Irreps_Case> {};

TEST_P(ComputedIrreps, CountsCharactersProductsAndBasisFunctions) {
  const auto& c = GetParam();
  const fs::path dir =
      scratch_folders::make(fs::temp_directory_path() / (std::to_string(::getpid()) + "_modalix_irreps_" + c.name));
  std::ofstream(dir / "job.smb") << "TITLE " << c.name << "\n"
                                 << c.group_line << "\nKVEC " << c.kvec << "\nBASIR AXIAL\nATOM " << c.atom << "\n";
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  auto job = std::make_unique<Modalix::Modalix_Job>();
  Modalix::Modalix_Job& M = *job;
  testing::internal::CaptureStdout();
  const int status = Modalix::Modalix_Main({"modalix", "job"}, M);
  const std::string console = testing::internal::GetCapturedStdout();
  fs::current_path(here);
  ASSERT_EQ(status, 0) << console;
  EXPECT_NE(console.find("Normal End"), std::string::npos) << console;

  const auto& lg = M.Little_Group_Irreps;
  const int n = lg.N_Ops_Gk;
  ASSERT_EQ(n, c.n_ops);
  std::vector<int> dims(lg.Irrep_Dim.begin(), lg.Irrep_Dim.begin() + lg.N_Irreps);
  EXPECT_EQ(dims, c.dims);
  int sum = 0;
  for (int d : dims) sum += d * d;
  EXPECT_EQ(sum, n);

  // Characters from the matrices, orthonormal over the operators.
  std::vector<std::vector<cplx>> chi(lg.N_Irreps, std::vector<cplx>(n));
  for (int j = 0; j < lg.N_Irreps; ++j)
    for (int s = 0; s < n; ++s)
      for (int r = 0; r < dims[j]; ++r) chi[j][s] += element(M, s, j, r, r);
  for (int a = 0; a < lg.N_Irreps; ++a)
    for (int b = 0; b < lg.N_Irreps; ++b) {
      cplx p = 0;
      for (int s = 0; s < n; ++s) p += chi[a][s] * std::conj(chi[b][s]);
      EXPECT_NEAR(std::abs(p - (a == b ? double(n) : 0.0)), 0.0, 1e-4) << a + 1 << " " << b + 1;
    }

  Vec3 k{};
  std::istringstream(c.kvec) >> k[0] >> k[1] >> k[2];
  // The same characters as the irreps split numerically from the regular representation, each
  // irrep matched once: chi({R|t + L}) = exp(2 pi i k.L) chi({R|t}) relates the two operator lists.
  {
    const auto num = Modalix::numerical::Numerical_Irreps(k, M.Job.Spg);
    ASSERT_EQ(static_cast<int>(num.ops.size()), n);
    ASSERT_EQ(num.chi.size(), static_cast<std::size_t>(lg.N_Irreps));
    std::vector<int> at(n, -1);
    std::vector<cplx> shift(n);
    for (int s = 0; s < n; ++s) {
      for (int u = 0; u < n; ++u)
        if (num.ops[u].Rotation == lg.Rot_Gk[s]) at[s] = u;
      ASSERT_GE(at[s], 0);
      double kl = 0;
      for (int i = 0; i < 3; ++i) kl += k[i] * (lg.Tr_Gk[s][i] - num.ops[at[s]].Translation[i]);
      shift[s] = std::polar(1.0, two_pi * kl);
    }
    std::vector<bool> used(num.chi.size(), false);
    for (int j = 0; j < lg.N_Irreps; ++j) {
      int match = -1;
      for (std::size_t v = 0; v < num.chi.size() && match < 0; ++v) {
        if (used[v]) continue;
        double dev = 0;
        for (int s = 0; s < n; ++s) dev += std::abs(chi[j][s] - shift[s] * num.chi[v][at[s]]);
        if (dev < 1e-4 * n) match = static_cast<int>(v);
      }
      ASSERT_GE(match, 0) << "irrep " << j + 1 << " has no numerical counterpart";
      used[match] = true;
    }
  }

  // Product rule over the operators in standard form (translations in [0, 1)).
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b) {
      const auto &Ra = lg.Rot_Gk[a], &Rb = lg.Rot_Gk[b];
      std::array<std::array<int, 3>, 3> R{};
      Vec3 t{};
      for (int i = 0; i < 3; ++i) {
        t[i] = lg.Tr_Gk[a][i];
        for (int m = 0; m < 3; ++m) {
          t[i] += Ra[i][m] * lg.Tr_Gk[b][m];
          for (int q = 0; q < 3; ++q) R[i][q] += Ra[i][m] * Rb[m][q];
        }
      }
      int p = 0;
      while (p < n && lg.Rot_Gk[p] != R) ++p;
      ASSERT_LT(p, n) << "G_k not closed";
      double kl = 0;
      for (int i = 0; i < 3; ++i) kl += k[i] * (t[i] - lg.Tr_Gk[p][i]);
      const cplx w = std::polar(1.0, two_pi * kl);
      for (int j = 0; j < lg.N_Irreps; ++j)
        for (int r = 0; r < dims[j]; ++r)
          for (int q = 0; q < dims[j]; ++q) {
            cplx ab = 0;
            for (int m = 0; m < dims[j]; ++m) ab += element(M, a, j, r, m) * element(M, b, j, m, q);
            EXPECT_NEAR(std::abs(ab - w * element(M, p, j, r, q)), 0.0, 1e-4)
                << "irrep " << j + 1 << " operators " << a + 1 << " " << b + 1;
          }
    }

  // Magnetic representation: multiplicities times dimensions give three per atom of the site.
  const int atoms = M.Sites.Site_N_Atoms[0];
  int total = 0;
  for (int j = 0; j < lg.N_Irreps; ++j) total += M.Decomposition.N_Nu[j] * dims[j];
  EXPECT_EQ(total, 3 * atoms) << "site 1 of " << M.Sites.N_Sites;

  // Every basis function in the block file is kept by the projection operator of its irrep:
  // the operators act on the atoms with the returning vectors found here from the positions.
  const auto lines = tv_lines(dir / "job.tv");
  int irrep = 0, nbas = 0, atom = 0, checked = 0;
  std::vector<std::vector<cplx>> f;
  auto check_block = [&]() {
    if (irrep == 0) return;
    EXPECT_EQ(nbas, M.Decomposition.N_Nu[irrep - 1] * dims[irrep - 1]) << "irrep " << irrep;
    const auto& pos = M.Sites.Site_Atom_Pos[0];
    for (const auto& fn : f) {
      std::vector<cplx> proj(fn.size());
      for (int g = 0; g < n; ++g) {
        const auto& r = lg.Rot_Gk[g];
        const int det = r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
                        r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
                        r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
        for (int j = 0; j < atoms; ++j) {
          Vec3 y{};
          for (int a = 0; a < 3; ++a)
            y[a] = r[a][0] * pos[j][0] + r[a][1] * pos[j][1] + r[a][2] * pos[j][2] + lg.Tr_Gk[g][a];
          int i = 0;
          Vec3 R{};
          // Returning vectors are lattice vectors of the centred lattice.
          bool lat = false;
          for (; i < atoms && !lat; ++i)
            for (int z = 0; z < std::max(M.Job.Spg.Num_Lattice, 1) && !lat; ++z) {
              lat = true;
              for (int a = 0; a < 3; ++a) {
                R[a] = pos[i][a] - y[a];
                const double frac = R[a] - M.Job.Spg.Lattice_Trans[z][a];
                lat = lat && std::fabs(frac - std::round(frac)) < 1e-4;
              }
            }
          if (lat) --i;
          ASSERT_LT(i, atoms);
          const cplx ph = std::polar(1.0, -two_pi * (k[0] * R[0] + k[1] * R[1] + k[2] * R[2]));
          const cplx wgt = double(dims[irrep - 1]) / n * std::conj(chi[irrep - 1][g]) * ph;
          for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) proj[3 * i + a] += wgt * double(det * r[a][b]) * fn[3 * j + b];
        }
      }
      double norm = 0, dev = 0;
      for (std::size_t q = 0; q < fn.size(); ++q) {
        norm += std::norm(fn[q]);
        dev += std::norm(proj[q] - fn[q]);
      }
      EXPECT_GT(norm, 0.1);
      EXPECT_LT(dev, 1e-5 * norm) << c.name << " irrep " << irrep;
      ++checked;
    }
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& l = lines[i];
    if (l.rfind("    Representation number    :", 0) == 0) {
      check_block();
      irrep = std::stoi(l.substr(31, 2));
      f.clear();
      atom = 0;
    } else if (l.rfind("! Nsym", 0) == 0) {
      std::istringstream v(lines[++i]);
      int na, cen, laue, ir;
      v >> na >> cen >> laue >> ir >> nbas;
      f.assign(nbas, std::vector<cplx>(3 * na));
    } else if (l.rfind("BASR", 0) == 0 || l.rfind("BASI", 0) == 0) {
      const bool im = l[3] == 'I';
      std::istringstream v(l.substr(4));
      for (int b = 0; b < nbas; ++b)
        for (int a = 0; a < 3; ++a) {
          double x = 0;
          v >> x;
          f[b][3 * atom + a] += im ? cplx(0, x) : cplx(x, 0);
        }
      if (im) ++atom;
    }
  }
  check_block();
  EXPECT_GE(checked, 3 * atoms / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, ComputedIrreps,
    ::testing::Values(
        // k inside the zone on the screw axis of P 21: two 1-dimensional irreps.
        Irreps_Case{"p21_inside", "SPGR P 21", "0 0.3 0  LD", "Fe Fe 0.1 0.2 0.3", 2, {1, 1}},
        // The same group from its generators (the text begins in column 6).
        Irreps_Case{"p21_generators", "GEN  x,y,z; -x,y+1/2,-z", "0 0.3 0  LD", "Fe Fe 0.1 0.2 0.3", 2, {1, 1}},
        // k on a face: P m m m, X point; eight 1-dimensional irreps.
        Irreps_Case{"pmmm_face", "SPGR P m m m", "0.5 0 0  X", "Fe Fe 0.1 0.2 0.3", 8,
                    {1, 1, 1, 1, 1, 1, 1, 1}},
        // k at a corner: P 4/m m m, A point; ten irreps of 4/mmm.
        Irreps_Case{"p4mmm_corner", "SPGR P 4/m m m", "0.5 0.5 0.5  A", "Fe Fe 0 0 0", 16,
                    {1, 1, 1, 1, 1, 1, 1, 1, 2, 2}},
        // Non-symmorphic at the zone boundary: P 21/c, k = (0 1/2 0), one 2-dimensional irrep.
        Irreps_Case{"p21c_boundary", "SPGR P 21/c", "0 0.5 0  Z", "Mn Mn 0.1 0.2 0.3", 4, {2}},
        // Hexagonal: P 63/m m c, A point; two irreps of dimension 2 and one of dimension 4.
        Irreps_Case{"p63mmc_a", "SPGR P 63/m m c", "0 0 0.5  A", "Co Co 0.3333333 0.6666667 0.25", 24,
                    {2, 2, 4}},
        // Cubic, body-centred, non-symmorphic: I a -3 d at H, dimensions 2, 2, 2, 6.
        Irreps_Case{"ia3d_h", "SPGR I a -3 d", "1 1 1  H", "Fe Fe 0.125 0 0.25", 48, {2, 2, 2, 6}},
        // Cubic at the zone centre: the ten irreps of m-3m, 48 cosets of an F lattice.
        Irreps_Case{"fm3m_gamma", "SPGR F m -3 m", "0 0 0  GM", "Fe Fe 0.1 0.2 0.3", 48,
                    {1, 1, 1, 1, 2, 2, 3, 3, 3, 3}},
        // Rhombohedral on hexagonal axes (lattice symbol hR) at T: G_k is -3m.
        Irreps_Case{"r3m_t", "SPGR R -3 m", "0 0 1.5  T", "Fe Fe 0 0 0.1", 12, {1, 1, 1, 1, 2, 2}},
        // Three-fold screw at the zone boundary: P 31 at A, three 1-dimensional irreps.
        Irreps_Case{"p31_a", "SPGR P 31", "0 0 0.5  A", "Fe Fe 0.1 0.2 0.3", 3, {1, 1, 1}},
        // Inside the zone on the line of a four-fold screw of a non-symmorphic cubic group:
        // F d -3 m at k = (0 0.3 0), where k.t of the screw translations is no whole 1/24 turn;
        // G_k = 4mm with four 1-dimensional irreps and one of dimension 2.
        Irreps_Case{"fd3m_delta", "SPGR F d -3 m", "0 0.3 0  DT", "Fe Fe 0.11 0.23 0.37", 8, {1, 1, 1, 1, 2}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace

namespace {

// A position whose orbit under the space group falls into two orbits of G_k becomes two sites,
// labelled with the digits 1 and 2; with CEL the generated atoms lie in the cell.
TEST(ModalixSites, OrbitSplitsIntoSitesOfTheLittleGroup) {
  const fs::path dir =
      scratch_folders::make(fs::temp_directory_path() / (std::to_string(::getpid()) + "_modalix_sites_split"));
  std::ofstream(dir / "job.smb") << "SPGR  P 4/m m m\nKVEC 0.5 0 0  X\nBASIR AXIAL CEL\nATOM Fe Fe 0.1 0.2 0.3\n";
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  auto job = std::make_unique<Modalix::Modalix_Job>();
  Modalix::Modalix_Job& M = *job;
  testing::internal::CaptureStdout();
  const int status = Modalix::Modalix_Main({"modalix", "job"}, M);
  testing::internal::GetCapturedStdout();
  fs::current_path(here);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(M.Little_Group_Irreps.N_Ops_Gk, 8);
  ASSERT_EQ(M.Sites.N_Sites, 2);
  for (int s = 0; s < 2; ++s) {
    EXPECT_EQ(M.Sites.Site_N_Atoms[s], 8);
    EXPECT_EQ(M.Sites.Site_Atom_Label[s][0], std::string("Fe") + char('1' + s) + "_1");
    for (int j = 0; j < 8; ++j)
      for (double x : M.Sites.Site_Atom_Pos[s][j]) {
        EXPECT_GE(x, 0.0);
        EXPECT_LT(x, 1.0);
      }
  }
  std::ifstream in(dir / "job.bsr");
  std::stringstream b;
  b << in.rdbuf();
  EXPECT_NE(b.str().find("   -> The atom site: Fe    is split in  2 orbits"), std::string::npos);
  EXPECT_NE(b.str().find("     CALCULATIONS FOR SITE : 2"), std::string::npos);
}

}  // namespace
