// Powder CIF profiles written here from the PbSO4 counts and loaded as result files.
#include <cmath>
#include <sstream>

#include "graviel/import/raw_readers.h"
#include "graviel/testing/all_units.h"
#include "graviel/plot/x_space.h"
#include "graviel_fixture.h"
#include "graviel_samples.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

// Written to full double precision because the Bragg angles and 2 pi / d figures below are
// compared within 1e-9.
constexpr double Pi = 3.14159265358979323846;

// Skips the two heading lines and reads at most n numbers, stopping early at the end of the file
// or at text that is no number. The result can therefore be shorter than n, or empty when the file
// does not open; a caller that indexes it must check the count first.
std::vector<double> pbso4(std::size_t n) {
  std::ifstream in(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "PBSO4.XRA");
  std::string l;
  std::getline(in, l);
  std::getline(in, l);
  std::vector<double> v;
  for (double c; v.size() < n && in >> c;) v.push_back(c);
  return v;
}

using graviel_test::load_cif;

// Puts a job in the state a CIF load is tested from. A test may call it again between loads, as
// the capitals and counting tests do, so that nothing in the two import flags carries over from
// the load before.
void start(graviel::Graviel_Job& G) {
  platform::Script s;
  // Fifty box answers are queued because a refused file raises message boxes, and one test sends
  // many such files through a single start.
  for (int i = 0; i < 50; ++i) s.box();
  graviel_test::start(G, std::move(s), 6, 400, 100);
  // A file with several diffractograms sets this flag, and the tests read it back after a load, so
  // it has to begin false.
  G.Data_Import.refinement_prf_mode = false;
  G.Data_Import.wavelength_known = false;
}

