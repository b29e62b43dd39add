// Whole-program tests of phases given by their listed operators: a centred phase whose list
// holds the operators without their centring copies stands for the lattice of its symbol.

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "program_test_support.h"

namespace {

using namespace program_tests;

// A neutron simulation of one nuclear phase at two general positions. `symmetry` is the
// phase line (Isy in it) followed by the symbol line and, for listed operators, their block.
std::string simulation(const std::string& isy, const std::string& symmetry,
                       const std::string& cell) {
  return std::string(
             "Two-atom phase simulated at 1.594 A\n"
             "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
             "   3   7   1   2   0   0   0   1   0   0   0   0   0   0   0   0   0   0   0\n"
             "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
             "   0   0   1   0   0   0   0   0   0   1   0   0   0   0   0   0   0\n"
             "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n"
             " 1.594000 1.594000  0.00000   70.000  8.0000  0.0000  0.0000    0.00    0.0000  0.0000\n"
             "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n"
             "  1  0.05  1.00  1.00  1.00  1.00     10.0000   0.100000   130.0000   0.000   0.000\n"
             "!2Theta/TOF/E(Kev)   Background\n"
             "   10.0000    100.000      0.00\n"
             "  130.0000    100.000      0.00\n"
             "    0    !Number of refined parameters\n"
             "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n"
             "  0.0000   0.00  0.00000    0.00  0.00000    0.00 0.000000    0.00   0\n"
             "Phase\n"
             "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
             "   2   0   0 0.0 0.0 1.0   0   0") +
         isy +
         "   0   0      100.00   0   7   0\n" + symmetry +
         "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
         "Mn     MN      0.11000  0.23000  0.31000  0.40000  1.00000   0   0   0    0\n"
         "                  0.00     0.00     0.00      0.00     0.00\n"
         "O      O       0.62000  0.27000  0.44000  0.60000  1.00000   0   0   0    0\n"
         "                  0.00     0.00     0.00      0.00     0.00\n"
         "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
         "  2.0000       0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
         "        0.00      0.00     0.000     0.000     0.000     0.000\n"
         "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
         "   0.060000  -0.120000   0.100000   0.000000   0.050000   0.000000   0.000000    0\n"
         "       0.00       0.00       0.00       0.00       0.00      0.000      0.000\n"
         "!     a          b         c        alpha      beta       gamma\n" +
         cell +
         "        0.00       0.00       0.00    0.00000    0.00000    0.00000\n"
         "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L\n"
         "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
         "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
         "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n"
         "     10.000      130.000       1\n";
}


struct Centred_Case {
  const char* name;
  const char* symbol;  // symbol line
  const char* listed;  // "Nsym Cen Laue MagMat" and the operators without centring copies
  const char* cell;
};

// A centred phase given by its listed operators (the symbol giving the lattice) simulates the
// pattern of the same phase given by its symbol, acentric and centric (inversion left out of
// the list), face- and body-centred.
TEST(ListedOperatorsProgram, CentredPhaseMatchesThePhaseGivenByItsSymbol) {
  const Centred_Case cases[] = {
      {"f1", "F 1                      <--Space group symbol\n",
       "!Nsym Cen Laue MagMat\n   1   1   1   0\nSYMM x,y,z\n",
       "   5.100000   5.700000   6.300000  82.000000  95.000000  103.000000\n"},
      {"i2m", "I 1 2/m 1                <--Space group symbol\n",
       "!Nsym Cen Laue MagMat\n   2   2   2   0\nSYMM x,y,z\nSYMM -x,y,-z\n",
       "   5.100000   4.300000   6.200000  90.000000 101.000000  90.000000\n"},
  };
  for (const Centred_Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = scratch(std::string("listed_ops_") + c.name);
    write_text(dir / "bysym.pcr", simulation("   0", c.symbol, c.cell));
    write_text(dir / "listed.pcr", simulation("  -1", std::string(c.symbol) + c.listed, c.cell));
    const Run_Result a = run_program(dir, {"bysym"});
    ASSERT_EQ(a.status, 0) << a.output;
    const Run_Result b = run_program(dir, {"listed"});
    ASSERT_EQ(b.status, 0) << b.output;
    const std::vector<double> by_symbol = sim_counts(read_file(dir / "bysym.sim"));
    const std::vector<double> listed = sim_counts(read_file(dir / "listed.sim"));
    ASSERT_EQ(by_symbol.size(), 1201u);
    ASSERT_EQ(listed.size(), by_symbol.size());
    EXPECT_TRUE(counts_agree_within_noise(listed, by_symbol));
    double peak = 0.0;
    for (const double y : by_symbol) peak = std::max(peak, y - 100.0);
    EXPECT_GT(peak, 1000.0);  // the phase's peaks stand well above the background
    fs::remove_all(dir);
  }
}

// The symbol of a phase given by its listed operators still gives the Laue class of the
// reflections generated: an unknown one stops the run, naming it, and no pattern is written.
TEST(ListedOperatorsProgram, UnknownSymbolOfListedOperatorsStopsTheRun) {
  const fs::path dir = scratch("listed_ops_unknown");
  write_text(dir / "unknown.pcr",
             simulation("  -1", "X 9 9                    <--Space group symbol\n!Nsym Cen Laue MagMat\n   1   1   1   0\nSYMM x,y,z\n",
                        "   5.100000   5.700000   6.300000  82.000000  95.000000  103.000000\n"));
  const Run_Result r = run_program(dir, {"unknown"});
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("Unknown space group symbol \"X 9 9\" of phase 1"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(dir / "unknown.sim"));
  fs::remove_all(dir);
}

}  // namespace
