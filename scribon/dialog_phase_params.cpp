// Parameter dialogs of a phase opened from the refinement hub: the further (rigid-body)
// parameters (172), the hkl-dependent shifts (199) and the propagation vectors (170).
#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/events.h"
#include "platform/pull_kit/pull_kit.h"
#include "scribon/dialog_support.h"
#include "scribon/code_cells.h"
#include "scribon/refine_dialogs.h"
#include "scribon/scribon_state.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/reader/reader_data.h"
#include "text/fixed_format.h"

namespace scribon {

namespace {

constexpr int Btn_Refine_All = 1342, Btn_Fix_All = 1343;

int read_count(int field, int high) { return std::clamp(dialog_support::get_int(field), 0, high); }

void back_to_hub(int dialog) {
  pull_kit::WDialogUnload(dialog);
  pull_kit::WDialogSelect(104);
}

// A dialog whose grid of value and code cells has as many rows as its count field gives.
struct Counted_Grid {
  int dialog, count, grid;
  int high;                         // the count's largest value
  int width;                        // the code-cell width Update_Code_Cell takes
  std::vector<int> value_columns;   // the cells Refine All and Fix All mark
  std::vector<int> with_rows;       // fields enabled, with the grid, only while there are rows
  std::string format;
  std::function<void(int)> label;   // gives the grid n rows, labelled
  // The count acts when the focus enters it; else on its own change, by its spinner or typed and
  // left (the field left is the count).
  bool count_on_entry = false;
};

// The next push button of the dialog that is not handled here: a change inside the grid updates
// its code cell, a new count gives the grid its rows, Refine All and Fix All mark the value cells
// of every row.
int next_button(Scribon_State& S, const Counted_Grid& g) {
  for (;;) {
    auto [type, m] = dialog_support::next_message();
    pull_kit::WDialogSelect(g.dialog);
    if (type == platform::Event_Field_Changed) {
      if (m.value == g.grid && m.value2 == g.grid) {
        Update_Code_Cell(S, g.width, g.format, m);
      } else if (g.count_on_entry ? m.value2 == g.count : m.value == g.count) {
        const int n = read_count(g.count, g.high);
        pull_kit::WDialogFieldState(g.grid, n == 0 ? 0 : 1);
        for (int f : g.with_rows) pull_kit::WDialogFieldState(f, n == 0 ? 0 : 1);
        if (n != 0) g.label(n);
      }
      continue;
    }
    if (type != platform::Event_Push_Button) continue;
    if (m.value != Btn_Refine_All && m.value != Btn_Fix_All) return m.value;
    for (int r = 1; r <= read_count(g.count, g.high); ++r)
      dialog_support::restatus(g.grid, g.value_columns, r, m.value == Btn_Refine_All ? "refin" : "fixed", g.format);
  }
}

}  // namespace

// ---- Further parameters ----

void Edit_Further_Parameters(Scribon_State& S, int q, int k) {
  auto& J = tavrel::job::Current();
  constexpr int Dialog = 172, Count = 1274, Grid = 1350;
  // The values are shown with the six decimals the control file gives them: the grid keeps the
  // text shown, and with four decimals OK would store every value cut to them, touched or not
  // (loaded work changed, damage).
  const std::string format = "(f14.6)";
  auto& P = J.Control.Phase_Pattern_Params;
  auto label = [&](int n) {
    pull_kit::WGridRows(Grid, n);
    for (int i = 1; i <= n; ++i) pull_kit::WGridLabelRow(Grid, i, "Parameter #" + fixfmt::I(i, 3));
  };
  pull_kit::WDialogLoad(Dialog);
  pull_kit::WDialogSelect(Dialog);
  pull_kit::WDialogTitle("Futher Parameters: " + dialog_support::phase_title(q) + " " + dialog_support::pattern_title(k));
  pull_kit::WDialogColour(Count, -1, 65535);
  pull_kit::WDialogRangeInteger(Count, 0, 100);
  // The count field gives back a loaded count above its range as put, so an OK keeps the
  // parameters past the hundredth that the reader takes. A count beyond the last slot is cut to
  // it: reading on would go past the slots.
  const int high = tavrel::MPAR - 97;
  const int furth = std::clamp(J.Control.Phase_Flags(q).Furth, 0, high);
  if (furth == 0) {
    pull_kit::WDialogFieldState(Grid, 0);
  } else {
    pull_kit::WDialogPutInteger(Count, furth);
    label(furth);
    for (int i = 1; i <= furth; ++i) {
      pull_kit::WGridPutCellString(Grid, 1, i, fixfmt::trimmed(J.Control.Further_Param_Name(97 + i, q)));
      Put_Code_Cell(Grid, 2, i, P.Value(q, 97 + i, k), Code_Status(P.Code(q, 97 + i, k)), format);
    }
  }
  dialog_support::show_semi_modeless();
  const Counted_Grid g{Dialog, Count, Grid, high, 3, {2}, {}, format, label};
  for (;;) {
    switch (next_button(S, g)) {
      case 9: dialog_support::help(S, "dialog_refphapatfurther.htm"); break;
      case 2: return back_to_hub(Dialog);
      case 1: {
        const int n = read_count(Count, high);
        J.Control.Phase_Flags(q).Furth = n;
        // The name service and the writer take the slots after the last further parameter for
        // special reflections: a base left at the old count would name a new parameter as none
        // (or as a special reflection) and write its value a second time among them.
        J.Control.Last_Further_Slot(q) = 97 + n;
        pull_kit::InfoError(1);
        for (int i = 1; i <= n; ++i) {
          // The name column holds a whole name of 14 characters: a column of 4 would cut every
          // longer name loaded from the file, and OK would store it cut without its having been
          // touched (loaded work changed, damage).
          std::string name;
          pull_kit::WGridGetCellString(Grid, 1, i, name);
          J.Control.Further_Param_Name(97 + i, q) = fixfmt::trimmed(name.substr(0, std::min<std::size_t>(14, name.size())));
          pull_kit::WGridGetCellReal(Grid, 2, i, P.Value(q, 97 + i, k));
          Get_Code_Cell(Grid, 3, i, P.Code(q, 97 + i, k));
        }
        if (pull_kit::InfoError(1) != 0) {
          dialog_support::error_box("Some fields are undefined");
          break;
        }
        return back_to_hub(Dialog);
      }
      default: break;
    }
  }
}

// ---- Shift parameters ----

namespace {

constexpr int Shift_Dialog = 199, Box_In_Use = 1386, Shift_Grid = 1259, Shift_Tab = 1204;
constexpr int Page_Axis = 130, Axis_Grid = 1260, Page_Rules = 207, Rules_Grid = 1277, Page_Laue = 261,
              Laue_List = 1284, Laue_Grid = 1412;

struct Laue_Class {
  const char* text;
  int mods;
  std::vector<const char*> names;
  std::vector<int> slots;
};

std::vector<int> run_of(int first, int count) {
  std::vector<int> v;
  for (int j = 0; j < count; ++j) v.push_back(first + j);
  return v;
}
std::vector<int> join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<Laue_Class>& laue_classes() {
  static const std::vector<Laue_Class> t = [] {
    const std::vector<const char*> tetragonal = {"D2_200", "D2_002", "D4_400", "D4_004", "D4_220", "D4_202"};
    const std::vector<const char*> trigonal_r = {"D2_200", "D2_002", "D4_400", "D4_004", "D4_112", "D4_211"};
    const std::vector<const char*> hexagonal = {"D2_200", "D2_002", "D4_400", "D4_004", "D4_112"};
    const std::vector<const char*> cubic = {"D2_200", "D4_400", "D4_220"};
    const auto s6 = join(run_of(64, 2), run_of(70, 4));
    const auto s5 = join(run_of(64, 2), run_of(70, 3));
    std::vector<Laue_Class> v = {
        {"-1", 101,
         {"D2_200", "D2_020", "D2_002", "D2_011", "D2_101", "D2_110", "D4_400", "D4_040", "D4_004", "D4_220", "D4_202",
          "D4_022", "D4_211", "D4_121", "D4_112", "D4_310", "D4_301", "D4_130", "D4_103", "D4_013", "D4_031"},
         run_of(64, 21)},
        {"1 2/m 1", 102,
         {"D2_200", "D2_020", "D2_002", "D2_101", "D4_400", "D4_040", "D4_004", "D4_220", "D4_202", "D4_022", "D4_121",
          "D4_301", "D4_103"},
         run_of(64, 13)},
        {"1 1 2/m", -102,
         {"D2_200", "D2_020", "D2_002", "D2_110", "D4_400", "D4_040", "D4_004", "D4_220", "D4_202", "D4_022", "D4_112",
          "D4_310", "D4_130"},
         run_of(64, 13)},
        {"mmm", 103, {"D2_200", "D2_020", "D2_002", "D4_400", "D4_040", "D4_004", "D4_220", "D4_202", "D4_022"},
         join(run_of(64, 3), run_of(70, 6))},
        {"4/m", 104, tetragonal, s6},
        {"4/mmm", 105, tetragonal, s6},
        {"-3R", 106, trigonal_r, s6},
        {"-3mR", 107, trigonal_r, s6},
        {"-3H", 108, hexagonal, s5},
        {"-3m1", 109, hexagonal, s5},
        {"-31m", 110, hexagonal, s5},
        {"6/m", 111, hexagonal, s5},
        {"6/mmm", 112, hexagonal, s5},
        {"m3", 113, cubic, {64, 70, 71}},
        {"m3m", 114, cubic, {64, 70, 71}}};
    return v;
  }();
  return t;
}

const Laue_Class* class_of(int mods) {
  for (const Laue_Class& c : laue_classes())
    if (c.mods == mods) return &c;
  return nullptr;
}
int entry_of(int mods) {
  const auto& t = laue_classes();
  for (std::size_t e = 0; e < t.size(); ++e)
    if (t[e].mods == mods) return static_cast<int>(e) + 1;
  return 0;
}
// The class chosen in the Laue list of the page selected; none while no entry is chosen.
const Laue_Class* chosen_class() {
  int e = 0;
  pull_kit::WDialogGetOption(Laue_List, e);
  const auto& t = laue_classes();
  return e >= 1 && e <= static_cast<int>(t.size()) ? &t[static_cast<std::size_t>(e - 1)] : nullptr;
}

std::string shift_title(int q, int k) { return "HKL Shifts: " + dialog_support::phase_title(q) + " " + dialog_support::pattern_title(k); }

// Enables or disables what the "in use" box governs: the shift grid, the tabs, the pages and the
// grid (and list) of the current page.
void set_in_use(bool on) {
  const int s = on ? 1 : 0;
  pull_kit::WDialogSelect(Shift_Dialog);
  pull_kit::WDialogFieldState(Shift_Grid, s);
  pull_kit::WDialogFieldState(Shift_Tab, s);
  for (int page : {Page_Axis, Page_Rules, Page_Laue}) pull_kit::WDialogTabState(Shift_Tab, page, s);
  int page = 0;
  pull_kit::WDialogGetTab(Shift_Tab, page);
  pull_kit::WDialogSelect(page);
  if (page == Page_Axis) pull_kit::WDialogFieldState(Axis_Grid, s);
  if (page == Page_Rules) pull_kit::WDialogFieldState(Rules_Grid, s);
  if (page == Page_Laue) {
    pull_kit::WDialogFieldState(Laue_Grid, s);
    pull_kit::WDialogFieldState(Laue_List, s);
  }
  pull_kit::WDialogSelect(Shift_Dialog);
}

}  // namespace

void Set_Laue_Shift_Columns(int mods) {
  const Laue_Class* c = class_of(mods);
  if (c == nullptr) return;
  const bool cubic = mods == 113 || mods == 114;
  const int columns = cubic ? 8 : 2 * static_cast<int>(c->names.size());
  if (pull_kit::WInfoGrid(Laue_Grid, pull_kit::Grid_Columns) != columns) pull_kit::WGridColumns(Laue_Grid, columns);
  for (std::size_t j = 0; j < c->names.size(); ++j)
    pull_kit::WGridLabelColumn(Laue_Grid, 2 * static_cast<int>(j) + 1, c->names[j]);
  if (cubic) {
    pull_kit::WGridLabelColumn(Laue_Grid, 7, " ");
    pull_kit::WGridState(Laue_Grid, 7, 2);
    pull_kit::WGridState(Laue_Grid, 8, 2);
  }
}

void Edit_Shift_Parameters(Scribon_State& S, int q, int k) {
  auto& J = tavrel::job::Current();
  auto& P = J.Control.Phase_Pattern_Params;
  const std::string cell_format = "(f12.5)";
  pull_kit::WDialogLoad(Shift_Dialog);
  pull_kit::WDialogSelect(Shift_Dialog);
  pull_kit::WDialogTitle(shift_title(q, k));
  std::vector<std::string> texts;
  for (const Laue_Class& c : laue_classes()) texts.push_back(c.text);
  pull_kit::WDialogSelect(Page_Laue);
  pull_kit::WDialogPutMenu(Laue_List, texts, -1, 0);
  pull_kit::WDialogSelect(Shift_Dialog);
  const int mods = J.Control.ModS(q);
  if (J.Control.Phase_Flags(q).Sol == 0) {
    pull_kit::WDialogSetTab(Shift_Tab, Page_Axis);
    set_in_use(false);
  } else {
    pull_kit::WDialogPutCheckBox(Box_In_Use, 1);
    for (int j = 0; j < 3; ++j)
      Put_Code_Cell(Shift_Grid, 2 * j + 1, 1, P.Value(q, 38 + j, k), Code_Status(P.Code(q, 38 + j, k)), "(f10.5)");
    if (mods == 1 || mods == -1) {
      pull_kit::WDialogSetTab(Shift_Tab, Page_Axis);
      pull_kit::WDialogSelect(Page_Axis);
      for (int c = 1; c <= 3; ++c) pull_kit::WGridPutCellReal(Axis_Grid, c, 1, J.Reader.Shift_Axis(c, q), "(f8.4)");
    } else if (mods <= -2 && mods >= -10) {
      pull_kit::WDialogSetTab(Shift_Tab, Page_Rules);
      pull_kit::WDialogSelect(Page_Rules);
      for (int r = 1; r <= -mods; ++r) {
        for (int c = 1; c <= 5; ++c) pull_kit::WGridPutCellInteger(Rules_Grid, c, r, J.Reader.Shift_Conditions(c, r, q));
        Put_Code_Cell(Rules_Grid, 6, r, P.Value(q, 63 + r, k), Code_Status(P.Code(q, 63 + r, k)), cell_format);
      }
    } else if (const Laue_Class* c = class_of(mods)) {
      pull_kit::WDialogSetTab(Shift_Tab, Page_Laue);
      pull_kit::WDialogSelect(Page_Laue);
      pull_kit::WDialogPutOption(Laue_List, entry_of(mods));
      Set_Laue_Shift_Columns(mods);
      for (std::size_t j = 0; j < c->slots.size(); ++j) {
        const int s = c->slots[j];
        Put_Code_Cell(Laue_Grid, 2 * static_cast<int>(j) + 1, 1, P.Value(q, s, k), Code_Status(P.Code(q, s, k)),
                      cell_format);
      }
    } else {
      pull_kit::WDialogFieldState(Shift_Tab, 0);
      pull_kit::WDialogSetTab(Shift_Tab, Page_Axis);
      pull_kit::WDialogSelect(Page_Axis);
      pull_kit::WDialogFieldState(Axis_Grid, 0);
    }
  }
  pull_kit::WDialogSelect(Shift_Dialog);
  dialog_support::show_semi_modeless();
  for (;;) {
    auto [type, m] = dialog_support::next_message();
    pull_kit::WDialogSelect(Shift_Dialog);
    if (type == platform::Event_Field_Changed) {
      if (m.value != m.value2) continue;
      if (m.value == Box_In_Use) {
        int on = 0;
        pull_kit::WDialogGetCheckBox(Box_In_Use, on);
        set_in_use(on != 0);
      } else if (m.value == Shift_Grid) {
        Update_Code_Cell(S, 2, cell_format, m);
      } else if (m.value == Rules_Grid) {
        pull_kit::WDialogSelect(Page_Rules);
        Update_Code_Cell(S, 7, cell_format, m);
      } else if (m.value == Laue_List) {
        pull_kit::WDialogSelect(Page_Laue);
        if (const Laue_Class* c = chosen_class()) Set_Laue_Shift_Columns(c->mods);
      } else if (m.value == Laue_Grid) {
        pull_kit::WDialogSelect(Page_Laue);
        Update_Code_Cell(S, 2, cell_format, m);
      }
      continue;
    }
    if (type != platform::Event_Push_Button) continue;
    if (m.value == Btn_Refine_All || m.value == Btn_Fix_All) {
      const std::string status = m.value == Btn_Refine_All ? "refin" : "fixed";
      if (pull_kit::WInfoField(Shift_Grid, pull_kit::Field_State) == 1)
        dialog_support::restatus(Shift_Grid, {1, 3, 5}, 1, status, cell_format);
      int on = 0;
      pull_kit::WDialogGetCheckBox(Box_In_Use, on);
      if (on != 0) {
        pull_kit::WDialogSelect(Page_Rules);
        for (int r = 1; r <= 10; ++r) dialog_support::restatus(Rules_Grid, {6}, r, status, cell_format);
        // The coefficient columns of the class chosen; without a class, every value column.
        pull_kit::WDialogSelect(Page_Laue);
        if (const Laue_Class* c = chosen_class()) {
          std::vector<int> columns;
          for (std::size_t j = 0; j < c->names.size(); ++j) columns.push_back(2 * static_cast<int>(j) + 1);
          dialog_support::restatus(Laue_Grid, columns, 1, status, cell_format);
        } else {
          dialog_support::restatus_odd(Laue_Grid, 1, status, cell_format);
        }
      }
      continue;
    }
    if (m.value == 9) {
      dialog_support::help(S, "dialog_refphapatshifts.htm");
      continue;
    }
    if (m.value == 2) return back_to_hub(Shift_Dialog);
    if (m.value != 1) continue;
    // OK.
    int on = 0;
    pull_kit::WDialogGetCheckBox(Box_In_Use, on);
    J.Control.Phase_Flags(q).Sol = on != 0 ? 1 : 0;
    if (on == 0) return back_to_hub(Shift_Dialog);
    // The switch is written on the phase's second line, which the file holds only with More:
    // without it the shifts the user turned on would be dropped at saving without a word
    // (a failure reported as success).
    if (J.Control.Phase_Flags(q).More == 0) J.Control.Phase_Flags(q).More = 1;
    pull_kit::InfoError(1);
    for (int j = 0; j < 3; ++j) {
      pull_kit::WGridGetCellReal(Shift_Grid, 2 * j + 1, 1, P.Value(q, 38 + j, k));
      Get_Code_Cell(Shift_Grid, 2 * j + 2, 1, P.Code(q, 38 + j, k));
    }
    if (pull_kit::InfoError(1) != 0) {
      dialog_support::error_box("Some cells are undefined");
      continue;
    }
    int page = 0;
    pull_kit::WDialogGetTab(Shift_Tab, page);
    if (page == Page_Axis) {
      J.Control.ModS(q) = -1;
      pull_kit::WDialogSelect(Page_Axis);
      pull_kit::InfoError(1);
      for (int c = 1; c <= 3; ++c) pull_kit::WGridGetCellReal(Axis_Grid, c, 1, J.Reader.Shift_Axis(c, q));
      if (pull_kit::InfoError(1) != 0) {
        dialog_support::error_box("Some cells are undefined in axis vector");
        continue;
      }
    } else if (page == Page_Rules) {
      pull_kit::WDialogSelect(Page_Rules);
      int rules = 0;
      for (int r = 1; r <= 10; ++r) {
        pull_kit::InfoError(1);
        for (int c = 1; c <= 5; ++c) pull_kit::WGridGetCellInteger(Rules_Grid, c, r, J.Reader.Shift_Conditions(c, r, q));
        pull_kit::WGridGetCellReal(Rules_Grid, 6, r, P.Value(q, 63 + r, k));
        Get_Code_Cell(Rules_Grid, 7, r, P.Code(q, 63 + r, k));
        if (pull_kit::InfoError(1) != 0) break;
        rules = r;
      }
      if (rules < 2) {
        dialog_support::error_box("Insufficient number of relations");
        continue;
      }
      J.Control.ModS(q) = -rules;
    } else if (page == Page_Laue) {
      pull_kit::WDialogSelect(Page_Laue);
      if (const Laue_Class* chosen = chosen_class()) {
        const Laue_Class& c = *chosen;
        J.Control.ModS(q) = c.mods;
        pull_kit::InfoError(1);
        for (std::size_t j = 0; j < c.slots.size(); ++j) {
          const int s = c.slots[j];
          pull_kit::WGridGetCellReal(Laue_Grid, 2 * static_cast<int>(j) + 1, 1, P.Value(q, s, k));
          Get_Code_Cell(Laue_Grid, 2 * static_cast<int>(j) + 2, 1, P.Code(q, s, k));
        }
        if (pull_kit::InfoError(1) != 0) dialog_support::error_box("Some Cells are undefined");
      }
    }
    return back_to_hub(Shift_Dialog);
  }
}

// ---- Propagation vectors ----

void Edit_Propagation_Vectors(Scribon_State& S, int p) {
  auto& J = tavrel::job::Current();
  constexpr int Dialog = 170, Count = 1347, Minus_K = 1348, Grid = 1349;
  const std::string format = "(f12.5)";
  auto& V = J.Control.Prop_Vectors;
  auto label = [&](int n) {
    pull_kit::WGridRows(Grid, n);
    for (int r = 1; r <= n; ++r) {
      std::string l = "Vec #" + std::to_string(r);
      l.resize(8, ' ');
      pull_kit::WGridLabelRow(Grid, r, l);
    }
  };
  pull_kit::WDialogLoad(Dialog);
  pull_kit::WDialogSelect(Dialog);
  pull_kit::WDialogColour(Count, -1, 65535);
  pull_kit::WDialogRangeInteger(Count, 0, 50);
  std::string phase = fixfmt::I(p, 2);
  phase.resize(4, ' ');
  pull_kit::WDialogTitle("Propagation vectors: Phase " + phase);
  // The count is kept within the 48 vectors the arrays hold: rows past them would be read from
  // outside the phase's vectors (garbage, or past the arrays' end).
  const int n = std::clamp(J.Control.Phase_Flags(p).Nvk, 0, tavrel::Max_Prop_Vectors);
  const bool minus_k = fixfmt::trimmed(J.Control.Minus_K_Flag(p)) == "Y";
  if (n != 0) {
    const int m = minus_k ? n / 2 : n;
    pull_kit::WDialogPutInteger(Count, m);
    if (minus_k) pull_kit::WDialogPutCheckBox(Minus_K, 1);
    label(m);
    for (int r = 1; r <= m; ++r)
      for (int c = 1; c <= 3; ++c) Put_Code_Cell(Grid, 2 * c - 1, r, V.Value(c, r, p), Code_Status(V.Code(c, r, p)), format);
  } else {
    pull_kit::WDialogFieldState(Grid, 0);
    pull_kit::WDialogFieldState(Minus_K, 0);
  }
  dialog_support::show_semi_modeless();
  const Counted_Grid g{Dialog, Count, Grid, 50, 2, {1, 3, 5}, {Minus_K}, format, label, true};
  for (;;) {
    switch (next_button(S, g)) {
      case 9: dialog_support::help(S, "dialog_refphapropvec.htm"); break;
      case 2: return back_to_hub(Dialog);
      case 1: {
        const int count = read_count(Count, 50);
        int box = 0;
        pull_kit::WDialogGetCheckBox(Minus_K, box);
        // The control data hold 48 vectors per phase, the -k partners included.
        if (count * (box != 0 ? 2 : 1) > tavrel::Max_Prop_Vectors) {
          dialog_support::error_box("At most 48 propagation vectors, -k partners included");
          break;
        }
        J.Control.Phase_Flags(p).Nvk = count;
        pull_kit::InfoError(1);
        for (int r = 1; r <= count; ++r)
          for (int c = 1; c <= 3; ++c) {
            pull_kit::WGridGetCellReal(Grid, 2 * c - 1, r, V.Value(c, r, p));
            Get_Code_Cell(Grid, 2 * c, r, V.Code(c, r, p));
          }
        if (box != 0) {
          J.Control.Minus_K_Flag(p) = "Y";
          J.Control.Phase_Flags(p).Nvk = 2 * count;
        } else {
          J.Control.Minus_K_Flag(p) = "N";
        }
        if (pull_kit::InfoError(1) != 0) {
          dialog_support::error_box("Some fields are undefined");
          break;
        }
        return back_to_hub(Dialog);
      }
      default: break;
    }
  }
}

}  // namespace scribon