TEST(GravielCIF, TwoThetaProfileWithReflections) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start(G);
  const auto dir = graviel_test::scratch("cif");
  // If fewer than 50 counts were read, the file written below would have fewer points, and the
  // assertion on 50 points would end the test before c is indexed past its end.
  const std::vector<double> c = pbso4(50);
  std::ostringstream o;
  o << "data_pbso4\n_pd_block_id\n  PbSO4|test\n_diffrn_radiation_wavelength 1.5406\n\nloop_\n"
    << "_pd_proc_2theta_corrected\n_pd_proc_intensity_total\n_pd_calc_intensity_total\n";
  // The stream prints six significant digits, enough for every x here (the last is 10.0 + 0.025 *
  // 49 = 11.225). The counts are compared exactly after loading, so they too must fit in six
  // digits.
  for (std::size_t i = 0; i < c.size(); ++i) {
    const double x = 10.0 + 0.025 * i;
    // The fourth point's observed count carries "(36)"; the reader has to drop it, since Y(4, 1)
    // is compared with the bare count.
    if (i == 3) o << x << " " << c[i] << "(36) " << c[i] - 1 << "\n";  // with its uncertainty
    else o << x << " " << c[i] << " " << c[i] - 1 << "\n";
    // An extra row at x = 10.135 with "." for the observed intensity. It must be skipped whole: if
    // it were kept there would be 51 points, and each index from 7 on would be shifted by one.
    if (i == 5) o << x + 0.01 << " . " << c[i] << "\n";  // not a point
  }
  // An item name straight after the last row, with no blank line between, has to end the profile
  // loop. The reflection loop then follows, with a negative index and two d spacings, 2.0 and 1.5.
  o << "_pd_proc_number_of_points 50\n\nloop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n"
    << "_refln_F_squared_meas\n_refln_F_squared_calc\n_refln_phase_calc\n_refln_d_spacing\n"
    << "1 0 1 100.5 99.0 0.0 2.0\n-2 1 0 50.0 51.0 180.0 1.5\n\n";
  graviel_test::write_file(dir / "p.cif", o.str());
  ASSERT_TRUE(load_cif(G, dir / "p.cif"));
  EXPECT_TRUE(G.Data_Import.cif_loaded);
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "PbSO4|test");
  EXPECT_DOUBLE_EQ(G.Graviel_Params.longueur_d_onde(1), 1.5406);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 50);
  // Column 1 holds the observed and column 2 the calculated curve; column 3, the difference, must
  // have the same x as column 1. The 1e-9 on x allows for the decimal text being read back into a
  // double.
  for (int i = 1; i <= 50; ++i) {
    EXPECT_NEAR(G.Graviel_Params.X(i, 1), 10.0 + 0.025 * (i - 1), 1e-9);
    EXPECT_EQ(G.Graviel_Params.X(i, 3), G.Graviel_Params.X(i, 1));
    EXPECT_EQ(G.Graviel_Params.Y(i, 1), c[static_cast<std::size_t>(i - 1)]);
    EXPECT_EQ(G.Graviel_Params.Y(i, 2), c[static_cast<std::size_t>(i - 1)] - 1);
  }
  // Slot 4 holds the reflections, placed by Bragg's law from d and the wavelength: 2 asin(1.5406 /
  // (2 d)). For d = 2.0 the sine is 0.38515 and the angle 45.31 degrees; for d = 1.5 they are
  // 0.51353 and about 61.80 degrees.
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(4), 2);
  EXPECT_NEAR(G.Graviel_Params.X(1, 4), 2.0 * std::asin(1.5406 / 4.0) * 180.0 / Pi, 1e-9);  // about 45.31
  EXPECT_NEAR(G.Graviel_Params.X(1, 4), 45.31, 0.01);
  EXPECT_NEAR(G.Graviel_Params.X(2, 4), 2.0 * std::asin(1.5406 / 3.0) * 180.0 / Pi, 1e-9);
  // Whole indices are written in four-character fields, so the label is 14 characters long with
  // its parentheses.
  EXPECT_EQ(G.Graviel_Params.H_ref(1).hkl, "(   1   0   1)");
  EXPECT_EQ(G.Graviel_Params.H_ref(2).hkl, "(  -2   1   0)");
  EXPECT_EQ(G.Graviel_Params.H_ref(2).F2_obs, 50.0);
  EXPECT_EQ(G.Graviel_Params.H_ref(2).F2_calc, 51.0);
  EXPECT_EQ(G.Graviel_Params.H_ref(2).F_phase, 180.0);
  EXPECT_EQ(G.Graviel_Params.H_ref(1).i_phase, 1);  // no phase column: all in row 1
  EXPECT_EQ(G.Data_Import.n_phases, 1);
  EXPECT_EQ(G.Plot_State.Npat, 4);
  // The plot limits are the first and the last x of the profile, here 10.0 and 11.225.
  EXPECT_EQ(G.Data_Import.x_plot_min, 10.0);
  EXPECT_NEAR(G.Data_Import.x_plot_max, 10.0 + 0.025 * 49, 1e-9);
  EXPECT_FALSE(G.Data_Import.refinement_prf_mode);  // one diffractogram

  // Names are compared with their case: a profile loop named in capitals is no profile loop,
  // and the file has no profile points.
  start(G);
  std::string upper = o.str();
  // Both spellings are 24 characters long, so the rest of the file keeps its layout and the case
  // of this one name is the sole difference from the file that loaded.
  upper.replace(upper.find("_pd_calc_intensity_total"), 24, "_PD_CALC_INTENSITY_TOTAL");
  graviel_test::write_file(dir / "u.cif", upper);
  EXPECT_FALSE(load_cif(G, dir / "u.cif"));
  EXPECT_TRUE(G.Data_Import.cif_loaded);  // its diffractograms were counted: still a CIF load
}

// The indices of a reflection label in their fields: one too wide shows asterisks.
TEST(GravielCIF, ReflectionLabelsInTheirFields) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start(G);
  const auto dir = graviel_test::scratch("cif_labels");
  // The first reflection has whole indices and the second has fractional ones, which select two
  // different label layouts.
  const std::string text =
      "data_x\n_pd_block_id x\n_diffrn_radiation_wavelength 1.5406\nloop_\n_pd_proc_2theta_corrected\n"
      "_pd_proc_intensity_total\n_pd_calc_intensity_total\n10.0 5 4\n10.1 6 5\n\nloop_\n_refln_index_h\n"
      "_refln_index_k\n_refln_index_l\n_refln_F_squared_meas\n_refln_F_squared_calc\n_refln_phase_calc\n"
      "_refln_d_spacing\n10000 0 1 1.0 1.0 0.0 2.0\n-1234.50 0.5 0.0 1.0 1.0 0.0 2.0\n\n";
  graviel_test::write_file(dir / "l.cif", text);
  ASSERT_TRUE(load_cif(G, dir / "l.cif"));
  // 10000 needs five characters and its field has four, so the field is filled with asterisks
  // while the other two indices stay readable.
  EXPECT_EQ(G.Graviel_Params.H_ref(1).hkl, "(****   0   1)");
  // One fractional index puts all three in seven-character fields with two decimals: 0.0 becomes "
  // 0.00". -1234.50 needs eight characters and so gives seven asterisks. The expected label is the
  // opening parenthesis plus three fields, 22 characters.
  EXPECT_EQ(G.Graviel_Params.H_ref(2).hkl, "(*******   0.50   0.00");
}

