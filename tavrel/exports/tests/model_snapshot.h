// A copy of the data-model fields that a control file carries, and their comparison: what a
// round trip (fill, write, reset, read, compare) or a repeated writing must keep.
#pragma once

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/run_state.h"
#include "text/fixed_format.h"

namespace tavrel::testing {

struct Model_Snapshot {
  std::map<std::string, double> numbers;
  std::map<std::string, std::string> texts;
};

inline Model_Snapshot take_snapshot() {
  Model_Snapshot s;
  auto num = [&](const std::string& key, double v) { s.numbers[key] = v; };
  auto txt = [&](const std::string& key, const std::string& v) { s.texts[key] = fixfmt::trimmed(v); };
  auto at = [](const std::string& name, std::initializer_list<int> idx) {
    std::string k = name + "(";
    for (int i : idx) k += std::to_string(i) + ",";
    k.back() = ')';
    return k;
  };
  txt("Title", Title);
  for (auto [k, v] : std::map<std::string, int>{{"Num_Patterns", Num_Patterns}, {"Nph", Nph}, {"Dum", Dum},
                                                {"Ias", Ias}, {"Nre", Nre}, {"Cry", Cry}, {"Mat", Mat},
                                                {"Pcr", Pcr}, {"NLI", NLI}, {"Rpa", Rpa}, {"Sym", Sym},
                                                {"Sho", Sho}, {"NCY", NCY}, {"Opt", Opt}, {"Aut", Aut},
                                                {"Refined_Count", Refined_Count}})
    num(k, v);
  for (auto [k, v] : std::map<std::string, double>{{"Eps", Eps}, {"R_at", R_at}, {"R_an", R_an},
                                                   {"R_pr", R_pr}, {"R_gl", R_gl}})
    num(k, v);
  for (int p = 1; p <= Num_Patterns; ++p) {
    const std::pair<const char*, ksx::Array<int, 1>*> pattern_ints[] = {
        {"Job", &Job},
        {"Npr", &Npr},
        {"Nba", &Nba},
        {"Nba_Sign", &Nba_Sign},
        {"Nex", &Nex},
        {"Nsc", &Nsc},
        {"Nor", &Nor},
        {"Iwg", &Iwg},
        {"Ilo", &Ilo},
        {"Res", &Res},
        {"Ste", &Ste},
        {"Uni", &Uni},
        {"Cor", &Cor},
        {"Anm", &Anm},
        {"Int", &Int},
        {"Ipr", &Ipr},
        {"Ppl", &Ppl},
        {"Ioc", &Ioc},
        {"Ls1", &Ls1},
        {"Ls2", &Ls2},
        {"Ls3", &Ls3},
        {"Prf", &Prf},
        {"Ins", &Ins},
        {"Hkl", &Hkl},
        {"Fou", &Fou},
        {"Ana", &Ana},
        {"Iabscor", &Iabscor},
        {"Ratio_Sign", &Ratio_Sign},
        {"MORE", &Pattern_More},
        {"IPAT", &IPAT}};
    for (const auto& [name, a] : pattern_ints) num(at(name, {p}), (*a)(p));
    const std::pair<const char*, ksx::Array<double, 1>*> pattern_reals[] = {
        {"Lambda1", &Lambda1},
        {"Lambda2", &Lambda2},
        {"Ratio", &Ratio},
        {"Bkpos", &Bkpos},
        {"Wdt", &Wdt},
        {"Cthm", &Cthm},
        {"muR", &muR},
        {"muR2", &muR2},
        {"AsyLim", &AsyLim},
        {"Rpolarz", &Rpolarz},
        {"Thmin", &Thmin},
        {"Step", &Step},
        {"Thmax", &Thmax},
        {"PSD", &PSD},
        {"Sent0", &Sent0},
        {"W_PAT", &W_PAT}};
    for (const auto& [name, a] : pattern_reals) num(at(name, {p}), (*a)(p));
    txt(at("File_Names", {p}), File_Names(p));
    txt(at("Data_Ext", {p}), Data_Ext(p));
    for (int i = 1; i <= NGL; ++i) {
      num(at("Pattern_Params.Value", {i, p}), Pattern_Params.Value(i, p));
      num(at("Pattern_Params.Code", {i, p}), Pattern_Params.Code(i, p));
    }
    for (int i = 1; i <= std::min(Nba(p), Max_Background_Points); ++i) num(at("Bkg_Pos", {i, p}), Bkg_Pos(i, p));
  }
  int atom = 1;
  for (int ph = 1; ph <= Nph; ++ph) {
    const Phase_Flags_Type& f = Phase_Flags(ph);
    txt(at("Phase_Name", {ph}), Phase_Name(ph));
    txt(at("Space_Group_Symbol", {ph}), Space_Group_Symbol(ph));
    for (auto [k, v] : std::map<std::string, int>{{"Nat", f.Nat}, {"Dis", f.Dis}, {"Ang", f.Ang}, {"Jbt", f.Jbt},
                                                  {"Isy", f.Isy}, {"Str", f.Str}, {"Furth", f.Furth},
                                                  {"Nvk", f.Nvk}, {"More", f.More}, {"Sol", f.Sol},
                                                  {"Size_Model", f.Size_Model}, {"Strain_Model", f.Strain_Model},
                                                  {"ModS", ModS(ph)}, {"N_Domains", f.N_Domains}})
      num(at(k, {ph}), v);
    num(at("ATZ", {ph}), ATZ(ph));
    for (int p = 1; p <= Num_Patterns; ++p) {
      num(at("Contributes", {ph, p}), Contributes(ph, p));
      if (Contributes(ph, p) == 0) continue;
      num(at("Irf", {ph, p}), Irf(ph, p));
      num(at("Phase_Npr", {ph, p}), Phase_Npr(ph, p));
      for (int k = 1; k <= 3; ++k) num(at("Pref_Axes", {k, 1, ph, p}), Pref_Axis(ph, p, 1, k));
      for (int k = 1; k <= 6; ++k) num(at("Cell_Constants", {ph, k, p}), Cell_Constants(ph, k, p));
      for (int i = 1; i <= MPAR; ++i) {
        if (i < 6 || i > 11) num(at("Phase_Pattern_Params.Value", {ph, i, p}), Phase_Pattern_Params.Value(ph, i, p));
        num(at("Phase_Pattern_Params.Code", {ph, i, p}), Phase_Pattern_Params.Code(ph, i, p));
      }
    }
    for (int k = 0; k < f.Nat; ++k, ++atom) {
      txt(at("Atom_Label", {atom}), Atom_Label(atom));
      txt(at("Atom_Typ", {atom}), Atom_Typ(atom));
      num(at("Atom_N_t", {atom}), Atom_N_t(atom));
      for (int i = 1; i <= NAT_P; ++i) {
        num(at("Atom_Params.Value", {atom, i}), Atom_Params.Value(atom, i));
        num(at("Atom_Params.Code", {atom, i}), Atom_Params.Code(atom, i));
      }
    }
  }
  for (int e = 1; e <= Nre && e <= static_cast<int>(ILI.size()); ++e) {
    const int n = ILI(e);
    num(at("ILI", {e}), n);
    if (n >= 1 && n <= static_cast<int>(VLIM1.size())) {
      num(at("VLIM1", {n}), VLIM1(n));
      num(at("VLIM2", {n}), VLIM2(n));
    }
  }
  for (std::size_t i = 0; i < Linear_Constraints.size(); ++i) {
    const Linear_Constraint& r = Linear_Constraints[i];
    const int k = static_cast<int>(i) + 1;
    txt(at("Linear_Constraint.Name", {k}), r.Name);
    num(at("Linear_Constraint.N", {k}), r.N);
    num(at("Linear_Constraint.Value", {k}), r.Value);
    num(at("Linear_Constraint.Sigma", {k}), r.Sigma);
    for (int c = 0; c < r.N && c < 10; ++c) {
      num(at("Linear_Constraint.Coeff", {k, c + 1}), r.Coeff[c]);
      num(at("Linear_Constraint.Param", {k, c + 1}), r.Param[c]);
    }
  }
  return s;
}

// The fields that differ (beyond tol, relative to max(1, |value|)), as "name: a / b".
inline std::vector<std::string> compare_snapshots(const Model_Snapshot& a, const Model_Snapshot& b,
                                                  double tol = 1e-5) {
  std::vector<std::string> d;
  for (const auto& [k, v] : a.numbers) {
    auto it = b.numbers.find(k);
    if (it == b.numbers.end())
      d.push_back(k + ": missing");
    else if (std::abs(it->second - v) > tol * std::max(1.0, std::abs(v)))
      d.push_back(k + ": " + std::to_string(v) + " / " + std::to_string(it->second));
  }
  for (const auto& [k, v] : a.texts) {
    auto it = b.texts.find(k);
    if (it == b.texts.end() || it->second != v)
      d.push_back(k + ": \"" + v + "\" / \"" + (it == b.texts.end() ? "" : it->second) + "\"");
  }
  return d;
}

}  // namespace tavrel::testing
