// Merging of equivalent integrated reflections: the unique reflections of the Fourier list of a
// single-crystal run (.mrg listing), and the merged intensities of a magnetic phase
// (_merged.int) whose reflections the data cannot tell apart.
#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "reflections/ksx_reflections_utilities.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/integrated_data.h"
#include "tavrel/reflections/merged_reflections.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

constexpr int Mrg_Unit = 201;

// Writes the records of a formatted text (separated by '\n') to a unit.
void put(int unit, const std::string& text) { file_units::write_line(unit, text); }

std::string code(job::Refinement_Job& J) { return fixfmt::trimmed(J.Status.File_Names(0)); }

}  // namespace

std::vector<Merge_Group> Merge_Groups(const std::vector<Merge_Entry>& e, const std::function<bool(int, int)>& equivalent,
                                      std::vector<int>& order, const std::function<void(int pos, int head)>& on_member) {
  const int N = static_cast<int>(e.size());
  order.resize(static_cast<std::size_t>(N));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return e[static_cast<std::size_t>(a)].stl < e[static_cast<std::size_t>(b)].stl; });
  auto at = [&](int pos) -> const Merge_Entry& { return e[static_cast<std::size_t>(order[static_cast<std::size_t>(pos)])]; };
  std::vector<int> mark(static_cast<std::size_t>(N), -1);
  std::vector<Merge_Group> groups;
  for (int i = 0; i < N; ++i) {
    if (mark[static_cast<std::size_t>(i)] >= 0) continue;
    Merge_Group g;
    g.ini = g.fin = i;
    mark[static_cast<std::size_t>(i)] = i;
    g.members.push_back(i);
    if (on_member) on_member(i, i);
    // A reflection that an earlier group took is tested again: a test that is no equivalence
    // (equal calculated intensities) may give it to this group as well, which then holds it.
    for (int j = i + 1; j < N && std::fabs(at(i).stl - at(j).stl) <= 1.0e-5; ++j) {
      if (!equivalent(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(j)])) continue;
      mark[static_cast<std::size_t>(j)] = i;
      g.members.push_back(j);
      g.fin = j;
      if (on_member) on_member(j, i);
    }
    double W = 0.0;
    for (int m : g.members) W += 1.0 / (at(m).sig * at(m).sig);
    double F = 0.0;
    for (int m : g.members) F += (1.0 / (at(m).sig * at(m).sig)) / W * at(m).Fobs;
    double S = 0.0;
    for (int m : g.members) {
      const double d = F - at(m).Fobs;
      S += (1.0 / (at(m).sig * at(m).sig)) / W * d * d;
    }
    // The typical member's standard deviation: the one whose weight is the mean weight.
    const double typical = std::sqrt(static_cast<double>(g.members.size()) / W);
    g.F = F;
    g.sigma = std::max(typical, std::sqrt(S));
    groups.push_back(g);
  }
  // The members that each group holds at the end, for the agreement of the equivalents.
  for (Merge_Group& g : groups)
    for (int m = g.ini; m <= g.fin; ++m)
      if (mark[static_cast<std::size_t>(m)] == g.ini) g.held.push_back(m);
  return groups;
}

Merge_Statistics Merge_Agreement(const std::vector<Merge_Entry>& e, const std::vector<int>& order,
                                 const std::vector<Merge_Group>& groups) {
  Merge_Statistics s;
  s.N = static_cast<int>(e.size());
  s.G = static_cast<int>(groups.size());
  double sd = 0.0, swd2 = 0.0, swf2 = 0.0, sf = 0.0, ssig = 0.0;
  for (const Merge_Group& g : groups) {
    ssig += g.sigma;
    if (g.members.size() < 2) continue;
    double W = 0.0;
    for (int m : g.held) {
      const Merge_Entry& x = e[static_cast<std::size_t>(order[static_cast<std::size_t>(m)])];
      W += 1.0 / (x.sig * x.sig);
    }
    for (int m : g.held) {
      const Merge_Entry& x = e[static_cast<std::size_t>(order[static_cast<std::size_t>(m)])];
      const double w = (1.0 / (x.sig * x.sig)) / W, d = g.F - x.Fobs;
      ++s.Neq;
      sd += std::fabs(d);
      swd2 += w * d * d;
      swf2 += w * x.Fobs * x.Fobs;
      sf += x.Fobs;
    }
  }
  s.R_internal = 100.0 * sd / std::max(1.0, sf);
  s.R_weighted = 100.0 * std::sqrt(swd2 / std::max(1.0, swf2));
  s.Average_Sigma = s.G > 0 ? ssig / s.G : 0.0;
  return s;
}

