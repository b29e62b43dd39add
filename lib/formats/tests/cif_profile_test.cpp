// Powder profiles of CIF files: the values as written, read as CIF tokens; faults name their line;
// a profile written the way the refinement program writes its profile CIF reads back.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "formats/ksx_cif_profile.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace cp = KSX_Cif_Profile;
namespace pl = KSX_Pattern_Layouts;

namespace {

// Checks the reader of powder profiles in CIF text: points, calculated intensities, reflections,
// block title and wavelength, and the line named when something is wrong. The tests build the file
// as a vector of lines and hand it to read_cif_profile with the number of the line to start from,
// counted from 1. One read ends after the first reflection loop or at the end of the text and
// returns last_line, so a caller goes on from last_line + 1 to get the next block.
// read_diffractogram_list reports its own last_line in the same way, to be used before the first
// profile read.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// Only lengthens; a string already longer than n keeps all its characters, so a value is never
// cut.
std::string pad(std::string s, std::size_t n) {
  if (s.size() < n) s.resize(n, ' ');
  return s;
}

TEST(CifProfile, ProfileAndReflectionsAsWritten) {
  // The numbers beside the strings are the line numbers that the checks below refer to. Two decoys
  // come first: a block id inside a comment and a loop inside a text field, neither of which may
  // be read as data.
  const std::vector<std::string> lines = lines_of(
      "# _pd_block_id wrong\n"                         // 1
      "data_p\n"                                       // 2
      "_publ_section_comment\n"                        // 3
      ";\n"                                            // 4
      "loop_ _pd_calc_intensity_total\n"               // 5  (inside a text field)
      ";\n"                                            // 6
      "_pd_block_id\n"                                 // 7
      "'Pb S O4|two words'\n"                          // 8
      "_diffrn_radiation_wavelength  1.5406\n"         // 9
      "loop_\n"                                        // 10
      "_pd_proc_2theta_corrected _pd_proc_intensity_total\n"  // 11
      "_pd_calc_intensity_total\n"                     // 12
      "10.0 100(10) 99\n"                              // 13
      "10.05 . 7\n"                                    // 14 (not a point)
      "10.1\n"                                         // 15
      "  101 100 10.2 102 1.01e2\n"                    // 16
      "_pd_proc_number_of_points 3\n"                  // 17
      "loop_ _refln_index_h _refln_index_k _refln_index_l _pd_refln_phase_id\n"  // 18
      "_refln_F_squared_meas _refln_d_spacing\n"       // 19
      "1 0 1 1 50.5 2.0\n"                             // 20
      "-2 1 0 2 7 1.5\n"                               // 21
      "1.50 0.5 0 1 3 1.2\n"                           // 22
      "loop_ _pd_proc_2theta_corrected _pd_proc_intensity_total _pd_calc_intensity_total\n"  // 23
      "20 1 1\n");                                     // 24 (after the reflections: not read)
  cp::Cif_Profile_Read r;
  ASSERT_TRUE(cp::read_cif_profile(lines, 1, r)) << r.failure.line;
  EXPECT_EQ(r.title, "'Pb S O4|two words'");  // the line after the name, whole
  EXPECT_EQ(r.wavelength, 1.5406);
  EXPECT_EQ(r.x_kind, pl::X_Kind::Two_Theta);
  ASSERT_EQ(r.profiles.size(), 1u);
  const cp::Cif_Profile_Loop& p = r.profiles[0];
  EXPECT_EQ(p.points.x, (std::vector<double>{10.0, 10.1, 10.2}));
  // The uncertainty in brackets is dropped, so 100(10) counts as 100.
  EXPECT_EQ(p.points.y, (std::vector<double>{100.0, 101.0, 102.0}));
  EXPECT_EQ(p.calc, (std::vector<double>{99.0, 100.0, 101.0}));
  EXPECT_FALSE(p.has_d);
  // Each point remembers the line on which its row starts, not where it ends.
  EXPECT_EQ(p.lines, (std::vector<int>{13, 15, 16}));
  ASSERT_TRUE(r.reflection_loop);
  ASSERT_EQ(r.reflections.size(), 3u);
  // The indices are stored as real numbers.
  EXPECT_EQ(r.reflections[1].h, -2.0);
  EXPECT_FALSE(r.reflections[1].real_indices);
  EXPECT_EQ(r.reflections[1].phase, 2);
  EXPECT_EQ(r.reflections[1].f2_meas, 7.0);
  EXPECT_EQ(r.reflections[1].f2_calc, 0.0);  // no column: 0
  EXPECT_EQ(r.reflections[1].d, 1.5);
  EXPECT_EQ(r.reflections[1].line, 21);
  // One fractional index is enough to set the flag for the reflection: 1.50 and 0.5 here, while
  // the two rows before it are whole.
  EXPECT_TRUE(r.reflections[2].real_indices);
  EXPECT_EQ(r.reflections[2].k, 0.5);
  EXPECT_EQ(r.last_line, 22);  // the read ends with the first reflection loop

  // Read again from the line after the reflections: the next profile alone, to the end.
  ASSERT_TRUE(cp::read_cif_profile(lines, 23, r));
  // The second read starts the result afresh, so neither the title nor the reflections of the
  // first remain.
  EXPECT_FALSE(r.title);
  ASSERT_EQ(r.profiles.size(), 1u);
  EXPECT_EQ(r.profiles[0].points.x, std::vector<double>{20.0});
  EXPECT_FALSE(r.reflection_loop);
  EXPECT_EQ(r.last_line, 24);
}

TEST(CifProfile, TimeOfFlightWithDSpacingAndTheListOfDiffractograms) {
  const std::vector<std::string> lines = lines_of(
      "data_global\n_pd_block_diffractogram_id\n a\n b\n c\n\n"  // 1-6
      "data_a\n_pd_block_id tof\nloop_\n_pd_meas_time_of_flight\n_pd_proc_d_spacing\n"  // 7-11
      "_pd_meas_intensity_total\n_pd_calc_intensity_total\n"  // 12-13
      "5000 1.00 0 0\n5100 1.02 10 9\n");  // 14-15
  const cp::Cif_Diffractogram_List list = cp::read_diffractogram_list(lines);
  EXPECT_EQ(list.count, 3);
  EXPECT_EQ(list.last_line, 5);
  cp::Cif_Profile_Read r;
  ASSERT_TRUE(cp::read_cif_profile(lines, list.last_line + 1, r));
  EXPECT_EQ(r.x_kind, pl::X_Kind::Time_Of_Flight);
  ASSERT_EQ(r.profiles.size(), 1u);
  EXPECT_EQ(r.profiles[0].points.x_kind, pl::X_Kind::Time_Of_Flight);
  // The first point stays although both its intensities are zero; zero is a measured value, unlike
  // a dot.
  EXPECT_EQ(r.profiles[0].points.x, (std::vector<double>{5000.0, 5100.0}));
  EXPECT_TRUE(r.profiles[0].has_d);
  EXPECT_EQ(r.profiles[0].d, (std::vector<double>{1.0, 1.02}));
  EXPECT_EQ(r.last_line, 15);

  // A d-spacing column after the calculated intensities does not make a 2theta loop a
  // time-of-flight one; before them it does (the last abscissa name before them counts).
  for (const bool d_first : {false, true}) {
    const std::string d = "_pd_proc_d_spacing\n", calc = "_pd_calc_intensity_total\n";
    cp::Cif_Profile_Read k;
    // The same four numbers suit both column orders: with d first the calculated intensity is 2.0,
    // otherwise it is 4.
    ASSERT_TRUE(cp::read_cif_profile(lines_of("data_a\n_pd_block_id x\nloop_\n_pd_proc_2theta_corrected\n_pd_proc_intensity_total\n" +
                                                  (d_first ? d + calc : calc + d) + "10.0 5 4 2.0\n"),
                                     1, k));
    EXPECT_EQ(k.x_kind, d_first ? pl::X_Kind::Time_Of_Flight : pl::X_Kind::Two_Theta) << d_first;
  }

  // The block id is the rest of its name's line, words, quotes and comment included.
  cp::Cif_Profile_Read id;
  ASSERT_TRUE(cp::read_cif_profile(lines_of("data_a\n_pd_block_id   PbSO4 'two' words  # note  \n"), 1, id));
  // Only the blanks at the two ends are removed.
  EXPECT_EQ(id.title, "PbSO4 'two' words  # note");

  // The list as a loop column, and a file without one.
  EXPECT_EQ(cp::read_diffractogram_list(lines_of("loop_\n_pd_block_diffractogram_id\n_x\na 1\nb 2\n")).last_line, 5);
  EXPECT_EQ(cp::read_diffractogram_list(lines_of("data_a\n_pd_block_id x\n")).count, 0);
}

TEST(CifProfile, FaultsNameTheirLine) {
  const std::string loop = "loop_\n_pd_proc_2theta_corrected\n_pd_proc_intensity_total\n_pd_calc_intensity_total\n";
  const std::string refl = "loop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_refln_d_spacing\n";
  struct Case {
    const char* name;
    std::string text;
    cp::Cif_Part part;
    int line;
    // A value that cannot be read keeps the points before it, so "bad row" has 1. A loop whose
    // values do not fill its last row keeps none, so "short row" has 0 although its first row is
    // complete.
    std::size_t points;  // points of the last profile loop read before the fault
  } cases[] = {
      {"block id without value", "_pd_block_id\n", cp::Cif_Part::Block_Id, 1, 0},
      {"wavelength unknown", "_pd_block_id x\n_diffrn_radiation_wavelength\n ?\n", cp::Cif_Part::Wavelength, 3, 0},
      {"wavelength not a number", "_diffrn_radiation_wavelength Cu\n", cp::Cif_Part::Wavelength, 1, 0},
      {"wavelength NaN", "_diffrn_radiation_wavelength nan\n", cp::Cif_Part::Wavelength, 1, 0},
      {"column outside a loop", "_pd_block_id x\n_pd_calc_intensity_total 3\n", cp::Cif_Part::Loose_Column, 2, 0},
      {"bad row", "_pd_block_id x\n" + loop + "10 1 1\n10.1 abc 1\n", cp::Cif_Part::Profile, 7, 1},
      {"unknown intensity", loop + "10 ? 1\n", cp::Cif_Part::Profile, 5, 0},
      {"short row", loop + "10 1 1\n10.1 2\n", cp::Cif_Part::Profile, 6, 0},
      {"no observed column", "loop_\n_pd_proc_2theta_corrected\n_pd_calc_intensity_total\n10 1\n",
       cp::Cif_Part::Profile, 2, 0},
      {"no index column", "loop_\n_refln_index_h\n_refln_d_spacing\n1 2.0\n", cp::Cif_Part::Reflections, 2, 0},
      {"index not an integer", loop + "10 1 1\n" + refl + "1 0 x 2.0\n", cp::Cif_Part::Reflections, 11, 1},
      {"index beyond an int", refl + "1 0 99999999999 2.0\n", cp::Cif_Part::Reflections, 6, 0},
      {"short reflection row", refl + "1 0 1 2.0\n1 1\n", cp::Cif_Part::Reflections, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cp::Cif_Profile_Read r;
    EXPECT_FALSE(cp::read_cif_profile(lines_of(c.text), 1, r));
    EXPECT_EQ(r.failed, c.part);
    EXPECT_EQ(r.failure.line, c.line);
    EXPECT_TRUE(r.failure);
    // back() needs at least one profile; a fault before any profile loop leaves the vector empty
    // and counts as 0 points.
    EXPECT_EQ(r.profiles.empty() ? 0u : r.profiles.back().points.points(), c.points);
  }
}

// A profile block written as the refinement program writes its profile CIF: point ids, the
// abscissa of the pattern's unit (corrected 2theta, d-spacing or energy in eV), the observed counts
// with their uncertainty, calculated and background columns, the point count after the loop, then
// the reflections with multiplicity and observed status.
TEST(CifProfile, ProfileWrittenByTheRefinementProgramReadsBack) {
  namespace su = KSX_String_Utilities;
  // The names keep the trailing blanks of the written file, which the reader has to ignore. A
  // d-spacing as the only abscissa gives the kind Other, not the time of flight it gives when it
  // follows a 2theta column.
  struct Unit {
    const char* column;
    pl::X_Kind kind;
  } units[] = {{"_pd_proc_2theta_corrected   ", pl::X_Kind::Two_Theta},
               {"_pd_proc_d_spacing ", pl::X_Kind::Other},
               {"_pd_proc_energy_incident  ", pl::X_Kind::Energy}};
  // The 1187.5 has an uncertainty of about 34, so it may be written as a whole number; that moves
  // it by 0.5, just within the 0.51 allowed below.
  const double counts[] = {1234.0, 1187.5, 2.0, 15001.0};
  for (const Unit& u : units) {
    SCOPED_TRACE(u.column);
    const bool energy = u.kind == pl::X_Kind::Energy;
    // Energies go into the file in eV: the second point, 10.05, becomes 10050.
    auto x_of = [&](int i) { return energy ? (10.0 + 0.05 * (i - 1)) * 1000.0 : 10.0 + 0.05 * (i - 1); };
    std::vector<std::string> out = {" ", "#" + std::string(46, '='), "# Powder diffraction pattern number   1",
                                    "#" + std::string(46, '='), " ", "data_PBSO4", " ", "_pd_block_id    PBSO4",
                                    pad("_diffrn_radiation_wavelength", 34) + fixfmt::F(1.54056, 12, 5),
                                    "#---- raw/calc data loop -----   ",
                                    "_pd_proc_2theta_range_min " + fixfmt::F(10.0, 14, 6), " ", "loop_",
                                    "_pd_proc_point_id", u.column, "_pd_proc_intensity_total",
                                    "_pd_calc_intensity_total", "_pd_proc_intensity_bkg_calc", " "};
    for (int i = 1; i <= 4; ++i) {
      std::string buf = fixfmt::I(i, 6) + (energy ? " " + fixfmt::F(x_of(i), 12, 4) : "   " + fixfmt::F(x_of(i), 8, 4));
      // Fills the line to 20 characters. The count that follows is stripped of its blanks, so
      // without this its digits would run into those of the abscissa.
      buf = pad(buf, 20);
      std::string t;
      // Writes the count with its square root as uncertainty, in the bracketed form that the
      // reader strips again.
      su::setnum_std(counts[i - 1], std::sqrt(counts[i - 1]), t, 30);
      while (!t.empty() && t.back() == ' ') t.pop_back();
      while (!t.empty() && t.front() == ' ') t.erase(0, 1);
      buf += t + " " + fixfmt::F(counts[i - 1] - 1.0, 18, 4) + fixfmt::F(100.0, 18, 4);
      out.push_back(pad(buf, 132));
    }
    // A data name after the rows ends the profile loop; its value must not be taken for another
    // point.
    out.push_back("_pd_proc_number_of_points" + fixfmt::I(4, 7));
    out.push_back(" ");
    out.push_back(pad("loop_", 31));
    for (const char* n : {"_refln_index_h", "_refln_index_k", "_refln_index_l", "_refln_mult", "_pd_refln_phase_id",
                          "_refln_observed_status", "_refln_F_squared_meas", "_refln_F_squared_calc",
                          "_refln_phase_calc", "_refln_d_spacing"})
      out.push_back(std::string(6, ' ') + pad(n, 31));
    // The number, counted from 1, of the line pushed next, which is the first reflection row.
    const std::size_t first_reflection = out.size() + 1;
    // The ten values follow the order of the names above: indices, multiplicity, phase number,
    // status, the two squared structure factors, phase angle and d-spacing.
    out.push_back(fixfmt::I(1, 4) + fixfmt::I(1, 4) + fixfmt::I(0, 4) + fixfmt::I(4, 3) + fixfmt::I(1, 3) + "  o  " +
                  fixfmt::F(812.25, 14, 4) + fixfmt::F(800.5, 14, 4) + fixfmt::F(180.0, 8, 2) +
                  fixfmt::F(4.26, 10, 5));
    // This row has its indices written with decimals, 1.50, 0.00 and -0.50, which marks them as
    // real.
    out.push_back(fixfmt::F(1.5, 7, 2) + fixfmt::F(0.0, 7, 2) + fixfmt::F(-0.5, 7, 2) + fixfmt::I(2, 3) +
                  fixfmt::I(1, 3) + "  o  " + fixfmt::F(3.0, 14, 4) + fixfmt::F(2.5, 14, 4) + fixfmt::F(0.0, 8, 2) +
                  fixfmt::F(3.1, 10, 5));
    out.push_back(" ");
    // A closing comment full of quotes, brackets and a semicolon; as it starts with a hash sign,
    // none of them may open a string or a text field.
    out.push_back(pad("# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ", 78));

    cp::Cif_Profile_Read r;
    ASSERT_TRUE(cp::read_cif_profile(out, 1, r)) << r.failure.line;
    EXPECT_EQ(r.title, "PBSO4");
    EXPECT_EQ(r.wavelength, 1.54056);
    ASSERT_EQ(r.profiles.size(), 1u);
    const cp::Cif_Profile_Loop& p = r.profiles[0];
    EXPECT_EQ(p.points.x_kind, u.kind);
    ASSERT_EQ(p.points.points(), 4u);
    for (int i = 1; i <= 4; ++i) {
      const std::size_t s = static_cast<std::size_t>(i - 1);
      // Four decimals hold these abscissas in full, so only the rounding of the conversion
      // remains.
      EXPECT_NEAR(p.points.x[s], x_of(i), 1e-9);
      EXPECT_NEAR(p.points.y[s], counts[s], 0.51);  // written to the digits its uncertainty gives
      // Compared for equality, since every count less one is exact with four decimals: 1187.5
      // gives 1186.5000.
      EXPECT_EQ(p.calc[s], counts[s] - 1.0);
    }
    ASSERT_EQ(r.reflections.size(), 2u);
    EXPECT_EQ(r.reflections[0].line, static_cast<int>(first_reflection));
    EXPECT_EQ(r.reflections[0].f2_meas, 812.25);
    EXPECT_EQ(r.reflections[0].f2_calc, 800.5);
    EXPECT_EQ(r.reflections[0].phase_calc, 180.0);
    EXPECT_EQ(r.reflections[0].d, 4.26);
    EXPECT_TRUE(r.reflections[1].real_indices);
    EXPECT_EQ(r.reflections[1].l, -0.5);
    // The read stops at the second reflection row; the blank and the comment after it are not
    // counted.
    EXPECT_EQ(r.last_line, static_cast<int>(first_reflection) + 1);

    // The loop tells where it starts and what the read had before it (a reader that shows only
    // some abscissas stops there).
    EXPECT_EQ(p.line, 14);
    EXPECT_EQ(p.title_before, "PBSO4");
    EXPECT_EQ(p.wavelength_before, 1.54056);
  }
}

}  // namespace
