// Pattern exports read back by the library's pattern readers.
#include <memory>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "graviel2006/io/pattern_export.h"
#include "graviel2006_test_support.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006 {
namespace {

using testing::read_file;
using testing::Session;

namespace KDP = KSX_Diffraction_Patterns;

// Three profiles, only the second shown: a parabola on a constant step of 0.5 from 10 to 22.
void load_profiles(Graviel2006_Job& G) {
  G.Store.Profiles.assign(3, {});
  G.Store.nperfiles = 3;
  G.Store.ProfileShown.assign(MaxProfiles, false);
  G.Store.ProfileShown[1] = true;
  auto& p = G.Store.Profiles[1].pattern;
  p.title = "exported parabola";
  p.scat_var = "2theta";
  for (int i = 0; i < 25; ++i) {
    p.x.push_back(10.0 + 0.5 * i);
    p.y.push_back(50.0 + 0.25 * (i - 12) * (i - 12));
  }
  p.npts = 25;
  p.xmin = 10.0, p.xmax = 22.0;
}

TEST(PatternExport, FreeFormatAndXysReadBackByTheLibrary) {
  Session session("export", platform::Script{}.file("free").file("points"), false);
  Graviel2006_Job& G = session.G;
  load_profiles(G);
  Write_Free_Pattern(G);
  Write_XYS_Pattern(G);
  EXPECT_TRUE(session.errors().empty());
  const auto& src = G.Store.Profiles[1].pattern;

  KDP::Diffraction_Pattern f;
  KDP::Read_Diffraction_Pattern("free.dat", f, "FreeFormat");
  ASSERT_FALSE(KDP::Pattern_Error) << KDP::Pattern_Error_Text;
  ASSERT_EQ(f.npts, 25);
  for (int i = 0; i < 25; ++i) {
    EXPECT_NEAR(f.x[i], src.x[i], 1e-6);
    EXPECT_NEAR(f.y[i], src.y[i], 1e-4);  // largest value 86: four decimals
  }
  // Ten values a line: 10, 10 and 5.
  const std::string text = read_file("free.dat");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);

  // The XY export has no sigma column: the library's XYSIGMA reader takes data lines of x, y and
  // sigma only and refuses it at its first data line.
  KDP::Diffraction_Pattern x;
  KDP::Read_Diffraction_Pattern("points.xys", x, "XYSIGMA");
  EXPECT_TRUE(KDP::Pattern_Error);
  EXPECT_EQ(KDP::Pattern_Error_Text, " Error reading X,Y, Sigma in profile DATA file");
  const std::string head =
            "XYDATA\nTITLE: exported parabola\n! File saved from Graviel-2006\n! File name: points.xys\n"
            "! Scattering variable: 2theta\n! 2theta     Intensity\n       10.0000          86.000\n";
  EXPECT_EQ(read_file("points.xys").substr(0, head.size()), head);
}

// An uneven step is resampled on the even grid from xmin to xmax; the decimals follow the
// largest value; fewer than two points are refused.
// An existing file is replaced only after Yes to a question with the stop symbol and No as the
// default button.
TEST(PatternExport, OverwriteQuestionsShowTheStopSymbol) {
  Session session("export_overwrite", platform::Script{}.file("old.dat").box(platform::Answer_No).file("old.xys").box(platform::Answer_No),
                  false);
  Graviel2006_Job& G = session.G;
  load_profiles(G);
  testing::write_file("old.dat", "kept\n");
  testing::write_file("old.xys", "kept\n");
  Write_Free_Pattern(G);
  Write_XYS_Pattern(G);
  EXPECT_EQ(read_file("old.dat"), "kept\n");
  EXPECT_EQ(read_file("old.xys"), "kept\n");
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(boxes[k].box.title, k == 0 ? "Overwrite DAT file?" : "Overwrite XY file?");
    EXPECT_EQ(boxes[k].box.icon, platform::Icon_Stop);
    EXPECT_EQ(boxes[k].box.default_button, platform::Answer_No);
  }
}

