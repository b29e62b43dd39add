// Whole-program tests of the control values that the refinement program refuses at reading (a
// structure type without a structure-factor kernel) and of the grid search (Cry -2) on integrated
// data.
#include <cmath>
#include <cstdio>
#include <utility>

#include "program_test_support.h"

namespace {

using namespace program_tests;

// Structure types that no part of the program serves stop the reading with a message that names
// the value, the file and the line, and leave the control file as it was.
TEST(ControlValuesProgram, UnknownStructureTypeIsRefusedAtReading) {
  const std::string phase = "   5   0   0 0.0 0.0 1.0   0   0   0   0   0     1213.04   0   5   0";
  struct Case {
    const char* name;
    std::string start, with;
    std::string said;
    int line;
  };
  const auto jbt = [&](const char* v) { return phase.substr(0, 24) + v + phase.substr(28); };
  const std::vector<Case> cases = {
      {"structure type 7", phase, jbt("   7"), " Unknown structure type (Jbt):   7 of phase  1", 45},
      {"structure type -4", phase, jbt("  -4"), " Unknown structure type (Jbt):  -4 of phase  1", 45},
      {"structure type 16", phase, jbt("  16"), " Unknown structure type (Jbt):  16 of phase  1", 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = scratch("rest_refused");
    ASSERT_TRUE(prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA"));
    const std::string changed = replace_start(read_file(dir / "pbso4.pcr"), c.start, c.with);
    ASSERT_EQ(lines_of(changed)[static_cast<std::size_t>(c.line - 1)], c.with);
    write_text(dir / "pbso4.pcr", changed);
    const Run_Result r = run_program(dir, {"pbso4", "PBSO4.XRA"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("pbso4.pcr  line: " + std::to_string(c.line)), std::string::npos) << r.output;
    EXPECT_EQ(read_file(dir / "pbso4.pcr"), changed);
    fs::remove_all(dir);
  }
}

// A pattern in Q (x unit 3) gets no calculated profile from the cycle; a job on it with nothing
// refined runs to its end and rates the phase like any other pattern.
TEST(ControlValuesProgram, PatternInQRunsToItsEndWithThePhaseAgreementFactors) {
  const fs::path dir = scratch("rest_q");
  ASSERT_TRUE(prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA"));
  std::string pcr = read_file(dir / "pbso4.pcr");
  pcr = replace_start(pcr, "   0   5   1  20   0   0   0   0   0   0   0   0   0   0   0   0",
                      "   0   5   1  20   0   0   0   0   0   0   0   0   0   0   0   3");
  pcr = replace_start(pcr, "   0   0   1   0   0   0   0   0   0   1  12", "   0   0   1   0   0   0   0   0   0   1  10");
  pcr = replace_start(pcr, " 30  0.10  1.00  1.00  1.00  1.00     10.0000   0.025000   160.0000",
                      "  1  0.10  1.00  1.00  1.00  1.00      1.0000   0.005000     6.0000");
  pcr = replace_start(pcr, "   50    !Number", "    0    !Number");
  write_text(dir / "q.pcr", pcr);
  std::string data = "Q pattern\n!\n!\n!\n!\n!\n";
  char row[64];
  for (int i = 0; i <= 1000; ++i) {
    const double q = 1.0 + 0.005 * i, y = 100.0 + 500.0 * std::exp(-std::pow((q - 2.0) / 0.02, 2));
    std::snprintf(row, sizeof row, "%.4f %.3f %.3f\n", q, y, std::sqrt(y));
    data += row;
  }
  write_text(dir / "q.dat", data);
  const Run_Result r = run_program(dir, {"q", "q.dat"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(read_file(dir / "q.out").find(" => Abcisa variable is Q in recipr. Angstr"), std::string::npos);
  EXPECT_NE(r.output.find(" => ---------> Pattern#"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(" =>    Bragg R-factor:"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(" =>  END"), std::string::npos) << r.output;
  fs::remove_all(dir);
}

// The grid search (Cry -2) draws no configuration: it judges the control file's on the
// integrated intensities of a pattern marked Int in the multi-pattern layout (a negative Cry does
// not mark pattern 1 as integrated data, so the single layout reads its data file as a profile).
// At the scale of the simulation the published sites fit exactly; at half of it every calculated
// F2 is half the observed one, so RF2 = 50 %. The control file it writes back is read again by
// the next run.
TEST(ControlValuesProgram, GridSearchJudgesTheControlFileConfigurationOnIntegratedData) {
  const fs::path example = fs::path(KSX_EXAMPLES_DIR) / "pbso4_annealing";
  const fs::path dir = scratch("rest_grid");
  fs::copy_file(example / "pbso4f2.pcr", dir / "pbso4f2.pcr");
  const Run_Result sim = run_program(dir, {"pbso4f2"});
  ASSERT_EQ(sim.status, 0) << sim.output;
  std::string pcr = read_file(example / "pbso4sa.pcr");
  const struct {
    const char *label, *type;
    double x, y, z, occ;
  } sites[] = {{"Pb", "PB", 0.1879, 0.25, 0.1673, 0.5},
               {"S", "S", 0.0633, 0.25, 0.6842, 0.5},
               {"O1", "O", 0.9083, 0.25, 0.5958, 0.5},
               {"O2", "O", 0.1943, 0.25, 0.5433, 0.5},
               {"O3", "O", 0.0810, 0.0265, 0.8089, 1.0}};
  std::string block;
  char line[160];
  for (const auto& s : sites) {
    std::snprintf(line, sizeof line, "%-6s %-6s %8.5f %8.5f %8.5f  0.78957 %8.5f   0   0   0    0\n", s.label, s.type,
                  s.x, s.y, s.z, s.occ);
    block += line;
    block += std::string(s.label) == "S" ? "                 11.00     0.00    21.00     0.00     0.00\n"
                                         : "                  0.00     0.00     0.00     0.00     0.00\n";
  }
  const std::size_t atoms = pcr.find("Pb     PB"), scale = pcr.find("!-------> Scale factors"),
                    limits = pcr.find("! Limits for selected");
  ASSERT_TRUE(atoms != std::string::npos && scale != std::string::npos && limits != std::string::npos);
  pcr = pcr.substr(0, atoms) + block + pcr.substr(scale, limits - scale) +
        "! Limits for selected parameters (+ steps & BoundCond for SA):\n"
        "   1      0.0000      0.2000      0.0500   0  X_S\n"
        "   2      0.6000      0.8000      0.0500   0  Z_S\n";
  pcr = replace_start(pcr, "   11    !Number", "    2    !Number");
  // The single layout with Cry -2: pattern 1 is a profile, whose data file pbso4f2.dat is missing.
  write_text(dir / "grid.pcr", replace_start(pcr, "   1   0   1   0   0   0   0   0   0   0   0   0   0  11   3",
                                             "   1   0   1   0   0   0   0   0   0   0   0   0   0   2  -2"));
  const Run_Result profile = run_program(dir, {"grid", "pbso4f2"});
  EXPECT_EQ(profile.status, 1) << profile.output;
  EXPECT_NE(profile.output.find(" => Reading intensity file of pattern  1  pbso4f2"), std::string::npos) << profile.output;
  EXPECT_EQ(profile.output.find(" => Reading integrated intensities for pattern:"), std::string::npos) << profile.output;
  const std::size_t body = pcr.find("    2    !Number");
  ASSERT_NE(body, std::string::npos);
  pcr = "PbSO4 single crystal, grid search on neutron F2\n"
        "NPATT   1   1\n"
        "W_PAT   1.0\n"
        "!Nph Dum Ias Nre Cry Opt Aut\n"
        "   1   0   0   2  -2   0   0\n"
        "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
        "   1   0   0   0   0   0   0   0   0   0   0   0   0   1\n"
        "pbso4f2\n"
        "!Mat Pcr NLI Rpa Sym Sho\n"
        "   0   1   0   0   0   0\n"
        "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n"
        "   0   0   1   0   0   0   1   0   0   0   0\n"
        "!NCY  Eps  R_at  R_an  R_pr  R_gl\n"
        "  1  0.10  1.00  1.00  1.00  1.00\n" +
        pcr.substr(body);
  pcr = replace_start(pcr, "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n",
                      "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n"
                      "   5   0   0   0   0   0   0       1213.0400   0   0\n"
                      "!Contributions (0/1) of this phase to the  1 patterns\n"
                      " 1\n"
                      "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n"
                      "   4   0    1      0      0\n"
                      "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1\n"
                      "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n");
  pcr = replace_start(pcr, "   5   0   0 0.0 0.0 1.0   0   4   0   0   0     1213.04   0   0   0\n", "");
  const auto rf2 = [](const std::string& out) {
    const std::string label = " => RF2-Factor for the best solution (all reflections): ";
    const std::size_t at = out.find(label);
    return at == std::string::npos ? -1.0 : std::stod(out.substr(at + label.size(), 8));
  };
  for (const auto& [sc, expected] : {std::pair{"  1.0000", 50.0}, std::pair{"  2.0000", 0.0}}) {
    SCOPED_TRACE(sc);
    write_text(dir / "grid.pcr", replace_start(pcr, "  1.0000  0.0  0.0  0.0  0.0  0.0   1",
                                               std::string(sc) + "  0.0  0.0  0.0  0.0  0.0   1"));
    for (int run = 1; run <= 2; ++run) {
      const Run_Result r = run_program(dir, {"grid"});
      ASSERT_EQ(r.status, 0) << r.output;
      // The intensities are read without a line of their own on the console.
      EXPECT_EQ(r.output.find(" => Reading integrated intensities for pattern:"), std::string::npos) << r.output;
      EXPECT_NEAR(rf2(r.output), expected, 0.002) << r.output;
    }
    const std::string rewritten = read_file(dir / "grid.pcr");
    EXPECT_NE(rewritten.find("!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   2  -2"), std::string::npos) << rewritten;
    EXPECT_NE(rewritten.find("S      S       0.06330  0.25000  0.68420"), std::string::npos) << rewritten;
  }
  fs::remove_all(dir);
}

}  // namespace
