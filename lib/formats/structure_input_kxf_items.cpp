// Error state of the structure-file input module, whole files as lines, and the item readers
// of KXF files.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "formats/ksx_structure_input.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Structure_Input {

namespace {

namespace su = KSX_String_Utilities;

// Read_File_Lines cuts longer lines to this length, so text from character 257 on is dropped
// without an error.
constexpr std::size_t Max_Line = 256;

// Only records the failure: nothing is thrown, so a reader has to return by itself after calling
// this. The text is cut to 150 characters.
void set_error(const std::string& text) {
  Input_Error = true;
  Input_Error_Text = text.substr(0, 150);
}

std::string left_adjusted(const std::string& s) {
  const auto p = s.find_first_not_of(' ');
  return p == std::string::npos ? std::string() : s.substr(p);
}


// First four characters of a left-adjusted line (or of the line as it is), upper-cased.
std::string head4(const std::string& s) { return su::u_case(s.substr(0, std::min<std::size_t>(4, s.size()))); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Charge written in a species such as Fe3+, Fe+3, O2- or O-2; 0 when none can be read.
double charge_from_species(const std::string& species5) {
  // Blanks up to five characters let digit_at look at positions 2 to 4 even in a short species
  // such as "O-".
  const std::string s = fixfmt::pad(species5, 5);
  int sign = 1;
  auto pos = s.find('+');
  // A minus is looked for only when there is no plus, so a species with both signs takes the plus.
  if (pos == std::string::npos) {
    pos = s.find('-');
    sign = -1;
  }
  if (pos == std::string::npos) return 0.0;
  const int p = static_cast<int>(pos) + 1;  // 1-based position of the sign
  auto digit_at = [&](int q) { return is_digit(s[q - 1]) ? s[q - 1] - '0' : 0; };
  int value = 0;
  // The sign's position tells where the digit is. Sign second: "O-2" reads position 3 and gives
  // -2, while "O-" finds a blank there and gives 0.
  if (p == 2) {
    value = digit_at(3);
  } else if (p == 3) {
    // Sign third is ambiguous. In "O2-" position 2 is a digit and is the charge, giving -2; in
    // "Fe+3" it is a letter, so position 4 is read, giving 3.
    value = is_digit(s[1]) ? digit_at(2) : digit_at(4);
  } else if (p == 4) {
    // Sign fourth, as in "Fe3+": the digit stands before it. A sign first or fifth matches no case
    // and leaves the charge 0.
    value = digit_at(3);
  }
  return static_cast<double>(sign * value);
}

// Chemical symbol of a species or label: its first character when the second is one of set,
// else its first two.
std::string symbol_of(const std::string& word, const std::string& set) {
  if (word.size() >= 2 && set.find(word[1]) != std::string::npos) return word.substr(0, 1);
  return fixfmt::trimmed(word.substr(0, std::min<std::size_t>(2, word.size())));
}

// Caps a 1-based end line at the number of lines, so an N_End beyond the file cannot make the
// loops index past Lines.
int last_of(const std::vector<std::string>& lines, int n_end) {
  return std::min(n_end, static_cast<int>(lines.size()));
}

// Enlarges the caller's array when it is too short for the atom: a file with more atoms than
// were allocated would otherwise be written past its end.
void store_atom(Xtal_Atom_List_Type& atoms, int index, const Xtal_Atom_Type& atom) {
  // index counts from 0. An array that is already long enough keeps its size, so entries past
  // N_Atoms may hold older atoms.
  if (static_cast<int>(atoms.Atom.size()) <= index) atoms.Atom.resize(index + 1);
  atoms.Atom[index] = atom;
}

}  // namespace

// The item readers below call this first, so an error must be looked at before the next one runs.
// The cleared text is one blank, not an empty string.
void Init_Err_Input() {
  Input_Error = false;
  Input_Error_Text.assign(1, ' ');
}

void Read_File_Lines(const std::string& Filename, File_Lines_Type& Lines) {
  // Emptied before reading, so after a failure the caller sees zero lines and not those of an
  // earlier file.
  Lines.Line = std::vector<std::string>{};
  Lines.N_Lines = 0;
  const std::string name = fixfmt::trimmed(Filename);
  std::vector<std::string> lines;
  su::reading_all_lines(name, lines);
  const int n = static_cast<int>(lines.size());
  if (n <= 0) {
    set_error("The file " + name + " contains nothing");
    return;
  }
  for (auto& l : lines)
    if (l.size() > Max_Line) l.resize(Max_Line);
  Lines.N_Lines = n;
  Lines.Line = std::move(lines);
}

// The keyword is cut off Line itself, so the caller's string is changed. Cell is written only when
// all checks pass and otherwise keeps its values.
void Get_KXF_Cell_Line(std::string& Line, std::array<double, 6>& Cell) {
  Init_Err_Input();
  std::string word;
  su::cutst(Line, nullptr, &word);
  // Only the first four letters count, in either case: "cell" is accepted as well as "CELL".
  if (head4(word) != "CELL") {
    set_error(" Error reading the CELL keyword");
    return;
  }
  std::vector<double> v;
  std::vector<int> iv;
  int n = 0;
  su::GETNUM(Line, v, iv, n);
  // The count must be exactly six; a seventh number is an error just as a missing one is.
  if (n != 6) {
    set_error(" Error reading the Cell Parameters");
    return;
  }
  for (int i = 0; i < 6; ++i) Cell[i] = v[i];
}

// Works through Line from left to right: keyword, label, species, then numbers, each word being
// cut off the caller's string. Atom is reset first, so after an error it holds defaults plus
// whatever was read up to then.
void Get_KXF_Atom_Line(std::string& Line, Xtal_Atom_Type& Atom) {
  Init_Err_Input();
  KSX_Atoms::Init_Atom_Record(Atom);

  // Taken before any word is cut, while Line is still whole. At most 40 characters after the "#"
  // are kept.
  const auto hash = Line.find('#');
  if (hash != std::string::npos) Atom.Info = fixfmt::trimmed(Line.substr(hash + 1, 40));

  std::string word;
  su::cutst(Line, nullptr, &word);
  if (head4(word) != "ATOM") {
    set_error(" Error reading the ATOM keyword");
    return;
  }
  su::cutst(Line, nullptr, &word);
  Atom.Label = fixfmt::trimmed(word.substr(0, std::min<std::size_t>(5, word.size())));
  su::cutst(Line, nullptr, &word);
  // Symbol and charge are worked out from five characters, while the stored Species keeps four.
  // For "Fe3+" the symbol is "Fe"; for "O2-" the digit in second place leaves "O".
  const std::string species5 = word.substr(0, std::min<std::size_t>(5, word.size()));
  Atom.Species = fixfmt::trimmed(species5.substr(0, std::min<std::size_t>(4, species5.size())));
  Atom.Chem_Symbol = symbol_of(species5, "0123456789+-");

  // The numbers end at the word that holds the "#" of the free text: it is not a number.
  std::vector<double> v, s;
  int n = 0;
  su::getnum_std(Line, v, s, n);
  n = std::min(n, 10);
  if (n == 0) {
    set_error("Error reading parameters of atom:" + fixfmt::pad(Atom.Label, 10));
    return;
  }
  // A coordinate beyond the range of reals (1e999) does not read: no position follows from it.
  if (n < 3 || !std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) {
    set_error("Error reading Coordinates of atom:" + fixfmt::pad(Atom.Label, 10));
    return;
  }
  for (int i = 0; i < 3; ++i) {
    Atom.X[i] = v[i];
    Atom.X_Sigma[i] = s[i];
  }
  // The optional numbers go by position alone: an occupancy can be given only after a Biso, a
  // charge only after a moment. Those left out keep the value set by Init_Atom_Record.
  if (n >= 4) {
    Atom.Biso = v[3];
    Atom.Biso_Sigma = s[3];
  }
  if (n >= 5) {
    Atom.Occ = v[4];
    Atom.Occ_Sigma = s[4];
  }
  if (n >= 6) Atom.Moment = v[5];
  if (n >= 7) Atom.Charge = v[6];
  // A charge smaller than 1e-5 counts as not given, so "Fe3+" with 0 as its seventh number gets 3.
  // A non-zero number in the file wins over the species.
  if (std::fabs(Atom.Charge) < 1.0e-5) Atom.Charge = charge_from_species(species5);
}

void Get_KXF_Aniso_Line(const std::string& Line, Xtal_Atom_Type& Atom, const std::string& Kind) {
  Init_Err_Input();
  // Set before the numbers are checked, so it is changed even when the reading fails; Thermal_Type
  // changes only on success.
  Atom.U_Kind = Kind;
  // Line is const, so the keyword is cut from a copy.
  std::string copy = Line;
  su::cutst(copy);
  std::vector<double> v, s;
  int n = 0;
  su::getnum_std(copy, v, s, n);
  if (n != 6) {
    set_error("  Error reading the anisotropic thermal parameters of atom:" +
              fixfmt::pad(Atom.Label, 10));
    return;
  }
  for (int i = 0; i < 6; ++i) {
    Atom.U[i] = v[i];
    Atom.U_Sigma[i] = s[i];
  }
  Atom.Thermal_Type = "aniso";
}

// Reads each ATOM line and looks at the line after it for anisotropic parameters. N_Ini and N_End
// are 1-based and inclusive.
void Get_KXF_Atom_List(const std::vector<std::string>& Lines, int N_Ini, int N_End,
                       Xtal_Atom_List_Type& Atoms) {
  const int n_lines = static_cast<int>(Lines.size());
  const int last = last_of(Lines, N_End);
  int count = 0;
  for (int i = std::max(N_Ini, 1); i <= last; ++i) {
    if (head4(Lines[i - 1]) != "ATOM") continue;
    std::string line = left_adjusted(Lines[i - 1]);
    Xtal_Atom_Type atom;
    Get_KXF_Atom_Line(line, atom);
    // A rejected atom takes no slot, so the stored ones stay contiguous: with the second of three
    // ATOM lines bad, the third goes to index 1 and N_Atoms is 2.
    if (Input_Error) continue;
    // i is 1-based, so Lines[i] is the following line. The test is against the whole file and not
    // N_End: parameters just past the range still belong to its last atom.
    if (i < n_lines) {
      const std::string next = left_adjusted(Lines[i]);
      const std::string key = head4(next);
      std::string kind;
      if (key == "U_IJ") kind = "u_ij";
      else if (key == "B_IJ") kind = "b_ij";
      else if (key == "BETA") kind = "beta";
      // With no known keyword the atom is stored as it is. With one, six unreadable numbers drop
      // the whole atom, even if its coordinates were good.
      if (!kind.empty()) {
        Get_KXF_Aniso_Line(next, atom, kind);
        if (Input_Error) continue;
      }
    }
    store_atom(Atoms, count, atom);
    ++count;
  }
  Atoms.N_Atoms = count;
}

// Gathers labels and positions first and sizes the arrays afterwards, since the number of points
// is known only at the end of the range. The other atom values are read but not kept.
void Get_KXF_Point_Set(const std::vector<std::string>& Lines, int N_Ini, int N_End,
                       Point_Set_Type& Points) {
  const int last = last_of(Lines, N_End);
  std::vector<std::string> names;
  std::vector<std::array<double, 3>> xs;
  for (int i = std::max(N_Ini, 1); i <= last; ++i) {
    if (head4(Lines[i - 1]) != "ATOM") continue;
    std::string line = left_adjusted(Lines[i - 1]);
    Xtal_Atom_Type atom;
    Get_KXF_Atom_Line(line, atom);
    if (Input_Error) continue;
    names.push_back(atom.Label);
    xs.push_back(atom.X);
  }
  const int n = static_cast<int>(names.size());
  // Arrays that are too small are enlarged, keeping what they hold: a range with more ATOM
  // lines than the caller allocated points for would otherwise be written past their end.
  if (static_cast<int>(Points.Point_Name.size()) < n) Points.Point_Name.resize(n);
  if (static_cast<int>(Points.Point_Tag.size()) < n) Points.Point_Tag.resize(n);
  // A matrix cannot be lengthened in place here, so a new one is filled and moved in. A 3 x 4
  // matrix with n = 6 becomes 3 x 6 with four columns copied; one with fewer than three rows is
  // replaced without copying.
  if (Points.Point_X.extent(1) < 3 || Points.Point_X.extent(2) < n) {
    const int cols = std::max(n, Points.Point_X.extent(1) >= 3 ? Points.Point_X.extent(2) : 0);
    ksx::Matrix<double> grown(3, cols);
    if (Points.Point_X.extent(1) >= 3)
      for (int j = 1; j <= Points.Point_X.extent(2); ++j)
        for (int k = 1; k <= 3; ++k) grown(k, j) = Points.Point_X(k, j);
    Points.Point_X = std::move(grown);
  }
  for (int i = 1; i <= n; ++i) {
    Points.Point_Name[i - 1] = names[i - 1];
    Points.Point_Tag[i - 1] = 0;
    for (int k = 1; k <= 3; ++k) Points.Point_X(k, i) = xs[i - 1][k - 1];
  }
  // Entries beyond this count may remain from earlier use, as the arrays are never shortened.
  Points.N_Points = n;
}

// Finds the cell by its keyword within the range and, unlike Get_KXF_Cell, yields plain numbers
// without deviations. Cell stays unchanged unless exactly six are found.
void Get_KXF_Cell_Values(const std::vector<std::string>& Lines, int N_Ini, int N_End,
                         std::array<double, 6>& Cell) {
  Init_Err_Input();
  int first = N_Ini;
  std::vector<double> v;
  std::vector<int> iv;
  int n = 0;
  su::read_key_value(Lines, first, N_End, "cell", v, iv, n);
  if (n != 6) {
    set_error(" Bad Cell Parameters...");
    return;
  }
  for (int i = 0; i < 6; ++i) Cell[i] = v[i];
}

// The six numbers are three lengths, then three angles, with their deviations in the same order in
// s. On a wrong count Cell is left untouched.
void Get_KXF_Cell(const std::vector<std::string>& Lines, int N_Ini, int N_End, Cell_Type& Cell,
                  std::optional<std::string> CarType) {
  Init_Err_Input();
  int first = N_Ini;
  std::vector<double> v, s;
  int n = 0;
  su::read_key_valuestd(Lines, first, N_End, "cell", v, s, n);
  if (n != 6) {
    set_error(" Bad Cell Parameters...");
    return;
  }
  KSX_Crystal_Metrics::set_crystal_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, Cell,
                                        CarType ? *CarType : std::string("A"),
                                        std::array<double, 3>{s[0], s[1], s[2]},
                                        std::array<double, 3>{s[3], s[4], s[5]});
  // Written after the cell is built, so both fields end up with the deviations from the file
  // whatever the call stored.
  Cell.cell_len_std = {s[0], s[1], s[2]};
  Cell.cell_ang_std = {s[3], s[4], s[5]};
}

