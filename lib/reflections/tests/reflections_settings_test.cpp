// Consistency of absences, multiplicities, asymmetric units and generation over every tabulated
// setting, in a metric that each group leaves invariant.
#include <complex>
#include <map>
#include <numbers>
#include <set>

#include "reflections_test_support.h"
#include "symmetry/ksx_symmetry_tables.h"

namespace {

namespace RU = KSX_Reflections_Utilities;
using I3 = std::array<int, 3>;
using M3 = std::array<std::array<double, 3>, 3>;

// Inverse by cofactors over the determinant; the matrix must not be singular, as d is not checked.
M3 inverse(const M3& a) {
  M3 r{};
  const double d = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                   a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                   a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Taking the indices cyclically puts the sign of the cofactor into the order of the
      // products, and using j for the rows transposes. For i = 0, j = 1 this gives a21*a02 -
      // a22*a01.
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      r[i][j] = (a[i1][j1] * a[i2][j2] - a[i1][j2] * a[i2][j1]) / d;
    }
  return r;
}

// A generic reciprocal metric averaged over the group's rotations (h R G R^T h^T = h G h^T),
// with the direct cell lengths that belong to it.
RU::Cell_Type invariant_cell(const RU::SpaceGroup_Type& g, double scale) {
  // The starting metric has no symmetry of its own, so after averaging the cell has just what the
  // group demands and no accidental equalities.
  const M3 g0 = {{{0.030, 0.002, -0.003}, {0.002, 0.024, 0.004}, {-0.003, 0.004, 0.019}}};
  M3 gr{};
  for (int n = 0; n < g.Num_Ops; ++n) {
    // R stands on both sides of the product, so R and -R contribute the same term.
    const auto& R = g.Ops[n].Rotation;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int p = 0; p < 3; ++p)
          for (int q = 0; q < 3; ++q) gr[i][j] += R[i][p] * g0[p][q] * R[j][q] / g.Num_Ops;
  }
  // Dividing the reciprocal metric by scale squared makes the direct cell lengths larger by the
  // factor scale.
  for (auto& row : gr)
    for (auto& v : row) v /= scale * scale;
  RU::Cell_Type c;
  c.GR = gr;
  // The direct metric is the inverse of the reciprocal one; its diagonal holds the squared cell
  // lengths and its determinant the squared volume.
  const M3 gd = inverse(gr);
  c.cell_len = {std::sqrt(gd[0][0]), std::sqrt(gd[1][1]), std::sqrt(gd[2][2])};
  c.cell_volume = std::sqrt(gd[0][0] * (gd[1][1] * gd[2][2] - gd[1][2] * gd[2][1]) -
                            gd[0][1] * (gd[1][0] * gd[2][2] - gd[1][2] * gd[2][0]) +
                            gd[0][2] * (gd[1][0] * gd[2][1] - gd[1][1] * gd[2][0]));
  return c;
}

// Absence from first principles: the phases of the operators that fix h cancel.
bool phases_cancel(const I3& h, const RU::SpaceGroup_Type& g) {
  std::complex<double> sum = 0.0;
  for (int n = 0; n < g.Multiplicity; ++n) {
    // For a 2_1 axis along b and (0 1 0), identity and screw both fix h and add 1 and -1, so the
    // sum vanishes. Operators that move h say nothing about its absence and are passed over.
    if (RU::hr_i(h, g.Ops[n].Rotation) != h) continue;
    const auto& t = g.Ops[n].Translation;
    sum += std::polar(1.0, 2.0 * std::numbers::pi * (h[0] * t[0] + h[1] * t[1] + h[2] * t[2]));
  }
  return std::abs(sum) < 0.1;  // a sum that does not cancel is at least 1
}

// The orbit of h under all operators, with -h added when friedel.
std::set<I3> orbit(const I3& h, const RU::SpaceGroup_Type& g, bool friedel) {
  // A set drops repeated images, so its size is the multiplicity of h.
  std::set<I3> o;
  for (int n = 0; n < g.Multiplicity; ++n) {
    const I3 k = RU::hr_i(h, g.Ops[n].Rotation);
    o.insert(k);
    if (friedel) o.insert({-k[0], -k[1], -k[2]});
  }
  return o;
}

// Checks one setting: run() compares the list of present reflections with a direct search, then
// check_unique() tests the unique lists against that same set. The group is held by reference and
// must outlive the checker.
struct setting_checker {
  const RU::SpaceGroup_Type& g;
  std::string name;
  RU::Cell_Type c;
  double s_max;

  void run() {
    // Every present reflection of the sphere (the single-crystal list), checked against the
    // phase sum over the whole box.
    std::vector<RU::Refl_Short_Type> all(200000);
    int n_all = 0;
    RU::hkl_gen_sxtal_reflection(c, g, 0.0, s_max, n_all, all);
    // A count equal to the array size could mean a list cut short, so the comparison is strict.
    ASSERT_LT(n_all, static_cast<int>(all.size()));
    std::set<I3> present;
    for (int i = 0; i < n_all; ++i) present.insert(all[i].hkl);
    int box_present = 0;
    // An index cannot exceed 2 * s_max times its cell length. For "P 1" the longest edge is about
    // 7.5, which limits l to 6, so the box encloses the sphere with room to spare.
    for (int h = -12; h <= 12; ++h)
      for (int k = -12; k <= 12; ++k)
        for (int l = -12; l <= 12; ++l) {
          const I3 v{h, k, l};
          if (v == I3{0, 0, 0} || RU::hs_i(v, c) > s_max) continue;
          const bool absent = RU::hkl_absenti(v, g);
          ASSERT_EQ(absent, phases_cancel(v, g)) << name << " " << h << k << l;
          if (!absent) ++box_present;
        }
    ASSERT_EQ(box_present, n_all) << name;
    for (const bool friedel : {true, false}) check_unique(present, friedel);
  }