// A value longer than 16 characters is read whole, its exponent included.
TEST(GravielCIF, LongValuesAreReadWhole) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start(G);
  const auto dir = graviel_test::scratch("cif_long");
  // The first 16 characters of the first long value are "1.23456789012345", its mantissa without
  // the exponent, so a read cut there would still succeed but give 1.23 instead of 1234.57. The
  // second long value stands in the calculated column, so both intensity columns are tried.
  const std::string text =
      "data_x\n_pd_block_id x\nloop_\n_pd_proc_2theta_corrected\n_pd_proc_intensity_total\n"
      "_pd_calc_intensity_total\n10.0 1.23456789012345E+03 4\n10.1 6 1.2345678901234567890E+02\n\n";
  graviel_test::write_file(dir / "v.cif", text);
  ASSERT_TRUE(load_cif(G, dir / "v.cif"));
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 2);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, 1), 1234.56789012345);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(2, 2), 123.45678901234567890);
}

// Here the file gives both a time of flight and a d spacing for each point. The test moves between
// the two axes several times, so each step depends on the state left by the one before it and the
// order of the calls matters.
TEST(GravielCIF, TimeOfFlightSwapsToDSpacingAndBack) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start(G);
  const auto dir = graviel_test::scratch("cif_tof");
  std::ostringstream o;
  // The list of diffractograms heads the file; each has its own block after it.
  o << "data_global\n_pd_block_diffractogram_id\n a\n b\n c\n\ndata_a\n_pd_block_id tof\nloop_\n_pd_meas_time_of_flight\n_pd_proc_d_spacing\n"
    << "_pd_meas_intensity_total\n_pd_calc_intensity_total\n";
  // Point i + 1 has time 5000 + 100 i and d = 1.0 + 0.02 i: the third point is 5200 with d 1.04,
  // the fifth 5400 with d 1.08. These two points are followed through the axis changes below.
  for (int i = 0; i < 5; ++i) o << 5000 + 100 * i << " " << 1.0 + 0.02 * i << " " << 10 * i << " " << 9 * i << "\n";
  // This loop has a phase column, unlike the one in the 2theta test, and its rows name phases 1
  // and 2. The second row's 0.5 gives the whole label decimals.
  o << "\nloop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_pd_refln_phase_id\n_refln_d_spacing\n"
    << "1 1 0 1 1.05\n2.0 0.5 0 2 1.02\n";
  graviel_test::write_file(dir / "t.cif", o.str());
  ASSERT_TRUE(load_cif(G, dir / "t.cif"));
  // The three lines a, b and c after the list name are counted, although one diffractogram block
  // follows. More than one turns the refinement mode on and selects the first pattern.
  EXPECT_EQ(G.Raw_Readers.n_refinement_prf, 3);
  EXPECT_TRUE(G.Data_Import.refinement_prf_mode);
  EXPECT_EQ(G.Data_Import.prf_index, 1);
  EXPECT_EQ(G.Raw_Readers.cif_pattern_index, 1);
  EXPECT_TRUE(G.Plot_State.data_tof);
  // On the time axis slot 4 reports no points, but the reflections are already stored:
  // reference_npts keeps their number and X(2, 4) their d, ready for the change to d.
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(4), 0);  // reflections shown in d only
  EXPECT_EQ(G.Data_Import.reference_npts, 2);
  EXPECT_EQ(G.Data_Import.n_phases, 2);
  EXPECT_EQ(G.Graviel_Params.H_ref(2).hkl, "(   2.00   0.50   0.00");
  EXPECT_EQ(G.Graviel_Params.X(2, 4), 1.02);
  // After the swap x is the d column, and the two reflections become visible because their
  // positions are d values.
  passage_tof_d_cif(G);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(3, 1), 1.04);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(4), 2);
  EXPECT_EQ(G.Graviel_Params.data_file(4).title, "Bragg_position");
  passage_d_tof_cif(G);
  // The way back must restore the time exactly as read, hence the exact comparison, and hide the
  // reflections again.
  EXPECT_EQ(G.Graviel_Params.X(3, 1), 5200.0);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(4), 0);
  // A second round trip shows that the swap loses nothing: the times are back in column 2 and the
  // d values back in tmp_X.
  passage_tof_d_cif(G);
  passage_d_tof_cif(G);
  EXPECT_EQ(G.Graviel_Params.X(5, 2), 5400.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.tmp_X(5), 1.08);
  // The X-space change goes through the file's own d values, there and back.
  G.Plot_State.prof_fit_type.CIF = true;
  // With this coefficient at 0 the expected figures still follow from the file's d column: for the
  // third point q = 2 pi / 1.04, about 6.0415.
  G.Calc_State.coef_p1 = 0;
  transf_x_space(G, "tof", "q");
  // Checked before the figures, which mean nothing if the conversion was not carried through.
  ASSERT_TRUE(G.X_Space.x_space_chain_done);
  EXPECT_NEAR(G.Graviel_Params.X(3, 1), 2.0 * Pi / 1.04, 1e-9);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(4), 2);
  // From q the d values lead back to the file's times, 5200 for the third point, and the
  // reflections are hidden as they were after loading.
  transf_x_space(G, "q", "tof");
  ASSERT_TRUE(G.X_Space.x_space_chain_done);
  EXPECT_NEAR(G.Graviel_Params.X(3, 1), 5200.0, 1e-9);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(4), 0);
}

