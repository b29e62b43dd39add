// Derivatives, table set-up, partial update, reports and the guards of the module state.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "reflections/ksx_structure_factors.h"
#include "structure_factors_test_support.h"

namespace {

namespace SF = KSX_Structure_Factors;
using namespace sf_test;

// The two atoms together use each code from 1 to 12: iron holds 1 to 11 and oxygen holds 12 while
// sharing 1. A code is a 1-based position in the derivative vector, so code c is read back from
// deriv[c - 1], and index 0 marks a parameter without a code.
SF::Xtal_Atom_List_Type coded_atoms() {
  auto atoms = make_atoms({{"Fe", "Fe", {0.12, 0.23, 0.31}}, {"O", "O", {0.41, 0.07, 0.19}}});
  auto& fe = atoms.Atom[0];
  fe.X_Index = {1, 2, 3};
  fe.X_Code = {1, 1, -1};  // negative multiplier: the z derivative is subtracted
  fe.Biso = 0.5;
  fe.Biso_Index = 4;
  fe.Biso_Code = 1;
  fe.Occ = 0.8;
  fe.Occ_Index = 5;
  fe.Occ_Code = 1;
  fe.Thermal_Type = "aniso";
  fe.U = {0.004, 0.006, 0.005, 0.001, -0.0005, 0.0008};
  fe.U_Index = {6, 7, 8, 9, 10, 11};
  fe.U_Code = {1, 1, 1, 1, 1, 1};
  auto& o = atoms.Atom[1];
  o.X_Index = {1, 0, 0};  // shares code 1 with the iron x
  o.X_Code = {1, 0, 0};
  o.Occ = 0.0;  // occupancy zero: its derivative is still defined
  o.Occ_Index = 12;
  o.Occ_Code = 1;
  return atoms;
}

// Numerical derivative of sf2 for the parameter named by code (moved in every atom that
// carries it, with the sign of its multiplier).
double numeric(const char* mode, const std::array<int, 3>& h, double sn,
               SF::Xtal_Atom_List_Type atoms, const SF::SpaceGroup_Type& g, int code) {
  // The step is small enough for the curvature terms to vanish, yet large enough that the
  // difference of two sf2 values stays above rounding.
  const double d = 1e-6;
  // Each evaluation works on its own copy of the atoms, so the plus and minus steps both start
  // from the same unshifted values.
  auto shifted = [&](double step) {
    auto a = atoms;
    for (auto& at : a.Atom) {
      // Just the sign of the multiplier is honoured, and for coordinates alone. This matches
      // coded_atoms, where multipliers in use are 1 or -1 and those of Biso, Occ and U are 1; a
      // multiplier of 0.5 would need the step scaled here too.
      for (int k = 0; k < 3; ++k)
        if (at.X_Index[k] == code) at.X[k] += at.X_Code[k] < 0 ? -step : step;
      if (at.Biso_Index == code) at.Biso += step;
      if (at.Occ_Index == code) at.Occ += step;
      for (int k = 0; k < 6; ++k)
        if (at.U_Index[k] == code) at.U[k] += step;
    }
    double sf2 = 0;
    SF::Calc_Single_SF(mode, "X", h, sn, a, g, sf2);
    return sf2;
  };
  // Taking the difference from both sides cancels the second-order term, so the error falls with
  // the square of d.
  return (shifted(d) - shifted(-d)) / (2 * d);
}

TEST(StructureFactorsDerivatives, MatchNumericalDerivativesInBothModes) {
  sf_test::reset_state();
  const auto g = group("P 21 21 21");
  const auto atoms = coded_atoms();
  const std::array<int, 3> h{1, 2, 3};
  // Calc_Single_SF takes the square of sin(theta)/lambda. For 1 2 3 and an edge of 6 that is (0.5
  // * sqrt(14) / 6)^2 = 14 / 144, about 0.0972.
  const double sn = std::pow(stl_cubic(h, 6.0), 2);
  reset_state();
  // The single path reads the species tables, so this must come before both the analytic call and
  // the calls inside numeric; without it Calc_Single_SF reports an error and returns zero.
  SF::Init_Scattering_Species(atoms, "XRA", 1.5406);
  for (const char* mode : {"S", "P"}) {
    std::vector<double> deriv(13, 0.0);
    deriv[12] = 7.0;  // an entry no code names keeps its value
    double sf2 = 0;
    SF::Calc_Single_SF(mode, "X", h, sn, atoms, g, sf2, &deriv);
    // Starting at 1 matters: code 0 would match the unused index entries in numeric and shift
    // parameters that carry no code.
    for (int code = 1; code <= 12; ++code) {
      const double num = numeric(mode, h, sn, atoms, g, code);
      // The tolerance is relative for derivatives above 1 in size and absolute below, so small
      // ones are not held to the noise of the numerical difference.
      EXPECT_NEAR(deriv[code - 1], num, 1e-4 * std::max(1.0, std::abs(num))) << mode << " " << code;
    }
    EXPECT_EQ(deriv[12], 7.0);
  }
}

TEST(StructureFactorsDerivatives, ListedAgreesWithSingleIncludingDerivatives) {
  sf_test::reset_state();
  const auto g = group("P 21 21 21");
  auto atoms = coded_atoms();
  // At zero occupancy the oxygen x would add nothing to the derivative of code 1. With 0.6 both
  // atoms contribute to the shared code, so the sum over atoms is compared as well.
  atoms.Atom[1].Occ = 0.6;
  SF::Refl_List_Type list = cubic_list({{1, 2, 3}, {2, 0, 1}, {3, 1, 1}}, 6.0);
  reset_state();
  // The state was just cleared, so this call also builds the list tables that Calc_Listed_SF reads
  // below.
  SF::Calc_Structure_Factors(atoms, g, list, "XRA", 1.5406);
  ASSERT_FALSE(SF::SFac_Error);
  std::vector<std::vector<double>> listed;
  std::vector<double> listed_sf2;
  for (int nn = 1; nn <= list.nref; ++nn) {
    std::vector<double> d(12, 0.0);
    double sf2 = 0;
    const double s = (*list.refl)[nn - 1].stl;
    SF::Calc_Listed_SF("S", "X", nn, s * s, atoms, g, sf2, &d);
    listed.push_back(d);
    listed_sf2.push_back(sf2);
    EXPECT_NEAR(std::sqrt(sf2), (*list.refl)[nn - 1].fcalc, 1e-9);
  }
  // The listed results are already stored, so they cannot be affected by what this set-up rewrites
  // in the module state.
  SF::Init_Scattering_Species(atoms, "XRA", 1.5406);
  for (int nn = 1; nn <= list.nref; ++nn) {
    std::vector<double> d(12, 0.0);
    double sf2 = 0;
    const auto& r = (*list.refl)[nn - 1];
    SF::Calc_Single_SF("S", "X", r.hkl, r.stl * r.stl, atoms, g, sf2, &d);
    EXPECT_NEAR(sf2, listed_sf2[nn - 1], 1e-8);
    for (int k = 0; k < 12; ++k) EXPECT_NEAR(d[k], listed[nn - 1][k], 1e-7) << nn << " " << k;
  }
}

TEST(StructureFactorsSetup, IronInCentredBodyCentredGroup) {
  sf_test::reset_state();
  const auto g = group("I m -3 m");
  ASSERT_EQ(g.Centred, 2);
  ASSERT_EQ(g.Num_Lattice, 2);
  const auto atoms = make_atoms({{"Fe", "Fe", {0, 0, 0}}});
  // Both reflections have an even h + k + l, so body centring does not extinguish them.
  const SF::Refl_List_Type list = cubic_list({{1, 1, 0}, {2, 0, 0}}, 2.87);
  reset_state();
  SF::Setup_SF_Tables(list, atoms, g, "xray", 1.5406);
  ASSERT_FALSE(SF::SFac_Error);
  EXPECT_TRUE(SF::SF_Initialized);
  // f' is stored unscaled; it gets the group factor later, inside AF0, where it is added to f0
  // first.
  EXPECT_NEAR((*SF::AFP)[0], -1.179, 1e-12);
  // f'' is stored with the group factor already applied: 3.204 * 2 (Centred) * 2 (Num_Lattice) =
  // 12.816.
  EXPECT_NEAR((*SF::AFPP)[0], 12.816, 1e-12);
  SF::Init_Scattering_Species(atoms, "XRA");  // species for f0 alone
  for (int r = 1; r <= 2; ++r) {
    const double s = (*list.refl)[r - 1].stl;
    double f0 = (*SF::Species_C)[0];
    for (int i = 1; i <= 4; ++i)
      f0 += (*SF::Species_A)(i, 1) * std::exp(-(*SF::Species_B)(i, 1) * s * s);
    // The factor 4 is again Centred times Num_Lattice, here multiplying f0 and f' together.
    EXPECT_NEAR((*SF::AF0)(1, r), 4 * (f0 - 1.179), 1e-9);
  }
}

TEST(StructureFactorsSetup, ModesAndEmptyLists) {
  sf_test::reset_state();
  const auto g = group("P 21 21 21");
  const auto atoms = make_atoms({{"Fe", "Fe", {0.1, 0.2, 0.3}}});
  const SF::Refl_List_Type list = cubic_list({{1, 2, 3}}, 6.0);
  reset_state();
  SF::Setup_SF_Tables(list, atoms, g, "NEU");  // neutrons reads as NEU: no radiation
  EXPECT_FALSE(SF::SFac_Error);
  EXPECT_TRUE(SF::SF_Initialized);
  EXPECT_EQ((*SF::AF0)(1, 1), 0.0);
  EXPECT_EQ((*SF::AFP)[0], 0.0);
  // The tables count operators and reflections from 1, while g.Ops counts from 0, so entry 2
  // belongs to Ops[1].
  EXPECT_EQ((*SF::HR)(2, 1), KSX_Reflections_Utilities::hr_i({1, 2, 3}, g.Ops[1].Rotation));
  // HTR holds h.t as it comes, not reduced to a fraction of one turn.
  EXPECT_NEAR(
      (*SF::HTR)(2, 1),
      1 * g.Ops[1].Translation[0] + 2 * g.Ops[1].Translation[1] + 3 * g.Ops[1].Translation[2],
      1e-12);

  reset_state();
  SF::Setup_SF_Tables(SF::Refl_List_Type{}, SF::Xtal_Atom_List_Type{}, g);
  EXPECT_FALSE(SF::SFac_Error);
  EXPECT_TRUE(SF::SF_Initialized);
  // An empty list still yields a table, one without elements, so dereferencing AF0 is valid after
  // this set-up.
  EXPECT_EQ(SF::AF0->size(), 0u);

  reset_state();
  SF::Setup_SF_Tables_TH(list, make_atoms({{"Xx", "Xx3+", {0, 0, 0}}}),
                         g);  // no such element
  EXPECT_TRUE(SF::SFac_Error);
  EXPECT_EQ(SF::SFac_Error_Text, "The Species xx3+ was not found");
  // The flag was cleared by reset_state, so this shows that a failed set-up does not raise it.
  EXPECT_FALSE(SF::SF_Initialized);

  auto half = make_atoms({{"Fe", "Fe", {0, 0, 0}}}, 0.5);
  half.Atom[0].Biso = 1.0;
  SF::Setup_SF_Tables_TH(list, half, g);
  const double s = (*list.refl)[0].stl;
  // TH is the occupancy times exp(-B s^2). With s^2 = 14 / 144 and B = 1 this is 0.5 * 0.9074,
  // about 0.4537.
  EXPECT_NEAR((*SF::TH)(1, 1), 0.5 * std::exp(-s * s), 1e-15);
}

TEST(StructureFactorsTables, SpeciesSetUpAloneMakesOnlyTheAtomTables) {
  sf_test::reset_state();
  SF::Init_Scattering_Species(make_atoms({{"Fe", "Fe", {0, 0, 0}}, {"O", "O", {0.5, 0, 0}}}), "XRA",
                              1.5406);
  ASSERT_FALSE(SF::SFac_Error) << SF::SFac_Error_Text;
  EXPECT_TRUE(SF::SF_Initialized);
  ASSERT_TRUE(SF::AFP && SF::AFPP);
  EXPECT_EQ(SF::AFP->size(), 2u);
  EXPECT_EQ(SF::AFPP->size(), 2u);
  // SF_Initialized is therefore no proof that list tables exist; code that reads them has to test
  // the tables themselves.
  EXPECT_FALSE(SF::AF0 || SF::HR || SF::HTR || SF::TH || SF::Aj || SF::Bj);
}

TEST(StructureFactorsTables, ModuleKeepsTheTablesOfTheLastSetUp) {
  // The first list computation sets the module up by itself; later ones reuse the tables of the
  // last set-up until a caller sets up again for another list.
  const auto g = group("P 1");
  const auto atoms = make_atoms({{"Fe", "Fe", {0.1, 0.2, 0.35}}});
  // Both lists have two reflections on purpose: a check of the list length cannot tell them apart,
  // so using the wrong tables would raise no error.
  const std::vector<std::array<int, 3>> ha = {{1, 0, 0}, {0, 1, 1}}, hb = {{1, 1, 1}, {2, 0, 1}};
  auto phases = [](const SF::Refl_List_Type& l) {
    std::vector<double> v;
    for (int r = 0; r < l.nref; ++r) v.push_back((*l.refl)[r].phase);
    return v;
  };
  sf_test::reset_state();
  SF::Refl_List_Type want = cubic_list(hb, 5.0);
  SF::Setup_SF_Tables(want, atoms, g, "NUC");
  SF::Calc_Structure_Factors(atoms, g, want, "NUC");

  sf_test::reset_state();
  SF::Refl_List_Type lb = cubic_list(hb, 5.0);
  SF::Calc_Structure_Factors(atoms, g, lb, "NUC");
  EXPECT_FALSE(SF::SFac_Error) << SF::SFac_Error_Text;
  EXPECT_TRUE(SF::SF_Initialized);
  ASSERT_TRUE(SF::HR);
  EXPECT_EQ((*SF::HR)(1, 2), (std::array<int, 3>{2, 0, 1}));
  // Exact equality is intended, since the explicit and the implicit set-up should run the same
  // arithmetic.
  EXPECT_EQ(phases(lb), phases(want));

  SF::Refl_List_Type la = cubic_list(ha, 5.0);
  // Without this call the tables of hb would be reused for la, because the lengths agree.
  SF::Setup_SF_Tables(la, atoms, g, "NUC");
  SF::Calc_Structure_Factors(atoms, g, la, "NUC");
  EXPECT_EQ((*SF::HR)(1, 2), (std::array<int, 3>{0, 1, 1}));
  EXPECT_NE(phases(la), phases(want));
}

TEST(StructureFactorsUpdate, PartialUpdateMatchesFullRecomputation) {
  sf_test::reset_state();
  const auto g = group("P 21 21 21");
  auto atoms = coded_atoms();
  SF::Refl_List_Type list = cubic_list({{1, 2, 3}, {2, 0, 1}, {3, 1, 1}, {0, 2, 2}}, 6.0);
  reset_state();
  SF::Calc_Structure_Factors(atoms, g, list);
  atoms.Atom[0].X = {0.2, 0.3, 0.35};
  // Atom numbers in the list count from 1, and the last argument says how many of its entries to
  // use.
  SF::Update_Structure_Factors(list, atoms, g, {1}, 1);
  atoms.Atom[1].Occ = 0.9;
  atoms.Atom[1].Biso = 1.1;
  // Only Occ and Biso of the oxygen changed, and these are the values TH is made of, so the
  // position-dependent part needs no renewal.
  SF::Update_Structure_Factors(list, atoms, g, {2}, 1, " th");
  // The full computation runs on a copy; on the same list it would overwrite the updated values
  // and compare them with themselves.
  SF::Refl_List_Type full = list;
  SF::Calc_Structure_Factors(atoms, g, full);
  for (int i = 0; i < list.nref; ++i) {
    EXPECT_NEAR((*list.refl)[i].f_real, (*full.refl)[i].f_real, 1e-12);
    EXPECT_NEAR((*list.refl)[i].f_imag, (*full.refl)[i].f_imag, 1e-12);
  }
  // A lower-case mode recomputes no structure factor.
  atoms.Atom[0].X = {0.0, 0.0, 0.0};
  const SF::Refl_List_Type before = list;
  SF::Update_Structure_Factors(list, atoms, g, {1}, 1, std::nullopt, "xra");
  EXPECT_EQ((*list.refl)[0].fcalc, (*before.refl)[0].fcalc);
}

TEST(StructureFactorsGuards, ListOperationsRefuseTablesThatDoNotFit) {
  sf_test::reset_state();
  const auto g = group("P 21 21 21");
  const auto atoms = make_atoms({{"Fe", "Fe", {0.1, 0.2, 0.3}}});
  SF::Refl_List_Type list = cubic_list({{1, 2, 3}, {2, 0, 1}}, 6.0);
  // Clearing the flag after each check makes sure the next one sees an error raised by its own
  // call.
  auto expect_error = [](const char* what) {
    EXPECT_TRUE(SF::SFac_Error) << what;
    SF::SFac_Error = false;
  };
  // After the species set-up alone no list table exists, though a set-up has succeeded.
  reset_state();
  SF::Init_Scattering_Species(atoms, "XRA");
  ASSERT_TRUE(SF::SF_Initialized);
  (*list.refl)[0].fcalc = -1.0;
  // Because the set-up flag is already true, the call does not build tables by itself and has to
  // refuse; the -1 stored in fcalc shows that the list was left alone.
  SF::Calc_Structure_Factors(atoms, g, list);
  expect_error("no tables");
  EXPECT_EQ((*list.refl)[0].fcalc, -1.0);
  double sf2 = 5.0;
  SF::Calc_Listed_SF("S", "X", 1, 0.01, atoms, g, sf2);
  expect_error("listed without tables");
  // A refused call still writes its result: the 5 becomes 0.
  EXPECT_EQ(sf2, 0.0);
  SF::Sum_SF_Xray(list, atoms, 1);
  expect_error("kernel without tables");

  // Tables of another list length.
  SF::Setup_SF_Tables(list, atoms, g);
  SF::Refl_List_Type longer = cubic_list({{1, 2, 3}, {2, 0, 1}, {1, 1, 1}}, 6.0);
  SF::Calc_Structure_Factors(atoms, g, longer);
  expect_error("longer list");
  SF::Sum_SF_Neutron(longer, atoms, 1);
  expect_error("neutron kernel, longer list");

  SF::Calc_Structure_Factors(atoms, g, list);
  ASSERT_FALSE(SF::SFac_Error);
  // The tables hold two reflections, numbered 1 and 2, so 0 and 3 are the nearest values outside
  // on either side.
  for (int nn : {0, 3}) {
    SF::Calc_Listed_SF("S", "X", nn, 0.01, atoms, g, sf2);
    expect_error("nn outside");
  }
  SF::Update_Structure_Factors(list, atoms, g, {2}, 1);
  expect_error("atom index outside");
  SF::Update_Structure_Factors(list, atoms, g, {1}, 2);
  expect_error("NList beyond List");
  SF::Fill_AB_Tables(3, atoms, g);
  expect_error("n beyond the tables");

  // A count beyond the stored records.
  SF::Refl_List_Type broken = list;
  // The list stores two records, so trusting nref would read beyond the end of the vector.
  broken.nref = 5;
  SF::Setup_SF_Tables(broken, atoms, g);
  expect_error("nref beyond records");
  SF::Write_SF_List(6, broken);
  expect_error("listing beyond records");

  // The single path before any species set-up.
  reset_state();
  SF::Calc_Single_SF("S", "X", {1, 2, 3}, 0.01, atoms, g, sf2);
  expect_error("single without species");
  EXPECT_EQ(sf2, 0.0);
}

TEST(StructureFactorsSpecies, ReportsAndFailures) {
  sf_test::reset_state();
  const auto atoms = make_atoms({{"Fe", "FE+3", {0, 0, 0}}, {"Fe", "fe+3", {0, 0, 0}}, {"Fe", "Fe", {0, 0, 0}}});
  const auto x = capture([&](int u) { SF::Init_Scattering_Species(atoms, "Xrays", 1.5406, u); });
  ASSERT_FALSE(SF::SFac_Error);
  EXPECT_EQ(SF::N_Species, 2);
  // Species are compared without regard to case, so FE+3 and fe+3 share number 1, while neutral Fe
  // is a species of its own.
  EXPECT_EQ(*SF::Species_Index, (std::vector<int>{1, 1, 2}));
  ASSERT_GE(x.size(), 12u);
  EXPECT_EQ(x[1], "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS");
  EXPECT_EQ(x[7], "   Number of chemically different species:   2");
  // The report prints f'' per atom, 3.204, without the group factor that the list set-up applies
  // to AFPP.
  EXPECT_NE(x[10].find(" -1.17900  3.20400"), std::string::npos) << x[10];
  EXPECT_EQ(x[10].substr(0, 7), "     Fe");

  const auto n = capture([&](int u) {
    SF::Init_Scattering_Species(
        make_atoms({{"Fe", "Fe", {0, 0, 0}}, {"FE", "Fe", {0, 0, 0}}, {"H", "H", {0, 0, 0}}}),
        "nuclear", std::nullopt, u);
  });
  ASSERT_FALSE(SF::SFac_Error);
  EXPECT_EQ(n[5], "   Number of chemically different species:   2");
  EXPECT_EQ(n[8], "     FE         0.945000");
  EXPECT_EQ(n[9], "     H         -0.373900");
  // AFP has one entry per atom, not per species: hydrogen is the second species but the third
  // atom.
  EXPECT_EQ((*SF::AFP)[2], -0.3739);

  SF::Init_Scattering_Species(make_atoms({{"Ze", "Ze", {0, 0, 0}}}), "NUC");
  EXPECT_TRUE(SF::SFac_Error);
  // This message gives the symbol in upper case padded with blanks, unlike the X-ray message,
  // which gives the species in lower case.
  EXPECT_EQ(SF::SFac_Error_Text, "The Fermi Length of Species ZE   was not found");
}

TEST(StructureFactorsListing, WriteSFList) {
  SF::Refl_List_Type list = cubic_list({{1, 0, 0}, {0, 0, 0}}, 5.0);
  (*list.refl)[0].fcalc = 3.0;
  (*list.refl)[0].phase = 270.0;
  const auto lines = capture([&](int u) { SF::Write_SF_List(u, list, "ele"); });
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[2], "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(ELECTRONS)");
  // The rule is as long as the title above it, 52 characters for the electron heading.
  EXPECT_EQ(lines[3], "    " + std::string(52, '='));
  // The spacing is 1 / (2 * 0.1) = 5 and the square of fcalc is 9. The real and imaginary parts
  // print as zero because they are taken from their own fields, not worked out from fcalc and
  // phase.
  EXPECT_EQ(lines[7], "   1   0   0    1       0.10000       5.00000       3.00000     270.00000"
                      "       0.00000       0.00000         9.000       1");
  // For 0 0 0 sin(theta)/lambda is zero, so the spacing has no finite value and its 14-character
  // field is filled with asterisks.
  EXPECT_NE(lines[8].find(std::string(14, '*')), std::string::npos);
  const auto nuc = capture([&](int u) { SF::Write_SF_List(u, list, "Nuc"); });
  EXPECT_EQ(nuc[2], "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
}

}  // namespace