  void check_unique(const std::set<I3>& present, bool friedel) {
    const int cap = RU::get_maxnumref(s_max, c.cell_volume, std::nullopt, g.Multiplicity);
    // The one entry beyond the estimate reveals an overflow: a count of cap + 1 can be told apart
    // from a list that exactly fills the estimate.
    std::vector<RU::Refl_Short_Type> uni(cap + 1);
    int count = 0;
    RU::hkl_gen(c, g, friedel, 0.0, s_max, count, uni);
    ASSERT_LT(count, cap + 1) << name << ": capacity estimate too small";
    std::map<I3, int> members;
    int mult_sum = 0;
    for (int i = 0; i < count; ++i) {
      const I3 h = uni[i].hkl;
      ASSERT_TRUE(members.emplace(h, i).second) << name << " twice";
      const auto o = orbit(h, g, friedel);
      ASSERT_EQ(uni[i].mult, static_cast<int>(o.size())) << name << " mult of " << h[0] << h[1] << h[2];
      int n = 0;
      std::vector<I3> list;
      RU::hkl_equiv_listi(h, g, friedel, n, list);
      ASSERT_EQ(std::set<I3>(list.begin(), list.begin() + n), o) << name;
      mult_sum += uni[i].mult;
    }
    // The classes together must account for the whole sphere: a lost class makes the sum too
    // small, and two members of the same class make it too large.
    ASSERT_EQ(mult_sum, static_cast<int>(present.size())) << name << " friedel " << friedel;
    // Every present reflection belongs to exactly one generated class, and the asymmetric-unit
    // search maps all equivalents to the same member.
    for (const I3& p : present) {
      // Zero owners would mean that the class of p was not generated, and two that it was
      // generated twice.
      int owners = 0;
      for (const I3& k : orbit(p, g, friedel))
        if (members.count(k)) ++owners;
      ASSERT_EQ(owners, 1) << name << " " << p[0] << p[1] << p[2] << " friedel " << friedel;
      // The asymmetric-unit search is compared only with the Friedel list; without Friedel pairs,
      // h and -h may be separate members.
      if (friedel) {
        const I3 a = RU::get_hequiv_asu(p, g);
        ASSERT_TRUE(members.count(a)) << name << " asu of " << p[0] << p[1] << p[2];
        ASSERT_EQ(RU::asu_hkl(a, g), a) << name;
      }
    }
  }
};

TEST(ReflSettings, EverySettingIsConsistent) {
  KSX_Symmetry_Tables::set_spgr_info();
  // The rows are copied, so nothing that happens to the module's table while groups are built can
  // disturb the loop.
  const auto rows = *KSX_Symmetry_Tables::Spgr_Info;
  ASSERT_EQ(rows.size(), 612u);
  for (const auto& row : rows) {
    const auto g = refl_test::group(row.hm_symbol);
    // Without operators the averaged metric would stay zero and could not be inverted.
    ASSERT_GT(g.Num_Ops, 0) << row.hm_symbol;
    setting_checker chk{g, row.hm_symbol, invariant_cell(g, 1.0), 0.42};
    chk.run();
    // A failed ASSERT leaves only the function it stands in, so the loop has to end itself;
    // otherwise one fault could be reported for hundreds of settings.
    if (HasFatalFailure()) return;
  }
}

TEST(ReflSettings, CapacityEstimateHoldsForSmallAndLargeSpheres) {
  KSX_Symmetry_Tables::set_spgr_info();
  const auto rows = *KSX_Symmetry_Tables::Spgr_Info;
  // A step of 7 through 612 rows takes 88 settings, which keeps the four radii affordable.
  for (std::size_t r = 0; r < rows.size(); r += 7) {
    const auto g = refl_test::group(rows[r].hm_symbol);
    const auto c = invariant_cell(g, 1.3);
    for (const double s : {0.06, 0.1, 0.2, 0.5}) {
      const int cap = RU::get_maxnumref(s, c.cell_volume, std::nullopt, g.Multiplicity);
      std::vector<RU::Refl_Short_Type> uni(cap + 1);
      int count = 0;
      RU::hkl_gen(c, g, false, 0.0, s, count, uni);
      EXPECT_LE(count, cap) << rows[r].hm_symbol << " s " << s;
      // Without a multiplicity the estimate is for the full sphere, which is what the
      // single-crystal list needs.
      std::vector<RU::Refl_Short_Type> all(RU::get_maxnumref(s, c.cell_volume) + 1);
      RU::hkl_gen_sxtal_reflection(c, g, 0.0, s, count, all);
      EXPECT_LT(count, static_cast<int>(all.size())) << rows[r].hm_symbol << " s " << s;
    }
  }
}

}  // namespace
