// Raw multidetector scans: one profile per detector, shifted and corrected as the header says.
#include "graviel2006/io/raw_scan.h"

#include <filesystem>

#include "graviel2006/io/data_files.h"
#include "graviel2006_test_support.h"
#include "text/fixed_format.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006::testing {
namespace {

// A scan of 20 detectors (line 5 holds 20 shifts) with 50 efficiencies, detector 3's zero;
// three complete records (the second over two lines) and one cut short by the end.
std::string scan_file(bool cut_at_the_end = true) {
  std::string t = "Raw scan\nD1B  lambda : 2.5200\nline three\n";
  // Header lines count up to 400 characters: the 50 numbers fit in five columns each.
  for (int j = 1; j <= 50; ++j) t += j == 3 ? "  0.0" : fixfmt::F(1.0 + 0.1 * j, 5, 2);
  t += "\n";
  for (int j = 1; j <= 20; ++j) t += " " + std::to_string(0.5 * (j - 1));
  t += "\nalpha\nmonitor\nomega\ntemp\nowner\nline eleven\ndescriptors\n";
  for (int r = 0; r < 3; ++r) {
    t += std::to_string(10.0 + r * 0.2);
    for (int j = 1; j <= 20; ++j) {
      t += " " + std::to_string(100 * j + r);
      if (r == 1 && j == 10) t += "\n";
    }
    t += " " + std::to_string(290 + r) + "\n";
  }
  if (cut_at_the_end) t += "10.6 1 2 3\n";
  return t;
}

TEST(RawScan, OneProfilePerDetectorShiftedAndCorrected) {
  for (bool correct : {true, false}) {
    SCOPED_TRACE(correct);
    Session session("raw", platform::Script{}.dialog(158, {{1001, correct ? "1" : "0"}, {1002, correct ? "0" : "1"}}, 1));
    Graviel2006_Job& G = session.G;
    write_file(session.dir / "scan.7W4", scan_file());
    G.Store.nperfiles = 0;
    Open_Raw_Data_File(G, (session.dir / "scan.7W4").string());
    ASSERT_EQ(G.Store.nperfiles, 20);
    for (int j : {1, 3, 20}) {
      const Diffraction_Pattern& p = Slot(G, j).pattern;
      ASSERT_EQ(p.npts, 3);
      const double eff = (!correct || j == 3) ? 1.0 : 1.0 + 0.1 * j;
      for (int r = 0; r < 3; ++r) {
        EXPECT_NEAR(p.x[static_cast<std::size_t>(r)], 10.0 + r * 0.2 - 0.5 * (j - 1), 1e-9);
        EXPECT_NEAR(p.y[static_cast<std::size_t>(r)], (100.0 * j + r) / eff, 1e-9);
      }
      EXPECT_DOUBLE_EQ(p.wavelength1, 2.52);
      EXPECT_DOUBLE_EQ(p.t_sample, 292.0);
      EXPECT_EQ(Slot(G, j).display.kind, "RAW       ");
    }
    EXPECT_EQ(Slot(G, 3).pattern.title, "Detector No.      3 of scan.7W4");
    EXPECT_EQ(G.Store.Raw_Efficiency_Flag, correct);
    EXPECT_EQ(G.Store.xspace, "2theta");
  }
}

TEST(RawScan, DamagedHeaderIsRefusedAndTheStoreStays) {
  Session session("raw_bad", platform::Script{}.dialog(158, {}, 1).box());
  Graviel2006_Job& G = session.G;
  std::string t = scan_file();
  t = t.substr(0, t.find("monitor"));  // ends after line 6
  write_file(session.dir / "bad.7W4", t);
  Open_Raw_Data_File(G, (session.dir / "bad.7W4").string());
  EXPECT_EQ(G.Store.nperfiles, 0);
  EXPECT_EQ(session.errors(), (std::vector<std::string>{"ERROR: Reading line #7: monitor value"}));
}

// Fifty shifts on line 5 give fifty detectors, placed after the profiles already loaded and
// numbered from 1; a line 4 of only twenty numbers leaves every count as read, efficiencies asked
// or not. A name without a folder gives a blank folder.
TEST(RawScan, FiftyShiftsGiveFiftyDetectorsAfterTheLoadedOnes) {
  Session session("raw_fifty", {}, false);
  Graviel2006_Job& G = session.G;
  G.Store.Raw_Efficiency_Flag = true;
  std::string t = "Raw scan\nD1B  lambda : 1.28\nline three\n";
  for (int j = 1; j <= 20; ++j) t += " 2.0";
  t += "\n";
  for (int j = 1; j <= 50; ++j) t += fixfmt::F(0.1 * j, 6, 2);
  t += "\nalpha\nmonitor\nomega\ntemp\nowner\nline eleven\ndescriptors\n";
  for (int r = 0; r < 2; ++r) {
    t += std::to_string(20.0 + r);
    for (int j = 1; j <= 50; ++j) t += " " + std::to_string(10 * j + r) + (j % 16 == 0 ? "\n" : "");
    t += " 4.5 trailing words\n";
  }
  write_file(session.dir / "scan.7W4", t);
  int detectors = 50, profiles = 4;
  bool error = true;
  std::string message;
  Read_Raw_Multidetector(G, "scan.7W4", detectors, profiles, error, message);
  ASSERT_FALSE(error) << message;
  EXPECT_EQ(detectors, 50);
  EXPECT_EQ(profiles, 54);
  for (int j : {1, 50}) {
    const Profile_Slot& s = Slot(G, 4 + j);
    ASSERT_EQ(s.pattern.npts, 2);
    for (int r = 0; r < 2; ++r) {
      EXPECT_NEAR(s.pattern.x[static_cast<std::size_t>(r)], 20.0 + r - 0.1 * j, 1e-9);
      EXPECT_DOUBLE_EQ(s.pattern.y[static_cast<std::size_t>(r)], 10.0 * j + r);
    }
    EXPECT_DOUBLE_EQ(s.pattern.t_sample, 4.5);
    EXPECT_EQ(s.display.directory, "");
    EXPECT_EQ(s.display.file_name, "scan.7W4");
  }
  EXPECT_EQ(Slot(G, 54).pattern.title, "Detector No.     50 of scan.7W4");
}

// The detector count comes from line 5 alone, whatever count the caller passes in.
TEST(RawScan, DetectorCountIsTheFilesOwn) {
  Session session("raw_count", {}, false);
  Graviel2006_Job& G = session.G;
  write_file(session.dir / "scan.7W4", scan_file());
  int detectors = 5, profiles = 4;
  bool error = true;
  std::string message = "kept";
  Read_Raw_Multidetector(G, (session.dir / "scan.7W4").string(), detectors, profiles, error, message);
  ASSERT_FALSE(error);
  EXPECT_EQ(detectors, 20);
  EXPECT_EQ(profiles, 24);
  EXPECT_EQ(message, "kept");
  EXPECT_EQ(Slot(G, 24).pattern.title, "Detector No.     20 of scan.7W4");
}

// Line 5 sets the count before the header reads on: a header that fails after it returns the
// count of its shifts, with the profiles uncounted.
TEST(RawScan, AHeaderFailingAfterTheShiftsGivesTheirCount) {
  Session session("raw_count_bad", {}, false);
  Graviel2006_Job& G = session.G;
  std::string t = scan_file();
  write_file(session.dir / "bad.7W4", t.substr(0, t.find("monitor")));
  int detectors = 50, profiles = 4;
  bool error = false;
  std::string message;
  Read_Raw_Multidetector(G, (session.dir / "bad.7W4").string(), detectors, profiles, error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "ERROR: Reading line #7: monitor value");
  EXPECT_EQ(detectors, 20);
  EXPECT_EQ(profiles, 4);
}

// A name loses its trailing blanks only: a leading blank belongs to the file's name.
TEST(RawScan, ALeadingBlankOfTheNameIsKept) {
  Session session("raw_lead", {}, false);
  Graviel2006_Job& G = session.G;
  write_file(session.dir / " scan.7W4", scan_file());
  int detectors = 50, profiles = 0;
  bool error = true;
  std::string message;
  Read_Raw_Multidetector(G, " scan.7W4  ", detectors, profiles, error, message);
  ASSERT_FALSE(error) << message;
  EXPECT_EQ(profiles, 20);
  EXPECT_EQ(Slot(G, 1).display.file_name, " scan.7W4");
  EXPECT_EQ(Slot(G, 1).pattern.title, "Detector No.      1 of  scan.7W4");
}

// A scan in a folder longer than 250 characters keeps the whole folder, so that no output is
// written over it.
TEST(RawScan, AFolderBeyondTwoHundredAndFiftyCharactersIsKeptWhole) {
  Session session("raw_long_folder", {}, false);
  Graviel2006_Job& G = session.G;
  std::filesystem::path folder = std::filesystem::absolute(session.dir);
  while (folder.string().size() <= 260) folder /= std::string(60, 'f');
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "scan.7W4").string();
  write_file(file, scan_file());
  int detectors = 50;
  bool error = true;
  std::string message;
  Read_Raw_Multidetector(G, file, detectors, G.Store.nperfiles, error, message);
  ASSERT_FALSE(error) << message;
  EXPECT_EQ(Slot(G, 1).display.directory, folder.string());
  EXPECT_EQ(Slot(G, 1).display.file_name, "scan.7W4");
  EXPECT_FALSE(Export_Refusal(G, file).empty());
  G.Store.nperfiles = 0;
  std::filesystem::remove_all(std::filesystem::absolute(session.dir) / std::string(60, 'f'));
}

