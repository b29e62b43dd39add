// The relations of the constraints dialog built from the codes, and the list operations the
// dialog changes them with.
#include "scribon/constraint_relations.h"

#include <algorithm>
#include <functional>

#include "scribon/code_cells.h"
#include "scribon/code_walk.h"
#include "scribon/param_names.h"
#include "scribon/scribon_state.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace scribon {

namespace {

std::string padded(const std::string& s, std::size_t n) {
  std::string t = s.substr(0, std::min(n, s.size()));
  t.resize(n, ' ');
  return t;
}

// Every code, in the order the members are listed: per pattern its phases' codes then its own,
// afterwards per phase its atoms' codes and then its vectors'.
void walk_all(const Code_Visit& visit) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  for (int i = 1; i <= J.Control.Pattern_Count; ++i) {
    for (int p = 1; p <= J.Control.Nph; ++p)
      for (int s = 1; s <= MPAR; ++s)
        visit(J.Control.Phase_Pattern_Params.Code(p, s, i), [=] { return Get_Phase_Param_Name(p, s, i); });
    for (int s = 1; s <= Pattern_Code_Slots; ++s)
      visit(J.Control.Pattern_Params.Code(s, i), [=] { return Get_Pattern_Param_Name(s, i); });
  }
  int before = 0;
  for (int p = 1; p <= J.Control.Nph; ++p) {
    // A negative atom count takes no atoms: added, it would move the later phases' atoms before
    // the first of the table (a read out of range); vectors past the arrays' 48 are not read.
    const int nat = std::max(J.Control.Phase_Flags(p).Nat, 0);
    for (int a = before + 1; a <= before + nat && a <= NATS; ++a)
      for (int s = 1; s <= NAT_P; ++s) visit(J.Control.Atom_Params.Code(a, s), [=] { return Get_Atom_Param_Name(a, s, p); });
    before += nat;
    for (int v = 1; v <= std::min(J.Control.Phase_Flags(p).Nvk, Max_Prop_Vectors); ++v)
      for (int c = 1; c <= 3; ++c) visit(J.Control.Prop_Vectors.Code(c, v, p), [=] { return Get_Kvec_Param_Name(p, v, c); });
  }
}

std::string nampar(int n) {
  auto& J = tavrel::job::Current();
  if (J.Arrays.NAMPAR.empty() || n < 1 || n > J.Arrays.NAMPAR.ubound(1)) return "";
  return J.Arrays.NAMPAR(n);
}

// Renumbers records from..count: identifiers by position, member identifiers after them.
void renumber(Relation_List& list, int from) {
  for (int r = from; r <= list.Count; ++r) {
    Constraint_Relation& rec = list.Records[static_cast<std::size_t>(r - 1)];
    rec.Identifier = r;
    for (int k = 1; k <= Max_Relation_Members; ++k)
      rec.Member_Ids[static_cast<std::size_t>(k - 1)] = k <= rec.Member_Count ? 1000 * r + k : 0;
  }
}

}  // namespace

std::string Factor_Text(double m, int width) {
  return fixfmt::trimmed(padded("Factor:" + fixfmt::F(m, 12, 4), static_cast<std::size_t>(width)));
}

Relation_List* Relation_List_Of(Scribon_State& S, const std::string& kind) {
  const int k = Code_Kind_Index(kind);
  return k < 0 ? nullptr : &S.Relations.Relation_Lists[static_cast<std::size_t>(k)];
}

void Allocate_Relation_Lists(Scribon_State& S, int npar) {
  for (Relation_List& l : S.Relations.Relation_Lists) {
    l.Records.assign(static_cast<std::size_t>(std::max(npar, 0)), Constraint_Relation{});
    l.Count = 0;
  }
  S.Relations.Relation_Marks.assign(static_cast<std::size_t>(std::max(npar, 0)) + 1, 0);
}

void Release_Relation_Lists(Scribon_State& S) {
  for (Relation_List& l : S.Relations.Relation_Lists) l = Relation_List{};
  S.Relations.Relation_Marks.clear();
}

