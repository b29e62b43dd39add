// The resolution-file form: what its writer writes, what its reader gives back, and files
// typed into dialog 305 that the refinement program's resolution reader reads to the values
// typed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "scribon/editor.h"
#include "scribon/imports.h"
#include "scribon/tests/editor_test_support.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/resolution/resolution_file.h"
#include "text/file_units.h"

namespace {

namespace fs = std::filesystem;
using namespace scribon;

constexpr int Form = 305, Cw = 310, Tof = 309, Table = 308;

using editor_test_support::box_texts;
using editor_test_support::read_file;
using editor_test_support::write_file;

// A scratch folder of this file's tests.
fs::path scratch(const std::string& name) { return editor_test_support::scratch("scribon_irf_" + name); }

// A scripted editor started without a file in folder dir; the working folder is put back after.
using Session = editor_test_support::Empty_Editor;


std::vector<std::string> lines_of(const Irf_Form& f) {
  std::vector<std::string> lines;
  std::string message;
  EXPECT_TRUE(Irf_File_Lines(f, lines, message)) << message;
  return lines;
}

// Runs the form on script in a scripted editor in dir, before first when given; the script is
// used up without a message box.
void run_form(const fs::path& dir, platform::Script script, const std::function<void()>& before = nullptr) {
  Session s(dir, std::move(script));
  if (before) before();
  Irf_Template_Dialog(Scribon());
  EXPECT_EQ(box_texts(), std::vector<std::string>{});
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// The refinement program's reader on file for pattern 1 of the given type and units.
void tavrel_reads(const fs::path& file, int res, int uni) {
  auto& J = tavrel::job::Current();
  J.Control.Pattern_Count = 1;
  J.Control.Nph = 1;
  J.Control.Res(1) = res;
  J.Control.Uni(1) = uni;
  J.Control.Job(1) = 0;
  J.Control.Res_File_Names(1) = file.string();
  J.Status.Run_Error = false;
  try {
    tavrel::Read_Resolution_File(J, 1);
  } catch (const tavrel::Program_Stop& stop) {
    FAIL() << stop.Text;
  }
  ASSERT_FALSE(J.Status.Run_Error) << J.Status.Run_Error_Text;
}

}  // namespace

// The writer's lines for the edge cases of the form.
TEST(IrfForm, WriterLines) {
  Irf_Form f;
  f.Title = "Diffractometer";
  EXPECT_EQ(lines_of(f), std::vector<std::string>{"Diffractometer ireso    0"});
  f.Title = "";
  EXPECT_EQ(lines_of(f), std::vector<std::string>{" ireso    0"});
  f.Title = "Loaded ireso 3";
  f.Ireso = 1;
  EXPECT_EQ(lines_of(f)[0], "Loaded ireso 3");
  f.Title = "Upper IRESO 3";
  EXPECT_EQ(lines_of(f)[0], "Upper IRESO 3 ireso    1");
  // Thompson-Cox-Hastings profile: code 7 and no shape values; geometry items.
  f.Prof_On = true;
  f.Profile_Code = 7;
  f.Shape = {1, 2, 3};
  f.Geom_On = true;
  f.Geometry = 6;
  f.Geom_Value = 12.5;
  f.Uvw_On = true;
  f.Uvw = {{{1, 2, 3, 4, 5, 6}, {7, 0, 0, 0, 0, 0}}};
  f.Uvw_Rows = 2;
  const std::vector<std::string> cw = {"Upper IRESO 3 ireso    1",
                                       "!      Profile      Shape_1     Shape_2     Shape_3",
                                       "PROF      7         0.0000      0.0000      0.0000",
                                       "!   Geometry Type",
                                       "GEOM TRMF      12.5000",
                                       "!    U-inst      V-inst      W-inst      X-inst     Y-inst     Z-inst",
                                       "     1.00000     2.00000     3.00000     4.00000     5.00000     6.00000",
                                       "     7.00000     0.00000     0.00000     0.00000     0.00000     0.00000"};
  EXPECT_EQ(lines_of(f), cw);
  f.Geometry = 1;
  f.Uvw_Rows = 1;
  f.Ireso = -1;
  const auto lw = lines_of(f);
  EXPECT_EQ(lw[4], "GEOM BRAG");
  EXPECT_EQ(lw[5], "!    U-inst      V-inst      W-inst      Eta-inst   X-inst");
  EXPECT_EQ(lw.size(), 7u);
  // Time of flight: D2TOF with two values for type 5, one for type 6.
  Irf_Form t;
  t.Title = "Bank";
  t.D2tof_On = true;
  t.D2tof = {7000.5, -1.25};
  t.Ireso = 5;
  EXPECT_EQ(lines_of(t), (std::vector<std::string>{"Bank ireso    5", "!      Dtt1_i         Dtt2_i",
                                                    "D2TOF     7000.50000      -1.25000"}));
  t.Ireso = 6;
  EXPECT_EQ(lines_of(t), (std::vector<std::string>{"Bank ireso    6", "!      Dtt1_i", "D2TOF     7000.50000"}));
  // A job of the other page is refused.
  t.Jobt_On = true;
  t.Jobt = 2;
  std::vector<std::string> lines;
  std::string message;
  EXPECT_FALSE(Irf_File_Lines(t, lines, message));
  EXPECT_EQ(message, "JOBT and IRESO are incompatibles!");
}

// The reader gives back what the writer writes, accepts indented lower-case keywords and skips
// comment lines; D2TOF is read by the type given.
TEST(IrfForm, ReaderGivesBackTheWriterValues) {
  Irf_Form f;
  f.Title = "Round trip";
  f.Ireso = 2;
  f.Jobt_On = true;
  f.Jobt = 4;
  f.Prof_On = true;
  f.Profile_Code = 5;
  f.Shape = {0.5, 0.25, 0.125};
  f.Wave_On = true;
  f.Wave = {1.5406, 1.5444, 0.5};
  f.Geom_On = true;
  f.Geometry = 6;
  f.Geom_Value = 30.25;
  f.Thrg_On = true;
  f.Range = {5, 0.02, 120};
  f.Cthm_On = true;
  f.Cthm = 0.8;
  f.Rkk_On = true;
  f.Rkk = 0.5;
  f.Asym_On = true;
  f.Asym = {0.02, 0.03};
  f.Uvw_On = true;
  f.Uvw = {{{0.004, -0.005, 0.006, 0.01, 0.02, 0.03}, {0.1, 0.2, 0, 0, 0, 0}}};
  f.Uvw_Rows = 2;
  std::vector<std::string> lines = lines_of(f);
  lines.insert(lines.begin() + 1, "# a comment line");
  const Irf_Form b = Irf_Form_From_Lines(lines, 2);
  EXPECT_EQ(b.Title, "Round trip ireso    2");
  EXPECT_TRUE(b.Jobt_On && b.Prof_On && b.Wave_On && b.Geom_On && b.Thrg_On && b.Cthm_On && b.Rkk_On && b.Asym_On &&
              b.Uvw_On);
  EXPECT_EQ(b.Jobt, 4);
  EXPECT_EQ(b.Profile_Code, 5);
  EXPECT_EQ(b.Shape, f.Shape);
  EXPECT_EQ(b.Wave, f.Wave);
  EXPECT_EQ(b.Geometry, 6);
  EXPECT_DOUBLE_EQ(b.Geom_Value, 30.25);
  EXPECT_EQ(b.Range, f.Range);
  EXPECT_DOUBLE_EQ(b.Cthm, 0.8);
  EXPECT_DOUBLE_EQ(b.Rkk, 0.5);
  EXPECT_EQ(b.Asym, f.Asym);
  EXPECT_EQ(b.Uvw_Rows, 2);
  EXPECT_EQ(b.Uvw, f.Uvw);
  // Written again from what was read: the same lines, the first unchanged.
  b.Title.find("ireso");
  Irf_Form again = b;
  lines.erase(lines.begin() + 1);
  EXPECT_EQ(lines_of(again), lines);
  // Indented lower-case keywords; D2TOF by the type given.
  const std::vector<std::string> text = {"t", "   wave 1.1 1.2 0.3", "D2TOF 100 2", "!       JOBT", "jobt tofc"};
  const Irf_Form w = Irf_Form_From_Lines(text, 5);
  EXPECT_TRUE(w.Wave_On);
  EXPECT_EQ(w.Wave, (std::array<double, 3>{1.1, 1.2, 0.3}));
  EXPECT_EQ(w.D2tof, (std::array<double, 2>{100, 2}));
  EXPECT_EQ(w.Jobt, 6);
  EXPECT_EQ(Irf_Form_From_Lines(text, 6).D2tof, (std::array<double, 2>{100, 0}));
  // A line whose values cannot be read leaves its block absent.
  EXPECT_FALSE(Irf_Form_From_Lines({"t", "WAVE 1.5 x 0.5"}, 1).Wave_On);
  // At most two U-V-W rows and 60 table points are kept.
  std::vector<std::string> many = {"t", "1 2 3 4 5 6", "1 2 3 4 5 6", "9 9 9 9 9 9", "70"};
  for (int k = 0; k < 70; ++k) many.push_back(std::to_string(k) + " 0.1 0.2");
  const Irf_Form m = Irf_Form_From_Lines(many, 4);
  EXPECT_EQ(m.Uvw_Rows, 2);
  EXPECT_EQ(m.N_Points, 60);
  EXPECT_DOUBLE_EQ(m.Points[59][0], 59.0);
}

// A number line is counted by the numbers read before its first word that is not a number: a
// point or a U-V-W row followed by a remark is kept.
TEST(IrfForm, ReaderCountsTheNumbersBeforeAWord) {
  const Irf_Form t = Irf_Form_From_Lines({"t", "2 points", "10.0 0.1 0.05 first", "20.0 0.2 0.06 second"}, 4);
  EXPECT_EQ(t.N_Points, 2);
  EXPECT_EQ(t.Points[0], (std::array<double, 3>{10.0, 0.1, 0.05}));
  EXPECT_EQ(t.Points[1], (std::array<double, 3>{20.0, 0.2, 0.06}));
  const Irf_Form u = Irf_Form_From_Lines({"t", "1 2 3 4 5 6 Lambda1", "SLIT 1 2 3"}, 1);
  EXPECT_TRUE(u.Uvw_On);
  EXPECT_EQ(u.Uvw_Rows, 1);
  EXPECT_EQ(u.Uvw[0], (std::array<double, 6>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(u.N_Points, 0);
}

// The U-V-W grid names its rows by the wavelengths.
TEST(IrfForm, UvwGridRowsAreTheWavelengths) {
  Session s(scratch("uvw_rows"));
  const platform::Field* grid = platform::Resources.dialogs.at(Cw).field(1485);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->grid.row_labels, (std::vector<std::string>{"Lambda1", "Lambda2"}));
}

// A constant-wavelength file typed into the form: the refinement program's reader gives the
// values typed; the second U-V-W row is cut at its first empty cell.
TEST(IrfForm, ConstantWavelengthFileReadByTheRefinementProgram) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("cw");
  Session s(dir, platform::Script{}
                     .menu(Cmd::Irf_Template)
                     .change(Form, 1460, "d1b")
                     .change(Form, 1463, "D1B instrument")
                     .change(Form, 1488, "1")
                     .change(Cw, 1501, "1").change(Cw, 1465, "2")
                     .change(Cw, 1467, "1").change(Cw, 1470, "7")
                     .change_cell(Cw, 1461, 1, 1, "0.5").change_cell(Cw, 1461, 2, 1, "0.01").change_cell(Cw, 1461, 3, 1, "0.02")
                     .change(Cw, 1466, "1")
                     .change_cell(Cw, 1469, 1, 1, "1.5406").change_cell(Cw, 1469, 2, 1, "1.5444").change_cell(Cw, 1469, 3, 1, "0.5")
                     .change(Cw, 1496, "1").change(Cw, 1499, "3").change(Cw, 1500, "0.8")
                     .change(Cw, 1502, "1")
                     .change_cell(Cw, 1503, 1, 1, "5").change_cell(Cw, 1503, 2, 1, "0.02").change_cell(Cw, 1503, 3, 1, "120")
                     .change(Cw, 1494, "1").change(Cw, 1497, "0.85")
                     .change(Cw, 1484, "1")
                     .change_cell(Cw, 1485, 1, 1, "0.004").change_cell(Cw, 1485, 2, 1, "-0.005").change_cell(Cw, 1485, 3, 1, "0.006")
                     .change_cell(Cw, 1485, 4, 1, "0.01").change_cell(Cw, 1485, 5, 1, "0.02").change_cell(Cw, 1485, 6, 1, "0.03")
                     .change_cell(Cw, 1485, 1, 2, "0.1").change_cell(Cw, 1485, 2, 2, "0.2").change_cell(Cw, 1485, 4, 2, "0.4")
                     .push(Form, 1458)
                     .push(Form, 1486));
  int type = 0;
  pull_kit::Win_Message m;
  pull_kit::WMessage(type, m);
  Menu_Command(m.value);
  EXPECT_EQ(box_texts(), std::vector<std::string>{});
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  const std::string text = read_file(dir / "d1b.irf");
  EXPECT_EQ(text.substr(0, text.find('\n')), "D1B instrument ireso    1");
  tavrel_reads(dir / "d1b.irf", 1, 0);
  const auto& r = J.Control.Resolution_Params(1);
  EXPECT_EQ(J.Control.Job(1), 2);
  EXPECT_EQ(J.Control.Npr(1), 5);
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Value(1, tavrel::Slot_Shape1, 1), 0.5);
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Value(1, tavrel::Slot_PY, 1), 0.02);
  EXPECT_DOUBLE_EQ(J.Control.Lambda1(1), 1.5406);
  EXPECT_DOUBLE_EQ(J.Control.Lambda2(1), 1.5444);
  EXPECT_DOUBLE_EQ(J.Control.Ratio(1), 0.5);
  EXPECT_EQ(J.Control.Ilo(1), 3);
  EXPECT_DOUBLE_EQ(J.Control.Rpolarz(1), 0.8);
  EXPECT_DOUBLE_EQ(J.Control.Thmin(1), 5.0);
  EXPECT_DOUBLE_EQ(J.Control.Step(1), 0.02);
  EXPECT_DOUBLE_EQ(J.Control.Thmax(1), 120.0);
  EXPECT_DOUBLE_EQ(J.Control.Cthm(1), 0.85);
  const double u1[6] = {0.004, -0.005, 0.006, 0.01, 0.02, 0.03};
  const std::array<double, 2>* rows[6] = {&r.U_inst, &r.V_inst, &r.W_inst, &r.X_inst, &r.Y_inst, &r.Z_inst};
  const double u2[6] = {0.1, 0.2, 0, 0, 0, 0};
  for (int k = 0; k < 6; ++k) {
    EXPECT_DOUBLE_EQ((*rows[k])[0], u1[k]) << k;
    EXPECT_DOUBLE_EQ((*rows[k])[1], u2[k]) << k;
  }
}

