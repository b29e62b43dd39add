// What the parameter dialogs share beyond the editor's dialog services: the atom table's layout
// (where a phase's atoms start, how a phase's count is changed) and the nuclear atoms frame.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/pull_kit/pull_kit.h"
#include "scribon/dialog_support.h"
#include "tavrel/model/control_limits.h"
#include "text/fixed_format.h"

namespace scribon {
struct Scribon_State;
}

namespace scribon::dialogs {

// The shared dialog services under the names the parameter dialogs use.
using Message = dialog_support::Dialog_Event;
using dialog_support::clear_error;
using dialog_support::enabled;
using dialog_support::error_box;
using dialog_support::Field_Messages;
using dialog_support::get_option;
using dialog_support::get_pair;
using dialog_support::help;
using dialog_support::next_message;
using dialog_support::pattern_title;
using dialog_support::phase_title;
using dialog_support::put_pair;
using dialog_support::read_failed;
using dialog_support::read_failed_with_box;
using dialog_support::restatus;
using dialog_support::restatus_odd;

// A text cell cut to width characters, then trimmed (a cut that ends in blanks keeps none).
inline std::string cell_string(int grid, int column, int row, std::size_t width) {
  std::string s;
  pull_kit::WGridGetCellString(grid, column, row, s);
  return fixfmt::trimmed(s.substr(0, width));
}

// Everything the control data hold for one atom row; take reads row a, place writes it.
struct Atom_Row {
  std::string label, typ, text;
  int in = 0, fin = 0, nt = 0, spc = 0, imag = 0, ikv = 0, mult = 0, orient = 0, ctype = 0, radians = 0,
      ndvec = 0, nki = 0;
  std::array<int, 6> dep{}, dvek{};
  std::array<double, tavrel::NAT_P> value{}, code{};
  std::array<int, tavrel::NAT_P> num{};
};
Atom_Row take(int a);
void place(int a, const Atom_Row& r);

// The column list of a grid of n columns whose resource lays out only the first laid_out: the
// value-and-box pairs after them take the resource's first value column and first box column.
std::vector<int> resource_columns(int n, int laid_out);

// Atoms of the phases before phase.
int atoms_before(int phase);
// Gives phase nat atoms: the atoms of the later phases move with their data, new rows start
// empty. False (nothing changed) when the table would exceed its limit.
bool resize_phase_atoms(int phase, int nat);

// The nuclear atoms frame on the loaded dialog id (atoms grid, second grid, special form-factor
// grid or 0): fills it, runs its messages to OK or Cancel and stores on OK. extra takes the
// dialog's other messages first (true when it handled one); store_extra reads the rest on OK.
void run_nuclear_frame(Scribon_State& S, int id, int atoms, int second, int special, int phase, const std::string& help_page,
                       const std::function<bool(const Message&)>& extra,
                       const std::function<void()>& store_extra);
std::array<int, 3> load_nuclear_part(int atoms, int second, int special, int phase, int first);

}  // namespace scribon::dialogs
