// The dialogs of the job, its patterns and its phases driven through the scripted backend: the
// edits made in their fields reach the saved file and the model the refinement program's reader
// reads from it; adding, copying and deleting patterns and phases leave files the refinement
// program runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <tuple>

#include "platform/core/backend.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "scribon/dialog_info.h"
#include "scribon/editor.h"
#include "scribon/refine_dialogs.h"
#include "scribon/scribon_state.h"
#include "scribon/tests/editor_test_support.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/exports/tests/model_snapshot.h"
#include "tavrel/codes/code_words.h"
#include "tavrel/global_arrays.h"
#include "tavrel/main_program.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reader/pcr_input.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"

namespace {

namespace fs = std::filesystem;
using namespace scribon;
using namespace editor_test_support;
using platform::Script;

// The editor on control file code of dir, run with script; body works in the editor (dialogs
// opened by their buttons) and the control file is saved afterwards.
void edit_and_save(const fs::path& dir, const std::string& code, Script script, const std::function<void()>& body) {
  Session s(dir, std::move(script));
  Start_Editor(Scribon(), {code});
  const auto boxes = platform::Scripted.of("box");
  ASSERT_TRUE(boxes.empty()) << boxes[0].box.text;
  body();
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  ASSERT_TRUE(Save_Control_File(Scribon()));
}

// The refinement program run on dir/code with one cycle; its exit status.
int tavrel_run(const fs::path& dir, const std::string& code, const std::vector<std::string>& more = {}) {
  std::string text = read_file(dir / (code + ".pcr"));
  const auto at = text.find("!NCY  Eps");
  if (at != std::string::npos) {
    const auto line = text.find('\n', at) + 1;
    text.replace(line, 3, "  1");
  }
  write_file(dir / (code + ".pcr"), text);
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  std::vector<std::string> args{code};
  args.insert(args.end(), more.begin(), more.end());
  int status = -1;
  try {
    status = tavrel::Main_Console(args);
  } catch (...) {
    status = -2;
  }
  tavrel::job::Current().Status.Message_Output = nullptr;
  fs::current_path(old);
  tavrel::Deallocate_Global_Arrays(tavrel::job::Current());
  return status;
}

std::string first_line(const fs::path& p) {
  const std::string t = read_file(p);
  return t.substr(0, t.find('\n'));
}

// The symmetry dialog of phase 1 run (field-changed messages on); the state of the automatic
// button at each push-button event.
std::vector<int> automatic_button_at_pushes() {
  std::vector<int> states;
  at_each_push(
      [&states](const platform::Event&) {
        pull_kit::WDialogSelect(148);
        states.push_back(pull_kit::WInfoField(1246, pull_kit::Field_State));
      },
      [] {
        int p = 1, jbt = 0;
        pull_kit::WMessageEnable(pull_kit::Field_Changed, 1);
        Edit_Phase_Symmetry(Scribon(), p, jbt);
        pull_kit::WMessageEnable(pull_kit::Field_Changed, 0);
      });
  return states;
}

// A grid as it stood at the first push button of its dialog: its rows and its field state.
struct Grid_At_Push {
  int rows = -1, state = -1;
};

// Runs run; grid of dialog as it stood at the dialog's first push button.
Grid_At_Push grid_at_push(int dialog, int grid, const std::function<void()>& run) {
  Grid_At_Push seen;
  at_each_push(
      [&seen, dialog, grid](const platform::Event& e) {
        if (e.dialog == dialog && seen.rows < 0)
          if (const platform::Dialog_Store* d = platform::loaded_dialog(dialog))
            if (const platform::Field* f = d->field(grid)) seen = {static_cast<int>(f->cells.size()), f->state};
      },
      run);
  return seen;
}

// A count field's cases: what the user does, the numbers typed (set as the focus leaves their
// field), and the grid's rows and state when the dialog's button is pushed.
struct Count_Case {
  const char* what;
  Script script;
  std::vector<Typed_Numbers::Typed> typed;
  int rows, state;
};

}  // namespace

// The general dialog: the title keeps the single-pattern layout's COMM word, the kind of run and
// the annealing options reach the file; the options stored survive a Cancel of the general dialog.
TEST(GeneralInfo, TitleRunKindAndAnnealingOptionsReachTheFile) {
  auto& J = tavrel::job::Current();
  const fs::path dir = example_folder("general", "pbso4_xray");
  edit_and_save(dir, "pbso4",
                Script{}
                    .change(103, 1023, "Edited PbSO4 title")
                    .change(103, 1003, "1")
                    .push(103, 1040)
                    .change(146, 1221, "5.5")
                    .change(146, 1224, "20")
                    .change(146, 1217, "3")
                    .change(146, 1220, "2")
                    .push(146, 1)
                    .push(103, 1),
                [] { Push_Button(Btn_General); });
  EXPECT_EQ(first_line(dir / "pbso4.pcr"), "COMM Edited PbSO4 title");
  ASSERT_EQ(tavrel_read(dir, "pbso4.pcr"), "");
  EXPECT_EQ(J.Control.Cry, 3);
  EXPECT_DOUBLE_EQ(J.Control.T_ini, 5.5);
  EXPECT_EQ(J.Control.NumTemps, 20);
  EXPECT_EQ(J.Control.Nsolu, 3);
  EXPECT_EQ(J.Control.NAlgor, 0);

  // The options stored, then the general dialog cancelled: the options stay, the title and the
  // kind of run do not change.
  const fs::path dir2 = example_folder("general_cancel", "pbso4_annealing");
  edit_and_save(dir2, "pbso4sa",
                Script{}
                    .change(103, 1023, "Not kept")
                    .push(103, 1040)
                    .change(146, 1226, "77")
                    .push(146, 1)
                    .change(103, 1001, "1")
                    .push(103, 2),
                [] {
                  auto& edited = tavrel::job::Current();
                  ASSERT_EQ(edited.Control.Cry, 3);
                  Push_Button(Btn_General);
                  EXPECT_EQ(edited.Control.NCyclM, 77);
                  EXPECT_EQ(edited.Control.Cry, 3);
                });
  EXPECT_NE(first_line(dir2 / "pbso4sa.pcr"), "Not kept");
  ASSERT_EQ(tavrel_read(dir2, "pbso4sa.pcr"), "");
  EXPECT_EQ(J.Control.NCyclM, 77);
}

// The switch grid of the annealing options opens disabled, holding the stored switches; a count
// changed enables it. OK reads the switches of the count shown.
TEST(GeneralInfo, SwitchGridOpensDisabledAndFollowsItsCount) {
  const fs::path dir = example_folder("general_switches", "pbso4_annealing");
  edit_and_save(dir, "pbso4sa",
                Script{}
                    .push(103, 1040)
                    .push(146, 1)
                    .push(103, 1)
                    .push(103, 1040)
                    .change(146, 1230, "2")
                    .change_cell(146, 1231, 1, 2, "1")
                    .push(146, 1)
                    .push(103, 1),
                [] {
                  auto& J = tavrel::job::Current();
                  ASSERT_EQ(J.Control.Cry, 3);
                  J.Control.Var_Real_Imag = 3;
                  J.Reader.Real_Imag_Switch.fill(0);
                  J.Reader.Real_Imag_Switch[0] = 1;
                  J.Reader.Real_Imag_Switch[2] = 1;
                  platform::Backend& b = platform::backend();
                  const auto keep = b.show_dialog;
                  std::vector<int> states;
                  b.show_dialog = [&states, &keep](platform::Dialog_Store& d, int mode) {
                    if (d.id == 146)
                      if (const platform::Field* f = d.field(1231)) states.push_back(f->state);
                    if (keep) keep(d, mode);
                  };
                  Push_Button(Btn_General);
                  EXPECT_EQ(J.Control.Var_Real_Imag, 3);
                  EXPECT_EQ(J.Reader.Real_Imag_Switch[0], 1);
                  EXPECT_EQ(J.Reader.Real_Imag_Switch[1], 0);
                  EXPECT_EQ(J.Reader.Real_Imag_Switch[2], 1);
                  Push_Button(Btn_General);
                  b.show_dialog = keep;
                  EXPECT_EQ(states, (std::vector<int>{platform::Field_Disabled, platform::Field_Disabled}));
                  EXPECT_EQ(J.Control.Var_Real_Imag, 2);
                  EXPECT_EQ(J.Reader.Real_Imag_Switch[0], 1);
                  EXPECT_EQ(J.Reader.Real_Imag_Switch[1], 1);
                  J.Control.Var_Real_Imag = 0;
                });
}

// The switch count acts as the focus enters it or its spinner steps it; a count typed and left is
// not seen until then. The rows the grid already shows keep their ticks, and OK gives the grid
// the rows of a typed count before it reads them, so switches not shown are kept as stored.
TEST(GeneralInfo, SwitchCountActsAsTheFocusEntersItAndKeepsTheTicks) {
  const std::vector<Count_Case> cases = {
      {"stepped", Script{}.change(146, 1230, "2").push(146, 1), {}, 2, platform::Field_Enabled},
      {"the focus into the count", Script{}.focus(146, 1217, 1230).push(146, 1), {}, 3, platform::Field_Enabled},
      {"typed, then the focus into the count", Script{}.focus(146, 1230, 1217).focus(146, 1217, 1230).push(146, 1),
       {{146, 1230, 5}}, 5, platform::Field_Enabled},
      {"typed and left", Script{}.focus(146, 1230, 1217).push(146, 1), {{146, 1230, 5}}, 3, platform::Field_Disabled},
      {"a tick cleared, then the focus into the count",
       Script{}.change(146, 1230, "4").change_cell(146, 1231, 1, 1, "0").focus(146, 1217, 1230).push(146, 1), {}, 4,
       platform::Field_Enabled},
      {"a tick cleared, then the count stepped",
       Script{}.change(146, 1230, "4").change_cell(146, 1231, 1, 1, "0").change(146, 1230, "5").push(146, 1), {}, 5,
       platform::Field_Enabled},
  };
  auto& J = tavrel::job::Current();
  const auto control = J.Control;
  const auto reader = J.Reader;
  for (const Count_Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = scratch("sa_switch_count");
    {
      Session s(dir, c.script);
      J.Control.Var_Real_Imag = 3;
      J.Reader.Real_Imag_Switch.fill(0);
      J.Reader.Real_Imag_Switch[0] = J.Reader.Real_Imag_Switch[2] = J.Reader.Real_Imag_Switch[3] = 1;
      const Typed_Numbers typed(c.typed);
      // Opened from the general dialog, which switches field-changed messages on.
      const Grid_At_Push g = grid_at_push(146, 1231, [] {
        pull_kit::WMessageEnable(pull_kit::Field_Changed, 1);
        Edit_SA_Options(Scribon());
        pull_kit::WMessageEnable(pull_kit::Field_Changed, 0);
      });
      EXPECT_EQ(platform::Scripted.remaining(), 0u);
      EXPECT_EQ(g.rows, c.rows);
      EXPECT_EQ(g.state, c.state);
      const bool cleared = std::string(c.what).starts_with("a tick");
      EXPECT_EQ(J.Control.Var_Real_Imag, c.typed.empty() ? c.rows : c.typed[0].value);
      EXPECT_EQ(J.Reader.Real_Imag_Switch[0], cleared ? 0 : 1);
      EXPECT_EQ(J.Reader.Real_Imag_Switch[3], 1);
    }
    J.Control = control;
    J.Reader = reader;
    fs::remove_all(dir);
  }
}

// A loaded count of switchable coefficients above the twelve switches is stored as shown by an
// OK that changed nothing, with the twelve switches as they were.
TEST(GeneralInfo, SwitchCountAboveTwelveIsStoredAsShown) {
  const fs::path dir = example_folder("general_switch_count", "pbso4_annealing");
  edit_and_save(dir, "pbso4sa", Script{}.push(103, 1040).push(146, 1).push(103, 1), [] {
    auto& J = tavrel::job::Current();
    ASSERT_EQ(J.Control.Cry, 3);
    J.Control.Var_Real_Imag = 20;
    J.Reader.Real_Imag_Switch.fill(1);
    J.Reader.Real_Imag_Switch[11] = 0;
    Push_Button(Btn_General);
    EXPECT_EQ(J.Control.Var_Real_Imag, 20);
    EXPECT_EQ(J.Reader.Real_Imag_Switch[0], 1);
    EXPECT_EQ(J.Reader.Real_Imag_Switch[11], 0);
    J.Control.Var_Real_Imag = 0;
  });
}

// The switch grid of the annealing options holds 25 rows as loaded, before a count sets them.
TEST(GeneralInfo, SwitchGridLoadsWithItsResourceRows) {
  const fs::path dir = example_folder("general_switch_rows", "pbso4_annealing");
  edit_and_save(dir, "pbso4sa", Script{}.push(103, 1040).push(146, 2).push(103, 2), [] {
    auto& J = tavrel::job::Current();
    ASSERT_EQ(J.Control.Cry, 3);
    J.Control.Var_Real_Imag = 0;
    platform::Backend& b = platform::backend();
    const auto keep = b.show_dialog;
    int rows = -1;
    b.show_dialog = [&rows, &keep](platform::Dialog_Store& d, int mode) {
      if (d.id == 146)
        if (const platform::Field* f = d.field(1231)) rows = platform::grid_rows(*f);
      if (keep) keep(d, mode);
    };
    Push_Button(Btn_General);
    b.show_dialog = keep;
    EXPECT_EQ(rows, 25);
  });
}

// In the single-pattern layout OK stores the word COMM, one blank and the text shown, also for a
// title left as it was: the word and two blanks become the word and one, and a long title is
// shown and stored cut to 80 characters after the word.
TEST(GeneralInfo, CommWordOfATitleInTheSinglePatternLayout) {
  const fs::path dir = example_folder("general_single", "pbso4_xray");
  edit_and_save(dir, "pbso4", Script{}.push(103, 1).push(103, 1), [] {
    auto& J = tavrel::job::Current();
    ASSERT_TRUE(J.Reader.Single_Layout);
    J.Control.Title = "COMM  PbSO4 title";
    Push_Button(Btn_General);
    EXPECT_EQ(J.Control.Title, "COMM PbSO4 title");
    J.Control.Title = "COMM " + std::string(90, 'x');
    Push_Button(Btn_General);
    EXPECT_EQ(J.Control.Title, "COMM " + std::string(80, 'x'));
  });
  EXPECT_EQ(first_line(dir / "pbso4.pcr"), "COMM " + std::string(80, 'x'));
}

// A title of the word COMM, blanks and a text is shown without the word, also after leading
// blanks; in the layout with several patterns OK stores the text alone.
TEST(GeneralInfo, CommWordOfATitleInTheLayoutWithPatternLines) {
  const fs::path dir = example_folder("general_comm", "tof_two_banks");
  edit_and_save(dir, "twobanks", Script{}.push(103, 1).push(103, 1),
                [] {
                  auto& J = tavrel::job::Current();
                  J.Control.Title = "COMM  Two banks";
                  Push_Button(Btn_General);
                  EXPECT_EQ(J.Control.Title, "Two banks");
                  // Blanks before the word: the word is dropped all the same, not the title's
                  // first four characters.
                  J.Control.Title = "  COMM  Two banks";
                  Push_Button(Btn_General);
                  EXPECT_EQ(J.Control.Title, "Two banks");
                });
  EXPECT_EQ(first_line(dir / "twobanks.pcr"), "Two banks");
}

