// The conversion frame and the one- and two-step conversions between Cartesian, fractional and
// spherical coordinates; the orientation matrix.
#include <gtest/gtest.h>

#include <functional>

#include "molecules/ksx_molecular_crystals.h"
#include "molecules_test_support.h"

namespace {

namespace mc = KSX_Molecular_Crystals;
using namespace mol_test;

// The tolerance is absolute and holds for each component by itself, so lengths and angles in
// degrees are measured alike; the angle table passes a wider one for its degrees.
void expect_vec(const Vec3& a, const Vec3& b, double tol = 1e-12) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], tol) << "component " << k;
}

// Two atoms with non-zero coordinates, so that an output emptied by a refusal can be told from one
// that was not touched.
mc::Molecule_Type filled_output() {
  return molecule("C", {{"X1", "C", {1, 2, 3}}, {"X2", "C", {4, 5, 6}}});
}

// Init runs on a record already in use, so anything it failed to reset would show up as a leftover
// of the old contents.
TEST(MoleculeRecords, InitEmptiesOrSizesAndLeavesTheErrorState) {
  mc::Molecule_Type m = filled_output();
  m.In_Crystal = true;
  m.Orientation = {1, 2, 3};
  // The error state is set by hand to show that sizing a record does not clear it; that takes the
  // separate reset call further down.
  mc::Molecule_Error = true;
  mc::Molecule_Error_Text = "old";
  mc::Init_Molecule_Record(m, 5);
  EXPECT_EQ(m.N_Atoms, 5);
  EXPECT_EQ(m.Atom_Connectivity.size(), 5u);
  EXPECT_EQ(m.Atom_Spare_List2.size(), 5u);
  // Index 4 is the last of the five entries: the label array reaches N_Atoms and its new entries
  // hold empty text.
  EXPECT_EQ(m.Atom_Label[4], "");
  EXPECT_FALSE(m.In_Crystal);
  EXPECT_EQ(m.Orientation, (Vec3{0, 0, 0}));
  EXPECT_TRUE(mc::Molecule_Error);
  // A negative count is taken as zero: -3 gives N_Atoms 0 and empty arrays, not a stored -3.
  for (int n : {0, -3}) {
    mc::Init_Molecule_Record(m, n);
    EXPECT_EQ(m.N_Atoms, 0);
    EXPECT_TRUE(m.Atom_Coord.empty());
  }
  mc::Reset_Molecule_Error();
  EXPECT_FALSE(mc::Molecule_Error);
  EXPECT_EQ(mc::Molecule_Error_Text, "");
}