std::vector<std::string> Merge_Reflections(job::Refinement_Job& J, const std::vector<std::string>& lines, int phase) {
  namespace R = KSX_Reflections_Utilities;
  std::vector<Merge_Entry> e;
  for (const std::string& l : lines) {
    Merge_Entry x;
    int h = 0, k = 0, ll = 0;
    double fc = 0, ph = 0, fo = 0, sg = 0, st = 0;
    if (fixfmt::read_finite(l, "(3I4,5F14.6)", h, k, ll, fc, ph, fo, sg, st) != 0) continue;  // not a reflection line
    if (sg <= 0.0) continue;  // no finite weight
    x.hkl = {h, k, ll};
    x.Fcalc = fc;
    x.phase = ph;
    x.Fobs = fo;
    x.sig = sg;
    x.stl = st;
    e.push_back(x);
  }
  const auto& grp = J.Control.Phase_Space_Groups(phase);
  // Taken from the first pattern at every call: a flag kept from an X-ray run would keep the
  // Friedel pairs of a later neutron run of the same program apart.
  const bool friedel = J.Control.Job(1) != 0;
  std::vector<int> order;
  if (Open_Output_Unit(J, Mrg_Unit, code(J) + ".mrg", file_units::Mode::Replace) != file_units::IO_OK) {
    Write_Message(J, " => Error opening file: " + code(J) + ".mrg" + Open_Failure_Text(J, Mrg_Unit));
    return lines;
  }
  put(Mrg_Unit, " DATA REDUCTION FILE ");
  put(Mrg_Unit, "");
  KSX_Crystallographic_Symmetry::write_spacegroup(grp, Mrg_Unit);
  KSX_Crystal_Metrics::write_crystal_cell(J.Control.Phase_Cells(phase), Mrg_Unit);
  put(Mrg_Unit, "");
  put(Mrg_Unit, "    DETAILED TREATMENT OF REFLECTIONS");
  put(Mrg_Unit, "    =================================");
  put(Mrg_Unit, "");
  put(Mrg_Unit, "  No    h   k   l  NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda");
  std::vector<int> ord_tmp;
  // The detail lines are written as groups form, followed by each group's line.
  std::vector<Merge_Group> groups;
  {
    auto equivalent = [&](int a, int b) { return R::hkl_equivi(e[static_cast<std::size_t>(a)].hkl, e[static_cast<std::size_t>(b)].hkl, grp, friedel); };
    groups = Merge_Groups(e, equivalent, order, nullptr);
  }
  auto at = [&](int pos) -> const Merge_Entry& { return e[static_cast<std::size_t>(order[static_cast<std::size_t>(pos)])]; };
  for (const Merge_Group& g : groups) {
    for (int m : g.members)
      put(Mrg_Unit, fixfmt::write("(I5,3I4,A,2F12.3,12X,F10.4)", m + 1, at(m).hkl, std::string(18, ' '), at(m).Fobs, at(m).sig, at(m).stl));
    put(Mrg_Unit, fixfmt::write("(A,3I4,3I6,2F12.3,/)", "   =>", at(g.ini).hkl, static_cast<int>(g.members.size()), g.ini + 1, g.fin + 1,
                                g.F, g.sigma));
  }
  const Merge_Statistics s = Merge_Agreement(e, order, groups);
  put(Mrg_Unit, "");
  put(Mrg_Unit, "  FINAL LIST OF UNIQUE REFLECTIONS");
  put(Mrg_Unit, "  ================================");
  put(Mrg_Unit, "");
  put(Mrg_Unit, "   h   k   l       Fobs        SigmaFobs       Fcalc       Phase   Sin(Theta)/Lambda");
  std::vector<std::string> out;
  for (const Merge_Group& g : groups) {
    const Merge_Entry& x = at(g.ini);
    out.push_back(fixfmt::write("(3I4,2F14.8,F12.4)", x.hkl, g.F, x.Fcalc, x.phase));
    put(Mrg_Unit, fixfmt::write("(3I4,5F14.8)", x.hkl, g.F, g.sigma, x.Fcalc, x.phase, x.stl));
  }
  put(Mrg_Unit, "");
  put(Mrg_Unit, fixfmt::write("(A,I6)", " => Number of reflections read               : ", s.N));
  put(Mrg_Unit, fixfmt::write("(A,I6)", " => Number of valid independent   reflections: ", s.G));
  put(Mrg_Unit, fixfmt::write("(A,I6)", " => Number of equivalent          reflections: ", s.Neq));
  put(Mrg_Unit, fixfmt::write("(A,F6.2)", " => R-internal for equivalent reflections (%): ", s.R_internal));
  put(Mrg_Unit, fixfmt::write("(A,F6.2)", " => R-weighted for equivalent reflections (%): ", s.R_weighted));
  put(Mrg_Unit, fixfmt::write("(A,F6.2)", " => Average sigfob  equivalent reflections   : ", s.Average_Sigma));
  Close_Result_File(J, Mrg_Unit);
  return out;
}

