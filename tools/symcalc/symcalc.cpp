/*
 * Turns button presses in dialog 102 into questions to the symmetry library and writes the answers
 * back as text. Main_Symmetry_Calculator opens the window and passes each message to Handle_Event,
 * which picks the handler for the button pushed. Two handlers set Current_Group through build; the
 * listings read that shared group, so they answer for whichever group was set last. The listings
 * replace the text of field 1036 through put_output, while Show_Space_Group_Info also fills the
 * symbol fields and the operator grid.
 */
#include "symcalc.h"

#include <cstdio>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/core/events.h"
#include "platform/pull_kit/pull_kit.h"
#include "reflections/ksx_reflections_utilities.h"
#include "text/number_words.h"
#include "text/window/ksx_message_window.h"

namespace Symcalc {
namespace {

namespace PK = pull_kit;
namespace CS = KSX_Crystallographic_Symmetry;
namespace MW = KSX_Message_Window;
constexpr int Dlg = 102;
const std::string Crlf = "\r\n";

std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}
std::string rtrim(const std::string& s) {
  auto e = s.find_last_not_of(' ');
  return e == std::string::npos ? "" : s.substr(0, e + 1);
}
// Gives exactly n characters: a shorter text is filled with blanks and a longer one is cut.
std::string pad(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}
// Writes text into line from 1-based column col, widening the line as needed.
void place(std::string& line, size_t col, const std::string& text) {
  // col must be at least 1. With col 21 and a 40-character text the line grows to 60; whatever
  // stood in those columns is overwritten.
  if (line.size() < col - 1 + text.size()) line.resize(col - 1 + text.size(), ' ');
  line.replace(col - 1, text.size(), text);
}
std::string get(int field, size_t n) {
  std::string v;
  PK::WDialogSelect(Dlg);
  PK::WDialogGetString(field, v);
  return v.substr(0, std::min(n, v.size()));
}
// Reads the full-list box afresh on each call: P 21/c gives 4 operators (Multiplicity) when it is
// set and 2 (Num_Ops) when it is cleared.
int shown_operators() {
  int full = 1;
  PK::WDialogSelect(Dlg);
  PK::WDialogGetCheckBox(1032, full);
  return full ? Current_Group.Multiplicity : Current_Group.Num_Ops;
}
void put_output(const std::string& t) {
  PK::WDialogSelect(Dlg);
  PK::WDialogPutString(1036, t.substr(0, 65500));
}
// With gens null the group is built from symbol; otherwise from the n generator texts, and the
// callers then pass an empty symbol.
void build(std::string_view symbol, const std::vector<std::string>* gens, int n) {
  CS::init_err_symm();
  CS::SpaceGroup_Type g = Current_Group;
  if (gens) CS::Set_SpaceGroup(symbol, g, gens, n, "gen");
  else CS::Set_SpaceGroup(symbol, g);
  if (CS::Symm_Error) {
    Current_Group = g;
    MW::Show_Error_Box(trim(CS::Symm_Error_Text));
    return;
  }
  Current_Group = g;
  Show_Space_Group_Info();
}

}  // namespace

void Go_Space_Group() {
  std::string s = trim(get(1008, 40));
  if (s.empty()) return;
  build(s, nullptr, 0);
}

void Group_From_Generators() {
  std::string text = get(1037, 512);
  if (trim(text).empty()) {
    MW::Show_Info_Box("You need introduce generators separed by \";\" !");
    Show_Space_Group_Info();
    return;
  }
  // The text is known not to be blank here, so a first non-blank position exists and substr stays
  // in range.
  text = text.substr(text.find_first_not_of(' '));
  std::vector<std::string> gens;
  // Takes at most 10 generators of at most 60 characters each. "x+1/2,-y+1/2,-z; -x,y+1/2,-z+1/2;"
  // gives two: the cut after the last semicolon leaves an empty text, which ends the loop without
  // adding a third.
  while (gens.size() < 10 && !text.empty()) {
    auto p = text.find(';');
    if (p == std::string::npos) {
      if (!trim(text).empty()) gens.push_back(text.substr(0, 60));
      break;
    }
    gens.push_back(text.substr(0, std::min<size_t>(p, 60)));
    text = text.substr(p + 1);
  }
  build("", &gens, static_cast<int>(gens.size()));
}

