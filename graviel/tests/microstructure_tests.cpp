// Microstructure files written here: the refinement program's .mic layout, the profile fit's
// IPC layout and the WHP/ASS files this program writes, read back to the same points.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "graviel/dialogs/format_dialogs.h"
#include "graviel/import/raw_readers.h"
#include "graviel/import/reading_box.h"
#include "platform/core/dialogs.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

struct Refl {
  double s, beta;
  int h, k, l;
};
const Refl Refls[] = {{0.25, 0.0031, 1, 0, 1}, {0.31, 0.0035, 1, 1, 1}, {0.42, 0.0042, 2, 0, 0}, {0.55, 0.0050, 2, 1, -1}};

std::string mic_file() {
  std::ostringstream o;
  o << "! microstructure of a test\n! s HGo ...\n";
  for (const Refl& r : Refls) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.2f%10.4f%6d%6d%6d  %8.4f%8.4f%8.4f%10.2f%10.2f%10.4f\n",
                  r.s, 0.1, 0.1, 0.1, 0.1, 0.002, 0.002, r.beta, 0.003, 500.0, 12.5, r.h, r.k, r.l, 20.0, 0.1, 0.5, 100.0,
                  101.0, 0.004);
    o << buf;
  }
  o << "\n" << "    9.0000\n";  // after the blank line: not read
  return o.str();
}

bool load(graviel::Graviel_Job& G, const fs::path& p, int format) {
  G.Plot_State.current_file_name = p.string();
  G.Plot_State.Num_file_format = format;
  lecture_mic_file(G);
  return G.Plot_State.Lecture_ok;
}

TEST(GravielMicrostructure, MicFileSavedAsWhpAndReadBack) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script script;
  const auto dir = graviel_test::scratch("mic");
  script.file((dir / "out.whp").string());
  for (int i = 0; i < 6; ++i) script.box();
  graviel_test::start(G, std::move(script), 6, 200);
  G.Menu_State.WHP_plot = true;
  G.Menu_State.ASS_plot = false;
  graviel_test::write_file(dir / "a.mic", mic_file());
  ASSERT_TRUE(load(G, dir / "a.mic", 201));
  ASSERT_EQ(G.Plot_State.Npat, 1);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 4);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_DOUBLE_EQ(G.Graviel_Params.X(i, 1), Refls[i - 1].s);
    EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(i, 1), Refls[i - 1].beta);
  }
  EXPECT_EQ(G.Graviel_Params.H_ref(4).hkl, "(  2  1 -1)");
  EXPECT_EQ(G.Text_Fonts.legend_X.text, "d* (A-1)");
  EXPECT_EQ(G.Graviel_Params.sigma(1), 0);
  EXPECT_FALSE(G.Plot_State.file_type.MIC);  // the kind of plot is the calling command's to set
  // Written as WHP, read back: the same points from the last to the first, the same hkl.
  G.Links.fichier_reduit = "other";
  save_as_mic_file(G);
  EXPECT_EQ(G.Links.fichier_reduit, "out.whp");  // the chosen file is the current one
  EXPECT_EQ(fs::path(G.Data_Import.current_folder), fs::path(dir.string() + "/"));
  ASSERT_TRUE(load(G, dir / "out.whp", 202));
  ASSERT_EQ(G.Plot_State.Npat, 2);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(2), 4);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_NEAR(G.Graviel_Params.X(i, 2), Refls[4 - i].s, 1e-5);
    EXPECT_NEAR(G.Graviel_Params.Y(i, 2), Refls[4 - i].beta, 1e-5);
  }
  EXPECT_EQ(G.Graviel_Params.H_ref(1).hkl, "(  2  1 -1)");
  // WHP to ASS and back gives the points again.
  change_from_whp_to_ass(G);
  EXPECT_NEAR(G.Graviel_Params.X(1, 1), 0.0031 / (0.25 * 0.25), 1e-12);
  EXPECT_NEAR(G.Graviel_Params.Y(1, 1), std::pow(0.0031 / 0.25, 2), 1e-12);
  EXPECT_EQ(G.Text_Fonts.legend_X.text, "beta* / d*2 (A)");
  change_from_ass_to_whp(G);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_NEAR(G.Graviel_Params.X(i, 1), Refls[i - 1].s, 1e-12);
    EXPECT_NEAR(G.Graviel_Params.Y(i, 1), Refls[i - 1].beta, 1e-12);
  }
  // In the ASS mode a .mic file loads as ASS points.
  G.Menu_State.WHP_plot = false;
  G.Menu_State.ASS_plot = true;
  ASSERT_TRUE(load(G, dir / "a.mic", 201));
  EXPECT_NEAR(G.Graviel_Params.X(2, 3), 0.0035 / (0.31 * 0.31), 1e-12);
  EXPECT_EQ(G.Text_Fonts.legend_Y.text, "(beta* / d*)2 ");
  G.Menu_State.ASS_plot = false;
}

