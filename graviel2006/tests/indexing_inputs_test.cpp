// The peak file and the inputs of the indexing and propagation-vector programs, parsed back
// (the propagation-vector input by the search program's own reader).
#include <memory>
#include <gtest/gtest.h>

#include <sstream>

#include "graviel2006/dialogs/indexing_inputs.h"
#include "graviel2006_test_support.h"
#include "tools/drevin/drevin.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006 {
namespace {

using testing::read_file;
using testing::Session;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// A first profile in 2theta and three peaks.
void load_profile(Graviel2006_Job& G, const std::string& scat_var) {
  G.Store.Profiles.assign(1, {});
  G.Store.nperfiles = 1;
  G.Store.Profiles[0].display.file_name = "pbso4.dat";
  G.Store.Profiles[0].display.directory = "/data";
  G.Store.Profiles[0].pattern.scat_var = scat_var;
  G.Store.Profiles[0].pattern.source_label = "XYSIGMA";
  G.Store.Profiles[0].pattern.title = "Lead sulphate CELL: 8.48 5.40 6.96 90 90 90 SPGR: P n m a";
  G.Indexing.PeakList.peaks = {{20.88, 1500.5, 40.0}, {26.68, 980.25, 42.0}, {29.71, 2400.0, 41.5}};
}

TEST(IndexingInputs, DrevinInputReadByTheSearchProgram) {
  Session session("drevin_in", {}, false);
  Graviel2006_Job& G = session.G;
  load_profile(G, "2theta");
  G.Store.xspace = "2theta";
  const auto parts = Split_Drevin_Title(G.Store.Profiles[0].pattern.title);
  EXPECT_EQ(parts.title, "Lead sulphate ");
  EXPECT_EQ(parts.cell, " 8.48 5.40 6.96 90 90 90 ");
  EXPECT_EQ(parts.lattice, " P n m a");
  Drevin_Dialog_Values v{parts.title, parts.lattice, parts.cell, "  0.300 ",
                         "   0.0  0.5    0.0  0.5    0.0  0.5 ", "      100         100         100 ",
                         "1.54060", 2, true};
  ASSERT_EQ(Write_Drevin_File(G, "drevin.sat", v), "");
  drevin::Drevin_Input_Type d;
  ASSERT_FALSE(drevin::Read_Drevin_Input(d, "drevin.sat"));
  EXPECT_EQ(d.Title, "LEAD SULPHATE");  // the reader upper-cases its lines
  EXPECT_EQ(d.Lattice_Code, 1);
  EXPECT_DOUBLE_EQ(d.Cell[0], 8.48);
  EXPECT_DOUBLE_EQ(d.Cell[2], 6.96);
  EXPECT_TRUE(d.Cw_Mode);
  EXPECT_DOUBLE_EQ(d.Lambda, 1.5406);
  EXPECT_DOUBLE_EQ(d.Tol, 0.3);
  EXPECT_EQ(d.K_Div, (std::array<int, 3>{100, 100, 100}));
  EXPECT_DOUBLE_EQ(d.K_Range[1], 0.5);
  EXPECT_EQ(d.Output_Mode, drevin::Output_Mode_Type::LONG);
  EXPECT_TRUE(d.K_Commensurate);
  EXPECT_EQ(d.List_Type, 1);
  ASSERT_EQ(d.N, 3);
  EXPECT_DOUBLE_EQ(d.Obs.Position[2], 29.71);

  // d-spacings: the list keyword follows the xspace; an xspace without keyword lists no block.
  G.Store.xspace = "d-space";
  ASSERT_EQ(Write_Drevin_File(G, "d.sat", v), "");
  const auto l = lines_of(read_file("d.sat"));
  EXPECT_NE(std::find(l.begin(), l.end(), "D_LIST      3"), l.end());
  G.Store.xspace = "Lambda";
  ASSERT_EQ(Write_Drevin_File(G, "none.sat", v), "");
  const auto m = lines_of(read_file("none.sat"));
  const auto c = std::find(m.begin(), m.end(), "! peak_position  peak_intensity  peak_background");
  ASSERT_NE(c, m.end());
  EXPECT_EQ(*(c + 1), "       20.88000     1500.50000       40.00000");
  // A time-of-flight profile gives the TOFTOL line.
  load_profile(G, "TOF");
  G.Store.xspace = "TOF";
  ASSERT_EQ(Write_Drevin_File(G, "tof.sat", v), "");
  drevin::Drevin_Input_Type tof;
  ASSERT_FALSE(drevin::Read_Drevin_Input(tof, "tof.sat"));
  EXPECT_TRUE(tof.Tof_Mode);
  EXPECT_EQ(tof.List_Type, 5);
}

// A peak file or program input named onto the data file of the profile open is refused: the
// data file keeps its points.
TEST(IndexingInputs, TheDataFileOpenIsNotOverwritten) {
  Session session("indexing_input_kept", {}, false);
  Graviel2006_Job& G = session.G;
  load_profile(G, "2theta");
  G.Store.Profiles[0].display.directory.clear();
  testing::write_file("pbso4.dat", "10 1\n20 2\n");
  EXPECT_NE(Write_Peak_File(G, "pbso4.dat").find("Error writing file: pbso4.dat"), std::string::npos);
  EXPECT_NE(Write_Ito_File(G, "pbso4.dat", {}).find("Error writing file: pbso4.dat"), std::string::npos);
  EXPECT_EQ(read_file("pbso4.dat"), "10 1\n20 2\n");
}

// A file whose lines cannot be written is reported, not given out as written.
TEST(IndexingInputs, AnInputThatCannotBeWrittenIsReported) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to fail the writes";
  Session session("indexing_input_full", {}, false);
  Graviel2006_Job& G = session.G;
  load_profile(G, "2theta");
  std::filesystem::create_symlink("/dev/full", "full.ito");
  EXPECT_NE(Write_Ito_File(G, "full.ito", {}).find("Error writing file: full.ito"), std::string::npos);
}