// The menu's open keeps the whole name too: cut to 250 characters it would name another file,
// here one holding the start of the chosen file's name, which would be read in its place.
TEST(RawScan, ALongNameOpensTheFileChosen) {
  Session session("raw_long_name", platform::Script{}.dialog(158, {}, 1), false);
  Graviel2006_Job& G = session.G;
  std::filesystem::path folder = std::filesystem::absolute(session.dir) / std::string(100, 'f');
  folder /= std::string(100, 'g');
  std::filesystem::create_directories(folder);
  const std::string file = (folder / std::string(80, 's')).string() + ".7W4";
  ASSERT_GT(file.size(), 250u);
  write_file(file, scan_file());
  write_file(file.substr(0, 250), "Raw scan\n");
  G.Store.nperfiles = 0;
  Open_Raw_Data_File(G, file);
  ASSERT_EQ(G.Store.nperfiles, 20);
  EXPECT_EQ(Slot(G, 1).display.file_name, std::string(80, 's') + ".7W4");
  G.Store.nperfiles = 0;
  std::filesystem::remove_all(std::filesystem::absolute(session.dir) / std::string(100, 'f'));
}

TEST(RawScan, NoRoomForFiftyDetectorsLoadsNothing) {
  Session session("raw_full", platform::Script{}.dialog(158, {}, 1).box());
  Graviel2006_Job& G = session.G;
  write_file(session.dir / "scan.7W4", scan_file());
  G.Store.nperfiles = MaxProfiles - 49;
  Slot(G, G.Store.nperfiles);
  Open_Raw_Data_File(G, (session.dir / "scan.7W4").string());
  EXPECT_EQ(G.Store.nperfiles, MaxProfiles - 49);
  EXPECT_EQ(session.errors(), (std::vector<std::string>{"The maximum number of profiles has been attained!"}));
}

}  // namespace
}  // namespace graviel2006::testing
