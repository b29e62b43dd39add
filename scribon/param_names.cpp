// The editor's parameter names: the refinement program's builders for atoms, phases in patterns
// and propagation vectors, its own builder of pattern names (powder names for every pattern),
// and the decoder that turns a name back into its place in the control data.
#include "scribon/param_names.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "scribon/code_walk.h"
#include "tavrel/codes/code_words.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reader/parameter_names.h"
#include "tavrel/reader/pcr_input.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace scribon {

namespace {

constexpr std::size_t npos = std::string::npos;
constexpr int Name_Length = 20;

std::string upper(std::string_view s) { return KSX_String_Utilities::u_case(s); }

// A stem table: the refinement program's words, then the editor's own (the background "Bck_"
// of every pattern, form factors "FF").
std::vector<std::pair<std::string, int>> with(const std::vector<tavrel::Param_Word>& words,
                                              const std::vector<std::pair<std::string, int>>& more) {
  std::vector<std::pair<std::string, int>> v;
  for (const tavrel::Param_Word& w : words) v.push_back({w.word, w.slot});
  v.insert(v.end(), more.begin(), more.end());
  return v;
}

// The phase-pattern stems: the refinement program's words.
const std::vector<std::pair<std::string, int>>& phase_stems() {
  static const auto table = with(tavrel::Phase_Param_Words, {});
  return table;
}

// The longest stem that begins the upper-cased name: its text and slot ("" and 0 when none).
template <typename Table>
std::pair<std::string, int> longest_stem(const std::string& up, const Table& table) {
  std::pair<std::string, int> best{"", 0};
  for (const auto& entry : table) {
    const std::string stem{entry.first};
    if (stem.size() > best.first.size() && up.rfind(upper(stem), 0) == 0) best = {stem, entry.second};
  }
  return best;
}

void fail(Decoded_Param& d, int& status) {
  d = Decoded_Param{};
  status = 1;
}

// The parameter number a stored code names.
int number_of(double code, double num) {
  if (tavrel::job::Current().Codes.Codes_Decoded) return static_cast<int>(num);
  return tavrel::Code_Number(code);
}

}  // namespace

void Make_Pattern_Param_Name(int slot, int pattern, std::string& name) {
  static const char* const words[] = {"Zero",   "SyCos",   "SySin",   "Ztherm",   "Dtt1t",
                                      "Dtt2t",  "Xcross",  "Wcross",  "Lambda",   "P0_mabs",
                                      "Cp_mabs", "Tau_mabs", "Lambda_rat"};
  const bool other_unit = pattern >= 1 && pattern <= tavrel::NPATT && tavrel::job::Current().Control.Uni(pattern) != 0;
  std::string text;
  if (slot <= 0) {
    text = "GLB_unknown_pat" + std::to_string(pattern);
  } else if (slot <= 13) {
    std::string word = words[slot - 1];
    if (other_unit && slot == 2) word = "Dtt1";
    if (other_unit && slot == 3) word = "Dtt2";
    if (other_unit && slot == 9) word = "TOF_2Theta";
    text = word + "_pat" + std::to_string(pattern);
  } else {
    text = "Bck_" + std::to_string(slot - 14) + "_pat" + std::to_string(pattern);
  }
  if (text.size() > Name_Length) text = (text.substr(0, Name_Length) + " ..?").substr(0, Name_Length);
  name = text;
}

std::string Get_Pattern_Param_Name(int slot, int pattern) {
  std::string name;
  Make_Pattern_Param_Name(slot, pattern, name);
  return name;
}

std::string Get_Atom_Param_Name(int atom, int slot, int phase) {
  std::string name;
  tavrel::Build_Atom_Param_Names(tavrel::job::Current(), atom, slot, phase, name, Name_Length);
  return name;
}

std::string Get_Phase_Param_Name(int phase, int slot, int pattern) {
  std::string name;
  tavrel::Build_Global_Param_Names(tavrel::job::Current(), phase, slot, pattern, name, Name_Length);
  return name;
}

std::string Get_Kvec_Param_Name(int phase, int vector, int component) {
  if (phase < 1 || phase > tavrel::NPHT || vector < 1 || vector > tavrel::Max_Prop_Vectors) return "PVK_unknown";
  std::string name;
  tavrel::Build_PVK_Param_Names(phase, vector, component, name, Name_Length);
  return name;
}

