// Atom records and atom lists: initialisation, copy, release, Ueq and the pair keys.
#include <algorithm>
#include <exception>
#include <string>

#include "formats/ksx_atoms.h"

namespace KSX_Atoms {

namespace {

// The stem of a label: the text before its first "_", cut to 4 characters; none without "_".
std::optional<std::string> label_stem(std::string_view label) {
  const auto pos = label.find('_');
  if (pos == std::string_view::npos) return std::nullopt;
  return std::string(label.substr(0, std::min<std::size_t>(pos, 4)));
}

// One 4-character half of a pair key.
std::string key_half(std::string_view label) {
  const auto stem = label_stem(label);
  std::string half = stem ? *stem : std::string(label.substr(0, std::min<std::size_t>(label.size(), 4)));
  half.resize(4, ' ');
  return half;
}

std::string rtrim(std::string s) {
  const auto last = s.find_last_not_of(' ');
  s.erase(last == std::string::npos ? 0 : last + 1);
  return s;
}

}  // namespace

void init_err_atoms() {
  Atoms_Error = false;
  Atoms_Error_Text.clear();
}

void Init_Atom_Record(Xtal_Atom_Type& Atom) { Atom = Xtal_Atom_Type{}; }

void Init_Atom_List(int n, Xtal_Atom_List_Type& List, bool* err) {
  if (err) *err = false;
  List.N_Atoms = n;
  List.Atom = std::vector<Xtal_Atom_Type>{};
  try {
    List.Atom.resize(static_cast<std::size_t>(std::max(n, 0)));
  } catch (const std::exception&) {  // bad_alloc or length_error
    List.Atom = std::vector<Xtal_Atom_Type>{};
    List.N_Atoms = 0;
    if (err) *err = true;
  }
}

void Free_Atom_List(Xtal_Atom_List_Type& List) { List.Atom = std::vector<Xtal_Atom_Type>{}; }

void Copy_Atom_List(const Xtal_Atom_List_Type& Source, Xtal_Atom_List_Type& Target) {
  if (&Source == &Target) return;
  bool err = false;
  Init_Atom_List(Source.N_Atoms, Target, &err);
  if (err) return;
  // A source whose array is shorter than its count (released, say) gives fresh records there.
  const std::size_t n = std::min(Target.Atom.size(), Source.Atom.size());
  std::copy_n(Source.Atom.begin(), n, Target.Atom.begin());
}

void Set_Atom_Ueq(const Cell_Type& Cell, Xtal_Atom_List_Type& List) {
  // Bounded by the array as well as the count: a list whose count exceeds its array (released,
  // say) would otherwise be written past its end.
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(List.N_Atoms, 0)), List.Atom.size());
  for (std::size_t i = 0; i < n; ++i)
    List.Atom[i].Ueq = KSX_Crystal_Metrics::u_equiv(Cell, List.Atom[i].U);
}

std::string Make_Pair_Key(std::string_view Label1, std::string_view Label2) {
  return rtrim(key_half(Label1) + key_half(Label2));
}

bool Match_Pair_Key(std::string_view Label1, std::string_view Label2, std::string_view Key) {
  const auto s = label_stem(Label1);
  const auto t = label_stem(Label2);
  if (!s || !t) return false;
  std::string key(Key.substr(0, std::min<std::size_t>(Key.size(), 8)));
  key.resize(8, ' ');
  const std::string_view first(key.data(), 4);
  const std::string_view second(key.data() + 4, 4);
  const auto starts = [](std::string_view half, const std::string& stem) {
    return half.substr(0, stem.size()) == stem;
  };
  return (starts(first, *s) && starts(second, *t)) || (starts(second, *s) && starts(first, *t));
}

void Init_Atom_Ext_Record(Xtal_Atom_Ext_Type& Atom) { Atom = Xtal_Atom_Ext_Type{}; }

void Init_Atom_Ext_List(int n, Xtal_Atom_Ext_List_Type& List) {
  List.N_Atoms = n;
  List.Atom = std::vector<Xtal_Atom_Ext_Type>{};
  try {
    List.Atom.resize(static_cast<std::size_t>(std::max(n, 0)));
  } catch (const std::exception&) {
    List.Atom = std::vector<Xtal_Atom_Ext_Type>{};
    List.N_Atoms = 0;
  }
}

}  // namespace KSX_Atoms