TEST(GravielMicrostructure, IpcFilesAndBadFiles) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script script;
  for (int i = 0; i < 12; ++i) script.box();
  graviel_test::start(G, std::move(script), 6, 200);
  G.Menu_State.WHP_plot = G.Menu_State.ASS_plot = false;
  const auto dir = graviel_test::scratch("ipc");
  auto ipc_line = [](double d, double beta, bool hkl) {
    std::ostringstream o;
    o << 20.0 << " " << d;
    for (int k = 3; k <= 19; ++k) o << " " << (k == 15 ? beta : 0.1 * k);
    if (hkl) o << " 1 2 3";
    return o.str() + "\n";
  };
  graviel_test::write_file(dir / "a_PF.IPC", "! fit\n" + ipc_line(0.3, 0.004, false) + ipc_line(0.4, 0.005, false));
  ASSERT_TRUE(load(G, dir / "a_PF.IPC", 204));
  EXPECT_FALSE(G.Raw_Readers.hkl_columns);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 2);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(2, 1), 0.4);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(2, 1), 0.005);
  graviel_test::write_file(dir / "b_PF.IPC", ipc_line(0.3, 0.004, true));
  ASSERT_TRUE(load(G, dir / "b_PF.IPC", 204));
  EXPECT_TRUE(G.Raw_Readers.hkl_columns);
  EXPECT_EQ(G.Graviel_Params.H_ref(1).hkl, "(  1  2  3)");

  struct Case {
    const char* name;
    int format;
    const char* text;
    const char* words;
  } cases[] = {
      {"three.whp", 202, "! x\n1.0 2.0 3.0\n", "!! Erroneous format !!"},
      // The columns of the first line are separated by blanks: "1.0,2.0" is one.
      {"comma.whp", 202, "! x\n1.0,2.0\n", "!! Erroneous format !!"},
      // An item that is no number fails a line also when the line holds too few numbers.
      {"short_PF.IPC", 204, "20 0.3 x\n", "!! Erroneous IPC format !!\n(line 1)"},
      {"bad.ass", 203, "1.0 2.0\n1.5 x\n", "line 2"},
      {"bad.mic", 201, "    0.2500                                                                   abc\n",
       "!! Erroneous TVMIC format !!"},  // beta, field 8, is not a number
      {"bad_PF.IPC", 204, "1 2 3 4 5 6 7 8 9 10 11 12 13 14 x 16 17 18 19\n", "!! Erroneous IPC format !!"},
      {"missing.whp", 202, nullptr, "ERROR OPENING"},
      // A value that is no finite number is a bad line, not a point.
      {"nan.whp", 202, "! x\n1.0 2.0\nnan 2.0\n", "line 3"},
      {"inf_PF.IPC", 204, "1 2 3 4 5 6 7 8 9 10 11 12 13 14 inf 16 17 18 19\n", "!! Erroneous IPC format !!\n(line 1)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    if (k.text) graviel_test::write_file(dir / k.name, k.text);
    EXPECT_FALSE(load(G, dir / k.name, k.format));
    const auto b = platform::Scripted.of("box").back().box;
    EXPECT_NE((b.title + b.text).find(k.words), std::string::npos) << b.title << " | " << b.text;
    EXPECT_NE((b.title + b.text).find(k.name), std::string::npos) << b.title << " | " << b.text;
    if (std::string(k.words) == "!! Erroneous format !!") {
      EXPECT_EQ(b.title, "Graviel message: ");
    }
    EXPECT_EQ(G.Plot_State.Npat, 2);
    EXPECT_DOUBLE_EQ(G.Graviel_Params.X(2, 1), 0.4);
  }
  // The first line's columns are counted as every line's columns are: an item "-NaN" is warned of
  // before the line is refused.
  graviel_test::write_file(dir / "nan_first.whp", "! x\n-NaN 2.0\n");
  const std::size_t boxes = platform::Scripted.of("box").size();
  EXPECT_FALSE(load(G, dir / "nan_first.whp", 202));
  const auto shown = platform::Scripted.of("box");
  ASSERT_GE(shown.size(), boxes + 2);
  EXPECT_EQ(shown[boxes].box.title, "Graviel WARNING:");
  EXPECT_EQ(shown[boxes].box.text, " ==> Error reading: string  1 is -NaN !!");
  EXPECT_EQ(G.Plot_State.Npat, 2);
  // Each index in its three columns: one too wide for them shows asterisks.
  graviel_test::write_file(dir / "c_PF.IPC", ipc_line(0.3, 0.004, false).substr(0, ipc_line(0.3, 0.004, false).size() - 1) + " 1000 -2 3\n");
  ASSERT_TRUE(load(G, dir / "c_PF.IPC", 204));
  EXPECT_EQ(G.Graviel_Params.H_ref(1).hkl, "(*** -2  3)");
}

