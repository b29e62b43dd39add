// Control-file phase reader: cell, space group and atoms of one phase block of a refinement
// control file, found by the comment markers and keywords that the control-file writer puts into
// every file. Everything else in the file (profile, codes, background, patterns) is ignored.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "formats/ksx_structure_input.h"
#include "formats/structure_input_pcr_detail.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Structure_Input {

namespace pcr_detail {

namespace su = KSX_String_Utilities;

std::string work_line(const std::string& line) {
  const auto p = line.find_first_not_of(' ');
  return fixfmt::pad(p == std::string::npos ? std::string_view() : std::string_view(line).substr(p),
                     Work_Width);
}

bool is_comment(const std::string& work) { return !work.empty() && work[0] == '!'; }

bool is_empty(const std::string& work) { return work.find_first_not_of(' ') == std::string::npos; }

namespace {

int count_numbers(const std::string& text, std::vector<int>& integers) {
  std::vector<double> values;
  int n = 0;
  su::GETNUM(text, values, integers, n);
  return n;
}

}  // namespace

int announced_phases(const std::vector<std::string>& lines, int n) {
  n = std::clamp(n, 0, static_cast<int>(lines.size()));
  bool multi_pattern = false;
  for (int i = 1; i <= n && !multi_pattern; ++i) {
    const std::string w = work_line(lines[i - 1]);
    multi_pattern = !is_comment(w) && !is_empty(w) && w.find("NPATT ") != std::string::npos;
  }
  std::vector<int> iv;
  if (multi_pattern) {
    for (int i = 1; i < n; ++i) {
      if (work_line(lines[i - 1]).compare(0, 4, "!Nph") != 0) continue;
      if (count_numbers(work_line(lines[i]), iv) >= 2) return iv[0];
    }
    return 0;
  }
  // Line 1 is the title.
  for (int i = 2; i <= n; ++i) {
    const std::string w = work_line(lines[i - 1]);
    if (is_comment(w) || is_empty(w)) continue;
    if (count_numbers(w, iv) >= 4) return iv[2];
  }
  return 0;
}

std::vector<int> phase_starts(const std::vector<std::string>& lines, int n, int max_count) {
  n = std::clamp(n, 0, static_cast<int>(lines.size()));
  std::vector<int> starts;
  bool searching = true;
  for (int i = 1; i <= n && static_cast<int>(starts.size()) < max_count; ++i) {
    const std::string w = work_line(lines[i - 1]);
    if (searching) {
      if (w.find("Data for PHASE") != std::string::npos) searching = false;
    } else if (!is_comment(w)) {
      starts.push_back(i);
      searching = true;
    }
  }
  return starts;
}

}  // namespace pcr_detail

namespace {

namespace su = KSX_String_Utilities;
namespace cs = KSX_Crystallographic_Symmetry;
namespace pd = pcr_detail;

// The phase-start table holds entries 1..21: phase k runs from entry k to entry k + 1.
constexpr int Max_Pcr_Phases = 20;

const char* const Msg_No_Phase = " No Phase information was found in this PCR file. Please, check it! ";
const char* const Msg_Locating = " Locating Phases failed in this PCR. Please, check it!";
const char* const Msg_Cell = " => Problems reading Cell Parameters on PCR file ";
const char* const Msg_Space_Group = " => Problems reading Space group on PCR file ";
const char* const Msg_Atoms = " => Problems reading Atoms on PCR file ";

void set_error(const std::string& text) {
  Input_Error = true;
  Input_Error_Text = text.substr(0, 150);
}


// The work line cut before its first "#" when the "#" stands after column 1.
std::string without_comment(std::string w) {
  const auto p = w.find('#');
  if (p != std::string::npos && p > 0) w.resize(p);
  return w;
}

// First line of from..to whose work line is neither comment nor empty; 0 when none.
int next_value_line(const std::vector<std::string>& lines, int from, int to) {
  for (int i = from; i <= to; ++i) {
    const std::string w = pd::work_line(lines[i - 1]);
    if (!pd::is_comment(w) && !pd::is_empty(w)) return i;
  }
  return 0;
}

int numbers_of(const std::string& text, std::vector<double>& v, std::vector<int>& iv) {
  int n = 0;
  su::GETNUM(text, v, iv, n);
  return n;
}

// The first k numbers of v are finite (a number beyond the range of reals reads as infinite).
bool finite_numbers(const std::vector<double>& v, int k) {
  for (int i = 0; i < k; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}


}  // namespace

void Read_Pcr_Structure(const std::vector<std::string>& Lines, int N, Cell_Type& Cell,
                        SpaceGroup_Type& SpG, Xtal_Atom_List_Type& Atoms,
                        std::optional<std::string> Frame, std::optional<int> Phase) {
  KSX_Atoms::Free_Atom_List(Atoms);
  Atoms = Xtal_Atom_List_Type{};
  // Never look beyond the lines actually held.
  const int n = std::clamp(N, 0, static_cast<int>(Lines.size()));
  std::array<int, Max_Pcr_Phases + 1> table{};
  table.fill(n);
  table[0] = 1;

  // A negative count is no count of zero: no walk can reach it, so locating the phases fails.
  const int nph = pd::announced_phases(Lines, n);
  if (nph == 0) {
    set_error(Msg_No_Phase);
    return;
  }
  // The table ends phase 20 at the start of phase 21; later phases are not located.
  const int wanted = std::min(nph, Max_Pcr_Phases + 1);
  const std::vector<int> starts = pd::phase_starts(Lines, n, wanted);
  if (static_cast<int>(starts.size()) != wanted) {
    set_error(Msg_Locating);
    return;
  }
  for (std::size_t k = 0; k < starts.size(); ++k) table[k] = starts[k];

  // A phase beyond those located (within the table) selects line N alone; a number outside
  // the table is refused, since no entry of it can be read.
  const int phase = Phase.value_or(1);
  if (phase < 1 || phase > Max_Pcr_Phases) {
    set_error(" => Phase number " + std::to_string(phase) + " outside 1 to 20 in this PCR file");
    return;
  }
  const int first = table[phase - 1];
  const int last = table[phase];

  std::vector<double> v;
  std::vector<int> iv;

  // Cell: the value line after the column heading that names alpha and gamma.
  for (int i = first; i <= last; ++i) {
    const std::string& stored = Lines[i - 1];
    if (stored.find("alpha") == std::string::npos || stored.find("gamma") == std::string::npos)
      continue;
    const int k = next_value_line(Lines, i + 1, last);
    if (k > 0) {
      if (numbers_of(without_comment(pd::work_line(Lines[k - 1])), v, iv) != 6 ||
          !finite_numbers(v, 6)) {
        set_error(Msg_Cell);
        return;
      }
      KSX_Crystal_Metrics::set_crystal_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, Cell, Frame);
    }
    break;
  }