// Time of flight (type 5) and the half-width table (type 4) typed into the form, read by the
// refinement program's reader.
TEST(IrfForm, TimeOfFlightAndTableFilesReadByTheRefinementProgram) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("tof");
  Session s(dir, platform::Script{}
                     .change(Form, 1460, "bank")
                     .change(Form, 1463, "Bank 2")
                     .change(Form, 1488, "5")
                     .change(Tof, 1501, "1").change(Tof, 1465, "6")
                     .change(Tof, 1504, "1")
                     .change_cell(Tof, 1505, 1, 1, "1000").change_cell(Tof, 1505, 2, 1, "5").change_cell(Tof, 1505, 3, 1, "20000")
                     .change(Tof, 1472, "1")
                     .change_cell(Tof, 1480, 1, 1, "7000.5").change_cell(Tof, 1480, 2, 1, "-1.25")
                     .change(Tof, 1475, "1").change(Tof, 1481, "145.5")
                     .change(Tof, 1476, "1")
                     .change_cell(Tof, 1482, 1, 1, "10.5").change_cell(Tof, 1482, 2, 1, "20.25").change_cell(Tof, 1482, 3, 1, "1.5")
                     .change(Tof, 1478, "1")
                     .change_cell(Tof, 1464, 1, 1, "0.1").change_cell(Tof, 1464, 2, 1, "0.2").change_cell(Tof, 1464, 3, 1, "0.3")
                     .change_cell(Tof, 1464, 4, 1, "0.4")
                     .push(Form, 1458)
                     // The table of five points in file "table".
                     .change(Form, 1460, "table")
                     .change(Form, 1463, "")
                     .change(Form, 1488, "4")
                     .change(Table, 1493, "5")
                     .change_cell(Table, 1489, 2, 1, "10").change_cell(Table, 1489, 3, 1, "0.1").change_cell(Table, 1489, 4, 1, "0.01")
                     .change_cell(Table, 1489, 6, 1, "20").change_cell(Table, 1489, 7, 1, "0.2").change_cell(Table, 1489, 8, 1, "0.02")
                     .change_cell(Table, 1489, 2, 2, "30").change_cell(Table, 1489, 3, 2, "0.3").change_cell(Table, 1489, 4, 2, "0.03")
                     .change_cell(Table, 1489, 6, 2, "40").change_cell(Table, 1489, 7, 2, "0.4").change_cell(Table, 1489, 8, 2, "0.04")
                     .change_cell(Table, 1489, 2, 3, "50").change_cell(Table, 1489, 3, 3, "0.5").change_cell(Table, 1489, 4, 3, "0.05")
                     .push(Form, 1458)
                     .push(Form, 1486));
  Irf_Template_Dialog(Scribon());
  EXPECT_EQ(box_texts(), std::vector<std::string>{});
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  tavrel_reads(dir / "bank.irf", 5, 1);
  const auto& r = J.Control.Resolution_Params(1);
  EXPECT_EQ(J.Control.Job(1), -3);
  EXPECT_DOUBLE_EQ(J.Control.Thmin(1), 1000);
  EXPECT_DOUBLE_EQ(J.Control.Step(1), 5);
  EXPECT_DOUBLE_EQ(J.Control.Thmax(1), 20000);
  EXPECT_DOUBLE_EQ(r.Dtt1_i, 7000.5);
  EXPECT_DOUBLE_EQ(r.Dtt2_i, -1.25);
  EXPECT_DOUBLE_EQ(r.TwoThetaBank, 145.5);
  EXPECT_DOUBLE_EQ(r.Sig2_i, 10.5);
  EXPECT_DOUBLE_EQ(r.Sig1_i, 20.25);
  EXPECT_DOUBLE_EQ(r.Sig0_i, 1.5);
  EXPECT_DOUBLE_EQ(r.Alpha0_i, 0.1);
  EXPECT_DOUBLE_EQ(r.Beta1_i, 0.4);
  const std::string table = read_file(dir / "table.irf");
  EXPECT_EQ(table.substr(0, table.find('\n')), " ireso    4");
  tavrel_reads(dir / "table.irf", 4, 0);
  ASSERT_EQ(r.Table_N, 5);
  for (int k = 0; k < 5; ++k) {
    EXPECT_DOUBLE_EQ(r.Table_X[k], 10.0 * (k + 1));
    EXPECT_DOUBLE_EQ(r.Table_HG[k], 0.1 * (k + 1));
    EXPECT_DOUBLE_EQ(r.Table_HL[k], 0.01 * (k + 1));
  }
}

