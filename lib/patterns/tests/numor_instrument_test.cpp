// The current diffractometer, its orientation, the instrument file update, frame images and the
// numor reports.
#include <gtest/gtest.h>

#include "numor_layouts.h"
#include "pattern_test_support.h"
#include "patterns/ksx_instrm_data.h"
#include "text/file_units.h"

using namespace KSX_Instrm_Data;
using namespace numor_layouts;

namespace {

// The report written to a scratch file by the writer.
template <class Writer>
std::string report(const std::string& name, Writer write) {
  const std::string path = (pattern_tests::scratch() / name).string();
  // A function that returns a value cannot use ASSERT_EQ, which returns without one, so a failed
  // open is recorded and the writer still runs.
  EXPECT_EQ(file_units::open(78, path, file_units::Mode::Write), 0);
  write(78);
  // The unit is closed before the file is read back, so that the text is complete.
  file_units::close(78);
  return pattern_tests::read_file(path);
}

TEST(Instrument, ReadsADescriptionFile) {
  // The current instrument and orientation are shared by all tests of the program, so the test
  // starts from the defaults instead of what an earlier one left.
  Set_Default_Instrm();
  // The text is irregular on purpose of the checks below: keywords in either case, commas between
  // values, a quoted name with a blank, and the nine UBMAT values spread as 3, 2, 1 and 3 over
  // four lines.
  const std::string path = pattern_tests::write_file(
      "instr.geo",
      "! a diffractometer\n"
      "  name  D-Test\n"
      "GEOM 2 4C-Diff High-Chi, Eulerian cradle\n"
      "DET_TYPE Flat_rect ipsd 1\n"
      "wave_limits 0.8, 3.2\n"
      "DIM_XY 64.0 32.0 3 2\n"
      "SETTING 0 1 0  -1 0 0  0 0 1\n"
      "UBMAT\n 0.1 0 0\n 0 0.2\n 0\n 0 0 0.3\n"
      "NUM_ANG 2\n"
      "ANG_LIMITS\n 'Two Theta' 2 130 0.5\n Omega 1 49\n 0.25\n"
      "DET_ALPHAS\n 1 2 3\n 4 5 6\n");
  Reset_Instrm_Data_Error();
  Read_Current_Instrm(path);
  ASSERT_FALSE(Instrm_Data_Error) << Instrm_Data_Error_Text;
  const auto& d = Current_Instrm;
  EXPECT_EQ(d.name, "D-Test");
  EXPECT_EQ(d.igeom, 2);
  EXPECT_EQ(d.geom, "4C-Diff High-");
  EXPECT_EQ(d.ipsd, 1);
  EXPECT_EQ(d.ang_names[0], "Two Theta");
  // The offset of Omega stands on the line after its limits, so the values of one angle may
  // continue on a further line.
  EXPECT_DOUBLE_EQ(d.ang_offsets[1], 0.25);
  // The horizontal cell is the first index: DIM_XY gives 3 by 2 cells, and the third value of the
  // second row is 6.
  EXPECT_DOUBLE_EQ(d.alphas(3, 2), 6.0);
  EXPECT_DOUBLE_EQ(Current_Orientation.wave, 1.2);
  // setting x UB, the setting vectors its columns: row 1 is minus row 2 of UB, row 2 is row 1.
  EXPECT_DOUBLE_EQ(Current_Orientation.ub[0][1], -0.2);
  EXPECT_DOUBLE_EQ(Current_Orientation.ub[1][0], 0.1);
  // The setting leaves the third axis alone, so this element is simply the inverse of 0.3,
  // compared with a tolerance because it is computed.
  EXPECT_NEAR(Current_Orientation.ubinv[2][2], 1.0 / 0.3, 1e-12);

  Reset_Instrm_Data_Error();
  // Without a NUM_ANG line before it, ANG_LIMITS cannot tell how many angles to read.
  Read_Current_Instrm(pattern_tests::write_file("bad.geo", "ANG_LIMITS\n x 1 2 3\n"));
  EXPECT_EQ(Instrm_Data_Error_Text, "Error in file: " + (pattern_tests::scratch() / "bad.geo").string() +
                                        ", Number of angular motors missing!");
  Reset_Instrm_Data_Error();
  // The zero middle row makes the determinant zero, so no inverse exists.
  Read_Current_Instrm(pattern_tests::write_file("sing.geo", "WAVE 1.5\nUBMAT\n1 0 0\n0 0 0\n0 0 1\n"));
  EXPECT_EQ(Instrm_Data_Error_Text, "Singular UB or Setting Matrix");
  EXPECT_DOUBLE_EQ(Current_Orientation.wave, 1.2);  // the earlier orientation stays
  // The instrument itself has already taken the wavelength of the failed file, so after such an
  // error the two shared records no longer belong to the same file.
  EXPECT_DOUBLE_EQ(Current_Instrm.wave_max, 1.5);
}

// The matrix given to the update is followed through three steps: into the file and the current
// orientation, out through the file form, and back in through the reader.
TEST(Instrument, DefaultsUpdateAndFileFormRoundTrip) {
  Set_Default_Instrm();
  EXPECT_EQ(Current_Instrm.geom, "4C-Diff High-Ch");
  EXPECT_EQ(Current_Instrm.alphas.extent(1), 32);
  EXPECT_DOUBLE_EQ(Current_Orientation.wave, 0.71);

  const std::string path = pattern_tests::write_file("upd.geo", "# kept\n  wave 1.0\nUBMAT\n1 0 0\n0 1 0\n0 0 1\nNAME x\n");
  const Matrix3 ub = {{{0.1, 0, 0}, {0, 0.2, 0}, {0, 0, 0.3}}};
  Reset_Instrm_Data_Error();
  // Only the wavelength and the three matrix rows are given new values; the comment and the other
  // lines remain in place.
  Update_Current_Instrm_File(path, ub, 2.5);
  ASSERT_FALSE(Instrm_Data_Error) << Instrm_Data_Error_Text;
  const std::string text = pattern_tests::read_file(path);
  // The blank after "kept" belongs to the padding of rewritten lines, and the next check shows
  // that indent and case of a keyword survive.
  EXPECT_EQ(text.substr(0, 7), "# kept ");
  EXPECT_NE(text.find("\n  wave    2.50000"), std::string::npos);
  EXPECT_NE(text.find("\n   0.1000000   0.0000000   0.0000000"), std::string::npos);
  // The first 121 characters are one line padded to 120 and its line break.
  EXPECT_EQ(pattern_tests::read_file(path + ".bak").substr(0, 121), fixfmt::pad("# kept", 120) + "\n");
  EXPECT_DOUBLE_EQ(Current_Orientation.wave, 2.5);

  // The instrument-file form reads back to the same instrument.
  const std::string form = report("form.geo", [](int u) { Write_Current_Instrm(u, true); });
  const std::string back = pattern_tests::write_file("back.geo", form);
  Reset_Instrm_Data_Error();
  Read_Current_Instrm(back);
  ASSERT_FALSE(Instrm_Data_Error) << Instrm_Data_Error_Text;
  EXPECT_EQ(Current_Instrm.ang_names[3], "Phi");
  EXPECT_DOUBLE_EQ(Current_Instrm.ang_limits[2][1], 202.0);
  EXPECT_NEAR(Current_Orientation.ub[2][2], 0.3, 1e-9);
  EXPECT_EQ(Current_Instrm.alphas.extent(1), 32);
  EXPECT_DOUBLE_EQ(Current_Instrm.alphas(32, 32), 1.0);
  // Without the second argument the same writer gives a report for people, with labels and units.
  const std::string rep = report("instr.txt", [](int u) { Write_Current_Instrm(u); });
  EXPECT_NE(rep.find("  WAVELENGTH:  2.5000 angstroms"), std::string::npos);
}

// The panel is 3 cells wide and 2 high, and the first image index is the horizontal one.
TEST(Instrument, FrameImagesInFourOrientations) {
  Set_Default_Instrm();
  Current_Instrm.np_horiz = 3;
  Current_Instrm.np_vert = 2;
  SXTAL_Numor_Type n;
  Init_SXTAL_Numor(n, 0, 6, 1);
  // Each count equals its own index, so the value in an image cell tells which count was put
  // there.
  for (int k = 1; k <= 6; ++k) n.counts(k, 1) = k;
  ksx::Array<double, 2> img(3, 2);
  Numor_Frame_Image(1, 1, n, img);
  // Orientation 1 runs along the rows: index (j - 1) * 3 + i gives 3 at (3, 1) and 4 at (1, 2).
  EXPECT_DOUBLE_EQ(img(3, 1), 3.0);
  EXPECT_DOUBLE_EQ(img(1, 2), 4.0);
  Numor_Frame_Image(1, 3, n, img);
  // These two cells fit a run along the columns starting from the last one: (3 - i) * 2 + j gives
  // 2 at (3, 2) and 5 at (1, 1).
  EXPECT_DOUBLE_EQ(img(3, 2), 2.0);
  EXPECT_DOUBLE_EQ(img(1, 1), 5.0);
  Numor_Frame_Image(1, 4, n, img);
  // Orientation 4 is the first one reversed, 7 minus its index, so the corners hold 1 and 6.
  EXPECT_DOUBLE_EQ(img(3, 2), 1.0);
  EXPECT_DOUBLE_EQ(img(1, 1), 6.0);
  // The default alphas are 32 by 32, so they are replaced by an array of the panel's size before
  // the correction is asked for.
  Current_Instrm.alphas = ksx::Array<double, 2>(3, 2);
  Current_Instrm.alphas.fill(2.0);
  Numor_Frame_Image(1, 0, n, img, true);
  // Orientation 0 puts count 6 in this cell as 4 does, and the factor 2 makes it 12.
  EXPECT_DOUBLE_EQ(img(1, 1), 12.0);
  // Restores the shared instrument, whose panel size and alphas were changed above.
  Set_Default_Instrm();
}

TEST(NumorReports, FrameReportsAndParameterLists) {
  Powder_Numor_Type p;
  Init_Powder_Numor(p, 0, 25, 2);
  const std::string pr = report("powder_frames.txt", [&](int u) { Write_Powder_Numor_Frames_Info(p, u); });
  const std::size_t at = pr.find("  Profile with all counts in detector: \n");
  // A fatal check, because the count below starts at this position and would be invalid without
  // it.
  ASSERT_NE(at, std::string::npos);
  // One line break ends the heading; the other six fit two frames of 25 counts at ten a line,
  // three lines each.
  EXPECT_EQ(std::count(pr.begin() + at, pr.end(), '\n'), 1 + 6);

  SXTAL_Numor_Type s;
  Init_SXTAL_Numor(s, 5, 4, 1);
  s.scan_type = "phi";
  s.frame_values(3, 1) = -2.5;
  const std::string sr = report("sxtal.txt", [&](int u) { Write_SXTAL_Numor_Info(s, u); });
  EXPECT_NE(sr.find("          TITLE: \n"), std::string::npos);
  EXPECT_NE(sr.find("     SCAN_STEP :          0.000 r.l.u.\n"), std::string::npos);
  const std::string fr = report("sxtal_frames.txt", [&](int u) { Write_SXTAL_Numor_Frames_Info(s, u); });
  // The value -2.5 is printed as -3, so halves are rounded away from zero and not to the even
  // neighbour.
  EXPECT_NE(fr.find("      -3       0\n"), std::string::npos);

  const std::string f = (pattern_tests::scratch() / "info_qk5").string();
  write_lines(f, qk5_numor(1234));
  Numor_Info_Type info;
  Read_Numor_Info_QK5(f, info);
  ASSERT_FALSE(Instrm_Data_Error) << Instrm_Data_Error_Message();
  EXPECT_EQ(info.exp_name, "exp01");
  EXPECT_EQ(info.sample_info.n, 4);
  // The ten reals are those of the first F block, and the 1600 counts those of the J block.
  EXPECT_EQ(info.optics_params.n, 10);
  EXPECT_EQ(info.counts_info.n, 1600);
  // The F blocks of this numor carry no text lines, so the test supplies the name that the report
  // should print.
  info.optics_params.names[3] = "Wavelength";
  const std::string ir = report("info.txt", [&](int u) { Write_Numor_Info_File(info, u); });
  // The number is printed with six digits, 1234 becoming 001234.
  EXPECT_NE(ir.find("Numor: 001234\n"), std::string::npos);
  EXPECT_NE(ir.find("Wavelength: "), std::string::npos);
  EXPECT_NE(ir.find("N. of Counts:     1600\n"), std::string::npos);
}

}  // namespace
