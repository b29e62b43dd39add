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

// The stems of pattern and atom names: the refinement program's words and the editor's own
// (background "Bck_" of every pattern, form factors "FF").
std::vector<std::pair<std::string, int>> with(const std::vector<tavrel::Param_Word>& words,
                                              std::pair<std::string, int> more) {
  std::vector<std::pair<std::string, int>> v;
  for (const tavrel::Param_Word& w : words) v.push_back({w.word, w.slot});
  v.push_back(std::move(more));
  return v;
}

// The phase-pattern stems with their slots.
const std::vector<std::pair<std::string, int>>& phase_stems() {
  static const std::vector<std::pair<std::string, int>> table = [] {
    std::vector<std::pair<std::string, int>> t = {
        {"Scale1", 1},   {"Scale", 1},    {"Scale2", 2},   {"Bover", 2},    {"Scale3", 3},   {"Sig-2", 3},
        {"U-left", 3},   {"U-cagl", 3},   {"Scale4", 4},   {"Sig-1", 4},    {"V-left", 4},   {"V-cagl", 4},
        {"Scale5", 5},   {"Sig-0", 5},    {"W-left", 5},   {"W-cagl", 5},   {"Cell_A", 6},   {"Cell_B", 7},
        {"Cell_C", 8},   {"Cell_D", 9},   {"Cell_E", 10},  {"Cell_F", 11},  {"Scale6", 12},  {"Or1", 12},
        {"Ext1", 13},    {"Or2", 13},     {"Ext2", 14},    {"Alpha0", 14},  {"Asym1", 14},   {"Ext3", 15},
        {"XTOF", 15},    {"X-left", 15},  {"X-tan", 15},   {"Ext4", 16},    {"YTOF", 16},    {"Y-left", 16},
        {"Y-cos", 16},   {"Ext5", 17},    {"ExtTOF", 17},  {"EtaPV", 17},   {"MPears", 17},  {"Ext6", 18},
        {"Strain1", 18}, {"Ext7", 19},    {"Strain2", 19}, {"LorStr", 33},  {"Scale20", 33}, {"Z1", 34},
        {"G-Size", 34},  {"Scale21", 34}, {"Beta0", 35},   {"Asym2", 35},   {"Alpha1", 36},  {"Asym3", 36},
        {"Scale22", 36}, {"Beta1", 37},   {"Asym4", 37},   {"Scale23", 37}, {"Shift1", 38},  {"Scale24", 38},
        {"Shift2", 39},  {"Shift3", 40},  {"TOF_Abs1", 41}, {"SL_asym", 41}, {"Shp1", 41},   {"TOF_Abs2", 42},
        {"DL_asym", 42}, {"Shp2", 42},    {"U-Lam2", 43},  {"V-Lam2", 44},  {"W-Lam2", 45},  {"Gam-2", 46},
        {"U-Rght", 46},  {"Gam-1", 47},   {"V-Rght", 47},  {"Gam-0", 48},   {"W-Rght", 48},  {"LStr", 49},
        {"EtaRght0", 49}, {"LSiz", 50},   {"X-Rght", 50},  {"Z0", 51},      {"L-Size", 51},  {"Size1", 51},
        {"Alph0t", 60},  {"Beta0t", 61},  {"Alph1t", 62},  {"Beta1t", 63},  {"D2_Shf", 64},  {"Shf", 64},
        {"D4_Shf", 70},  {"PO_MDol_", 85}, {"PO_Frac_", 86}, {"phZero", 95}, {"phSyCos", 96}, {"phSySin", 97},
        {"DHG2_ref", 98}, {"DHLo_ref", 99}, {"Shft_ref", 100}};
    for (int n = 3; n <= 15; ++n) {
      t.push_back({"Strain" + std::to_string(n), n + 17});
      t.push_back({"Scale" + std::to_string(n + 4), n + 17});
    }
    for (int n = 2; n <= 9; ++n) t.push_back({"Size" + std::to_string(n), n + 50});
    return t;
  }();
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
  if (tavrel::Codes_Decoded) return static_cast<int>(num);
  return tavrel::Code_Number(code);
}

}  // namespace