// The pattern dialogs of the second pattern of two: its data file and peak shape, an excluded
// region, the background type and a scattering set are in the file the reader reads.
TEST(PatternsInfo, EditsOfThePatternDialogsReachTheFile) {
  auto& J = tavrel::job::Current();
  const fs::path dir = example_folder("patterns", "tof_two_banks");
  fs::copy_file(dir / "pbso4_banks.dat", dir / "bank_two.dat");
  edit_and_save(dir, "twobanks",
                Script{}
                    .push(107, 1140)  // pattern 2
                    .change(107, 1132, "0.5")
                    .push(107, 1022)
                    .change(304, 1099, "bank_two.dat")
                    .change(109, 1107, "13")
                    .push(300, 1)
                    .push(107, 1134)
                    .change(119, 1181, "2")
                    .change_cell(119, 1182, 1, 1, "5500")
                    .change_cell(119, 1182, 2, 1, "6000")
                    .change_cell(119, 1182, 1, 2, "9000")
                    .change_cell(119, 1182, 2, 2, "9100.5")
                    .push(119, 1)
                    .push(107, 1133)
                    .change(118, 1176, "1")
                    .push(118, 1)
                    .push(107, 1129)
                    .change(122, 1189, "1")
                    .change(122, 1186, "1")
                    .change_cell(122, 1193, 1, 1, "PB")
                    .change_cell(122, 1193, 2, 1, "0.9405")
                    .push(122, 1)
                    .push(107, 1),
                [] { Push_Button(Btn_Patterns); });
  ASSERT_EQ(tavrel_read(dir, "twobanks.pcr"), "");
  EXPECT_EQ(J.Status.File_Names(2), "bank_two");
  EXPECT_EQ(J.Status.Data_Ext(2), ".dat");
  EXPECT_EQ(J.Status.File_Names(1), "pbso4_banks");
  EXPECT_EQ(J.Control.Npr(2), 10);
  EXPECT_EQ(J.Control.Npr(1), 9);
  EXPECT_DOUBLE_EQ(J.Control.W_PAT(2), 0.5);
  ASSERT_EQ(J.Control.Nex(2), 2);
  EXPECT_DOUBLE_EQ(J.Control.LowT(1, 2), 5500.0);
  EXPECT_DOUBLE_EQ(J.Control.HighT(2, 2), 9100.5);
  EXPECT_EQ(J.Control.Nex(1), 0);
  EXPECT_EQ(J.Control.Nba(2) * J.Control.Nba_Sign(2), -3);
  ASSERT_EQ(J.Control.Nsc(2), 1);
  EXPECT_EQ(J.Control.Scatt_Factor_Names(1, 2), "PB");
  EXPECT_DOUBLE_EQ(J.Reader.Scatt_Entries(1, 2).A, 0.9405);
  EXPECT_EQ(J.Reader.Scatt_Entries(1, 2).Kind, 0);
}

// The counts of the excluded regions and of the scattering sets act as the focus enters them or
// their spinner steps them; a count typed and left (the kit reports it as the focus leaves it,
// to the field entered next) is not seen until then. OK reads the regions by the count shown.
TEST(PatternsInfo, RegionAndScatteringCountsActAsTheFocusEntersThem) {
  struct Dialog_Cases {
    int dialog, grid;
    std::function<void()> open;
    std::vector<Count_Case> cases;
  };
  const auto regions = [] {
    auto& J = tavrel::job::Current();
    J.Control.Nex(1) = 2;
    for (int r = 1; r <= 2; ++r) J.Control.LowT(r, 1) = 10.0 * r, J.Control.HighT(r, 1) = 10.0 * r + 5.0;
    int i = 1;
    Edit_Excluded_Regions(Scribon(), i);
  };
  const auto sets = [] {
    int i = 1;
    Edit_Scattering_Sets(Scribon(), i);
  };
  // The analytical sets' box ticked: their count (0) usable, their grid locked until a count.
  const Script ticked = Script{}.change(122, 1189, "1");
  const std::vector<Dialog_Cases> dialogs = {
      {119, 1182, regions,
       {{"stepped", Script{}.change(119, 1181, "1").push(119, 1), {}, 1, platform::Field_Enabled},
        {"typed and left", Script{}.focus(119, 1181, 1182).push(119, 1), {{119, 1181, 1}}, 2, platform::Field_Enabled},
        {"typed, then the focus into the count", Script{}.focus(119, 1181, 1182).focus(119, 1182, 1181).push(119, 1),
         {{119, 1181, 1}}, 1, platform::Field_Enabled},
        {"0 typed, then the focus into the count", Script{}.focus(119, 1181, 1182).focus(119, 1182, 1181).push(119, 1),
         {{119, 1181, 0}}, 2, platform::Field_Disabled}}},
      {122, 1193, sets,
       {{"stepped", Script(ticked).change(122, 1186, "1").push(122, 2), {}, -1, platform::Field_Enabled},
        {"typed and left", Script(ticked).focus(122, 1186, 1189).push(122, 2), {{122, 1186, 1}}, -1, platform::Field_Disabled},
        {"typed, then the focus into the count", Script(ticked).focus(122, 1186, 1189).focus(122, 1189, 1186).push(122, 2),
         {{122, 1186, 1}}, -1, platform::Field_Enabled}}},
  };
  for (const Dialog_Cases& d : dialogs)
    for (const Count_Case& c : d.cases) {
      SCOPED_TRACE(std::to_string(d.dialog) + ": " + c.what);
      const fs::path dir = example_folder("typed_count", "pbso4_xray");
      {
        Session s(dir, c.script);
        Start_Editor(Scribon(), {"pbso4"});
        const Typed_Numbers typed(c.typed);
        const Grid_At_Push g = grid_at_push(d.dialog, d.grid, d.open);
        EXPECT_EQ(platform::Scripted.remaining(), 0u);
        if (c.rows >= 0) {
          EXPECT_EQ(g.rows, c.rows);
        }
        EXPECT_EQ(g.state, c.state);
        if (d.dialog == 119) {
          EXPECT_EQ(tavrel::job::Current().Control.Nex(1), c.typed.empty() ? c.rows : c.typed[0].value);
        }
      }
      tavrel::Deallocate_Global_Arrays(tavrel::job::Current());
      fs::remove_all(dir);
    }
}

// A blank cell of the excluded regions is refused and the dialog stays open; what was read
// stays stored. The background choices map the stored counts as the dialog's buttons say.
TEST(PatternsInfo, ExcludedRegionsRefuseBlankCellsAndBackgroundKeepsItsCount) {
  auto& J = tavrel::job::Current();
  const fs::path dir = example_folder("regions", "pbso4_xray");
  edit_and_save(dir, "pbso4",
                Script{}
                    .change(119, 1181, "1")
                    .change_cell(119, 1182, 1, 1, "20")
                    .push(119, 1)
                    .box()
                    .change_cell(119, 1182, 2, 1, "25")
                    .push(119, 1)
                    .push(118, 1)   // linear interpolation: the 20 points stay
                    .change(118, 1175, "1")
                    .push(118, 1)   // splines from 20 points: -10
                    .push(119, 1),  // 28 regions shown and kept
                [] {
                  auto& edited = tavrel::job::Current();
                  int i = 1;
                  Edit_Excluded_Regions(Scribon(), i);
                  const auto boxes = platform::Scripted.of("box");
                  ASSERT_EQ(boxes.size(), 1u);
                  EXPECT_EQ(boxes[0].box.text, "Cells are undefined. Please check it!");
                  Edit_Background_Type(Scribon(), i);
                  EXPECT_EQ(edited.Control.Nba(1), 20);
                  Edit_Background_Type(Scribon(), i);
                  // More regions than the dialog offers, as the control data hold them, are kept;
                  // the count keeps its range of 0 to 25.
                  const double low = edited.Control.LowT(1, 1);
                  edited.Control.Nex(1) = 28;
                  for (int r = 2; r <= 28; ++r) edited.Control.LowT(r, 1) = r, edited.Control.HighT(r, 1) = r + 0.5;
                  std::optional<double> from, to;
                  Field_Watch watch([&](const platform::Dialog_Store& d, const platform::Field& f) {
                    if (d.id == 119 && f.id == 1181) from = f.low, to = f.high;
                  });
                  Edit_Excluded_Regions(Scribon(), i);
                  watch.end();
                  EXPECT_EQ(from, 0.0);
                  EXPECT_EQ(to, 25.0);
                  EXPECT_EQ(edited.Control.Nex(1), 28);
                  EXPECT_DOUBLE_EQ(edited.Control.LowT(1, 1), low);
                  EXPECT_DOUBLE_EQ(edited.Control.HighT(28, 1), 28.5);
                  edited.Control.Nex(1) = 1;
                });
  ASSERT_EQ(tavrel_read(dir, "pbso4.pcr"), "");
  ASSERT_EQ(J.Control.Nex(1), 1);
  EXPECT_DOUBLE_EQ(J.Control.LowT(1, 1), 20.0);
  EXPECT_DOUBLE_EQ(J.Control.HighT(1, 1), 25.0);
  EXPECT_EQ(J.Control.Nba(1) * J.Control.Nba_Sign(1), -10);
}