void Write_Int_File_Head(job::Refinement_Job& J, int unit, int phase, int pattern, int nvk, bool read_back) {
  const int u = unit, ph = phase, p = pattern;
  const Integrated_Stats_Type& st = J.Reflections.Int_Stats(ph, p);
  const int ipow = J.Reflections.Int_Data_Type(ph, p);
  put(u, fixfmt::trimmed(J.Control.Title));
  put(u, nvk == 0 ? "(3i4,2f13.4,i3,4f8.4)" : "(4i4,2f13.4,i3,4f8.4)");
  const bool flip_header = J.Reflections.Phase_UB_Flag(ph) != 0;
  // Flipping ratios are ratios for the beam's two polarisations: a file read back without them
  // would be refined with polarisation 1.0, not with those that made the ratios. They keep
  // them without a UB matrix too (its flag 0, no matrix).
  const bool polarisations = flip_header || (read_back && st.Itypdata == 2);
  if (polarisations) {
    put(u, "!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat ");
    put(u, fixfmt::write("(F8.4,2I8,2F10.5,I5)", st.Lambda, st.Itypdata, ipow, J.Reader.Polarp, J.Reader.Polarm, flip_header ? 1 : 0));
  } else {
    put(u, "!  Lambda  Itypdata  iPow ");
    put(u, fixfmt::write("(F8.4,2I8)", st.Lambda, st.Itypdata, ipow));
  }
  // The reader takes the line after the header of X-ray peak clusters as their monochromator
  // term, polarisation constant and muR: without it, it would take the first reflection line
  // for them and lose that reflection.
  if (read_back && std::abs(ipow) > 1 && J.Control.Jtyp(ph, p) == 0) put(u, fixfmt::write("(3F10.5)", 0.0, 0.0, J.Reader.Polarp));
  if (flip_header)
    for (int r = 0; r < 3; ++r) put(u, fixfmt::write("(3F9.4)", J.Reflections.Phase_UB(ph)[static_cast<std::size_t>(r)]));
  if (nvk > 0) {
    put(u, fixfmt::I(nvk, 5));
    for (int k = 1; k <= nvk; ++k)
      put(u, fixfmt::write("(I5,3F10.5)", k, J.Control.Prop_Vectors.Value(1, k, ph), J.Control.Prop_Vectors.Value(2, k, ph), J.Control.Prop_Vectors.Value(3, k, ph)));
  }
}

