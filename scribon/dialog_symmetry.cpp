// The symmetry of a phase: its space-group symbol, the way its operators are given, and the
// operators, magnetic and displacement matrices and basis functions given by the user.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "scribon/dialog_info.h"
#include "scribon/dialog_support.h"
#include "scribon/scribon_state.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/reader/pcr_input.h"
#include "tavrel/reader/reader_data.h"
#include "text/ksx_string_utilities.h"

namespace scribon {

namespace {

using namespace dialog_support;
using namespace pull_kit;
namespace sym = KSX_Crystallographic_Symmetry;

constexpr int Symmetry_Dialog = 148;

// What the dialog works on while it is open.
struct Working {
  int p = 0, jbt = 0;
  int mode = 0;
  std::string symbol;
  int ops = 0, mag = 0, dep = 0;
};

int rows_for(int n) { return (n + 1) / 2; }

// The symbol field as it stands (20 characters).
std::string typed_symbol() { return fixfmt::trimmed(get_string(1233).substr(0, 20)); }

// The length of a line's text as the grids show it in a mode: 80 characters, 120 in the
// basis-function mode.
std::size_t shown_length(int mode) { return mode == -2 ? 120 : 80; }

// The operator text of operator t in grid 1237, at most length characters.
std::string operator_text(int t, std::size_t length) {
  std::string s;
  WGridGetCellString(1237, t % 2 == 1 ? 2 : 5, rows_for(t), s);
  return fixfmt::trimmed(s.substr(0, length));
}

bool time_reversal_phase(const Working& w) {
  const int j = std::abs(w.jbt);
  return (j == 10 || j == 15) && tavrel::job::Current().Reader.Mag_Symmetry_Below(w.p) == 1;
}

void Load_Symmetry_Tabs(const Working& w) {
  auto& J = tavrel::job::Current();
  const tavrel::Phase_Flags_Type& f = J.Control.Phase_Flags(w.p);
  const int ajbt = std::abs(w.jbt);
  WDialogSelect(Symmetry_Dialog);
  for (int page : {145, 149, 150}) WDialogTabState(1216, page, 0);
  switch (w.mode) {
    case 0: WDialogPutOption(1236, 1); state(1246, true); break;
    case -1: WDialogPutOption(1236, 2); state(1246, false); break;
    case -2: WDialogPutOption(1236, 3); state(1246, false); break;
    default: break;
  }
  if (!w.symbol.empty()) WDialogPutString(1233, w.symbol);
  WDialogTabState(1216, 145, 1);
  WDialogSelect(145);
  for (int fld : {1238, 1234, 1237, 1248}) WDialogClearField(fld);
  for (int fld : {1235, 1238, 1234, 1237, 1248}) state(fld, false);
  int grid_ops = 0;
  if (w.mode == -1 || w.mode == -2) {
    for (int fld : {1235, 1238, 1234}) state(fld, true);
    WDialogPutInteger(1234, f.Nsym);
    if (f.Nsym > 0) {
      state(1237, true);
      WGridRows(1237, rows_for(f.Nsym));
    }
    WDialogPutCheckBox(1238, f.Cen == 2 ? 1 : 0);
    if (f.Laue >= 1 && f.Laue <= 14) WDialogPutOption(1235, f.Laue);
    grid_ops = f.Nsym;
  } else if (w.mode == 0) {
    sym::SpaceGroup_Type g;
    sym::Set_SpaceGroup(w.symbol, g);
    // A blank or unknown symbol (a new phase) shows no group; its OK says why it is refused.
    if (sym::Symm_Error) g = sym::SpaceGroup_Type{};
    if (const int n = sym::get_laue_num(g.Laue); n >= 1 && n <= 14) WDialogPutOption(1235, n);
    WDialogPutCheckBox(1238, g.Centred == 2 ? 1 : 0);
    WDialogPutInteger(1234, g.Multiplicity);
    const int r = g.Num_Ops;
    if (r > 0) {
      state(1237, true);
      WGridRows(1237, rows_for(r));
      for (int t = 1; t <= r; ++t) {
        const int row = rows_for(t), c = t % 2 == 1 ? 1 : 4;
        WGridPutCellInteger(1237, c, row, t);
        WGridPutCellString(1237, c + 1, row, g.Op_Texts[static_cast<std::size_t>(t - 1)]);
      }
    }
    for (int c : {2, 3, 5, 6}) WGridState(1237, c, 2);
    grid_ops = r;
  }
  if (time_reversal_phase(w)) {
    state(1248, true);
    if (grid_ops > 0) {
      WGridState(1237, 3, 1), WGridState(1237, 6, 1);
      // The store holds the time reversal of 48 operators: a typed count above that would read
      // past its end (OK stores no more either).
      const int held = std::min(f.Nsym, 48);
      for (int t = 1; t <= held; t += 2) {
        if (f.Time_Reversal[static_cast<std::size_t>(t - 1)] == -1) WGridPutCellCheckBox(1237, 3, rows_for(t), 1);
        if (t < held && f.Time_Reversal[static_cast<std::size_t>(t)] == -1) WGridPutCellCheckBox(1237, 6, rows_for(t), 1);
      }
    }
    if (f.Cen != 1 && f.Nsym < 49 && f.Time_Reversal[static_cast<std::size_t>(f.Nsym)] == -1) WDialogPutCheckBox(1248, 1);
  }
  if (w.mode == -1 || (w.mode == -2 && ajbt != 1)) {
    WDialogTabState(1216, 149, 1);
    WDialogSelect(149);
    state(1249, false), state(1241, false), state(1242, false);
    WDialogPutInteger(1240, w.mag);
    if (w.mag > 0) {
      state(1241, true);
      WGridRows(1241, w.mag * w.ops);
    }
    if (ajbt == 15 && w.mode == -1) {
      state(1249, true);
      WDialogPutInteger(1249, w.dep);
      if (w.dep > 0) {
        state(1242, true);
        WGridRows(1242, w.dep * w.ops);
      }
    }
  }
  if (w.mode == -2) {
    WDialogTabState(1216, 150, 1);
    WDialogSelect(150);
    state(1244, false), state(1243, false);
    WDialogPutInteger(1251, f.N_Bas);
    if (f.N_Bas > 0) {
      state(1244, true);
      WGridRows(1244, f.N_Bas);
      for (int i = 1; i <= std::min(f.N_Bas, 12); ++i) {
        WGridPutCellInteger(1244, 1, i, i);
        WGridPutCellOption(1244, 2, i, f.Basis_Imag[static_cast<std::size_t>(i - 1)] + 1);
      }
    }
    if (ajbt == 1) {
      WDialogPutInteger(1250, std::abs(w.mag));
      if (w.mag < 0) WDialogPutCheckBox(1252, 1);
      if (w.mag != 0) {
        state(1243, true);
        WGridRows(1243, 2 * std::abs(w.mag) * w.ops);
      }
    }
  }
  // The stored lines into the grids.
  if (w.mode == -1 || w.mode == -2) {
    int k = 0, mrow = 0, drow = 0, basr = 0, basi = 0;
    for (const std::string& line : J.Reader.Sym_Lines(w.p)) {
      const std::string key = line.substr(0, 4);
      const auto blank = line.find(' ');
      std::string text = blank == std::string::npos ? std::string() : line.substr(blank + 1);
      text = fixfmt::trimmed(text.substr(0, shown_length(w.mode)));
      if (key == "SYMM") {
        ++k;
        WDialogSelect(145);
        const int c = k % 2 == 1 ? 1 : 4;
        WGridPutCellInteger(1237, c, rows_for(k), k);
        WGridPutCellString(1237, c + 1, rows_for(k), text);
      } else if ((key == "MSYM" || key == "DSYM") && w.mode == -1) {
        WDialogSelect(149);
        const int grid = key == "MSYM" ? 1241 : 1242;
        const int row = key == "MSYM" ? ++mrow : ++drow;
        const auto comma = text.find_last_of(',');
        WGridPutCellInteger(grid, 1, row, k);
        WGridPutCellString(grid, 2, row, fixfmt::trimmed(comma == std::string::npos ? text : text.substr(0, comma)));
        std::vector<double> phase;
        if (comma != std::string::npos && tavrel::pcr::Read_Reals(text.substr(comma + 1), 1, phase) == 1)
          WGridPutCellReal(grid, 3, row, phase[0], "(f8.3)");
      } else if ((key == "BASR" || key == "BASI") && w.mode == -2) {
        WDialogSelect(150);
        const int row = key == "BASR" ? 2 * (++basr) - 1 : 2 * (++basi);
        WGridPutCellInteger(1243, 1, row, k);
        WGridPutCellString(1243, 2, row, text);
      }
    }
    WDialogSelect(150);
    for (int r = 1; r <= 2 * std::abs(w.mag) * w.ops && w.mode == -2 && std::abs(w.jbt) == 1; ++r)
      WGridLabelRow(1243, r, r % 2 == 1 ? "Real" : "Imag");
  }
  WDialogSelect(Symmetry_Dialog);
}

int mode_of_list(int old) {
  switch (get_option(1236)) {
    case 1: return 0;
    case 2: return -1;
    case 3: return -2;
    default: return old;
  }
}

// The user's lines of mode -1 or -2 into the phase; false when a cell does not hold what it should.
bool store_lines(const Working& w) {
  auto& J = tavrel::job::Current();
  tavrel::Phase_Flags_Type& f = J.Control.Phase_Flags(w.p);
  std::vector<std::string>& lines = J.Reader.Sym_Lines(w.p);
  lines.clear();
  InfoError(1);
  int mrow = 0, drow = 0, brow = 0;
  const bool complex = f.MagMat < 0;
  // The texts are written as long as the grids show them: cut to 80 characters in the
  // basis-function mode, a line loaded longer would lose its last values on an OK that changed
  // nothing, and the saved file would be refused for a basis function short of its
  // coefficients (loaded work changed without a word).
  const std::size_t length = shown_length(w.mode);
  for (int t = 1; t <= f.Nsym; ++t) {
    WDialogSelect(145);
    lines.push_back("SYMM " + operator_text(t, length));
    auto matrix = [&](int grid, int row, const char* key) {
      std::string rot;
      double phase = 0.0;
      WGridGetCellString(grid, 2, row, rot);
      WGridGetCellReal(grid, 3, row, phase);
      lines.push_back(std::string(key) + " " + fixfmt::trimmed(rot) + "," + fixfmt::F(phase, 6, 3));
    };
    if (w.mode == -1) {
      WDialogSelect(149);
      // The reader takes the displacement matrices of an operator before its magnetic ones:
      // written magnetic first, the next reading would take each kind for the other (an input
      // misread without a word).
      for (int d = 0; d < f.DepMat; ++d) matrix(1242, ++drow, "DSYM");
      for (int m = 0; m < f.MagMat; ++m) matrix(1241, ++mrow, "MSYM");
    } else if (std::abs(w.jbt) == 1) {
      WDialogSelect(150);
      for (int j = 0; j < std::abs(f.MagMat); ++j) {
        ++brow;
        std::string re, im;
        WGridGetCellString(1243, 2, 2 * brow - 1, re);
        lines.push_back("BASR " + fixfmt::trimmed(re.substr(0, length)));
        if (complex) {
          WGridGetCellString(1243, 2, 2 * brow, im);
          lines.push_back("BASI " + fixfmt::trimmed(im.substr(0, length)));
        }
      }
    }
  }
  return InfoError(1) == 0;
}

}  // namespace

void Edit_Phase_Symmetry(Scribon_State& S, int& p, int& jbt) {
  auto& J = tavrel::job::Current();
  WDialogLoad(Symmetry_Dialog);
  WDialogColour(1233, -1, 65535);
  WDialogSelect(145);
  WDialogColour(1234, -1, 65535);
  WDialogRangeInteger(1234, 0, std::numeric_limits<int>::max());
  WDialogSelect(149);
  WDialogColour(1240, -1, 65535);
  WDialogColour(1249, -1, 65535);
  for (int f : {1240, 1249}) WDialogRangeInteger(f, 0, std::numeric_limits<int>::max());
  WDialogSelect(150);
  WDialogColour(1251, -1, 65535);
  WDialogColour(1250, -1, 65535);
  tavrel::Phase_Flags_Type& f = J.Control.Phase_Flags(p);
  Working w;
  w.p = p, w.jbt = jbt;
  w.symbol = left_cut(J.Control.Spg_Symbol(p), 20);
  w.mode = f.Isy;
  w.ops = f.Nsym, w.mag = f.MagMat, w.dep = f.DepMat;
  const std::string opening = w.symbol;
  Load_Symmetry_Tabs(w);
  WDialogShow(-1, -1, 0, Semi_Modeless);
  for (;;) {
    const Dialog_Event e = next_event(Symmetry_Dialog, {145, 149, 150});
    const int into = e.m.value2;
    if (e.changed() && e.m.dialog == Symmetry_Dialog && into == 1236) {
      WDialogSelect(Symmetry_Dialog);
      w.symbol = typed_symbol();
      w.mode = mode_of_list(w.mode);
      if (get_option(1236) < 1 || get_option(1236) > 3) state(1246, false);
      Load_Symmetry_Tabs(w);
      // A symbol typed other than the one at opening enables the button; the same one leaves it.
      if (e.m.value == 1233 && typed_symbol() != opening) state(1246, true);
    } else if (e.push(1246)) {
      WDialogSelect(Symmetry_Dialog);
      w.symbol = typed_symbol();
      w.mode = mode_of_list(w.mode);
      Load_Symmetry_Tabs(w);
      state(1246, false);
    } else if (e.into(1234)) {
      WDialogSelect(145);
      const int n = get_int(1234);
      state(1237, n >= 1);
      if (n >= 1) WGridRows(1237, rows_for(n));
      w.ops = n;
    } else if (e.into(1240) || e.into(1249)) {
      WDialogSelect(149);
      const int n = get_int(into), grid = into == 1240 ? 1241 : 1242;
      state(grid, n >= 1);
      if (n >= 1) WGridRows(grid, n * w.ops);
      (into == 1240 ? w.mag : w.dep) = n;
    } else if (e.into(1251)) {
      WDialogSelect(150);
      const int n = get_int(1251);
      state(1244, n >= 1);
      if (n >= 1) WGridRows(1244, n);
    } else if (e.into(1250)) {
      WDialogSelect(150);
      const int n = get_int(1250);
      state(1243, n >= 1);
      if (n >= 1) WGridRows(1243, 2 * n * w.ops);
      w.mag = n;
    } else if (e.into(1252)) {
      WDialogSelect(150);
      const int m = get_int(1250);
      state(1243, true);
      if (get_check(1252) != 0) w.mag = -m;
    } else if (e.push(9)) {
      help(S, "dialog_phasymmetry.htm");
    } else if (e.push(2)) {
      break;
    } else if (e.push(1)) {
      WDialogSelect(Symmetry_Dialog);
      const std::string symbol = typed_symbol();
      J.Control.Spg_Symbol(p) = symbol;
      if (KSX_String_Utilities::u_case(symbol) != KSX_String_Utilities::u_case(opening) && std::abs(jbt) == 2)
        for (int k = 1; k <= tavrel::NPATT; ++k) J.Control.Irf(p, k) = 0;
      f.Isy = mode_of_list(f.Isy);
      f.Nsym = f.MagMat = f.DepMat = 0;
      bool ok = true;
      if (std::abs(f.Isy) == 0) {
        sym::SpaceGroup_Type g;
        sym::Set_SpaceGroup(symbol, g);
        // An unknown symbol is refused with its reason: taken, the phase would be saved with a
        // symbol that the control-file reader refuses, so that a Save reported done would leave
        // a file that neither the editor nor the refinement program can read back.
        if (sym::Symm_Error) {
          info_box("Unknown space group symbol: " + fixfmt::trimmed(symbol) + " (" +
                   fixfmt::trimmed(left_cut(sym::Symm_Error_Text, 150)) + ")");
          WDialogSelect(Symmetry_Dialog);
          continue;
        }
        f.Nsym = g.Num_Ops;
        f.Cen = g.Centred;
        // The editor derives the codes' symmetry constraints from this group (on saving and in
        // the constraints dialog): left at the old group, they would be the old group's.
        J.Control.Phase_Space_Groups(p) = g;
      } else if (std::abs(f.Isy) == 1) {
        WDialogSelect(145);
        f.Laue = get_option(1235);
        f.Cen = get_check(1238) + 1;
        f.Nsym = get_int(1234);
        WDialogSelect(149);
        f.MagMat = get_int(1240);
        if (std::abs(jbt) == 15) f.DepMat = get_int(1249);
        ok = store_lines(w);
      } else if (std::abs(f.Isy) == 2) {
        WDialogSelect(145);
        f.Nsym = get_int(1234);
        f.Cen = get_check(1238) + 1;
        f.Laue = get_option(1235);
        if (std::abs(jbt) == 1) {
          WDialogSelect(150);
          f.MagMat = get_int(1250) * (get_check(1252) != 0 ? -1 : 1);
        } else {
          // Without basis-function lines the count of representations is the one tab 149 shows,
          // with its sign: field 1250 is filled for magnetic phases only, so read from it the
          // phase's count would become 0 on an OK that changed nothing (loaded work changed
          // without a word).
          WDialogSelect(149);
          f.MagMat = get_int(1240);
        }
        if (std::abs(jbt) == 1) ok = store_lines(w);
        if (ok) {
          WDialogSelect(150);
          f.N_Bas = std::clamp(get_int(1251), 0, 12);
          for (int i = 1; i <= f.N_Bas; ++i) {
            int entry = 1;
            WGridGetCellOption(1244, 2, i, entry);
            f.Basis_Imag[static_cast<std::size_t>(i - 1)] = entry - 1;
          }
        }
      }
      if (!ok) {
        info_box("Symmetry Operators undefined");
        WDialogSelect(Symmetry_Dialog);
        continue;
      }
      if (time_reversal_phase(w)) {
        WDialogSelect(145);
        for (int t = 1; t <= f.Nsym && t <= 48; ++t) {
          int v = 0;
          WGridGetCellCheckBox(1237, t % 2 == 1 ? 3 : 6, rows_for(t), v);
          f.Time_Reversal[static_cast<std::size_t>(t - 1)] = v != 0 ? -1 : 1;
        }
        if (f.Cen != 1 && f.Nsym < 49) f.Time_Reversal[static_cast<std::size_t>(f.Nsym)] = get_check(1248) != 0 ? -1 : 1;
        InfoError(1);
      }
      break;
    }
  }
  WDialogUnload(Symmetry_Dialog);
}

}  // namespace scribon