// Wrong letter (lower case included) and no atoms, in the order of the tests, for every
// conversion; a given output comes back empty and the input unchanged.
TEST(ConversionFrame, RefusalsLeaveTheInputAndEmptyTheOutput) {
  // The rows below capture this cell by reference, so it has to outlive the table.
  const mc::Cell_Type c = cell({10, 10, 10});
  struct Row {
    const char* name;
    const char* letter;
    // The output is passed as a pointer so that one row can be run both with an output and with
    // none.
    std::function<void(mc::Molecule_Type&, mc::Molecule_Type*)> run;
    const char* type_message;
    const char* atoms_message;
  };
  // The messages are written out for each row because their wording differs between conversions,
  // for example "Not atoms are defined", "No atoms found" and the spelling ZMatrix in S->Z.
  const std::vector<Row> rows = {
      {"S->C", "S", [](auto& m, auto* o) { mc::Spherical_to_Cartesian(m, o); },
       "Error in Spherical_to_Cartesian: the input molecule is not in Spherical coordinates",
       "Error in Spherical_to_Cartesian: No atoms are defined"},
      {"F->C", "F", [&](auto& m, auto* o) { mc::Fractional_to_Cartesian(m, c, o); },
       "Error in Fractional_to_Cartesian: the input molecule is not in fractional coordinates",
       "Error in Fractional_to_Cartesian: No atoms are defined"},
      {"Z->C", "Z", [](auto& m, auto* o) { mc::Zmatrix_to_Cartesian(m, o); },
       "Error in Zmatrix_to_Cartesian: the input molecule is not a Z-matrix",
       "Error in Zmatrix_to_Cartesian: Not atoms are defined"},
      {"C->F", "C", [&](auto& m, auto* o) { mc::Cartesian_to_Fractional(m, c, o); },
       "Error in Cartesian_to_Fractional: the input molecule is not in Cartesian coordinates",
       "Error in Cartesian_to_Fractional: No atoms are defined on molecule variable"},
      {"C->S", "C", [](auto& m, auto* o) { mc::Cartesian_to_Spherical(m, o); },
       "Error in Cartesian_to_Spherical: the input molecule is not in Cartesian coordinates",
       "Error in Cartesian_to_Spherical: No atoms are defined"},
      {"C->Z", "C", [](auto& m, auto* o) { mc::Cartesian_to_Zmatrix(m, o); },
       "Error in Cartesian_to_Zmatrix: the input molecule is not in Cartesian coordinates",
       "Error in Cartesian_to_Zmatrix: Not atoms are defined"},
      {"S->Z", "S", [](auto& m, auto* o) { mc::Spherical_to_Zmatrix(m, o); },
       "Error in Spherical_to_ZMatrix: the input molecule is not in Spherical coordinates",
       "Error in Spherical_to_ZMatrix: No atoms are defined"},
      {"Z->F", "Z", [&](auto& m, auto* o) { mc::Zmatrix_to_Fractional(m, c, o); },
       "Error in Zmatrix_to_Fractional: the input molecule is not in Zmatrix coordinates",
       "Error in Zmatrix_to_Fractional: No atoms found"},
      {"S->F", "S", [&](auto& m, auto* o) { mc::Spherical_to_Fractional(m, c, o); },
       "Error in Spherical_to_Fractional: the input molecule is not in Spherical coordinates",
       "Error in Spherical_to_Fractional: No atoms are defined"},
      {"F->S", "F", [&](auto& m, auto* o) { mc::Fractional_to_Spherical(m, c, o); },
       "Error in Fractional_to_Spherical: the input molecule is not in Fractional coordinates",
       "Error in Fractional_to_Spherical: No atoms are defined"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Shifts the capital to lower case by its distance from 'A': 'S' is 18 places on and gives
    // 's'.
    const std::string lower(1, static_cast<char>(row.letter[0] - 'A' + 'a'));
    // The second wrong letter is a valid type that belongs to other conversions: "C" for most
    // rows, and "F" for those that start from Cartesian coordinates.
    for (const std::string& wrong : {lower, std::string(row.letter[0] == 'C' ? "F" : "C")}) {
      mc::Molecule_Type m = molecule(wrong.c_str(), {{"A", "C", {1, 0, 0}}});
      m.N_Atoms = 0;  // the type is tested first
      // A copy taken before the call, against which the refused input is compared afterwards.
      const mc::Molecule_Type before = m;
      mc::Molecule_Type out = filled_output();
      // The error state is global and outlives each call; without the reset, the flag of the
      // previous round would satisfy the check below by itself.
      mc::Reset_Molecule_Error();
      row.run(m, &out);
      EXPECT_TRUE(mc::Molecule_Error);
      EXPECT_EQ(mc::Molecule_Error_Text, row.type_message);
      EXPECT_EQ(out.N_Atoms, 0);
      EXPECT_TRUE(out.Atom_Coord.empty());
      EXPECT_EQ(m.Atom_Coord, before.Atom_Coord);
      EXPECT_EQ(m.Coordinates_Type, before.Coordinates_Type);
    }
    // An empty record with the right letter gets past the type test and so reaches the test for
    // atoms. The null output also runs the refusal with nothing to empty.
    mc::Molecule_Type m;
    mc::Init_Molecule_Record(m);
    m.Coordinates_Type = row.letter;
    mc::Reset_Molecule_Error();
    row.run(m, nullptr);
    EXPECT_EQ(mc::Molecule_Error_Text, row.atoms_message);

    // An atom count beyond the arrays is refused before any atom is read or written: by a
    // one-step conversion itself, by a two-step one through its first step.
    m = molecule(row.letter, {{"A", "C", {1, 0, 0}}, {"B", "C", {1, 90, 0}}, {"C", "C", {1, 90, 90}}});
    // The count claims 37 atoms more than the three that the arrays hold.
    m.N_Atoms = 40;
    mc::Molecule_Type out = filled_output();
    mc::Reset_Molecule_Error();
    row.run(m, &out);
    const std::string atoms(row.atoms_message);
    // Cuts the text at its first colon, leaving for example "Error in Spherical_to_ZMatrix".
    // Taking it from the row's own message keeps that spelling with the capital M.
    const std::string name = atoms.substr(0, atoms.find(':'));
    EXPECT_TRUE(mc::Molecule_Error);
    // The refusal does not stretch the arrays to fit the count of 40.
    EXPECT_EQ(m.Atom_Coord.size(), 3u);
    if (name == "Error in Zmatrix_to_Fractional") {
      // Untested steps: the second refuses the molecule its first step could not convert, and
      // the work record, still a Z-matrix, is delivered.
      EXPECT_EQ(mc::Molecule_Error_Text,
                "Error in Cartesian_to_Fractional: the input molecule is not in Cartesian coordinates");
      EXPECT_EQ(out.Coordinates_Type, "Z");
      EXPECT_EQ(out.Atom_Coord, m.Atom_Coord);
    } else if (std::string(row.name) == "S->F" || std::string(row.name) == "F->S") {
      // These conversions test the flag after their first step, so its message about the arrays is
      // replaced by their own and nothing is delivered.
      EXPECT_EQ(mc::Molecule_Error_Text, name + ": Intermediate procedure fail (I)!");
      EXPECT_EQ(out.N_Atoms, 0);
    } else {
      // S->Z ends up here although it has two steps, because it tests the arrays in its own
      // opening and does not leave that to Spherical_to_Cartesian.
      EXPECT_EQ(mc::Molecule_Error_Text, name + ": N_Atoms is larger than the atom arrays");
      EXPECT_EQ(out.N_Atoms, 0);
    }
  }
}

TEST(ConversionFrame, OutputIsAnIndependentCopyAndAnEarlierErrorStays) {
  mc::Molecule_Type s = molecule("S", {{"A", "C", {2, 90, 0}}, {"B", "C", {1, 0, 0}}, {"C", "C", {1, 90, 90}}});
  mc::Molecule_Type out;
  // An error is already standing when a valid molecule is converted: the conversion must neither
  // stop because of it nor clear it.
  mc::Molecule_Error = true;
  mc::Molecule_Error_Text = "earlier";
  mc::Spherical_to_Cartesian(s, &out);
  EXPECT_TRUE(mc::Molecule_Error);
  EXPECT_EQ(mc::Molecule_Error_Text, "earlier");
  mc::Reset_Molecule_Error();
  // With an output given, the input keeps its letter and coordinates; the converted record goes to
  // the output alone.
  EXPECT_EQ(s.Coordinates_Type, "S");
  EXPECT_EQ(out.Coordinates_Type, "C");
  // Writing into the output must not reach the input, whose first distance stays 2.
  out.Atom_Coord[0][0] = 99;
  EXPECT_EQ(s.Atom_Coord[0][0], 2.0);
  // Subsystem-22 conversions empty a refused output to NUL texts.
  mc::Molecule_Type o2 = filled_output();
  // The output of the first call is Cartesian by now, so passing it on as spherical input is
  // refused for its letter.
  mc::Spherical_to_Cartesian(out, &o2);
  // The string is built by length because 80 NUL characters differ from an empty string in
  // std::string comparison.
  EXPECT_EQ(o2.Molecule_Name, std::string(80, '\0'));
  // Arrays longer than N_Atoms keep their extent and their extra entries.
  s.N_Atoms = 2;
  // Without an output the molecule is converted in place. The loop stops at N_Atoms, so the third
  // entry keeps its spherical values although the record's letter changes.
  mc::Spherical_to_Cartesian(s);
  EXPECT_EQ(s.Atom_Coord.size(), 3u);
  EXPECT_EQ(s.Atom_Coord[2], (Vec3{1, 90, 90}));
}

// Spherical coordinates are distance, angle from +z and azimuth from +x towards +y, both angles in
// degrees. Each row is converted there and back in one record, so the return leg starts from
// computed values, not from the table.
TEST(SphericalCartesian, AnglesOfTheTable) {
  struct Row {
    Vec3 cart, sph;
  };
  // The azimuth runs up to 180 on both sides of +x, so -y gives -90 and not 270. For (1, 1, sqrt
  // 2) the distance is sqrt(1+1+2) = 2, the polar angle acos(sqrt 2 / 2) = 45 and the azimuth 45.
  // At the origin and on the z axis, where angles lose their meaning, the table fixes them as 0
  // where they are free.
  const Row rows[] = {{{0, 0, 0}, {0, 0, 0}},       {{0, 0, 2}, {2, 0, 0}},
                      {{0, 0, -2}, {2, 180, 0}},    {{1, 0, 0}, {1, 90, 0}},
                      {{0, 1, 0}, {1, 90, 90}},     {{-1, 0, 0}, {1, 90, 180}},
                      {{0, -1, 0}, {1, 90, -90}},   {{1, 1, std::sqrt(2.0)}, {2, 45, 45}},
                      {{3, 4, 0}, {5, 90, 53.13010235415598}}};
  for (const auto& row : rows) {
    mc::Molecule_Type m = molecule("C", {{"A", "C", row.cart}});
    mc::Reset_Molecule_Error();
    mc::Cartesian_to_Spherical(m);
    ASSERT_FALSE(mc::Molecule_Error);
    expect_vec(m.Atom_Coord[0], row.sph, 1e-9);
    mc::Spherical_to_Cartesian(m);
    expect_vec(m.Atom_Coord[0], row.cart, 1e-12);
  }
  // Next to the z axis the azimuth is 0.
  mc::Molecule_Type m = molecule("C", {{"A", "C", {1e-6, 1e-6, 1}}});
  // By its x and y alone this atom would have azimuth 45, but at about 1.4e-6 from the axis it
  // counts as lying on it, and the result is exactly 0.
  mc::Cartesian_to_Spherical(m);
  EXPECT_EQ(m.Atom_Coord[0][2], 0.0);
}

TEST(EulerMatrix, ConventionsOfTheLetter) {
  struct Row {
    const char* letter;
    Vec3 angles;
    mc::Mat3 m;
  };
  // Cosine and sine of 30 degrees, for the rows that turn about z.
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  // With the second angle 0, the first and third both turn about z, so (30, 0, 0) and (0, 0, 30)
  // give one matrix, and 390 is the same as 30. A second angle of 90 tells the letters apart: "P"
  // turns about y and sends x to -z, while "E" turns about x and sends y to -z. Lower-case "e"
  // follows the polar convention.
  const Row rows[] = {
      {"P", {0, 0, 0}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
      {"E", {0, 0, 0}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
      {"P", {0, 90, 0}, {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}},
      {"E", {0, 90, 0}, {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}}},
      {"e", {0, 90, 0}, {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}},
      {"P", {30, 0, 0}, {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}}},
      {"P", {0, 0, 30}, {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}}},
      {"P", {390, 0, 0}, {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}}},
  };
  for (const auto& row : rows) {
    mc::Mat3 m{};
    mc::Euler_Matrix_From_Angles(row.letter, row.angles[0], row.angles[1], row.angles[2], m);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], row.m[i][j], 1e-12) << row.letter << i << j;
  }
  mc::Mat3 m{};
  // EXPECT_NEAR and operator== treat -0 and +0 as equal, so the sign of the zero is tested by its
  // sign bit.
  mc::Euler_Matrix_From_Angles("P", 0, 0, 0, m);
  EXPECT_FALSE(std::signbit(m[2][0]));  // 0 - 0 is +0
}