// An export named onto the data file of a profile open (a link to it, another spelling of it)
// is refused by name, before the overwrite question, and the data file stays as it was.
TEST(PatternExport, AnExportOntoAnOpenDataFileIsRefused) {
  Session session("export_onto_data", platform::Script{}.file("link.xys").box().file("./data/scan.dat").box(), false);
  Graviel2006_Job& G = session.G;
  load_profiles(G);
  std::filesystem::create_directories("data");
  testing::write_file("data/scan.dat", "data\n");
  std::filesystem::create_symlink("data/scan.dat", "link.xys");
  G.Store.Profiles[1].display.directory = "data";
  G.Store.Profiles[1].display.file_name = "scan.dat";
  Write_XYS_Pattern(G);
  Write_Free_Pattern(G);
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].box.text, " => Error writing file: link.xys (it is the file data/scan.dat open in the window)");
  EXPECT_EQ(boxes[1].box.text, " => Error writing file: ./data/scan.dat (it is the file data/scan.dat open in the window)");
  EXPECT_EQ(read_file("data/scan.dat"), "data\n");
}

// A name that holds a dot anywhere, in a folder's name too, is written as it was typed.
TEST(PatternExport, ANameWithADotAnywhereKeepsItsForm) {
  Session session("export_dotted", platform::Script{}.file("run.2/free").file("v1.0/points.xy"), false);
  Graviel2006_Job& G = session.G;
  std::filesystem::create_directories("run.2");
  std::filesystem::create_directories("v1.0");
  load_profiles(G);
  Write_Free_Pattern(G);
  Write_XYS_Pattern(G);
  EXPECT_TRUE(session.errors().empty());
  EXPECT_TRUE(std::filesystem::exists("run.2/free"));
  EXPECT_FALSE(std::filesystem::exists("run.2/free.dat"));
  EXPECT_TRUE(std::filesystem::exists("v1.0/points.xy"));  // a name with its own dot is kept
}

// A name longer than 255 characters is kept whole, the extension appended too: the file
// written is the one chosen, not another one whose name is the chosen one cut short.
TEST(PatternExport, ALongFileNameIsKeptWhole) {
  const std::string folder = std::string(100, 'd') + "/" + std::string(100, 'e');
  const std::string chosen = folder + "/" + std::string(53, 'a') + "xyz.dat";
  const std::string short_name = folder + "/" + std::string(51, 'b');
  Session session("export_long", platform::Script{}.file(chosen).file(short_name), false);
  Graviel2006_Job& G = session.G;
  std::filesystem::create_directories(folder);
  load_profiles(G);
  Write_Free_Pattern(G);
  Write_XYS_Pattern(G);
  EXPECT_TRUE(session.errors().empty());
  EXPECT_TRUE(std::filesystem::exists(chosen));
  EXPECT_FALSE(std::filesystem::exists(chosen.substr(0, 255)));
  EXPECT_FALSE(std::filesystem::exists(short_name + ".x"));
  ASSERT_TRUE(std::filesystem::exists(short_name + ".xys"));
  EXPECT_NE(read_file(short_name + ".xys").find("! File name: " + short_name + ".xys\n"), std::string::npos);
}

TEST(PatternExport, ResamplingDecimalsAndRefusal) {
  Session session("export_grid", platform::Script{}.file("grid.dat").file("big.dat").file("one.dat").box(), false);
  Graviel2006_Job& G = session.G;
  load_profiles(G);
  auto& p = G.Store.Profiles[1].pattern;
  // A straight line through 11 points at uneven steps (the odd ones moved by 0.03).
  p.x.clear();
  for (int i = 0; i <= 10; ++i) p.x.push_back(10.0 + 0.1 * i + (i % 2 ? 0.03 : 0.0));
  p.y = p.x;
  p.npts = 11, p.xmin = 10.0, p.xmax = 11.0;
  Write_Free_Pattern(G);
  KDP::Diffraction_Pattern f;
  KDP::Read_Diffraction_Pattern("grid.dat", f, "FreeFormat");
  ASSERT_FALSE(KDP::Pattern_Error) << KDP::Pattern_Error_Text << "\n" << read_file("grid.dat");
  ASSERT_EQ(f.npts, 11);
  for (int i = 0; i <= 10; ++i) {
    EXPECT_NEAR(f.x[i], 10.0 + 0.1 * i, 1e-5);
    EXPECT_NEAR(f.y[i], 10.0 + 0.1 * i, 1e-4);
  }

  p.y = {10000.0, 9999.4, 10000.2};
  p.x = {10.0, 10.1, 10.2}, p.npts = 3, p.xmax = 10.2;
  Write_Free_Pattern(G);
  EXPECT_NE(read_file("big.dat").find(" 10000.0"), std::string::npos);

  p.npts = 1;
  Write_Free_Pattern(G);
  ASSERT_EQ(session.errors().size(), 1u);
  EXPECT_EQ(session.errors()[0], "Number of Points to Save was Wrong!");
  EXPECT_FALSE(std::filesystem::exists("one.dat"));
}