  // Space group: the text before the "<--Space" marker. A symbol the symmetry module cannot
  // build is reported in its own error state.
  for (int i = first; i <= last; ++i) {
    const std::string w = pd::work_line(Lines[i - 1]);
    if (pd::is_comment(w) || pd::is_empty(w)) continue;
    const std::string& stored = Lines[i - 1];
    const auto p = stored.find("<--Space");
    if (p == std::string::npos) continue;
    const std::string symbol = fixfmt::trimmed(fixfmt::pad(std::string_view(stored).substr(0, p), 20));
    if (pd::is_empty(symbol)) {
      set_error(Msg_Space_Group);
      return;
    }
    cs::Set_SpaceGroup(symbol, SpG);
    break;
  }

  // Number of atoms: first five characters of the value line after "!Nat".
  int nat = 0;
  for (int i = first; i <= last; ++i) {
    if (pd::work_line(Lines[i - 1]).compare(0, 4, "!Nat") != 0) continue;
    const int k = next_value_line(Lines, i + 1, last);
    if (k > 0 && numbers_of(pd::work_line(Lines[k - 1]).substr(0, 5), v, iv) > 0) nat = iv[0];
    break;
  }
  if (nat <= 0) return;

  // The count is read from five characters: the records it asks for are bounded. Records
  // not reached keep their initial values.
  bool failed = false;
  KSX_Atoms::Init_Atom_List(nat, Atoms, &failed);
  if (failed) {
    set_error(Msg_Atoms);
    return;
  }
  int read = 0;
  int heading = 0;
  for (int i = first; i <= last && heading == 0; ++i) {
    const std::string w = pd::work_line(Lines[i - 1]);
    if (w.find("!Atom") != std::string::npos && w.find("Typ") != std::string::npos) heading = i;
  }

  if (heading > 0) {
    int skip = 0;
    for (int i = heading + 1; i <= last && read < nat; ++i) {
      std::string w = pd::work_line(Lines[i - 1]);
      if (pd::is_comment(w) || pd::is_empty(w)) continue;
      if (skip > 0) {
        --skip;
        continue;
      }
      Xtal_Atom_Type& atom = Atoms.Atom[read];
      w = without_comment(w);
      std::string word;
      su::cutst(w, nullptr, &word);
      atom.Label = fixfmt::trimmed(word.substr(0, std::min<std::size_t>(10, word.size())));
      su::cutst(w, nullptr, &word);
      atom.Chem_Symbol = fixfmt::trimmed(word.substr(0, std::min<std::size_t>(2, word.size())));
      const int count = numbers_of(w, v, iv);
      if (count < 5 || !finite_numbers(v, 5)) {
        set_error(Msg_Atoms);
        return;
      }
      atom.X = {v[0], v[1], v[2]};
      atom.Mult = cs::get_multip_pos(atom.X, SpG);
      atom.Biso = v[3];
      atom.Occ = v[4];
      atom.Thermal_Type = "isotr";
      atom.U_Kind = "beta";
      skip = 1;
      if (count >= 8 && iv[7] == 2) {
        // The six betas stand on the line after the atom's codes line, taken without a count
        // check; a line beyond the N lines gives zeros.
        atom.Thermal_Type = "aniso";
        std::vector<double> b;
        std::vector<int> ib;
        if (i + 2 <= n) numbers_of(Lines[i + 1], b, ib);
        b.resize(std::max<std::size_t>(b.size(), 6), 0.0);
        for (int k = 0; k < 6; ++k) atom.U[k] = b[k];
        skip = 3;
      }
      ++read;
    }
  }
}

}  // namespace KSX_Structure_Input
