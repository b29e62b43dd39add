// The background of a pattern: the points of an interpolated background (dialog 127), with the
// import of a background-point file, and the coefficients of the analytic models (dialog 128).
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/events.h"
#include "platform/pull_kit/pull_kit.h"
#include "scribon/dialog_support.h"
#include "scribon/code_cells.h"
#include "scribon/editor_state.h"
#include "scribon/refine_dialogs.h"
#include "scribon/scribon_state.h"
#include "tavrel/control_data/control_data.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"
#include "text/text_lines.h"

namespace scribon {

namespace {

constexpr int Points_Dialog = 127, Count_Field = 1200, Points_Grid = 1201, Radio_Linear = 1198,
              Radio_Splines = 1199, Btn_Refine_All = 1342, Btn_Fix_All = 1343, Btn_Import = 1506;
constexpr int Coeff_Dialog = 128, Grid_Bottom = 1042, Grid_Top = 1106, Grid_Middle = 1197;
const std::string Points_Format = "(f12.3)", Coeff_Format = "(g12.5)";
// Cubic splines need five points, and here six: the refinement program reads -5 as the
// Chebychev-polynomial model, so five spline points saved as -5 would be taken for coefficients
// of a model never chosen (a plainly wrong background). Five points get a message of their own.
constexpr int Min_Spline_Points = 6;

// The message for too few spline points; empty when there are enough.
std::string too_few_spline_points(int rows) {
  if (rows < 5) return "You need 5 points as minimum";
  if (rows < Min_Spline_Points)
    return "Five spline points would be saved as the Chebychev-polynomial background (-5):\r"
           "you need 6 points as minimum for cubic splines";
  return {};
}

// Background parameter k of the pattern (point k + 1, or coefficient k).
double& bck_value(int k, int p) { return tavrel::job::Current().Control.Pattern_Params.Value(14 + k, p); }
double& bck_code(int k, int p) { return tavrel::job::Current().Control.Pattern_Params.Code(14 + k, p); }

void label_rows(int n) {
  pull_kit::WGridRows(Points_Grid, n);
  for (int i = 1; i <= n; ++i) pull_kit::WGridLabelRow(Points_Grid, i, fixfmt::I(i, 3));
}

void set_mode(bool linear) {
  pull_kit::WGridState(Points_Grid, 3, linear ? 1 : 2);
  pull_kit::WDialogFieldState(Btn_Refine_All, linear ? 1 : 0);
  pull_kit::WDialogFieldState(Btn_Fix_All, linear ? 1 : 0);
}

// Points 1..n of the pattern into the grid: positions, and heights as code cells (linear) or
// alone (splines, with the code column read-only and the two buttons disabled).
void fill_points(int p, int n, bool linear) {
  if (!linear) set_mode(false);
  for (int i = 1; i <= n; ++i) {
    pull_kit::WGridPutCellReal(Points_Grid, 1, i, tavrel::job::Current().Control.Bkg_Pos(i, p), Points_Format);
    if (linear)
      Put_Code_Cell(Points_Grid, 2, i, bck_value(i - 1, p), Code_Status(bck_code(i - 1, p)), Points_Format);
    else
      pull_kit::WGridPutCellReal(Points_Grid, 2, i, bck_value(i - 1, p), Points_Format);
  }
}

int grid_count() {
  int n = 0;
  pull_kit::WDialogGetInteger(Count_Field, n);
  return std::clamp(n, 0, tavrel::Max_Background_Points);
}

// Reads a background-point file into the pattern: the number of points and whether a line
// held a code (three numbers).
std::pair<int, bool> import_points(const std::string& path, int p) {
  std::ifstream in(path);
  int count = 0;
  bool codes = false;
  std::string line;
  std::vector<double> values;
  std::vector<int> ints;
  while (in && file_units::get_line(in, line) && count < tavrel::Max_Background_Points) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = line.substr(0, 150);
    if (line.empty() || line[0] == ' ' || line[0] == '!') continue;
    int n = 0;
    KSX_String_Utilities::GETNUM(line, values, ints, n);
    if (n != 2 && n != 3) continue;
    ++count;
    tavrel::job::Current().Control.Bkg_Pos(count, p) = values[0];
    bck_value(count - 1, p) = values[1];
    bck_code(count - 1, p) = n == 3 ? values[2] : 0.0;
    if (n == 3) codes = true;
  }
  return {count, codes};
}

}  // namespace