// A WHP or ASS file is read by the count of columns of its first data line as the program counts
// them, after the line's last double quote, the text before it being one column: "1 2 3 4 "c" x"
// has 2, and its lines give x and y.
TEST(GravielMicrostructure, WhpFileReadByTheProgramsColumnCount) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script script;
  for (int i = 0; i < 4; ++i) script.box();
  graviel_test::start(G, std::move(script), 6, 200);
  G.Menu_State.WHP_plot = G.Menu_State.ASS_plot = false;
  const auto dir = graviel_test::scratch("whp_columns");
  graviel_test::write_file(dir / "quoted.whp", "! x\n0.25 3.1 1 0 \"c\" x\n0.31 3.5\n");
  ASSERT_TRUE(load(G, dir / "quoted.whp", 202));
  EXPECT_FALSE(G.Raw_Readers.hkl_columns);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 2);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 1), 0.25);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(2, 1), 3.5);
}

// Every fixed field of a .mic line is read: a line whose unused field holds no number is an
// unreadable line. A load also drops the extra curve that followed the patterns loaded before.
TEST(GravielMicrostructure, MicLineReadWholeAndExtraCurveDropped) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().box(), 6, 200);
  G.Menu_State.WHP_plot = true;
  G.Menu_State.ASS_plot = false;
  const auto dir = graviel_test::scratch("mic_fields");
  graviel_test::write_file(dir / "a.mic", mic_file());
  G.Plot_State.sup = 1;
  ASSERT_TRUE(load(G, dir / "a.mic", 201));
  EXPECT_EQ(G.Plot_State.sup, 0);
  std::string text = mic_file();
  std::size_t end = 0;
  for (int n = 0; n < 6; ++n) end = text.find('\n', end) + 1;
  text.replace(end - 11, 10, "       bad");  // Beta_TCH of the last reflection
  graviel_test::write_file(dir / "b.mic", text);
  EXPECT_FALSE(load(G, dir / "b.mic", 201));
  ASSERT_FALSE(graviel_test::box_texts().empty());
  EXPECT_NE(graviel_test::box_texts().back().find("!! Erroneous TVMIC format !!"), std::string::npos);
  EXPECT_EQ(G.Plot_State.Npat, 1);
  // A negative (beta*/d*)2 changed to the Williamson-Hall plot gives a finite point, not NaN.
  G.Graviel_Params.Y(1, 1) = -G.Graviel_Params.Y(1, 1);
  change_from_ass_to_whp(G);
  EXPECT_TRUE(std::isfinite(G.Graviel_Params.X(1, 1)));
  G.Menu_State.WHP_plot = false;
}

// The store holds at most MaxPoints - 1 points of a file: the point that reaches MaxPoints fails
// the load with the box naming MaxPoints + 1, and the slot is given back. A full store is refused
// at the slot: the points would be written past the pattern arrays.
TEST(GravielMicrostructure, MorePointsThanTheStore) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().box().box(), 6, 5);
  G.Menu_State.WHP_plot = G.Menu_State.ASS_plot = false;
  const auto dir = graviel_test::scratch("mic_long");
  graviel_test::write_file(dir / "long.whp", "! x\n0.1 1\n0.2 2\n0.3 3\n0.4 4\n");
  ASSERT_TRUE(load(G, dir / "long.whp", 202));
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 4);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(4, 1), 0.4);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(4, 1), 4.0);
  graviel_test::write_file(dir / "full.whp", "! x\n0.1 1\n0.2 2\n0.3 3\n0.4 4\n0.5 5\n");
  EXPECT_FALSE(load(G, dir / "full.whp", 202));
  ASSERT_FALSE(graviel_test::box_texts().empty());
  EXPECT_EQ(graviel_test::box_texts().back(), "! NPTS = 6. Please increase MaxPoints in \"graviel.set !");
  EXPECT_EQ(G.Graviel_Params.MaxPoints, 5);
  EXPECT_EQ(G.Plot_State.Npat, 1);
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 6;
  EXPECT_FALSE(load(G, dir / "long.whp", 202));
  EXPECT_EQ(graviel_test::box_texts().back(), "!! Max_Patterns = 6 in Graviel.set !!");
  EXPECT_EQ(G.Plot_State.Npat, 6);
}