// Load fills the form from a file and its type; saving it under another name writes the same
// file. The dialog's refusals: no name, type 0, a job of the other page.
TEST(IrfForm, LoadedFileSavesAgainUnchangedAndRefusals) {
  const fs::path dir = scratch("load");
  std::vector<std::string> texts;
  Irf_Form cw;
  cw.Title = "Loaded";
  cw.Ireso = 3;
  cw.Jobt_On = cw.Prof_On = cw.Wave_On = cw.Geom_On = cw.Thrg_On = cw.Cthm_On = cw.Rkk_On = cw.Asym_On = cw.Uvw_On = true;
  cw.Jobt = 1;
  cw.Profile_Code = 12;
  cw.Shape = {0.1, 0.2, 0.3};
  cw.Wave = {1.54, 1.55, 0.5};
  cw.Geometry = 4;
  cw.Geom_Value = 1.5;
  cw.Range = {2, 0.05, 150};
  cw.Cthm = 0.8;
  cw.Rkk = 0.1;
  cw.Asym = {0.01, 0.02};
  cw.Uvw = {{{0.1, 0.2, 0.3, 0.4, 0.5, 0.6}, {}}};
  cw.Uvw_Rows = 1;
  Irf_Form tof;
  tof.Title = "Bank";
  tof.Ireso = 6;
  tof.Jobt_On = tof.Tofrg_On = tof.D2tof_On = tof.Twoth_On = tof.Sigma_On = tof.Gamma_On = tof.D2tot_On = tof.Alfbe_On =
      tof.Alfbt_On = true;
  tof.Jobt = 5;
  tof.Range = {100, 2, 9000};
  tof.D2tof = {6000, 0};
  tof.Twoth = 90;
  tof.Sigma = {1, 2, 3};
  tof.Gamma = {4, 5, 6};
  tof.D2tot = {7, 8, 9, 10};
  tof.Alfbe = {0.1, 0.2, 0.3, 0.4};
  tof.Alfbt = {0.5, 0.6, 0.7, 0.8};
  Irf_Form table;
  table.Title = "Table";
  table.Ireso = 4;
  table.N_Points = 5;
  for (int k = 0; k < 5; ++k) table.Points[k] = {10.0 + k, 0.1 * k, 0.01 * k};
  platform::Script script;
  script.focus(Form, 1460, 1488).focus(Form, 1488, 1463);  // passing the type field asks nothing
  for (const char* name : {"cw", "tof", "table"})
    script.change(Form, 1460, name).push(Form, 1459).change(Form, 1460, std::string(name) + "_again").push(Form, 1458);
  script.change(Form, 1460, "").push(Form, 1458).box()
      .change(Form, 1488, "0").box()
      .change(Form, 1460, "cw").push(Form, 1459).change(Cw, 1465, "5").push(Form, 1458).box()
      .push(Form, 1486);
  for (const auto& [name, form] : {std::pair<const char*, const Irf_Form*>{"cw", &cw}, {"tof", &tof}, {"table", &table}}) {
    std::string text;
    for (const std::string& l : lines_of(*form)) text += l + "\n";
    write_file(dir / (std::string(name) + ".irf"), text);
  }
  Session s(dir, script);
  const std::string cw_before = read_file(dir / "cw.irf");
  Irf_Template_Dialog(Scribon());
  for (const char* name : {"cw", "tof", "table"})
    EXPECT_EQ(read_file(dir / (std::string(name) + "_again.irf")), read_file(dir / (std::string(name) + ".irf"))) << name;
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"You need introduce the name of the IRF file", "Zero value is not permitted",
                                                   "JOBT and IRESO are incompatibles!"}));
  EXPECT_EQ(read_file(dir / "cw.irf"), cw_before);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// With type 0 the file holds its first line alone, whatever the page shown holds; the name
