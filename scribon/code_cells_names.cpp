// The refined-name lists of the code cells: the names of the refined parameters of one kind of
// code, in the order the constraints and restraints dialogs show them.
#include <cmath>
#include <functional>

#include "scribon/code_cells.h"
#include "scribon/code_walk.h"
#include "scribon/param_names.h"
#include "scribon/scribon_state.h"
#include "tavrel/control_data/control_data.h"
#include "text/ksx_string_utilities.h"

namespace scribon {

namespace {

bool names_parameter(double code) { return std::lround(std::fabs(code)) / 10 != 0; }

}  // namespace

void Walk_Code_Kind(int kind, const Code_Visit& visit) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  switch (kind) {
    case 0:
      for (int i = 1; i <= J.Control.Pattern_Count; ++i)
        for (int s = 1; s <= Pattern_Code_Slots; ++s)
          visit(J.Control.Pattern_Params.Code(s, i), [=] { return Get_Pattern_Param_Name(s, i); });
      break;
    case 1: {
      int before = 0;
      for (int p = 1; p <= J.Control.Nph; ++p) {
        // A negative atom count takes no atoms: added, it would move the later phases' atoms
        // before the first of the table (a read out of range).
        const int nat = std::max(J.Control.Phase_Flags(p).Nat, 0);
        for (int a = before + 1; a <= before + nat && a <= NATS; ++a)
          for (int s = 1; s <= NAT_P; ++s)
            visit(J.Control.Atom_Params.Code(a, s), [=] { return Get_Atom_Param_Name(a, s, p); });
        before += nat;
      }
      break;
    }
    case 2:
      for (int i = 1; i <= J.Control.Pattern_Count; ++i)
        for (int p = 1; p <= J.Control.Nph; ++p)
          for (int s = 1; s <= MPAR; ++s)
            visit(J.Control.Phase_Pattern_Params.Code(p, s, i), [=] { return Get_Phase_Param_Name(p, s, i); });
      break;
    case 3:
      // No more vectors than the arrays hold: a larger Nvk would read past their end.
      for (int p = 1; p <= J.Control.Nph; ++p)
        for (int v = 1; v <= std::min(J.Control.Phase_Flags(p).Nvk, Max_Prop_Vectors); ++v)
          for (int c = 1; c <= 3; ++c)
            visit(J.Control.Prop_Vectors.Code(c, v, p), [=] { return Get_Kvec_Param_Name(p, v, c); });
      break;
    default: break;
  }
}

int Code_Kind_Index(const std::string& kind) {
  const std::string k = KSX_String_Utilities::l_case(kind.substr(0, 2));
  if (k == "gl") return 0;
  if (k == "xl") return 1;
  if (k == "pa") return 2;
  if (k == "nv") return 3;
  return -1;
}


Refined_Name_List* Refined_List_Of(Scribon_State& S, const std::string& kind) {
  switch (Code_Kind_Index(kind)) {
    case 0: return &S.Cells.Refined_Glb;
    case 1: return &S.Cells.Refined_Xl;
    case 2: return &S.Cells.Refined_Par;
    case 3: return &S.Cells.Refined_Nvk;
    default: return nullptr;
  }
}

void Build_Refined_Name_List(Scribon_State& S, const std::string& kind) {
  Refined_Name_List* list = Refined_List_Of(S, kind);
  if (list == nullptr) return;
  const int k = Code_Kind_Index(kind);
  int count = 0;
  Walk_Code_Kind(k, [&](double code, const auto&) { count += names_parameter(code) ? 1 : 0; });
  list->Count = count;
  if (count == 0) return;
  list->Names.clear();
  list->Names.reserve(static_cast<std::size_t>(count));
  list->Allocated = true;
  Walk_Code_Kind(k, [&](double code, const auto& name) {
    if (names_parameter(code)) list->Names.push_back(name());
  });
}

void Free_Refined_Name_Lists(Scribon_State& S) {
  for (Refined_Name_List* l : {&S.Cells.Refined_Glb, &S.Cells.Refined_Xl, &S.Cells.Refined_Par, &S.Cells.Refined_Nvk}) {
    if (!l->Allocated) continue;
    l->Names.clear();
    l->Names.shrink_to_fit();
    l->Allocated = false;
  }
}

}  // namespace scribon
