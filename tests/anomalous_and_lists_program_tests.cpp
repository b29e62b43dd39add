// Whole-program tests of what the listing and the reflection files report: the
// anomalous-dispersion terms that X-ray single-crystal jobs take at their own wavelength, the
// scattering factors supplied in the control file, the time-of-flight reflection lists with the
// peak positions of the plot files and the Gaussian FWHM, and the F2 of one reflection on the merged lines of the magnetic reflection file.
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "program_test_support.h"
#include "reflections/ksx_scattering_tables.h"

namespace {

using namespace program_tests;

std::vector<double> numbers_in(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

// f' and f'' of the listing's line of the X-ray species code (the last two values of the line).
std::pair<double, double> listed_anomalous_terms(const std::string& listing, const std::string& code) {
  for (const std::string& l : lines_of(listing))
    if (l.rfind(" " + code + " ", 0) == 0) {
      const std::vector<double> v = numbers_in(l.substr(code.size() + 1));
      if (v.size() == 13) return {v[11], v[12]};
    }
  ADD_FAILURE() << "no scattering line of " << code;
  return {0.0, 0.0};
}

// The single-crystal example as an X-ray job (Job 0) at the wavelength lambda (F8.4): the
// simulation writes the intensities, the refinement (Cry 1) reads them back with the wavelength
// of their header. Both list f' and f'' of Pb at that wavelength, whatever the pattern's.
TEST(AnomalousProgram, SingleCrystalXrayJobsTakeTheirWavelengthsColumn) {
  KSX_Scattering_Tables::Init_Anomalous_Table();
  const auto& pb = (*KSX_Scattering_Tables::Anomalous_Table)[82 - 1];
  const struct {
    const char* lambda;
    int column;
  } cases[] = {{"  0.7093", 4}, {"  2.2896", 1}};
  const fs::path example = fs::path(KSX_EXAMPLES_DIR) / "pbso4_single_crystal";
  for (const auto& c : cases) {
    const fs::path dir = scratch("anomalous_sx");
    std::string sim = read_file(example / "pbso4sx.pcr");
    sim = replace_start(sim, "   1   0   1   0   0", "   0   0   1   0   0");
    sim = replace_start(sim, "  0.8000", c.lambda);
    write_text(dir / "pbso4sx.pcr", sim);
    std::string fit = read_file(example / "pbso4sxfit.pcr");
    fit = replace_start(fit, "   1   0   1   0   0", "   0   0   1   0   0");
    fit = replace_start(fit, " 15  0.10", "  1  0.10");
    write_text(dir / "pbso4sxfit.pcr", fit);

    const Run_Result s = run_program(dir, {"pbso4sx"});
    ASSERT_EQ(s.status, 0) << s.output;
    const Run_Result r = run_program(dir, {"pbso4sxfit", "pbso4sx"});
    ASSERT_EQ(r.status, 0) << r.output;
    for (const char* out : {"pbso4sx.out", "pbso4sxfit.out"}) {
      const auto [fp, fpp] = listed_anomalous_terms(read_file(dir / out), "PB  ");
      EXPECT_NEAR(fp, pb.f_prime[c.column - 1], 5e-5) << out << " at" << c.lambda;
      EXPECT_NEAR(fpp, pb.f_double_prime[c.column - 1], 5e-5) << out << " at" << c.lambda;
    }
    fs::remove_all(dir);
  }
}

// The X-ray example with one scattering factor supplied (Nsc 1) that Pb names as its Typ: the
// atom scatters with it, a code that no table holds as well as a table key, and the table's
// line of Pb is not listed. Both runs give the same fit.
TEST(AnomalousProgram, SuppliedScatteringFactorIsTheSpeciesOfTheAtomNamingIt) {
  const struct {
    const char* code;
    const char* typ;
  } cases[] = {{"pbx", "pbx"}, {"pb", "PB "}};
  std::vector<std::string> fits;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const fs::path dir = scratch("supplied_factor");
    ASSERT_TRUE(prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA"));
    std::string pcr = read_file(dir / "pbso4.pcr");
    pcr = replace_start(pcr, "   0   5   1  20   0   0", "   0   5   1  20   0   1");
    pcr = replace_start(pcr, " 30  0.10", "  2  0.10");
    pcr = replace_start(pcr, "   50    !Number",
                        std::string("! Additional scattering factors for Pattern#  1\n") + c.code +
                            " -3.72538 8.94670 0\n"
                            "31.0617 0.6902 13.0637 2.3576 18.4420 8.6180 5.9696 47.2579 13.4118\n"
                            "   50    !Number");
    pcr = replace_start(pcr, "Pb     PB ", std::string("Pb     ") + c.typ);
    write_text(dir / "pbso4.pcr", pcr);
    const Run_Result r = run_program(dir, {"pbso4", "PBSO4.XRA"});
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string out = read_file(dir / "pbso4.out");
    EXPECT_NE(out.find(" => Number of scattering factors supplied:    1"), std::string::npos);
    std::string fit;
    for (const std::string& l : lines_of(out)) {
      EXPECT_NE(l.rfind(" PB   ", 0), 0u) << l;
      if (l.find("Rp,Rwp,Re and Chi2:") != std::string::npos) fit = l;
    }
    fits.push_back(fit);
    fs::remove_all(dir);
  }
  EXPECT_FALSE(fits[0].empty());
  EXPECT_EQ(fits[0], fits[1]);
}

// The time-of-flight example simulated without Lorentzian broadening (Gam-1 0), so that the
// peak's FWHM is its Gaussian FWHM, with the set-up reflection list (Ls1 1). Both reflection
// lists of the listing give the stored position of a reflection, Dtt1 d without the zero and
// the d^2 term of its peak at Zero + Dtt1 d + Dtt2 d^2 (Zero 10, Dtt1 7000, Dtt2 -1.5), and the
// final one gives HwG = Hw.
TEST(TofListsProgram, ReflectionListsGiveStoredPositionsAndGaussianFwhm) {
  const fs::path dir = scratch("tof_lists");
  std::string pcr = read_file(fs::path(KSX_EXAMPLES_DIR) / "tof_simulation" / "tofsim.pcr");
  pcr = replace_start(pcr, "   0   0   1   0   0   0   0   0   0   1", "   0   0   1   0   0   1   0   0   0   1");
  pcr = replace_start(pcr, "   0.000000   3.000000   0.000000", "   0.000000   0.000000   0.000000");
  write_text(dir / "tofsim.pcr", pcr);
  const Run_Result r = run_program(dir, {"tofsim"});
  ASSERT_EQ(r.status, 0) << r.output;
  const std::vector<std::string> lines = lines_of(read_file(dir / "tofsim.out"));
  const auto peak = [](double d) { return 10.0 + 7000.0 * d - 1.5 * d * d; };
  int setup_rows = 0, final_rows = 0;
  enum { None, Setup, Final } table = None;
  for (const std::string& l : lines) {
    if (l.find("Code    H   K   L   Mult       Hw     2theta/TOF       L-factor") != std::string::npos) {
      table = Setup;
      continue;
    }
    if (l.find("Code     H   K   L  Mult     Hw     2theta/TOF") != std::string::npos) {
      table = Final;
      continue;
    }
    const std::vector<double> v = numbers_in(l);
    if (table == Setup && v.size() == 12) {
      // No, Code, H, K, L, Mult, Hw, TOF, L-factor, d (F14.4), alpha, beta
      EXPECT_NEAR(v[7], peak(v[9]) - 10.0 + 1.5 * v[9] * v[9], 0.4) << l;  // d to 4 decimals
      ++setup_rows;
    } else if (table == Final && v.size() == 17) {
      // No, Code, H, K, L, Mult, Hw, TOF, Icalc, Iobs, Sigma, HwG, HwL, ETA, d, alpha, beta; the
      // stored position, without the zero (10) and the d^2 term of the peak.
      EXPECT_NEAR(v[7], peak(v[14]) - 10.0 + 1.5 * v[14] * v[14], 0.01) << l;
      EXPECT_NEAR(v[11], v[6], 0.002) << l;
      ++final_rows;
    } else if (!l.empty() && v.empty()) {
      table = None;
    }
  }
  EXPECT_GT(setup_rows, 100);
  EXPECT_GT(final_rows, 100);
  fs::remove_all(dir);
}

// The MnO simulation's magnetic phase with SAVE_MAG_STRF: every line of the magnetic reflection
// file, merged or not, gives the F2 of one of its reflections, |M_perp|^2 of the reflection with
// its scattering vector in the structure-factor file; merged lines (equal d and F2) sum the
// multiplicities of their reflections.
TEST(MagneticFileProgram, MergedLinesGiveTheF2OfOneReflection) {
  const fs::path dir = scratch("mno_merged_lines");
  ASSERT_TRUE(write_mno_simulation_saving_structure_factors(dir));
  const Run_Result sim = run_program(dir, {"mnosim"});
  ASSERT_EQ(sim.status, 0) << sim.output;
  // |M_perp|^2 by scattering vector.
  std::vector<std::pair<std::array<double, 3>, double>> perp;
  const std::vector<std::string> mstf = lines_of(read_file(dir / "mnosim_ph2.mstf"));
  for (std::size_t i = 5; i < mstf.size(); ++i) {
    const std::vector<double> v = numbers_in(mstf[i]);
    ASSERT_EQ(v.size(), 20u) << mstf[i];
    double p2 = 0.0;
    for (int k = 13; k < 19; ++k) p2 += v[k] * v[k];
    perp.push_back({{v[4], v[5], v[6]}, p2});
  }
  const std::vector<std::string> list = lines_of(read_file(dir / "mnosim2.hkl"));
  int lines = 0, merged = 0;
  for (std::size_t i = 6; i < list.size(); ++i) {
    const std::vector<double> e = numbers_in(list[i]);
    ASSERT_GE(e.size(), 11u) << list[i];
    int found = 0;
    double p2 = 0.0;
    for (const auto& [q, v] : perp)
      if (std::abs(q[0] - e[7]) < 1e-4 && std::abs(q[1] - e[8]) < 1e-4 && std::abs(q[2] - e[9]) < 1e-4) {
        ++found;
        p2 = v;
      }
    ASSERT_EQ(found, 1) << list[i];
    EXPECT_NEAR(e[6], p2, 2e-3 * p2 + 0.001) << list[i];
    EXPECT_NEAR(e[5], e[6], 0.002) << list[i];  // a simulation: observed = calculated
    // The reflections of the structure-factor file at this line's d and F2.
    int mates = 0;
    for (std::size_t j = 5; j < mstf.size(); ++j) {
      const std::vector<double> v = numbers_in(mstf[j]);
      if (std::abs(v[19] - e[10]) < 2e-5 && std::abs(perp[j - 5].second - p2) < 1e-3 * p2) ++mates;
    }
    if (mates > 1) ++merged;
    ++lines;
  }
  EXPECT_GT(lines, 30);
  EXPECT_GT(merged, 0);
  fs::remove_all(dir);
}

}  // namespace