// typed gets ".irf" whether or not it ends in it already.
TEST(IrfForm, TypeZeroWritesTheFirstLineAlone) {
  const fs::path dir = scratch("type0");
  run_form(dir, platform::Script{}
                  .change(Form, 1460, "test.irf")
                  .change(Form, 1463, "Typed")
                  .change(Cw, 1466, "1")
                  .change_cell(Cw, 1469, 1, 1, "1.5406").change_cell(Cw, 1469, 2, 1, "1.5444").change_cell(Cw, 1469, 3, 1, "0.5")
                  .push(Form, 1458)
                  .change(Form, 1460, "blank")
                  .change(Form, 1463, "")
                  .push(Form, 1458)
                  .push(Form, 1486));
  EXPECT_FALSE(fs::exists(dir / "test.irf"));
  EXPECT_EQ(read_file(dir / "test.irf.irf"), "Typed ireso    0\n");
  EXPECT_EQ(read_file(dir / "blank.irf"), " ireso    0\n");
  fs::remove_all(dir);
}

// A loaded geometry block enables its menu and its value field whatever the geometry; saved
// again, a geometry without a value still writes none.
TEST(IrfForm, LoadedGeometryEnablesBothFields) {
  const fs::path dir = scratch("geom");
  write_file(dir / "brag.irf", "Brag ireso 1\n!   Geometry Type\nGEOM BRAG\n");
  run_form(dir, platform::Script{}
                  .change(Form, 1460, "brag")
                  .push(Form, 1459)
                  .change(Cw, 1500, "2.5")
                  .change(Form, 1460, "brag_again")
                  .push(Form, 1458)
                  .push(Form, 1486));
  EXPECT_EQ(read_file(dir / "brag_again.irf"), "Brag ireso 1\n!   Geometry Type\nGEOM BRAG\n");
  fs::remove_all(dir);
}