// The reading box: not shown from the command line or a command file; shown with "read" and
// then "process" otherwise, and left as it stands when the load fails.
TEST(GravielMicrostructure, ReadingBoxUnlessSilentAndLeftOnFailure) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().box().box(), 6, 200);
  G.Menu_State.WHP_plot = G.Menu_State.ASS_plot = false;
  const auto dir = graviel_test::scratch("mic_box");
  graviel_test::write_file(dir / "a.whp", "! x\n0.1 1\n0.2 2\n");
  graviel_test::write_file(dir / "three.whp", "! x\n1.0 2.0 3.0\n");
  const auto box_text = []() {
    const platform::Dialog_Store* d = platform::loaded_dialog(reading_data_box);
    return d ? d->fields[0].text : std::string("(none)");
  };
  G.Plot_State.run_graviel_by_command_file = true;
  ASSERT_TRUE(load(G, dir / "a.whp", 202));
  EXPECT_EQ(box_text(), "(none)");
  for (const platform::Record& r : platform::Scripted.of("dialog-show"))
    EXPECT_NE(r.detail.rfind(std::to_string(reading_data_box) + " ", 0), 0u) << r.detail;
  G.Plot_State.run_graviel_by_command_file = false;
  EXPECT_FALSE(load(G, dir / "three.whp", 202));
  EXPECT_EQ(box_text(), "Graviel is reading the data");
  ASSERT_TRUE(load(G, dir / "a.whp", 202));
  EXPECT_EQ(box_text(), "Processing data for plot. Please wait ...");
  close_reading_data_box();
}

// A file of comment lines alone: the "no data" box, then the reader of the format reads on from
// the end of the file.
TEST(GravielMicrostructure, FileOfCommentsAloneGoesToItsReader) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script script;
  for (int i = 0; i < 8; ++i) script.box();
  graviel_test::start(G, std::move(script), 6, 200);
  G.Menu_State.WHP_plot = G.Menu_State.ASS_plot = false;
  const auto dir = graviel_test::scratch("mic_comments");
  struct Case {
    const char* name;
    int format;
    bool loaded;
    const char* last_box;
  } cases[] = {
      {"only.mic", 201, true, " file contains no data !!"},
      {"only_PF.IPC", 204, true, " file contains no data !!"},
      {"only.whp", 202, false, "!! Erroneous format !!"},
  };
  int slots = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    graviel_test::write_file(dir / k.name, "! comments\n# only\n\n");
    const std::size_t before = platform::Scripted.of("box").size();
    EXPECT_EQ(load(G, dir / k.name, k.format), k.loaded);
    const auto shown = platform::Scripted.of("box");
    ASSERT_GT(shown.size(), before);
    EXPECT_NE(shown[before].box.text.find(" file contains no data !!"), std::string::npos) << shown[before].box.text;
    EXPECT_NE(shown.back().box.text.find(k.last_box), std::string::npos) << shown.back().box.text;
    if (k.loaded) ++slots;
    EXPECT_EQ(G.Plot_State.Npat, slots);
    if (k.loaded) {
      EXPECT_EQ(G.Graviel_Params.nombre_de_points(slots), 0);
    }
  }
}

}  // namespace

