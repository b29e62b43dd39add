// Convex hulls against volumes and face planes computed here, element defaults, vector helpers
// and the reader's edge cases on small files.
#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "vistrel/scene.h"
#include "vistrel/state.h"
#include <memory>
#include "tests/scratch_folders.h"

namespace {

using vistrel::Vec3;

// Adds the signed volumes of the tetrahedra that join the origin to each triangle. The sum is the
// enclosed volume only if the faces close up and are all wound outward; one flipped face subtracts
// its part. For the tetrahedron with legs 2, 3 and 4, the three faces through the origin give 0
// and the slanted one gives 2*3*4/6 = 4.
double hull_volume(const vistrel::Hull_Result& h) {
  double v = 0.0;
  for (const auto& f : h.faces) v += vistrel::Vec3_Dot(f[0], vistrel::Vec3_Cross_sp(f[1], f[2])) / 6.0;
  return v;
}

// Every point lies on the inner side of every face plane (outward normals).
void expect_supporting_faces(const vistrel::Hull_Result& h, const std::vector<Vec3>& points) {
  // The normal comes from the vertex order, so a face wound the wrong way fails here even if its
  // plane is right. It is not scaled to unit length: the tested value is the distance to the plane
  // times twice the area of the triangle.
  for (const auto& f : h.faces) {
    const Vec3 u{f[1][0] - f[0][0], f[1][1] - f[0][1], f[1][2] - f[0][2]};
    const Vec3 w{f[2][0] - f[0][0], f[2][1] - f[0][1], f[2][2] - f[0][2]};
    const Vec3 n = vistrel::Vec3_Cross_sp(u, w);
    for (const Vec3& p : points)
      EXPECT_LE(vistrel::Vec3_Dot(n, {p[0] - f[0][0], p[1] - f[0][1], p[2] - f[0][2]}), 1e-9);
  }
}

TEST(ConvexHull, FacesEdgesAndVolumeOfSolids) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  std::vector<Vec3> cube;
  // The three low bits of i are the coordinates, so i = 5 gives (1, 0, 1) and the eight values
  // give the eight corners.
  for (int i = 0; i < 8; ++i) cube.push_back({double(i & 1), double((i >> 1) & 1), double((i >> 2) & 1)});
  std::vector<Vec3> cube_inner = cube;
  // The first four corners all have z = 0, so at index 4 the inner point is the first one in the
  // list off that plane. A hull grown in list order has to take it up and later drop it again.
  cube_inner.insert(cube_inner.begin() + 4, Vec3{0.5, 0.4, 0.6});
  const std::vector<Vec3> octahedron{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  const std::vector<Vec3> tetrahedron{{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 4}};
  struct Case {
    const char* name;
    std::vector<Vec3> points;
    std::size_t faces, edges;
    double volume;
  };
  // Faces are counted as triangles and edges as those of the solid. The six squares of the cube
  // make 12 triangles, which would have 18 edges, but the 6 diagonals inside flat sides are not
  // expected in the list, so 12 remain.
  const Case cases[] = {{"cube", cube, 12, 12, 1.0},
                        {"cube with a point inside", cube_inner, 12, 12, 1.0},
                        {"octahedron", octahedron, 8, 12, 4.0 / 3.0},
                        {"tetrahedron", tetrahedron, 4, 6, 4.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one state, so each call must start afresh and not add to the hull of the
    // case before.
    const vistrel::Hull_Result h = vistrel::chull3D(S, c.points);
    EXPECT_FALSE(h.error);
    EXPECT_EQ(h.faces.size(), c.faces);
    EXPECT_EQ(h.edges.size(), c.edges);
    EXPECT_NEAR(hull_volume(h), c.volume, 1e-12);
    expect_supporting_faces(h, c.points);
  }
}

TEST(ConvexHull, DegenerateInput) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const vistrel::Hull_Result three = vistrel::chull3D(S, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  // Too few points is reported through the flag and the message, with an empty face list, and the
  // leading blank is part of the text compared.
  EXPECT_TRUE(three.error);
  EXPECT_EQ(three.message, " At least 4 points are required for 3D convex Hull");
  EXPECT_TRUE(three.faces.empty());
  const vistrel::Hull_Result line = vistrel::chull3D(S, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  EXPECT_TRUE(line.error);
  EXPECT_EQ(line.message, "All points are colinear.");
  // A square: coplanar, the fourth point sees no face; two back-to-back triangles remain.
  const vistrel::Hull_Result square = vistrel::chull3D(S, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  // Coplanar input is not an error, although a message is set: callers have to test the flag and
  // not whether the message is empty.
  EXPECT_FALSE(square.error);
  EXPECT_EQ(square.message, "The Hull is coplanar.");
  EXPECT_EQ(square.faces.size(), 2u);
  // With every vertex at z = 0 each triple product vanishes, so the two triangles enclose nothing.
  EXPECT_NEAR(hull_volume(square), 0.0, 1e-12);
}

TEST(ElementDefaults, ColoursAndRadiiByTheirSymbolForms) {
  struct Case {
    const char* symbol;
    vistrel::RGBA colour;
    double radius;
  };
  // The symbol is matched with its case: "Fe" and "FE" are known, while "fe" gets the fallback of
  // grey and radius 1.0. Colour and radius fall back separately: "Ne" is grey but has its own
  // radius 0.38, and "Au" has its own colour but radius 1.0.
  const Case cases[] = {{"H", {0.8, 0.8, 0.8, 1.0}, 0.37},   {"Fe", {0.62, 0.31, 0.01, 1.0}, 0.75},
                        {"FE", {0.62, 0.31, 0.01, 1.0}, 0.75}, {"fe", {0.5, 0.5, 0.5, 1.0}, 1.0},
                        {"h", {0.5, 0.5, 0.5, 1.0}, 1.0},      {"Ne", {0.5, 0.5, 0.5, 1.0}, 0.38},
                        {"Au", {0.55, 0.45, 0.59, 1.0}, 1.0},  {"RB", {0.55, 0.05, 0.59, 1.0}, 1.7},
                        {"Rb", {0.55, 0.05, 0.59, 1.0}, 1.7},  {"O", {0.8, 0.1, 0.1, 1.0}, 1.26},
                        {"S", {0.9, 0.9, 0.05, 1.0}, 1.84},    {"Te", {0.15, 0.45, 0.39, 1.0}, 2.21},
                        {"Rn", {0.35, 0.35, 0.59, 1.0}, 1.2},  {"Xx", {0.5, 0.5, 0.5, 1.0}, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    EXPECT_EQ(vistrel::Element_Colour(c.symbol), c.colour);
    EXPECT_DOUBLE_EQ(vistrel::Element_Radius(c.symbol), c.radius);
  }
}

TEST(VectorHelpers, SphericalAnglesOfTheAxes) {
  // The result holds the length, the angle in the xy plane from x, and the elevation above that
  // plane, both in degrees. On the z axis the first angle is undefined and comes out as 0. The
  // null vector gives (0, 0, 90) and not NaN.
  const std::pair<Vec3, Vec3> cases[] = {
      {{0, 0, 1}, {1, 0, 90}}, {{0, 1, 0}, {1, 90, 0}}, {{-1, 0, 0}, {1, 180, 0}}, {{0, 0, 0}, {0, 0, 90}}};
  for (const auto& [v, expected] : cases) {
    const Vec3 r = vistrel::Vec3_Spherical_Angles(v);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(r[i], expected[i], 1e-4);
  }
  EXPECT_EQ(vistrel::Vec3_Cross_sp({1, 0, 0}, {0, 1, 0}), (Vec3{0, 0, 1}));
}

// The stream is a temporary, closed at the end of its statement, so the text is on disk before the
// caller opens the path. Names share one temporary folder: a repeated name overwrites the earlier
// file.
std::string write_temp(const std::string& name, const std::string& text) {
  const std::string path = ::testing::TempDir() + name;
  scratch_folders::removed_after(path);
  std::ofstream(path) << text;
  return path;
}

TEST(VzmReader, KeywordsAnywhereCommentsAndModifiers) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  // The commented cell has lengths of 1, so reading it by mistake would show in the check of the
  // lengths. The real one is in lower case, indented and followed by a remark.
  const std::string path = write_temp("keywords.vzm",
                                      "! cell 1 1 1 90 90 90\n"
                                      "   cell 5 6 7 90 90 90 ! a remark\n"
                                      "ATOM Fe1 Fe 0 0 0 RADIUS 1.3 COLOR 1 0 0 1 NODISPLAY\n"
                                      "ATOM Fe2 Fe 0.5 0.5 0.5\n"
                                      "MATOM Mn1 Mn 0.25 0.25 0.25\n");
  ASSERT_TRUE(vistrel::Read_Vst_File(S, path));
  EXPECT_TRUE(S.Files.Read_Messages.empty());
  EXPECT_EQ(S.Scene.Cell->lengths, (Vec3{5, 6, 7}));
  // No symmetry is given in the file, which leaves the identity alone.
  EXPECT_EQ(S.Scene.Space_Group->Multiplicity, 1);
  // Without a BOX line the limits are the unit cell widened by 0.15 on each side.
  EXPECT_EQ(*S.Scene.Box, (std::array<double, 6>{-0.15, 1.15, -0.15, 1.15, -0.15, 1.15}));
  ASSERT_EQ(S.Scene.Atoms.size(), 3u);
  EXPECT_TRUE(S.Scene.Atoms[0].hidden);
  EXPECT_DOUBLE_EQ(S.Scene.Atoms[0].radius, 1.3);
  EXPECT_EQ(S.Scene.Atoms[0].colour, (vistrel::RGBA{1, 0, 0, 1}));
  // An explicit COLOR clears this flag, while the second atom, which gives none, keeps it set.
  EXPECT_FALSE(S.Scene.Atoms[0].colour_from_element);
  EXPECT_DOUBLE_EQ(S.Scene.Atoms[1].radius, vistrel::Element_Radius("Fe"));
  EXPECT_TRUE(S.Scene.Atoms[1].colour_from_element);
  EXPECT_EQ(S.Scene.Atoms[2].label, "Mn1");  // a MATOM outside the block is an ordinary atom
}

TEST(VzmReader, GeneratorRunsMagneticBlockAndMoleculeMode) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  // The first three GENR lines form one run; the fourth stands after the atoms and also carries a
  // BOND. The magnetic block has two K vectors, and the SKP on a line of its own continues the
  // MATOM above it.
  const std::string path = write_temp("runs.vzm",
                                      "CELL 4 4 4 90 90 90\n"
                                      "GENR -x,-y,-z\n"
                                      "GENR x+1/2,y+1/2,z\n"
                                      "GENR -x,y,z\n"
                                      "ATOM A C 0.1 0.2 0.3\n"
                                      "ATOM B C 0.1 0.2 0.6\n"
                                      "GENR x,-y,z BOND A B 1 2\n"
                                      "{\n"
                                      "K 0.5 0 0\n"
                                      "K 0 0.5 0\n"
                                      "SYMM x,y,z\n"
                                      "MSYM u,v,w,0.0\n"
                                      "MATOM M1 Fe 0 0 0 SKP 1 1 1 0 0 0 0 0 0\n"
                                      "SKP 2 1 0 2 0 0 0 0 0.25 COLOR 0 1 0 1\n"
                                      "}\n");
  ASSERT_TRUE(vistrel::Read_Vst_File(S, path));
  // Inversion, C centring and the mirror each double the group: 2*2*2 = 8. Taking in the later
  // x,-y,z as a generator would double it again to 16.
  EXPECT_EQ(S.Scene.Space_Group->Multiplicity, 8);  // C 2/m from the first run only
  ASSERT_EQ(S.Scene.Atoms.size(), 2u);
  // Here x = 0.1 also has a copy at 1.1 within the widened box, so a count of 8 means that
  // positions holds the orbit of the group without the box copies.
  EXPECT_EQ(S.Scene.Atoms[0].positions.size(), 8u);
  EXPECT_EQ(S.Scene.Bond_Rules.size(), 1u);  // a GENR line after the first run is read in full
  ASSERT_TRUE(S.Scene.Mag_Symmetry);
  EXPECT_EQ(S.Scene.Mag_Symmetry->k_vectors.size(), 2u);
  EXPECT_EQ(S.Scene.Mag_Symmetry->symm.size(), 1u);
  ASSERT_EQ(S.Scene.Magnetic_Atoms.size(), 1u);
  ASSERT_EQ(S.Scene.Magnetic_Atoms[0].skp.size(), 2u);
  // The first number after SKP names the propagation vector, counted from 1, so it is no index
  // into k_vectors as it stands.
  EXPECT_EQ(S.Scene.Magnetic_Atoms[0].skp[1].ik, 2);
  EXPECT_DOUBLE_EQ(S.Scene.Magnetic_Atoms[0].skp[1].phase, 0.25);
  EXPECT_EQ(S.Scene.Magnetic_Atoms[0].skp[1].colour, (vistrel::RGBA{0, 1, 0, 1}));
  // COLOR belongs to the one SKP it follows; the other coefficient of the same atom keeps the
  // element colour.
  EXPECT_EQ(S.Scene.Magnetic_Atoms[0].skp[0].colour, vistrel::Element_Colour("Fe"));

  // The same state is read into again, so the new scene must replace the crystal above. P -1 is
  // given to show that molecule mode applies no symmetry.
  const std::string molecule = write_temp("molecule.vzm", "MOLECULE\nSPACEG P -1\nATOM A C 0.1 0.2 0.3\nATOM B C -0.4 0.5 0.3\n");
  ASSERT_TRUE(vistrel::Read_Vst_File(S, molecule));
  // One position is left, and -0.4 is kept as written: with the usual reduction into the cell it
  // would be 0.6.
  EXPECT_EQ(S.Scene.Atoms[1].positions, (std::vector<Vec3>{{-0.4, 0.5, 0.3}}));
  // In molecule mode the box is the extent of the atoms with no margin: x runs from -0.4 to 0.1,
  // and z has no width because both atoms are at 0.3.
  EXPECT_EQ(*S.Scene.Box, (std::array<double, 6>{-0.4, 0.1, 0.2, 0.5, 0.3, 0.3}));
  const std::string empty_molecule = write_temp("empty_molecule.vzm", "MOLECULE\n");
  ASSERT_TRUE(vistrel::Read_Vst_File(S, empty_molecule));
  // With no atoms each minimum (2) lies above its maximum (-2): an inverted box that contains no
  // point. Code that takes the box width has to expect a negative value here.
  EXPECT_EQ(*S.Scene.Box, (std::array<double, 6>{2, -2, 2, -2, 2, -2}));
  S.Scene.Molecule_Mode = false;
}

TEST(VzmReader, BadFieldsAreReportedWithTheFileAndLine) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  // Two kinds of bad field: a length that is no number, and an atom with only two coordinates. The
  // last line is correct and shows that reading goes on after them.
  const std::string path = write_temp("bad.vzm",
                                      "CELL 5 5 x 90 90 90\n"
                                      "ATOM O1 O 0.1 0.2\n"
                                      "ATOM O2 O 0.1 0.2 0.3\n");
  // Unreadable fields do not make the read fail; true is returned and the messages have to be
  // looked at.
  ASSERT_TRUE(vistrel::Read_Vst_File(S, path));
  ASSERT_EQ(S.Files.Read_Messages.size(), 2u);
  EXPECT_EQ(S.Files.Read_Messages[0], " " + path + ", line 1: the fields of CELL cannot be read");
  EXPECT_EQ(S.Files.Read_Messages[1], " " + path + ", line 2: the fields of ATOM cannot be read");
  // The bad CELL line is not used in part: its two readable lengths of 5 are given up as well, and
  // all three are the default 10.
  EXPECT_EQ(S.Scene.Cell->lengths, (Vec3{10, 10, 10}));
  // The short ATOM line is left out whole, not completed with a zero z.
  ASSERT_EQ(S.Scene.Atoms.size(), 1u);
  EXPECT_EQ(S.Scene.Atoms[0].label, "O2");
  // Numbers that make no cell are a wrong CELL line as well: reported, and the default cell drawn.
  const std::string flat = write_temp("flat.vzm", "CELL 5 5 0 90 90 90\n");
  ASSERT_TRUE(vistrel::Read_Vst_File(S, flat));
  // Comparing the whole list also shows that the two messages of the previous read were cleared.
  EXPECT_EQ(S.Files.Read_Messages, std::vector<std::string>{" " + flat + ", line 1: the fields of CELL cannot be read"});
  EXPECT_EQ(S.Scene.Cell->lengths, (Vec3{10, 10, 10}));
  // A file that cannot be opened is the case that returns false. Its message also replaces the
  // earlier ones, so exactly one is left.
  EXPECT_FALSE(vistrel::Read_Vst_File(S, path + ".missing"));
  ASSERT_EQ(S.Files.Read_Messages.size(), 1u);
  EXPECT_NE(S.Files.Read_Messages[0].find(path + ".missing"), std::string::npos);
}

}  // namespace

namespace {

// A propagation vector changed in the k-vector dialog: the arrows are those of the structure
// with the new vector, as a file that gives it shows them, at every position and translation.
TEST(MagneticMoments, AReplacedPropagationVectorGivesTheMomentsOfTheNewVector) {
  const auto a_state = std::make_unique<vistrel::Vistrel_State>();
  const auto b_state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& A = *a_state;
  vistrel::Vistrel_State& B = *b_state;
  // Both files differ in the K line alone, so any difference in the moments comes from how the
  // vector was set. The atom is at x = 1.1, outside the cell, which makes the phase of its reduced
  // position depend on k: the shift by one cell along x gives no phase for (0, 0, 0.5), but a
  // quarter turn for (0.25, 0.1, 0).
  auto scene = [](const char* k) {
    return std::string("CELL 5 5 5 90 90 90\n{\nLATTICE P\nK ") + k +
           "\nSYMM x,y,z\nMSYM u,v,w,0.0\nSYMM -x,y+1/2,-z\nMSYM -u,v,-w,0.0\n"
           "MATOM M1 Fe 1.1 0.2 0.3\nSKP 1 1 1 0.5 0 0 0.3 0 0.1\n}\n";
  };
  ASSERT_TRUE(vistrel::Read_Vst_File(A, write_temp("k_old.vzm", scene("0 0 0.5"))));
  ASSERT_TRUE(vistrel::Read_Vst_File(B, write_temp("k_new.vzm", scene("0.25 0.1 0"))));
  // The vector number counts from 1, as in the SKP line that refers to it. A phase left over from
  // the old vector would make the moments differ from those of B.
  vistrel::Replace_K_Vector(A, 1, {0.25, 0.1, 0});
  const auto got = vistrel::Magnetic_Moments(A, A.Scene.Magnetic_Atoms.at(0));
  const auto want = vistrel::Magnetic_Moments(B, B.Scene.Magnetic_Atoms.at(0));
  // Moments are compared index by index, so the lists must be equally long before the loop, and
  // the order of the sites has to be the same in both states.
  ASSERT_EQ(got.size(), want.size());
  // Without this check two empty lists would pass the loop with nothing compared.
  ASSERT_FALSE(got.empty());
  for (std::size_t i = 0; i < got.size(); ++i)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[i].moment[c], want[i].moment[c], 1e-9) << i;
}

TEST(MagneticMoments, OperatorsAndCentringsGiveThePositionsAndTurnTheCoefficients) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const std::string path = write_temp("moments.vzm",
                                      "CELL 5 5 5 90 90 90\n{\nLATTICE C\nK 0 0 0.5\n"
                                      "SYMM x,y,z\nMSYM u,v,w,0.0\nSYMM -x,-y,-z\nMSYM -u,-v,-w,0.0\n"
                                      "MATOM M1 Fe 1.1 0.2 0.3 SCALE 2\nSKP 1 1 1 0 0 0 0 0 0\n}\n");
  ASSERT_TRUE(vistrel::Read_Vst_File(S, path));
  ASSERT_EQ(S.Scene.Magnetic_Atoms.size(), 1u);
  const auto sites = vistrel::Magnetic_Moments(S, S.Scene.Magnetic_Atoms[0]);
  // The four positions (x0, -x0 and both shifted by the C centring) and their copies in the box.
  // z_image: the z of the image before its reduction into the cell, from which the lattice
  // translation of a site (and so the phase of k) is counted.
  struct Orbit {
    Vec3 p;
    double sign, z_image;
  };
  // The inversion turns z = 0.3 into -0.3, stored as 0.7 after reduction, and its MSYM reverses
  // the moment, hence the sign -1. The centring (1/2, 1/2, 0) moves x and y but changes neither
  // sign nor z.
  const Orbit orbits[] = {{{0.1, 0.2, 0.3}, 1, 0.3}, {{0.9, 0.8, 0.7}, -1, -0.3},
                          {{0.6, 0.7, 0.3}, 1, 0.3}, {{0.4, 0.3, 0.7}, -1, -0.3}};
  // The expected number is counted independently of the tested function. Shifts of -1 to 1 are
  // enough, as the box reaches only 0.15 beyond the cell. The orbits at x = 0.1 and 0.9 appear
  // twice (0.1 and 1.1, -0.1 and 0.9), the other two once, which makes 6 sites.
  std::size_t expected = 0;
  for (const Orbit& o : orbits)
    for (int t1 = -1; t1 <= 1; ++t1)
      for (int t2 = -1; t2 <= 1; ++t2)
        for (int t3 = -1; t3 <= 1; ++t3) {
          const Vec3 r{o.p[0] + t1, o.p[1] + t2, o.p[2] + t3};
          if (std::all_of(r.begin(), r.end(), [](double x) { return x >= -0.15 && x <= 1.15; })) ++expected;
        }
  ASSERT_EQ(sites.size(), expected);
  for (const auto& s : sites) {
    SCOPED_TRACE(s.site[0]);
    const Orbit* o = nullptr;
    // The remainder by 1.0 is the signed distance to the nearest whole number, so a site at x =
    // 1.1 matches the orbit at 0.1, and rounding just below a whole number does no harm.
    for (const Orbit& c : orbits)
      if (std::abs(std::remainder(s.site[0] - c.p[0], 1.0)) < 1e-9 && std::abs(std::remainder(s.site[1] - c.p[1], 1.0)) < 1e-9 &&
          std::abs(std::remainder(s.site[2] - c.p[2], 1.0)) < 1e-9)
        o = &c;
    // This has to be an ASSERT, since o is dereferenced below.
    ASSERT_NE(o, nullptr);
    // k = (0, 0, 1/2): the sign alternates with the cell along c; the atom was read at x = 1.1,
    // so its phase is carried from x0 = 0.1 by k.(-1, 0, 0) = 0; the scale does not enter.
    const double t3 = std::round(s.site[2] - o->z_image);
    // For the inverted site at z = 0.7 the translation is 0.7 - (-0.3) = 1, so the cosine is -1
    // and with the sign -1 the moment is +1. Counting from the reduced 0.7 instead would give 0
    // and the wrong direction.
    EXPECT_NEAR(s.moment[0], o->sign * std::cos(M_PI * t3), 1e-6);
    EXPECT_NEAR(s.moment[1], 0.0, 1e-9);
  }
}

}  // namespace