// Values in the writer's full precision, and as wide as its fields take, come back from Load
// the same: saved again, each file is the one loaded.
TEST(IrfForm, LoadedValuesKeepTheWritersPrecision) {
  const fs::path dir = scratch("precision");
  Irf_Form cw;
  cw.Title = "Fine";
  cw.Ireso = 2;
  cw.Prof_On = cw.Wave_On = cw.Thrg_On = cw.Asym_On = cw.Uvw_On = true;
  cw.Profile_Code = 5;
  cw.Shape = {0.1234, 12345.6789, 0.0};
  cw.Wave = {1.5406, 1.5444, 0.5};
  cw.Range = {2.0, 0.02, 150.0};
  cw.Asym = {0.0123, 0.0456};
  cw.Uvw = {{{0.00123, -0.00456, 0.01789, 0.00012, 0.03456, 0.0}, {0.02345, -0.01234, 0.00567, 0.0, 0.0, 0.0}}};
  cw.Uvw_Rows = 2;
  Irf_Form tof;
  tof.Title = "Long bank";
  tof.Ireso = 5;
  tof.Tofrg_On = tof.D2tof_On = tof.Sigma_On = tof.Gamma_On = tof.D2tot_On = tof.Alfbe_On = tof.Alfbt_On = true;
  tof.Range = {1000.0, 2.5, 180000.0};
  tof.D2tof = {187654.32101, -1.23456};
  tof.Sigma = {12.34567, 0.00123, 1.5};
  tof.Gamma = {0.12345, 1.23456, 0.0};
  tof.D2tot = {187650.12345, -2.34567, 0.75, 1.23456};
  tof.Alfbe = {0.00012, 0.03456, 0.12345, 0.00789};
  tof.Alfbt = {1.23456, 0.01234, 0.00001, 0.5};
  Irf_Form table;
  table.Title = "Widths";
  table.Ireso = 4;
  table.N_Points = 3;
  table.Points[0] = {10.0, 0.012345, 0.001234};
  table.Points[1] = {60.5, 0.023456, 0.002345};
  table.Points[2] = {120.25, 0.034567, 0.003456};
  platform::Script script;
  for (const char* name : {"cw", "tof", "table"})
    script.change(Form, 1460, name).push(Form, 1459).change(Form, 1460, std::string(name) + "_again").push(Form, 1458);
  script.push(Form, 1486);
  for (const auto& [name, form] : {std::pair<const char*, const Irf_Form*>{"cw", &cw}, {"tof", &tof}, {"table", &table}}) {
    std::string text;
    for (const std::string& l : lines_of(*form)) text += l + "\n";
    write_file(dir / (std::string(name) + ".irf"), text);
  }
  run_form(dir, script);
  for (const char* name : {"cw", "tof", "table"})
    EXPECT_EQ(read_file(dir / (std::string(name) + "_again.irf")), read_file(dir / (std::string(name) + ".irf"))) << name;
  fs::remove_all(dir);
}