TEST(IndexingInputs, PeakFileAndIndexingProgramInputs) {
  Session session("indexing_in", {}, false);
  Graviel2006_Job& G = session.G;
  load_profile(G, "2theta");
  ASSERT_EQ(Write_Peak_File(G, "peak.aps"), "");
  auto p = lines_of(read_file("peak.aps"));
  ASSERT_EQ(p.size(), 6u);
  EXPECT_EQ(p[0], "! Data file : /data/pbso4.dat");
  EXPECT_EQ(p[1], "! Format    : XYSIGMA");
  double x, y, b;
  std::istringstream(p[4]) >> x >> y >> b;
  EXPECT_DOUBLE_EQ(y, 980.25);

  // DICVOL06: N is the smaller of the lines used and the peaks, all peaks are listed.
  Dicvol_Dialog_Values dv;
  dv.title = "PbSO4";
  dv.lines_used = 2;
  dv.wave_comment = {1.5406, 1.54439, 0.5};
  ASSERT_EQ(Write_Dicvol_File(G, "pbso4.dic", dv), "");
  auto d = lines_of(read_file("pbso4.dic"));
  ASSERT_EQ(d.size(), 13u);
  std::istringstream l7(d[6]);
  int n, itype, jc, jt, jh, jo, jm, jtr;
  l7 >> n >> itype >> jc >> jt >> jh >> jo >> jm >> jtr;
  EXPECT_EQ((std::vector<int>{n, itype, jc, jt, jh, jo, jm, jtr}), (std::vector<int>{2, 2, 1, 1, 1, 1, 0, 0}));
  EXPECT_EQ(d[7].substr(0, 48), "  25.0  25.0  25.0      0.0   2500.0  90.0 125.0");
  EXPECT_EQ(d[8].substr(0, 9), "  1.54060");
  EXPECT_EQ(d[12], "      29.71000        2400.000          41.500");

  // ITO15: a wavelength of 0 writes the single control line "9"; otherwise the fixed record.
  Ito_Dialog_Values iv;
  iv.wavelength = 0.0;
  ASSERT_EQ(Write_Ito_File(G, "a.ito", iv), "");
  auto i = lines_of(read_file("a.ito"));
  EXPECT_EQ(i[0], "ITO input parameters");
  EXPECT_EQ(i[1], "9");
  EXPECT_EQ(i.back(), "END");
  iv.wavelength = 1.5406;
  ASSERT_EQ(Write_Ito_File(G, "b.ito", iv), "");
  i = lines_of(read_file("b.ito"));
  EXPECT_EQ(i[1], "00 4 0 0 0 3.00 4.50   1.54060 000 3 6 6 6 0");
  EXPECT_EQ(i[2], "   0.00000   4.00000  14.00000   0.00000");
  EXPECT_EQ(i[3], "  20.88000");

  // TREOR90: no MONO and MERIT lines when Beta_max and F.O.M. are 0; a cell edge of 0 is 20.
  Treor_Dialog_Values tv;
  tv.beta_max = 0.0, tv.fom = 0.0, tv.cell_edge_max = 0.0;
  ASSERT_EQ(Write_Treor_File(G, "t.inp", tv), "");
  auto t = lines_of(read_file("t.inp"));
  EXPECT_EQ(t, (std::vector<std::string>{"Treor input parameters", "      20.88000    1500.50000      40.00000",
                                         "      26.68000     980.25000      42.00000",
                                         "      29.71000    2400.00000      41.50000", " ", "  CHOICE=3,",
                                         "  WAVE= 1.54060,", "  VOL=  1500.,", "  CEM=  20.,", "  END*"}));

  // An empty peak list writes nothing.
  G.Indexing.PeakList.peaks.clear();
  EXPECT_EQ(Write_Treor_File(G, "u.inp", tv), "No peaks has been selected");
  EXPECT_FALSE(std::filesystem::exists("u.inp"));
}

}  // namespace
}  // namespace graviel2006