int Build_Param_Names() {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  // The highest number first, so that NAMPAR can hold every name.
  int highest = 0;
  auto top = [&](double code, double num) { highest = std::max(highest, number_of(code, num)); };
  int before = 0;
  for (int p = 1; p <= J.Control.Nph; ++p) {
    // A negative atom count takes no atoms: added, it would move the later phases' atoms before
    // the first of the table (a read out of range); vectors past the arrays' 48 are not read.
    const int nat = std::max(J.Control.Phase_Flags(p).Nat, 0);
    for (int a = before + 1; a <= before + nat && a <= NATS; ++a)
      for (int s = 1; s <= NAT_P; ++s) top(J.Control.Atom_Params.Code(a, s), J.Control.Atom_Params.Num(a, s));
    before += nat;
    for (int v = 1; v <= std::min(J.Control.Phase_Flags(p).Nvk, Max_Prop_Vectors); ++v)
      for (int c = 1; c <= 3; ++c) top(J.Control.Prop_Vectors.Code(c, v, p), J.Control.Prop_Vectors.Num(c, v, p));
  }
  for (int i = 1; i <= J.Control.Pattern_Count; ++i) {
    for (int p = 1; p <= J.Control.Nph; ++p)
      for (int s = 1; s <= MPAR; ++s) top(J.Control.Phase_Pattern_Params.Code(p, s, i), J.Control.Phase_Pattern_Params.Num(p, s, i));
    for (int s = 1; s <= Pattern_Code_Slots; ++s) top(J.Control.Pattern_Params.Code(s, i), J.Control.Pattern_Params.Num(s, i));
  }
  if (highest <= 0 || highest == INT_MAX) return 0;
  if (J.Arrays.NAMPAR.empty() || J.Arrays.NAMPAR.ubound(1) < highest) J.Arrays.NAMPAR = ksx::Array<std::string, 1>(highest);
  std::vector<char> named(static_cast<std::size_t>(highest) + 1, 0);
  auto visit = [&](double code, double num, auto&& build) {
    const int n = number_of(code, num);
    if (n < 1 || n > highest || named[static_cast<std::size_t>(n)]) return;
    named[static_cast<std::size_t>(n)] = 1;
    tavrel::job::Current().Arrays.NAMPAR(n) = build();
  };
  before = 0;
  for (int p = 1; p <= J.Control.Nph; ++p) {
    // A negative atom count takes no atoms: added, it would move the later phases' atoms before
    // the first of the table (a read out of range); vectors past the arrays' 48 are not read.
    const int nat = std::max(J.Control.Phase_Flags(p).Nat, 0);
    for (int a = before + 1; a <= before + nat && a <= NATS; ++a)
      for (int s = 1; s <= NAT_P; ++s)
        visit(J.Control.Atom_Params.Code(a, s), J.Control.Atom_Params.Num(a, s), [&] { return Get_Atom_Param_Name(a, s, p); });
    before += nat;
    for (int v = 1; v <= std::min(J.Control.Phase_Flags(p).Nvk, Max_Prop_Vectors); ++v)
      for (int c = 1; c <= 3; ++c)
        visit(J.Control.Prop_Vectors.Code(c, v, p), J.Control.Prop_Vectors.Num(c, v, p), [&] { return Get_Kvec_Param_Name(p, v, c); });
  }
  for (int i = 1; i <= J.Control.Pattern_Count; ++i) {
    for (int p = 1; p <= J.Control.Nph; ++p)
      for (int s = 1; s <= MPAR; ++s)
        visit(J.Control.Phase_Pattern_Params.Code(p, s, i), J.Control.Phase_Pattern_Params.Num(p, s, i),
              [&] { return Get_Phase_Param_Name(p, s, i); });
    for (int s = 1; s <= Pattern_Code_Slots; ++s)
      visit(J.Control.Pattern_Params.Code(s, i), J.Control.Pattern_Params.Num(s, i), [&] { return Get_Pattern_Param_Name(s, i); });
  }
  return highest;
}

