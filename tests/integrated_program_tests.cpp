// Whole-program tests of integrated single-crystal data: the example's simulation with
// extinction, its refinement back from a perturbed start, the written control file running
// again, and a malformed intensity file stopping the run without touching earlier results.
#include <unistd.h>

#include <cstdio>
#include <regex>

#include "program_test_support.h"

namespace {

using namespace program_tests;

fs::path scratch_sx(const std::string& name) { return scratch("integrated_" + name); }

void copy_example(const fs::path& dir) {
  const fs::path example = fs::path(KSX_EXAMPLES_DIR) / "pbso4_single_crystal";
  for (const char* f : {"pbso4sx.pcr", "pbso4sxfit.pcr"}) fs::copy_file(example / f, dir / f);
}

// The value after a label in a text, or -1.
double value_after(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  if (at == std::string::npos) return -1.0;
  return std::stod(text.substr(at + label.size(), 24));
}

TEST(IntegratedProgram, SingleCrystalExampleSimulatesAndRefinesBack) {
  const fs::path dir = scratch_sx("example");
  copy_example(dir);
  const Run_Result sim = run_program(dir, {"pbso4sx"});
  ASSERT_EQ(sim.status, 0) << sim.output;
  EXPECT_NE(sim.output.find("Simulation of single crystal intensities"), std::string::npos);
  const std::string data = read_file(dir / "pbso4sx.int");
  // Title, format, header comment and values, column comment, then one line per reflection.
  const auto lines = lines_of(data);
  ASSERT_GT(lines.size(), 5u);
  EXPECT_EQ(lines[1], "(3i4,2f13.4,i3,4f8.4)");
  EXPECT_EQ(lines.size() - 5, 755u);
  // The simulation's own control file, rewritten in the multi-pattern layout with the range
  // line of pattern 1, runs again to the same data.
  const std::string rewritten = read_file(dir / "pbso4sx.pcr");
  ASSERT_NE(rewritten.find("NPATT"), std::string::npos);
  ASSERT_NE(rewritten.find("Sent0  -> Patt#: 1"), std::string::npos);
  ASSERT_EQ(run_program(dir, {"pbso4sx"}).status, 0);
  EXPECT_EQ(read_file(dir / "pbso4sx.int"), data);

  const Run_Result fit = run_program(dir, {"pbso4sxfit", "pbso4sx"});
  ASSERT_EQ(fit.status, 0) << fit.output;
  EXPECT_NE(fit.output.find("Convergence reached at this CYCLE"), std::string::npos) << fit.output;
  const Summary s = read_summary(dir / "pbso4sxfit.sum");
  const std::vector<Published_Atom> truth = {{"Pb", 0.1879, 0.25, 0.1673, 0.001},
                                             {"S", 0.0633, 0.25, 0.6842, 0.001},
                                             {"O1", 0.9083, 0.25, 0.5958, 0.001},
                                             {"O2", 0.1943, 0.25, 0.5433, 0.001},
                                             {"O3", 0.0810, 0.0265, 0.8089, 0.001}};
  Summary cell_s = s;
  cell_s.cell = {8.48, 5.398, 6.958};
  expect_structure(cell_s, truth);
  for (const char* b : {"Pb", "S", "O3"}) EXPECT_NEAR(s.atoms.at(b).b, 0.79, 0.002) << b;
  const std::string sum = read_file(dir / "pbso4sxfit.sum");
  EXPECT_LT(value_after(sum, " =>    RF2 -factor :"), 0.01) << sum;
  // Scale and extinction are back in the written control file.
  const std::string pcr = read_file(dir / "pbso4sxfit.pcr");
  EXPECT_NE(pcr.find("\n   2.000       0.000"), std::string::npos) << pcr;
  EXPECT_NE(pcr.find("\n   4.000       0.000"), std::string::npos) << pcr;
  // The final reflection lists.
  EXPECT_TRUE(fs::exists(dir / "pbso4sxfit.prf"));
  EXPECT_NE(read_file(dir / "pbso4sxfit_bad_refl.hkl").find("LIST OF REFLECTIONS WITH DELTA/SIGMA"), std::string::npos);

  // The written control file runs again and continues: its first cycle starts where the last
  // one ended.
  const double chi2_written = value_after(pcr, "Current global Chi2 (Bragg contrib.) =");
  ASSERT_GE(chi2_written, 0.0);
  const Run_Result again = run_program(dir, {"pbso4sxfit", "pbso4sx"});
  ASSERT_EQ(again.status, 0) << again.output;
  const double chi2_first = value_after(again.output, "Chi2(Intens):");
  EXPECT_NEAR(chi2_first, chi2_written, 1e-6 + 1e-3 * chi2_written);
  EXPECT_NE(again.output.find("Convergence reached at this CYCLE !!!!: CYCLE No.       1"), std::string::npos) << again.output;
}

// The example's simulated intensities made to misfit: every third one 3 % low, every third one
// 3 % high, with a standard deviation of 1 % + 0.02, so that the refinement ends with a chi2 well
// above 1 (about 2.7) and its standard deviations are scaled by sqrt(chi2).
void write_misfitting_intensities(const fs::path& dir) {
  ASSERT_EQ(run_program(dir, {"pbso4sx"}).status, 0);
  std::vector<std::string> lines = lines_of(read_file(dir / "pbso4sx.int"));
  ASSERT_GT(lines.size(), 5u);
  for (std::size_t k = 5; k < lines.size(); ++k) {
    std::string& l = lines[k];
    ASSERT_GT(l.size(), 38u) << l;
    const double f2 = std::stod(l.substr(12, 13));
    const double shifted = f2 * (1.0 + 0.03 * (static_cast<int>((k - 5) % 3) - 1));
    char fields[40];
    std::snprintf(fields, sizeof fields, "%13.4f%13.4f", shifted, 0.01 * f2 + 0.02);
    l = l.substr(0, 12) + fields + l.substr(38);
  }
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  write_text(dir / "pbso4sx.int", text);
}

// The lines of the listing that give each refined parameter's final value and deviation.
std::vector<std::string> final_parameter_lines(const fs::path& listing) {
  std::vector<std::string> out;
  for (const std::string& l : lines_of(read_file(listing)))
    if (l.find("->  Parameter number") != std::string::npos && l.find("+/-") != std::string::npos) out.push_back(l);
  return out;
}

TEST(IntegratedProgram, SingleCrystalDeviationsAreTheSameInBothLayoutsOfTheControlFile) {
  const fs::path dir = scratch_sx("layouts");
  copy_example(dir);
  write_misfitting_intensities(dir);
  if (HasFatalFailure()) return;
  // One refinement under two codes: a title beginning with COMM keeps the written control file
  // in the single-pattern layout, any other title has it written in the multi-pattern layout.
  const std::string start = read_file(dir / "pbso4sxfit.pcr");
  write_text(dir / "single.pcr", "COMM " + start);
  write_text(dir / "multi.pcr", start);
  for (const char* code : {"single", "multi"}) {
    const Run_Result first = run_program(dir, {code, "pbso4sx"});
    ASSERT_EQ(first.status, 0) << code << "\n" << first.output;
  }
  EXPECT_EQ(read_file(dir / "single.pcr").find("\nNPATT"), std::string::npos);
  EXPECT_NE(read_file(dir / "multi.pcr").find("\nNPATT"), std::string::npos);
  // Both written files hold the same refined values; run from them, each layout is read and
  // refined again and must give every parameter the same value and standard deviation.
  for (const char* code : {"single", "multi"}) {
    const Run_Result again = run_program(dir, {code, "pbso4sx"});
    ASSERT_EQ(again.status, 0) << code << "\n" << again.output;
    EXPECT_NE(again.output.find("Convergence reached at this CYCLE"), std::string::npos) << again.output;
  }
  const std::vector<std::string> single = final_parameter_lines(dir / "single.out");
  EXPECT_EQ(single.size(), 16u);
  EXPECT_EQ(final_parameter_lines(dir / "multi.out"), single);
  // The fit ends with chi2 well above 1: the deviations compared are the ones scaled by it.
  const std::string sum = read_file(dir / "multi.sum");
  EXPECT_GT(value_after(sum, " =>    Chi2(Intens):"), 2.0) << sum;
}

// The value text of a data item of a CIF ("?" when it waits for one), or "" when it is absent.
std::string cif_item(const std::string& cif, const std::string& name) {
  for (const std::string& l : lines_of(cif)) {
    if (l.rfind(name + " ", 0) != 0) continue;
    const std::size_t at = l.find_first_not_of(' ', name.size());
    return at == std::string::npos ? std::string() : l.substr(at, l.find_last_not_of(' ') + 1 - at);
  }
  return "";
}

// The single-crystal report leaves its refinement items to the user.
TEST(IntegratedProgram, SingleCrystalReportLeavesItsRefinementItemsToTheUser) {
  const fs::path dir = scratch_sx("report");
  copy_example(dir);
  write_misfitting_intensities(dir);
  if (HasFatalFailure()) return;
  // Rpa = -1: the structure report is written.
  std::string pcr = read_file(dir / "pbso4sxfit.pcr");
  pcr = replace_start(pcr, "   0   0   1   0   1   0   0   0   0   1   0   0",
                      "   0   0   1   0   1   0   0   0   0   1   0  -1");
  write_text(dir / "pbso4sxfit.pcr", pcr);
  const Run_Result fit = run_program(dir, {"pbso4sxfit", "pbso4sx"});
  ASSERT_EQ(fit.status, 0) << fit.output;
  const std::string sum = read_file(dir / "pbso4sxfit.sum"), cif = read_file(dir / "pbso4sxfit.cif");
  ASSERT_FALSE(cif.empty());
  const double chi2 = value_after(sum, " =>    Chi2(Intens):");
  ASSERT_GT(chi2, 1.0) << sum;
  for (const char* name : {"_refine_ls_R_Fsqd_factor", "_refine_ls_R_factor_all", "_refine_ls_wR_factor_all",
                           "_refine_ls_goodness_of_fit_all", "_refine_ls_number_reflns", "_refine_ls_number_parameters",
                           "_refine_ls_number_restraints"})
    EXPECT_EQ(cif_item(cif, name), "?") << name;
  // So do the items that the run does not know.
  for (const char* name : {"_refine_ls_R_I_factor", "_refine_ls_restrained_S_all", "_refine_ls_number_constraints"})
    EXPECT_EQ(cif_item(cif, name), "?") << name;
  EXPECT_NE(cif.find("\n_refine_ls_R_factor_gt               ?   # Not in version 2.0.1\n"), std::string::npos);
}

// A malformed intensity file stops the run with its file and line; the results of the earlier
// run stay, and the listing files are those of the failed run.
TEST(IntegratedProgram, MalformedIntensityFileStopsAndKeepsEarlierResults) {
  const fs::path dir = scratch_sx("malformed");
  copy_example(dir);
  ASSERT_EQ(run_program(dir, {"pbso4sx"}).status, 0);
  ASSERT_EQ(run_program(dir, {"pbso4sxfit", "pbso4sx"}).status, 0);
  const std::string out = read_file(dir / "pbso4sxfit.out"), sum = read_file(dir / "pbso4sxfit.sum"),
                    prf = read_file(dir / "pbso4sxfit.prf"), pcr = read_file(dir / "pbso4sxfit.pcr");
  const std::string good = read_file(dir / "pbso4sx.int");
  struct Bad {
    const char* what;
    std::function<std::string(std::string)> edit;
    std::string message;
  };
  // Line 7 is the second reflection line.
  auto line_replaced = [](std::string t, int n, const std::string& with) {
    std::size_t at = 0;
    for (int k = 1; k < n; ++k) at = t.find('\n', at) + 1;
    const std::size_t e = t.find('\n', at);
    return t.replace(at, e - at, with);
  };
  const std::vector<Bad> bad = {
      {"non-numeric", [&](std::string t) { return line_replaced(t, 7, "   0   1   1       0.1x33       0.1000  1"); },
       "(file pbso4sx.int, line 7)"},
      {"truncated header", [](std::string t) { return t.substr(0, t.find("  0.8000") + 12); }, "(file pbso4sx.int, line 4)"},
      {"more reflections than the limit", [](std::string t) { return t; },  " Too many reflections, more than :"},
  };
  for (const Bad& b : bad) {
    write_text(dir / "pbso4sx.int", b.edit(good));
    fs::remove(dir / "tavrel.dim");
    if (std::string(b.what) == "more reflections than the limit")
      write_text(dir / "tavrel.dim", "MaxPOINT = 70000 !\nMaxREFLX = 300 !\nMaxPARAM = 500 !\nMaxOVERL = 2024 !\n");
    const Run_Result r = run_program(dir, {"pbso4sxfit", "pbso4sx"});
    EXPECT_NE(r.status, 0) << b.what;
    EXPECT_NE(r.output.find(b.message), std::string::npos) << b.what << "\n" << r.output;
    // The listing files are those of the failed run, as far as it wrote them.
    for (const char* f : {"pbso4sxfit.out", "pbso4sxfit.sum"}) {
      const std::string text = read_file(dir / f);
      EXPECT_NE(text, f == std::string("pbso4sxfit.out") ? out : sum) << b.what << " " << f;
      EXPECT_NE(text.find(" => PCR file code: pbso4sxfit"), std::string::npos) << b.what << " " << f;
    }
    EXPECT_EQ(read_file(dir / "pbso4sxfit.prf"), prf) << b.what;
    EXPECT_EQ(read_file(dir / "pbso4sxfit.pcr"), pcr) << b.what;
  }
}

}  // namespace

