// Shared pieces of the parameter dialogs.
#include "scribon/parameter_dialog_support.h"

#include <algorithm>
#include <array>

#include "platform/core/dialogs.h"
#include "scribon/code_cells.h"
#include "scribon/editor_state.h"
#include "tavrel/control_data/control_data.h"
#include "text/fixed_format.h"

namespace scribon::dialogs {

Field_Messages::Field_Messages() : was_on(platform::message_enabled(pull_kit::Field_Changed)) {
  pull_kit::WMessageEnable(pull_kit::Field_Changed, 1);
}
Field_Messages::~Field_Messages() { pull_kit::WMessageEnable(pull_kit::Field_Changed, was_on ? 1 : 0); }

bool Message::push(int button) const { return type == platform::Event_Push_Button && m.value == button; }
bool Message::inside(int field) const {
  return type == platform::Event_Field_Changed && m.value == field && m.value2 == field;
}

Message next_message() {
  Message x;
  pull_kit::WMessage(x.type, x.m);
  return x;
}

void help(const std::string& page) { pull_kit::WHelpFile(fixfmt::trimmed(Editor_State.Help_Dir) + page); }

void error_box(const std::string& text) {
  pull_kit::WMessageBox(platform::Buttons_OK, platform::Icon_Exclamation, 1, text, "Error Message");
}

void put_pair(int grid, int column, int row, double value, double code, const std::string& format) {
  Put_Code_Cell(grid, column, row, value, Code_Status(code), format);
}

void get_pair(int grid, int column, int row, double& value, double& code) {
  pull_kit::WGridGetCellReal(grid, column, row, value);
  Get_Code_Cell(grid, column + 1, row, code);
}

void restatus(int grid, const std::vector<int>& columns, int row, const std::string& status,
              const std::string& format) {
  for (int c : columns) {
    pull_kit::InfoError(1);
    double v = 0.0;
    pull_kit::WGridGetCellReal(grid, c, row, v);
    if (pull_kit::InfoError(1) != 0) continue;
    Put_Code_Cell(grid, c, row, v, status, format);
  }
}

void restatus_odd(int grid, int rows, const std::string& status, const std::string& format) {
  const int columns = pull_kit::WInfoGrid(grid, pull_kit::Grid_Columns);
  std::vector<int> odd;
  for (int c = 1; c < columns; c += 2) odd.push_back(c);
  for (int r = 1; r <= rows; ++r) restatus(grid, odd, r, status, format);
}

namespace {
bool Read_Error = false;
}

void clear_error() {
  pull_kit::InfoError(1);
  Read_Error = false;
}

bool read_failed() {
  if (pull_kit::InfoError(1) != 0) Read_Error = true;
  return Read_Error;
}

std::string phase_title(int phase) { return "Phase " + fixfmt::I(phase, 4); }

int atoms_before(int phase) {
  int n = 0;
  for (int q = 1; q < phase; ++q) n += tavrel::Phase_Flags(q).Nat;
  return n;
}

Atom_Row take(int a) {
  using namespace tavrel;
  Atom_Row r;
  r.label = Atom_Label(a);
  r.typ = Atom_Typ(a);
  r.text = Atom_Text(a);
  r.in = Atom_In(a);
  r.fin = Atom_Fin(a);
  r.nt = Atom_N_t(a);
  r.spc = Atom_Spc(a);
  r.imag = Atom_Imag(a);
  r.ikv = Atom_Ikv(a);
  r.mult = Atom_Mult(a);
  r.orient = Atom_Orient_Code(a);
  r.ctype = Atom_Coord_Type(a);
  r.radians = Atom_Angles_In_Radians(a);
  r.ndvec = Atom_N_Dvec(a);
  r.nki = Atom_Nki(a);
  for (int j = 1; j <= Max_Further_K; ++j) {
    r.dep[static_cast<std::size_t>(j - 1)] = Atom_Dep(j, a);
    r.dvek[static_cast<std::size_t>(j - 1)] = Atom_Dvek(j, a);
  }
  for (int s = 1; s <= NAT_P; ++s) {
    r.value[static_cast<std::size_t>(s - 1)] = Atom_Params.Value(a, s);
    r.code[static_cast<std::size_t>(s - 1)] = Atom_Params.Code(a, s);
    r.num[static_cast<std::size_t>(s - 1)] = Atom_Params.Num(a, s);
  }
  return r;
}

void place(int a, const Atom_Row& r) {
  using namespace tavrel;
  Atom_Label(a) = r.label;
  Atom_Typ(a) = r.typ;
  Atom_Text(a) = r.text;
  Atom_In(a) = r.in;
  Atom_Fin(a) = r.fin;
  Atom_N_t(a) = r.nt;
  Atom_Spc(a) = r.spc;
  Atom_Imag(a) = r.imag;
  Atom_Ikv(a) = r.ikv;
  Atom_Mult(a) = r.mult;
  Atom_Orient_Code(a) = r.orient;
  Atom_Coord_Type(a) = r.ctype;
  Atom_Angles_In_Radians(a) = r.radians;
  Atom_N_Dvec(a) = r.ndvec;
  Atom_Nki(a) = r.nki;
  for (int j = 1; j <= Max_Further_K; ++j) {
    Atom_Dep(j, a) = r.dep[static_cast<std::size_t>(j - 1)];
    Atom_Dvek(j, a) = r.dvek[static_cast<std::size_t>(j - 1)];
  }
  for (int s = 1; s <= NAT_P; ++s) {
    Atom_Params.Value(a, s) = r.value[static_cast<std::size_t>(s - 1)];
    Atom_Params.Code(a, s) = r.code[static_cast<std::size_t>(s - 1)];
    Atom_Params.Num(a, s) = r.num[static_cast<std::size_t>(s - 1)];
  }
}

bool resize_phase_atoms(int phase, int nat) {
  using namespace tavrel;
  const int first = atoms_before(phase);
  const int old = Phase_Flags(phase).Nat;
  int total = 0;
  for (int q = 1; q <= Nph; ++q) total += Phase_Flags(q).Nat;
  if (nat < 0 || total - old + nat > NATS) return false;
  if (nat == old) return true;
  std::vector<Atom_Row> tail;
  for (int a = first + old + 1; a <= total; ++a) tail.push_back(take(a));
  for (int a = first + old + 1; a <= first + nat; ++a) place(a, Atom_Row{});
  for (std::size_t k = 0; k < tail.size(); ++k) place(first + nat + 1 + static_cast<int>(k), tail[k]);
  for (int a = total - old + nat + 1; a <= total; ++a) place(a, Atom_Row{});
  Phase_Flags(phase).Nat = nat;
  return true;
}

}  // namespace scribon::dialogs
