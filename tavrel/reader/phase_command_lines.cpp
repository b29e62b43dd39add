// Lines of a phase's COMMANDS block: layered structures, options of the magnetic calculation,
// magnetic domains, the cell content of the run, and the reflection files of FILE_HKL lines.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "reflections/ksx_scattering_tables.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reader/pcr_input.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/model/reflection_lists_types.h"
#include "tavrel/job/refinement_job.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"
#include "text/text_lines.h"

namespace tavrel {

namespace {

constexpr std::size_t npos = std::string::npos;

std::string i3(int v) { return fixfmt::I(v, 3); }

std::vector<std::string> words_of(std::string_view s) {
  std::vector<std::string> w;
  std::size_t k = 0;
  while (k < s.size()) {
    while (k < s.size() && (s[k] == ' ' || s[k] == '\t')) ++k;
    const std::size_t b = k;
    while (k < s.size() && s[k] != ' ' && s[k] != '\t') ++k;
    if (k > b) w.emplace_back(s.substr(b, k - b));
  }
  return w;
}

// CONTENT pairs (symbol, count) from column 8 of the line as written.
void content_line(job::Refinement_Job& J, int p, const std::string& line) {
  const std::vector<std::string> w = words_of(line.size() > 7 ? std::string_view(line).substr(7) : std::string_view{});
  std::array<Content_Entry, Max_Content_Species> entries{};
  for (int k = 0; k < Max_Content_Species; ++k) {
    const std::size_t s = 2 * static_cast<std::size_t>(k);
    if (s >= w.size()) break;  // missing pairs: blank symbol, count 0
    int count = 0;
    if (w[s].size() > 2 || s + 1 >= w.size() || !pcr::Read_Int(w[s + 1], count) ||
        w[s + 1].find_first_of(".eEdD") != npos) {
      // Reading stops at a pair that cannot be read: the symbols and counts before it are
      // taken, the count of species and the element numbers stay as they were.
      for (int j = 0; j < k; ++j) {
        Content_Entry& e = J.Reader.Cell_Content[static_cast<std::size_t>(j)];
        e.Symbol = entries[static_cast<std::size_t>(j)].Symbol;
        e.Count = entries[static_cast<std::size_t>(j)].Count;
      }
      return;
    }
    entries[static_cast<std::size_t>(k)] = {w[s], count, 0};
  }
  for (std::size_t j = 0; j < entries.size(); ++j) {
    J.Reader.Cell_Content[j].Symbol = entries[j].Symbol;
    J.Reader.Cell_Content[j].Count = entries[j].Count;
  }
  if (J.Reader.Cell_Content[0].Count != 0) {
    int n = 0;
    while (n < Max_Content_Species && J.Reader.Cell_Content[static_cast<std::size_t>(n)].Count != 0) ++n;
    J.Reader.N_species = n;
  }
  for (int k = 0; k < J.Reader.N_species; ++k) {
    Content_Entry& e = J.Reader.Cell_Content[static_cast<std::size_t>(k)];
    std::string symbol;
    int z = 0;
    KSX_Scattering_Tables::Lookup_Chem_Symbol(e.Symbol, symbol, &z);
    e.Symbol = fixfmt::trimmed(symbol);
    e.Z = z;
  }
  J.Reader.Content_Given(p) = 1;
}

// Set number of the phase's MAGDOM lines: one after the last earlier phase that has a set.
int domain_set_number(job::Refinement_Job& J, int p) {
  for (int q = p - 1; q >= 1; --q)
    if (J.Control.Phase_Flags(q).MagDom_Set != 0) return J.Control.Phase_Flags(q).MagDom_Set + 1;
  return 1;
}

// The real after the last comma of a magnetic operator text (its phase); 0 when none.
double operator_phase(std::string_view text) {
  const std::size_t c = text.rfind(',');
  if (c == npos) return 0.0;
  std::vector<double> v;
  return pcr::Read_Reals(text.substr(c + 1), 1, v) == 1 ? v[0] : 0.0;
}

bool magdom_line(job::Refinement_Job& J, int p, const std::string& u) {
  const int s = domain_set_number(J, p);
  if (s > Max_Magnetic_Domain_Sets) return true;  // stored only
  Phase_Flags_Type& ph = J.Control.Phase_Flags(p);
  Magnetic_Domain_Set& set = J.Control.Magnetic_Domain_Sets(s);
  if (ph.MagDom_Set != s) set = Magnetic_Domain_Set{};
  ph.MagDom_Set = s;
  if (set.Count >= Max_Magnetic_Domains) return true;
  const int n = ++set.Count;
  if (u.find("TWIN") != npos) set.Twin = true;
  const std::size_t k = u.find("MAGDOM");
  const std::size_t q = u.find(':');
  const bool translated = u.find("MAGDOMT") != npos;
  const std::size_t from = k + (translated ? 8 : 7);
  // The operator text ends before the ":"; a line without one has an empty text.
  std::string text;
  if (q != npos && q > from) text = u.substr(from, std::min<std::size_t>(q - from, 30));
  std::array<std::array<int, 3>, 3> rot{};
  if (translated) {
    std::array<double, 3> tr{};
    KSX_Crystallographic_Symmetry::read_xsym(text, 1, rot, tr, false);
    for (int c = 1; c <= 3; ++c) set.Translation(c, n) = tr[static_cast<std::size_t>(c - 1)];
    set.Translated = true;
  } else {
    // The moment operator u,v,w may carry its phase as a fourth item; without it the phase
    // is 0 (the library routine takes a fourth item as a time-reversal sign).
    const bool with_phase = std::count(text.begin(), text.end(), ',') >= 3;
    int sign = 0;
    KSX_Crystallographic_Symmetry::read_msymm(with_phase ? text : text + ",1", rot, sign, false);
    for (int c = 1; c <= 3; ++c) set.Translation(c, n) = 0.0;
    if (with_phase && operator_phase(text) > 0.001) set.Chiral = true;
  }
  KSX_Crystallographic_Symmetry::Symm_Error = false;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      set.Rotation(i, j, n) = rot[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
  const std::string rest = q == npos ? u : u.substr(q + 1);
  std::vector<double> v;
  const int want = set.Chiral ? 4 : 2;
  if (pcr::Read_Reals(rest, want, v) != want) {
    pcr::Content_Error(J, {" Error reading population of magnetic domains. Phase: " + i3(p)});
    return false;
  }
  if (set.Chiral) {
    set.Population(1, n) = v[0];
    set.Population(2, n) = v[1];
    set.Code(1, n) = pcr::Code_Word(J, v[2]);
    set.Code(2, n) = pcr::Code_Word(J, v[3]);
  } else {
    set.Population(1, n) = v[0];
    set.Code(1, n) = pcr::Code_Word(J, v[1]);
  }
  return true;
}

}  // namespace

void Interpret_Phase_Command(job::Refinement_Job& J, int p, const std::string& line) {
  const std::string u = KSX_String_Utilities::u_case(pcr::Left(line));
  if (u.find("CONTENT") != npos) content_line(J, p, line);
  static constexpr const char* const layers[3] = {"LAYER_A", "LAYER_B", "LAYER_C"};
  for (int axis = 1; axis <= 3; ++axis) {
    const std::size_t at = u.find(layers[axis - 1]);
    if (at == npos) continue;
    J.Reflections.Layer_Axis(p) = axis;
    int order = 0;
    const std::string rest = u.substr(at + 7);
    const std::string first = pcr::Word(rest, 0);
    // The order of the enlarged cell is a positive whole number.
    if (!pcr::Read_Int(rest, order) || first.find_first_of(".EDed") != npos || order < 1) {
      pcr::Content_Error(J, {" Error reading the order of the supercell in layered structure. Phase: " + i3(p)});
      return;
    }
    J.Reflections.Layer_Order(p) = order;
    return;
  }
  if (u.find("MAG_MERGE") != npos) {
    J.Reader.Mag_Merge(p) = 1;
  } else if (u.find("EFF_MOMENT") != npos) {
    J.Reflections.Eff_Moment(p) = 1;
  } else if (u.find("SAVE_MAG_STRF") != npos) {
    J.Reader.Save_Mag_Strf(p) = 1;
  } else if (u.find("MAGDOM") != npos) {
    magdom_line(J, p, u);
  }
}

void Apply_Hkl_File_Commands(job::Refinement_Job& J, int p) {
  for (int i = 1; i <= J.Control.Ncmd(p) && i <= Max_Command_Lines; ++i) {
    const std::string& l = J.Control.Cmd_Lines(i, p);
    const std::string u = KSX_String_Utilities::u_case(pcr::Left(l));
    if (u.substr(0, 8) != "FILE_HKL") continue;
    int pat = 1;
    if (l.size() <= 8 || !pcr::Read_Int(std::string_view(l).substr(8), pat)) pat = 1;
    const std::string t = pcr::Trim(l);
    const std::size_t blank = t.find_last_of(" \t");
    const std::string name = blank == npos ? t : t.substr(blank + 1);
    if (pat < 1 || pat > NPATT) {
      pcr::Content_Error(J, {" Wrong pattern number in FILE_HKL command of Phase: " + i3(p)});
      return;
    }
    if (pcr::Nul_In_File_Name(J, name)) return;
    J.Control.Hkl_File(p, pat) = name;
  }
}

std::string Hkl_File_Header(job::Refinement_Job& J, const std::string& name, const std::string& checking) {
  std::error_code ec;
  std::ifstream in;
  if (std::filesystem::is_regular_file(name, ec)) in.open(name);
  if (!in.is_open()) Write_Message_Stop(J, " => Error opening the file " + name + " when checking " + checking, true);
  std::string line;
  for (int k = 1; k <= 2; ++k)
    if (!file_units::get_line(in, line)) return {};
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line.substr(0, 512);
}

void Apply_Hkl_File_Space_Group(job::Refinement_Job& J, int p, std::string& symbol) {
  // The symbol without the word that marks a Hall symbol: the files hold it without that word.
  std::string own = pcr::Trim(symbol);
  if (KSX_String_Utilities::u_case(own.substr(0, 4)) == "HALL") own = pcr::Trim(own.substr(4));
  for (int i = 1; i <= J.Control.Pattern_Count; ++i) {
    const std::string name = pcr::Trim(J.Control.Hkl_File(p, i));
    if (name.empty()) continue;
    const std::string line = Hkl_File_Header(J, name, "space group");
    const std::size_t colon = line.find(':');
    if (colon == npos) continue;
    const std::size_t semi = line.find(';', colon + 1);
    if (semi == npos) continue;
    std::string theirs = pcr::Trim(line.substr(colon + 1, semi - colon - 1));
    for (std::size_t k; (k = theirs.find("  ")) != npos;) theirs.erase(k, 1);
    // Another group, also one whose symbol holds this one ("P 21" and "P 2"), is the file's:
    // keeping "P 2" because it occurs in "P 21" would refine the intensities in the wrong group.
    if (!theirs.empty() && theirs != own) symbol = own = theirs.substr(0, 20);
  }
}

}  // namespace tavrel