TEST(FractionalCartesian, PlacedMoleculesTurnThenConvertThenShift) {
  struct Row {
    Vec3 len;
    const char* rot;
    Vec3 angles, centre, cart, frac;
  };
  // Row 1: 1/10 = 0.1, plus the centre 0.5, gives 0.6. Row 2: the turn by 90 degrees takes x to y
  // before the division, so the length is divided by 20 and gives 0.05; converting first would
  // have divided by 10. Row 3: the Euler turn takes y to -z, giving -1/10.
  const Row rows[] = {
      {{10, 10, 10}, "P", {0, 0, 0}, {0.5, 0.5, 0.5}, {1, 0, 0}, {0.6, 0.5, 0.5}},
      {{10, 20, 30}, "P", {90, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0.05, 0}},
      {{10, 10, 10}, "E", {0, 90, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, -0.1}},
  };
  for (const auto& row : rows) {
    const mc::Cell_Type c = cell(row.len);
    mc::Molecule_Type m = molecule("C", {{"A", "C", row.cart}});
    m.In_Crystal = true;
    m.Rotation_Type = row.rot;
    m.Orientation = row.angles;
    m.Centre = row.centre;
    mc::Molecule_Type f, back;
    mc::Reset_Molecule_Error();
    mc::Cartesian_to_Fractional(m, c, &f);
    ASSERT_FALSE(mc::Molecule_Error);
    expect_vec(f.Atom_Coord[0], row.frac);
    // The matrix built from the angles is stored in the result, while the input, which has an
    // output to write to, stays without one.
    EXPECT_TRUE(f.Euler_Matrix_Set);
    EXPECT_FALSE(m.Euler_Matrix_Set);
    // The way back takes off the centre and undoes the turn, so it has to find the same Centre and
    // orientation in f that the first conversion used.
    mc::Fractional_to_Cartesian(f, c, &back);
    expect_vec(back.Atom_Coord[0], row.cart);
    EXPECT_EQ(back.Centre, row.centre);
  }
  // A stored matrix is used whatever the angles say.
  mc::Molecule_Type m = molecule("C", {{"A", "C", {1, 0, 0}}});
  m.In_Crystal = true;
  m.Euler_Matrix_Set = true;
  // A turn by 90 degrees about z: (1, 0, 0) becomes (0, 1, 0), then 0.1 along y in a cell of 10.
  // The angles of 45 set below contradict it on purpose and would give another position.
  m.Euler_Matrix = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  m.Orientation = {45, 45, 45};
  mc::Cartesian_to_Fractional(m, cell({10, 10, 10}));
  expect_vec(m.Atom_Coord[0], {0, 0.1, 0});
  // Without crystal information there is no placement.
  mc::Molecule_Type free = molecule("C", {{"A", "C", {1, 0, 0}}});
  mc::Molecule_Type out = filled_output();
  mc::Reset_Molecule_Error();
  mc::Cartesian_to_Fractional(free, cell({10, 10, 10}), &out);
  EXPECT_EQ(mc::Molecule_Error_Text,
            "Error in Cartesian_to_Fractional: the input molecule haven't crystal information");
  EXPECT_EQ(out.N_Atoms, 0);
}

