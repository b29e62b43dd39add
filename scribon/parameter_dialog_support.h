// What the parameter dialogs share: the message loop's one message, the help page, the error
// box, code-cell pairs filled from and read into the control data, bulk re-colouring of pairs,
// and the atom table's layout (where a phase's atoms start, how a phase's count is changed).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/pull_kit/pull_kit.h"
#include "tavrel/control_data/control_limits.h"

namespace scribon::dialogs {

// Field-changed messages on while a dialog runs; the earlier state comes back afterwards.
struct Field_Messages {
  bool was_on;
  Field_Messages();
  ~Field_Messages();
};

struct Message {
  int type = 0;
  pull_kit::Win_Message m;
  bool push(int button) const;
  // A change inside one field (field left = field entered).
  bool inside(int field) const;
};
Message next_message();

void help(const std::string& page);
void error_box(const std::string& text);

// The value and code into (column, row) of grid as a code cell.
void put_pair(int grid, int column, int row, double value, double code, const std::string& format);
// The value of (column, row) and its check box (column + 1) into value and code; a cell that is
// no number leaves value and raises the kit's error.
void get_pair(int grid, int column, int row, double& value, double& code);
// Re-reads each value column and puts it back with status; cells that are no number are left.
void restatus(int grid, const std::vector<int>& columns, int row, const std::string& status,
              const std::string& format);
// Every odd column up to the grid's column count, rows 1..rows.
void restatus_odd(int grid, int rows, const std::string& status, const std::string& format);
// Clears the kit's error; true when a read since the last clear failed.
void clear_error();
bool read_failed();

// "Phase " and the number in four characters, and the like.
std::string phase_title(int phase);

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

// Atoms of the phases before phase.
int atoms_before(int phase);
// Gives phase nat atoms: the atoms of the later phases move with their data, new rows start
// empty. False (nothing changed) when the table would exceed its limit.
bool resize_phase_atoms(int phase, int nat);

// The nuclear atoms frame on the loaded dialog id (atoms grid, second grid, special form-factor
// grid or 0): fills it, runs its messages to OK or Cancel and stores on OK. extra takes the
// dialog's other messages first (true when it handled one); store_extra reads the rest on OK.
void run_nuclear_frame(int id, int atoms, int second, int special, int phase, const std::string& help_page,
                       const std::function<bool(const Message&)>& extra,
                       const std::function<void()>& store_extra);
std::array<int, 3> load_nuclear_part(int atoms, int second, int special, int phase, int first);

}  // namespace scribon::dialogs