void Get_KXF_Wave(const std::vector<std::string>& Lines, int N_Ini, int N_End, double& Lambda1,
                  double& Lambda2, double& Ratio) {
  Init_Err_Input();
  // Defaults come before the search because case 0 copies Lambda1 into Lambda2: without a wave
  // line both are 1.54056 with ratio 0.
  Ratio = 0.0;
  Lambda1 = 1.54056;
  int first = N_Ini;
  std::vector<double> v;
  std::vector<int> iv;
  int n = 0;
  su::read_key_value(Lines, first, N_End, "wave", v, iv, n);
  switch (n) {
    case 0:
      Lambda2 = Lambda1;
      break;
    case 1:
      Lambda1 = v[0];
      Lambda2 = v[0];
      break;
    // Two wavelengths without a ratio get 0.5; a third number replaces that value.
    case 2:
      Lambda1 = v[0];
      Lambda2 = v[1];
      Ratio = 0.5;
      break;
    case 3:
      Lambda1 = v[0];
      Lambda2 = v[1];
      Ratio = v[2];
      break;
    default:
      break;  // more than three numbers: lambda2 as it was
  }
}

// No error is set for any count. One number is the upper limit, so "rngsl 0.7" gives 0 to 0.7;
// more than two leave both limits as the caller had them.
void Get_KXF_Rngsl(const std::vector<std::string>& Lines, int N_Ini, int N_End, double& Smin,
                   double& Smax) {
  Init_Err_Input();
  int first = N_Ini;
  std::vector<double> v;
  std::vector<int> iv;
  int n = 0;
  su::read_key_value(Lines, first, N_End, "rngsl", v, iv, n);
  if (n == 0) {
    Smin = 0.0;
    Smax = 1.0;
  } else if (n == 1) {
    Smin = 0.0;
    Smax = v[0];
  } else if (n == 2) {
    Smin = v[0];
    Smax = v[1];
  }
}