// The real fields of a loaded file show their values with four decimals and keep them whole.
TEST(IrfForm, LoadedRealFieldsShowFourDecimals) {
  const fs::path dir = scratch("reals");
  write_file(dir / "cw.irf", "Reals ireso 1\nCTHM 0.79932\nRKK 0.5\nGEOM SYNC 12.34567\n");
  write_file(dir / "tof.irf", "Bank ireso 6\nTWOTH 144.84512\n");
  std::vector<std::string> shown;
  {
    Session s(dir, platform::Script{}
                       .change(Form, 1460, "cw").push(Form, 1459)
                       .change(Form, 1460, "tof").push(Form, 1459)
                       .push(Form, 1486));
    Irf_Template_Dialog(Scribon());
    for (const auto& r : platform::Scripted.of("field"))
      for (const char* f : {"310/1497=", "310/1498=", "310/1500=", "309/1481="})
        if (r.detail.rfind(f, 0) == 0 && r.detail.find("shown") != std::string::npos) shown.push_back(r.detail);
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
  }
  auto last_of = [&](const std::string& field) {
    std::string last;
    for (const std::string& d : shown)
      if (d.rfind(field, 0) == 0) last = d.substr(d.find("shown"));
    return last;
  };
  EXPECT_EQ(last_of("310/1497="), "shown \"0.7993\"");
  EXPECT_EQ(last_of("310/1498="), "shown \"0.5000\"");
  EXPECT_EQ(last_of("310/1500="), "shown \"12.3457\"");
  EXPECT_EQ(last_of("309/1481="), "shown \"144.8451\"");
  fs::remove_all(dir);
}