// The background buttons store the model they name; linear interpolation and splines keep a
// count of their own kind, else take 10 or -10; Fourier filtering also takes the window.
TEST(PatternsInfo, BackgroundButtonsStoreTheirModel) {
  struct Case {
    const char* what;
    int before;
    int button;  // 0: none clicked
    const char* window;
    int button_ok;  // 1 OK, 2 Cancel
    int stored;
  };
  const Case cases[] = {
      {"linear kept", 15, 0, nullptr, 1, 15},         {"polynomial to linear", 0, 1173, nullptr, 1, 10},
      {"cosine to splines", -4, 1175, nullptr, 1, -10}, {"splines kept", -7, 0, nullptr, 1, -7},
      {"Fourier filtering", 0, 1174, "12.5", 1, -2},    {"cancelled", 1, 1171, nullptr, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = example_folder("background_buttons", "pbso4_xray");
    Script script;
    if (c.button != 0) script.change(118, c.button, "1");
    if (c.window) script.change(118, 1112, c.window);
    script.push(118, c.button_ok);
    Session s(dir, script);
    Start_Editor(Scribon(), {"pbso4"});
    auto& J = tavrel::job::Current();
    Set_Signed_Nba(1, c.before);
    J.Reader.Fourier_Window(1) = 3.0;
    int i = 1;
    Edit_Background_Type(Scribon(), i);
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
    EXPECT_EQ(Signed_Nba(1), c.stored);
    EXPECT_DOUBLE_EQ(J.Reader.Fourier_Window(1), c.window ? 12.5 : 3.0);
  }
}

// The pattern dialogs do not store the weight: a weight typed before one of them opens is
// dropped by Cancel.
TEST(PatternsInfo, CancelAfterAPatternDialogKeepsTheStoredWeight) {
  const fs::path dir = example_folder("patterns_weight", "tof_two_banks");
  edit_and_save(dir, "twobanks",
                Script{}.push(107, 1140).change(107, 1132, "0.25").push(107, 1134).push(119, 2).push(107, 2), [] {
                  auto& J = tavrel::job::Current();
                  const double before = J.Control.W_PAT(2);
                  ASSERT_NE(before, 0.25);
                  Push_Button(Btn_Patterns);
                  EXPECT_DOUBLE_EQ(J.Control.W_PAT(2), before);
                });
}

// The weight field takes 0 to 1; moves and OK that changed nothing keep a loaded weight beyond it.
TEST(PatternsInfo, AWeightBeyondTheFieldRangeIsKept) {
  const fs::path dir = example_folder("patterns_weight_range", "tof_two_banks");
  edit_and_save(dir, "twobanks", Script{}.push(107, 1140).push(107, 1136).push(107, 1), [] {
    auto& J = tavrel::job::Current();
    J.Control.W_PAT(1) = 2.5;
    J.Control.W_PAT(2) = 0.5;
    std::vector<std::pair<double, double>> ranges;
    Field_Watch watch([&](const platform::Dialog_Store& d, const platform::Field& f) {
      if (d.id == 107 && f.id == 1132 && f.low && f.high) ranges.emplace_back(*f.low, *f.high);
    });
    Push_Button(Btn_Patterns);
    watch.end();
    EXPECT_DOUBLE_EQ(J.Control.W_PAT(1), 2.5);
    EXPECT_DOUBLE_EQ(J.Control.W_PAT(2), 0.5);
    ASSERT_FALSE(ranges.empty());
    for (const auto& r : ranges) EXPECT_EQ(r, std::make_pair(0.0, 1.0));
  });
}

// An added pattern has room in the pattern arrays (their columns follow the count): with the
// weighting scheme 3 the saved file holds its WGHT line.
TEST(PatternsInfo, AnAddedPatternHasRoomInThePatternArrays) {
  const fs::path dir = example_folder("patterns_room", "pbso4_xray");
  edit_and_save(dir, "pbso4", Script{}.push(107, 1138).push(107, 1), [] {
    auto& J = tavrel::job::Current();
    ASSERT_EQ(J.Arrays.WGHT.extent(1), 1);
    Push_Button(Btn_Patterns);
    ASSERT_EQ(J.Control.Pattern_Count, 2);
    EXPECT_GE(J.Arrays.WGHT.extent(1), 2);
    J.Control.Iwg(2) = 3;
  });
  EXPECT_NE(read_file(dir / "pbso4.pcr").find("\nWGHT "), std::string::npos) << read_file(dir / "pbso4.pcr");
}

// Add shows the new pattern's weight and leaves the label as it was; the next move writes it.
TEST(PatternsInfo, AddShowsTheWeightAndNotTheLabel) {
  const fs::path dir = example_folder("patterns_label", "pbso4_xray");
  edit_and_save(dir, "pbso4", Script{}.push(107, 1138).push(107, 1137).push(107, 1), [] {
    // The label's texts as the dialog puts them, and the weights shown.
    std::vector<std::string> labels;
    std::vector<double> weights;
    Field_Watch watch([&](const platform::Dialog_Store& d, const platform::Field& f) {
      if (d.id == 107 && f.id == 1035) labels.push_back(f.text);
      if (d.id == 107 && f.id == 1132) weights.push_back(f.real_value);
    });
    Push_Button(Btn_Patterns);
    watch.end();
    EXPECT_EQ(labels, (std::vector<std::string>{"Pattern: 1/1", "Pattern: 1/2"}));
    ASSERT_GE(weights.size(), 2u);
    EXPECT_DOUBLE_EQ(weights[weights.size() - 2], 1.0);
  });
}

// Deleting the middle one of three patterns makes the old third current as the second, its
// weight shown and the label at 2 of 2; from ten patterns on the label's places show "*".
// Cancel keeps the added patterns.
TEST(PatternsInfo, DeletingAMiddlePatternAndTheLabelOfTenPatterns) {
  const fs::path dir = example_folder("patterns_middle", "tof_two_banks");
  Script script;
  script.push(107, 1138).change(107, 1132, "0.75").push(107, 1137).push(107, 1139);
  for (int k = 0; k < 8; ++k) script.push(107, 1138);
  script.push(107, 1136).push(107, 1141).push(107, 2);
  {
    Session s(dir, script);
    Start_Editor(Scribon(), {"twobanks"});
    ASSERT_TRUE(Session::boxes().empty());
    auto& J = tavrel::job::Current();
    ASSERT_EQ(J.Control.Pattern_Count, 2);
    std::vector<std::string> labels;
    std::optional<double> after_delete;  // the weight shown right after the label 2 of 2
    Field_Watch watch([&](const platform::Dialog_Store& d, const platform::Field& f) {
      if (d.id == 107 && f.id == 1035) labels.push_back(f.text);
      if (d.id == 107 && f.id == 1132 && !after_delete && !labels.empty() && labels.back() == "Pattern: 2/2")
        after_delete = f.real_value;
    });
    Push_Button(Btn_Patterns);
    watch.end();
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
    // Opening 1/2, Previous 2/3, Delete 2/2, First 1/*, Last */*.
    EXPECT_EQ(labels, (std::vector<std::string>{"Pattern: 1/2", "Pattern: 2/3", "Pattern: 2/2", "Pattern: 1/*",
                                                "Pattern: */*"}));
    EXPECT_EQ(J.Control.Pattern_Count, 10);
    EXPECT_DOUBLE_EQ(J.Control.W_PAT(2), 0.75);
    ASSERT_TRUE(after_delete.has_value());
    EXPECT_DOUBLE_EQ(*after_delete, 0.75);
  }
  fs::remove_all(dir);
}

// Adding a pattern sets only its weight: the rest is what its slot held (here a value left
// there on purpose); the first pattern keeps its weight (the single-pattern layout's disabled
// field held none). Deleting the added last pattern drops the count; deleting one before the
// last moves the later ones down. Both leave a file the refinement program runs.
TEST(PatternsInfo, AddedAndDeletedPatternsLeaveAFileThatRuns) {
  auto& J = tavrel::job::Current();
  const fs::path dir = example_folder("patterns_add", "pbso4_simulation");
  edit_and_save(dir, "pbso4sim", Script{}.push(107, 1138).push(107, 1139).push(107, 1), [] {
    auto& edited = tavrel::job::Current();
    EXPECT_TRUE(edited.Reader.Single_Layout);
    const double weight = edited.Control.W_PAT(1);
    edited.Control.Thmax(2) = 77.0;
    edited.Control.W_PAT(2) = 0.5;
    Push_Button(Btn_Patterns);
    EXPECT_EQ(edited.Control.Pattern_Count, 1);
    EXPECT_DOUBLE_EQ(edited.Control.Thmax(2), 77.0);
    EXPECT_DOUBLE_EQ(edited.Control.W_PAT(2), 1.0);
    EXPECT_DOUBLE_EQ(edited.Control.W_PAT(1), weight);
  });
  ASSERT_EQ(tavrel_read(dir, "pbso4sim.pcr"), "");
  ASSERT_EQ(J.Control.Pattern_Count, 1);
  EXPECT_EQ(tavrel_run(dir, "pbso4sim"), 0);

  const fs::path dir2 = example_folder("patterns_delete", "tof_two_banks");
  edit_and_save(dir2, "twobanks", Script{}.push(107, 1141).push(107, 1139).push(107, 1), [] {
    Push_Button(Btn_Patterns);
    EXPECT_EQ(tavrel::job::Current().Control.Pattern_Count, 1);
  });
  ASSERT_EQ(tavrel_read(dir2, "twobanks.pcr"), "");
  ASSERT_EQ(J.Control.Pattern_Count, 1);
  EXPECT_DOUBLE_EQ(J.Control.Step(1), 6.0);
  EXPECT_EQ(tavrel_run(dir2, "twobanks"), 0);

  // Deleting the first pattern: the second moves down with its own parameters; the deleted
  // one's do not stay in its slot.
  const fs::path dir3 = example_folder("patterns_delete_first", "tof_two_banks");
  edit_and_save(dir3, "twobanks", Script{}.push(107, 1139).push(107, 1), [] {
    auto& edited = tavrel::job::Current();
    edited.Control.Pattern_Params.Value(tavrel::Slot_Zero, 1) = -0.5;
    edited.Control.Pattern_Params.Value(tavrel::Slot_Zero, 2) = 0.125;
    Push_Button(Btn_Patterns);
    EXPECT_EQ(edited.Control.Pattern_Count, 1);
    EXPECT_DOUBLE_EQ(edited.Control.Pattern_Params.Value(tavrel::Slot_Zero, 1), 0.125);
  });
}

// The phases dialog: name, kind of calculation and the weight coefficient; the symmetry dialog's
// new space group; the contribution of the phase to a pattern switched off on its tab.
TEST(PhasesInfo, NameKindSymbolAndContributionReachTheFile) {
  auto& J = tavrel::job::Current();
  const fs::path dir = example_folder("phases", "tof_two_banks");
  edit_and_save(dir, "twobanks",
                Script{}
                    .change(101, 1239, "Lead sulphate")
                    .change(101, 1206, "1")
                    .change(101, 1268, "12.5")
                    .push(101, 1232)
                    .change(148, 1233, "P b n m")
                    .push(148, 1)
                    .push(101, 1283)
                    .change(216, 1300, "0")
                    .switch_tab(168, 1170, 217)
                    .change(217, 1307, "13")
                    .push(168, 1)
                    .push(101, 1),
                [] { Push_Button(Btn_Phases); });
  ASSERT_EQ(tavrel_read(dir, "twobanks.pcr"), "");
  EXPECT_EQ(J.Control.Phase_Name(1), "Lead sulphate");
  EXPECT_DOUBLE_EQ(J.Control.ATZ(1), 12.5);
  EXPECT_EQ(J.Control.Spg_Symbol(1), "P b n m");
  EXPECT_EQ(J.Control.Contrib(1, 1), 0);
  EXPECT_EQ(J.Control.Contrib(1, 2), 1);
  EXPECT_EQ(J.Control.Phase_Npr(1, 2), 10);
}

// Deleting the magnetic phase of a two-phase simulation leaves a file that the refinement
// program runs. Adding a phase shows its slot as the control data hold it, with the first entry
// of the list, which storing the phase takes as its kind.
TEST(PhasesInfo, DeletedAndAddedPhases) {
  auto& J = tavrel::job::Current();
  const fs::path dir = example_folder("phases_delete", "mno_magnetic");
  edit_and_save(dir, "mnosim", Script{}.push(101, 1140).push(101, 1139).push(101, 1), [] {
    Push_Button(Btn_Phases);
    EXPECT_EQ(tavrel::job::Current().Control.Nph, 1);
    EXPECT_EQ(Scribon().Status_Parts[2], "Phases:  1");
  });
  ASSERT_EQ(tavrel_read(dir, "mnosim.pcr"), "");
  EXPECT_EQ(J.Control.Nph, 1);
  EXPECT_EQ(tavrel_run(dir, "mnosim"), 0);

  const fs::path dir2 = example_folder("phases_add", "mno_magnetic");
  Session s(dir2, Script{}.push(101, 1138).push(101, 1));
  Start_Editor(Scribon(), {"mnosim"});
  J.Control.Phase_Name(3) = "Left in the slot";
  J.Control.Phase_Flags(3).Jbt = 4;
  Push_Button(Btn_Phases);
  EXPECT_EQ(J.Control.Nph, 3);
  const auto titles = platform::Scripted.of("dialog-title");
  ASSERT_FALSE(titles.empty());
  EXPECT_NE(titles.back().detail.find("Phase Information: Phase 3"), std::string::npos) << titles.back().detail;
  EXPECT_EQ(J.Control.Phase_Name(3), "Left in the slot");
  EXPECT_EQ(J.Control.Phase_Flags(3).Jbt, 0);
}

// Add on the first phase makes the new last phase current and keeps the ones between; deleting
// a middle phase makes the next one current in its place; from phase 10 on the title's place
// shows "*".
TEST(PhasesInfo, AddFromTheFirstDeleteInTheMiddleAndTheTitleOfTenPhases) {
  const fs::path dir = example_folder("phases_middle", "mno_magnetic");
  Script script;
  script.push(101, 1138).push(101, 1137).push(101, 1139);
  for (int k = 0; k < 8; ++k) script.push(101, 1138);
  script.push(101, 2);
  {
    Session s(dir, script);
    Start_Editor(Scribon(), {"mnosim"});
    ASSERT_TRUE(Session::boxes().empty());
    auto& J = tavrel::job::Current();
    ASSERT_EQ(J.Control.Nph, 2);
    J.Control.Phase_Name(3) = "Third";
    const std::string second = fixfmt::trimmed(J.Control.Phase_Name(2));
    std::vector<std::string> names;
    Field_Watch watch([&](const platform::Dialog_Store& d, const platform::Field& f) {
      if (d.id == 101 && f.id == 1239) names.push_back(f.text);
    });
    Push_Button(Btn_Phases);
    watch.end();
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
    // Opening phase 1, Add phase 3, Previous phase 2, Delete: the old third as phase 2.
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(names[1], "Third");
    EXPECT_EQ(names[2], second);
    EXPECT_EQ(names[3], "Third");
    EXPECT_EQ(J.Control.Nph, 10);
    EXPECT_EQ(fixfmt::trimmed(J.Control.Phase_Name(2)), "Third");
    const auto titles = platform::Scripted.of("dialog-title");
    ASSERT_FALSE(titles.empty());
    EXPECT_NE(titles.back().detail.find("Phase Information: Phase *"), std::string::npos) << titles.back().detail;
  }
  fs::remove_all(dir);
}

// Opening the symmetry dialog of a phase whose operators the user gives (with magnetic,
// displacement or basis-function lines) and confirming it keeps the model the file gives.
TEST(SymmetryInfo, OpeningAndConfirmingKeepsTheUserLines) {
  auto& J = tavrel::job::Current();
  struct Case {
    const char* example;
    const char* code;
    int phase;
  };
  const Case cases[] = {{"mno_magnetic", "mnofit", 2}, {"mno_magnetic", "mnofit_basis", 2},
                        {"mno_magnetic", "mnofit_complex", 2}, {"modulated_chain", "chainfit", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const fs::path dir = example_folder(std::string("symmetry_") + c.code, c.example);
    for (const char* f : {"mnosim.sim", "chainsim.sim"}) write_file(dir / f, "");
    const std::string pcr = std::string(c.code) + ".pcr";
    ASSERT_EQ(tavrel_read(dir, pcr), "");
    const auto original = numbered_snapshot();
    const std::vector<std::string> lines = J.Reader.Sym_Lines(c.phase);
    Script script;
    if (c.phase == 2) script.push(101, 1140);
    script.push(101, 1232).push(148, 1).push(101, 1);
    edit_and_save(dir, c.code, script, [] { Push_Button(Btn_Phases); });
    ASSERT_EQ(tavrel_read(dir, pcr), "");
    EXPECT_EQ(saved_model_differences(original, numbered_snapshot(), 1e-6), std::vector<std::string>{});
    // The keywords of the lines in their order (comment lines aside).
    auto keywords = [](const std::vector<std::string>& v) {
      std::vector<std::string> k;
      for (const std::string& l : v)
        if (!l.empty() && l[0] != '!') k.push_back(l.substr(0, 4));
      return k;
    };
    EXPECT_EQ(keywords(J.Reader.Sym_Lines(c.phase)), keywords(lines));
  }
}

// Operators given by the user: a second operator with its magnetic matrix typed into the grids
// is in the file; the automatic mode takes the operators from the symbol typed in.
TEST(SymmetryInfo, UserOperatorsAndTheAutomaticMode) {
  auto& J = tavrel::job::Current();
  const fs::path dir = example_folder("symmetry_user", "mno_magnetic");
  write_file(dir / "mnosim.sim", "");
  edit_and_save(dir, "mnofit",
                Script{}
                    .push(101, 1140)
                    .push(101, 1232)
                    .change(145, 1234, "2")
                    .change_cell(145, 1237, 4, 1, "2")
                    .change_cell(145, 1237, 5, 1, "-x,-y,-z")
                    .change(149, 1240, "1")
                    .change_cell(149, 1241, 2, 2, "-u,-v,-w")
                    .change_cell(149, 1241, 3, 2, "0.5")
                    .push(148, 1)
                    .push(101, 1),
                [] { Push_Button(Btn_Phases); });
  const std::string text = read_file(dir / "mnofit.pcr");
  EXPECT_NE(text.find("SYMM x,y,z\nMSYM u,v,w, 0.000\nSYMM -x,-y,-z\nMSYM -u,-v,-w, 0.500\n"), std::string::npos) << text;
  ASSERT_EQ(tavrel_read(dir, "mnofit.pcr"), "");
  EXPECT_EQ(J.Control.Phase_Flags(2).Nsym, 2);
  EXPECT_EQ(J.Control.Phase_Flags(2).MagMat, 1);
  EXPECT_DOUBLE_EQ(J.Control.Phase_Model_Data(2).MagMat_Phase[1][0], 0.5);

  // A group of 4 general positions with 2 operators in its reduced set (the centre at the
  // origin): the automatic mode stores the reduced count.
  const fs::path dir2 = example_folder("symmetry_auto", "pbso4_xray");
  int reduced = 0;
  edit_and_save(dir2, "pbso4",
                Script{}.push(101, 1232).change(148, 1233, "P 21/c").push(148, 1).push(101, 1),
                [&reduced] {
                  Push_Button(Btn_Phases);
                  reduced = tavrel::job::Current().Control.Phase_Flags(1).Nsym;
                });
  EXPECT_EQ(reduced, 2);
  ASSERT_EQ(tavrel_read(dir2, "pbso4.pcr"), "");
  EXPECT_EQ(J.Control.Spg_Symbol(1), "P 21/c");

  // An unknown symbol is refused saying why, the dialog stays, and the symbol mended is taken.
  const fs::path dir3 = example_folder("symmetry_unknown", "pbso4_xray");
  std::vector<std::string> said;
  edit_and_save(dir3, "pbso4",
                Script{}.push(101, 1232).change(148, 1233, "Q 9 9").push(148, 1).box()
                    .change(148, 1233, "P 21/c").push(148, 1).push(101, 1),
                [&said] {
                  Push_Button(Btn_Phases);
                  said = box_texts();
                });
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].rfind("Unknown space group symbol: Q 9 9", 0), 0u) << said[0];
  ASSERT_EQ(tavrel_read(dir3, "pbso4.pcr"), "");
  EXPECT_EQ(J.Control.Spg_Symbol(1), "P 21/c");
  // The harm: the unknown symbol taken, the file saved does not read back.
  edit_and_save(dir3, "pbso4", Script{}, [] { tavrel::job::Current().Control.Spg_Symbol(1) = "Q 9 9"; });
  EXPECT_NE(tavrel_read(dir3, "pbso4.pcr"), "");
}

// A modulated phase with a displacement and a magnetic matrix per operator: the lines are
// written displacement first, as the reader takes them by their place, so that each matrix is
// read back as its own kind.
TEST(SymmetryInfo, DisplacementLinesAreWrittenBeforeTheMagneticOnes) {
  auto& J = tavrel::job::Current();
  const fs::path dir = example_folder("symmetry_displacement", "modulated_chain");
  write_file(dir / "chainsim.sim", "");
  edit_and_save(dir, "chainfit",
                Script{}
                    .push(101, 1232)
                    .change(149, 1240, "1")
                    .change_cell(149, 1241, 2, 1, "-u,-v,-w")
                    .change_cell(149, 1241, 3, 1, "0.25")
                    .push(148, 1)
                    .push(101, 1),
                [] { Push_Button(Btn_Phases); });
  const std::string text = read_file(dir / "chainfit.pcr");
  EXPECT_NE(text.find("SYMM x,y,z\nDSYM u,v,w, 0.000\nMSYM -u,-v,-w, 0.250\n"), std::string::npos) << text;
  ASSERT_EQ(tavrel_read(dir, "chainfit.pcr"), "");
  EXPECT_EQ(J.Control.Phase_Flags(1).DepMat, 1);
  EXPECT_EQ(J.Control.Phase_Flags(1).MagMat, 1);
  EXPECT_DOUBLE_EQ(J.Control.Phase_Model_Data(1).Dep_Phase[0][0], 0.0);
  EXPECT_DOUBLE_EQ(J.Control.Phase_Model_Data(1).MagMat_Phase[0][0], 0.25);
}