void Make_Pattern_Param_Name(int slot, int pattern, std::string& name) {
  static const char* const words[] = {"Zero",   "SyCos",   "SySin",   "Ztherm",   "Dtt1t",
                                      "Dtt2t",  "Xcross",  "Wcross",  "Lambda",   "P0_mabs",
                                      "Cp_mabs", "Tau_mabs", "Lambda_rat"};
  const bool other_unit = pattern >= 1 && pattern <= tavrel::NPATT && tavrel::Uni(pattern) != 0;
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
  tavrel::Build_Atom_Param_Names(atom, slot, phase, name, Name_Length);
  return name;
}

std::string Get_Phase_Param_Name(int phase, int slot, int pattern) {
  std::string name;
  tavrel::Build_Global_Param_Names(phase, slot, pattern, name, Name_Length);
  return name;
}

std::string Get_Kvec_Param_Name(int phase, int vector, int component) {
  if (phase < 1 || phase > tavrel::NPHT || vector < 1 || vector > tavrel::Max_Prop_Vectors) return "PVK_unknown";
  std::string name;
  tavrel::Build_PVK_Param_Names(phase, vector, component, name, Name_Length);
  return name;
}

int Build_Param_Names() {
  using namespace tavrel;
  // The highest number first, so that NAMPAR can hold every name.
  int highest = 0;
  auto top = [&](double code, double num) { highest = std::max(highest, number_of(code, num)); };
  int before = 0;
  for (int p = 1; p <= Nph; ++p) {
    const int nat = std::max(Phase_Flags(p).Nat, 0);
    for (int a = before + 1; a <= before + nat && a <= NATS; ++a)
      for (int s = 1; s <= NAT_P; ++s) top(Atom_Params.Code(a, s), Atom_Params.Num(a, s));
    before += nat;
    for (int v = 1; v <= std::min(Phase_Flags(p).Nvk, Max_Prop_Vectors); ++v)
      for (int c = 1; c <= 3; ++c) top(Prop_Vectors.Code(c, v, p), Prop_Vectors.Num(c, v, p));
  }
  for (int i = 1; i <= Num_Patterns; ++i) {
    for (int p = 1; p <= Nph; ++p)
      for (int s = 1; s <= MPAR; ++s) top(Phase_Pattern_Params.Code(p, s, i), Phase_Pattern_Params.Num(p, s, i));
    for (int s = 1; s <= Pattern_Code_Slots; ++s) top(Pattern_Params.Code(s, i), Pattern_Params.Num(s, i));
  }
  if (highest <= 0 || highest == INT_MAX) return 0;
  if (NAMPAR.empty() || NAMPAR.ubound(1) < highest) NAMPAR = ksx::Array<std::string, 1>(highest);
  std::vector<char> named(static_cast<std::size_t>(highest) + 1, 0);
  auto visit = [&](double code, double num, auto&& build) {
    const int n = number_of(code, num);
    if (n < 1 || n > highest || named[static_cast<std::size_t>(n)]) return;
    named[static_cast<std::size_t>(n)] = 1;
    NAMPAR(n) = build();
  };
  before = 0;
  for (int p = 1; p <= Nph; ++p) {
    const int nat = std::max(Phase_Flags(p).Nat, 0);
    for (int a = before + 1; a <= before + nat && a <= NATS; ++a)
      for (int s = 1; s <= NAT_P; ++s)
        visit(Atom_Params.Code(a, s), Atom_Params.Num(a, s), [&] { return Get_Atom_Param_Name(a, s, p); });
    before += nat;
    for (int v = 1; v <= std::min(Phase_Flags(p).Nvk, Max_Prop_Vectors); ++v)
      for (int c = 1; c <= 3; ++c)
        visit(Prop_Vectors.Code(c, v, p), Prop_Vectors.Num(c, v, p), [&] { return Get_Kvec_Param_Name(p, v, c); });
  }
  for (int i = 1; i <= Num_Patterns; ++i) {
    for (int p = 1; p <= Nph; ++p)
      for (int s = 1; s <= MPAR; ++s)
        visit(Phase_Pattern_Params.Code(p, s, i), Phase_Pattern_Params.Num(p, s, i),
              [&] { return Get_Phase_Param_Name(p, s, i); });
    for (int s = 1; s <= Pattern_Code_Slots; ++s)
      visit(Pattern_Params.Code(s, i), Pattern_Params.Num(s, i), [&] { return Get_Pattern_Param_Name(s, i); });
  }
  return highest;
}