// The same profile in the layouts CIF allows: names in comments and text fields are not items,
// a value may stand on the line after its name, and a loop row may run over several lines.
TEST(GravielCIF, ProfileReadAsCifTokens) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start(G);
  const auto dir = graviel_test::scratch("cif_tokens");
  // The comment and the text field between semicolons hold decoys: a wrong block id, a wavelength
  // of 9.9, a loop_ and two column names. Further down, nine values on three lines make three
  // profile rows, (10.0, 100, 99), (10.1, 101, 100) and (10.2, 102, 101), and the second
  // reflection is split after its second index.
  const std::string text =
      "# _pd_block_id wrong _diffrn_radiation_wavelength 9.9\n"
      "data_p\n"
      "_publ_section_comment\n"
      ";\n"
      "loop_\n"
      "_pd_calc_intensity_total\n"
      "_refln_d_spacing 1.0\n"
      ";\n"
      "_pd_block_id\n"
      "'Pb S O4|two words'\n"
      "_diffrn_radiation_wavelength\n"
      "  1.5406  # Cu\n"
      "loop_\n"
      "_pd_proc_2theta_corrected _pd_proc_intensity_total\n"
      "# _pd_meas_time_of_flight\n"
      "_pd_calc_intensity_total\n"
      "10.0 100 99\n"
      "10.1\n"
      "  101 100 10.2 102 101\n"
      "loop_ _refln_index_h _refln_index_k _refln_index_l _refln_d_spacing\n"
      "1 0 1 2.0 -2 1\n"
      "0 1.5\n";
  graviel_test::write_file(dir / "tokens.cif", text);
  ASSERT_TRUE(load_cif(G, dir / "tokens.cif"));
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "'Pb S O4|two words'");  // the line after the name, whole
  EXPECT_DOUBLE_EQ(G.Graviel_Params.longueur_d_onde(1), 1.5406);
  // The loop's heading has a commented-out time-of-flight name. If it were taken as a column the
  // axis would be time and the nine values would no longer fall into rows of three.
  EXPECT_TRUE(G.Plot_State.data_2theta);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 3);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(2, 1), 10.1);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(2, 1), 101.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(3, 2), 101.0);
  // The second reflection, completed from the following line, must come out as -2 1 0 with d =
  // 1.5.
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(4), 2);
  EXPECT_EQ(G.Graviel_Params.H_ref(2).hkl, "(  -2   1   0)");
  EXPECT_NEAR(G.Graviel_Params.X(2, 4), 2.0 * std::asin(1.5406 / 3.0) * 180.0 / Pi, 1e-9);
}