namespace graviel2006 {
namespace {

// The command: the drevin dialog starts from the title's markers and the data's variable, the
// file chosen is written and read by the search program; refusals give their messages.
// A name beyond 200 characters is written whole: the file written is the one chosen.
TEST(IndexingInputs, ALongFileNameIsWrittenWhole) {
  const std::string folder = std::string(120, 'p') + "/" + std::string(100, 'q');
  const std::string chosen = folder + "/peaks.aps";
  Session session("indexing_long", platform::Script{}.file(chosen), false);
  Graviel2006_Job& G = session.G;
  load_profile(G, "2theta");
  std::filesystem::create_directories(folder);
  int status = 1;
  std::string message, written;
  Write_Indexing_Input(G, "FreeFormat", status, message, &written);
  ASSERT_EQ(status, 0) << message;
  EXPECT_EQ(written, chosen);
  EXPECT_TRUE(std::filesystem::exists(chosen));
  std::filesystem::remove_all(std::string(120, 'p'));
}

TEST(IndexingInputs, SavePeaksCommand) {
  Session session("save_peaks", platform::Script{}
                                    .dialog(164, {{1572, "1"}}, 1)
                                    .file("found.sat")
                                    .dialog(168, {}, 2)
                                    .dialog(150, {{1384, "1"}, {1021, "1"}, {1365, "1"}}, 1)
                                    .file("found.dic"),
                  false);
  Graviel2006_Job& G = session.G;
  G.Store.Profiles.assign(1, {});
  G.Store.nperfiles = 1;
  G.Store.Profiles[0].display.file_name = "pbso4.dat";
  G.Store.Profiles[0].pattern.scat_var = "2theta";
  G.Store.Profiles[0].pattern.wavelength1 = 1.5406;
  G.Store.Profiles[0].pattern.title = "Lead sulphate CELL: 8.48 5.40 6.96 90 90 90 SPGR: P n m a";
  G.Indexing.PeakList.peaks = {{20.88, 1500.5, 40.0}, {26.68, 980.25, 42.0}};
  G.Store.xspace = "2theta";
  int status = 1;
  std::string message, written;
  Write_Indexing_Input(G, "drevinFormat", status, message, &written);
  ASSERT_EQ(status, 0) << message;
  EXPECT_EQ(written, "found.sat");
  drevin::Drevin_Input_Type found;
  ASSERT_FALSE(drevin::Read_Drevin_Input(found, "found.sat"));
  EXPECT_DOUBLE_EQ(found.Cell[1], 5.40);
  EXPECT_DOUBLE_EQ(found.Lambda, 1.5406);
  EXPECT_DOUBLE_EQ(found.Tol, 0.3);
  EXPECT_EQ(found.Output_Mode, drevin::Output_Mode_Type::LONG);
  EXPECT_EQ(found.N, 2);
  // The wavelength field holds the F14.5 text with its leading blanks; the texts read back are
  // 80 characters, blank-padded, and join the tolerance, k-range and point lines so.
  const auto sat = lines_of(read_file("found.sat"));
  const auto pad80 = [](const std::string& s) { return s + std::string(80 - s.size(), ' '); };
  EXPECT_NE(std::find(sat.begin(), sat.end(), "CWTOL " + pad80("       1.54060") + "  " + pad80("  0.300 ")),
            sat.end());
  EXPECT_NE(std::find(sat.begin(), sat.end(), "K_RANGE " + pad80("   0.0  0.5    0.0  0.5    0.0  0.5 ")), sat.end());
  EXPECT_NE(std::find(sat.begin(), sat.end(), "K_DIV   " + pad80("      100         100         100 ")), sat.end());

  Write_Indexing_Input(G, "TreorFormat", status, message);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(message, "Cancelled");
  // DICVOL06: the dialog's values on its control lines, the Cu doublet in the comment.
  G.Indexing.peak_type = 2;
  Write_Indexing_Input(G, "DicvolFormat", status, message);
  G.Indexing.peak_type = 1;
  ASSERT_EQ(status, 0) << message;
  const auto d = lines_of(read_file("found.dic"));
  ASSERT_EQ(d.size(), 12u);
  EXPECT_EQ(d[4], "! WAVE:   1.54060  1.54439  0.50000");
  EXPECT_EQ(d[6].substr(0, 32), "   1   2   1   1   1   1   0   1");
  EXPECT_EQ(d[8].substr(0, 9), "  1.54060");
  Write_Indexing_Input(G, "PdfFormat", status, message);
  EXPECT_EQ(message, "File format unknow!");
  G.Indexing.PeakList.peaks.clear();
  Write_Indexing_Input(G, "FreeFormat", status, message);
  EXPECT_EQ(message, "No peaks has been selected");
}

// The DICVOL06 dialog opens with the spacing data of the loaded profiles selected: 2theta data
// give ITYPE 2, d-spacings 3, when the user leaves the radios as they are.
TEST(IndexingInputs, DicvolSpacingDataFollowTheLoadedProfiles) {
  Session session("save_peaks_itype", platform::Script{}
                                          .dialog(150, {}, 1)
                                          .file("two_theta.dic")
                                          .dialog(150, {}, 1)
                                          .file("spacings.dic"),
                  false);
  Graviel2006_Job& G = session.G;
  G.Store.Profiles.assign(1, {});
  G.Store.nperfiles = 1;
  G.Store.Profiles[0].display.file_name = "pbso4.dat";
  G.Store.Profiles[0].pattern.wavelength1 = 1.5406;
  G.Indexing.PeakList.peaks = {{20.88, 1500.5, 40.0}, {26.68, 980.25, 42.0}};
  const struct {
    const char* space;
    const char* file;
    const char* itype;
  } cases[] = {{"2theta", "two_theta.dic", "   2"}, {"d-space", "spacings.dic", "   3"}};
  for (const auto& c : cases) {
    G.Store.xspace = c.space;
    G.Store.Profiles[0].pattern.scat_var = c.space;
    int status = 1;
    std::string message;
    Write_Indexing_Input(G, "DicvolFormat", status, message);
    ASSERT_EQ(status, 0) << message;
    const auto d = lines_of(read_file(c.file));
    ASSERT_GE(d.size(), 7u) << c.space;
    EXPECT_EQ(d[6].substr(4, 4), c.itype) << c.space;
  }
  G.Indexing.PeakList.peaks.clear();
}

}  // namespace
// The drevin dialog's texts are read back in 80 characters.
TEST(IndexingInputs, DrevinTextsAreReadIn80Characters) {
  const std::string typed = std::string(70, 'a') + " " + std::string(29, 'b');
  Session session("drevin_80", platform::Script{}.dialog(164, {{1565, typed}, {1569, typed}}, 1).file("long.sat"), false);
  Graviel2006_Job& G = session.G;
  G.Store.Profiles.assign(1, {});
  G.Store.nperfiles = 1;
  G.Store.Profiles[0].display.file_name = "a.dat";
  G.Store.Profiles[0].pattern.scat_var = "2theta";
  G.Indexing.PeakList.peaks = {{20.88, 1500.5, 40.0}};
  G.Store.xspace = "2theta";
  int status = 1;
  std::string message, written;
  Write_Indexing_Input(G, "drevinFormat", status, message, &written);
  ASSERT_EQ(status, 0) << message;
  const auto sat = lines_of(read_file("long.sat"));
  EXPECT_NE(std::find(sat.begin(), sat.end(), "TITLE " + typed.substr(0, 80)), sat.end());
  EXPECT_NE(std::find(sat.begin(), sat.end(), "K_RANGE " + typed.substr(0, 80)), sat.end());
}

}  // namespace graviel2006