void Decode_Param_Name(std::string_view name_in, Decoded_Param& d, int& status) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  d = Decoded_Param{};
  status = 0;
  const std::string name = fixfmt::trimmed(tavrel::pcr::Left(name_in));
  const std::string up = upper(name);
  const std::string first2 = name.substr(0, std::min<std::size_t>(2, name.size()));
  const std::size_t pat = name.find("_pat");
  const std::size_t ph = name.find("_ph");
  // Each read sets the status to its own outcome: the status is that of the last read.
  auto read = [&](std::size_t from, std::size_t to, int& v) {
    status = tavrel::Param_Number_In(name, from, to, v) ? 0 : Name_Read_Error;
  };
  // A built name that is this name letter for letter (the case counts), and one the builder gave.
  auto is_built = [&](const std::string& built) { return built == name && tavrel::Same_Param_Name(built, up); };

  if (pat != npos && ph != npos) {
    d.Kind = 3;
    read(ph + 3, pat, d.Phase);
    read(pat + 4, name.size(), d.Pattern);
    // A name the builder gives for this phase and pattern decodes to the slot that gave it
    // (numbered stems and the further parameters among them); other names by their stem. By the
    // longest stem alone such a name would decode to another slot, or to none where a further
    // parameter's name begins with no stem, and a constraint or restraint chosen by it would go
    // to another parameter, or be shown and not written, without a word (a failure reported as
    // success). The names compare with their case: two further parameters may differ in it only.
    if (status == 0 && d.Phase >= 1 && d.Phase <= NPHT && d.Pattern >= 1 && d.Pattern <= NPATT)
      for (int s = 1; s <= MPAR; ++s)
        if (is_built(Get_Phase_Param_Name(d.Phase, s, d.Pattern))) {
          d.Slot = s;
          return;
        }
    d.Slot = longest_stem(up, phase_stems()).second;
    if (d.Slot == 0) fail(d, status);
    return;
  }
  if (pat != npos) {
    d.Kind = 1;
    read(pat + 4, name.size(), d.Pattern);
    static const auto table = with(tavrel::Pattern_Param_Words, {{"Bck_", 14}});
    const auto stem = longest_stem(up, table);
    if (stem.second == 0) return fail(d, status);
    if (stem.first == "Bck_") {
      int n = 0;
      if (tavrel::Param_Number_In(name, 4, pat, n)) d.Slot = 14 + n;
      else status = Name_Read_Error;
    } else {
      d.Slot = stem.second;
    }
    return;
  }
  if (first2 == "Kx" || first2 == "Ky" || first2 == "Kz") {
    d.Kind = 4;
    d.Slot = first2[1] - 'x' + 1;
    read(ph != npos ? ph + 3 : 2, name.size(), d.Phase);
    const std::size_t u = name.find('_');
    read(u == npos ? name.size() : u + 1, ph == npos ? name.size() : ph, d.Vector);
    return;
  }
  d.Kind = 2;
  read(ph != npos ? ph + 3 : 2, name.size(), d.Phase);
  if (d.Phase < 1 || d.Phase > J.Control.Nph || J.Control.Phase_Flags(d.Phase).Nat < 1) return fail(d, status);
  const int first = tavrel::First_Atom_Of_Phase(J, d.Phase);
  const int last = std::min(first + J.Control.Phase_Flags(d.Phase).Nat - 1, NATS);
  // A built name decodes to the atom and slot that gave it, whatever labels contain others. The
  // label's case counts here as in the search by label: "o1" and "O1" are two atoms.
  for (int a = first; a <= last; ++a)
    for (int s = 1; s <= NAT_P; ++s)
      if (is_built(Get_Atom_Param_Name(a, s, d.Phase))) {
        d.Slot = s;
        d.Atom_Number = a;
        return;
      }
  static const auto table = with(tavrel::Atom_Param_Words, {{"FF", 19}});
  const auto stem = longest_stem(up, table);
  if (stem.second == 0) return fail(d, status);
  std::size_t label_from = stem.first.size();
  if (stem.first == "FF") {
    const std::size_t u = name.find('_');
    int m = 0;
    if (tavrel::Param_Number_In(name, 2, u == npos ? name.size() : u, m)) d.Slot = 18 + m;
    else status = Name_Read_Error;
    label_from = u == npos ? name.size() : u + 1;
  } else {
    d.Slot = stem.second;
  }
  // The label is what stands between the stem and "_ph"; failing an exact one, the first atom
  // whose label occurs in the name.
  const std::string between = ph != npos && ph >= label_from ? name.substr(label_from, ph - label_from) : "";
  for (int a = first; a <= last; ++a)
    if (!between.empty() && fixfmt::trimmed(J.Control.Atom_Label(a)) == between) {
      d.Atom_Number = a;
      return;
    }
  for (int a = first; a <= last; ++a) {
    const std::string label = fixfmt::trimmed(J.Control.Atom_Label(a));
    if (!label.empty() && name.find(label) != npos) {
      d.Atom_Number = a;
      return;
    }
  }
  fail(d, status);
}

double* Code_At(const Decoded_Param& d) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  switch (d.Kind) {
    case 1:
      if (d.Slot < 1 || d.Slot > NGL || d.Pattern < 1 || d.Pattern > NPATT) return nullptr;
      return &J.Control.Pattern_Params.Code(d.Slot, d.Pattern);
    case 2:
      if (d.Slot < 1 || d.Slot > NAT_P || d.Atom_Number < 1 || d.Atom_Number > NATS) return nullptr;
      return &J.Control.Atom_Params.Code(d.Atom_Number, d.Slot);
    case 3:
      if (d.Slot < 1 || d.Slot > MPAR || d.Phase < 1 || d.Phase > NPHT || d.Pattern < 1 || d.Pattern > NPATT)
        return nullptr;
      return &J.Control.Phase_Pattern_Params.Code(d.Phase, d.Slot, d.Pattern);
    case 4:
      if (d.Slot < 1 || d.Slot > 3 || d.Vector < 1 || d.Vector > Max_Prop_Vectors || d.Phase < 1 || d.Phase > NPHT)
        return nullptr;
      return &J.Control.Prop_Vectors.Code(d.Slot, d.Vector, d.Phase);
    default: return nullptr;
  }
}

}  // namespace scribon