// The reference frame puts atom 1 at the origin, atom 2 on the x axis and atom 3 in the xy plane
// with positive y, so the absolute position is lost and the distances between atoms are kept.
TEST(FractionalCartesian, UnplacedMoleculeGoesIntoItsReferenceFrameAndClearsTheError) {
  // Three different lengths and an angle of 100 degrees, so that distances taken without the true
  // cell metric would not agree.
  const mc::Cell_Type c = cell({5, 6, 7}, {90, 100, 90});
  mc::Molecule_Type m = molecule("F", {{"A", "C", {0.1, 0.2, 0.3}}, {"B", "C", {0.3, 0.2, 0.1}},
                                       {"C", "C", {0.2, 0.5, 0.2}}, {"D", "C", {0.4, 0.4, 0.4}}});
  m.Centre = {0.5, 0.5, 0.5};
  // Unlike the conversions of a placed molecule, this path resets a standing error, so a caller
  // who needs the earlier error has to read it before the call.
  mc::Molecule_Error = true;
  mc::Molecule_Type out;
  mc::Fractional_to_Cartesian(m, c, &out);
  EXPECT_FALSE(mc::Molecule_Error);
  EXPECT_EQ(out.Atom_Coord[0], (Vec3{0, 0, 0}));
  EXPECT_NEAR(out.Atom_Coord[1][0], dist(cart(c, m.Atom_Coord[0]), cart(c, m.Atom_Coord[1])), 1e-12);
  EXPECT_NEAR(out.Atom_Coord[1][1], 0, 1e-12);
  EXPECT_NEAR(out.Atom_Coord[2][2], 0, 1e-12);
  EXPECT_GT(out.Atom_Coord[2][1], 0);
  EXPECT_EQ(out.Centre, m.Centre);
  EXPECT_FALSE(out.Euler_Matrix_Set);
  // All six pairs of the four atoms are compared with their distances in the cell, which shows
  // that the move into the frame is rigid.
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j)
      EXPECT_NEAR(dist(out.Atom_Coord[i], out.Atom_Coord[j]),
                  dist(cart(c, m.Atom_Coord[i]), cart(c, m.Atom_Coord[j])), 1e-12);
}

