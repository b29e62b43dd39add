// The little-group code: operator and phase utilities, the space-group cosets, the members of
// G_k and their chain, the intertwining matrix, and the report lines of whole jobs.
#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <numbers>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

#include "modalix/modalix_data.h"
#include "modalix/zak_irreps.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tests/scratch_folders.h"

namespace {
namespace fs = std::filesystem;
using namespace Modalix;
using cplx = std::complex<double>;

// Packs a rotation and a translation into the homogeneous 4x4 integer form of the group routines.
// The translation goes into the fourth column in units of 1/24, so {12, 0, 0} means a shift of
// (1/2, 0, 0); without the second argument it is zero.
Op24 op(const std::array<std::array<int, 3>, 3>& R, std::array<int, 3> t = {0, 0, 0}) {
  Op24 a{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) a[i][j] = R[i][j];
    a[i][3] = t[i];
  }
  // With the bottom row 0 0 0 1 a plain 4x4 product carries the translation column along with the
  // rotation.
  a[3][3] = 1;
  return a;
}
const std::array<std::array<int, 3>, 3> two_z{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
const std::array<std::array<int, 3>, 3> two_x{{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
// Cyclic permutation: (x, y, z) goes to (z, x, y), a three-fold axis along the body diagonal with
// trace 0.
const std::array<std::array<int, 3>, 3> three{{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};
const std::array<std::array<int, 3>, 3> four_z{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};

TEST(ZakUtilities, ModulusAndPhaseInTwentyFourths) {
  struct Case {
    cplx z;
    double mod, phase;
  };
  // Phases are counted in 1/24 of a turn and lie in [0, 24): i is a quarter turn, so 6, and
  // 0.5-0.5i stands at -45 degrees, which is 315 degrees or 21. Zero has no angle and gets phase
  // 0.
  const Case cases[] = {{{1, 0}, 1, 0},         {{0, 1}, 1, 6},      {{-1, 0}, 1, 12},
                        {{0, -1}, 1, 18},       {{0, 0}, 0, 0},      {{-1, 1e-13}, 1, 12},
                        {{0.5, -0.5}, std::sqrt(0.5), 21},
                        // A small value keeps the sign of its angle.
                        {{0, -0.01}, 0.01, 18}};
  for (const auto& c : cases) {
    // Neither -1 is an expected result, so outputs left unwritten would show.
    double m = -1, p = -1;
    Complex_To_Modulus_Phase(c.z, m, p);
    EXPECT_NEAR(m, c.mod, 1e-9) << c.z;
    EXPECT_NEAR(p, c.phase, 1e-6) << c.z;
  }
}

TEST(ZakUtilities, ExtendGroupListAppendsCosetsInChainOrder) {
  struct Case {
    std::array<std::array<int, 3>, 3> g;
    int q;
  };
  // G is counted from 1 and q is the next free position, so the group order is q - 1: starting at
  // 2 behind the identity, a two-fold rotation moves q to 3 and a three-fold one to 4. A is
  // counted from 0 here.
  for (const auto& c : {Case{two_z, 3}, Case{three, 4}}) {
    Op_List G = New_Op_List(), A{op(c.g)};
    G[1] = Identity_Op24();
    int q = 2;
    Extend_Group_List(A, 0, G, q, 2);
    EXPECT_EQ(q, c.q);
  }
  // H = {E, 2z} and 2x: positions 3, 4 hold 2x and 2x 2z; a rotation already listed adds nothing.
  Op_List G = New_Op_List(), A{op(two_z), op(two_x, {12, 0, 0})};
  G[1] = Identity_Op24();
  int q = 2;
  Extend_Group_List(A, 0, G, q, 2);
  // The last argument bounds the subgroup H whose coset is appended. It is now q = 3, so H is
  // positions 1 and 2, and the two products with 2x bring q to 5.
  Extend_Group_List(A, 1, G, q, q);
  ASSERT_EQ(q, 5);
  Op_List P = New_Op_List();
  // The product is formed with the new element on the left, 2x times 2z, the order in which the
  // list must hold it at position 4.
  Mult_Operators(G, 3, G, 2, P, 1);
  EXPECT_EQ(G[4], P[1]);
  EXPECT_EQ(G[3], A[1]);
  Extend_Group_List(A, 0, G, q, 5);
  EXPECT_EQ(q, 5);
}

TEST(ZakUtilities, PositionsInTexts) {
  // The filling of 7 shows whether entries behind the last hit are cleared: the result vector
  // keeps its length and unused places must read 0.
  std::vector<int> pos(5, 7);
  int n = -1;
  Find_Char_Positions("x,y,z", ';', n, pos);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(pos, std::vector<int>(5, 0));
  // Positions count from 1: in x-y+1/2 the minus is character 2 and the plus character 4.
  Find_Sign_Positions("x-y+1/2", n, pos);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(pos, (std::vector<int>{2, 4, 0, 0, 0}));
  // Overlapping occurrences count separately, so the search advances by one character after a hit
  // and not by the length of the word.
  Find_Word_Positions("aaa", "aa", n, &pos);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(pos, (std::vector<int>{1, 2, 0, 0, 0}));
  // A word longer than the text must give no hit, and the positions of the previous search must be
  // gone.
  Find_Word_Positions("ab", "abc", n, &pos);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(pos, std::vector<int>(5, 0));
}

TEST(ZakUtilities, MergeOfCoefficientTerms) {
  // Equal vectors are joined under one factor. An opposite vector is joined as well, its minus
  // moving to the coefficient; independent vectors are just written one after the other, and an
  // empty second term changes nothing.
  EXPECT_EQ(Merge_Coefficient_Terms("Sk(1):u.(1,0,0)", "+iv.(1,0,0)"), "Sk(1): (u+i.v).(1,0,0)");
  EXPECT_EQ(Merge_Coefficient_Terms("Sk(1):u.(1,0,0)", "+iv.(-1,0,0)"), "Sk(1): (u-i.v).(1,0,0)");
  EXPECT_EQ(Merge_Coefficient_Terms("Sk(1):u.(1,0,0)", "+iv.(0,1,0)"), "Sk(1):u.(1,0,0)+iv.(0,1,0)");
  EXPECT_EQ(Merge_Coefficient_Terms("Sk(1):u.(1,0,0)", ""), "Sk(1):u.(1,0,0)");
}

TEST(ZakUtilities, ClosureCopyAndInverse) {
  Op_List W = New_Op_List();
  std::vector<int> start;
  int order = 0;
  // No generators still give a group of order 1, the identity alone, for which the empty generator
  // list is enough.
  Generate_Group_Closure(start, 0, order, W, {});
  EXPECT_EQ(order, 1);
  Generate_Group_Closure(start, 1, order, W, {op(two_z)});
  EXPECT_EQ(order, 2);
  // The identity holds position 1, so the first element brought in by generator 1 stands at 2.
  EXPECT_EQ(start[1], 2);
  // The two perpendicular two-fold axes give 4 elements and the diagonal three-fold axis triples
  // them to 12. W and start still hold the previous group, so the call must rebuild both.
  Generate_Group_Closure(start, 3, order, W, {op(two_z), op(two_x), op(three)});
  EXPECT_EQ(order, 12);

  // The copy starts at position 1, which makes the zero matrix at 0 a mere filler. Translations
  // are brought into [0, 24): -6 becomes 18 and 30 becomes 6.
  Op_List A{Op24{}, op(two_z, {-6, 30, 0})}, B = New_Op_List();
  Copy_Operators_Mod24(A, B, 1);
  EXPECT_EQ(B[1][0][3], 18);
  EXPECT_EQ(B[1][1][3], 6);

  Op_List F{op(four_z, {0, 0, 6})}, I(1), C(1);
  Invert_Operator(F, 0, I, 0);
  // The inverse has translation -R^-1 t, here (0, 0, -6), and is not reduced to 18. That lets the
  // product below equal the identity exactly, with 6 - 6 = 0.
  EXPECT_EQ(I[0][2][3], -6);
  Mult_Operators(F, 0, I, 0, C, 0);
  EXPECT_EQ(C[0], Identity_Op24());
}

TEST(ZakUtilities, PhaseOfTranslationsJustBelowATurnIsZero) {
  // A shifts by a whole cell along x, so the phase is 24 k_x. With k_x = 0.99999792 that is
  // 23.99995, which must be returned as exactly 0 and not as a value near 24; k_x = -0.25 gives
  // -6, wrapped to 18.
  Op_List A{op(two_z, {24, 0, 0})}, B{op(two_z)};
  EXPECT_EQ(Get_Phase_24({0.99999792, 0, 0}, A, 0, B, 0), 0.0);
  EXPECT_NEAR(Get_Phase_24({0.25, 0, 0}, A, 0, B, 0), 6.0, 1e-9);
  EXPECT_NEAR(Get_Phase_24({-0.25, 0, 0}, A, 0, B, 0), 18.0, 1e-9);
}

// The space-group generators and cosets from the group text.
struct Coset_Case {
  const char* text;
  // True for a text that lists generators as coordinate triplets, separated by semicolons.
  bool is_gen;
  // True when the text is also passed as the group symbol; otherwise the routine receives a null
  // pointer there.
  bool standard;
  // Counts rotations, not all operators of the cell: centring translations do not multiply it, so
  // F m -3 m has 48.
  int n_cosets;
};
TEST(ZakCosets, RepresentativesModuloTranslations) {
  auto job = std::make_unique<Modalix_Job>();
  Modalix_Job& M = *job;
  const Coset_Case cases[] = {{"P 1", false, true, 1},          {"P -1", false, true, 2},
                              {"F m -3 m", false, true, 48},    {"I a -3 d", false, true, 48},
                              {"-x,y+1/2,-z", true, false, 2},  {"-x,-y,z;-x,y,-z", true, false, 4},
                              {"-P 2ac 2n", false, false, 8}};
  for (const auto& c : cases) {
    const std::string text = c.text, sym = c.text;
    std::vector<int> start;
    int n_gen = 0, n = 0;
    Op_List cosets;
    Get_Coset_Representatives(M, 2, text, 1, start, n_gen, n, cosets, c.is_gen, c.standard ? &sym : nullptr);
    EXPECT_EQ(n, c.n_cosets) << c.text;
    // The list counts from 1 and the identity comes first; the group extension and the chain build
    // on this place.
    EXPECT_EQ(cosets[1], Identity_Op24());
  }
  // Translations in 1/24 (1/3 -> 8, 1/6 -> 4, 1/2 -> 12); an inversion off the origin carries
  // its translation.
  struct Gen_Case {
    const char* text;
    std::array<int, 3> t;
  };
  for (const auto& c : {Gen_Case{"-y,x-y,z+1/3", {0, 0, 8}}, Gen_Case{"x-y,x,z+1/6", {0, 0, 4}},
                        Gen_Case{"-x,y+1/2,-z", {0, 12, 0}}, Gen_Case{"-x+1/2,-y,-z", {12, 0, 0}}}) {
    std::vector<Op24> gens;
    int number = 0, n_gen = 0, err = 0;
    Get_Generators_From_Hall(M, 2, c.text, number, n_gen, gens, err, true, nullptr);
    EXPECT_EQ(err, 0);
    ASSERT_GE(n_gen, 1) << c.text;
    bool found = false;
    // The position of the generator in the list is left open. As every t of the table has a
    // nonzero component, an identity entry cannot pass for a match.
    for (const auto& g : gens) found = found || (g[0][3] == c.t[0] && g[1][3] == c.t[1] && g[2][3] == c.t[2]);
    EXPECT_TRUE(found) << c.text;
  }
  // A text that is no group stops the run.
  std::vector<int> start;
  int n = 0, n_gen = 0;
  Op_List cosets;
  testing::internal::CaptureStdout();
  EXPECT_THROW(Get_Coset_Representatives(M, 2, "Q 9 z", 1, start, n_gen, n, cosets, false, nullptr), Run_Stop);
  // The capture is read after the exception was caught, so the message printed before the stop is
  // still there, and standard output is released for later tests.
  EXPECT_NE(testing::internal::GetCapturedStdout().find(" => Generators of the Space group: Q 9 z not determined!"),
            std::string::npos);
}

// Members of G_k and the chain of generators.
struct Chain_Case {
  const char* name;
  const char* symbol;
  Vec3 k;
  int N;
  // Zero for a trivial G_k, although the chain still lists the identity as one step; the traces
  // below then hold the single value 3.
  int n_gen;
  std::vector<int> gen_rot_traces;  // trace of the rotation of each chosen generator
};
TEST(ZakChain, MembersAndGenerators) {
  auto job = std::make_unique<Modalix_Job>();
  Modalix_Job& M = *job;
  // A trace of 3 means the identity, -3 the inversion, -1 a two-fold and 0 a three-fold rotation,
  // 1 a mirror or four-fold rotation. For m-3m the orders run 2, 4, 12, 24, 48.
  const Chain_Case cases[] = {
      {"general k", "P -1", {0.1, 0.2, 0.3}, 1, 0, {3}},
      {"only the inversion", "P -1", {0.5, 0, 0}, 2, 1, {-3}},
      {"mirror as improper generator", "P m", {0.1, 0, 0.3}, 2, 1, {1}},
      {"inversion at X, primitive", "P 2/m", {0.5, 0, 0}, 4, 2, {-1, -3}},
      // k R - k = (-1, 0, 0) with n(1) + n(2) odd: the inversion and the two-fold axis are out.
      {"inversion at (1/2 0 0), C-centred", "C 2/m", {0.5, 0, 0}, 2, 1, {1}},
      // n = (0, 0, -1) for the inversion: out; G_k = 4mm, the mirror completes it.
      {"inversion at (0 0 1/2), I-centred", "I 4/m m m", {0, 0, 0.5}, 8, 3, {-1, 1, 1}},
      {"mmm: two diagonal rotations, then -1", "P m m m", {0, 0, 0}, 8, 3, {-1, -1, -3}},
      {"m-3m at the zone centre", "F m -3 m", {0, 0, 0}, 48, 5, {-1, -1, 0, -1, -3}},
  };
  for (const auto& c : cases) {
    const std::string text = c.symbol;
    std::vector<int> start;
    int n_gen = 0, n = 0;
    Op_List cosets;
    Get_Coset_Representatives(M, 2, text, 1, start, n_gen, n, cosets, false, &text);
    std::string lattice = M.Job.Spg.Lattice_Symbol;
    for (auto& ch : lattice) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    Gk_Chain ch;
    Build_Gk_Chain(lattice, c.k, n, cosets, ch);
    EXPECT_EQ(ch.N, c.N) << c.name;
    EXPECT_EQ(ch.N_Gen_Gk, c.n_gen) << c.name;
    // Must hold before the loop, which reads one expected trace per step.
    ASSERT_EQ(ch.Steps, static_cast<int>(c.gen_rot_traces.size())) << c.name;
    for (int s = 1; s <= ch.Steps; ++s) {
      const auto& g = ch.Seitz_Gk[ch.Gen_Pos_Gk[s]];
      EXPECT_EQ(g[0][0] + g[1][1] + g[2][2], c.gen_rot_traces[s - 1]) << c.name << " generator " << s;
    }
    // Every index of the chain is 2 or 3 and the list holds G_k.
    for (int s = 1; s <= ch.N_Gen_Gk; ++s) {
      // A generator stands directly behind the subgroup it extends, so its position less 1 is the
      // order K of that subgroup, and L is the order after the step. For mmm the positions 2, 3, 5
      // give K = 1, 2, 4 and L = 2, 4, 8. A trivial G_k skips the loop.
      const int K = ch.Gen_Pos_Gk[s] - 1, L = s < ch.N_Gen_Gk ? ch.Gen_Pos_Gk[s + 1] - 1 : ch.N;
      EXPECT_TRUE(L == 2 * K || L == 3 * K) << c.name << " step " << s;
    }
  }
}

// The intertwiner of a 2-dimensional irrep of H = <h1, h2> whose conjugate is known.
TEST(ZakIntertwiner, CarriesTheConjugateIntoTheIrrep) {
  Zak_Workspace w;
  // D(E) = 1, D(h1) = diag(1, -1), D(h2) = sigma_x.
  auto set = [&](int e, std::array<std::array<cplx, 2>, 2> m) {
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) Complex_To_Modulus_Phase(m[r][c], w.mod(r + 1, c + 1, 1, e, 1), w.phase(r + 1, c + 1, 1, e, 1));
  };
  using M2 = std::array<std::array<cplx, 2>, 2>;
  const M2 E{{{1, 0}, {0, 1}}}, D1{{{1, 0}, {0, -1}}}, D2{{{0, 1}, {1, 0}}};
  set(1, E);
  set(2, D1);
  set(3, D2);
  w.dim(1, 1) = 2;
  std::array<int, 8> gen{1, 2, 3};
  std::array<std::array<int, 25>, 4> idx{};
  std::array<std::array<double, 25>, 4> ph{};
  // Conjugation sends each of the three elements to itself, so the conjugate irrep differs from D
  // by the phases in ph alone.
  for (int j = 1; j <= 3; ++j) idx[2][j] = j;
  struct Case {
    int phase_h1;  // D^[2](h1) = exp(2 pi i phase / 24) D(h1)
    // Moduli of U. By Schur's lemma U is fixed up to a common factor, so its overall phase is not
    // prescribed.
    M2 expect_abs;
  };
  // With phase 0 the conjugate equals D, and U commutes with an irreducible set: a multiple of the
  // unit matrix. With phase 12, D(h1) changes sign, so U anticommutes with diag(1, -1) and
  // commutes with sigma_x, which leaves sigma_x.
  for (const auto& c : {Case{0, M2{{{1, 0}, {0, 1}}}}, Case{12, M2{{{0, 1}, {1, 0}}}}}) {
    ph[2][2] = c.phase_h1;
    std::array<std::array<double, 3>, 3> Um{}, Up{};
    int r0 = 0, l0 = 0;
    double psi0 = -1;
    Calc_Intertwining_Matrix(w, 2, 2, 1, gen, idx, 1, Um, Up, r0, l0, psi0, 2, ph);
    M2 U{};
    for (int r = 0; r < 2; ++r)
      for (int l = 0; l < 2; ++l) {
        EXPECT_NEAR(Um[r][l], std::abs(c.expect_abs[r][l]), 1e-6);
        // A vanishing element must carry phase exactly 0 and not the angle of rounding noise.
        if (Um[r][l] == 0) {
          EXPECT_EQ(Up[r][l], 0.0);
        }
        // One 1/24 turn is pi/12 radians.
        U[r][l] = std::polar(Um[r][l], std::numbers::pi / 12 * Up[r][l]);
      }
    // D(h) U = U D^[2](h) for both generators.
    const cplx s1 = std::polar(1.0, std::numbers::pi / 12 * c.phase_h1);
    // The factor belongs to h1; h2 keeps its matrix under conjugation because its entry in ph
    // stays 0.
    for (const auto& [D, f] : {std::pair{D1, s1}, std::pair{D2, cplx(1)}})
      for (int r = 0; r < 2; ++r)
        for (int l = 0; l < 2; ++l) {
          cplx a = 0, b = 0;
          for (int q = 0; q < 2; ++q) a += D[r][q] * U[q][l], b += U[r][q] * f * D[q][l];
          EXPECT_NEAR(std::abs(a - b), 0.0, 1e-6);
        }
    // U^2 is diagonal: its first nonzero element is (1, 1).
    EXPECT_EQ(r0, 1);
    EXPECT_EQ(l0, 1);
  }
}

// Runs a complete job in a scratch folder of its own and returns the lines of its report. The
// process number in the folder name keeps test processes running at the same time apart. Pass a
// job to inspect the record afterwards.
std::vector<std::string> run_job(const std::string& name, const std::string& input, Modalix_Job* job = nullptr) {
  const fs::path dir =
      scratch_folders::make(fs::temp_directory_path() / (std::to_string(::getpid()) + "_modalix_zak_" + name));
  // The temporary stream is closed at the end of this statement, so the input is on disk before
  // the program reads it.
  std::ofstream(dir / "job.smb") << input;
  // The program is given the bare name "job" and works in the current folder, which belongs to the
  // whole process and so must be restored for the tests that follow.
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  testing::internal::CaptureStdout();
  const int status = job ? Modalix_Main({"modalix", "job"}, *job) : Modalix_Main({"modalix", "job"});
  const std::string console = testing::internal::GetCapturedStdout();
  fs::current_path(here);
  // ASSERT_EQ returns without a value and cannot be used in a function that returns one; the
  // console text is shown on failure instead.
  EXPECT_EQ(status, 0) << console;
  std::ifstream in(dir / "job.bsr");
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// Compares whole lines, so leading and trailing blanks count.
bool has(const std::vector<std::string>& lines, const std::string& l) {
  for (const auto& x : lines)
    if (x == l) return true;
  return false;
}

TEST(ZakReport, GeneratorsCosetsAndOperatorsOfGk) {
  auto job = std::make_unique<Modalix_Job>();
  Modalix_Job& M = *job;
  const auto r = run_job("r3m", "SPGR R -3 m\nKVEC 0 0 1.5  T\nBASIR AXIAL\nATOM Fe Fe 0 0 0.1\n");
  // The symbol at its full 20 characters.
  EXPECT_TRUE(has(r, "  TRANSLATIONAL COSET REPRESENTATIVES OF SPACE GROUP: R -3 m" + std::string(14, ' ')));
  EXPECT_TRUE(has(r, " => The lattice symbol is hR"));
  EXPECT_TRUE(has(r, "  The conventional k-vector is"));
  EXPECT_TRUE(has(r, "     0.00000     0.00000     1.50000"));
  EXPECT_TRUE(has(r, " THE GENERATORS OF THE LITTLE GROUP OF BRILLOUIN ZONE POINT  T"));
  EXPECT_TRUE(has(r, " The little group can be generated from the following 3 elements:-"));
  EXPECT_TRUE(has(r, " REPRESENTATIVE ELEMENTS OF THE LITTLE GROUP OF BRILLOUIN ZONE POINT  T"));
  int gens = 0, ops = 0, cosets = 0;
  for (const auto& l : r) {
    gens += l.rfind("  => GENk(", 0) == 0;
    ops += l.rfind("  Operator of Gk Number(", 0) == 0;
    // The number is right-aligned: the first pattern takes cosets 1 to 9, the second 10 to 19.
    cosets += l.rfind(" (  ", 0) == 0 || l.rfind(" ( 1", 0) == 0;
  }
  // G_k has 12 operators, and 12 = 3 x 2 x 2, so a chain with steps of index 2 or 3 takes three
  // generators.
  EXPECT_EQ(gens, 3);
  EXPECT_EQ(ops, 12);
  EXPECT_EQ(cosets, 12);
  // The listing of the representatives ends with an empty line.
  for (std::size_t i = 0; i + 1 < r.size(); ++i)
    if (r[i].rfind(" ( 12)", 0) == 0) { EXPECT_EQ(r[i + 1], ""); }

  // A general k: G_k = {E}, listed once as its generator.
  const auto g = run_job("general", "SPGR P -1\nKVEC 0.1 0.2 0.3  GP\nBASIR AXIAL\nATOM Fe Fe 0.1 0.2 0.3\n", &M);
  EXPECT_TRUE(has(g, " The little group can be generated from the following elements: "));
  EXPECT_TRUE(has(g, "  => GENk(1): x,y,z"));
  EXPECT_TRUE(has(g, "  Operator of Gk Number( 1): x,y,z"));
  // M was handed to the second run alone, so these values belong to the general k.
  EXPECT_EQ(M.Little_Group_Irreps.N_Irreps, 1);
  EXPECT_EQ(M.Little_Group_Irreps.Irrep_Dim[0], 1);
}

}  // namespace

#include "modalix/tests/numerical_irreps.h"

namespace {

// Every space group by its number: the cosets are all rotations of the group, and at the zone
// centre, at points of the zone boundary and on a line inside the zone (where k.t of a screw or
// glide translation is no whole 1/24 turn) the irreps have the characters of the numerical split.
TEST(ZakAllGroups, CosetsAndCharactersAgreeWithTheNumericalSplit) {
  auto job = std::make_unique<Modalix_Job>();
  Modalix_Job& M = *job;
  for (int number = 1; number <= 230; ++number) {
    const std::string text = std::to_string(number);
    for (const Vec3& k : {Vec3{0, 0, 0}, Vec3{0.5, 0.5, 0.5}, Vec3{0, 0, 0.5}, Vec3{0.5, 0.5, 0}, Vec3{1, 0, 0},
                         Vec3{0, 0.3, 0}, Vec3{0, 0, 0.3}}) {
      // Cleared so that results of the previous group or k cannot pass for those of this one.
      M.Little_Group_Irreps = Little_Group_Irreps_Type{};
      testing::internal::CaptureStdout();
      bool stopped = false;
      try {
        Calc_Little_Group_Irreps(M, 2, k, 1, "XX", text, 0, false, &text);
      } catch (const Run_Stop&) {
        // The stop is just noted here: the capture must be ended before the test may leave, since
        // GoogleTest allows one capture of standard output at a time.
        stopped = true;
      }
      testing::internal::GetCapturedStdout();
      ASSERT_FALSE(stopped) << "group " << number << " k " << k[0] << " " << k[1] << " " << k[2];
      std::vector<Mat3i> rots;
      for (int i = 0; i < KSX_Crystallographic_Symmetry::num_primitive_ops(M.Job.Spg); ++i)
        if (std::find(rots.begin(), rots.end(), M.Job.Spg.Ops[i].Rotation) == rots.end()) rots.push_back(M.Job.Spg.Ops[i].Rotation);
      const auto& lg = M.Little_Group_Irreps;
      const int n = lg.N_Ops_Gk;
      // The group is taken from the job after the calculation, as nothing else in this test fills
      // it.
      const auto num = numerical::Numerical_Irreps(k, M.Job.Spg);
      ASSERT_EQ(static_cast<int>(num.ops.size()), n) << "group " << number << " k " << k[0];
      // A failed numerical split returns no characters and is caught here too.
      ASSERT_EQ(static_cast<int>(num.chi.size()), lg.N_Irreps) << "group " << number << " k " << k[0];
      if (k == Vec3{0, 0, 0}) {
        // Every rotation leaves k = 0 unchanged, so G_k must contain all distinct rotations of the
        // group.
        EXPECT_EQ(n, static_cast<int>(rots.size())) << "group " << number;
      }
      // Marks numerical irreps already assigned. With equal counts on both sides, using each one
      // once makes the matching one-to-one.
      std::vector<bool> used(num.chi.size(), false);
      for (int j = 0; j < lg.N_Irreps; ++j) {
        std::vector<cplx> chi(n);
        for (int s = 0; s < n; ++s) {
          int u = 0;
          while (num.ops[u].Rotation != lg.Rot_Gk[s]) ++u;
          double kl = 0;
          // Both sides may represent a rotation by operators that differ by a lattice vector L,
          // and then their characters differ by exp(2 pi i k.L). For k = (0, 0, 0.5) and L = (0,
          // 0, 1), kl is 0.5 and the factor is -1.
          for (int i = 0; i < 3; ++i) kl += k[i] * (lg.Tr_Gk[s][i] - num.ops[u].Translation[i]);
          // The character is the trace, summed from the diagonal elements. Phases of the record
          // are in whole turns here, not in 1/24.
          cplx c = 0;
          for (int r = 0; r < lg.Irrep_Dim[j]; ++r)
            c += std::polar(lg.Irrep_Mod[s][j][r][r], 2 * std::numbers::pi * lg.Irrep_Phase[s][j][r][r]);
          chi[s] = c * std::conj(std::polar(1.0, 2 * std::numbers::pi * kl));
          (void)u;
        }
        int match = -1;
        for (std::size_t v = 0; v < num.chi.size() && match < 0; ++v) {
          if (used[v]) continue;
          double dev = 0;
          for (int s = 0; s < n; ++s) {
            int u = 0;
            while (num.ops[u].Rotation != lg.Rot_Gk[s]) ++u;
            // The two operator lists may be ordered differently, so the numerical character is
            // looked up by rotation and not by s.
            dev += std::abs(chi[s] - num.chi[v][u]);
          }
          // The tolerance cannot confuse two irreps: by orthogonality the squared differences of
          // inequivalent characters add up to 2n, so dev would be at least sqrt(2n), about 9.8 for
          // n = 48 against a limit of 0.0048.
          if (dev < 1e-4 * n) match = static_cast<int>(v);
        }
        ASSERT_GE(match, 0) << "group " << number << " k " << k[0] << " irrep " << j + 1;
        used[match] = true;
      }
    }
  }
}

}  // namespace

#include "text/file_units.h"

namespace {

// Collects what write() sends to output unit 2. Console output is dropped, and write() must not
// start a capture of its own.
std::vector<std::string> lines_of_unit2(const fs::path& p, const std::function<void()>& write) {
  scratch_folders::removed_after(p);
  EXPECT_EQ(file_units::open(2, p.string(), file_units::Mode::Write), file_units::IO_OK);
  testing::internal::CaptureStdout();
  write();
  testing::internal::GetCapturedStdout();
  // Closing comes before reading, so that buffered lines have reached the file.
  file_units::close(2);
  std::ifstream in(p);
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// With listing_mode 1 the matrices follow the operators, column by column, as modulus and
// phase; they are the matrices of the record.
TEST(ZakReport, MatrixListingReadsBackToTheRecord) {
  auto job = std::make_unique<Modalix_Job>();
  Modalix_Job& M = *job;
  const std::string text = "P 21/c";
  const auto lines = lines_of_unit2(fs::temp_directory_path() / (std::to_string(::getpid()) + "_modalix_zak_listing.bsr"), [&] {
    Calc_Little_Group_Irreps(M, 2, {0, 0.5, 0}, 0, "Z ", text, 1, false, &text);
  });
  const auto& lg = M.Little_Group_Irreps;
  // The squared dimensions add up to the order of G_k: one irrep of dimension 2 accounts for all 4
  // operators.
  ASSERT_EQ(lg.N_Irreps, 1);
  ASSERT_EQ(lg.N_Ops_Gk, 4);
  EXPECT_TRUE(has(lines, " There are  1 little-group representations for this k-vector."));
  EXPECT_TRUE(has(lines, " The dimensions are, respectively:  2"));
  int seen = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("  IRREP Number( 1) for operator(", 0) != 0) continue;
    // The prefix matched above is 32 characters long, so the two-digit operator number starts at
    // index 32; less 1 it is the index into the record.
    const int n = std::stoi(lines[i].substr(32, 2)) - 1;
    for (int l = 0; l < 2; ++l) {
      // Line l below the heading is column l of the matrix: first the moduli of its two rows, then
      // their phases. Hence the index order [r][l] in the comparison.
      std::istringstream v(lines[i + 1 + l]);
      double m[2], p[2];
      v >> m[0] >> m[1] >> p[0] >> p[1];
      for (int r = 0; r < 2; ++r) {
        EXPECT_NEAR(m[r], lg.Irrep_Mod[n][0][r][l], 1e-6);
        EXPECT_NEAR(p[r], lg.Irrep_Phase[n][0][r][l], 1e-6);
      }
    }
    ++seen;
  }
  // Without this count the test would pass if no heading matched.
  EXPECT_EQ(seen, 4);
}

TEST(ZakGenerators, StandAloneChoiceAndPhases) {
  auto job = std::make_unique<Modalix_Job>();
  Modalix_Job& M = *job;
  // Returns the number of cosets and their list, counted from 1. It captures standard output
  // itself, so it has to be called outside lines_of_unit2.
  auto cosets_of = [&M](const std::string& text) {
    std::vector<int> start;
    int n_gen = 0, n = 0;
    Op_List cosets;
    testing::internal::CaptureStdout();
    Get_Coset_Representatives(M, 2, text, 1, start, n_gen, n, cosets, false, &text);
    testing::internal::GetCapturedStdout();
    return std::pair{n, cosets};
  };
  std::array<int, 8> pos{};
  int steps = 0, n_gk = 0, n_gen = 0, inv = 0;
  Op_List seitz;
  std::vector<double> phases;
  // A trivial G_k: no generator counted, the identity listed once, one phase 0.
  auto p1 = cosets_of("P -1");  // named parts: the lambda below captures them
  auto n1 = p1.first;
  auto& c1 = p1.second;
  auto lines = lines_of_unit2(fs::temp_directory_path() / (std::to_string(::getpid()) + "_modalix_zak_gens.bsr"), [&] {
    Write_Little_Group_Generators(M, 2, "aP", "GP", {0.1, 0.2, 0.3}, n1, c1, pos, steps, n_gk, n_gen, inv, seitz, phases);
  });
  EXPECT_EQ(n_gen, 0);
  // The identity takes one step of the listing although n_gen stays 0.
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(n_gk, 1);
  EXPECT_EQ(phases, std::vector<double>{0.0});
  EXPECT_TRUE(has(lines, " THE GENERATORS OF THE LITTLE GROUP OF BRILLOUIN ZONE POINT GP"));
  EXPECT_TRUE(has(lines, "  => GENk(1): x,y,z"));
  // The centring letter is compared as given: in lower case the I-lattice test is not made.
  auto [n2, c2] = cosets_of("I 4/m m m");
  Write_Little_Group_Generators(M, 2, "ci", "Z ", {0, 0, 0.5}, n2, c2, pos, steps, n_gk, n_gen, inv, seitz, phases);
  EXPECT_EQ(n_gk, 16);
  Write_Little_Group_Generators(M, 2, "CI", "Z ", {0, 0, 0.5}, n2, c2, pos, steps, n_gk, n_gen, inv, seitz, phases);
  EXPECT_EQ(n_gk, 8);
  // A screw whose k.t lies just below a whole turn has phase 0.
  auto [n3, c3] = cosets_of("P 21");
  // The screw shifts by b/2, so k.t = 0.9999979 turn, or 23.99995 in 1/24, which must come out as
  // 0.
  Write_Little_Group_Generators(M, 2, "mP", "LD", {0, 1.9999958, 0}, n3, c3, pos, steps, n_gk, n_gen, inv, seitz, phases);
  // The outputs are reused from the calls above, so the size also shows that phases of the earlier
  // group were discarded.
  ASSERT_EQ(phases.size(), 1u);
  EXPECT_EQ(phases[0], 0.0);
  Write_Little_Group_Generators(M, 2, "mP", "LD", {0, 0.25, 0}, n3, c3, pos, steps, n_gk, n_gen, inv, seitz, phases);
  // k.t = 0.25 x 1/2 = 1/8 turn, which is 3 in units of 1/24.
  EXPECT_NEAR(phases[0], 3.0, 1e-9);
}

}  // namespace