void Write_Merged_Int(job::Refinement_Job& J, int pattern, int phase, double& rf) {
  const int p = pattern, ph = phase;
  rf = 0.0;
  const int nvk = std::min(std::abs(J.Control.Phase_Flags(ph).Nvk), Max_Prop_Vectors);
  int first = 0, last = 0;
  Integrated_Range(J, p, ph, first, last);
  std::vector<Merge_Entry> e;
  for (int i = last; i >= first; --i) {
    Merge_Entry x;
    int f = 0, w = 0;
    Unpack_Reflection(J.Arrays.IREFS(i, p), f, w, x.hkl[0], x.hkl[1], x.hkl[2]);
    x.j = J.Arrays.IHKL(i, p);
    x.Fobs = J.Arrays.FOBS(i, p);
    // A reflection of no standard deviation (a list not read from a file) weighs as one of 1:
    // its weight 1/sigma^2 would be infinite and every mean of its group no number.
    x.sig = J.Arrays.SIGM(i, p) > 0.0 ? J.Arrays.SIGM(i, p) : 1.0;
    x.stl = J.Arrays.REFS(i, 4, p);
    x.cod = J.Arrays.ICOD(i, p);
    // An excluded reflection (code 0 or negative) has no scale factor: no calculated intensity.
    x.Fcalc = x.cod >= 1 ? J.Arrays.FF(i, p) * J.Control.Phase_Pattern_Params.Value(ph, Scale_Slot(x.cod), p) * J.Arrays.CORR(i, p) : 0.0;
    e.push_back(x);
  }
  const std::string n1 = ph <= 9 ? std::to_string(ph) : "*", n2 = p <= 9 ? std::to_string(p) : "*";
  const std::string base = code(J) + "_" + n1 + "_" + n2;
  // The merged-intensity file of the previous call, still open on the unit, is closed first.
  Close_Result_File(J, Unit::Hkl_Input);
  const bool int_open =
      Open_Output_Unit(J, Unit::Hkl_Input, base + "_merged.int", file_units::Mode::Replace) == file_units::IO_OK;
  if (!int_open || Open_Output_Unit(J, Mrg_Unit, base + ".mrg", file_units::Mode::Replace) != file_units::IO_OK) {
    Write_Message(J, " => Error opening the merged-intensity files " + base +
                  Open_Failure_Text(J, int_open ? Mrg_Unit : Unit::Hkl_Input));
    return;
  }
  const int u = Unit::Hkl_Input;
  Write_Int_File_Head(J, u, ph, p, nvk, false);
  put(Mrg_Unit, " DATA REDUCTION FILE ");
  put(Mrg_Unit, "");
  put(Mrg_Unit, nvk == 0 ? "  No    h   k   l   NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda"
                         : "  No    h   k   l  ivk NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda");
  std::vector<int> order;
  auto equivalent = [&](int a, int b) { return std::fabs(e[static_cast<std::size_t>(a)].Fcalc - e[static_cast<std::size_t>(b)].Fcalc) < 1.0e-4; };
  const std::vector<Merge_Group> groups = Merge_Groups(e, equivalent, order, nullptr);
  auto at = [&](int pos) -> const Merge_Entry& { return e[static_cast<std::size_t>(order[static_cast<std::size_t>(pos)])]; };
  double sum_d = 0.0, sum_f = 0.0;
  for (const Merge_Group& g : groups) {
    const Merge_Entry& hd = at(g.ini);
    for (int m : g.members) {
      if (nvk == 0)
        put(Mrg_Unit, fixfmt::write("(I5,3I4,A,2F12.3,12X,F10.4)", g.ini + 1, at(m).hkl, std::string(18, ' '), at(m).Fobs, at(m).sig, at(m).stl));
      else
        put(Mrg_Unit, fixfmt::write("(I5,3I4,I3,A,2F12.3,12X,F10.4)", g.ini + 1, at(m).hkl, at(m).j, std::string(18, ' '), at(m).Fobs, at(m).sig,
                                    at(m).stl));
    }
    if (nvk == 0)
      put(Mrg_Unit, fixfmt::write("(A,3I4,3I6,2F12.3,/)", "   =>", hd.hkl, static_cast<int>(g.members.size()), g.ini + 1, g.fin + 1, g.F, g.sigma));
    else
      put(Mrg_Unit, fixfmt::write("(A,3I4,I3,3I6,2F12.3,/)", "   =>", hd.hkl, hd.j, static_cast<int>(g.members.size()), g.ini + 1, g.fin + 1, g.F,
                                  g.sigma));
    sum_d += std::fabs(g.F - hd.Fcalc);
    sum_f += g.F;
  }
  rf = groups.empty() ? 0.0 : 100.0 * sum_d / std::max(sum_f, 1.0e-4);
  const Merge_Statistics s = Merge_Agreement(e, order, groups);
  put(Mrg_Unit, "");
  put(Mrg_Unit, "  FINAL LIST OF UNIQUE REFLECTIONS");
  put(Mrg_Unit, "  ================================");
  put(Mrg_Unit, "");
  put(Mrg_Unit, nvk == 0 ? "   h   k   l     Fobs        SigmaFobs cod      Fcalc     Sin(Theta)/Lambda"
                         : "   h   k   l ivk        Fobs     SigmaFobs cod    Fcalc    SinT/L     h1      h2      h3");
  for (const Merge_Group& g : groups) {
    const Merge_Entry& hd = at(g.ini);
    std::array<double, 3> hk = {double(hd.hkl[0]), double(hd.hkl[1]), double(hd.hkl[2])};
    if (hd.j > 0)
      for (int c = 0; c < 3; ++c) hk[static_cast<std::size_t>(c)] += J.Control.Prop_Vectors.Value(c + 1, hd.j, ph);
    if (nvk == 0) {
      const std::string l = fixfmt::write("(3I4,2F13.4,I3,4F8.4)", hd.hkl, g.F, g.sigma, hd.cod, hd.Fcalc, hd.stl);
      put(Mrg_Unit, l);
      if (hd.Fcalc > 0.01) put(u, l);
    } else {
      put(Mrg_Unit, fixfmt::write("(4I4,2F13.4,I3,2F10.4,3F8.2)", hd.hkl, hd.j, g.F, g.sigma, hd.cod, hd.Fcalc, hd.stl, hk));
      if (hd.Fcalc > 0.01)
        put(u, fixfmt::write("(4I4,2F13.4,I3,F8.2,F8.4,3F8.2)", hd.hkl, hd.j, g.F, g.sigma, hd.cod, hd.Fcalc, hd.stl, hk));
    }
  }
  put(Mrg_Unit, "");
  put(Mrg_Unit, fixfmt::write("(A,I6)", " => Number of reflections read               : ", s.N));
  put(Mrg_Unit, fixfmt::write("(A,I6)", " => Number of valid independent   reflections: ", s.G));
  put(Mrg_Unit, fixfmt::write("(A,I6)", " => Number of equivalent          reflections: ", s.Neq));
  put(Mrg_Unit, fixfmt::write("(A,F6.2)", " => R-internal for equivalent reflections (%): ", s.R_internal));
  put(Mrg_Unit, fixfmt::write("(A,F6.2)", " => R-weighted for equivalent reflections (%): ", s.R_weighted));
  put(Mrg_Unit, fixfmt::write("(A,F6.2)", " => Average sigfob  equivalent reflections   : ", s.Average_Sigma));
  put(Mrg_Unit, fixfmt::write("(A,F6.2)", " => RF-factor (obs-calc) after averaging     : ", rf));
  Close_Result_File(J, Mrg_Unit);
  // The merged-intensity file stays open on its unit: the next call or the end of the job closes it.
}

}  // namespace tavrel