void Get_SymSymbol_Text(const std::string& text, std::string& symbol) {
  CS::symmetry_symbol_xyz(text, symbol, 60);
}

void Show_Operator_Symbol() {
  const int n = shown_operators();
  std::string out;
  for (int i = 0; i < n; ++i) {
    std::string sym;
    Get_SymSymbol_Text(Current_Group.Op_Texts[i], sym);
    char num[16];
    std::snprintf(num, sizeof num, "%4d", i + 1);
    // The label fills 19 columns, so one blank separates it from the triplet at column 21; the
    // symbol then overwrites the line from column 42.
    std::string line = "Symm. Operator" + std::string(num) + ":";
    place(line, 21, pad(Current_Group.Op_Texts[i], 40));
    place(line, 42, "Symbol: " + trim(sym));
    // The break goes between entries, so no empty line follows the last one; without operators out
    // stays empty and the field is blanked.
    if (i) out += Crlf;
    out += rtrim(line.substr(0, 160));
  }
  put_output(out);
}

void Show_Wyckoff_Positions() {
  const auto& W = Current_Group.Wyckoff;
  if (W.Num_Orbits <= 0) {
    put_output("");
    return;
  }
  std::string out = "Special Wyckoff Positions for " + trim(Current_Group.HM_Symbol) + Crlf +
                    "    Multp    Site           Representative Coordinates (centring translations excluded)" +
                    Crlf;
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  // Orbit k takes letter k - 1 of the alphabet counted from 0, so four orbits are listed from d
  // down to a.
  for (int k = W.Num_Orbits; k >= 1; --k) {
    const auto& o = W.Orbits[k - 1];
    // Each row takes three positions: 7 positions give rows of 3, 3 and 1. The max keeps one row
    // for an orbit without listed positions, so its multiplicity and letter still appear.
    for (int j = 0; j < std::max(o.Num_Positions, 1); j += 3) {
      std::string line(4, ' ');
      if (j == 0) {
        char m[8];
        std::snprintf(m, sizeof m, "%3d", o.Multiplicity);
        place(line, 5, m);
        place(line, 15, std::string(1, letters[k - 1]));
      }
      for (int c = 0; c < 3 && j + c < o.Num_Positions; ++c)
        place(line, 30 + 20 * c, pad(o.Positions[j + c], 40));
      // A later column covers the tail of an earlier one: each shows at most 20 characters.
      out += rtrim(line) + Crlf;
    }
  }
  put_output(out);
}

void Show_Systematic_Extinctions() {
  std::vector<std::string> lines(100);
  int n = 0;
  KSX_Reflections_Utilities::search_extinctions_file(Current_Group, n, lines, 132);
  std::string out;
  // n is set by the search, so the second bound keeps the loop within the 100 lines allotted.
  for (int i = 0; i < n && i < 100; ++i) out += rtrim(lines[i]) + Crlf;
  put_output(out);
}

void Show_Space_Group_Info() {
  const auto& G = Current_Group;
  PK::WDialogSelect(Dlg);
  PK::WDialogPutInteger(1023, G.Number);
  PK::WDialogPutString(1026, trim(G.HM_Symbol));
  PK::WDialogPutString(1027, trim(G.Hall_Symbol));
  PK::WDialogPutString(1005, trim(G.Crystal_System));
  PK::WDialogPutString(1029, trim(G.Laue));
  PK::WDialogPutString(1030, trim(G.Point_Group));
  PK::WDialogPutString(1031, trim(G.Lattice_Letter));
  PK::WDialogPutInteger(1024, G.Num_Ops);
  PK::WDialogPutInteger(1025, G.Multiplicity);
  PK::WDialogPutString(1028, trim(G.Centre));
  const int n = shown_operators();
  // The grid has at least 5 rows. With 2 operators, rows 3 to 5 are blanked below, which also
  // clears texts left there by a larger group.
  PK::WGridRows(1034, std::max(n, 5));
  for (int i = 1; i <= n; ++i) {
    char num[16];
    std::snprintf(num, sizeof num, "%3d", i);
    PK::WGridLabelRow(1034, i, num);
    PK::WGridStateCell(1034, 1, i, 1);
    PK::WGridPutCellString(1034, 1, i, G.Op_Texts[i - 1].substr(0, 40));
  }
  for (int i = n + 1; i <= 5; ++i) {
    PK::WGridLabelRow(1034, i, "");
    PK::WGridPutCellString(1034, 1, i, "");
    PK::WGridStateCell(1034, 1, i, 2);
  }
  // Replaces any earlier listing in the output field; the 60-character cut includes the 9
  // characters of the label.
  put_output(("Setting: " + trim(G.Setting)).substr(0, 60));
}