namespace graviel2006 {
namespace {

// The texts the files carry lose their trailing blanks only: a leading blank (the one after a
// title marker, a day or hour of one digit) stays in the line.
TEST(IndexingInputs, TrimmedTextsKeepTheirLeadingBlanks) {
  Session session("indexing_leading_blanks", {}, false);
  Graviel2006_Job& G = session.G;
  load_profile(G, "2theta");
  G.Store.xspace = "2theta";
  G.Store.Profiles[0].pattern.title = "  Lead sulphate CELL: 8.48 5.40 6.96 90 90 90 SPGR: P n m a  ";
  const auto parts = Split_Drevin_Title(G.Store.Profiles[0].pattern.title);
  EXPECT_EQ(parts.title, "  Lead sulphate ");
  EXPECT_EQ(parts.lattice, " P n m a");
  Drevin_Dialog_Values v{parts.title, parts.lattice, parts.cell, "  0.300 ", " 0 0.5", " 10", "1.5406", 1, false};
  ASSERT_EQ(Write_Drevin_File(G, "lead.sat", v), "");
  const auto l = lines_of(read_file("lead.sat"));
  ASSERT_GE(l.size(), 6u);
  EXPECT_EQ(l[3], "TITLE   Lead sulphate");
  EXPECT_EQ(l[4], "SPGR     P n m a");
  EXPECT_EQ(l[5], "CELL     8.48 5.40 6.96 90 90 90");

  G.Store.Profiles[0].display.file_name = " pbso4.dat  ";
  Dicvol_Dialog_Values dv;
  dv.title = "  PbSO4";
  ASSERT_EQ(Write_Dicvol_File(G, "lead.dic", dv), "");
  const auto d = lines_of(read_file("lead.dic"));
  ASSERT_GE(d.size(), 6u);
  EXPECT_EQ(d[2], "! DATA FILE:  pbso4.dat");
  EXPECT_EQ(d[5], "   PbSO4");

  std::tm t{};
  t.tm_mday = 12, t.tm_mon = 0, t.tm_year = 127, t.tm_hour = 9, t.tm_min = 5, t.tm_sec = 3;
  EXPECT_EQ(Indexing_Date_Text(t), "12/ 1/2027 at  9: 5: 3");
  t.tm_mday = 3;
  EXPECT_EQ(Indexing_Date_Text(t), " 3/ 1/2027 at  9: 5: 3");
}

// The scattering variable is compared less its trailing blanks only: " 2theta" is not "2theta"
// and gives no tolerance line, "TOF  " is "TOF".
TEST(IndexingInputs, TheToleranceLineByTheScatteringVariableAsStored) {
  Session session("indexing_scat_var", {}, false);
  Graviel2006_Job& G = session.G;
  G.Store.xspace = "2theta";
  Drevin_Dialog_Values v{"t", " P", "5 5 5 90 90 90", "  0.300 ", " 0 0.5", " 10", "1.5406", 1, false};
  for (const auto& [scat_var, keyword] : std::vector<std::pair<std::string, std::string>>{
           {" 2theta", ""}, {"2theta  ", "CWTOL "}, {" TOF", ""}, {"TOF  ", "TOFTOL "}}) {
    load_profile(G, scat_var);
    ASSERT_EQ(Write_Drevin_File(G, "scat.sat", v), "");
    const auto l = lines_of(read_file("scat.sat"));
    ASSERT_GE(l.size(), 8u);
    EXPECT_EQ(l[7].rfind("K_RANGE ", 0) == 0, keyword.empty()) << "[" << scat_var << "] " << l[7];
    if (!keyword.empty()) {
      EXPECT_EQ(l[7].rfind(keyword, 0), 0u) << "[" << scat_var << "] " << l[7];
    }
  }
  // The x-space likewise: " 2theta" has no keyword line before the peaks, "d-space  " has one.
  for (const auto& [xspace, keyword] : std::vector<std::pair<std::string, std::string>>{
           {" 2theta", "       20.88000"}, {"d-space  ", "D_LIST      3"}}) {
    G.Store.xspace = xspace;
    ASSERT_EQ(Write_Drevin_File(G, "scat.sat", v), "");
    const auto l = lines_of(read_file("scat.sat"));
    const auto comment = std::find(l.begin(), l.end(), "! peak_position  peak_intensity  peak_background");
    ASSERT_TRUE(comment != l.end() && comment + 1 != l.end());
    EXPECT_EQ(comment[1].rfind(keyword, 0), 0u) << "[" << xspace << "] " << comment[1];
  }
}

}  // namespace
}  // namespace graviel2006