void Decode_Param_Name(std::string_view name_in, Decoded_Param& d, int& status) {
  using namespace tavrel;
  d = Decoded_Param{};
  status = 0;
  const std::string name = fixfmt::trimmed(tavrel::pcr::Left(name_in));
  const std::string up = upper(name);
  const std::string first2 = name.substr(0, std::min<std::size_t>(2, name.size()));
  const std::size_t pat = name.find("_pat");
  const std::size_t ph = name.find("_ph");
  auto read = [&](std::size_t from, std::size_t to, int& v) {
    if (!tavrel::Param_Number_In(name, from, to, v)) status = Name_Read_Error;
  };

  if (pat != npos && ph != npos) {
    d.Kind = 3;
    read(ph + 3, pat, d.Phase);
    read(pat + 4, name.size(), d.Pattern);
    // A name the builder gives for this phase and pattern decodes to the slot that gave it
    // (numbered stems and the further parameters among them); other names by their stem.
    if (status == 0 && d.Phase >= 1 && d.Phase <= NPHT && d.Pattern >= 1 && d.Pattern <= NPATT)
      for (int s = 1; s <= MPAR; ++s)
        if (tavrel::Same_Param_Name(Get_Phase_Param_Name(d.Phase, s, d.Pattern), up)) {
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
    static const auto table = with(tavrel::Pattern_Param_Words, {"Bck_", 14});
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
  if (status != 0) return;
  if (d.Phase < 1 || d.Phase > Nph || Phase_Flags(d.Phase).Nat < 1) return fail(d, status);
  const int first = tavrel::First_Atom_Of_Phase(d.Phase);
  const int last = std::min(first + Phase_Flags(d.Phase).Nat - 1, NATS);
  // A built name decodes to the atom and slot that gave it, whatever labels contain others.
  for (int a = first; a <= last; ++a)
    for (int s = 1; s <= NAT_P; ++s)
      if (tavrel::Same_Param_Name(Get_Atom_Param_Name(a, s, d.Phase), up)) {
        d.Slot = s;
        d.Atom_Number = a;
        return;
      }
  static const auto table = with(tavrel::Atom_Param_Words, {"FF", 19});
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
    if (!between.empty() && fixfmt::trimmed(Atom_Label(a)) == between) {
      d.Atom_Number = a;
      return;
    }
  for (int a = first; a <= last; ++a) {
    const std::string label = fixfmt::trimmed(Atom_Label(a));
    if (!label.empty() && name.find(label) != npos) {
      d.Atom_Number = a;
      return;
    }
  }
  fail(d, status);
}

double* Code_At(const Decoded_Param& d) {
  using namespace tavrel;
  switch (d.Kind) {
    case 1:
      if (d.Slot < 1 || d.Slot > NGL || d.Pattern < 1 || d.Pattern > NPATT) return nullptr;
      return &Pattern_Params.Code(d.Slot, d.Pattern);
    case 2:
      if (d.Slot < 1 || d.Slot > NAT_P || d.Atom_Number < 1 || d.Atom_Number > NATS) return nullptr;
      return &Atom_Params.Code(d.Atom_Number, d.Slot);
    case 3:
      if (d.Slot < 1 || d.Slot > MPAR || d.Phase < 1 || d.Phase > NPHT || d.Pattern < 1 || d.Pattern > NPATT)
        return nullptr;
      return &Phase_Pattern_Params.Code(d.Phase, d.Slot, d.Pattern);
    case 4:
      if (d.Slot < 1 || d.Slot > 3 || d.Vector < 1 || d.Vector > Max_Prop_Vectors || d.Phase < 1 || d.Phase > NPHT)
        return nullptr;
      return &Prop_Vectors.Code(d.Slot, d.Vector, d.Phase);
    default: return nullptr;
  }
}

}  // namespace scribon