void Edit_Background_Points(Scribon_State& S, int p) {
  const int nba = Signed_Nba(p);
  bool linear = nba > 0;
  pull_kit::WDialogLoad(Points_Dialog);
  pull_kit::WDialogSelect(Points_Dialog);
  pull_kit::WDialogTitle((linear ? "Linear interpolation between a set of Background Points: "
                                 : "Interpolation by Cubic splines between a set of Background Points: ") +
                         dialog_support::pattern_title(p));
  pull_kit::WDialogColour(Count_Field, -1, 65535);
  // The control data hold at most this many points.
  pull_kit::WDialogRangeInteger(Count_Field, 2, tavrel::Max_Background_Points);
  const int n = std::min(std::abs(nba), tavrel::Max_Background_Points);
  pull_kit::WDialogPutRadioButton(linear ? Radio_Linear : Radio_Splines);
  pull_kit::WDialogPutInteger(Count_Field, n);
  label_rows(n);
  fill_points(p, n, linear);
  dialog_support::show_semi_modeless();
  auto leave = [] {
    pull_kit::WDialogUnload(Points_Dialog);
    pull_kit::WDialogSelect(104);
  };
  for (;;) {
    auto [type, m] = dialog_support::next_message();
    pull_kit::WDialogSelect(Points_Dialog);
    if (type == platform::Event_Field_Changed) {
      if (m.value == Points_Grid && m.value2 == Points_Grid) {
        Update_Code_Cell(S, 3, Points_Format, m);
      } else if (m.value == Count_Field) {  // changed by its spinner, or typed and left
        const int rows = grid_count();
        label_rows(rows);
        if (!linear) pull_kit::WGridState(Points_Grid, 3, 2);
      } else if (m.value2 == Radio_Linear || m.value2 == Radio_Splines) {
        int which = 0;
        pull_kit::WDialogGetRadioButton(Radio_Linear, which);
        const int rows = grid_count();
        if (which == 1) {
          if (rows < 2) {
            dialog_support::error_box("You need 2 points as minimum");
            pull_kit::WDialogSelect(Points_Dialog);
            pull_kit::WDialogPutRadioButton(Radio_Splines);
            continue;
          }
          linear = true;
          set_mode(true);
          for (int i = 1; i <= rows; ++i) {
            Get_Code_Cell(Points_Grid, 3, i, S.Cells.Cell_Code);
            pull_kit::InfoError(1);
            double h = 0.0;
            pull_kit::WGridGetCellReal(Points_Grid, 2, i, h);
            if (pull_kit::InfoError(1) != 0) continue;
            Put_Code_Cell(Points_Grid, 2, i, h, Code_Status(S.Cells.Cell_Code), Points_Format);
          }
        } else if (which == 2) {
          if (rows < Min_Spline_Points) {
            dialog_support::error_box(too_few_spline_points(rows));
            pull_kit::WDialogSelect(Points_Dialog);
            pull_kit::WDialogPutRadioButton(Radio_Linear);
            continue;
          }
          linear = false;
          set_mode(false);
        }
      }
      continue;
    }
    if (type != platform::Event_Push_Button) continue;
    switch (m.value) {
      case Btn_Refine_All: case Btn_Fix_All: {
        const std::string status = m.value == Btn_Refine_All ? "refin" : "fixed";
        for (int i = 1; i <= grid_count(); ++i) {
          pull_kit::InfoError(1);
          double h = 0.0;
          pull_kit::WGridGetCellReal(Points_Grid, 2, i, h);
          if (pull_kit::InfoError(1) == 0) Put_Code_Cell(Points_Grid, 2, i, h, status, Points_Format);
        }
        break;
      }
      case Btn_Import: {
        std::string name = fixfmt::trimmed(S.Editor_State.LastDirectory);
        name = name.empty() ? "*.bgr" : name + S.Editor_State.Dir_Sep + "*.bgr";
        pull_kit::WSelectFile("Background Input File|*.bgr|", 0, name, "Importing Background File");
        pull_kit::WDialogSelect(Points_Dialog);
        if (pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) != 1) break;
        const auto [count, codes] = import_points(name, p);
        linear = count > 0 && !codes;
        pull_kit::WDialogPutRadioButton(linear ? Radio_Linear : Radio_Splines);
        pull_kit::WDialogPutInteger(Count_Field, count);
        label_rows(count);
        fill_points(p, count, linear);
        break;
      }
      case 9: dialog_support::help(S, "dialog_refpatbackground.htm"); break;
      case 2: return leave();
      case 1: {
        const int rows = grid_count();
        int which = 0;
        pull_kit::WDialogGetRadioButton(Radio_Linear, which);
        const bool lin = which == 1;
        pull_kit::InfoError(1);
        for (int i = 1; i <= rows; ++i) {
          pull_kit::WGridGetCellReal(Points_Grid, 1, i, tavrel::job::Current().Control.Bkg_Pos(i, p));
          pull_kit::WGridGetCellReal(Points_Grid, 2, i, bck_value(i - 1, p));
          if (lin) {
            int box = 0;
            pull_kit::WGridGetCellCheckBox(Points_Grid, 3, i, box);
            bck_code(i - 1, p) = box != 0 ? 1.0 : 0.0;
          }
        }
        if (pull_kit::InfoError(1) != 0) {
          dialog_support::error_box("Some fields are undefined");
          break;
        }
        // A single linear point (imported from a file of one point) would be saved as 1, the
        // model of a background file transformed by four coefficients: its height would be read
        // as a coefficient of a model never chosen.
        if (lin && rows < 2) {
          dialog_support::error_box("You need 2 points as minimum");
          break;
        }
        // Fewer spline points than the minimum (typed into the count or imported) would be saved
        // as -1 to -4, which name other background models: the points would be read as
        // coefficients of a model never chosen.
        if (!lin && rows < Min_Spline_Points) {
          dialog_support::error_box(too_few_spline_points(rows));
          break;
        }
        Set_Signed_Nba(p, lin ? rows : -rows);
        return leave();
      }
      default: break;
    }
  }
}