namespace graviel2006 {
namespace {

// The output line follows the radio the user leaves selected: none of the three selected
// (the dialog opens so) writes no output line.
TEST(IndexingInputs, TheOutputLineByTheRadioSelected) {
  Session session("drevin_output", platform::Script{}
                                       .dialog(164, {}, 1)
                                       .file("unset.sat")
                                       .dialog(164, {{1573, "1"}}, 1)
                                       .file("none.sat"),
                  false);
  Graviel2006_Job& G = session.G;
  load_profile(G, "2theta");
  G.Store.xspace = "2theta";
  const auto output_lines = [](const std::string& file) {
    std::vector<std::string> found;
    for (const auto& l : lines_of(read_file(file)))
      if (l == "SHORT-OUTPUT" || l == "LONG-OUTPUT" || l == "NO-OUTPUT") found.push_back(l);
    return found;
  };
  for (const auto& [file, expected] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"unset.sat", {}}, {"none.sat", {"NO-OUTPUT"}}}) {
    int status = 1;
    std::string message, written;
    Write_Indexing_Input(G, "drevinFormat", status, message, &written);
    ASSERT_EQ(status, 0) << message;
    EXPECT_EQ(output_lines(file), expected) << file;
  }
  Drevin_Dialog_Values v{"t", " P", "5 5 5 90 90 90", "  0.300 ", " 0 0.5", " 10", "1.5406", 1, false};
  ASSERT_EQ(Write_Drevin_File(G, "short.sat", v), "");
  EXPECT_EQ(output_lines("short.sat"), std::vector<std::string>{"SHORT-OUTPUT"});
}

}  // namespace
}  // namespace graviel2006