TEST(TwoStepConversions, StepFailuresReplaceTheMessage) {
  const mc::Cell_Type c = cell({10, 10, 10});
  // Spherical to fractional of an unplaced molecule fails in its second step.
  mc::Molecule_Type s = molecule("S", {{"A", "C", {1, 90, 0}}});
  mc::Molecule_Type out = filled_output();
  mc::Reset_Molecule_Error();
  mc::Spherical_to_Fractional(s, c, &out);
  EXPECT_EQ(mc::Molecule_Error_Text, "Error in Spherical_to_Fractional: Intermediate procedure fail (II)!");
  EXPECT_EQ(out.N_Atoms, 0);
  // The flag left by the call before is read as a failure of this one's first step.
  mc::Spherical_to_Fractional(s, c, &out);
  EXPECT_EQ(mc::Molecule_Error_Text, "Error in Spherical_to_Fractional: Intermediate procedure fail (I)!");
  // Z-matrix to fractional delivers the Cartesian molecule with the step's own message.
  mc::Molecule_Type z = molecule("Z", {{"A", "C", {0, 0, 0}}, {"B", "C", {1.5, 0, 0}}});
  mc::Reset_Molecule_Error();
  mc::Zmatrix_to_Fractional(z, c, &out);
  EXPECT_EQ(mc::Molecule_Error_Text,
            "Error in Cartesian_to_Fractional: the input molecule haven't crystal information");
  // The first step succeeded here, so the letter is "C"; when the first step itself is refused,
  // the record delivered is still "Z".
  EXPECT_EQ(out.Coordinates_Type, "C");
  expect_vec(out.Atom_Coord[1], {1.5, 0, 0});
  // Fractional to Z-matrix of two placed atoms: the "(II)" message.
  mc::Molecule_Type f = molecule("F", {{"A", "C", {0, 0, 0}}, {"B", "C", {0.1, 0, 0}}});
  f.In_Crystal = true;
  mc::Reset_Molecule_Error();
  // Cartesian_to_Zmatrix needs at least three atoms and refuses these two; its own message giving
  // that reason is replaced by the general one.
  mc::Fractional_to_Zmatrix(f, c, &out);
  EXPECT_EQ(mc::Molecule_Error_Text, "Error in Fractional_to_Zmatrix: Intermediate procedure fail (II)!");
  EXPECT_EQ(out.N_Atoms, 0);
}