namespace {

struct Coefficient {
  int grid, column, k;
};

// The coefficients a background model shows: grid, value column and background parameter.
std::vector<Coefficient> model_coefficients(int nba) {
  std::vector<Coefficient> c;
  auto row = [&](int grid, int first_k, int count) {
    for (int j = 0; j < count; ++j) c.push_back({grid, 2 * j + 1, first_k + j});
  };
  switch (nba) {
    case 1: row(Grid_Bottom, 0, 4); break;
    case 0: row(Grid_Bottom, 0, 6); break;
    case -1: row(Grid_Top, 12, 6); row(Grid_Middle, 18, 6); row(Grid_Bottom, 0, 6); break;
    case -3: case -4: row(Grid_Top, 0, 6); row(Grid_Middle, 6, 6); break;
    default: break;
  }
  return c;
}

}  // namespace

void Edit_Background_Coefficients(Scribon_State& S, int p) {
  const int nba = Signed_Nba(p);
  pull_kit::WDialogLoad(Coeff_Dialog);
  pull_kit::WDialogSelect(Coeff_Dialog);
  const std::vector<Coefficient> coefficients = model_coefficients(nba);
  const char* title = nullptr;
  switch (nba) {
    case 1:
      title = "Background read from file and transformed by 4 coefficients expression: ";
      pull_kit::WDialogPutString(1203, " ");
      for (int col = 9; col <= 12; ++col) pull_kit::WGridState(Grid_Bottom, col, 2);
      break;
    case 0:
      title = "6 Coefficients Polynomial Background: ";
      pull_kit::WDialogPutString(1202, " ");
      break;
    case -1: title = "Debye-like (12 Coeff.) + Polynomial Function: "; break;
    case -3: case -4:
      title = nba == -3 ? "12 Coefficients Polynomial Background: " : "12 Coefficients Fourier-Cosine series background: ";
      pull_kit::WDialogPutString(1202, "Background Polynomial");
      pull_kit::WDialogPutString(1203, " ");
      break;
    default: break;
  }
  if (title != nullptr) {
    pull_kit::WDialogTitle(title + dialog_support::pattern_title(p));
    for (int grid : {Grid_Bottom, Grid_Top, Grid_Middle}) {
      bool used = false;
      for (const Coefficient& c : coefficients) used = used || c.grid == grid;
      if (!used) pull_kit::WDialogFieldState(grid, 0);
    }
  }
  auto put_all = [&](const std::string* status) {
    for (const Coefficient& c : coefficients)
      Put_Code_Cell(c.grid, c.column, 1, bck_value(c.k, p), status ? *status : Code_Status(bck_code(c.k, p)),
                    Coeff_Format);
  };
  put_all(nullptr);
  dialog_support::show_semi_modeless();
  for (;;) {
    auto [type, m] = dialog_support::next_message();
    pull_kit::WDialogSelect(Coeff_Dialog);
    if (type == platform::Event_Field_Changed) {
      if (m.value == m.value2 && (m.value == Grid_Bottom || m.value == Grid_Top || m.value == Grid_Middle))
        Update_Code_Cell(S, 2, Coeff_Format, m);
      continue;
    }
    if (type != platform::Event_Push_Button) continue;
    if (m.value == Btn_Refine_All || m.value == Btn_Fix_All) {
      const std::string status = m.value == Btn_Refine_All ? "refin" : "fixed";
      put_all(&status);
    } else if (m.value == 9) {
      dialog_support::help(S, "dialog_refpatbackground.htm");
    } else if (m.value == 1 || m.value == 2) {
      if (m.value == 1) {
        pull_kit::InfoError(1);
        for (const Coefficient& c : coefficients) {
          pull_kit::WGridGetCellReal(c.grid, c.column, 1, bck_value(c.k, p));
          Get_Code_Cell(c.grid, c.column + 1, 1, bck_code(c.k, p));
        }
        if (pull_kit::InfoError(1) != 0) {
          dialog_support::error_box("Some fields are undefined");
          continue;
        }
      }
      pull_kit::WDialogUnload(Coeff_Dialog);
      pull_kit::WDialogSelect(104);
      return;
    }
  }
}

}  // namespace scribon
