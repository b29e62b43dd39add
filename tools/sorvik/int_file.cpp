// Writer of the integrated-intensity file: standard, flipping-ratio, satellite (optionally
// averaged over the domains of the star), twin-law and powder-list layouts.
#include <algorithm>
#include <cmath>
#include <map>

#include "reflections/ksx_reflections_utilities.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "tools/sorvik/sorvik_detail.h"

namespace sorvik {

namespace {

using detail::nint3;
using detail::put;
namespace RU = KSX_Reflections_Utilities;

bool sxd(const Run_Data& run) { return run.opt.hkl_type == 7; }

// A line of numbers of the .int file: a value too large for its field (written as asterisks)
// would make the file unreadable for the refinement program, so the run stops instead.
// Only the first checked columns are tested (the rest may be a note for the reader).
void put_values(const Run_Data& run, const std::string& line, std::size_t checked = std::string::npos) {
  if (line.substr(0, checked).find('*') != std::string::npos)
    detail::stop(run, {" => A value does not fit its field in the file: " + run.opt.output_code + ".int",
                  " => Line: " + fixfmt::trimmed(line)});
  put(Int_Unit, line);
}

// The layout of the Laue file's data lines with the dubious text appended.
std::string sxd_layout(const Run_Data& run) {
  std::string l = fixfmt::trimmed(run.refl.sxd_layout);
  const std::size_t close = l.rfind(')');
  return close == std::string::npos ? l : l.substr(0, close) + ",a)";
}

// A Laue line: indices (and arm), mean, sigma, the Laue columns of reflection e, the dubious text.
std::string sxd_line(const Run_Data& run, const std::array<int, 3>& h, const int* arm, double mean,
                     double sigma, int e, int dubious) {
  const Reflection_Table& r = run.refl;
  if (arm)
    return fixfmt::write(sxd_layout(run), h, *arm, mean, sigma, r.sxd_code[e], r.sxd_lambda[e],
                         r.sxd_twotheta[e], r.sxd_absorption[e], r.sxd_tbar[e], Dubious_Text(dubious));
  return fixfmt::write(sxd_layout(run), h, mean, sigma, r.sxd_code[e], r.sxd_lambda[e], r.sxd_twotheta[e],
                       r.sxd_absorption[e], r.sxd_tbar[e], Dubious_Text(dubious));
}

void head(const Run_Data& run, const std::string& layout, const std::string& tail) {
  if (sxd(run)) return;  // the head of the Laue file is in the .int file already
  put(Int_Unit, fixfmt::pad(run.opt.title, 132));
  put(Int_Unit, layout);
  put(Int_Unit, fixfmt::F(run.opt.wavelength, 9, 5) + tail);
}

void powder_list(const Run_Data& run) {
  const Group_Table& g = run.groups;
  put(Int_Unit, fixfmt::pad(run.opt.title, 132));
  put(Int_Unit, "Intensities to be read from Tavrel JBT=-3, IRF=2");
  for (int j = 0; j < g.m; ++j) {
    const auto H = RU::get_hequiv_asu(nint3(run.refl.hkl[g.first[j]]), run.spg);
    const int p = RU::hkl_multi(H, run.spg, run.opt.friedel);
    // A structure-factor amplitude needs a positive mean: weak ones keep the old floor 0.0001.
    const double F = std::sqrt(std::max(g.mean[j], 0.0001));
    put_values(run, fixfmt::write("(3i4,i6,2f14.4)", H, p, F, g.sigma[j] * 0.5 / F));
  }
}

void satellites(Run_Data& run) {
  const Reflection_Table& r = run.refl;
  Group_Table& g = run.groups;
  head(run, "(3i4,i5,2F14.4,i5,4f8.2)", run.opt.hkl_type == 8 ? "   2   0" : "   0   0");
  const int nk = run.gk.Num_Star;
  if (!run.opt.domain_average) {
    put_values(run, fixfmt::write("(i6,a)", nk, "  ! Number of Propagation vectors (star_k)"));
    for (int l = 1; l <= nk; ++l) put_values(run, fixfmt::write("(i4,3f10.4)", l, run.gk.Star_K[l - 1]));
    for (int j = 0; j < g.m; ++j) {
      const int e = g.first[j];
      if (sxd(run)) {
        put_values(run, sxd_line(run, g.group_hkl[j], &g.star_index[j], g.mean[j], g.sigma[j], e, g.dubious[j]));
        continue;
      }
      put_values(run, fixfmt::write("(3i4,i5,2f14.4,i5,4f8.2,a)", g.group_hkl[j], g.star_index[j],
                                  g.mean[j], g.sigma[j], 1, r.sort_key[e], r.angle2[e],
                                  r.angle3[e], r.angle4[e], Dubious_Text(g.dubious[j])));
    }
    return;
  }
  const auto& k1 = run.gk.Star_K[0];
  int nd = nk;
  if (run.gk.K_Equiv_Minus_K) {
    put_values(run, fixfmt::write("(i6,a)", 1, "  ! Number of Propagation vectors (Domain averaged for all k in the star)"));
    put_values(run, fixfmt::write("(i4,3f10.4)", 1, k1));
  } else {
    if (!sxd(run)) {
      put_values(run, fixfmt::write("(i6,a)", 2, "  ! Number of Propagation vectors (Domain averaged: only k,-k)"));
      put_values(run, fixfmt::write("(i4,3f10.4)", 1, k1));
      put_values(run, fixfmt::write("(i4,3f10.4)", 2, Vec3{-k1[0], -k1[1], -k1[2]}));
    }
    nd = nk / 2;
  }
  for (int& arm : g.star_index) arm = arm > nd ? 2 : (arm >= 1 ? 1 : 0);
  // The groups of each integer part and arm, in the order of the groups (ascending 2theta of
  // their openers): a domain set looks only at its own kind, so that many groups at one angle
  // do not make the walk quadratic.
  std::map<std::array<int, 4>, std::vector<int>> kinds;
  auto kind = [&g](int j) {
    return std::array<int, 4>{g.group_hkl[j][0], g.group_hkl[j][1], g.group_hkl[j][2], g.star_index[j]};
  };
  for (int j = 0; j < g.m; ++j) kinds[kind(j)].push_back(j);
  std::vector<bool> taken(g.m, false);
  int sets = 0;
  for (int j = 0; j < g.m; ++j) {
    if (taken[j]) continue;
    taken[j] = true;
    int nq = 1;
    double si = g.mean[j], ss = g.sigma[j], sd = 0.0;
    const int e = g.first[j];
    const std::vector<int>& same = kinds[kind(j)];
    for (auto p = std::upper_bound(same.begin(), same.end(), j);
         p != same.end() && std::fabs(r.sort_key[e] - r.sort_key[g.first[*p]]) <= 0.4; ++p) {
      const int i = *p;
      if (taken[i]) continue;
      taken[i] = true;
      ++nq;
      si += g.mean[i];
      ss += g.sigma[i];
      sd += std::fabs(g.mean[j] - g.mean[i]);
    }
    const double Id = nd * si / nq, sgd = nd * ss / nq;
    // R_d is a relative deviation of Id: with Id = 0 it is written as 0, not as inf or NaN.
    const double Rd = Id != 0.0 ? sd * nd / nq * 100.0 / std::fabs(Id) : 0.0;
    ++sets;
    if (sxd(run)) {
      put_values(run, sxd_line(run, g.group_hkl[j], &g.star_index[j], Id, sgd, e, g.dubious[j]));
      continue;
    }
    put_values(run, fixfmt::write("(3i4,i5,2f14.4,i5,4f8.2,5x,f8.2,i5,a)", g.group_hkl[j], g.star_index[j],
                                Id, sgd, 1, r.sort_key[e], r.angle2[e], r.angle3[e], r.angle4[e], Rd,
                                nq, Dubious_Text(g.dubious[j])),
               82);  // the spread of the domains (f8.2) after the data is a note
  }
  Screen(run, fixfmt::write("(a,i6)", " => Number of domain-averaged reflections    : ", sets));
}

void twinned(Run_Data& run) {
  const Reflection_Table& r = run.refl;
  const Group_Table& g = run.groups;
  const Twin_Law& tw = run.twin;
  if (run.opt.hkl_type == 8)
    head(run, "(3i4,2f10.6,i5,f8.5,3f8.2,a)", "   0   1");
  else
    head(run, "(3i4,2F14.4,i5,4f8.2)", "   0   1");
  put(Out_Unit, "");
  put(Out_Unit, " => Indices have been transformed according to TWIN commands ");
  Screen(run, "");
  Screen(run, " => Indices have been transformed according to TWIN commands ");
  const int nd = std::min(tw.n_domains, Max_Domains);
  double rejected_sum = 0.0;
  for (int j = 0; j < g.m; ++j) {
    const int e = g.first[j];
    std::array<std::array<double, 3>, Max_Domains> dh{};
    std::array<int, Max_Domains> flag{};
    const std::array<double, 4> ang{r.sort_key[e], r.angle2[e], r.angle3[e], r.angle4[e]};
    Calc_Domain_Indices(tw, r.hkl[e], dh, flag, &ang, tw.spg_given ? &run.domain_spg : nullptr, run.screen_unit);
    int d = -1;
    for (int n = 0; n < nd; ++n)
      if (flag[n] == 1) {
        d = n;
        break;
      }
    if (d >= 0) {
      for (int i = nd - 1; i > d; --i)
        if (flag[i] == 1)
          put_values(run, fixfmt::write("(3i4,2f14.4,i5)", nint3(dh[i]), -1.0, 0.0, i + 1));
      put_values(run, fixfmt::write("(3i4,2f14.4,i5,4f8.2,a)", nint3(dh[d]), g.mean[j], g.sigma[j], d + 1,
                                  ang, Dubious_Text(g.dubious[j])));
      continue;
    }
    if (run.domain_rejected == 0) {
      put(Rej_Unit, "");
      put(Rej_Unit, " => LIST OF REJECTED REFLECTIONS FOR DOMAIN CONTRIBUTION:");
      put(Rej_Unit, "");
    }
    ++run.domain_rejected;
    rejected_sum += g.mean[j];
    put(Rej_Unit, "");
    put(Rej_Unit, fixfmt::write("(a,3f6.2,2f10.2,a)", " => Reflection:", r.hkl[e], g.mean[j], g.sigma[j],
                                " has been rejected for the present TWIN LAW"));
    for (int i = 0; i < nd; ++i) {
      std::string l = fixfmt::write("(a,i3,a,3f6.2)", "                Domain:", i + 1, "    -> ", dh[i]);
      if (flag[i] == -1) l += " Forbidden in " + fixfmt::trimmed(tw.domain_spg);
      put(Rej_Unit, l);
    }
  }
  run.domain_rejected_mean = run.domain_rejected >= 1 ? rejected_sum / run.domain_rejected : 0.0;
}

void standard(const Run_Data& run) {
  const Reflection_Table& r = run.refl;
  const Group_Table& g = run.groups;
  const bool flip = run.opt.hkl_type == 8;
  if (flip)
    head(run, "(3i4,2f10.6,i5,f8.5,3f8.2,a)", "   2   0   0.9400   0.9400  0  0");
  else
    head(run, "(3i4,2F14.4,i5,4f8.2)", "   0   0");
  for (int j = 0; j < g.m; ++j) {
    const int e = g.first[j];
    const auto H = nint3(r.hkl[e]);
    if (sxd(run)) {
      put_values(run, sxd_line(run, H, nullptr, g.mean[j], g.sigma[j], e, g.dubious[j]));
    } else if (flip) {
      // The normal-beam angles are taken as the program has always passed them: the column
      // listed as omega in the place of gamma, the one listed as gamma in the place of omega.
      const auto z = Calc_Z1_Normal_Beam(run.opt.wavelength, r.angle4[e], r.angle2[e], r.angle3[e]);
      const double len = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
      // A zero scattering vector has no direction: cz is 0 then rather than the NaN of 0/0.
      const double cz = len > 0.0 ? z[2] / len : 0.0;
      put_values(run, fixfmt::write("(3i4,2f10.6,i5,f8.5,3f8.2,a)", H, g.mean[j], g.sigma[j], 1,
                                  1.0 - cz * cz, 0.0, 0.0, 0.0, Dubious_Text(g.dubious[j])));
    } else {
      put_values(run, fixfmt::write("(3i4,2f14.4,i5,4f8.2,a)", RU::get_hequiv_asu(H, run.spg), g.mean[j],
                                  g.sigma[j], 1, r.sort_key[e], r.angle2[e], r.angle3[e], r.angle4[e],
                                  Dubious_Text(g.dubious[j])));
    }
  }
}

}  // namespace

void Write_Int_File(Run_Data& run) {
  if (run.opt.powder)
    powder_list(run);
  else if (run.opt.kvec_given)
    satellites(run);
  else if (run.opt.twin)
    twinned(run);
  else
    standard(run);
}

}  // namespace sorvik