void Build_Constraint_Relations(Scribon_State& S, const std::string& kind) {
  const int k = Code_Kind_Index(kind);
  if (k < 0) return;
  Relation_List& list = S.Relations.Relation_Lists[static_cast<std::size_t>(k)];
  std::fill(S.Relations.Relation_Marks.begin(), S.Relations.Relation_Marks.end(), 0);
  int r = 0;
  Walk_Code_Kind(k, [&](double x, const std::function<std::string()>&) {
    const int s = Count_Shared_Uses(x);
    if (s < 1 || (k == 3 && s > 50)) return;
    int n = 0;
    double m = 0.0;
    Split_Code(x, n, m);
    // The marks have one place per parameter named when the dialog opened: a code numbering a
    // parameter past them would read and write past their end.
    if (n < 1 || n >= static_cast<int>(S.Relations.Relation_Marks.size()) || S.Relations.Relation_Marks[static_cast<std::size_t>(n)] == 1) return;
    if (r >= static_cast<int>(list.Records.size())) return;
    ++r;
    Constraint_Relation& rec = list.Records[static_cast<std::size_t>(r - 1)];
    rec = Constraint_Relation{};
    rec.Identifier = r;
    rec.Title = padded(padded(nampar(n), 29) + Factor_Text(m), 50);
    // A parameter shared by more codes than the places of a relation lists the first of them.
    rec.Member_Count = std::min(s, Max_Relation_Members);
    for (int q = 1; q <= rec.Member_Count; ++q) rec.Member_Ids[static_cast<std::size_t>(q - 1)] = 1000 * r + q;
    list.Count = r;
    Fill_Relation_Members(S, kind, r, n);
    S.Relations.Relation_Marks[static_cast<std::size_t>(n)] = 1;
  });
  list.Count = r;
}

void Fill_Relation_Members(Scribon_State& S, const std::string& kind, int r, int n) {
  Relation_List* list = Relation_List_Of(S, kind);
  if (list == nullptr || r < 1 || r > static_cast<int>(list->Records.size())) return;
  Constraint_Relation& rec = list->Records[static_cast<std::size_t>(r - 1)];
  const std::string head = fixfmt::trimmed(nampar(n));
  int q = 0;
  walk_all([&](double y, const std::function<std::string()>& name_of) {
    int ny = 0;
    double m = 0.0;
    Split_Code(y, ny, m);
    if (ny == 0 || ny != n || q >= Max_Relation_Members) return;
    const std::string name = name_of();
    if (fixfmt::trimmed(name) == head) return;
    rec.Member_Texts[static_cast<std::size_t>(q++)] = padded(padded(name, 27) + Factor_Text(m), 50);
  });
}

void Append_Relation_Member(const std::string& text, int r, Relation_List& list) {
  if (r < 1 || r > list.Count) return;
  Constraint_Relation& rec = list.Records[static_cast<std::size_t>(r - 1)];
  // A relation has 50 member places: a 51st member would be written past them.
  if (rec.Member_Count >= Max_Relation_Members) return;
  const int c = ++rec.Member_Count;
  rec.Member_Ids[static_cast<std::size_t>(c - 1)] = 1000 * r + c;
  rec.Member_Texts[static_cast<std::size_t>(c - 1)] = padded(text, 50);
}

void Remove_Relation_Member(int r, int k, Relation_List& list) {
  if (r < 1 || r > list.Count) return;
  Constraint_Relation& rec = list.Records[static_cast<std::size_t>(r - 1)];
  if (rec.Member_Count < 2) return Remove_Relation(r, list);
  const int c = rec.Member_Count;
  // A place outside the members is no member to remove: place 0 would be read before the first
  // text, and a place past the count would remove the last member in its stead.
  if (k < 1 || k > c) return;
  for (int j = k; j < c; ++j)
    rec.Member_Texts[static_cast<std::size_t>(j - 1)] = rec.Member_Texts[static_cast<std::size_t>(j)];
  rec.Member_Texts[static_cast<std::size_t>(c - 1)] = std::string(50, ' ');
  rec.Member_Ids[static_cast<std::size_t>(c - 1)] = 0;
  rec.Member_Count = c - 1;
}

void Remove_Relation(int r, Relation_List& list) {
  if (r < 1 || r > list.Count) return;
  for (int j = r; j < list.Count; ++j)
    list.Records[static_cast<std::size_t>(j - 1)] = list.Records[static_cast<std::size_t>(j)];
  list.Records[static_cast<std::size_t>(list.Count - 1)] = Constraint_Relation{};
  --list.Count;
  renumber(list, r);
}

}  // namespace scribon