// The conversions, the connectivity and the atom list never clear the error state: a success
// after a failure leaves the flag true and, for a conversion that does not test the flag, the
// failure's message in place.
TEST(MoleculeErrorState, ASuccessAfterAFailureLeavesTheFlagTrue) {
  const mc::Cell_Type c = cell({10, 10, 10});
  const mc::Molecule_Type cart =
      molecule("C", {{"A", "C", {0, 0, 0}}, {"B", "C", {1.5, 0, 0}}, {"D", "C", {1.5, 1.5, 0}}});
  const mc::Molecule_Type sph = molecule("S", {{"A", "C", {1, 90, 0}}});
  const mc::Molecule_Type zmat = molecule("Z", {{"A", "C", {0, 0, 0}}, {"B", "C", {1.5, 0, 0}}});
  mc::Molecule_Type placed = molecule("F", {{"A", "C", {0, 0, 0}}, {"B", "C", {0.15, 0, 0}}});
  // The molecule has to be placed: for an unplaced one Fractional_to_Cartesian clears the error
  // state, and the row would not hold.
  placed.In_Crystal = true;
  struct Call {
    std::string name;
    mc::Molecule_Type input;
    std::function<void(mc::Molecule_Type&)> succeed;
    std::string result;  // the coordinates letter of the converted molecule
  };
  // Conversions that test the flag after their steps are left out, since they would stop at the
  // standing error. Connectivity changes no coordinates, so its letter stays "C".
  const std::vector<Call> calls = {
      {"Spherical_to_Cartesian", sph, [](auto& m) { mc::Spherical_to_Cartesian(m); }, "C"},
      {"Cartesian_to_Spherical", cart, [](auto& m) { mc::Cartesian_to_Spherical(m); }, "S"},
      {"Zmatrix_to_Cartesian", zmat, [](auto& m) { mc::Zmatrix_to_Cartesian(m); }, "C"},
      {"Fractional_to_Cartesian", placed, [&](auto& m) { mc::Fractional_to_Cartesian(m, c); }, "C"},
      {"Connectivity", cart, [](auto& m) { mc::Connectivity(m); }, "C"},
  };
  for (const Call& call : calls) {
    mc::Reset_Molecule_Error();
    mc::Molecule_Type wrong = cart;
    // No conversion takes the letter "X", so this call is a sure way to leave a real error and its
    // message behind.
    wrong.Coordinates_Type = "X";
    mc::Spherical_to_Cartesian(wrong);
    ASSERT_TRUE(mc::Molecule_Error);
    const std::string message = mc::Molecule_Error_Text;
    // The table is const and the call converts in place, so it works on a copy.
    mc::Molecule_Type m = call.input;
    call.succeed(m);
    // The new letter shows that the work was done in spite of the standing error; the flag by
    // itself does not tell whether this call failed.
    EXPECT_EQ(m.Coordinates_Type, call.result) << call.name;
    EXPECT_TRUE(mc::Molecule_Error) << call.name;
    EXPECT_EQ(mc::Molecule_Error_Text, message) << call.name;
  }
  // The atom list reads a flag left true as a failure of its conversion: no atoms are listed;
  // a molecule that needs no conversion is listed all the same.
  mc::Xtal_Atom_List_Type atoms;
  mc::Molecule_To_Atom_List(placed, atoms, std::string("C"), &c);
  EXPECT_TRUE(mc::Molecule_Error);
  EXPECT_EQ(atoms.N_Atoms, 0);
  mc::Molecule_To_Atom_List(placed, atoms, std::string("F"), &c);
  EXPECT_EQ(atoms.N_Atoms, 2);
  mc::Reset_Molecule_Error();
}

}  // namespace