namespace {

TEST(IntegratedProgram, PowderClustersOfTheExampleRefineBack) {
  const fs::path dir = scratch_sx("clusters");
  const fs::path example = fs::path(KSX_EXAMPLES_DIR) / "pbso4_clusters";
  for (const char* f : {"pbso4clsim.pcr", "pbso4clfit.pcr", "pbso4cl.int"}) fs::copy_file(example / f, dir / f);
  // The shipped clusters are the sums of the simulated single intensities.
  ASSERT_EQ(run_program(dir, {"pbso4clsim"}).status, 0);
  std::map<std::array<int, 3>, double> single;
  for (const std::string& l : lines_of(read_file(dir / "pbso4clsim.int")))
    if (l.size() > 25 && l[0] != '!' && l[0] != '(' && l.find("PbSO4") == std::string::npos && l.find("1.9090") == std::string::npos)
      single[{std::stoi(l.substr(0, 4)), std::stoi(l.substr(4, 4)), std::stoi(l.substr(8, 4))}] = std::stod(l.substr(12, 13));
  ASSERT_EQ(single.size(), 139u);
  double sum = 0.0;
  int clusters = 0;
  const auto shipped = lines_of(read_file(dir / "pbso4cl.int"));
  for (std::size_t k = 5; k < shipped.size(); ++k) {
    const std::string& l = shipped[k];
    sum += single.at({std::stoi(l.substr(0, 4)), std::stoi(l.substr(4, 4)), std::stoi(l.substr(8, 4))});
    const double fo = std::stod(l.substr(12, 13));
    if (fo < 0.0) continue;
    EXPECT_NEAR(fo, sum, 1e-3) << l;
    sum = 0.0;
    ++clusters;
  }
  EXPECT_EQ(clusters, 99);

  const Run_Result fit = run_program(dir, {"pbso4clfit", "pbso4cl"});
  ASSERT_EQ(fit.status, 0) << fit.output;
  EXPECT_NE(fit.output.find("Convergence reached at this CYCLE"), std::string::npos) << fit.output;
  Summary s = read_summary(dir / "pbso4clfit.sum");
  s.cell = {8.48, 5.398, 6.958};
  expect_structure(s, {{"Pb", 0.1879, 0.25, 0.1673, 0.002},
                       {"S", 0.0633, 0.25, 0.6842, 0.002},
                       {"O1", 0.9083, 0.25, 0.5958, 0.002},
                       {"O2", 0.1943, 0.25, 0.5433, 0.002},
                       {"O3", 0.0810, 0.0265, 0.8089, 0.002}});
  EXPECT_NE(read_file(dir / "pbso4clfit.pcr").find("\n   2.000       0.000"), std::string::npos);
  // The members of a cluster are listed with their multiplicities before the observation.
  EXPECT_NE(read_file(dir / "pbso4clfit.out").find(" => Ical= scale*j*LP*Corr*F2  (C.W.)"), std::string::npos);
}

}  // namespace