// The kinds of calculation of the phases list, with the entry of the symmetry modes kept; a
// weight coefficient at 0.001 or below is computed by the program (stored 0).
TEST(PhasesInfo, KindOfCalculationAndWeightCoefficient) {
  struct Case {
    int jbt_before;
    double atz_before;
    std::string entry;  // blank: no change
    int jbt_after;
    double atz_after;
  };
  const Case cases[] = {{0, 0.0005, "11", -10, 0.0}, {6, 25.0, "", 6, 25.0}, {0, 3.0, "5", -2, 3.0},
                        {15, 1.0, "13", -15, 1.0}};
  for (const Case& c : cases) {
    const fs::path dir = example_folder("phases_kinds", "pbso4_xray");
    Script script;
    if (!c.entry.empty()) script.change(101, 1270, c.entry);
    script.push(101, 1);
    edit_and_save(dir, "pbso4", script, [&c] {
      auto& J = tavrel::job::Current();
      J.Control.Phase_Flags(1).Jbt = c.jbt_before;
      J.Control.ATZ(1) = c.atz_before;
      Push_Button(Btn_Phases);
      EXPECT_EQ(J.Control.Phase_Flags(1).Jbt, c.jbt_after) << c.jbt_before;
      EXPECT_DOUBLE_EQ(J.Control.ATZ(1), c.atz_after) << c.atz_before;
      EXPECT_EQ(J.Control.Contrib(1, 1), 1);
    });
  }
}