// A loaded file whose type names no form (7) switches no page: the page shown stays enabled,
// the others disabled; its first line is saved again unchanged.
TEST(IrfForm, LoadedTypeWithoutAFormKeepsThePages) {
  const fs::path dir = scratch("type7");
  write_file(dir / "seven.irf", "Other ireso 7\n");
  run_form(dir, platform::Script{}
                  .change(Form, 1460, "seven")
                  .push(Form, 1459)
                  .switch_tab(Form, 1131, Cw)
                  .change(Cw, 1466, "1")
                  .change(Form, 1460, "seven_again")
                  .push(Form, 1458)
                  .push(Form, 1486));
  EXPECT_EQ(read_file(dir / "seven_again.irf"), "Other ireso 7\n");
  fs::remove_all(dir);
}

// Browse: the name chosen loses its extension, and only a dot of the file's own name is cut: a
// folder with a dot in its name is kept, so Save writes in the folder chosen, not beside it.
TEST(IrfForm, BrowseCutsOnlyTheFileExtension) {
  const fs::path dir = scratch("browse");
  fs::create_directories(dir / "d1.b");
  run_form(dir, platform::Script{}
                  .push(Form, 1105).file((dir / "inst.irf").string())
                  .change(Form, 1463, "Chosen")
                  .push(Form, 1458)
                  .push(Form, 1105).file((dir / "d1.b" / "bank").string())
                  .push(Form, 1458)
                  .push(Form, 1486));
  EXPECT_EQ(read_file(dir / "inst.irf"), "Chosen ireso    0\n");
  EXPECT_EQ(read_file(dir / "d1.b" / "bank.irf"), "Chosen ireso    0\n");
  EXPECT_FALSE(fs::exists(dir / "d1.irf"));
  fs::remove_all(dir);
}