// Each file must be refused with a box that names the file and gives the reason. Where a line
// number is expected it counts from 1 in the written text, so adding or removing a line in a case
// means changing its number too.
TEST(GravielCIF, BadFilesAreRefusedWithTheirLine) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start(G);
  const auto dir = graviel_test::scratch("cif_bad");
  const std::string loop = "loop_\n_pd_proc_2theta_corrected\n_pd_proc_intensity_total\n_pd_calc_intensity_total\n";
  struct Case {
    const char* name;
    std::string text;
    const char* words;
  } cases[] = {
      {"noid.cif", loop + "10 1 1\n", "'_pd_block_id' not detected"},
      {"nowave.cif", "_pd_block_id x\n" + loop + "10 1 1\n\nloop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_refln_d_spacing\n1 0 0 2.0\n",
       "Wavelength is missing in the CIF file."},
      {"badrow.cif", "_pd_block_id x\n" + loop + "10 1 1\n10.1 abc 1\n", "line 7"},
      {"noloop.cif", "_pd_block_id x\n_pd_calc_intensity_total\n", "Error reading CIF file"},
      {"noprofile.cif", "_pd_block_id x\n_diffrn_radiation_wavelength 1.54\n", "Error reading X, Yobs and Ycalc data in CIF file"},
      {"bigindex.cif", "_pd_block_id x\n_diffrn_radiation_wavelength 1.54\n" + loop + "10 1 1\n\nloop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_refln_d_spacing\n1 0 4294967297 2.0\n",
       "Error reading reflections in CIF file\n(line 14)"},
      {"dspacing.cif", "_pd_block_id x\nloop_\n_pd_proc_d_spacing\n_pd_proc_intensity_total\n_pd_calc_intensity_total\n2.0 1 1\n",
       "Error reading X, Yobs and Ycalc data in CIF file\n(line 3)"},
      // Energy alone is not shown either, and such a loop ends the read before a 2theta one after it.
      {"energy.cif", "_pd_block_id x\n" + loop + "10 1 1\nloop_\n_pd_proc_energy_incident\n_pd_proc_intensity_total\n"
       "_pd_calc_intensity_total\n2.0 1 1\n" + loop + "10 1 1\n", "Error reading X, Yobs and Ycalc data in CIF file\n(line 8)"},
      {"dshort.cif", "_pd_block_id x\nloop_\n_pd_proc_d_spacing\n_pd_proc_intensity_total\n_pd_calc_intensity_total\n2.0 1 1\n3.0 1\n",
       "Error reading X, Yobs and Ycalc data in CIF file\n(line 7)"},
      {"nan.cif", "_pd_block_id x\n" + loop + "10 1 1\n10.1 nan 1\n", "line 7"},
      // Only the observed intensity is read without an uncertainty in parentheses.
      {"wave_su.cif", "_pd_block_id x\n_diffrn_radiation_wavelength 1.5406(1)\n" + loop + "10 1 1\n10.1 1 1\n",
       "Error reading CIF file: _diffrn_radiation_walength"},
      {"calc_su.cif", "_pd_block_id x\n" + loop + "10 1(1) 1\n10.1 1 1(1)\n", "Error reading X, Yobs and Ycalc data in CIF file\n(line 7)"},
      {"x_su.cif", "_pd_block_id x\n" + loop + "10(1) 1 1\n", "Error reading X, Yobs and Ycalc data in CIF file\n(line 6)"},
      {"f2_su.cif", "_pd_block_id x\n_diffrn_radiation_wavelength 1.54\n" + loop + "10 1 1\n\nloop_\n_refln_index_h\n_refln_index_k\n"
       "_refln_index_l\n_refln_d_spacing\n_refln_F_squared_meas\n1 0 0 2.0 12.5(3)\n", "Error reading reflections in CIF file\n(line 15)"},
  };
  // The job is not restarted between files, so all the cases share one start's queue of box
  // answers.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    graviel_test::write_file(dir / k.name, k.text);
    // The record of boxes grows over the whole loop; those from this index on belong to the
    // current file.
    const std::size_t before = platform::Scripted.of("box").size();
    EXPECT_FALSE(load_cif(G, dir / k.name));
    const auto all = platform::Scripted.of("box");
    // A refusal without any box is a failure too, and the texts below would have nothing to
    // search.
    ASSERT_GT(all.size(), before);
    std::string seen;
    // Titles and texts are joined because the reason and the file name may stand in different
    // boxes or in either part of one.
    for (std::size_t i = before; i < all.size(); ++i) seen += all[i].box.title + " | " + all[i].box.text + "\n";
    EXPECT_NE(seen.find(k.words), std::string::npos) << seen;
    EXPECT_NE(seen.find(k.name), std::string::npos) << seen;
    // A refused file must leave no pattern in the plot.
    EXPECT_EQ(G.Plot_State.Npat, 0);
  }
}