namespace graviel2006 {
namespace {

// An existing file chosen in any of the five forms is asked about once, in the writer's own
// box: the save selector itself asks no replace question. No keeps the file as it was.
TEST(IndexingInputs, AnExistingFileIsAskedAboutOnceByTheWriter) {
  struct Form {
    const char* mode;
    int dialog;  // 0: none before the selector
    const char* title;
  };
  const Form forms[] = {{"FreeFormat", 0, "Save Peaks Data File"},
                        {"drevinFormat", 164, "Save Satellites Data File"},
                        {"DicvolFormat", 150, "DicVol06 Data File"},
                        {"ItoFormat", 167, "Ito15 Data File"},
                        {"TreorFormat", 168, "Treor90 Data File"}};
  for (const Form& f : forms) {
    platform::Script script;
    if (f.dialog != 0) script.dialog(f.dialog, {}, 1);
    script.file("kept.txt").box(platform::Answer_No);
    Session session(std::string("ask_once_") + f.mode, std::move(script), false);
    Graviel2006_Job& G = session.G;
    load_profile(G, "2theta");
    G.Store.xspace = "2theta";
    { std::ofstream("kept.txt") << "user's text\n"; }
    int status = 0;
    std::string message;
    Write_Indexing_Input(G, f.mode, status, message);
    EXPECT_EQ(status, -1) << f.mode;
    EXPECT_EQ(message, "Cancelled") << f.mode;
    EXPECT_EQ(read_file("kept.txt"), "user's text\n") << f.mode;
    const auto choosers = platform::Scripted.of("file-dialog");
    ASSERT_EQ(choosers.size(), 1u) << f.mode;
    EXPECT_EQ(choosers[0].detail, std::string(f.title) + " (no replace question) -> kept.txt") << f.mode;
    const auto boxes = platform::Scripted.of("box");
    ASSERT_EQ(boxes.size(), 1u) << f.mode;
    EXPECT_EQ(boxes[0].box.title, "Over Write this file?") << f.mode;
    EXPECT_EQ(boxes[0].box.text, "The file exist,\rDo you want overwrite it?") << f.mode;
  }
}

}  // namespace
}  // namespace graviel2006
