// Numors with one F and one I block per frame: QC5, the single-crystal readers and QJ9 frame files.
#include <gtest/gtest.h>

#include <filesystem>

#include "numor_layouts.h"
#include "pattern_test_support.h"
#include "patterns/ksx_instrm_data.h"
#include "text/file_units.h"

namespace fs = std::filesystem;
using namespace KSX_Instrm_Data;
using namespace numor_layouts;

namespace {

// Writes below a "frames" folder of the scratch directory. write_lines creates the folder and
// truncates an existing file, so a name used twice within the tests would replace the earlier
// numor.
std::string numor_file(const std::string& name, const std::vector<std::string>& lines) {
  const fs::path p = pattern_tests::scratch() / "frames" / name;
  write_lines(p, lines);
  return p.string();
}

// Header blocks of a frame numor: 2 angles, n_frames frames of 4 cells; detector kind value 2.
std::vector<Block> frame_header(const std::string& instrm, int n_frames, int detector = 2,
                                const std::string& scan = "omega") {
  std::vector<int> i1(31, 0);
  i1[1] = detector;
  i1[4] = 2;
  i1[6] = n_frames;
  i1[23] = 4;
  std::vector<double> f1(50, 0.0);
  // Each real holds its own one-based position, so an expected value in the tests tells which real
  // was read: a wave of 18.0 comes from f1[17].
  for (int i = 0; i < 50; ++i) f1[i] = i + 1;
  // The scan name fills characters 73 to 80 of the second text. Padding the title to 72 keeps both
  // in a single 80-character line, which a_block does not cut.
  return {r_block(12345), a_block(header_text(instrm, "exp", "date")),
          a_block(fixfmt::pad("Frame title", 72) + fixfmt::pad(scan, 8)), int_block('I', i1), f_block(f1)};
}

// Frame k: time 1000k ms, monitor 500, total 40, angles 10000k and 20000 thousandths; counts k*10+p.
std::vector<Block> frame(int k, int n_reals = 5, int n_counts = 4) {
  // Seven values are prepared and then cut to n_reals: 5 leaves time, monitor, total and the two
  // angles, 6 adds one surplus value, and 0 leaves an F block of a marker and a count line only.
  std::vector<double> f = {1000.0 * k, 500, 40, 10000.0 * k, 20000, 1, 1};
  f.resize(n_reals);
  std::vector<int> c;
  for (int p = 1; p <= n_counts; ++p) c.push_back(k * 10 + p);
  return {f_block(f), int_block('I', c)};
}

// Frames are numbered from 1, so the default bad_frame of 0 matches none and every frame is
// regular. Otherwise that one frame gets bad_reals reals and bad_counts counts, while the header
// still announces 4 cells.
std::vector<std::string> frame_numor(const std::string& instrm, int n_frames, int bad_frame = 0, int bad_reals = 5,
                                     int bad_counts = 4) {
  auto blocks = frame_header(instrm, n_frames);
  for (int k = 1; k <= n_frames; ++k) {
    auto f = k == bad_frame ? frame(k, bad_reals, bad_counts) : frame(k);
    blocks.insert(blocks.end(), f.begin(), f.end());
  }
  return join(blocks);
}

// The record n is reused from read to read, so these checks also show that a new read does not
// keep results of the one before.
TEST(FrameNumors, QC5FramesTotalsAndErrors) {
  Powder_Numor_Type n;
  // The file names its instrument in lower case and is still accepted as QC5.
  Read_Powder_Numor(numor_file("qc5", frame_numor("qc5", 3)), "QC5", n);
  ASSERT_FALSE(Instrm_Data_Error) << Instrm_Data_Error_Message();
  EXPECT_EQ(n.scan_type, "omega");
  EXPECT_DOUBLE_EQ(n.wave, 18.0);
  EXPECT_DOUBLE_EQ(n.scans[0], 36.0);
  // Times come back in seconds and angles in degrees: frame 2 holds 2000 ms, giving 2.0, and the
  // first angle of frame 3 holds 30000 thousandths, giving 30.0.
  EXPECT_DOUBLE_EQ(n.frame_values(1, 2), 2.0);
  EXPECT_DOUBLE_EQ(n.frame_values(4, 3), 30.0);
  EXPECT_DOUBLE_EQ(n.counts(4, 3), 34.0);
  // Times add up over the frames, 1 + 2 + 3 = 6, whereas three frames of monitor 500 leave a
  // monitor of 500 and not 1500.
  EXPECT_DOUBLE_EQ(n.time, 6.0);
  EXPECT_DOUBLE_EQ(n.monitor, 500.0);
  // With the header only, the counts array still has cells, but they are zero: cell (1, 1) held 11
  // after the full read.
  Read_Powder_Numor(numor_file("qc5h", frame_numor("QC5", 3)), "QC5", n, true);
  EXPECT_DOUBLE_EQ(n.time, 1.0);
  EXPECT_DOUBLE_EQ(n.counts(1, 1), 0.0);
  // One real too many in frame 3 is an error for this reader, as is one count too many in frame 2
  // below.
  Read_Powder_Numor(numor_file("qc5f", frame_numor("QC5", 3, 3, 6)), "QC5", n);
  EXPECT_EQ(Instrm_Data_Error_Text, "Problem reading Time, Monitor, Counts, Angles parameters in Frame: 3 Numor:012345");
  Read_Powder_Numor(numor_file("qc5c", frame_numor("QC5", 3, 2, 5, 5)), "QC5", n);
  EXPECT_EQ(Instrm_Data_Error_Text, "Problem reading Counts in Frame: 2");
  // The blocks are the same as in a QC5 numor; the instrument name in the text block is what makes
  // the reader refuse the file.
  Read_Powder_Numor(numor_file("qc5x", frame_numor("QE8", 3)), "QC5", n);
  EXPECT_EQ(Instrm_Data_Error_Text, "This numor does not correspond to QC5 Format");
  // A numor announcing 1000 frames that holds 2 reads them and stops at the first one missing;
  // the monitor is the sum of the frames read.
  auto blocks = frame_header("QC5", 1000);
  for (int k = 1; k <= 2; ++k) {
    const auto f = frame(k);
    blocks.insert(blocks.end(), f.begin(), f.end());
  }
  Read_Powder_Numor(numor_file("qc5t", join(blocks)), "QC5", n);
  EXPECT_EQ(Instrm_Data_Error_Text, "Problem reading Time, Monitor, Counts, Angles parameters in Frame: 3 Numor:012345");
  // The array keeps the announced 1000 columns, and the error does not discard what was read:
  // column 2 still ends in 2 * 10 + 4 = 24.
  ASSERT_EQ(n.counts.extent(2), 1000);
  EXPECT_DOUBLE_EQ(n.counts(4, 2), 24.0);
  EXPECT_DOUBLE_EQ(n.monitor, 1000.0);
  EXPECT_DOUBLE_EQ(n.time, 3.0);
}

// The four readers share the frame layout but differ in what they tolerate, and each error text is
// compared literally, down to its commas.
TEST(FrameNumors, SingleCrystalReaders) {
  SXTAL_Numor_Type n;
  Read_SXTAL_Numor(numor_file("qe8", frame_numor("QE8", 2)), "qe8", n);
  ASSERT_FALSE(Instrm_Data_Error) << Instrm_Data_Error_Message();
  // These reals again equal their one-based positions in the header F block, so 12, 24, 43 and 39
  // pin the places of four different fields.
  EXPECT_DOUBLE_EQ(n.ub[1][0], 12.0);
  EXPECT_DOUBLE_EQ(n.hmax[2], 24.0);
  EXPECT_DOUBLE_EQ(n.cpl_fact, 43.0);
  EXPECT_DOUBLE_EQ(n.preset, 39.0);
  EXPECT_DOUBLE_EQ(n.counts(4, 2), 24.0);
  EXPECT_EQ(n.scan_type, "omega");
  // The name keeps its case for the single-crystal readers.
  Read_SXTAL_Numor(numor_file("qe8l", frame_numor("qe8", 2)), "QE8", n);
  EXPECT_EQ(Instrm_Data_Error_Text, "This numor does not correspond with QE8 Format");
  // QE8 takes a frame of 6 values and ends as a q-scan; QH1 refuses it.
  Read_SXTAL_Numor(numor_file("qe8q", frame_numor("QE8", 2, 2, 6)), "QE8", n);
  ASSERT_FALSE(Instrm_Data_Error) << Instrm_Data_Error_Message();
  EXPECT_EQ(n.scan_type, "q-scan");
  Read_SXTAL_Numor(numor_file("qh1", frame_numor("QH1", 2, 2, 6)), "QH1", n);
  EXPECT_EQ(Instrm_Data_Error_Text,
            "Problem reading Time, Monitor, Counts, Angles parameters in the Frame: 2, Numor:012345");
  // This numor announces a frame but holds none. The expected error is that of the detector kind,
  // so that check has to win over the missing frame.
  auto point = join(frame_header("QF4", 1, 1));
  Read_SXTAL_Numor(numor_file("qf4p", point), "QF4", n);
  EXPECT_EQ(Instrm_Data_Error_Text, "This numor was made using Point detector in the QF4 Instrument");
  // Here a header-only read leaves the counts without any cell, unlike QC5, and the request is off
  // again once the call returns.
  Read_SXTAL_Numor(numor_file("qf4", frame_numor("QF4", 2)), "QF4", n, true);
  EXPECT_FALSE(Instrm_Data_Error);
  EXPECT_TRUE(n.counts.empty());
  EXPECT_FALSE(Header_Only);
  // No file is written for this path or the next: the ".Z" in the folder name and the unknown
  // instrument name decide the errors.
  Read_SXTAL_Numor("/data/x.Z/000001", "QF4", n);
  EXPECT_EQ(Instrm_Data_Error_Text,
            " Numor file is compressed. Please uncompress the numor before to use this routine");
  Read_SXTAL_Numor("/data/000001", "QX1", n);
  EXPECT_EQ(Instrm_Data_Error_Text, " Not Implemented for the SXTAL Instrument name: QX1");
}

// The lenient readers pass over a frame F block without values and keep its column at 0, but
// refuse one of one to three values; a numor of no frame gives arrays of no column.
TEST(FrameNumors, LenientFrameBlocksAndNoFrames) {
  SXTAL_Numor_Type n;
  Read_SXTAL_Numor(numor_file("qe8e", frame_numor("QE8", 2, 1, 0)), "QE8", n);
  ASSERT_FALSE(Instrm_Data_Error) << Instrm_Data_Error_Message();
  EXPECT_DOUBLE_EQ(n.frame_values(1, 1), 0.0);
  EXPECT_DOUBLE_EQ(n.frame_values(1, 2), 2.0);
  // The counts of frame 1 are read although its F block was empty, so the two blocks of a frame
  // are judged separately.
  EXPECT_DOUBLE_EQ(n.counts(4, 1), 14.0);
  EXPECT_EQ(n.scan_type, "omega");
  Read_SXTAL_Numor(numor_file("qf4t", frame_numor("QF4", 2, 2, 3)), "QF4", n);
  EXPECT_EQ(Instrm_Data_Error_Text,
            "Problem reading Time, Monitor, Counts, Angles parameters in the Frame: 2, Numor:012345");
  Read_SXTAL_Numor(numor_file("qe8c", frame_numor("QE8", 2, 2, 5, 3)), "QE8", n);
  EXPECT_EQ(Instrm_Data_Error_Text, "Problem reading Counts in the Frame: 2");
  Reset_Instrm_Data_Error();
  Read_SXTAL_Numor(numor_file("qh10", frame_numor("QH1", 0)), "QH1", n);
  EXPECT_FALSE(Instrm_Data_Error) << Instrm_Data_Error_Message();
  EXPECT_EQ(n.counts.extent(1), 4);
  EXPECT_EQ(n.counts.extent(2), 0);
  // Five rows are time, monitor, total and the 2 announced angles, kept even when there is no
  // frame.
  EXPECT_EQ(n.frame_values.extent(1), 5);
}

std::vector<std::string> qj9_file(int n_frames) {
  auto lines = join(frame_header("QJ9", n_frames));
  for (int k = 1; k <= n_frames; ++k) {
    auto f = join(frame(k));
    lines.push_back(marker('S'));
    lines.push_back(count_line({k, 0, 0, 0, 0, 0}));
    lines.insert(lines.end(), f.begin(), f.end());
  }
  return lines;
}

// The file stays connected between calls, and the same record n is passed again so that the later
// calls can go on from what the first one found.
TEST(FrameNumors, QJ9SelectedFramesFromAConnectedFile) {
  const std::string path = numor_file("qj9", qj9_file(4));
  SXTAL_Numor_Type n;
  // Order and repeats of a selection are kept: the columns become frames 3, 1 and 3, whose first
  // counts are 31, 11 and 31.
  const std::vector<int> sel = {3, 1, 3};
  Read_SXTAL_Numor(path, "QJ9", n, std::nullopt, &sel);
  ASSERT_FALSE(Instrm_Data_Error) << Instrm_Data_Error_Message();
  EXPECT_EQ(n.filename, path);
  EXPECT_EQ(n.frame_lines, 8);
  EXPECT_EQ(n.frame_list, sel);
  EXPECT_DOUBLE_EQ(n.counts(1, 1), 31.0);
  EXPECT_DOUBLE_EQ(n.counts(1, 2), 11.0);
  EXPECT_DOUBLE_EQ(n.counts(4, 3), 34.0);
  EXPECT_DOUBLE_EQ(n.frame_values(4, 1), 30.0);
  EXPECT_GE(file_units::unit_of(path), 0);
  // A second call on the same file reads frames only.
  const std::vector<int> sel2 = {0, 4, 99};
  // Reading the header again would replace this title with the one in the file, so its survival
  // shows that the header was skipped.
  n.title = "kept";
  Read_SXTAL_Numor(path, "QJ9", n, std::nullopt, &sel2);
  ASSERT_FALSE(Instrm_Data_Error) << Instrm_Data_Error_Message();
  EXPECT_EQ(n.title, "kept");
  // Only 1 to 4 are valid frames, so 0 and 99 are dropped silently and frame 4 becomes column 1,
  // with 42 as its second count.
  EXPECT_EQ(n.frame_list, std::vector<int>{4});
  EXPECT_DOUBLE_EQ(n.counts(2, 1), 42.0);
  // When nothing valid is left, the call is an error instead of an empty result.
  const std::vector<int> none = {0, 11};
  Read_SXTAL_Numor(path, "QJ9", n, std::nullopt, &none);
  EXPECT_EQ(Instrm_Data_Error_Text, " Invalid frames selection.");
  // Without a selection all four frames are read, and the failed call before does not prevent it.
  Read_SXTAL_Numor(path, "QJ9", n);
  ASSERT_FALSE(Instrm_Data_Error) << Instrm_Data_Error_Message();
  EXPECT_EQ(n.counts.extent(2), 4);
  // The readers leave the file connected, so the test has to close it.
  file_units::close(file_units::unit_of(path));

  // An S marker on the very first line leaves no lines above it to serve as the header.
  const std::string no_header = numor_file("qj9_nh", {marker('S'), "x"});
  Read_SXTAL_Numor(no_header, "QJ9", n);
  EXPECT_EQ(Instrm_Data_Error_Text, " " + no_header + " has no header.");
  file_units::close(file_units::unit_of(no_header));
  // Here the header is present, but no line follows the S marker.
  const std::string no_frame = numor_file("qj9_nf", {"header", marker('S')});
  Read_SXTAL_Numor(no_frame, "QJ9", n);
  EXPECT_EQ(Instrm_Data_Error_Text, " " + no_frame + " has no frame.");
  file_units::close(file_units::unit_of(no_frame));
}

}  // namespace