// With no phase, "Provided by user" enables the weight coefficient without reading a phase's
// value (there is none); OK stores nothing.
TEST(PhasesInfo, ProvidedByUserWithoutAPhase) {
  const fs::path dir = example_folder("phases_none", "pbso4_xray");
  Session s(dir, Script{}.change(101, 1206, "1").push(101, 1));
  Start_Editor(Scribon(), {"pbso4"});
  auto& J = tavrel::job::Current();
  J.Control.Nph = 0;
  const double atz = J.Control.ATZ(1);
  Push_Button(Btn_Phases);
  EXPECT_EQ(J.Control.Nph, 0);
  EXPECT_DOUBLE_EQ(J.Control.ATZ(1), atz);
  EXPECT_TRUE(platform::Scripted.of("box").empty());
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// The general dialog's kinds of run: a search job that the editor does not offer is said so and
// OK stores a refinement; a kind the dialog has no button for is kept by OK until a button is
// picked; a title longer than 80 characters is cut.
TEST(GeneralInfo, KindsOfRunTheDialogDoesNotOffer) {
  const fs::path dir = example_folder("general_kinds", "tof_two_banks");
  edit_and_save(dir, "twobanks", Script{}.box().push(103, 1).box().push(103, 2).push(103, 1).change(103, 1002, "1").push(103, 1), [] {
    auto& J = tavrel::job::Current();
    J.Control.Cry = 2;
    Push_Button(Btn_General);
    const auto boxes = platform::Scripted.of("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].box.text, "Option not available in Scribon");
    EXPECT_EQ(J.Control.Cry, 0);
    J.Control.Cry = 2;
    Push_Button(Btn_General);  // Cancel keeps it
    EXPECT_EQ(J.Control.Cry, 2);
    // A kind the dialog has no button for stays unless one is picked.
    J.Control.Cry = 4;
    J.Control.Title = std::string(90, 'x');
    Push_Button(Btn_General);
    EXPECT_EQ(platform::Scripted.of("box").size(), 2u);
    EXPECT_EQ(J.Control.Cry, 4);
    Push_Button(Btn_General);
    EXPECT_EQ(J.Control.Cry, 1);
    EXPECT_EQ(J.Control.Title, std::string(80, 'x'));
  });
}

// The range of the calculation window of a reflection follows the scattering variable with the
// range fields: 0 to 360 for 2theta, up to 1.0E16 for time of flight.
TEST(PatternsInfo, DataFileWindowTakesTheRangeOfTheScatteringVariable) {
  const fs::path dir = example_folder("pattern_data_window", "pbso4_xray");
  edit_and_save(dir, "pbso4",
                Script{}
                    .change(109, 1163, "1")
                    .change(109, 1168, "500")
                    .push(300, 1)
                    .change(109, 1162, "1")
                    .push(300, 1),
                [] {
                  auto& J = tavrel::job::Current();
                  int i = 1;
                  ASSERT_EQ(J.Control.Cry, 0);
                  J.Control.Uni(1) = 0;
                  Edit_Pattern_Data(Scribon(), i);
                  EXPECT_EQ(J.Control.Uni(1), 1);
                  EXPECT_DOUBLE_EQ(J.Control.Wdt(1), 500.0);
                  Edit_Pattern_Data(Scribon(), i);
                  EXPECT_EQ(J.Control.Uni(1), 0);
                  EXPECT_DOUBLE_EQ(J.Control.Wdt(1), 360.0);
                  J.Control.Wdt(1) = 10.0;
                });
}

// The data-file dialog: a name with a long extension keeps six characters of it; the anode
// list puts its wavelengths; a peak shape without a place among the first entries keeps its value.
TEST(PatternsInfo, DataFileExtensionWavelengthsAndPeakShape) {
  const fs::path dir = example_folder("pattern_data", "pbso4_xray");
  edit_and_save(dir, "pbso4",
                Script{}
                    .change(304, 1099, "run7.xrdmlong")
                    .change(303, 1207, "5")
                    .push(300, 1)
                    .push(300, 1)
                    .push(300, 1),
                [] {
                  auto& J = tavrel::job::Current();
                  int i = 1;
                  J.Reader.Single_Layout = false;
                  Edit_Pattern_Data(Scribon(), i);
                  EXPECT_EQ(J.Status.File_Names(1), "run7");
                  EXPECT_EQ(J.Status.Data_Ext(1), ".xrdml");
                  EXPECT_DOUBLE_EQ(J.Control.Lambda1(1), 0.70932);
                  EXPECT_DOUBLE_EQ(J.Control.Lambda2(1), 0.71360);
                  EXPECT_DOUBLE_EQ(J.Control.Ratio(1), 0.5);
                  // Ikeda-Carpenter (13) shows and stores as itself; time of flight leaves the
                  // wavelengths.
                  J.Control.Npr(1) = 13;
                  J.Control.Uni(1) = 1;
                  J.Control.Lambda1(1) = 1.25;
                  Edit_Pattern_Data(Scribon(), i);
                  EXPECT_EQ(J.Control.Npr(1), 13);
                  EXPECT_EQ(J.Control.Uni(1), 1);
                  EXPECT_DOUBLE_EQ(J.Control.Lambda1(1), 1.25);
                  // Values that no button shows (integrated intensities, a kind of data and a
                  // format without a button) stay through OK.
                  J.Control.Uni(1) = 10;
                  J.Control.Job(1) = -2;
                  J.Control.Ins(1) = -1;
                  Edit_Pattern_Data(Scribon(), i);
                  EXPECT_EQ(J.Control.Uni(1), 10);
                  EXPECT_EQ(J.Control.Job(1), -2);
                  EXPECT_EQ(J.Control.Ins(1), -1);
                  J.Control.Uni(1) = 0;
                  J.Control.Job(1) = 0;
                  J.Control.Ins(1) = 12;
                  J.Reader.Single_Layout = true;
                });
}

// The data-file name is cut only at a dot of the file's own name: a name without extension in a
// folder with a dot keeps its whole path and the extension held, so that the run reads the file
// given.
TEST(PatternsInfo, DataFileNameIsCutOnlyAtADotOfTheFileName) {
  struct Case {
    const char* typed;
    const char* name;
    const char* ext;
  };
  const std::vector<Case> cases = {
      {"v1.2/data", "v1.2/data", ".dat"},
      {"v1.2/data.xy", "v1.2/data", ".xy"},
      {"v1.2/", "v1.2/", ".dat"},
      {"run7.xy", "run7", ".xy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const fs::path dir = example_folder("pattern_data_dot", "pbso4_xray");
    {
      Session s(dir, Script{}.change(304, 1099, c.typed).push(300, 1));
      Start_Editor(Scribon(), {"pbso4"});
      auto& J = tavrel::job::Current();
      J.Reader.Single_Layout = false;
      J.Status.File_Names(1) = "pbso4";
      J.Status.Data_Ext(1) = ".dat";
      int i = 1;
      Edit_Pattern_Data(Scribon(), i);
      EXPECT_EQ(platform::Scripted.remaining(), 0u);
      EXPECT_EQ(J.Status.File_Names(1), c.name);
      EXPECT_EQ(J.Status.Data_Ext(1), c.ext);
    }
    fs::remove_all(dir);
  }
}

// The job's code stands for the data file only while the file is written without pattern lines
// (the flag set and one pattern): a pattern of a job of two patterns keeps the file it names
// through an untouched OK, with the flag set or clear.
TEST(PatternsInfo, TheCodeStandsForTheDataFileOfASinglePatternOnly) {
  for (const bool single : {true, false}) {
    SCOPED_TRACE(single);
    const fs::path dir = example_folder("pattern_data_code", "pbso4_xray");
    {
      Session s(dir, Script{}.push(300, 1).push(300, 1));
      Start_Editor(Scribon(), {"pbso4"});
      auto& J = tavrel::job::Current();
      J.Reader.Single_Layout = single;
      J.Control.Pattern_Count = 2;
      J.Status.File_Names(2) = "second";
      J.Status.Data_Ext(2) = ".xy";
      int i = 2;
      Edit_Pattern_Data(Scribon(), i);
      EXPECT_EQ(J.Status.File_Names(2), "second");
      EXPECT_EQ(J.Status.Data_Ext(2), ".xy");
      // One pattern in that layout: the code is shown and stored.
      J.Control.Pattern_Count = 1;
      J.Status.File_Names(1) = "first";
      i = 1;
      Edit_Pattern_Data(Scribon(), i);
      EXPECT_EQ(platform::Scripted.remaining(), 0u);
      EXPECT_EQ(J.Status.File_Names(1), single ? "pbso4" : "first");
    }
    fs::remove_all(dir);
  }
}

// A value that no button of its group shows is kept only while the user leaves the group alone:
// the group's first button clicked (at once, or after another one) stores that button's value,
// in the data-file dialog and in the geometry dialog alike.
TEST(PatternsInfo, AFirstButtonClickedStoresItsValueOverOneTheGroupCannotShow) {
  const fs::path dir = example_folder("first_button", "pbso4_xray");
  edit_and_save(dir, "pbso4",
                Script{}
                    .change(304, 1100, "1")
                    .change(303, 1154, "1")
                    .change(303, 1153, "1")
                    .change(109, 1163, "1")
                    .change(109, 1162, "1")
                    .change(109, 1169, "1.5")
                    .push(300, 1)
                    .change(121, 1108, "1")
                    .change(301, 1291, "1")
                    .change(301, 1187, "1")
                    .change(301, 1110, "1")
                    .push(302, 1),
                [] {
                  auto& J = tavrel::job::Current();
                  int i = 1;
                  J.Reader.Single_Layout = false;
                  const int ins = J.Control.Ins(1), job = J.Control.Job(1), uni = J.Control.Uni(1);
                  const int res = J.Control.Res(1), cor = J.Control.Cor(1), nor = J.Control.Nor(1);
                  J.Control.Ins(1) = -1;
                  J.Control.Job(1) = -2;
                  J.Control.Uni(1) = 10;
                  J.Control.PSD(1) = 0.0;
                  Edit_Pattern_Data(Scribon(), i);
                  EXPECT_EQ(J.Control.Ins(1), 1);
                  EXPECT_EQ(J.Control.Job(1), 0);
                  EXPECT_EQ(J.Control.Uni(1), 0);
                  EXPECT_DOUBLE_EQ(J.Control.PSD(1), 1.5);
                  J.Control.Res(1) = 7;
                  J.Control.Cor(1) = 3;
                  J.Control.Nor(1) = 4;
                  Edit_Pattern_Geometry(Scribon(), i);
                  EXPECT_EQ(J.Control.Res(1), 0);
                  EXPECT_EQ(J.Control.Cor(1), 0);
                  EXPECT_EQ(J.Control.Nor(1), 0);
                  J.Control.Ins(1) = ins, J.Control.Job(1) = job, J.Control.Uni(1) = uni;
                  J.Control.Res(1) = res, J.Control.Cor(1) = cor, J.Control.Nor(1) = nor;
                  J.Control.PSD(1) = 0.0;
                  J.Reader.Single_Layout = true;
                });
}

// The geometry dialog: a change of the geometry list is stored at once (kept after Cancel); a
// resolution function without its file is refused and the dialog stays open.
TEST(PatternsInfo, GeometryListAndResolutionFile) {
  auto& J = tavrel::job::Current();
  const fs::path dir = example_folder("geometry", "pbso4_xray");
  write_file(dir / "inst.irf", "Instrument\n0.01 -0.02 0.03 0.001 0.002 0.0\n0.01 -0.02 0.03 0.001 0.002 0.0\n");
  edit_and_save(dir, "pbso4",
                Script{}
                    .change(302, 1114, "3")
                    .push(302, 2)
                    .change(121, 1295, "1")
                    .push(302, 1)
                    .box()
                    .change(121, 1185, "inst.irf")
                    .change(301, 1292, "1")
                    .change(301, 1036, "0.35")
                    .push(302, 1),
                [] {
                  int i = 1;
                  Edit_Pattern_Geometry(Scribon(), i);
                  EXPECT_EQ(tavrel::job::Current().Control.Ilo(1), -1);
                  Edit_Pattern_Geometry(Scribon(), i);
                  const auto boxes = platform::Scripted.of("box");
                  ASSERT_EQ(boxes.size(), 1u);
                  EXPECT_EQ(boxes[0].box.text, "Filename for IRF is neccessary");
                });
  ASSERT_EQ(tavrel_read(dir, "pbso4.pcr"), "");
  EXPECT_EQ(J.Control.Ilo(1), -1);
  EXPECT_EQ(J.Control.Res(1), 1);
  EXPECT_EQ(J.Control.Res_File_Names(1), "inst.irf");
  EXPECT_EQ(J.Control.Cor(1), 1);
  EXPECT_DOUBLE_EQ(J.Control.muR(1), 0.35);
}

// The geometry dialog takes Rpolarz back only where it showed it: a pattern opened with a
// geometry that has none keeps its value when the list turns it into a transmission geometry.
TEST(PatternsInfo, GeometryKeepsTheRpolarzItDidNotShow) {
  const fs::path dir = example_folder("geometry_rpolarz", "pbso4_xray");
  edit_and_save(dir, "pbso4", Script{}.change(302, 1114, "4").push(302, 1), [] {
    auto& J = tavrel::job::Current();
    ASSERT_EQ(J.Control.Cry, 0);
    ASSERT_EQ(J.Control.Ilo(1), 0);
    J.Control.Rpolarz(1) = 0.5;
    int i = 1;
    Edit_Pattern_Geometry(Scribon(), i);
    EXPECT_EQ(J.Control.Ilo(1), 2);
    EXPECT_DOUBLE_EQ(J.Control.Rpolarz(1), 0.5);
  });
}

// The anode list of the data-file dialog and the geometry list act when they change, not when
// the focus merely enters them: moving into the anode list keeps a wavelength typed, and moving
// into the geometry list stores no geometry on Cancel.
TEST(PatternsInfo, PatternListsActOnTheirOwnChange) {
  struct Case {
    const char* what;
    bool geometry;
    Script script;
    double lambda1;
    int ilo;
  };
  const std::vector<Case> cases = {
      {"focus into the anode list", false, Script{}.change(303, 1159, "1.5").focus(303, 1159, 1207).push(300, 1), 1.5, 7},
      {"the anode list changed", false, Script{}.change(303, 1159, "1.5").change(303, 1207, "5").push(300, 1), 0.70932, 7},
      {"focus into the geometry list", true, Script{}.focus(302, 1487, 1114).push(302, 2), 1.54056, 7},
      {"the geometry list changed", true, Script{}.change(302, 1114, "5").push(302, 2), 1.54056, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = example_folder("pattern_lists", "pbso4_xray");
    Session s(dir, c.script);
    Start_Editor(Scribon(), {"pbso4"});
    auto& J = tavrel::job::Current();
    ASSERT_EQ(J.Control.Cry, 0);
    J.Control.Lambda1(1) = 1.54056;
    J.Control.Ins(1) = 10;
    J.Control.Ilo(1) = 7;
    int i = 1;
    if (c.geometry)
      Edit_Pattern_Geometry(Scribon(), i);
    else
      Edit_Pattern_Data(Scribon(), i);
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
    EXPECT_DOUBLE_EQ(J.Control.Lambda1(1), c.lambda1);
    EXPECT_EQ(J.Control.Ilo(1), c.ilo);
  }
}

// The pattern dialogs' titles end with the index written with I1 into a two-character place:
// "Pattern 1 ", and "Pattern * " from index 10 on.
TEST(PatternsInfo, PatternDialogTitlesGiveTheIndexTwoCharacters) {
  const fs::path dir = example_folder("pattern_titles", "pbso4_xray");
  Session s(dir, Script{}.push(300, 2).push(302, 2).push(300, 2));
  Start_Editor(Scribon(), {"pbso4"});
  int i = 1;
  Edit_Pattern_Data(Scribon(), i);
  Edit_Pattern_Geometry(Scribon(), i);
  auto& J = tavrel::job::Current();
  const int count = J.Control.Pattern_Count;
  J.Control.Pattern_Count = 10;
  i = 10;
  Edit_Pattern_Data(Scribon(), i);
  J.Control.Pattern_Count = count;
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  std::vector<std::string> titles;
  for (const auto& r : platform::Scripted.records)
    if (r.kind == "dialog-title") titles.push_back(r.detail.substr(0, r.detail.rfind(' ')));
  const std::vector<std::string> expected = {"300 Profile Data Information: Pattern 1 ",
                                             "302 Pattern Diffraction Geometry Information: Pattern 1 ",
                                             "300 Profile Data Information: Pattern * "};
  for (const std::string& t : expected) EXPECT_NE(std::find(titles.begin(), titles.end(), t), titles.end()) << t;
  EXPECT_EQ(expected[0].size() - 4, 36u);
  EXPECT_EQ(expected[1].size() - 4, 52u);
}

// New control data read the resolution file named on OK: a file the reader refuses, or one that
// does not exist, is said and the dialog stays open; the editor goes on (Cancel then leaves).
TEST(PatternsInfo, AResolutionFileTheReaderRefusesKeepsTheGeometryDialogOpen) {
  for (const char* name : {"bad.irf", "missing.irf"}) {
    SCOPED_TRACE(name);
    const fs::path dir = example_folder(std::string("geometry_") + name, "pbso4_xray");
    write_file(dir / "bad.irf", "Instrument\nnot a number at all\n");
    edit_and_save(dir, "pbso4",
                  Script{}.change(121, 1295, "1").change(121, 1185, name).push(302, 1).box().push(302, 2),
                  [] {
                    Scribon().Editor_State.New_File = true;
                    int i = 1;
                    Edit_Pattern_Geometry(Scribon(), i);
                    const auto boxes = platform::Scripted.of("box");
                    ASSERT_EQ(boxes.size(), 1u);
                    EXPECT_NE(boxes[0].box.text.find("rror"), std::string::npos) << boxes[0].box.text;
                    EXPECT_FALSE(tavrel::job::Current().Status.Run_Error);
                  });
  }
}

// Tabulated form factors: two tables, the second starting on the row after the first one's
// last point, are stored with their points; opening and confirming keeps them.
TEST(PatternsInfo, TabulatedScatteringSets) {
  auto& J = tavrel::job::Current();
  const fs::path dir = example_folder("tables", "pbso4_xray");
  Script script;
  script.change(122, 1192, "1").change(122, 1297, "2");
  const std::vector<std::array<const char*, 5>> rows = {
      {"Pb", "0.1", "0.2", "0.0", "82.0"}, {"", "", "", "0.1", "78.5"}, {"", "", "", "0.2", "70.25"},
      {"S", "0.0", "0.0", "0.0", "16.0"},  {"", "", "", "0.5", "9.5"}};
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < 5; ++c)
      if (rows[r][static_cast<std::size_t>(c)][0] != 0)
        script.change_cell(122, 1194, c + 1, static_cast<int>(r) + 1, rows[r][static_cast<std::size_t>(c)]);
  script.push(122, 1).push(122, 1);
  edit_and_save(dir, "pbso4", script, [] {
    auto& edited = tavrel::job::Current();
    int i = 1;
    Edit_Scattering_Sets(Scribon(), i);
    ASSERT_EQ(edited.Control.Nsc(1), -2);
    const auto first = edited.Reader.Scatt_Entries(1, 1), second = edited.Reader.Scatt_Entries(2, 1);
    EXPECT_EQ(first.Count, 3);
    EXPECT_EQ(second.Count, 2);
    Edit_Scattering_Sets(Scribon(), i);
    EXPECT_EQ(edited.Control.Nsc(1), -2);
    EXPECT_EQ(edited.Reader.Scatt_Entries(1, 1).Count, 3);
    EXPECT_EQ(edited.Reader.Scatt_Entries(2, 1).Count, 2);
    EXPECT_DOUBLE_EQ(edited.Reader.Scatt_Entries(2, 1).F[1], 9.5);
  });
  ASSERT_EQ(tavrel_read(dir, "pbso4.pcr"), "");
  ASSERT_EQ(J.Control.Nsc(1), -2);
  // Read back, a type-0 name of an X-ray pattern is lower case.
  EXPECT_EQ(J.Control.Scatt_Factor_Names(2, 1), "s");
  EXPECT_EQ(J.Reader.Scatt_Entries(1, 1).Count, 3);
  EXPECT_DOUBLE_EQ(J.Reader.Scatt_Entries(1, 1).X[2], 0.2);
  EXPECT_DOUBLE_EQ(J.Reader.Scatt_Entries(1, 1).F[2], 70.25);
  EXPECT_DOUBLE_EQ(J.Reader.Scatt_Entries(2, 1).F[1], 9.5);
}

namespace {

// Set 1 of pattern 1 held as anomalous terms only: PB with Df' 0.1 and Df'' 0.2.
tavrel::Scatt_Factor_Entry hold_anomalous_pb() {
  auto& J = tavrel::job::Current();
  tavrel::Scatt_Factor_Entry e;
  e.Name = "PB";
  e.A = 0.1;
  e.B = 0.2;
  e.Kind = 2;
  J.Reader.Scatt_Entries(1, 1) = e;
  J.Control.Scatt_Factor_Names(1, 1) = "PB";
  return e;
}

// A table of two points held as set k of pattern 1.
void hold_table_s(int k) {
  auto& J = tavrel::job::Current();
  tavrel::Scatt_Factor_Entry table;
  table.Name = "S";
  table.Count = 2;
  table.X[0] = 0.0, table.F[0] = 16.0, table.X[1] = 0.5, table.F[1] = 9.5;
  J.Reader.Scatt_Entries(k, 1) = table;
  J.Control.Scatt_Factor_Names(k, 1) = "S";
}

}  // namespace

// A refused OK (a table without points) stores no row: the analytical set loaded stays as it
// was when the dialog is then cancelled. A set of a kind outside 0 to 2 is shown and kept.
TEST(PatternsInfo, ScatteringSetsRefusedOkStoresNothing) {
  const fs::path dir = example_folder("scatt_refused", "pbso4_xray");
  Session s(dir,
            Script{}
                .change_cell(122, 1193, 1, 1, "ZN")
                .change(122, 1192, "1")
                .change(122, 1297, "1")
                .change_cell(122, 1194, 1, 1, "S")
                .change_cell(122, 1194, 2, 1, "0.0")
                .change_cell(122, 1194, 3, 1, "0.0")
                .push(122, 1)
                .box()
                .push(122, 2)
                .push(122, 1));
  Start_Editor(Scribon(), {"pbso4"});
  auto& J = tavrel::job::Current();
  ASSERT_EQ(std::abs(J.Control.Job(1)), 0);
  J.Control.Nsc(1) = 1;
  tavrel::Scatt_Factor_Entry e = hold_anomalous_pb();
  int i = 1;
  Edit_Scattering_Sets(Scribon(), i);
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text, "Input values are incorrect");
  EXPECT_EQ(J.Control.Nsc(1), 1);
  EXPECT_EQ(J.Reader.Scatt_Entries(1, 1).Name, "PB");
  EXPECT_EQ(J.Control.Scatt_Factor_Names(1, 1), "PB");
  // Kind 5: shown on its row (12 cells), so OK keeps the set and the count.
  e.Kind = 5;
  e.F[2] = 3.0;
  J.Reader.Scatt_Entries(1, 1) = e;
  Edit_Scattering_Sets(Scribon(), i);
  EXPECT_EQ(J.Control.Nsc(1), 1);
  EXPECT_EQ(J.Control.Scatt_Factor_Names(1, 1), "PB");
  EXPECT_DOUBLE_EQ(J.Reader.Scatt_Entries(1, 1).F[2], 3.0);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  J.Control.Nsc(1) = 0;
}

// A count above the sets a pattern can hold shows the sets held: the one past them would be
// read from another pattern's store, and OK would refuse the count it shows.
TEST(PatternsInfo, ASetCountPastTheStoreShowsTheSetsHeld) {
  const fs::path dir = example_folder("scatt_past_store", "pbso4_xray");
  Session s(dir, Script{}.push(122, 1));
  Start_Editor(Scribon(), {"pbso4"});
  auto& J = tavrel::job::Current();
  ASSERT_EQ(std::abs(J.Control.Job(1)), 0);
  const tavrel::Scatt_Factor_Entry pb = hold_anomalous_pb();
  for (int k = 2; k <= tavrel::Max_Scatt_Entries; ++k) {
    J.Reader.Scatt_Entries(k, 1) = pb;
    J.Control.Scatt_Factor_Names(k, 1) = "PB";
  }
  tavrel::Scatt_Factor_Entry other = pb;
  other.Name = "ZZ";
  J.Reader.Scatt_Entries(1, 2) = other;
  J.Control.Nsc(1) = tavrel::Max_Scatt_Entries + 1;
  int i = 1;
  Edit_Scattering_Sets(Scribon(), i);
  EXPECT_TRUE(platform::Scripted.of("box").empty());
  EXPECT_EQ(J.Control.Nsc(1), tavrel::Max_Scatt_Entries);
  for (int k = 1; k <= tavrel::Max_Scatt_Entries; ++k) EXPECT_EQ(J.Control.Scatt_Factor_Names(k, 1), "PB");
  EXPECT_EQ(J.Reader.Scatt_Entries(1, 2).Name, "ZZ");
  J.Control.Nsc(1) = 0;
  for (int k = 1; k <= tavrel::Max_Scatt_Entries; ++k) J.Reader.Scatt_Entries(k, 1) = tavrel::Scatt_Factor_Entry{};
  J.Reader.Scatt_Entries(1, 2) = tavrel::Scatt_Factor_Entry{};
}

// A refused OK leaves a held table whole: the row typed for set 1 would otherwise have been
// stored over it before the refusal, with the count still naming the table, and Cancel would
// leave the loaded table lost.
TEST(PatternsInfo, ARefusedOkLeavesAHeldTableWhole) {
  const fs::path dir = example_folder("scatt_refused_table", "pbso4_xray");
  Session s(dir, Script{}
                     .change(122, 1189, "1")
                     .change(122, 1186, "1")
                     .change_cell(122, 1193, 1, 1, "PB")
                     .change_cell(122, 1193, 2, 1, "0.1")
                     .change_cell(122, 1193, 3, 1, "0.2")
                     .change(122, 1297, "2")
                     .push(122, 1)
                     .box()
                     .push(122, 2));
  Start_Editor(Scribon(), {"pbso4"});
  auto& J = tavrel::job::Current();
  ASSERT_EQ(std::abs(J.Control.Job(1)), 0);
  J.Control.Nsc(1) = -1;
  hold_table_s(1);
  int i = 1;
  Edit_Scattering_Sets(Scribon(), i);
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text, "Input values are incorrect");
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  EXPECT_EQ(J.Control.Nsc(1), -1);
  EXPECT_EQ(J.Reader.Scatt_Entries(1, 1).Name, "S");
  EXPECT_EQ(J.Reader.Scatt_Entries(1, 1).Count, 2);
  EXPECT_DOUBLE_EQ(J.Reader.Scatt_Entries(1, 1).F[1], 9.5);
  J.Control.Nsc(1) = 0;
}

namespace {

// The scattering sets of pattern 1 of an X-ray file with none (its first slot empty), edited by
// script and confirmed: OK is refused with the message ("Input values are incorrect" unless
// given) and Cancel then leaves no set.
void expect_scattering_ok_refused(const fs::path& dir, Script script,
                                  const std::string& message = "Input values are incorrect") {
  Session s(dir, std::move(script.push(122, 1).box().push(122, 2)));
  Start_Editor(Scribon(), {"pbso4"});
  auto& J = tavrel::job::Current();
  ASSERT_EQ(std::abs(J.Control.Job(1)), 0);
  J.Control.Nsc(1) = 0;
  J.Reader.Scatt_Entries(1, 1) = tavrel::Scatt_Factor_Entry{};
  J.Control.Scatt_Factor_Names(1, 1) = "";
  int i = 1;
  Edit_Scattering_Sets(Scribon(), i);
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text, message);
  EXPECT_EQ(J.Control.Nsc(1), 0);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

}  // namespace

// Beside a table, a row of coefficients is refused: the file holds a table for every set with
// further lines, so its coefficients would be saved as an empty table and lost. A symbol and one
// value on an X-ray pattern (a standard set with no coefficients) is stored beside the table: it
// is saved as a table without points, which reads back with its value.
TEST(PatternsInfo, ScatteringSetsBesideATable) {
  const fs::path dir = example_folder("scatt_beside_table", "pbso4_xray");
  const auto typed = [](const std::vector<const char*>& row) {
    Script s = Script{}.change(122, 1189, "1").change(122, 1186, "1");
    for (std::size_t c = 0; c < row.size(); ++c) s.change_cell(122, 1193, static_cast<int>(c) + 1, 1, row[c]);
    return std::move(s.change(122, 1192, "1")
                          .change(122, 1297, "1")
                          .change_cell(122, 1194, 1, 1, "S")
                          .change_cell(122, 1194, 2, 1, "0.0")
                          .change_cell(122, 1194, 3, 1, "0.0")
                          .change_cell(122, 1194, 4, 1, "0.1")
                          .change_cell(122, 1194, 5, 1, "16.0"));
  };
  expect_scattering_ok_refused(dir, typed({"PB", "0.1", "0.2", "1.0", "2.0", "3.0", "4.0", "5.0", "6.0", "7.0"}));
  // The harm: a set of coefficients saved beside a table comes back without them.
  edit_and_save(dir, "pbso4", Script{}, [] {
    auto& J = tavrel::job::Current();
    J.Control.Nsc(1) = -2;
    tavrel::Scatt_Factor_Entry e;
    e.Name = "PB";
    e.Kind = 1;
    for (std::size_t c = 0; c < 7; ++c) e.F[c] = 1.0 + static_cast<double>(c);
    J.Reader.Scatt_Entries(1, 1) = e;
    J.Control.Scatt_Factor_Names(1, 1) = "PB";
    tavrel::Scatt_Factor_Entry table;
    table.Name = "S";
    table.Count = 1;
    table.X[0] = 0.1, table.F[0] = 16.0;
    J.Reader.Scatt_Entries(2, 1) = table;
    J.Control.Scatt_Factor_Names(2, 1) = "S";
  });
  auto& J = tavrel::job::Current();
  ASSERT_EQ(tavrel_read(dir, "pbso4.pcr"), "");
  EXPECT_DOUBLE_EQ(J.Reader.Scatt_Entries(1, 1).F[2], 0.0);
  J.Control.Nsc(1) = 0;
  edit_and_save(dir, "pbso4", typed({"PB", "0.5"}).push(122, 1), [] {
    auto& E = tavrel::job::Current();
    E.Control.Nsc(1) = 0;
    int i = 1;
    Edit_Scattering_Sets(Scribon(), i);
    EXPECT_EQ(E.Control.Nsc(1), -2);
  });
  ASSERT_EQ(tavrel_read(dir, "pbso4.pcr"), "");
  ASSERT_EQ(J.Control.Nsc(1), -2);
  EXPECT_EQ(J.Control.Scatt_Factor_Names(1, 1), "pb");
  EXPECT_EQ(J.Reader.Scatt_Entries(1, 1).Kind, 0);
  EXPECT_DOUBLE_EQ(J.Reader.Scatt_Entries(1, 1).A, 0.5);
  EXPECT_EQ(J.Reader.Scatt_Entries(1, 1).Count, 0);
  EXPECT_EQ(J.Reader.Scatt_Entries(2, 1).Count, 1);
  EXPECT_DOUBLE_EQ(J.Reader.Scatt_Entries(2, 1).F[0], 16.0);
  J.Control.Nsc(1) = 0;
}

// The first table of form factors starts on row 1 of its grid: with no symbol there, OK is
// refused rather than taking the table that starts lower. A set written without a name makes
// the refinement program refuse the file saved.
TEST(PatternsInfo, FirstTableStartsOnTheFirstRow) {
  const fs::path dir = example_folder("scatt_first_row", "pbso4_xray");
  expect_scattering_ok_refused(dir, Script{}
                                        .change(122, 1192, "1")
                                        .change(122, 1297, "1")
                                        .change_cell(122, 1194, 4, 1, "0.1")
                                        .change_cell(122, 1194, 5, 1, "9.0")
                                        .change_cell(122, 1194, 1, 2, "S")
                                        .change_cell(122, 1194, 2, 2, "0.0")
                                        .change_cell(122, 1194, 3, 2, "0.0")
                                        .change_cell(122, 1194, 4, 2, "0.2")
                                        .change_cell(122, 1194, 5, 2, "16.0"));
  // The harm: with a table stored without a name the file saved is not read.
  edit_and_save(dir, "pbso4", Script{}, [] {
    auto& J = tavrel::job::Current();
    J.Control.Nsc(1) = -1;
    tavrel::Scatt_Factor_Entry e;
    e.Count = 1;
    e.X[0] = 0.1;
    e.F[0] = 9.0;
    J.Reader.Scatt_Entries(1, 1) = e;
    J.Control.Scatt_Factor_Names(1, 1) = "";
  });
  EXPECT_NE(tavrel_read(dir, "pbso4.pcr"), "");
  tavrel::job::Current().Control.Nsc(1) = 0;
}

// Without tables, a set whose line of coefficients would have a zero third value (a standard set
// of two cells on an X-ray pattern has none) is refused: the refinement program's reader takes
// such a line for a point before the coefficients and refuses the file saved. A full row with
// its third coefficient given is stored as a standard set of nine coefficients.
TEST(PatternsInfo, CoefficientsTheFileCannotHoldAreRefused) {
  const fs::path dir = example_folder("scatt_zero_third", "pbso4_xray");
  const std::vector<std::vector<const char*>> refused = {
      {"PB", "0.5"},
      {"PB", "0.1", "0.2", "1.0", "2.0", "0.0", "3.0", "4.0", "5.0", "6.0", "7.0", "8.0"},
      {"PB", "0.1", "0.2", "1.0", "2.0", "0.000004", "3.0", "4.0", "5.0", "6.0"}};
  const auto typed = [](const std::vector<const char*>& row) {
    Script s = Script{}.change(122, 1189, "1").change(122, 1186, "1");
    for (std::size_t c = 0; c < row.size(); ++c) s.change_cell(122, 1193, static_cast<int>(c) + 1, 1, row[c]);
    return s;
  };
  for (const auto& row : refused) {
    SCOPED_TRACE(row.size());
    expect_scattering_ok_refused(dir, typed(row));
  }
  edit_and_save(dir, "pbso4", typed({"PB", "0.1", "0.2", "1.0", "2.0", "0.5", "3.0", "4.0", "5.0", "6.0", "7.0", "8.0"}).push(122, 1), [] {
    auto& J = tavrel::job::Current();
    J.Control.Nsc(1) = 0;
    int i = 1;
    Edit_Scattering_Sets(Scribon(), i);
  });
  auto& J = tavrel::job::Current();
  ASSERT_EQ(tavrel_read(dir, "pbso4.pcr"), "");
  ASSERT_EQ(J.Control.Nsc(1), 1);
  EXPECT_EQ(J.Reader.Scatt_Entries(1, 1).Kind, 0);
  EXPECT_DOUBLE_EQ(J.Reader.Scatt_Entries(1, 1).F[2], 0.5);
  EXPECT_DOUBLE_EQ(J.Reader.Scatt_Entries(1, 1).F[8], 8.0);
  // The harm: a standard set without coefficients saved on an X-ray pattern.
  edit_and_save(dir, "pbso4", Script{}, [] {
    auto& E = tavrel::job::Current();
    E.Control.Nsc(1) = 1;
    tavrel::Scatt_Factor_Entry e;
    e.Name = "pb";
    e.A = 0.5;
    E.Reader.Scatt_Entries(1, 1) = e;
    E.Control.Scatt_Factor_Names(1, 1) = "pb";
  });
  EXPECT_NE(tavrel_read(dir, "pbso4.pcr"), "");
  tavrel::job::Current().Control.Nsc(1) = 0;
}

// A row of a shape OK does not take (neither 2, 3, 10 nor 12 leading cells) is reported with
// "Format is incompatible". Beside a table its loaded set stays as it was, the other sets are
// stored and the dialog closes; past the sets held there is no set to keep, and the nameless set
// counted would leave a saved file that does not read back, so OK then stores nothing.
TEST(PatternsInfo, ARowOfAnotherShapeIsIncompatible) {
  const fs::path dir = example_folder("scatt_incompatible", "pbso4_xray");
  {
    Session s(dir, Script{}
                       .change_cell(122, 1193, 4, 1, "1.0")
                       .change_cell(122, 1193, 5, 1, "2.0")
                       .change_cell(122, 1193, 6, 1, "3.0")
                       .push(122, 1)
                       .box());
    Start_Editor(Scribon(), {"pbso4"});
    auto& J = tavrel::job::Current();
    ASSERT_EQ(std::abs(J.Control.Job(1)), 0);
    J.Control.Nsc(1) = -2;
    hold_anomalous_pb();
    hold_table_s(2);
    int i = 1;
    Edit_Scattering_Sets(Scribon(), i);
    const auto boxes = platform::Scripted.of("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].box.text, "Format is incompatible");
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
    EXPECT_EQ(J.Control.Nsc(1), -2);
    EXPECT_EQ(J.Reader.Scatt_Entries(1, 1).Kind, 2);
    EXPECT_EQ(J.Reader.Scatt_Entries(2, 1).Count, 2);
    EXPECT_DOUBLE_EQ(J.Reader.Scatt_Entries(2, 1).F[1], 9.5);
    J.Control.Nsc(1) = 0;
  }
  expect_scattering_ok_refused(dir,
                               Script{}
                                   .change(122, 1189, "1")
                                   .change(122, 1186, "1")
                                   .change_cell(122, 1193, 1, 1, "PB")
                                   .change_cell(122, 1193, 2, 1, "0.1")
                                   .change_cell(122, 1193, 3, 1, "0.2")
                                   .change_cell(122, 1193, 4, 1, "1.0"),
                               "Format is incompatible");
  // The harm: the set counted without anything stored in it.
  edit_and_save(dir, "pbso4", Script{}, [] {
    auto& J = tavrel::job::Current();
    J.Control.Nsc(1) = 1;
    J.Reader.Scatt_Entries(1, 1) = tavrel::Scatt_Factor_Entry{};
    J.Control.Scatt_Factor_Names(1, 1) = "";
  });
  EXPECT_NE(tavrel_read(dir, "pbso4.pcr"), "");
  tavrel::job::Current().Control.Nsc(1) = 0;
}

// A neutron pattern's standard set shows the symbol and b; OK reads those two and the set keeps
// its Df'', which the saved file carries.
TEST(PatternsInfo, ANeutronSetKeepsWhatItsTwoCellsDoNotShow) {
  auto& J = tavrel::job::Current();
  const fs::path dir = example_folder("scatt_neutron", "pbso4_neutron");
  edit_and_save(dir, "pbso4n", Script{}.push(122, 1), [] {
    auto& E = tavrel::job::Current();
    ASSERT_EQ(std::abs(E.Control.Job(1)), 1);
    E.Control.Nsc(1) = 1;
    tavrel::Scatt_Factor_Entry e;
    e.Name = "O";
    e.A = 5.803;
    e.B = 0.125;
    E.Reader.Scatt_Entries(1, 1) = e;
    E.Control.Scatt_Factor_Names(1, 1) = "O";
    int i = 1;
    Edit_Scattering_Sets(Scribon(), i);
    EXPECT_EQ(E.Control.Nsc(1), 1);
    EXPECT_DOUBLE_EQ(E.Reader.Scatt_Entries(1, 1).A, 5.803);
    EXPECT_DOUBLE_EQ(E.Reader.Scatt_Entries(1, 1).B, 0.125);
  });
  ASSERT_EQ(tavrel_read(dir, "pbso4n.pcr"), "");
  ASSERT_EQ(J.Control.Nsc(1), 1);
  EXPECT_DOUBLE_EQ(J.Reader.Scatt_Entries(1, 1).B, 0.125);
  J.Control.Nsc(1) = 0;
}

// A set of the internal expansion shows seven coefficients; OK reads those seven and the set
// keeps the two after them, which the saved file carries.
TEST(PatternsInfo, AnExpansionSetKeepsTheCoefficientsItsRowDoesNotShow) {
  auto& J = tavrel::job::Current();
  const fs::path dir = example_folder("scatt_expansion", "pbso4_xray");
  edit_and_save(dir, "pbso4", Script{}.push(122, 1), [] {
    auto& E = tavrel::job::Current();
    E.Control.Nsc(1) = 1;
    tavrel::Scatt_Factor_Entry e;
    e.Name = "FE";
    e.Kind = 1;
    for (std::size_t c = 0; c < 9; ++c) e.F[c] = 1.0 + static_cast<double>(c);
    E.Reader.Scatt_Entries(1, 1) = e;
    E.Control.Scatt_Factor_Names(1, 1) = "FE";
    int i = 1;
    Edit_Scattering_Sets(Scribon(), i);
    EXPECT_EQ(E.Reader.Scatt_Entries(1, 1).Kind, 1);
  });
  ASSERT_EQ(tavrel_read(dir, "pbso4.pcr"), "");
  ASSERT_EQ(J.Control.Nsc(1), 1);
  EXPECT_DOUBLE_EQ(J.Reader.Scatt_Entries(1, 1).F[6], 7.0);
  EXPECT_DOUBLE_EQ(J.Reader.Scatt_Entries(1, 1).F[7], 8.0);
  EXPECT_DOUBLE_EQ(J.Reader.Scatt_Entries(1, 1).F[8], 9.0);
  J.Control.Nsc(1) = 0;
}

// A standard set of an X-ray pattern given back as two cells (symbol and Df') keeps its Df'' and
// its nine coefficients, which OK does not read: it is stored, and the saved file carries them.
TEST(PatternsInfo, AStandardSetOfTwoCellsKeepsItsCoefficients) {
  auto& J = tavrel::job::Current();
  const fs::path dir = example_folder("scatt_two_cells", "pbso4_xray");
  Script script;
  script.change_cell(122, 1193, 2, 1, "0.7");
  for (int c = 3; c <= 12; ++c) script.change_cell(122, 1193, c, 1, "");
  edit_and_save(dir, "pbso4", script.push(122, 1), [] {
    auto& E = tavrel::job::Current();
    ASSERT_EQ(std::abs(E.Control.Job(1)), 0);
    E.Control.Nsc(1) = 1;
    tavrel::Scatt_Factor_Entry e;
    e.Name = "pb";
    e.A = 0.5;
    e.B = 0.2;
    for (std::size_t c = 0; c < 9; ++c) e.F[c] = 1.0 + static_cast<double>(c);
    E.Reader.Scatt_Entries(1, 1) = e;
    E.Control.Scatt_Factor_Names(1, 1) = "pb";
    int i = 1;
    Edit_Scattering_Sets(Scribon(), i);
    EXPECT_TRUE(platform::Scripted.of("box").empty());
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
  });
  ASSERT_EQ(tavrel_read(dir, "pbso4.pcr"), "");
  ASSERT_EQ(J.Control.Nsc(1), 1);
  EXPECT_EQ(J.Reader.Scatt_Entries(1, 1).Kind, 0);
  EXPECT_DOUBLE_EQ(J.Reader.Scatt_Entries(1, 1).A, 0.7);
  EXPECT_DOUBLE_EQ(J.Reader.Scatt_Entries(1, 1).B, 0.2);
  EXPECT_DOUBLE_EQ(J.Reader.Scatt_Entries(1, 1).F[2], 3.0);
  EXPECT_DOUBLE_EQ(J.Reader.Scatt_Entries(1, 1).F[8], 9.0);
  J.Control.Nsc(1) = 0;
}

// A table keeps the kind it was read with: opening and confirming leave it as it was. A table
// of a neutron pattern has a kind other than 0, or the file would carry no lines for it; one
// typed there is given kind 1.
TEST(PatternsInfo, ATableKeepsItsKind) {
  auto& J = tavrel::job::Current();
  const fs::path dir = example_folder("scatt_table_kind", "pbso4_neutron");
  Script script = Script{}.push(122, 1).change(122, 1297, "2");
  for (const auto& [column, row, text] : std::vector<std::tuple<int, int, const char*>>{
           {1, 4, "S"}, {2, 4, "0.0"}, {3, 4, "0.0"}, {4, 4, "0.2"}, {5, 4, "3.5"}})
    script.change_cell(122, 1194, column, row, text);
  edit_and_save(dir, "pbso4n", script.push(122, 1), [] {
    auto& E = tavrel::job::Current();
    ASSERT_EQ(std::abs(E.Control.Job(1)), 1);
    E.Control.Nsc(1) = -1;
    tavrel::Scatt_Factor_Entry table;
    table.Name = "O";
    table.Kind = 1;
    table.Count = 2;
    table.X[0] = 0.0, table.F[0] = 5.8, table.X[1] = 0.5, table.F[1] = 4.1;
    E.Reader.Scatt_Entries(1, 1) = table;
    E.Control.Scatt_Factor_Names(1, 1) = "O";
    int i = 1;
    Edit_Scattering_Sets(Scribon(), i);
    EXPECT_EQ(E.Reader.Scatt_Entries(1, 1).Kind, 1);
    Edit_Scattering_Sets(Scribon(), i);
    EXPECT_EQ(E.Control.Nsc(1), -2);
  });
  ASSERT_EQ(tavrel_read(dir, "pbso4n.pcr"), "");
  ASSERT_EQ(J.Control.Nsc(1), -2);
  for (const auto& [k, count, value] : {std::tuple{1, 2, 4.1}, std::tuple{2, 1, 3.5}}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(J.Reader.Scatt_Entries(k, 1).Kind, 1);
    ASSERT_EQ(J.Reader.Scatt_Entries(k, 1).Count, count);
    EXPECT_DOUBLE_EQ(J.Reader.Scatt_Entries(k, 1).F[count - 1], value);
  }
  J.Control.Nsc(1) = 0;
}

// The window of the Fourier filter is a real spin box stepping by 0.5.
TEST(PatternsInfo, FourierWindowStepsByAHalf) {
  const fs::path dir = example_folder("fourier_step", "pbso4_xray");
  edit_and_save(dir, "pbso4", Script{}.push(118, 2), [] {
    platform::Backend& b = platform::backend();
    const auto keep = b.show_dialog;
    platform::Dialog_Store shown;
    b.show_dialog = [&shown, &keep](platform::Dialog_Store& d, int mode) {
      if (d.id == 118) shown = d;
      if (keep) keep(d, mode);
    };
    int i = 1;
    Edit_Background_Type(Scribon(), i);
    b.show_dialog = keep;
    const platform::Field* f = shown.field(1112);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->real_step, 0.5);
    EXPECT_EQ(f->parts.real_large_step, 5.0);
  });
}

// A box cleared only locks its grid and count: OK still stores the sets its count gives.
TEST(PatternsInfo, ScatteringCountsHoldWithTheirBoxCleared) {
  auto& J = tavrel::job::Current();
  const fs::path dir = example_folder("box_cleared", "pbso4_xray");
  Script script;
  script.change(122, 1189, "1")
      .change(122, 1186, "1")
      .change_cell(122, 1193, 1, 1, "PB")
      .change_cell(122, 1193, 2, 1, "0.1")
      .change_cell(122, 1193, 3, 1, "0.2")
      .change(122, 1189, "0")
      .push(122, 1);
  edit_and_save(dir, "pbso4", script, [] {
    int i = 1;
    Edit_Scattering_Sets(Scribon(), i);
    EXPECT_EQ(tavrel::job::Current().Control.Nsc(1), 1);
  });
  ASSERT_EQ(tavrel_read(dir, "pbso4.pcr"), "");
  ASSERT_EQ(J.Control.Nsc(1), 1);
  EXPECT_EQ(J.Control.Scatt_Factor_Names(1, 1), "PB");
  EXPECT_EQ(J.Reader.Scatt_Entries(1, 1).Kind, 2);
}

// The file selectors of the pattern dialogs: a data file chosen without an extension takes the
// one found beside the job's code; a background file selector left without a choice blanks its field.
TEST(PatternsInfo, FileSelectorsOfThePatternDialogs) {
  const fs::path dir = example_folder("browse", "tof_two_banks");
  write_file(dir / "twobanks.dat", "");
  fs::copy_file(dir / "pbso4_banks.dat", dir / "run5.dat");
  edit_and_save(dir, "twobanks",
                Script{}
                    .push(304, 1105)
                    .file("run5")
                    .push(300, 1)
                    .change(118, 1172, "1")
                    .push(118, 1105)
                    .cancel_file()
                    .push(118, 2),
                [] {
                  auto& J = tavrel::job::Current();
                  int i = 2;
                  Edit_Pattern_Data(Scribon(), i);
                  EXPECT_EQ(J.Status.File_Names(2), "run5");
                  EXPECT_EQ(J.Status.Data_Ext(2), ".dat");
                  Edit_Background_Type(Scribon(), i);
                });
  ASSERT_EQ(tavrel_read(dir, "twobanks.pcr"), "");
  EXPECT_EQ(tavrel::job::Current().Status.File_Names(2), "run5");
}

// The resolution-file name: Browse fills a buffer of 255 characters, and OK stores at most the
// 512 characters of the name.
TEST(PatternsInfo, ResolutionFileNameTakesItsFieldLengths) {
  const fs::path dir = example_folder("irf_lengths", "pbso4_xray");
  const std::string chosen(300, 'r'), typed(600, 't');
  edit_and_save(dir, "pbso4",
                Script{}
                    .change(121, 1295, "1")
                    .push(121, 1105)
                    .file(chosen)
                    .push(302, 1)
                    .change(121, 1295, "1")
                    .change(121, 1185, typed)
                    .push(302, 1),
                [&] {
                  auto& J = tavrel::job::Current();
                  ASSERT_FALSE(Scribon().Editor_State.New_File);
                  int i = 1;
                  Edit_Pattern_Geometry(Scribon(), i);
                  EXPECT_EQ(J.Control.Res_File_Names(1), chosen.substr(0, 255));
                  Edit_Pattern_Geometry(Scribon(), i);
                  EXPECT_EQ(J.Control.Res_File_Names(1), typed.substr(0, 512));
                  J.Control.Res(1) = 0;
                });
}

// The contribution tab keeps what its lists cannot show: integrated intensities read as -4 and
// a peak shape chosen from the entry without a value; unticking the special controls says
// what it may affect.
TEST(PhasesInfo, ContributionTabKeepsWhatItsListsCannotShow) {
  const fs::path dir = example_folder("contribution", "pbso4_xray");
  int npr = 0;
  edit_and_save(dir, "pbso4",
                Script{}
                    .push(101, 1283)
                    .change(216, 1307, "14")
                    .change(216, 1309, "0.75")
                    .push(168, 1)
                    .push(101, 1283)
                    .change(216, 1568, "0")
                    .box()
                    .push(168, 1)
                    .push(101, 1),
                [&npr] {
                  auto& J = tavrel::job::Current();
                  J.Control.Phase_Flags(1).More = 1;
                  J.Control.Irf(1, 1) = -4;
                  npr = J.Control.Phase_Npr(1, 1);
                  Push_Button(Btn_Phases);
                  const auto boxes = platform::Scripted.of("box");
                  ASSERT_EQ(boxes.size(), 1u);
                  EXPECT_EQ(boxes[0].box.text, "Disabling this option could be affect other options. See the manual");
                  EXPECT_EQ(J.Control.Irf(1, 1), -4);
                  EXPECT_EQ(J.Control.Phase_Npr(1, 1), npr);
                  EXPECT_DOUBLE_EQ(J.Reader.Brind(1, 1), 0.75);
                  EXPECT_EQ(J.Control.Phase_Flags(1).More, 0);
                  J.Control.Irf(1, 1) = 0;
                });
  ASSERT_EQ(tavrel_read(dir, "pbso4.pcr"), "");
  EXPECT_EQ(tavrel::job::Current().Control.Phase_Flags(1).More, 0);
}

// The first of the three values below the contribution is shown for Irf 4 only: with Irf -4
// its field is disabled and OK leaves it as it was.
TEST(PhasesInfo, ContributionTabShowsTheFirstValueForIrfFourOnly) {
  const fs::path dir = example_folder("contribution_irf", "pbso4_xray");
  Session s(dir);
  Start_Editor(Scribon(), {"pbso4"});
  auto& J = tavrel::job::Current();
  J.Control.Phase_Flags(1).More = 1;
  J.Control.Contrib(1, 1) = 1;
  J.Reader.RMua(1, 1) = 0.3;
  for (const int irf : {4, -4}) {
    SCOPED_TRACE(irf);
    J.Control.Irf(1, 1) = irf;
    int p = 1, k = 1;
    pull_kit::WDialogLoad(168);
    pull_kit::WDialogSelect(216);
    Load_Contribution_Tab(p, k);
    EXPECT_EQ(pull_kit::WInfoField(1313, pull_kit::Field_State), irf == 4 ? 1 : 0);
    Store_Contribution_Tab(p, k);
    EXPECT_EQ(J.Control.Irf(1, 1), irf);
    EXPECT_DOUBLE_EQ(J.Reader.RMua(1, 1), 0.3);
    pull_kit::WDialogUnload(168);
  }
  J.Control.Irf(1, 1) = 0;
}

// A kind of pattern that no button of the tab shows (-2) and a peak shape that no entry of the
// list shows (13, the Ikeda-Carpenter shape of time of flight) are kept by OK on the untouched
// tab, which shows no button and the first entry; a button or an entry chosen stores its value,
// and the first entry chosen for a shape it can show stores 1.
TEST(PhasesInfo, ContributionTabKeepsWhatItCannotShow) {
  const fs::path dir = example_folder("contribution_unshown", "pbso4_xray");
  Session s(dir);
  Start_Editor(Scribon(), {"pbso4"});
  auto& J = tavrel::job::Current();
  J.Control.Contrib(1, 1) = 1;
  const int old_jtyp = J.Control.Jtyp(1, 1), old_npr = J.Control.Phase_Npr(1, 1);
  struct Case { int button, jtyp, npr, entry, stored_npr; };
  for (const Case c : {Case{0, -2, 13, 0, 13}, Case{1304, 2, 13, 6, 6}, Case{1306, -3, 5, 1, 1}}) {
    SCOPED_TRACE(std::to_string(c.button) + " / " + std::to_string(c.npr) + " entry " + std::to_string(c.entry));
    J.Control.Jtyp(1, 1) = -2;
    J.Control.Phase_Npr(1, 1) = c.npr;
    int p = 1, k = 1;
    pull_kit::WDialogLoad(168);
    pull_kit::WDialogSelect(216);
    Load_Contribution_Tab(p, k);
    if (c.button != 0) pull_kit::WDialogPutRadioButton(c.button);
    if (c.entry != 0) pull_kit::WDialogPutOption(1307, c.entry);
    Store_Contribution_Tab(p, k);
    EXPECT_EQ(J.Control.Jtyp(1, 1), c.jtyp);
    EXPECT_EQ(J.Control.Phase_Npr(1, 1), c.stored_npr);
    pull_kit::WDialogUnload(168);
  }
  J.Control.Jtyp(1, 1) = old_jtyp;
  J.Control.Phase_Npr(1, 1) = old_npr;
}

// The first button or the first entry, clicked over a kind or a shape the tab cannot show
// (Jtyp -2, Npr 13), stores its value; an untouched tab keeps both.
TEST(PhasesInfo, AFirstButtonOrEntryClickedStoresItsValueOverOneTheTabCannotShow) {
  const fs::path dir = example_folder("contribution_first", "pbso4_xray");
  struct Case { const char* what; Script clicks; int jtyp, npr; };
  const Script open = Script{}.push(101, 1283);
  const std::vector<Case> cases = {
      {"untouched", Script(open), -2, 13},
      {"first button", Script(open).change(216, 1302, "1").change(216, 1301, "1"), 0, 13},
      {"first entry", Script(open).change(216, 1307, "3").change(216, 1307, "1"), -2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s(dir, Script(c.clicks).push(168, 1));
    Start_Editor(Scribon(), {"pbso4"});
    auto& J = tavrel::job::Current();
    J.Control.Contrib(1, 1) = 1;
    const int old_jtyp = J.Control.Jtyp(1, 1), old_npr = J.Control.Phase_Npr(1, 1);
    J.Control.Jtyp(1, 1) = -2;
    J.Control.Phase_Npr(1, 1) = 13;
    EXPECT_THROW(Push_Button(Btn_Phases), platform::Script_Error);
    EXPECT_EQ(J.Control.Jtyp(1, 1), c.jtyp);
    EXPECT_EQ(J.Control.Phase_Npr(1, 1), c.npr);
    pull_kit::WDialogUnload(101);
    J.Control.Jtyp(1, 1) = old_jtyp;
    J.Control.Phase_Npr(1, 1) = old_npr;
  }
}

// The lists of the contribution tab act when they change, not when the focus merely enters
// them: with the special controls unticked, moving into the reflection list at "Integrated
// Intensities" leaves the factor field disabled and its label as it was.
TEST(PhasesInfo, ContributionListsActOnTheirOwnChange) {
  const fs::path dir = example_folder("contribution_focus", "pbso4_xray");
  struct Case { const char* what; Script script; int state; std::string label; };
  const Script open = Script{}.push(101, 1283).change(216, 1568, "0").box();
  const std::vector<Case> cases = {
      {"focus into the list", Script(open).focus(216, 1568, 1308), 0, ""},
      {"the list changed", Script(open).change(216, 1308, "6"), 1, "Factor for excluding reflections [ < Factor * Sigma(I)]:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s(dir, c.script);
    Start_Editor(Scribon(), {"pbso4"});
    auto& J = tavrel::job::Current();
    J.Control.Phase_Flags(1).More = 1;
    J.Control.Contrib(1, 1) = 1;
    J.Control.Irf(1, 1) = 4;
    EXPECT_THROW(Push_Button(Btn_Phases), platform::Script_Error);
    const platform::Dialog_Store* d = platform::loaded_dialog(216);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->field(1313)->state, c.state);
    EXPECT_EQ(fixfmt::trimmed(d->field(1317)->text), c.label);
    pull_kit::WDialogUnload(168);
    pull_kit::WDialogUnload(101);
    J.Control.Irf(1, 1) = 0;
  }
}

// Basis functions of a magnetic phase: a count of representations typed becomes the working
// count as typed (two complex functions, the complex box unticked and one typed), so the tabs
// loaded again by the list leave the box unticked and OK stores the count positive. A long
// operator text of this mode is shown to 120 characters.
TEST(SymmetryInfo, RepresentationCountTypedIsTakenAsTyped) {
  const fs::path dir = example_folder("symmetry_ireps", "pbso4_xray");
  edit_and_save(dir, "pbso4", Script{}.change(150, 1252, "0").change(150, 1250, "1").change(148, 1236, "3").push(148, 1), [] {
    auto& J = tavrel::job::Current();
    tavrel::Phase_Flags_Type& f = J.Control.Phase_Flags(1);
    const tavrel::Phase_Flags_Type kept = f;
    const std::vector<std::string> lines = J.Reader.Sym_Lines(1);
    const std::string op = "x,y,z" + std::string(95, ' ') + "+1/2";
    f.Jbt = 1;
    f.Isy = -2;
    f.Nsym = 1;
    f.MagMat = -2;
    f.N_Bas = 0;
    J.Reader.Sym_Lines(1) = {"SYMM " + op, "BASR 1 0 0", "BASI 0 1 0", "BASR 0 0 1", "BASI 1 1 0"};
    platform::Backend& b = platform::backend();
    const auto keep = b.show_dialog;
    std::string shown;
    b.show_dialog = [&shown, &keep](platform::Dialog_Store& d, int mode) {
      if (d.id == 148) {
        pull_kit::WDialogSelect(145);
        pull_kit::WGridGetCellString(1237, 2, 1, shown);
        pull_kit::WDialogSelect(148);
      }
      if (keep) keep(d, mode);
    };
    int p = 1, jbt = 1;
    pull_kit::WMessageEnable(pull_kit::Field_Changed, 1);
    Edit_Phase_Symmetry(Scribon(), p, jbt);
    pull_kit::WMessageEnable(pull_kit::Field_Changed, 0);
    b.show_dialog = keep;
    EXPECT_EQ(fixfmt::trimmed(shown), op);
    EXPECT_EQ(f.MagMat, 1);
    f = kept;
    J.Reader.Sym_Lines(1) = lines;
  });
}

// Tab 150 of a magnetic phase in basis-function mode: the complex box is only ever ticked by a
// negative count, so a box ticked before the count was typed stays ticked when the tabs are
// loaded again and OK negates the count; an indicator row left without a choice stores its
// entry 0 minus 1.
TEST(SymmetryInfo, BasisFunctionTabTakesWhatItsFieldsHold) {
  const fs::path dir = example_folder("symmetry_basis_tab", "pbso4_xray");
  edit_and_save(dir, "pbso4",
                Script{}
                    .change(150, 1252, "1")
                    .change(150, 1250, "2")
                    .change(148, 1236, "3")
                    .change(150, 1251, "1")
                    .push(148, 1),
                [] {
                  auto& J = tavrel::job::Current();
                  tavrel::Phase_Flags_Type& f = J.Control.Phase_Flags(1);
                  const tavrel::Phase_Flags_Type kept = f;
                  const std::vector<std::string> lines = J.Reader.Sym_Lines(1);
                  f.Jbt = 1;
                  f.Isy = -2;
                  f.Nsym = 1;
                  f.MagMat = 1;
                  f.N_Bas = 0;
                  J.Reader.Sym_Lines(1) = {"SYMM x,y,z", "BASR 1 0 0"};
                  int p = 1, jbt = 1;
                  pull_kit::WMessageEnable(pull_kit::Field_Changed, 1);
                  Edit_Phase_Symmetry(Scribon(), p, jbt);
                  pull_kit::WMessageEnable(pull_kit::Field_Changed, 0);
                  EXPECT_EQ(f.MagMat, -2);
                  EXPECT_EQ(f.N_Bas, 1);
                  EXPECT_EQ(f.Basis_Imag[0], -1);
                  f = kept;
                  J.Reader.Sym_Lines(1) = lines;
                });
}

// The count of representations acts as the focus enters it or its spinner steps it: only then
// does it become the working count that the mode list loads the tabs again from; a count typed
// and left is shown again as the working count. The complex box stays ticked, so OK negates it.
TEST(SymmetryInfo, RepresentationCountActsAsTheFocusEntersIt) {
  struct Case {
    const char* what;
    Script script;
    std::vector<Typed_Numbers::Typed> typed;
    int stored;
  };
  const std::vector<Case> cases = {
      {"stepped", Script{}.change(150, 1250, "2"), {}, -2},
      {"typed and left", Script{}.focus(150, 1250, 1251), {{150, 1250, 2}}, -1},
      {"typed, then the focus into the count", Script{}.focus(150, 1250, 1251).focus(150, 1251, 1250), {{150, 1250, 2}},
       -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = example_folder("symmetry_count_typed", "pbso4_xray");
    {
      Session s(dir, Script(c.script).change(148, 1236, "3").push(148, 1));
      Start_Editor(Scribon(), {"pbso4"});
      auto& J = tavrel::job::Current();
      tavrel::Phase_Flags_Type& f = J.Control.Phase_Flags(1);
      f.Jbt = 1;
      f.Isy = -2;
      f.Nsym = 1;
      f.MagMat = -1;
      f.N_Bas = 0;
      J.Reader.Sym_Lines(1) = {"SYMM x,y,z", "BASR 1 0 0", "BASI 0 1 0"};
      int p = 1, jbt = 1;
      const Typed_Numbers typed(c.typed);
      pull_kit::WMessageEnable(pull_kit::Field_Changed, 1);
      Edit_Phase_Symmetry(Scribon(), p, jbt);
      pull_kit::WMessageEnable(pull_kit::Field_Changed, 0);
      EXPECT_EQ(platform::Scripted.remaining(), 0u);
      EXPECT_EQ(f.MagMat, c.stored);
    }
    tavrel::Deallocate_Global_Arrays(tavrel::job::Current());
    fs::remove_all(dir);
  }
}

// A basis-function phase that is not purely magnetic (nuclear and magnetic) keeps its count of
// representations, negative for complex functions, through an OK that changed nothing: its
// count is shown in tab 149, not in field 1250.
TEST(SymmetryInfo, ANuclearAndMagneticBasisPhaseKeepsItsRepresentations) {
  for (const int count : {2, -2}) {
    SCOPED_TRACE(count);
    const fs::path dir = example_folder("symmetry_basis_nuclear", "pbso4_xray");
    edit_and_save(dir, "pbso4", Script{}.push(148, 1), [count] {
      auto& J = tavrel::job::Current();
      tavrel::Phase_Flags_Type& f = J.Control.Phase_Flags(1);
      const tavrel::Phase_Flags_Type kept = f;
      const std::vector<std::string> lines = J.Reader.Sym_Lines(1);
      f.Jbt = 10;
      f.Isy = -2;
      f.Nsym = 1;
      f.MagMat = count;
      f.N_Bas = 0;
      J.Reader.Sym_Lines(1) = {"SYMM x,y,z"};
      int p = 1, jbt = 10;
      pull_kit::WMessageEnable(pull_kit::Field_Changed, 1);
      Edit_Phase_Symmetry(Scribon(), p, jbt);
      pull_kit::WMessageEnable(pull_kit::Field_Changed, 0);
      EXPECT_EQ(f.MagMat, count);
      EXPECT_EQ(f.Nsym, 1);
      f = kept;
      J.Reader.Sym_Lines(1) = lines;
    });
    fs::remove_all(dir);
  }
}

// Basis-function lines longer than 80 characters (four complex functions of real coefficients)
// and a long operator text come back from an OK that changed nothing as they were loaded.
TEST(SymmetryInfo, LongBasisFunctionLinesSurviveAnUnchangedOk) {
  const fs::path dir = example_folder("symmetry_basis_long", "pbso4_xray");
  edit_and_save(dir, "pbso4", Script{}.push(148, 1), [] {
    auto& J = tavrel::job::Current();
    tavrel::Phase_Flags_Type& f = J.Control.Phase_Flags(1);
    const tavrel::Phase_Flags_Type kept = f;
    const std::vector<std::string> lines = J.Reader.Sym_Lines(1);
    f.Jbt = 1;
    f.Isy = -2;
    f.Nsym = 1;
    f.MagMat = -1;
    f.N_Bas = 4;
    const std::string re = " 0.50000 -0.86603  0.00000  0.86603  0.50000  0.00000  0.00000  0.00000  1.00000 -0.50000 -0.86603  0.00000";
    const std::string im = " 0.00000  0.86603  0.50000  0.00000  0.00000  0.86603  1.00000  0.00000  0.00000  0.86603  0.50000  0.00000";
    const std::string op = "x,y,z" + std::string(80, ' ') + "+1/2";
    const std::vector<std::string> given = {"SYMM " + op, "BASR" + re, "BASI" + im};
    J.Reader.Sym_Lines(1) = given;
    int p = 1, jbt = 1;
    pull_kit::WMessageEnable(pull_kit::Field_Changed, 1);
    Edit_Phase_Symmetry(Scribon(), p, jbt);
    pull_kit::WMessageEnable(pull_kit::Field_Changed, 0);
    EXPECT_EQ(J.Reader.Sym_Lines(1), given);
    f = kept;
    J.Reader.Sym_Lines(1) = lines;
  });
  fs::remove_all(dir);
}

// The stored lines shown in the grids: the text after the keyword's blank as it stands (its
// leading blanks kept), and a magnetic line's phase read as the first item after its last comma.
TEST(SymmetryInfo, StoredLinesAreShownAsTheyStand) {
  struct Case {
    int isy;
    std::vector<std::string> lines;
    int page, grid, row;
    std::string text;
    double phase;  // -1: no phase column
  };
  const Case cases[] = {{-1, {"SYMM  -x,y,-z", "MSYM  u,-v,w, 0.5 0.25"}, 145, 1237, 1, " -x,y,-z", -1.0},
                        {-1, {"SYMM  -x,y,-z", "MSYM  u,-v,w, 0.5 0.25"}, 149, 1241, 1, " u,-v,w", 0.5},
                        {-2, {"SYMM x,y,z", "BASR  1 0 0"}, 150, 1243, 1, " 1 0 0", -1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const fs::path dir = example_folder("symmetry_lines_shown", "pbso4_xray");
    edit_and_save(dir, "pbso4", Script{}.push(148, 2), [&c] {
      auto& J = tavrel::job::Current();
      tavrel::Phase_Flags_Type& f = J.Control.Phase_Flags(1);
      const tavrel::Phase_Flags_Type kept = f;
      const std::vector<std::string> lines = J.Reader.Sym_Lines(1);
      f.Jbt = 1;
      f.Isy = c.isy;
      f.Nsym = 1;
      f.MagMat = 1;
      f.N_Bas = 0;
      J.Reader.Sym_Lines(1) = c.lines;
      platform::Backend& b = platform::backend();
      const auto keep = b.show_dialog;
      std::string shown;
      double phase = -1.0;
      b.show_dialog = [&](platform::Dialog_Store& d, int mode) {
        if (d.id == 148) {
          pull_kit::WDialogSelect(c.page);
          pull_kit::WGridGetCellString(c.grid, 2, c.row, shown);
          if (c.phase >= 0.0) pull_kit::WGridGetCellReal(c.grid, 3, c.row, phase);
          pull_kit::WDialogSelect(148);
        }
        if (keep) keep(d, mode);
      };
      int p = 1, jbt = 1;
      Edit_Phase_Symmetry(Scribon(), p, jbt);
      b.show_dialog = keep;
      EXPECT_EQ(fixfmt::trimmed(shown), c.text);
      EXPECT_DOUBLE_EQ(phase, c.phase);
      f = kept;
      J.Reader.Sym_Lines(1) = lines;
    });
  }
}

// A mode the list does not show (Isy 1): the list entered keeps the mode and disables the
// automatic button.
TEST(SymmetryInfo, AModeTheListDoesNotShowDisablesTheAutomaticButton) {
  const fs::path dir = example_folder("symmetry_odd_mode", "pbso4_xray");
  edit_and_save(dir, "pbso4", Script{}.focus(148, 1246, 1236).push(148, 2), [] {
    auto& J = tavrel::job::Current();
    tavrel::Phase_Flags_Type& f = J.Control.Phase_Flags(1);
    const int isy = f.Isy;
    f.Isy = 1;
    const std::vector<int> states = automatic_button_at_pushes();
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0], 0);
    f.Isy = isy;
  });
}

// Leaving the symbol for the mode list: the automatic mode enables the button, which a symbol
// other than the one at opening keeps enabled and the same symbol leaves as the mode set it.
TEST(SymmetryInfo, LeavingTheSymbolForTheModeList) {
  for (const char* typed : {"", "P 21/c"}) {
    SCOPED_TRACE(typed);
    const fs::path dir = example_folder("symmetry_leave_symbol", "pbso4_xray");
    Script script;
    if (*typed) script.change(148, 1233, typed);
    script.focus(148, 1233, 1236).push(148, 2);
    edit_and_save(dir, "pbso4", script, [] {
      auto& J = tavrel::job::Current();
      ASSERT_EQ(J.Control.Phase_Flags(1).Isy, 0);
      const std::vector<int> states = automatic_button_at_pushes();
      ASSERT_EQ(states.size(), 1u);
      EXPECT_EQ(states[0], 1);
    });
  }
}

// The symbol is taken from its field as it stands: a leading blank typed is kept in the phase
// and makes the symbol differ from the one at opening (a profile-matching phase then generates
// its reflections again); the saved file reads back as the group.
TEST(SymmetryInfo, TheSymbolIsTakenAsTyped) {
  const fs::path dir = example_folder("symmetry_typed_symbol", "pbso4_xray");
  edit_and_save(dir, "pbso4", Script{}.change(148, 1233, " P n m a").push(148, 1), [] {
    auto& J = tavrel::job::Current();
    J.Control.Irf(1, tavrel::NPATT) = 1;
    int p = 1, jbt = 2;
    pull_kit::WMessageEnable(pull_kit::Field_Changed, 1);
    Edit_Phase_Symmetry(Scribon(), p, jbt);
    pull_kit::WMessageEnable(pull_kit::Field_Changed, 0);
    EXPECT_EQ(J.Control.Spg_Symbol(1), " P n m a");
    EXPECT_EQ(J.Control.Irf(1, tavrel::NPATT), 0);
    J.Control.Irf(1, tavrel::NPATT) = 0;
  });
  auto& J = tavrel::job::Current();
  ASSERT_EQ(tavrel_read(dir, "pbso4.pcr"), "");
  EXPECT_EQ(J.Control.Spg_Symbol(1), "P n m a");
  EXPECT_EQ(J.Control.Phase_Flags(1).Nsym, 4);
}

// Phase 1 made a nuclear and magnetic phase with its time-reversal switch on, nsym operators,
// the centre code cen and every time-reversal value 1; leave_time_reversal_phase undoes the
// kind and the switch.
namespace {
tavrel::Phase_Flags_Type& time_reversal_phase(int nsym, int cen) {
  auto& J = tavrel::job::Current();
  tavrel::Phase_Flags_Type& f = J.Control.Phase_Flags(1);
  f.Jbt = 10;
  J.Reader.Mag_Symmetry_Below(1) = 1;
  f.Nsym = nsym;
  f.Cen = cen;
  f.Time_Reversal.fill(1);
  return f;
}
void leave_time_reversal_phase() {
  auto& J = tavrel::job::Current();
  J.Control.Phase_Flags(1).Jbt = 0;
  J.Reader.Mag_Symmetry_Below(1) = 0;
}
}  // namespace

// A count of operators above the 48 whose time reversal the store holds (typed in the user
// operators' field) opens with the boxes of the 48 and reads nothing past them: the slot after
// them, the inversion's, does not show as operator 49.
TEST(SymmetryInfo, AnOperatorCountAboveTheStoreShowsTheTimeReversalItHolds) {
  const fs::path dir = example_folder("time_reversal_count", "pbso4_xray");
  edit_and_save(dir, "pbso4", Script{}.push(148, 1), [] {
    tavrel::Phase_Flags_Type& f = time_reversal_phase(60, 1);
    const int isy = f.Isy;
    f.Isy = -1;  // user operators: the grid has a row for each pair of the 60
    f.Time_Reversal[46] = -1;  // operator 47
    f.Time_Reversal[48] = -1;  // the inversion's slot
    platform::Backend& b = platform::backend();
    const auto keep = b.show_dialog;
    int operator_47 = 0, operator_49 = 0;
    b.show_dialog = [&](platform::Dialog_Store& d, int mode) {
      if (d.id == 148) {
        pull_kit::WDialogSelect(145);
        pull_kit::WGridGetCellCheckBox(1237, 3, 24, operator_47);
        pull_kit::WGridGetCellCheckBox(1237, 3, 25, operator_49);
        pull_kit::WDialogSelect(148);
      }
      if (keep) keep(d, mode);
    };
    int p = 1, jbt = 10;
    Edit_Phase_Symmetry(Scribon(), p, jbt);
    b.show_dialog = keep;
    EXPECT_EQ(operator_47, 1);
    EXPECT_EQ(operator_49, 0);
    EXPECT_EQ(f.Time_Reversal[46], -1);
    EXPECT_EQ(f.Time_Reversal[45], 1);
    f.Nsym = 4;
    f.Isy = isy;
    leave_time_reversal_phase();
  });
}

// Time reversal of a nuclear and magnetic phase: the "TR" cells show the stored values of the
// operators and the inversion; unticking one stores 1 for it.
TEST(SymmetryInfo, TimeReversalOfTheOperators) {
  const fs::path dir = example_folder("time_reversal", "pbso4_xray");
  edit_and_save(dir, "pbso4", Script{}.change_cell(145, 1237, 6, 1, "0").push(148, 1), [] {
    tavrel::Phase_Flags_Type& f = time_reversal_phase(4, 2);
    f.Time_Reversal[1] = -1;  // operator 2
    f.Time_Reversal[4] = -1;  // the inversion
    int p = 1, jbt = 10;
    Edit_Phase_Symmetry(Scribon(), p, jbt);
    EXPECT_EQ(f.Nsym, 4);
    EXPECT_EQ(f.Time_Reversal[1], 1);
    EXPECT_EQ(f.Time_Reversal[0], 1);
    EXPECT_EQ(f.Time_Reversal[4], -1);
    leave_time_reversal_phase();
  });
}
