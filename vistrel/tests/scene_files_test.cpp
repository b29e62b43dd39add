// The viewer's scene from the structure files that the refinement program writes, checked
// against positions and distances computed here from the group's operators and the cell.
#include <algorithm>
#include <cmath>

#include "tests/program_test_support.h"
#include "text/file_units.h"
#include "vistrel/scene.h"
#include "vistrel/state.h"
#include <memory>

namespace {

using namespace program_tests;
using vistrel::Vec3;

// One symmetry operator acting on fractional coordinates as x' = r x + t, with r stored row by row
// and t in fractions of the cell edges. The expected positions come from these operators by way of
// orbit, so the checks do not lean on the viewer's own symmetry expansion.
struct Op {
  std::array<std::array<int, 3>, 3> r;
  Vec3 t;
};

// P n m a written out by hand (the eight operators of the standard setting).
const std::vector<Op> pnma = {
    {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}},        {{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {0.5, 0, 0.5}},
    {{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, {0, 0.5, 0}},    {{{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {0.5, 0.5, 0.5}},
    {{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {0, 0, 0}},     {{{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, {0.5, 0, 0.5}},
    {{{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {0, 0.5, 0}},     {{{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.5, 0.5, 0.5}},
};

// Sums over the axes how far two fractional positions lie apart when whole cell translations are
// ignored. The result is in fractions of the cell edges, not in angstroms, so the tolerances given
// with it are fractional too.
double periodic_gap(const Vec3& a, const Vec3& b) {
  double s = 0.0;
  for (int i = 0; i < 3; ++i) {
    double d = std::abs(a[i] - b[i]);
    // Takes off the nearest whole number, which leaves d between -0.5 and 0.5. For 0.98 against
    // 0.01, d is 0.97, floor(1.47) is 1, and -0.03 remains: a gap of 0.03 across the cell face
    // instead of 0.97.
    d -= std::floor(d + 0.5);
    s += std::abs(d);
  }
  return s;
}

// Applies every operator to x and keeps the distinct images, moved into the cell at the origin.
// The size of the result is therefore the multiplicity of the site.
std::vector<Vec3> orbit(const Vec3& x) {
  std::vector<Vec3> out;
  for (const Op& op : pnma) {
    Vec3 y{};
    for (int i = 0; i < 3; ++i) {
      y[i] = op.t[i];
      for (int j = 0; j < 3; ++j) y[i] += op.r[i][j] * x[j];
      // Brings the coordinate into the cell whatever its sign, so that -0.1 becomes 0.9. The
      // callers count on this when they add translations of only -1 to 1.
      y[i] -= std::floor(y[i]);
    }
    // On a special position several operators give the same point, which may be counted only once.
    // With y = 0.25 the operator (x, 1/2 - y, z) returns the point itself, so eight images fall to
    // four. The comparison is periodic because rounding can leave one copy near 0 and the other
    // near 1.
    if (std::none_of(out.begin(), out.end(), [&](const Vec3& p) { return periodic_gap(p, y) < 1e-6; }))
      out.push_back(y);
  }
  return out;
}

// Runs the refinement once for the whole suite and shares its directory with each test. The tests
// read pbso41.vzm and must leave it as it is; whatever they save or extend goes to a file of
// another name.
class PbSO4Scene : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = scratch("vistrel_pbso4");
    ASSERT_TRUE(prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA"));
    const Run_Result run = run_program(dir, {"pbso4", "PBSO4.XRA"});
    ASSERT_EQ(run.status, 0) << run.output;
  }
  // Static because SetUpTestSuite runs before any test object exists, and inline so that it needs
  // no definition outside the class.
  static inline fs::path dir;
};

// The five sites of PbSO4 as read: each with its P n m a orbit (worked out here), its copies in
// the default box -0.15 .. 1.15 and the colour of its element.
void expect_pnma_sites(vistrel::Vistrel_State& S) {
  // Four of the sites lie on a mirror plane and have 4 positions; O3 is general and has all 8.
  // That makes 24 atoms, or four formula units in the cell. The map also fixes which labels may
  // occur, as at() throws for a label it does not hold.
  const std::map<std::string, std::size_t> multiplicity = {{"Pb", 4}, {"S", 4}, {"O1", 4}, {"O2", 4}, {"O3", 8}};
  ASSERT_EQ(S.Scene.Atoms.size(), multiplicity.size());
  for (const vistrel::Atom_Node& a : S.Scene.Atoms) {
    SCOPED_TRACE(a.label);
    // The orbit starts from the coordinates as they were read, so this compares the expansion by
    // symmetry and not the refined values themselves.
    const std::vector<Vec3> expected = orbit(a.xyz);
    EXPECT_EQ(expected.size(), multiplicity.at(a.label));
    // Equal sizes are needed beside the search below, which only shows that each expected position
    // is present and would not notice a surplus one.
    ASSERT_EQ(a.positions.size(), expected.size());
    for (const Vec3& e : expected)
      EXPECT_TRUE(std::any_of(a.positions.begin(), a.positions.end(), [&](const Vec3& p) { return periodic_gap(p, e) < 3e-4; }));
    // Copies inside the default box -0.15 .. 1.15 on every axis.
    std::size_t in_box = 0;
    // Translations of -1, 0 and 1 are enough, since the orbit lies within one cell and the box
    // reaches only 0.15 beyond it. A coordinate of 0.05 counts at 0.05 and 1.05, one of 0.95 at
    // -0.05 and 0.95, and one of 0.5 just once.
    for (const Vec3& e : expected)
      for (int t1 = -1; t1 <= 1; ++t1)
        for (int t2 = -1; t2 <= 1; ++t2)
          for (int t3 = -1; t3 <= 1; ++t3) {
            const Vec3 q{e[0] + t1, e[1] + t2, e[2] + t3};
            if (std::all_of(q.begin(), q.end(), [](double c) { return c >= -0.15 && c <= 1.15; })) ++in_box;
          }
    EXPECT_EQ(vistrel::Atom_Sites_In_Box(S, a).size(), in_box);
    EXPECT_TRUE(a.colour_from_element);
    EXPECT_EQ(a.colour, vistrel::Element_Colour(a.element));
  }
}

TEST_F(PbSO4Scene, AtomsHoldTheirEquivalentPositionsAndTheirCopiesInTheBox) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  ASSERT_TRUE(vistrel::Read_Vst_File(S, (dir / "pbso41.vzm").string()));
  EXPECT_TRUE(S.Files.Read_Messages.empty());
  // Fatal, because the next lines dereference the cell.
  ASSERT_TRUE(S.Scene.Cell);
  EXPECT_NEAR(S.Scene.Cell->lengths[0], 8.473882, 1e-6);  // the refined a of the X-ray example
  EXPECT_TRUE(S.Scene.Cell->multiple);
  EXPECT_EQ(S.Scene.Space_Group->Multiplicity, 8);
  expect_pnma_sites(S);
}

// The neutron example's file (its own refined cell and an O1 written with x < 0) gives the same
// sites.
TEST(PbSO4NeutronScene, FileOfTheNeutronRunHoldsTheOrbitsOfItsSites) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const fs::path dir = scratch("vistrel_pbso4n");
  ASSERT_TRUE(prepare_example(dir, "pbso4_neutron", "pbso4n.pcr", "PBSO4.CWN"));
  const Run_Result run = run_program(dir, {"pbso4n", "PBSO4.CWN"});
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_TRUE(vistrel::Read_Vst_File(S, (dir / "pbso4n1.vzm").string()));
  EXPECT_TRUE(S.Files.Read_Messages.empty());
  ASSERT_TRUE(S.Scene.Cell);
  EXPECT_NEAR(S.Scene.Cell->lengths[1], 5.39, 0.01);
  EXPECT_EQ(S.Scene.Space_Group->Multiplicity, 8);
  expect_pnma_sites(S);
}

// The refinement program's file holds no bond rule: the scene has none and shows no bond, and
// the file saved from it holds none.
TEST_F(PbSO4Scene, FileWithoutRulesHasNoBondRules) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  ASSERT_TRUE(vistrel::Read_Vst_File(S, (dir / "pbso41.vzm").string()));
  EXPECT_FALSE(S.Scene.Atoms.empty());
  EXPECT_TRUE(S.Scene.Bond_Rules.empty());
  const fs::path out = dir / "no_rules_saved.vzm";
  vistrel::Write_Vst_File(S, out.string(), {1, 0, 0, 0});
  const std::string saved = read_file(out);
  // The search covers the whole text, so these words may not turn up anywhere in the saved file,
  // not even in a title or a comment.
  EXPECT_EQ(saved.find("CONN"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("BOND"), std::string::npos) << saved;
  std::remove(out.string().c_str());
}

// The refinement program types its atoms "PB", "S", "O": a rule by symbol compares them exactly,
// so "PB" finds the lead atoms and "Pb" or "pb" names none (and no rule is made); the rules are
// saved, so that the file read back shows them.
TEST_F(PbSO4Scene, RuleBySymbolComparesExactlyAndIsSaved) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  // Counts the bonds that a rule really holds. An entry with both ends at the zero vector has no
  // length and is left out.
  auto bonds = [](const vistrel::Bond_Rule& r) {
    int n = 0;
    for (const vistrel::Bond_Group& g : r.groups)
      for (const vistrel::Bond& b : g.bonds) n += !(b.start == Vec3{} && b.end == Vec3{});
    return n;
  };
  for (const char* pb : {"Pb", "pb"}) {
    SCOPED_TRACE(pb);
    // Reading again on each pass gives both spellings the same start, a scene without rules.
    ASSERT_TRUE(vistrel::Read_Vst_File(S, (dir / "pbso41.vzm").string()));
    vistrel::Add_Conn_Rule(S, pb, "O", 2.0, 3.0, 1.0, false, std::nullopt);
    vistrel::Add_Conn_Rule(S, "s", "o", 1.3, 1.7, 1.0, false, std::nullopt);
    EXPECT_TRUE(S.Scene.Bond_Rules.empty());
  }
  ASSERT_TRUE(vistrel::Read_Vst_File(S, (dir / "pbso41.vzm").string()));
  ASSERT_TRUE(S.Scene.Bond_Rules.empty());
  // The order of these two calls sets the indices used below: S-O is rule 0 and PB-O rule 1,
  // before saving and after reading back.
  vistrel::Add_Conn_Rule(S, "S", "O", 1.3, 1.7, 1.0, false, std::nullopt);
  vistrel::Add_Conn_Rule(S, "PB", "O", 2.0, 3.0, 1.0, false, std::nullopt);
  ASSERT_EQ(S.Scene.Bond_Rules.size(), 2u);
  // Taken before the file is written, to be compared with the count after the round trip.
  const int pb_o = bonds(S.Scene.Bond_Rules[1]);
  EXPECT_GT(pb_o, 0);
  const fs::path out = dir / "rules_saved.vzm";
  vistrel::Write_Vst_File(S, out.string(), {1, 0, 0, 0});
  const std::string saved = read_file(out);
  EXPECT_NE(saved.find("CONN S"), std::string::npos) << saved;
  EXPECT_NE(saved.find("CONN PB"), std::string::npos) << saved;
  // Read into the same state, which already holds two rules. The size of 2 that follows shows that
  // reading replaces the rules; if it added to them there would be four.
  ASSERT_TRUE(vistrel::Read_Vst_File(S, out.string()));
  ASSERT_EQ(S.Scene.Bond_Rules.size(), 2u);
  EXPECT_EQ(S.Scene.Bond_Rules[0].name1 + "-" + S.Scene.Bond_Rules[0].name2, "S-O");
  EXPECT_GT(bonds(S.Scene.Bond_Rules[0]), 0);
  EXPECT_EQ(bonds(S.Scene.Bond_Rules[1]), pb_o);
  // The S and Pb centres take their polyhedra from the rules read back.
  for (const char* centre : {"S", "Pb"}) {
    // The centre is given here as "Pb", the spelling of the atom's label, while the rule that
    // supplies its bonds was made with the type "PB".
    SCOPED_TRACE(centre);
    std::vector<vistrel::Polyhedron_Centre> centres;
    EXPECT_TRUE(vistrel::Build_Polyhedra(S, centre, std::nullopt, false, {0, 0, 0}, 1.0, centres));
    EXPECT_FALSE(centres.empty());
  }
  std::remove(out.string().c_str());
}

// Compares the bond lengths found by the viewer with those computed here for the same pairs and
// limits. Both lists are sorted, so the order in which the viewer stores its bonds does not
// matter.
TEST_F(PbSO4Scene, ConnectionRuleFindsTheSulphateBonds) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  std::string text = read_file(dir / "pbso41.vzm");
  // CONN names its atoms by element symbol and so covers O1, O2 and O3, while BOND names the two
  // labels Pb and O3. The rules keep the order of these lines, which makes the CONN rule number 0.
  text += "CONN S O 1.3 1.7 RADIUS 0.4\nBOND Pb O3 2.0 2.8\n";
  write_text(dir / "bonds.vzm", text);
  ASSERT_TRUE(vistrel::Read_Vst_File(S, (dir / "bonds.vzm").string()));
  ASSERT_EQ(S.Scene.Bond_Rules.size(), 2u);
  // The cell is orthorhombic, so fractional differences multiplied by the edges are Cartesian
  // components in angstroms and no cell angle enters the distances.
  const double a = S.Scene.Cell->lengths[0], b = S.Scene.Cell->lengths[1], c = S.Scene.Cell->lengths[2];
  // Collects each distance between lo and hi from the sites of one cell to their neighbours,
  // including those in adjacent cells. The length of the list is thus the number of bonds per
  // cell.
  auto distances = [&](const std::vector<std::string>& from, const std::vector<std::string>& to, double lo, double hi) {
    std::vector<double> d;
    for (const auto& f : from)
      for (const auto& t : to) {
        // Every label passed in must be present in the scene, as the result of the search is
        // dereferenced directly.
        const auto& A = *std::find_if(S.Scene.Atoms.begin(), S.Scene.Atoms.end(), [&](auto& x) { return x.label == f; });
        const auto& B = *std::find_if(S.Scene.Atoms.begin(), S.Scene.Atoms.end(), [&](auto& x) { return x.label == t; });
        for (const Vec3& p : orbit(A.xyz))
          for (const Vec3& q : orbit(B.xyz))
            for (int t1 = -1; t1 <= 1; ++t1)
              for (int t2 = -1; t2 <= 1; ++t2)
                for (int t3 = -1; t3 <= 1; ++t3) {
                  // Both positions lie in the same cell, so their coordinates differ by less than
                  // 1. For limits shorter than every cell edge, shifts of -1 to 1 therefore reach
                  // all the neighbours that count.
                  const double dx = (p[0] - q[0] - t1) * a, dy = (p[1] - q[1] - t2) * b, dz = (p[2] - q[2] - t3) * c;
                  const double r = std::sqrt(dx * dx + dy * dy + dz * dz);
                  if (r >= lo && r <= hi) d.push_back(r);
                }
      }
    std::sort(d.begin(), d.end());
    return d;
  };
  // Measures the viewer's bonds from their fractional end points, passing over the entries with
  // both ends at zero just as the count in the test above does.
  auto found = [&](const vistrel::Bond_Rule& rule) {
    std::vector<double> d;
    for (const auto& g : rule.groups)
      for (const auto& bond : g.bonds) {
        if (bond.start == Vec3{} && bond.end == Vec3{}) continue;
        const double dx = (bond.start[0] - bond.end[0]) * a, dy = (bond.start[1] - bond.end[1]) * b,
                     dz = (bond.start[2] - bond.end[2]) * c;
        d.push_back(std::sqrt(dx * dx + dy * dy + dz * dz));
      }
    std::sort(d.begin(), d.end());
    return d;
  };
  const std::vector<double> so = distances({"S"}, {"O1", "O2", "O3"}, 1.3, 1.7);
  EXPECT_EQ(so.size(), 16u);  // four oxygen atoms round each of the four sulphur atoms
  const std::vector<double> so_found = found(S.Scene.Bond_Rules[0]);
  // Fatal, since the loop uses one index for both lists.
  ASSERT_EQ(so_found.size(), so.size());
  for (std::size_t i = 0; i < so.size(); ++i) EXPECT_NEAR(so_found[i], so[i], 2e-3);
  EXPECT_EQ(S.Scene.Bond_Rules[0].groups.size(), 3u);  // one group per pair S-O1, S-O2, S-O3
  EXPECT_DOUBLE_EQ(S.Scene.Bond_Rules[0].radius, 0.4);
  const std::vector<double> pbo = distances({"Pb"}, {"O3"}, 2.0, 2.8);
  const std::vector<double> pbo_found = found(S.Scene.Bond_Rules[1]);
  ASSERT_EQ(pbo_found.size(), pbo.size());
  for (std::size_t i = 0; i < pbo.size(); ++i) EXPECT_NEAR(pbo_found[i], pbo[i], 2e-3);
}

// Checks each hull by its corners and its volume against the oxygen atoms found here around the
// same sulphur position.
TEST_F(PbSO4Scene, SulphateTetrahedraAreTheHullsOfTheBondedOxygens) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  std::string text = read_file(dir / "pbso41.vzm");
  text += "CONN S O 1.3 1.7\nPOLY S EDGE COLOR 1 1 0 0.5\n";
  write_text(dir / "poly.vzm", text);
  ASSERT_TRUE(vistrel::Read_Vst_File(S, (dir / "poly.vzm").string()));
  ASSERT_EQ(S.Scene.Polyhedron_Rules.size(), 1u);
  // The structure has a single S site, so the rule has one centre, and that centre carries the
  // four positions of the site.
  ASSERT_EQ(S.Scene.Polyhedron_Rules[0].centres.size(), 1u);
  const vistrel::Polyhedron_Centre& c = S.Scene.Polyhedron_Rules[0].centres[0];
  EXPECT_EQ(c.face_colour, (vistrel::RGBA{1, 1, 0, 0.5}));
  ASSERT_EQ(c.positions.size(), 4u);
  const double a = S.Scene.Cell->lengths[0], b = S.Scene.Cell->lengths[1], cc = S.Scene.Cell->lengths[2];
  for (std::size_t ip = 0; ip < c.positions.size(); ++ip) {
    SCOPED_TRACE(ip);
    const Vec3& s = c.positions[ip];
    // The oxygen positions within 1.7 A of this sulphur position, from the operators here.
    std::vector<Vec3> oxygens;
    for (const auto& atom : S.Scene.Atoms) {
      if (atom.element != "O") continue;
      for (const Vec3& q : orbit(atom.xyz))
        for (int t1 = -1; t1 <= 1; ++t1)
          for (int t2 = -1; t2 <= 1; ++t2)
            for (int t3 = -1; t3 <= 1; ++t3) {
              // Kept in angstroms, the unit in which the hull gives its corners, whereas the
              // centre's positions are fractional and are scaled in the next line.
              const Vec3 o{(q[0] + t1) * a, (q[1] + t2) * b, (q[2] + t3) * cc};
              const double dx = o[0] - s[0] * a, dy = o[1] - s[1] * b, dz = o[2] - s[2] * cc;
              if (std::sqrt(dx * dx + dy * dy + dz * dz) <= 1.7) oxygens.push_back(o);
            }
    }
    // Fatal, because the edge vectors below use the elements 0 to 3.
    ASSERT_EQ(oxygens.size(), 4u);
    // Three edges leave the first oxygen, and the tetrahedron's volume is |u . (v x w)| / 6. The
    // absolute value is needed because the oxygens come in no particular sense of rotation.
    const Vec3 u{oxygens[1][0] - oxygens[0][0], oxygens[1][1] - oxygens[0][1], oxygens[1][2] - oxygens[0][2]};
    const Vec3 v{oxygens[2][0] - oxygens[0][0], oxygens[2][1] - oxygens[0][1], oxygens[2][2] - oxygens[0][2]};
    const Vec3 w{oxygens[3][0] - oxygens[0][0], oxygens[3][1] - oxygens[0][1], oxygens[3][2] - oxygens[0][2]};
    const double volume = std::abs(u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
                                   u[2] * (v[0] * w[1] - v[1] * w[0])) / 6.0;
    // The hulls run parallel to the positions, so one index gives the sulphur position and its
    // polyhedron.
    const vistrel::Hull_Result& h = c.hulls[ip];
    EXPECT_FALSE(h.error);
    EXPECT_EQ(h.faces.size(), 4u);
    EXPECT_EQ(h.edges.size(), 6u);
    double hull_volume = 0.0;
    // Adds the signed volumes of the tetrahedra between the origin and each face. The parts lying
    // outside the hull cancel only if all faces are wound the same way. No absolute value is
    // taken, so an inward winding would give a negative sum and fail as well.
    for (const auto& f : h.faces) hull_volume += vistrel::Vec3_Dot(f[0], vistrel::Vec3_Cross_sp(f[1], f[2])) / 6.0;
    EXPECT_NEAR(hull_volume, volume, 1e-3 * volume);
    for (const auto& f : h.faces)
      for (const Vec3& corner : f)
        EXPECT_TRUE(std::any_of(oxygens.begin(), oxygens.end(), [&](const Vec3& o) {
          return std::abs(o[0] - corner[0]) + std::abs(o[1] - corner[1]) + std::abs(o[2] - corner[2]) < 5e-3;
        }));
  }
}

// Takes the refined moment from the fit's own listing and follows it through the scene file, the
// moments in the box and the printed table. The reference is thus the result of this run and not a
// stored number.
TEST(MnOScene, MagneticBlockGivesTheRefinedFourierCoefficients) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const fs::path dir = scratch("vistrel_mno");
  const fs::path example = fs::path(KSX_EXAMPLES_DIR) / "mno_magnetic";
  for (const char* f : {"mnosim.pcr", "mnofit.pcr"}) fs::copy_file(example / f, dir / f);
  // Has to come first: the fit is given mnosim.sim, which is not among the files copied above.
  ASSERT_EQ(run_program(dir, {"mnosim"}).status, 0);
  const Run_Result fit = run_program(dir, {"mnofit", "mnosim.sim"});
  ASSERT_EQ(fit.status, 0) << fit.output;
  const auto values = final_values(read_file(dir / "mnofit.out"));
  ASSERT_TRUE(values.count("Rx_Mn_ph2"));
  const double rx = values.at("Rx_Mn_ph2").value;

  ASSERT_TRUE(vistrel::Read_Vst_File(S, (dir / "mnofit1.vzm").string()));
  ASSERT_EQ(S.Scene.Atoms.size(), 2u);
  // F m -3 m has 48 operations for each of its 4 lattice points, hence 192.
  EXPECT_EQ(S.Scene.Space_Group->Multiplicity, 192);
  EXPECT_EQ(S.Scene.Atoms[0].positions.size(), 4u);  // Mn on 4a of F m -3 m
  EXPECT_EQ(S.Scene.Atoms[1].positions.size(), 4u);

  // Replaces the scene of the first phase in the same state; the check for an empty atom list
  // further down relies on it.
  ASSERT_TRUE(vistrel::Read_Vst_File(S, (dir / "mnofit2.vzm").string()));
  ASSERT_TRUE(S.Scene.Mag_Symmetry);
  EXPECT_EQ(S.Scene.Mag_Symmetry->lattice, "F");
  ASSERT_EQ(S.Scene.Mag_Symmetry->k_vectors.size(), 1u);
  EXPECT_EQ(S.Scene.Mag_Symmetry->k_vectors[0], (Vec3{0.5, 0.5, 0.5}));
  ASSERT_EQ(S.Scene.Mag_Symmetry->symm.size(), 1u);
  ASSERT_EQ(S.Scene.Mag_Symmetry->msym[0].size(), 1u);
  EXPECT_EQ(S.Scene.Mag_Symmetry->msym[0][0].substr(0, 14), "MSYM u,v,w,0.0");
  ASSERT_EQ(S.Scene.Magnetic_Atoms.size(), 1u);
  const vistrel::Magnetic_Atom& m = S.Scene.Magnetic_Atoms[0];
  EXPECT_EQ(m.label, "Mn");
  EXPECT_TRUE(m.group);
  ASSERT_EQ(m.skp.size(), 1u);
  EXPECT_EQ(m.skp[0].ik, 1);
  EXPECT_EQ(m.skp[0].is, 1);
  // The coefficient points along (1, -1, 0), so its x and y parts are equal in size and opposite
  // in sign.
  EXPECT_NEAR(m.skp[0].parts[0][0], rx, 1e-4);
  EXPECT_NEAR(m.skp[0].parts[0][1], -rx, 1e-4);
  EXPECT_EQ(m.skp[0].colour, vistrel::Element_Colour("MN"));
  EXPECT_TRUE(S.Scene.Atoms.empty());  // the MATOM inside the block is no ordinary atom

  // Moments at the F-centred sites of the box: the coefficient turned by the phase k.r, which
  // alternates the moments of the ferromagnetic (111) planes.
  const std::vector<vistrel::Moment_Site> sites = vistrel::Magnetic_Moments(S, m);
  // Counts the F lattice points in the default box. The origin gives the 8 corners and each of the
  // three centrings gives 2 faces, 14 sites in all.
  std::size_t expected_sites = 0;
  for (const Vec3 c : {Vec3{0, 0, 0}, Vec3{0, 0.5, 0.5}, Vec3{0.5, 0, 0.5}, Vec3{0.5, 0.5, 0}})
    for (int t1 = -1; t1 <= 1; ++t1)
      for (int t2 = -1; t2 <= 1; ++t2)
        for (int t3 = -1; t3 <= 1; ++t3) {
          const Vec3 r{c[0] + t1, c[1] + t2, c[2] + t3};
          if (std::all_of(r.begin(), r.end(), [](double x) { return x >= -0.15 && x <= 1.15; })) ++expected_sites;
        }
  EXPECT_EQ(sites.size(), expected_sites);
  for (const vistrel::Moment_Site& s : sites) {
    // With k = (1/2, 1/2, 1/2) the phase 2 pi k.r is pi (x + y + z). The sum is a whole number at
    // every F site, so the cosine is +1 or -1: +1 at the origin and at (1, 1, 0), -1 at (0, 1/2,
    // 1/2).
    const double sign = std::cos(M_PI * (s.site[0] + s.site[1] + s.site[2]));
    EXPECT_NEAR(s.moment[0], sign * rx, 1e-4);
    EXPECT_NEAR(s.moment[1], -sign * rx, 1e-4);
    EXPECT_NEAR(s.moment[2], 0.0, 1e-9);
  }

  // The listing: one translation line and one sum line per site, the sums as computed.
  ASSERT_EQ(file_units::open(91, (dir / "temp.dat").string(), file_units::Mode::Replace), file_units::IO_OK);
  vistrel::List_Magnetic_Structure(S, 91);
  // Closed before the file is read back, so that the whole listing is on disk.
  ASSERT_EQ(file_units::close(91), file_units::IO_OK);
  const std::vector<std::string> listing = lines_of(read_file(dir / "temp.dat"));
  ASSERT_FALSE(listing.empty());
  EXPECT_EQ(listing[0], " Magnetic lattice type : F");
  std::vector<std::vector<double>> sums;
  std::size_t translations = 0;
  for (std::size_t i = 0; i < listing.size(); ++i) {
    // The translation text and the operator texts keep their 80-character fields.
    if (listing[i].rfind(std::string(30, ' ') + "(", 0) == 0) { EXPECT_EQ(listing[i].size(), 110u) << listing[i]; }
    // The 5 characters of "SYMM " and the field of 80 make 85, as the 30 blanks and 80 make 110
    // above.
    if (listing[i].rfind("SYMM ", 0) == 0) { EXPECT_EQ(listing[i].size(), 85u) << listing[i]; }
    if (listing[i].rfind(std::string(30, ' ') + "(", 0) == 0) ++translations;
    // A rule of 36 dashes that begins at column 56, counted from 0, stands above each line of
    // sums. The test on i + 1 covers a rule on the last line of the listing.
    if (listing[i].find(std::string(36, '-')) == 56 && i + 1 < listing.size()) sums.push_back(numbers_of(listing[i + 1]));
  }
  EXPECT_EQ(translations, sites.size());
  ASSERT_EQ(sums.size(), sites.size());
  // Compares by index, so the listing must take the sites in the order in which Magnetic_Moments
  // returns them.
  for (std::size_t i = 0; i < sites.size(); ++i) {
    ASSERT_EQ(sums[i].size(), 4u);
    EXPECT_NEAR(sums[i][0], sites[i].crystal[0], 1e-3);
    EXPECT_NEAR(sums[i][1], sites[i].crystal[1], 1e-3);
    // The fourth number is the length of the moment. Components rx and -rx on perpendicular axes
    // of equal length give sqrt(2) |rx|, so 3 would give 4.243; the sign of the site drops out.
    EXPECT_NEAR(sums[i][3], std::sqrt(2.0) * std::abs(rx), 1e-3);
  }
  // With no magnetic atom left the listing must consist of the one message line, without the
  // lattice heading. Unit 91 can be opened again because it was closed above.
  S.Scene.Magnetic_Atoms.clear();
  ASSERT_EQ(file_units::open(91, (dir / "empty.dat").string(), file_units::Mode::Replace), file_units::IO_OK);
  vistrel::List_Magnetic_Structure(S, 91);
  file_units::close(91);
  EXPECT_EQ(read_file(dir / "empty.dat"), "No moments found\n");
}

}  // namespace