// A file without _pd_block_id fails after its box, and its first and last x still give the plot
// limits.
TEST(GravielCIF, WithoutBlockIdThePlotLimitsAreStillSet) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start(G);
  const auto dir = graviel_test::scratch("cif_noid");
  graviel_test::write_file(dir / "noid.cif", "loop_\n_pd_proc_2theta_corrected\n_pd_proc_intensity_total\n"
                                             "_pd_calc_intensity_total\n10 1 1\n10.5 2 1\n11 3 1\n");
  // 50 and 60 lie outside the file's range, so finding 10 and 11 afterwards proves that the limits
  // came from the file although the load returns false.
  G.Data_Import.x_plot_min = 50.0;
  G.Data_Import.x_plot_max = 60.0;
  EXPECT_FALSE(load_cif(G, dir / "noid.cif"));
  EXPECT_EQ(G.Data_Import.x_plot_min, 10.0);
  EXPECT_EQ(G.Data_Import.x_plot_max, 11.0);
  fs::remove_all(dir);
}

}  // namespace

namespace {

// A powder CIF without a reflection loop takes three slots (observed, calculated, difference);
// with reflections, four.
TEST(GravielCIF, WithoutReflectionsThreeSlots) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start(G);
  const auto dir = graviel_test::scratch("cif_slots");
  std::ostringstream o;
  o << "data_1\n_pd_block_id p\n_diffrn_radiation_wavelength 1.5406\nloop_\n"
    << "_pd_proc_2theta_corrected\n_pd_proc_intensity_total\n_pd_calc_intensity_total\n";
  for (int i = 0; i < 5; ++i) o << 10 + i << " " << 100 + i << " 100\n";
  graviel_test::write_file(dir / "none.cif", o.str());
  // The pattern count is cleared before each load so that Npat counts the slots of that file
  // alone.
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 0;
  ASSERT_TRUE(load_cif(G, dir / "none.cif"));
  EXPECT_EQ(G.Plot_State.Npat, 3);
  EXPECT_EQ(G.Graviel_Params.data_file(3).title, "Yobs-Ycalc");
  // The same profile with two reflections added. The wavelength written above is needed now, as
  // the positions on a 2theta axis are computed from d.
  graviel_test::write_file(dir / "two.cif", o.str() + "\nloop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_refln_d_spacing\n"
                                                     "1 0 0 2.0\n0 1 1 1.5\n");
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 0;
  ASSERT_TRUE(load_cif(G, dir / "two.cif"));
  EXPECT_EQ(G.Plot_State.Npat, 4);
  EXPECT_EQ(G.Graviel_Params.data_file(4).title, "Bragg_position");
  fs::remove_all(dir);
}