namespace {

using namespace graviel;
namespace fs = std::filesystem;

// Opening the refinement program's .mic file (105) and the profile fit's .IPC file (108): the
// file is chosen, the plot kind asked, and the points loaded as that kind; the kind cannot change
// while points are shown, and a cancelled question loads nothing.
TEST(GravielMicrostructure, MicAndIpcCommandsAskThePlotKind) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  constexpr int OK = 1, Cancel = 2;
  const auto dir = graviel_test::scratch("mic_commands");
  graviel_test::write_file(dir / "a.mic", mic_file());
  graviel_test::write_file(dir / "b.ipc", "! fit\n20 0.3 0.1 0.1 0.1 0.1 0.1 0.1 0.1 0.1 0.1 0.1 0.1 0.004 0.1 0.1 0.1 0.1 0.1\n");
  platform::Script s;
  s.file((dir / "a.mic").string()).dialog(Microstructure_Plot_Dialog, {{101, "0"}, {102, "1"}}, OK);
  s.file((dir / "a.mic").string()).dialog(Microstructure_Plot_Dialog, {{101, "1"}, {102, "0"}}, OK).box();
  s.file((dir / "b.ipc").string()).dialog(Microstructure_Plot_Dialog, {}, Cancel);
  graviel_test::start(G, std::move(s), 6, 200);
  G.Menu_State.WHP_plot = G.Menu_State.ASS_plot = false;
  ASSERT_TRUE(rw_control(G, 105));
  EXPECT_EQ(G.Plot_State.Num_file_format, 201);
  ASSERT_EQ(G.Plot_State.Npat, 1);
  EXPECT_TRUE(G.Menu_State.ASS_plot && !G.Menu_State.WHP_plot && G.Plot_State.file_type.MIC);
  EXPECT_NEAR(G.Graviel_Params.X(1, 1), 0.0031 / (0.25 * 0.25), 1e-12);  // beta* / d*2 of the first reflection
  EXPECT_EQ(G.Plot_State.scroll_name.mic, (dir / "a.mic").string());
  // A Williamson-Hall plot asked while the ASS points are shown: refused, nothing added; the
  // linear fit and its window go all the same.
  G.Calc_State.plot_linear_fit = true;
  install_calc_services(G);
  G.Calc_State.calc_services.open_text_window("linear_fit", "", 0.2, 0.0, 0.6, 0.3, false, true);
  const int fit_window = G.Calc_Commands.text_windows.at("linear_fit");
  ASSERT_TRUE(rw_control(G, 105));
  EXPECT_FALSE(G.Calc_State.plot_linear_fit);
  EXPECT_EQ(platform::window(fit_window), nullptr);
  EXPECT_EQ(graviel_test::box_texts().back(), "WHP and ASS plots can not be mixed: please Reset !!");
  EXPECT_EQ(G.Plot_State.Npat, 1);
  EXPECT_TRUE(G.Menu_State.ASS_plot);
  // The .IPC file with the question cancelled: chosen, not read.
  ASSERT_TRUE(rw_control(G, 108));
  EXPECT_EQ(G.Plot_State.Num_file_format, 204);
  EXPECT_EQ(G.Plot_State.scroll_name.IPC, (dir / "b.ipc").string());
  EXPECT_EQ(G.Plot_State.Npat, 1);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  G.Menu_State.WHP_plot = G.Menu_State.ASS_plot = false;
}

// The pattern on screen is written whatever the count of patterns read, as long as it is a slot
// of the store; with none on screen nothing is written, and a file that cannot be written is told.
TEST(GravielMicrostructure, SaveWritesTheSlotOnScreenAndTellsAFailedWrite) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("micsave");
  platform::Script script;
  script.file((dir / "past.whp").string()).file((dir / "none.whp").string());
  script.file((dir / "no_folder" / "x.whp").string()).box();
  graviel_test::start(G, std::move(script), 6, 200);
  G.Menu_State.WHP_plot = true;
  G.Menu_State.ASS_plot = false;
  G.Raw_Readers.hkl_columns = false;
  G.Plot_State.Npat = 1;
  G.Graviel_Params.nombre_de_points(1) = 1;
  G.Graviel_Params.nombre_de_points(2) = 1;
  G.Graviel_Params.X(1, 2) = 0.5;
  G.Graviel_Params.Y(1, 2) = 0.004;
  G.Graviel_Params.data_file(2).title = "second";
  G.Plot_State.num_file_on_screen = 2;  // past the one pattern counted, still in the store
  save_as_mic_file(G);
  std::ifstream in(dir / "past.whp");
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "! data file: second\n! beta_star (A-1) = f[d_star(A-1)]\n!" + std::string(64, '-') +
                            "\n       0.50000       0.00400\n");
  G.Plot_State.num_file_on_screen = 0;  // no pattern on screen
  save_as_mic_file(G);
  EXPECT_FALSE(fs::exists(dir / "none.whp"));
  G.Plot_State.num_file_on_screen = 2;
  const std::size_t before = graviel_test::box_texts().size();
  save_as_mic_file(G);
  const auto shown = graviel_test::box_texts();
  ASSERT_EQ(shown.size(), before + 1);
  EXPECT_EQ(shown.back().rfind(" => Error writing file: " + (dir / "no_folder" / "x.whp").string() + " (", 0), 0u);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  G.Menu_State.WHP_plot = false;
}

}  // namespace
