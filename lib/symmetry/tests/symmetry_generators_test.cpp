// Tests of the group completion from generators and of the analysis of full operator lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "symmetry/ksx_crystallographic_symmetry.h"

namespace sym = KSX_Crystallographic_Symmetry;

namespace {

struct GenResult {
  int system = -9, centric = -9, lattice = -9, n = -9, ngen = -9;
  std::string lattice_symbol, letter;
  std::array<double, 3> centre{9, 9, 9};
  std::vector<std::string> ops;
  std::vector<std::array<double, 3>> centrings;  // non-null centring vectors of the lattice
  sym::Work_Lattice_Type lat;                     // the lattice returned
};

// Operator arrays of the size the interpreters expect.
struct Operators {
  std::array<std::array<std::array<int, 3>, 3>, 48> rot{};
  std::array<std::array<double, 3>, 48> tr{};
};

void read_into(const std::vector<std::string>& texts, Operators& w) {
  for (std::size_t k = 0; k < texts.size(); ++k) {
    sym::read_xsym(texts[k], 1, w.rot[k], w.tr[k], true);
    ASSERT_FALSE(sym::Symm_Error) << texts[k];
  }
}

GenResult complete(const std::vector<std::string>& texts) {
  GenResult r;
  Operators w;
  read_into(texts, w);
  sym::init_err_symm();
  r.n = static_cast<int>(texts.size());
  r.lat = sym::get_so_from_gener(r.system, r.centric, r.lattice, r.n, w.rot, w.tr,
                                 r.lattice_symbol, r.centre, r.ngen, r.letter);
  if (!sym::Symm_Error) {
    for (int k = 0; k < r.n; ++k) {
      std::string text;
      sym::get_symsymbi(w.rot[k], w.tr[k], text);
      r.ops.push_back(text);
    }
    for (int k = 1; k < r.lat.Work_Num_Lattice; ++k)
      r.centrings.push_back(r.lat.Work_Lattice_Trans[k]);
  }
  return r;
}

GenResult classify(const std::vector<std::string>& texts) {
  GenResult r;
  Operators w;
  read_into(texts, w);
  r.lat = sym::get_so_from_fix(r.system, r.centric, r.lattice, static_cast<int>(texts.size()),
                               w.rot, w.tr, r.lattice_symbol, r.centre, r.letter);
  return r;
}

bool has_centring(const GenResult& r, double a, double b, double c) {
  return std::any_of(r.centrings.begin(), r.centrings.end(), [&](const std::array<double, 3>& v) {
    return std::abs(v[0] - a) < 1e-6 && std::abs(v[1] - b) < 1e-6 && std::abs(v[2] - c) < 1e-6;
  });
}

TEST(GroupCompletion, OppositeRotationsGiveTheInversion) {
  const GenResult r = complete({"-x,-y,z", "x,y,-z"});
  ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
  EXPECT_EQ(r.n, 2);
  EXPECT_EQ(r.ngen, 1);
  EXPECT_EQ(r.centric, 2);
  EXPECT_EQ(r.lattice, 1);
  EXPECT_EQ(r.lattice_symbol, "mP");
  EXPECT_EQ(r.ops, (std::vector<std::string>{"x,y,z", "-x,-y,z"}));
}

TEST(GroupCompletion, PureTranslationsBecomeTheLattice) {
  GenResult r = complete({"x+1/2,y+1/2,z", "-x,-y,z"});
  EXPECT_EQ(r.n, 2);
  EXPECT_EQ(r.ngen, 1);
  EXPECT_EQ(r.lattice, 4);
  EXPECT_EQ(r.letter, "C");
  EXPECT_EQ(r.lat.Work_Num_Lattice, 2);
  // Equal rotations whose translations differ by a centring vector.
  r = complete({"-x,-y,z", "-x+1/2,-y+1/2,z"});
  EXPECT_EQ(r.lattice, 4);
  EXPECT_EQ(r.n, 2);
  // A centring vector written outside the cell is the same centring.
  r = complete({"x-1/2,y+1/2,z", "-x,-y,z"});
  EXPECT_EQ(r.letter, "C");
  // The identity alone is no generator.
  r = complete({"x,y,z"});
  EXPECT_EQ(r.n, 1);
  EXPECT_EQ(r.ngen, 0);
  EXPECT_EQ(r.lattice, 1);
  EXPECT_EQ(r.centric, 1);
  EXPECT_EQ(r.ops, std::vector<std::string>{"x,y,z"});
}

TEST(GroupCompletion, PowersAndProducts) {
  GenResult r = complete({"-y,x-y,z", "-x,-y,-z"});
  EXPECT_EQ(r.n, 3);
  EXPECT_EQ(r.ngen, 1);
  EXPECT_EQ(r.centric, 2);
  EXPECT_EQ(r.lattice_symbol, "hP");
  r = complete({"-y,x,z+1/4"});
  EXPECT_EQ(r.ops, (std::vector<std::string>{"x,y,z", "-y,x,z+1/4", "-x,-y,z+1/2", "y,-x,z+3/4"}));
  // Translations live on a grid of twelfths: 1/8 is carried as 2/12.
  r = complete({"-x,-y,z+1/8"});
  EXPECT_EQ(r.ops[1], "-x,-y,z+1/6");
}

TEST(GroupCompletion, TooManyOperatorsWithoutTheInversion) {
  const GenResult r = complete({"-z,-x,-y", "-y,x,z"});
  EXPECT_TRUE(sym::Symm_Error);
  EXPECT_EQ(sym::Symm_Error_Text, " Dimension of Table exceeded (II)");
  EXPECT_EQ(r.n, 2);  // the count passed in
}

TEST(GroupCompletion, AnInversionAmongTheProductsHalvesTheList) {
  // 4-fold and mirror: their products hold the inversion; one operator of each pair
  // g, -1 g is kept and the centre follows from the inversion found.
  const GenResult r = complete({"-y,x,z", "x,y,-z+1/2"});
  ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
  EXPECT_EQ(r.n, 4);
  EXPECT_EQ(r.centric, 0);
  EXPECT_DOUBLE_EQ(r.centre[2], 0.25);
  EXPECT_EQ(r.lattice_symbol, "tP");
  for (const auto& op : r.ops) EXPECT_EQ(op.find("-x,-y,-z"), std::string::npos) << op;
}

TEST(GroupCompletion, EqualRotationsImplyTheDifferenceOfTheirTranslations) {
  // Quarter translations: the implied centring is (1/2, 1/2, 0), not the sum of the two.
  const GenResult r = complete({"-x+1/4,-y,z", "-x+3/4,-y+1/2,z"});
  ASSERT_FALSE(sym::Symm_Error);
  EXPECT_EQ(r.letter, "C");
  EXPECT_EQ(r.lat.Work_Num_Lattice, 2);
  EXPECT_EQ(r.n, 2);
  EXPECT_EQ(r.ops[1], "-x+1/4,-y,z");
}

TEST(GroupCompletion, TranslationsThatTheGeneratorsImply) {
  // A 2-fold and a mirror with the same translation give the inversion at the origin as one
  // product and the inversion through (1/4, 1/4, 0) as the other: the group holds the
  // translation (1/2, 1/2, 0) between them.
  GenResult r = complete({"-x+1/4,-y+1/4,z", "x+1/4,y+1/4,-z"});
  ASSERT_FALSE(sym::Symm_Error);
  EXPECT_EQ(r.letter, "C");
  EXPECT_EQ(r.centric, 2);
  EXPECT_EQ(r.n, 2);
  // A screw whose square is a translation that no generator states.
  r = complete({"-x+1/4,-y,z+1/4", "-x+3/4,-y+1/2,z+1/4"});
  ASSERT_FALSE(sym::Symm_Error);
  EXPECT_EQ(r.letter, "Z");
  EXPECT_EQ(r.lat.Work_Num_Lattice, 4);
  EXPECT_TRUE(has_centring(r, 0.0, 0.0, 0.5));
  EXPECT_TRUE(has_centring(r, 0.5, 0.5, 0.0));
}

TEST(GroupCompletion, OppositeRotationsWithEqualTranslations) {
  // Equal translations: the pair is taken for the inversion at the origin, and the 2-fold then
  // implies the translation (1/2, 0, 0); the group, as the International Tables' operators
  // build it, holds both generators and inversions at 0 and at (1/4, 0, 0).
  const GenResult r = complete({"-x+1/4,-y,z", "x+1/4,y,-z"});
  ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
  EXPECT_EQ(r.centric, 2);
  EXPECT_EQ(r.lat.Work_Num_Lattice, 2);
  EXPECT_TRUE(has_centring(r, 0.5, 0.0, 0.0));
  sym::SpaceGroup_Type g;
  const std::vector<std::string> gens{"-x+1/4,-y,z", "x+1/4,y,-z"};
  sym::Set_SpaceGroup(" ", g, &gens, 2, "GEN");
  ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
  EXPECT_EQ(g.Multiplicity, 8);
  const auto end = g.Op_Texts.begin() + g.Multiplicity;
  EXPECT_NE(std::find(g.Op_Texts.begin(), end, "x+1/4,y,-z"), end);
}

TEST(GroupCompletion, AnInversionThroughACentringVectorIsAtTheOrigin) {
  // C 2/m given with the inversion through (1/4, 1/4, 0): it has the inversion at the origin too.
  const GenResult r = complete({"x+1/2,y+1/2,z", "-x+1/2,-y+1/2,-z", "-x,y,-z"});
  ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
  EXPECT_EQ(r.letter, "C");
  EXPECT_EQ(r.centric, 2);
  EXPECT_DOUBLE_EQ(r.centre[0], 0.0);
  EXPECT_DOUBLE_EQ(r.centre[1], 0.0);
}

TEST(GroupCompletion, TwoInversionsImplyATranslation) {
  const GenResult r = complete({"-x,-y,-z", "-x+1/2,-y+1/2,-z+1/2", "-x,-y,z"});
  ASSERT_FALSE(sym::Symm_Error);
  EXPECT_EQ(r.letter, "I");
  EXPECT_EQ(r.centric, 2);
  EXPECT_EQ(r.n, 2);
}

TEST(GroupCompletion, ImproperGeneratorsBesideTheInversion) {
  // I a -3 d from its inversion, centring and three improper operators: the improper ones
  // are taken with the inversion, so the reduced set is the 24 proper cosets.
  const GenResult r = complete({"-x,-y,-z", "z-1/4,-y+1/4,-x-1/4", "-y+1/2,-z+1/2,-x+1/2",
                                "x-1/2,-y,z", "x+1/2,y+1/2,z+1/2"});
  ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
  EXPECT_EQ(r.n, 24);
  EXPECT_EQ(r.centric, 2);
  EXPECT_EQ(r.letter, "I");
  EXPECT_EQ(r.lattice_symbol, "cI");
}

TEST(GroupCompletion, CentringsThatCloseIntoAnUnconventionalLattice) {
  // C and I together also give (0, 0, 1/2): a Z lattice of four points.
  GenResult r = complete({"x+1/2,y+1/2,z", "x+1/2,y+1/2,z+1/2", "-x,-y,z"});
  ASSERT_FALSE(sym::Symm_Error);
  EXPECT_EQ(r.letter, "Z");
  EXPECT_EQ(r.lattice, 8);
  EXPECT_EQ(r.lat.Work_Num_Lattice, 4);
  EXPECT_TRUE(has_centring(r, 0.0, 0.0, 0.5));
  // Thirds along a and halves along b: six lattice points.
  r = complete({"x+1/3,y,z", "x,y+1/2,z", "-x,-y,z"});
  EXPECT_EQ(r.letter, "Z");
  EXPECT_EQ(r.lat.Work_Num_Lattice, 6);
  EXPECT_TRUE(has_centring(r, 2.0 / 3.0, 0.5, 0.0));
  EXPECT_EQ(r.n, 2);
  // Two of A, B, C make F; the obverse thirds make R.
  r = complete({"x,y+1/2,z+1/2", "x+1/2,y,z+1/2"});
  EXPECT_EQ(r.letter, "F");
  r = complete({"x+2/3,y+1/3,z+1/3", "-y,x-y,z"});
  EXPECT_EQ(r.letter, "R");
  EXPECT_EQ(r.n, 3);
}

TEST(GroupCompletion, NoRoomForTheLatticeLetter) {
  Operators w;
  read_into({"-x,-y,z"}, w);
  int system, centric, lattice, n = 1, ngen;
  std::string ls, letter;
  std::array<double, 3> centre;
  sym::init_err_symm();
  sym::get_so_from_gener(system, centric, lattice, n, w.rot, w.tr, ls, centre, ngen, letter, 0);
  EXPECT_TRUE(sym::Symm_Error);
  EXPECT_EQ(sym::Symm_Error_Text, " Lattice Type couldn't be determined");
}

TEST(FullOperatorList, IsClassifiedAsItStands) {
  const std::vector<std::string> list = {"x,y,z", "-x,-y,-z", "x+1/2,y+1/2,z+1/2",
                                         "-x+1/2,-y+1/2,-z+1/2"};
  GenResult r = classify(list);
  EXPECT_EQ(r.lattice, 5);
  EXPECT_EQ(r.letter, "I");
  EXPECT_EQ(r.lattice_symbol, "aI");
  EXPECT_EQ(r.system, 1);
  // The last inversion of the list decides: here the one at (1/4, 1/4, 1/4).
  EXPECT_EQ(r.centric, 0);
  EXPECT_DOUBLE_EQ(r.centre[0], 0.25);
  EXPECT_DOUBLE_EQ(r.centre[2], 0.25);
  r = classify({list[0], list[3], list[2], list[1]});
  EXPECT_EQ(r.centric, 2);
  EXPECT_DOUBLE_EQ(r.centre[0], 0.0);
  // Only an inversion off the origin: its centre.
  r = classify({"x,y,z", "-x+1/2,-y,-z"});
  EXPECT_EQ(r.centric, 0);
  EXPECT_DOUBLE_EQ(r.centre[0], 0.25);
}

TEST(FullOperatorList, LatticeLetterFromEachCentringVector) {
  // Each pure translation is classified by itself and the last flag applied wins; a list
  // that is no group is not closed here (that is the caller's check).
  GenResult r = classify({"x,y,z", "x+1/2,y+1/2,z", "x+1/2,y+1/2,z+1/2"});
  EXPECT_EQ(r.letter, "I");
  EXPECT_EQ(r.lattice, 5);
  EXPECT_EQ(r.lat.Work_Num_Lattice, 2);
  r = classify({"x,y,z", "x,y+1/2,z+1/2", "x+1/2,y,z+1/2"});
  EXPECT_EQ(r.letter, "F");
  EXPECT_EQ(r.lat.Work_Num_Lattice, 4);
  r = classify({"x,y,z", "x+1/2,y+1/2,z", "x+2/3,y+1/3,z+1/3"});
  EXPECT_EQ(r.letter, "R");
  // A pure translation whose twelfths are all zero is no centring; one that matches no
  // standard vector names the lattice Z, whatever the others say.
  r = classify({"x,y,z", "x+0.03,y,z", "x+1/2,y+1/2,z"});
  EXPECT_EQ(r.letter, "C");
  EXPECT_EQ(r.lat.Work_Num_Lattice, 2);
  r = classify({"x,y,z", "x,y+1/2,z+1/2", "x+1/2,y,z+1/2", "x+1/4,y,z"});
  EXPECT_EQ(r.letter, "Z");
  EXPECT_EQ(r.lattice, 8);
  EXPECT_EQ(r.lat.Work_Num_Lattice, 4);
  // Repeated translations are each handed on.
  r = classify({"x,y,z", "x+1/4,y,z", "x+1/4,y,z"});
  EXPECT_EQ(r.lat.Work_Num_Lattice, 3);
}

TEST(FullOperatorList, CentringsWrittenOutsideTheCell) {
  // The twelfths are taken into the cell: a C centring written with -1/2 is still C (taken as
  // written it would match no standard vector and give Z), and a whole cell translation is no
  // centring at all.
  GenResult r = classify({"x,y,z", "-x,y,-z", "x+1/2,y-1/2,z", "-x+1/2,y-1/2,-z"});
  EXPECT_EQ(r.letter, "C");
  EXPECT_EQ(r.lattice, 4);
  EXPECT_EQ(r.lattice_symbol, "mC");
  ASSERT_EQ(r.lat.Work_Num_Lattice, 2);
  EXPECT_DOUBLE_EQ(r.lat.Work_Lattice_Trans[1][1], 0.5);
  r = classify({"x,y,z", "x+1,y,z"});
  EXPECT_EQ(r.letter, "P");
  EXPECT_EQ(r.lat.Work_Num_Lattice, 1);
  // An inversion written with a whole cell translation is the one at the origin (as written it
  // would be reported as a centre off the origin).
  r = classify({"x,y,z", "-x+1,-y,-z"});
  EXPECT_EQ(r.centric, 2);
  EXPECT_DOUBLE_EQ(r.centre[0], 0.0);
}

TEST(CentringLimit, MoreThanElevenCentringsInAFullListAreRefused) {
  // Thirteen lattice points along a: the working lattice cannot hold them all, and a group
  // whose lattice lacks some of them would be taken without a word.
  std::vector<std::string> list = {"x,y,z"};
  for (int k = 1; k <= 12; ++k) list.push_back("x+" + std::to_string(k / 13.0) + ",y,z");
  sym::SpaceGroup_Type SpG;
  int n = static_cast<int>(list.size());
  sym::Set_SpaceGroup("", SpG, &list, n, "FIX");
  EXPECT_TRUE(sym::Symm_Error);
  EXPECT_EQ(sym::Symm_Error_Text, " More than 11 centring translations among the given operators");
  // Eleven of them fit.
  std::vector<std::string> twelve = {"x,y,z"};
  for (int k = 1; k <= 11; ++k) twelve.push_back("x+" + std::to_string(k / 12.0) + ",y,z");
  n = static_cast<int>(twelve.size());
  sym::Set_SpaceGroup("", SpG, &twelve, n, "FIX");
  EXPECT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
  EXPECT_EQ(SpG.Num_Lattice, 12);
}

TEST(FullOperatorList, CrystalSystemOfACentrosymmetricList) {
  // P 2/m and C 2/m as full lists: monoclinic, although every kind of rotation comes twice.
  GenResult r = classify({"x,y,z", "-x,y,-z", "-x,-y,-z", "x,-y,z"});
  EXPECT_EQ(r.system, 2);
  EXPECT_EQ(r.lattice_symbol, "mP");
  r = classify({"x,y,z", "-x,y,-z", "-x,-y,-z", "x,-y,z", "x+1/2,y+1/2,z", "-x+1/2,y+1/2,-z",
                "-x+1/2,-y+1/2,-z", "x+1/2,-y+1/2,z"});
  EXPECT_EQ(r.system, 2);
  EXPECT_EQ(r.lattice_symbol, "mC");
}

}  // namespace
