#include "tavrel/reader/phase_commands.h"

#include <cmath>
#include <string_view>

#include "tavrel/codes/code_words.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/messages.h"
#include "tavrel/reader/pcr_input.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace tavrel {

namespace {

constexpr std::size_t npos = std::string_view::npos;

std::string_view left_adjusted(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  return first == npos ? std::string_view{} : s.substr(first);
}

// The text from the second character after a keyword of length n found at position pos.
std::string_view after(std::string_view s, std::size_t pos, std::size_t n) {
  const std::size_t from = pos + n + 1;
  return from < s.size() ? s.substr(from) : std::string_view{};
}

// One DLIM entry: "DLIM" at pos, then the pattern number and the limit.
void dlim_entry(job::Refinement_Job& J, int phase, std::string_view line, std::size_t pos) {
  const std::string_view text = after(line, pos, 4);
  std::vector<double> v;
  const bool ok = pcr::Read_Reals(text, 2, v) == 2 && std::fabs(v[0]) < 1.0e9 &&
                 v[0] == std::trunc(v[0]);
  const int n_pat = ok ? static_cast<int>(v[0]) : 0;
  const double dlim = ok ? v[1] : 0.0;
  Write_Message(J, " Values of n_pat and dlim: " + fixfmt::I(n_pat, 3) + fixfmt::F(dlim, 8, 3));
  if (!ok) {
    Write_Message(J, " => W A R N I N G: Dlim not applied!");
    return;
  }
  if (n_pat >= 1 && n_pat <= NPATT) J.Control.Dlim(n_pat, phase) = dlim;
}

// Every DLIM entry of a text: the first at first_pos, each further one searched from the
// second character after the previous keyword's last letter.
void dlim_entries(job::Refinement_Job& J, int phase, std::string_view line, std::size_t first_pos) {
  std::size_t pos = first_pos;
  while (pos != npos) {
    dlim_entry(J, phase, line, pos);
    pos = line.find("DLIM", pos + 5);
  }
}

double multiplier(std::string_view text) {
  std::vector<double> v;
  return pcr::Read_Reals(text, 1, v) == 1 ? v[0] : 1.0;
}

// The label after an underscore: up to the first blank, at most 6 characters.
void append_label(std::vector<std::string>& list, std::string_view text) {
  const std::size_t end = text.find(' ');
  std::string label(text.substr(0, std::min<std::size_t>(end == npos ? text.size() : end, 6)));
  if (static_cast<int>(list.size()) < Max_Command_Labels) list.push_back(label);
}

void append_labels(std::vector<std::string>& list, std::string_view line, std::string_view key) {
  for (std::size_t pos = line.find(key); pos != npos; pos = line.find(key, pos + 1))
    append_label(list, line.substr(pos + key.size()));
}

struct Label_Lists {
  std::vector<std::string>*xyz, *x, *y, *z, *b;
};

// The tests of a VARY or FIX command line; the multipliers are taken for VARY only.
void vary_fix_line(std::string_view line, bool& flag_xyz, bool& flag_b, bool& flag_cell,
                   double* mult_xyz, double* mult_b, const Label_Lists& lists) {
  if (const std::size_t x = line.find("xyz"); x != npos && (x + 3 >= line.size() || line[x + 3] != '_')) {
    flag_xyz = true;
    if (mult_xyz) *mult_xyz = multiplier(after(line, x, 3));
  }
  if (const std::size_t b = line.find('b'); b != npos && (b + 1 >= line.size() || line[b + 1] != '_')) {
    flag_b = true;
    if (mult_b) *mult_b = multiplier(after(line, b, 1));
  }
  if (line.find("cell") != npos) flag_cell = true;
  append_labels(*lists.xyz, line, "xyz_");
  append_labels(*lists.x, line, "x_");
  append_labels(*lists.y, line, "y_");
  append_labels(*lists.z, line, " z_");
  append_labels(*lists.b, line, "b_");
}

// Words of a command line from a column on (a quoted text one word), each cut to its length.
std::vector<std::string> words_from(std::string_view line, std::size_t column, int max_words,
                                    std::size_t length) {
  std::vector<std::string> words(static_cast<std::size_t>(max_words));
  int count = 0;
  if (line.size() >= column) KSX_String_Utilities::getword(line.substr(column - 1), words, count);
  words.resize(static_cast<std::size_t>(count));
  for (auto& w : words) w = w.substr(0, std::min(w.size(), length));
  return words;
}

void name_line(job::Refinement_Job& J, int phase, Phase_Command_State& st) {
  const std::string& line = J.Control.Phase_Name(phase);
  const std::size_t v = line.find("VARY");
  const std::size_t f = line.find("FIX");
  if (v != npos) {
    std::string_view part;
    if (f == npos) {
      part = std::string_view(line).substr(v);
    } else if (f >= v) {
      part = std::string_view(line).substr(v, f - v + 1);  // up to and including column f
    }
    if (const std::size_t x = part.find("xyz"); x != npos) {
      st.vary_xyz = true;
      st.mult_xyz = multiplier(after(line, v + x, 3));
    }
    if (const std::size_t b = part.find('b'); b != npos) {
      st.vary_b = true;
      st.mult_b = multiplier(after(line, v + b, 1));
    }
    if (part.find("cell") != npos) st.vary_cell = true;
  }
  if (f != npos) {
    const std::string_view part = std::string_view(line).substr(f);
    if (part.find("xyz") != npos) st.fix_xyz = true;
    if (part.find('b') != npos) st.fix_b = true;
    if (part.find("cell") != npos) st.fix_cell = true;
  }
}

// SAME: the pairs, the stored line without minus signs, one new number per pair.
void same_line(job::Refinement_Job& J, int phase, int i, std::string_view line, Phase_Command_State& st) {
  st.same_words = words_from(line, 10, Max_Same_Words, 12);
  std::string& stored = J.Control.Cmd_Lines(i, phase);
  const std::size_t last = stored.find_last_not_of(' ');
  if (last != std::string::npos)
    for (std::size_t k = 0; k <= last; ++k)
      if (stored[k] == '-') stored[k] = ' ';
  const int pairs = static_cast<int>(st.same_words.size()) / 2;
  st.same_numbers.clear();
  for (int q = 1; q <= pairs; ++q) st.same_numbers.push_back(J.Codes.Highest_Code_Number + q);
  J.Codes.Highest_Code_Number += pairs;
}

}  // namespace