// A loop that names two columns of one kind (two observed intensities, two abscissae) takes the
// later one; a name that only begins with a known one (its uncertainty) is no such column.
TEST(GravielCIF, TheLaterOfTwoColumnsOfOneKindIsTaken) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  start(G);
  const auto dir = graviel_test::scratch("cif_columns");
  // Each row holds x, then 100 + i and 200 + i under the two names being tried, then 50 as the
  // calculated intensity. A yobs of 200 thus means the second of the two columns was taken, and
  // 100 the first.
  const struct {
    const char* names;
    double x, yobs;
  } cases[] = {
      {"_pd_proc_intensity_total\n_pd_meas_intensity_total\n", 10.0, 200.0},
      {"_pd_meas_intensity_total\n_pd_proc_intensity_total\n", 10.0, 200.0},
      {"_pd_proc_intensity_total\n_pd_proc_intensity_total_su\n", 10.0, 100.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names);
    std::ostringstream o;
    o << "data_1\n_pd_block_id p\n_diffrn_radiation_wavelength 1.5406\nloop_\n_pd_proc_2theta_corrected\n" << c.names
      << "_pd_calc_intensity_total\n";
    for (int i = 0; i < 3; ++i) o << 10 + i << " " << 100 + i << " " << 200 + i << " 50\n";
    graviel_test::write_file(dir / "c.cif", o.str());
    G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 0;
    ASSERT_TRUE(load_cif(G, dir / "c.cif"));
    EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 1), c.x);
    EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, 1), c.yobs);
    // The calculated value must still be 50 when the uncertainty column before it is not used:
    // such a column is passed over but keeps its place in the row.
    EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, 2), 50.0);
  }
  // Two abscissae: the later, a time of flight, gives the points' x.
  std::ostringstream o;
  // Each row begins with 10 + i and 5000 + i, so x tells at once which of the two abscissae was
  // used.
  o << "data_1\n_pd_block_id p\nloop_\n_pd_proc_2theta_corrected\n_pd_meas_time_of_flight\n_pd_proc_intensity_total\n"
    << "_pd_calc_intensity_total\n";
  for (int i = 0; i < 3; ++i) o << 10 + i << " " << 5000 + i << " 100 90\n";
  graviel_test::write_file(dir / "x.cif", o.str());
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 0;
  ASSERT_TRUE(load_cif(G, dir / "x.cif"));
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 1), 5000.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(3, 1), 5002.0);
  fs::remove_all(dir);
}

// The diffractograms are counted by lines: the lines after the one that names the list, up to a
// blank line, whatever they hold; the name is matched as written, followed by a blank.
TEST(GravielCIF, DiffractogramsCountedByTheLinesAfterTheName) {
  // The counting routine is called directly here, without loading a profile, so the texts need no
  // valid loops or points.
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("cif_count");
  struct Case {
    const char* text;
    int count;
  };
  const Case cases[] = {
      {"data_global\n_pd_block_diffractogram_id\n a\n b\n c\n\ndata_a\n", 3},
      {"loop_\n  _pd_block_diffractogram_id\n_pd_block_id\n a x\n b y\n\ndata_a\n", 3},  // the second name counts too
      {"_pd_block_diffractogram_id a\n b\n\ndata_a\n", 1},                                // not the value on its own line
      {"_pd_block_diffractogram_id\n a\n b\n", 2},                                        // the end of the file ends the list
      {"# _pd_block_diffractogram_id list\n a\n b\n\n", 2},                               // found in any text of a line
      {"_PD_BLOCK_DIFFRACTOGRAM_ID\n a\n b\n\n", 0},
      {"_pd_block_diffractogram_idx\n a\n b\n\n", 0},
      {"data_a\n_pd_block_id x\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    start(G);
    graviel_test::write_file(dir / "n.cif", c.text);
    G.Plot_State.current_file_name = (dir / "n.cif").string();
    // Begins at 0 so that the 1 expected for several diffractograms must have been set by the
    // call; with a count of 0 or 1 it stays 0.
    G.Data_Import.prf_index = 0;
    lecture_fichier_cif_profile_nb_pattern(G);
    // Finding no list at all is no error: the read counts as good even when the number is 0.
    EXPECT_TRUE(G.Plot_State.Lecture_ok);
    EXPECT_EQ(G.Raw_Readers.n_refinement_prf, c.count);
    // One diffractogram is treated like none. The third case counts 1, since the value beside the
    // name is left out, and so the refinement mode stays off.
    EXPECT_EQ(G.Data_Import.refinement_prf_mode, c.count > 1);
    EXPECT_EQ(G.Data_Import.prf_index, c.count > 1 ? 1 : 0);
    // Closed before the next pass rewrites the same n.cif and has it counted again.
    G.Data_Import.data_unit.close();
  }
}

}  // namespace