namespace {

TEST(VzmReader, KxfFileGivesItsCellGroupAndAtoms) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  ASSERT_TRUE(vistrel::Read_Vst_File(S, std::string(KSX_EXAMPLES_DIR) + "/valsum_fluorite/fluorite.kxf"));
  EXPECT_TRUE(S.Files.Read_Messages.empty());
  EXPECT_EQ(S.Scene.Cell->lengths, (Vec3{5.4625, 5.4625, 5.4625}));
  // The 192 operations include the face centrings.
  EXPECT_EQ(S.Scene.Space_Group->Multiplicity, 192);
  ASSERT_EQ(S.Scene.Atoms.size(), 2u);
  EXPECT_EQ(S.Scene.Atoms[0].element, "Ca");  // the species cut to two characters
  // The atoms lie on special positions, where many of the 192 images coincide; equal images are
  // merged, leaving 4 for this atom and 8 for the other.
  EXPECT_EQ(S.Scene.Atoms[0].positions.size(), 4u);
  // The cut goes by length alone, so the digit stays in the element name.
  EXPECT_EQ(S.Scene.Atoms[1].element, "F1");
  EXPECT_EQ(S.Scene.Atoms[1].positions.size(), 8u);
  EXPECT_DOUBLE_EQ(S.Scene.Atoms[0].radius, vistrel::Element_Radius("Ca"));
}

}  // namespace