void Read_Phase_Name_Dlim(job::Refinement_Job& J, int phase) {
  const std::string& name = J.Control.Phase_Name(phase);
  dlim_entries(J, phase, name, name.find("DLIM"));
}

void Build_Phase_Command_State(job::Refinement_Job& J, int phase, Phase_Command_State& state) {
  state = Phase_Command_State{};
  name_line(J, phase, state);
  const Label_Lists vary{&state.vary_xyz_labels, &state.vary_x_labels, &state.vary_y_labels,
                         &state.vary_z_labels, &state.vary_b_labels};
  const Label_Lists fix{&state.fix_xyz_labels, &state.fix_x_labels, &state.fix_y_labels,
                        &state.fix_z_labels, &state.fix_b_labels};
  for (int i = 1; i <= J.Control.Ncmd(phase) && i <= Max_Command_Lines; ++i) {
    const std::string line(left_adjusted(J.Control.Cmd_Lines(i, phase)));
    const std::string key = fixfmt::pad(line.substr(0, std::min<std::size_t>(line.size(), 4)), 4);
    if (key == "DLIM") {
      dlim_entry(J, phase, line, 0);
      if (line.size() > 5) {
        const std::size_t next = line.find("DLIM", 5);
        if (next != npos) dlim_entries(J, phase, line, next);
      }
    } else if (key == "VARY") {
      vary_fix_line(line, state.vary_xyz, state.vary_b, state.vary_cell, &state.mult_xyz,
                    &state.mult_b, vary);
    } else if (key == "FIX_" && !J.Codes.Editor_Beta_Codes) {
      // The editor's build applies neither FIX_ nor SAME: it keeps the codes and the stored
      // line as the file gave them, so that a save writes them back unchanged.
      state.fix_species = words_from(line, 8, Max_Fix_Species, 4);
    } else if (key == "SAME" && !J.Codes.Editor_Beta_Codes) {
      same_line(J, phase, i, line, state);
    } else if (key == "FIX ") {
      vary_fix_line(line, state.fix_xyz, state.fix_b, state.fix_cell, nullptr, nullptr, fix);
    }
  }
}

}  // namespace tavrel