void Get_KXF_Spgr(const std::vector<std::string>& Lines, int N_Ini, int N_End,
                  std::string& Spgr, std::optional<std::string> Subgroup) {
  Init_Err_Input();
  int first = N_Ini;
  std::string text;
  // Only the presence of Subgroup matters, its text is not used. "spaceg" is the fallback for
  // either keyword, and Spgr is changed only when a text is found.
  su::read_key_str(Lines, first, N_End, Subgroup ? "subg" : "spgr", text);
  text = fixfmt::trimmed(left_adjusted(text));
  if (text.empty()) {
    su::read_key_str(Lines, first, N_End, "spaceg", text);
    text = fixfmt::trimmed(left_adjusted(text));
  }
  if (text.empty()) {
    set_error(" Problems reading the Space Group symbol/number");
    return;
  }
  Spgr = text;
}

void Get_KXF_Trans(const std::vector<std::string>& Lines, int N_Ini, int N_End,
                   std::array<std::array<double, 3>, 3>& Matrix, std::array<double, 3>& Orig) {
  Init_Err_Input();
  int first = N_Ini;
  std::vector<double> v;
  std::vector<int> iv;
  int n = 0;
  su::read_key_value(Lines, first, N_End, "trans", v, iv, n);
  if (n != 12) {
    set_error(" Bad matrix/origin setting...");
    return;
  }
  // The first nine numbers fill the matrix row by row, the last three are the origin: Matrix[1][2]
  // is v[5], the sixth number.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) Matrix[i][j] = v[3 * i + j];
  Orig = {v[9], v[10], v[11]};
}

}  // namespace KSX_Structure_Input