// Two states side by side: reading, editing and drawing lists in one leave the other as it was.
TEST(VistrelState, TwoStatesSideBySideKeepTheirOwnData) {
  const auto a_state = std::make_unique<vistrel::Vistrel_State>();
  const auto b_state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& A = *a_state;
  vistrel::Vistrel_State& B = *b_state;
  const std::string salt = write_temp("side_salt.vzm", "CELL 5.64 5.64 5.64 90 90 90\nSPACEG F m -3 m\nATOM Na1 Na 0 0 0\n"
                                                       "ATOM Cl1 Cl 0.5 0.5 0.5\nCONN Na Cl 2.0 3.0\n");
  const std::string iron = write_temp("side_iron.vzm", "CELL 2.87 2.87 2.87 90 90 90\nSPACEG I m -3 m\nATOM Fe1 Fe 0 0 0\n"
                                                       "BOX -0.5 1.5 -0.5 1.5 -0.5 1.5\n");
  // Both files are read before anything is checked, so data that the second read put into shared
  // storage would show up in the checks of A.
  ASSERT_TRUE(vistrel::Read_Vst_File(A, salt));
  ASSERT_TRUE(vistrel::Read_Vst_File(B, iron));
  ASSERT_EQ(A.Scene.Atoms.size(), 2u);
  ASSERT_EQ(B.Scene.Atoms.size(), 1u);
  EXPECT_DOUBLE_EQ(A.Scene.Cell->lengths[0], 5.64);
  EXPECT_DOUBLE_EQ(B.Scene.Cell->lengths[0], 2.87);
  EXPECT_EQ(A.Scene.Bond_Rules.size(), 1u);
  EXPECT_TRUE(B.Scene.Bond_Rules.empty());
  // Edits of B: box, atoms, graphics; A keeps its own.
  const std::array<double, 6> a_box = *A.Scene.Box;
  // The box of A was copied by value just before these edits, so the later comparison does not
  // follow a change made through the pointer.
  vistrel::Set_Box_Limits(B, 0, 2, 0, 2, 0, 2);
  vistrel::Set_All_Atoms_Hidden(B, true);
  vistrel::Set_Graphic_Quality(B, 40);
  vistrel::Pan_View(B, 0, 0, 30, 40);
  EXPECT_EQ(*A.Scene.Box, a_box);
  EXPECT_FALSE(A.Scene.Atoms[0].hidden);
  // A freshly built settings object supplies the default, so the check holds if that default is
  // changed.
  EXPECT_EQ(A.Graphics.sphere_slices, vistrel::Graphics_Settings{}.sphere_slices);
  EXPECT_EQ(A.View.Pan_X, 0);
  EXPECT_NE(B.View.Pan_X, 0);
  // A hull built in one state leaves the other's lists empty.
  const vistrel::Hull_Result h = vistrel::chull3D(A, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  EXPECT_FALSE(h.error);
  // The face list stays in the state after the call returns, apart from the result handed back.
  EXPECT_NE(A.Hull.Hull_Faces, nullptr);
  EXPECT_EQ(B.Hull.Hull_Faces, nullptr);
  // Freeing A's scene leaves B's.
  vistrel::Free_Atoms(A);
  EXPECT_TRUE(A.Scene.Atoms.empty());
  // B still has its atom, so the freeing reaches only the state passed in.
  EXPECT_EQ(B.Scene.Atoms.size(), 1u);
}