// Texts go out without their trailing blanks only: a title read with leading blanks keeps them,
// in both files, and so does a name chosen with a leading blank.
TEST(PatternExport, LeadingBlanksOfTitleAndNameAreKept) {
  Session session("export_leading", platform::Script{}.file(" lead").file(" lead"), false);
  Graviel2006_Job& G = session.G;
  load_profiles(G);
  auto& p = G.Store.Profiles[1].pattern;
  p.title = "  indented title   ";
  p.scat_var = "2theta  ";
  Write_XYS_Pattern(G);
  Write_Free_Pattern(G);
  EXPECT_TRUE(session.errors().empty());
  const std::string head =
      "XYDATA\nTITLE:   indented title\n! File saved from Graviel-2006\n! File name:  lead.xys\n"
      "! Scattering variable: 2theta\n! 2theta     Intensity\n";
  EXPECT_EQ(read_file(" lead.xys").substr(0, head.size()), head);
  const std::string first = read_file(" lead.dat");
  EXPECT_EQ(first.substr(0, first.find('\n')),
            "      10.000000       0.500000      22.000000    indented title");
}

// The title is a text of 180 characters and the scattering variable one of 20: both files
// carry them cut to their lengths.
TEST(PatternExport, TitleAndScatteringVariableAreCutToTheirLengths) {
  Session session("export_cut", platform::Script{}.file("cut").file("cut"), false);
  Graviel2006_Job& G = session.G;
  load_profiles(G);
  auto& p = G.Store.Profiles[1].pattern;
  p.title = std::string(180, 't') + "CUT";
  p.scat_var = std::string(20, 'v') + "CUT";
  Write_XYS_Pattern(G);
  Write_Free_Pattern(G);
  EXPECT_TRUE(session.errors().empty());
  const std::string xys = read_file("cut.xys");
  EXPECT_NE(xys.find("TITLE: " + std::string(180, 't') + "\n"), std::string::npos);
  EXPECT_NE(xys.find("! Scattering variable: " + std::string(20, 'v') + "\n! " + std::string(20, 'v') + "     Intensity\n"),
            std::string::npos);
  EXPECT_EQ(xys.find("CUT"), std::string::npos);
  const std::string dat = read_file("cut.dat");
  EXPECT_EQ(dat.substr(0, dat.find('\n')).substr(47), std::string(180, 't'));
}

// A name of blanks confirmed in the selector has no "." and takes the extension: the file ".dat"
// (".xys") is written, no refusal.
TEST(PatternExport, ABlankNameBecomesTheExtensionAlone) {
  Session session("export_blank", platform::Script{}.file("   ").file("   "), false);
  Graviel2006_Job& G = session.G;
  load_profiles(G);
  Write_Free_Pattern(G);
  Write_XYS_Pattern(G);
  EXPECT_TRUE(session.errors().empty());
  EXPECT_TRUE(std::filesystem::exists(".dat"));
  EXPECT_TRUE(std::filesystem::exists(".xys"));
  EXPECT_NE(read_file(".xys").find("! File name: .xys\n"), std::string::npos);
}

}  // namespace
}  // namespace graviel2006