// Browse leaves the working folder where it was: the bare code of the control file held keeps
// naming the file beside it, and Save does not write over another job's file of that name in the
// resolution file's folder.
TEST(IrfForm, BrowseLeavesTheWorkingFolder) {
  const fs::path dir = scratch("browse_folder");
  editor_test_support::copy_example(dir, "x.pcr");
  write_file(dir / "irfs" / "x.pcr", "another job\n");
  {
    Session s(dir, platform::Script{}
                       .push(Form, 1105).file((dir / "irfs" / "bank.irf").string())
                       .push(Form, 1486));
    Scribon().Editor_State.File_Code = "x";
    Open_Control_File(Scribon());
    Irf_Template_Dialog(Scribon());
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
    EXPECT_EQ(fs::current_path(), dir);
    tavrel::job::Current().Control.Title = "Saved beside the file read";
    EXPECT_TRUE(Save_Control_File(Scribon()));
  }
  EXPECT_EQ(read_file(dir / "irfs" / "x.pcr"), "another job\n");
  EXPECT_NE(read_file(dir / "x.pcr").find("Saved beside the file read"), std::string::npos);
  fs::remove_all(dir);
}

// A real field emptied after a value was typed counts as 0 on Save, as a field that does not
// hold a number; the window's real fields take such a text, as one with a format does here.
TEST(IrfForm, EmptiedRealFieldIsWrittenAsZero) {
  const fs::path dir = scratch("real0");
  std::string format;
  run_form(dir,
           platform::Script{}
               .change(Form, 1460, "cthm")
               .change(Form, 1463, "T")
               .change(Form, 1488, "1")
               .change(Cw, 1494, "1").change(Cw, 1497, "0.85").change(Cw, 1497, "")
               .push(Form, 1458)
               .push(Form, 1486),
           [&] {
             platform::Field* f = platform::Resources.dialogs.at(Cw).field(1497);
             ASSERT_NE(f, nullptr);
             format = f->format;
             f->format = "(f10.4)";
           });
  platform::Resources.dialogs.at(Cw).field(1497)->format = format;
  EXPECT_EQ(read_file(dir / "cthm.irf"), "T ireso    1\n!       Cos(TwoThetaMonochromator)^2\nCTHM       0.0000\n");
  fs::remove_all(dir);
}

// The name is taken as typed, its trailing blanks off: a leading blank stays part of the name.
TEST(IrfForm, TheNameIsTakenAsTyped) {
  const fs::path dir = scratch("name");
  run_form(dir, platform::Script{}
                  .change(Form, 1460, " lead  ")
                  .change(Form, 1463, "T")
                  .push(Form, 1458)
                  .push(Form, 1486));
  EXPECT_EQ(read_file(dir / " lead.irf"), "T ireso    0\n");
  EXPECT_FALSE(fs::exists(dir / "lead.irf"));
  fs::remove_all(dir);
}

// Load puts the job type and the geometry read into their menus, none for a word the reader
// does not know: nothing of the file loaded before is carried into the next one's Save.
TEST(IrfForm, LoadedMenusHoldTheFilesChoiceOnly) {
  const fs::path dir = scratch("menus");
  write_file(dir / "known.irf", "A ireso 1\nJOBT NEUT\nGEOM DEBY\n");
  write_file(dir / "other.irf", "B ireso 1\nJOBT SPIN\nGEOM CONE\n");
  run_form(dir, platform::Script{}
                  .change(Form, 1460, "known")
                  .push(Form, 1459)
                  .change(Form, 1460, "other")
                  .push(Form, 1459)
                  .change(Form, 1460, "other_again")
                  .push(Form, 1458)
                  .push(Form, 1486));
  EXPECT_EQ(read_file(dir / "other_again.irf"), "B ireso 1\n!       JOBT\n!   Geometry Type\n");
  fs::remove_all(dir);
}