void Show_Atom_Orbit() {
  std::string t = get(1042, 60);
  // Commas become blanks, so "0.1, 0.2 0.3" splits into three words. Each word must then convert
  // to a number, and the first failure leads to the error box with the output field unchanged.
  for (auto& c : t)
    if (c == ',') c = ' ';
  std::istringstream in(t);
  std::array<double, 3> x{};
  std::string w[3];
  bool ok = static_cast<bool>(in >> w[0] >> w[1] >> w[2]);
  for (int i = 0; ok && i < 3; ++i) {
    const std::optional<double> v = number_words::whole_real(w[i]);
    ok = v.has_value();
    if (ok) x[i] = *v;
  }
  if (!ok) {
    MW::Show_Error_Box("The coordinates in (x,y,z)-field are not correct!");
    return;
  }
  int mult = 0;
  // 192 is the highest multiplicity of a general position in the conventional space-group
  // settings, as in F m -3 m; mult tells how many entries are used.
  std::vector<std::array<double, 3>> orb(192);
  CS::get_orbit(x, Current_Group, mult, orb);
  std::string out = "  Equivalent positions of the atom provided in Orbit of an Atom" + Crlf +
                    "  =============================================================" + Crlf + Crlf;
  for (int i = 0; i < mult; ++i) {
    char b[80];
    std::snprintf(b, sizeof b, "%3d: %10.6f%10.6f%10.6f", i + 1, orb[i][0], orb[i][1], orb[i][2]);
    out += rtrim(b) + Crlf;
  }
  put_output(out);
}

bool Handle_Event(int type, int value, int value2) {
  if (type == platform::Event_Close_Request) return false;
  if (type == platform::Event_Push_Button) {
    switch (value) {
      case 1009: Go_Space_Group(); break;
      case 1004: Group_From_Generators(); break;
      case 1006: Show_Operator_Symbol(); break;
      case 1002: Show_Wyckoff_Positions(); break;
      case 1039: Show_Systematic_Extinctions(); break;
      case 1040: Show_Atom_Orbit(); break;
      default: break;
    }
  } else if (type == platform::Event_Field_Changed && value == 1032 && value2 == 1032) {
    // The box changes the operator count, so the grid is refilled. This also puts the setting in
    // the output field, and an operator listing has to be requested again.
    Show_Space_Group_Info();
  }
  return true;
}

void Open_Symmetry_Calculator_Window() {
  PK::WindowOpenAt("Symmetry Calculator", 20, 125, 0, 0);
  PK::WDialogLoad(Dlg);
  // The form is the window's client area: closing the window (its frame or Alt+F4) ends the
  // program, and no second, empty window stands behind it.
  PK::WDialogShowInMainWindow();
  // Handle_Event needs these events to notice a change of the full-list box.
  PK::WMessageEnable(platform::Event_Field_Changed, 1);
}

int Main_Symmetry_Calculator() {
  Open_Symmetry_Calculator_Window();
  for (;;) {
    int type = 0;
    PK::Win_Message m;
    PK::WMessage(type, m);
    // The dialog stays loaded until this loop ends, because the handlers read and write its
    // fields.
    if (!Handle_Event(type, m.value, m.value2)) break;
  }
  PK::WDialogUnload(Dlg);
  return 0;
}

}  // namespace Symcalc
